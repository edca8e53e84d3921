"""The pictures of Lumivara: header pictures, portrait, covers, app icons.

Drawn with the helpers and palette of make_svgs.py, in the same flat style.
"""

import math

from make_svgs import (BLUE_D, CREAM, FOREST, GOLD, INDIGO, OCHRE, PLUM,
                       PLUM_D, ROSE, SAGE, SAGE_D, SAND, SERIF, SKIN, SKIN_D,
                       TERRA, TERRA_D, WOOD, WOOD_D, blur, grain, lin, rad,
                       star, svg, text)


def _grain(w, h, alpha=0.4, bias=-0.17):
    return grain("grain", w, h, alpha=alpha, bias=bias)


def _tex(w, h):
    return f'<rect width="{w}" height="{h}" filter="url(#grain)"/>\n'


# --------------------------------------------------- closed eyes (session)
def augenzu3():
    # Sits on the dark meditation background, and both are dimmed: the
    # background is drawn at brightness - 0.1 over black, this picture at
    # brightness - 0.2 over the background. No opaque tone can match both at
    # every brightness except black: so the picture's edges fade to black,
    # over a black pool that hintergrund2 keeps under them (POOL), and the
    # seam is black on black at any brightness.
    w, h = 240, 140
    edge = "#000000"
    d = rad("bg", [(0, "#3D3249"), (1, "#15131F")], cx=0.5, cy=0.45, r=0.6)
    d += rad("face", [(0, "#F2CFB2"), (0.7, SKIN), (1, SKIN_D)], cx=0.42,
             cy=0.38, r=0.7)
    # reaches black a little inside the edge on every side, corners included,
    # and lies over the grain, so that the outermost pixels are black
    d += rad("vig", [(0.6, edge, 0), (0.93, edge, 1)], cx=0.5, cy=0.5, r=0.5)
    d += lin("hair", [(0, "#5A3838"), (1, "#3B2630")])
    d += lin("robe", [(0, "#7C8A69"), (1, "#56634A")])
    d += grain("grain", w, h, alpha=0.3, bias=-0.12, rgb=(0.05, 0.04, 0.08))
    lash = ""
    for cx in (102, 138):
        for k in range(5):
            t = (k + 0.5) / 5
            x = cx - 9 + 18 * t
            y = 72 + 4.5 * math.sin(math.pi * t)
            lash += (f'<line x1="{x:.1f}" y1="{y:.1f}" x2="{x - 1.2 + 0.6 * k:.1f}" '
                     f'y2="{y + 3:.1f}" stroke="#5A3630" stroke-width="1"/>')
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
        # hair behind the head, falling to the shoulders
        '<path d="M70 70 Q68 22 120 18 Q172 22 170 70 L176 124 Q120 132 '
        '64 124 Z" fill="url(#hair)"/>\n'
        '<path d="M40 140 Q52 112 96 108 L144 108 Q188 112 200 140 Z" '
        'fill="url(#robe)"/>\n'
        f'<path d="M108 100 L108 116 Q120 124 132 116 L132 100 Z" '
        f'fill="{SKIN_D}"/>\n'
        '<ellipse cx="120" cy="70" rx="38" ry="46" fill="url(#face)"/>\n'
        # fringe
        '<path d="M82 62 Q86 26 120 24 Q156 26 159 60 Q144 40 122 38 '
        'Q100 40 82 62 Z" fill="#4A2F33"/>\n'
        # brows, closed lids, nose, mouth
        '<g fill="none" stroke="#6B4236" stroke-linecap="round">'
        '<path d="M92 60 Q102 55 111 59" stroke-width="2"/>'
        '<path d="M129 59 Q138 55 148 60" stroke-width="2"/>'
        '<path d="M93 72 Q102 79 111 72" stroke-width="2.2"/>'
        '<path d="M129 72 Q138 79 147 72" stroke-width="2.2"/>'
        '<path d="M121 80 Q118 90 122 92" stroke-width="1.5" '
        'stroke-opacity="0.6"/>'
        '<path d="M111 101 Q120 106 129 101" stroke-width="2"/>'
        "</g>\n" + lash + "\n"
        f'<circle cx="98" cy="88" r="7" fill="{ROSE}" opacity="0.45"/>'
        f'<circle cx="142" cy="88" r="7" fill="{ROSE}" opacity="0.45"/>\n'
        + _tex(w, h) + f'<rect width="{w}" height="{h}" fill="url(#vig)"/>\n'
    )
    return svg(w, h, body, d)


# ---------------------------------------------- header pictures (320 wide)
def archiv():
    w, h = 320, 130
    d = lin("wall", [(0, "#F1E2C4"), (1, "#E3CDA4")])
    d += rad("flame", [(0, "#FFF1C8", 0.9), (1, "#FFE2A0", 0)])
    d += _grain(w, h)
    books = ""
    x = 34
    book_shapes = [(16, 62, SAGE_D), (12, 70, TERRA), (18, 56, OCHRE),
            (14, 74, PLUM), (16, 66, BLUE_D), (12, 58, ROSE), (18, 72, SAGE),
            (14, 64, TERRA_D), (16, 68, "#B08A5A")]
    for i, (bw, bh, col) in enumerate(book_shapes):
        y = 98 - bh
        books += (f'<rect x="{x}" y="{y}" width="{bw}" height="{bh}" rx="2" '
                  f'fill="{col}"/>'
                  f'<rect x="{x + 2}" y="{y + 8}" width="{bw - 4}" height="3" '
                  f'fill="{CREAM}" opacity="0.55"/>'
                  f'<rect x="{x + 2}" y="{y + bh - 14}" width="{bw - 4}" '
                  f'height="2" fill="{CREAM}" opacity="0.4"/>')
        x += bw + 2
    # one book leaning against the row
    books += (f'<rect x="{x + 6}" y="36" width="14" height="64" rx="2" '
              f'fill="{OCHRE}" transform="rotate(14 {x + 6} 98)"/>')
    stack = ""
    for i, (sw, col) in enumerate([(62, SAGE_D), (56, TERRA), (60, BLUE_D),
                                   (50, ROSE)]):
        y = 88 - i * 10
        sx = 222 + (62 - sw) / 2
        stack += (f'<rect x="{sx}" y="{y}" width="{sw}" height="10" rx="2" '
                  f'fill="{col}"/><rect x="{sx + sw - 8}" y="{y + 2}" '
                  f'width="6" height="6" fill="{CREAM}" opacity="0.5"/>')
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#wall)"/>\n'
        + books + "\n" + stack + "\n"
        # candle on the stack
        + f'<rect x="246" y="34" width="14" height="26" rx="2" '
        f'fill="{CREAM}"/>'
        '<line x1="253" y1="34" x2="253" y2="29" stroke="#4A3A2A" '
        'stroke-width="1.2"/>'
        '<circle cx="253" cy="22" r="16" fill="url(#flame)"/>'
        f'<path d="M253 16 Q258 24 253 30 Q248 24 253 16 Z" fill="{GOLD}"/>\n'
        # plant
        + f'<path d="M292 98 L288 78 L306 78 L302 98 Z" fill="{TERRA_D}"/>'
        f'<g fill="{SAGE_D}"><ellipse cx="292" cy="66" rx="5" ry="12" '
        f'transform="rotate(-25 292 66)"/><ellipse cx="304" cy="64" rx="5" '
        f'ry="13" transform="rotate(20 304 64)"/><ellipse cx="298" cy="60" '
        f'rx="4" ry="14"/></g>\n'
        # shelf
        + f'<rect x="20" y="98" width="300" height="9" fill="{WOOD}"/>'
        f'<rect x="20" y="107" width="300" height="5" fill="{WOOD_D}" '
        f'opacity="0.5"/>\n' + _tex(w, h)
    )
    return svg(w, h, body, d)


def gong1():
    w, h = 320, 110
    d = lin("bg", [(0, "#F4E6CB"), (1, "#E6CFA5")])
    d += rad("halo", [(0, "#FFF4D8", 0.9), (1, "#FFF4D8", 0)])
    d += rad("gong", [(0, "#F6D38A"), (0.55, "#D49A4A"), (1, "#94602C")],
             cx=0.4, cy=0.38, r=0.65)
    d += _grain(w, h)
    waves = ""
    for i, r in enumerate((46, 56, 66)):
        op = 0.45 - i * 0.12
        for s in (-1, 1):
            a0, a1 = math.radians(-28), math.radians(28)
            cx, cy = 160, 60
            if s < 0:
                x0, y0 = cx - r * math.cos(a0), cy + r * math.sin(a0)
                x1, y1 = cx - r * math.cos(a1), cy + r * math.sin(a1)
                sweep = 0
            else:
                x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
                x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
                sweep = 1
            waves += (f'<path d="M{x0:.1f} {y0:.1f} A{r} {r} 0 0 {sweep} '
                      f'{x1:.1f} {y1:.1f}" fill="none" stroke="{TERRA}" '
                      f'stroke-width="2" stroke-linecap="round" '
                      f'opacity="{op:.2f}"/>')
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
        '<circle cx="160" cy="60" r="70" fill="url(#halo)"/>\n'
        + waves + "\n"
        # frame
        + f'<g fill="{WOOD_D}"><rect x="104" y="12" width="8" height="98"/>'
        f'<rect x="208" y="12" width="8" height="98"/>'
        f'<path d="M94 8 Q160 2 226 8 L226 16 Q160 11 94 16 Z"/></g>\n'
        f'<rect x="98" y="104" width="124" height="6" fill="{WOOD}"/>\n'
        # cords and gong
        + '<g stroke="#5A3F2A" stroke-width="1.5"><line x1="146" y1="14" '
        'x2="150" y2="28"/><line x1="174" y1="14" x2="170" y2="28"/></g>\n'
        '<circle cx="160" cy="60" r="34" fill="url(#gong)"/>\n'
        '<circle cx="160" cy="60" r="26" fill="none" stroke="#8E5A28" '
        'stroke-opacity="0.35" stroke-width="1.2"/>'
        '<circle cx="160" cy="60" r="11" fill="#E6B264" stroke="#8E5A28" '
        'stroke-opacity="0.4"/>'
        '<ellipse cx="151" cy="50" rx="6" ry="3.5" fill="#FFF4D6" '
        'opacity="0.55" transform="rotate(-30 151 50)"/>\n'
        # mallet leaning on the right post
        + f'<line x1="240" y1="108" x2="262" y2="62" stroke="{WOOD}" '
        f'stroke-width="4" stroke-linecap="round"/>'
        f'<circle cx="264" cy="57" r="8" fill="{TERRA_D}"/>\n' + _tex(w, h)
    )
    return svg(w, h, body, d)


def piano():
    w, h = 320, 90
    d = lin("bg", [(0, "#F5E8CE"), (1, "#EAD6B0")])
    d += lin("case", [(0, "#9A6B44"), (1, "#6E4A2E")])
    d += lin("key", [(0, "#FFFDF6"), (1, "#EFE6D4")])
    d += _grain(w, h)
    keys = ""
    kw = 20
    for i in range(16):
        keys += (f'<rect x="{i * kw + 0.5}" y="46" width="{kw - 1}" '
                 f'height="44" rx="2" fill="url(#key)" stroke="#C9B48E" '
                 f'stroke-width="0.8"/>')
    for i in range(16):
        if i % 7 in (2, 6):
            continue  # no black key between E-F and B-C
        x = (i + 1) * kw - 6
        keys += (f'<rect x="{x}" y="46" width="12" height="26" rx="1.5" '
                 f'fill="#3A2A22"/>')
    notes = ""
    for x, y, col in [(58, 28, SAGE_D), (118, 20, TERRA), (212, 24, OCHRE),
                      (268, 16, SAGE_D)]:
        notes += (f'<ellipse cx="{x}" cy="{y}" rx="5" ry="3.8" fill="{col}" '
                  f'transform="rotate(-20 {x} {y})"/>'
                  f'<line x1="{x + 4.3}" y1="{y - 1}" x2="{x + 4.3}" '
                  f'y2="{y - 17}" stroke="{col}" stroke-width="1.6"/>'
                  f'<path d="M{x + 4.3} {y - 17} Q{x + 12} {y - 12} '
                  f'{x + 9} {y - 5}" fill="none" stroke="{col}" '
                  f'stroke-width="1.6"/>')
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n' + notes + "\n"
        f'<rect x="0" y="34" width="{w}" height="12" fill="url(#case)"/>'
        f'<rect x="0" y="34" width="{w}" height="2" fill="#B98A5E"/>\n'
        + keys + "\n" + _tex(w, h)
    )
    return svg(w, h, body, d)


def ohrhoerer():
    w, h = 180, 140
    d = lin("cup", [(0, "#D98560"), (1, TERRA_D)])
    d += blur("soft", 3)
    waves = ""
    for i, r in enumerate((16, 26)):
        for cx, s in ((28, -1), (152, 1)):
            x0, y0 = cx + s * r * math.cos(math.radians(35)), \
                92 - r * math.sin(math.radians(35))
            x1, y1 = x0, 92 + r * math.sin(math.radians(35))
            sweep = 1 if s > 0 else 0
            waves += (f'<path d="M{x0:.1f} {y0:.1f} A{r} {r} 0 0 {sweep} '
                      f'{x1:.1f} {y1:.1f}" fill="none" stroke="{SAGE_D}" '
                      f'stroke-width="2.2" stroke-linecap="round" '
                      f'opacity="{0.7 - i * 0.25:.2f}"/>')
    body = (
        '<ellipse cx="90" cy="130" rx="58" ry="5" fill="#3A2A14" '
        'opacity="0.18" filter="url(#soft)"/>\n'
        # headband
        + f'<path d="M40 88 Q40 18 90 18 Q140 18 140 88" fill="none" '
        f'stroke="{WOOD_D}" stroke-width="11" stroke-linecap="round"/>'
        f'<path d="M50 60 Q58 30 90 28 Q122 30 130 60" fill="none" '
        f'stroke="{SAND}" stroke-width="5" stroke-linecap="round"/>\n'
        + waves + "\n"
        # ear cups with cushions
        + '<rect x="30" y="70" width="26" height="46" rx="12" '
        'fill="url(#cup)"/>'
        f'<rect x="50" y="74" width="10" height="38" rx="5" fill="{PLUM}"/>'
        '<rect x="124" y="70" width="26" height="46" rx="12" '
        'fill="url(#cup)"/>'
        f'<rect x="120" y="74" width="10" height="38" rx="5" fill="{PLUM}"/>'
        f'<rect x="35" y="76" width="6" height="18" rx="3" fill="{CREAM}" '
        f'opacity="0.35"/><rect x="129" y="76" width="6" height="18" rx="3" '
        f'fill="{CREAM}" opacity="0.35"/>\n'
    )
    return svg(w, h, body, d)


def abakus():
    w, h = 320, 140
    d = lin("bg", [(0, "#F3E4C6"), (1, "#E4CCA0")])
    d += _grain(w, h)
    rows = [(TERRA, 3), (OCHRE, 6), (SAGE_D, 2), (BLUE_D, 7), (ROSE, 4)]
    beads = ""
    for r, (col, left) in enumerate(rows):
        y = 34 + r * 18
        beads += (f'<line x1="64" y1="{y}" x2="256" y2="{y}" '
                  f'stroke="#B49A72" stroke-width="2"/>')
        for k in range(10):
            if k < left:
                x = 74 + k * 17
            else:
                x = 246 - (9 - k) * 17
            beads += (f'<ellipse cx="{x}" cy="{y}" rx="8.5" ry="7.5" '
                      f'fill="{col}"/><ellipse cx="{x - 2.5}" cy="{y - 2.5}" '
                      f'rx="3" ry="2" fill="#FFFFFF" opacity="0.35"/>')
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
        '<ellipse cx="160" cy="132" rx="120" ry="6" fill="#5E3F27" '
        'opacity="0.15"/>\n'
        + f'<rect x="52" y="14" width="216" height="110" rx="6" fill="none" '
        f'stroke="{WOOD}" stroke-width="10"/>'
        f'<rect x="52" y="14" width="216" height="110" rx="6" fill="none" '
        f'stroke="{WOOD_D}" stroke-width="1.5" opacity="0.6"/>\n'
        + beads + "\n"
        f'<rect x="56" y="124" width="12" height="8" fill="{WOOD_D}"/>'
        f'<rect x="252" y="124" width="12" height="8" fill="{WOOD_D}"/>\n'
        + _tex(w, h)
    )
    return svg(w, h, body, d)


def bewerten():
    w, h = 320, 150
    d = lin("sky", [(0, "#F7EBD3"), (0.7, "#F3CF9E"), (1, "#EDB884")])
    d += rad("sun", [(0, "#FFE7B0", 1), (0.45, "#F8C77E", 0.7),
                     (1, "#F8C77E", 0)])
    d += _grain(w, h)
    stars = ""
    for i in range(5):
        a = math.radians(200 + i * 35)
        x = 160 + 96 * math.cos(a)
        y = 112 + 80 * math.sin(a)
        stars += (f'<polygon points="{star(x, y, 15, 6.5)}" fill="{GOLD}" '
                  f'stroke="#C48E36" stroke-width="1.5" '
                  f'stroke-linejoin="round"/>')
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#sky)"/>\n'
        '<circle cx="160" cy="114" r="60" fill="url(#sun)"/>'
        '<circle cx="160" cy="116" r="22" fill="#FFE0A0"/>\n'
        + stars + "\n"
        + f'<path d="M0 118 Q70 100 150 116 T320 110 V150 H0 Z" '
        f'fill="{SAGE}"/>'
        f'<path d="M0 134 Q90 118 180 132 T320 128 V150 H0 Z" '
        f'fill="{SAGE_D}"/>\n' + _tex(w, h)
    )
    return svg(w, h, body, d)


def froschblau():
    w, h = 90, 76
    d = rad("skin", [(0, "#8DB4D2"), (1, BLUE_D)], cx=0.45, cy=0.35, r=0.7)
    d += blur("soft", 2)
    eyes = ""
    for cx in (29, 61):
        eyes += (f'<circle cx="{cx}" cy="22" r="11" fill="url(#skin)"/>'
                 f'<circle cx="{cx}" cy="21" r="7.5" fill="#FFFDF5"/>'
                 f'<circle cx="{cx + 1}" cy="22" r="4" fill="#2A2430"/>'
                 f'<circle cx="{cx - 0.5}" cy="20.5" r="1.4" fill="#FFFFFF"/>')
    body = (
        '<ellipse cx="45" cy="71" rx="30" ry="3.5" fill="#2A3040" '
        'opacity="0.22" filter="url(#soft)"/>\n'
        # back legs, body, belly
        '<ellipse cx="20" cy="60" rx="13" ry="9" fill="url(#skin)"/>'
        '<ellipse cx="70" cy="60" rx="13" ry="9" fill="url(#skin)"/>'
        '<ellipse cx="45" cy="48" rx="30" ry="22" fill="url(#skin)"/>'
        '<ellipse cx="45" cy="55" rx="17" ry="13" fill="#C6DCEA"/>\n'
        + eyes + "\n"
        '<path d="M33 38 Q45 46 57 38" fill="none" stroke="#2E4E68" '
        'stroke-width="1.8" stroke-linecap="round"/>'
        f'<circle cx="27" cy="40" r="3.5" fill="{ROSE}" opacity="0.7"/>'
        f'<circle cx="63" cy="40" r="3.5" fill="{ROSE}" opacity="0.7"/>\n'
        # front feet
        '<ellipse cx="35" cy="68" rx="7" ry="3.5" fill="#4F7EA2"/>'
        '<ellipse cx="55" cy="68" rx="7" ry="3.5" fill="#4F7EA2"/>\n'
    )
    return svg(w, h, body, d)


# ------------------------------------------------------- author portrait
def morvenlay():
    w, h = 120, 140
    d = rad("bg", [(0, "#D9DFC3"), (1, "#A8B892")], cx=0.5, cy=0.4, r=0.75)
    d += rad("face", [(0, "#F3D2B6"), (0.75, SKIN), (1, SKIN_D)], cx=0.42,
             cy=0.4, r=0.7)
    d += lin("jumper", [(0, "#CF7B55"), (1, TERRA_D)])
    d += _grain(w, h, alpha=0.35, bias=-0.15)
    hair = "#8C4A2F"
    beard = "#7A4230"
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
        # short hair behind the head
        + f'<ellipse cx="60" cy="54" rx="30" ry="30" fill="{hair}"/>\n'
        # shoulders, collar, neck
        + '<path d="M6 140 Q12 106 46 100 L74 100 Q108 106 114 140 Z" '
        'fill="url(#jumper)"/>'
        f'<path d="M46 98 L60 116 L74 98 L70 94 L50 94 Z" fill="{OCHRE}"/>'
        f'<path d="M52 84 L52 100 Q60 106 68 100 L68 84 Z" fill="{SKIN_D}"/>\n'
        # ears and face
        + f'<ellipse cx="34" cy="64" rx="5" ry="8" fill="{SKIN_D}"/>'
        f'<ellipse cx="86" cy="64" rx="5" ry="8" fill="{SKIN_D}"/>'
        '<ellipse cx="60" cy="62" rx="26" ry="31" fill="url(#face)"/>\n'
        # short swept hair over the forehead
        + f'<path d="M34 56 Q32 28 60 26 Q88 28 86 54 Q80 38 62 38 '
        f'Q44 38 34 56 Z" fill="{hair}"/>\n'
        # a short full beard along the jaw, with a moustache
        + f'<path d="M34 62 Q35 92 60 96 Q85 92 86 62 Q82 76 72 79 '
        f'Q60 75 48 79 Q38 76 34 62 Z" fill="{beard}"/>'
        f'<path d="M48 78 Q60 71 72 78 Q60 76 48 78 Z" fill="{beard}"/>\n'
        # glasses, eyes, brows, nose, smile
        + '<g fill="none" stroke="#5A3A2A" stroke-width="1.6">'
        '<circle cx="49" cy="62" r="8"/><circle cx="71" cy="62" r="8"/>'
        '<path d="M57 61 Q60 59 63 61"/></g>'
        '<circle cx="49" cy="62" r="2.2" fill="#3A2A22"/>'
        '<circle cx="71" cy="62" r="2.2" fill="#3A2A22"/>'
        '<g fill="none" stroke="#6B3E2A" stroke-width="1.6" '
        'stroke-linecap="round"><path d="M42 50 Q49 47 55 50"/>'
        '<path d="M65 50 Q71 47 78 50"/></g>'
        '<path d="M60 66 Q58 73 61 75" fill="none" stroke="#B07A5E" '
        'stroke-width="1.3" stroke-linecap="round"/>'
        '<path d="M52 82 Q60 87 68 82" fill="none" stroke="#E8B89C" '
        'stroke-width="1.8" stroke-linecap="round"/>'
        f'<circle cx="44" cy="71" r="4" fill="{ROSE}" opacity="0.45"/>'
        f'<circle cx="76" cy="71" r="4" fill="{ROSE}" opacity="0.45"/>\n'
        + _tex(w, h)
    )
    return svg(w, h, body, d)


# ------------------------------------------------------------ book covers
AUTHOR = "Jonas Lindquart"


def _cover(top, bottom, lines, motif, ink=CREAM):
    w, h = 150, 220
    d = lin("bg", [(0, top), (1, bottom)])
    d += lin("spine", [(0, "#000000", 0.35), (0.06, "#000000", 0.1),
                       (0.08, "#FFFFFF", 0.18), (0.1, "#FFFFFF", 0)],
             x2=1, y2=0)
    d += _grain(w, h, alpha=0.45, bias=-0.19)
    # DejaVu Serif Bold runs about 0.66 em per character; keep the longest
    # line inside the 124 points between spine and right margin.
    size = min(17.0, round(124 / (0.66 * max(len(s) for s in lines)), 1))
    title = ""
    y = 36
    for s in lines:
        title += text(78, y, s, size, ink, family=SERIF)
        y += 22
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
        + motif + "\n" + title
        + f'<line x1="52" y1="{y - 8}" x2="104" y2="{y - 8}" stroke="{ink}" '
        f'stroke-width="1" opacity="0.6"/>\n'
        + text(78, 204, AUTHOR, 12, ink, weight="normal",
               extra='letter-spacing="1.5"')
        + f'<rect width="{w}" height="{h}" fill="url(#spine)"/>\n'
        + _tex(w, h)
    )
    return svg(w, h, body, d)


def buch1():
    # "Stille im Alltag": a cairn of stones by still water
    stones = ""
    for cx, cy, rx, ry, col in [(78, 168, 30, 11, "#D9D2BC"),
                                (78, 149, 23, 9, "#C9C0A4"),
                                (78, 133, 17, 8, "#E6DFCA"),
                                (78, 119, 11, 6, "#D2C8AC")]:
        stones += f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{col}"/>'
    motif = (f'<rect x="0" y="176" width="150" height="44" fill="{SAGE_D}" '
             f'opacity="0.55"/>'
             f'<line x1="30" y1="186" x2="126" y2="186" stroke="{CREAM}" '
             f'stroke-opacity="0.4"/>' + stones)
    return _cover("#9FB388", "#6F8A5F", ["Stille", "im Alltag"], motif)


def buch2():
    # "Der Atem als Anker": rings of breath over calm waves
    rings = "".join(
        f'<circle cx="78" cy="140" r="{r}" fill="none" stroke="{CREAM}" '
        f'stroke-width="1.5" opacity="{op}"/>'
        for r, op in ((14, 0.9), (26, 0.6), (38, 0.35)))
    waves = "".join(
        f'<path d="M10 {y} Q30 {y - 6} 50 {y} T90 {y} T130 {y} T170 {y}" '
        f'fill="none" stroke="#A9C6DA" stroke-width="2" opacity="{op}"/>'
        for y, op in ((180, 0.8), (190, 0.55), (200, 0.35)))
    motif = (f'<circle cx="78" cy="140" r="8" fill="{GOLD}"/>' + rings + waves)
    return _cover("#557FA1", "#2F4F6C", ["Der Atem", "als Anker"], motif)


def buch3():
    # "Zehn Minuten für dich": a morning sun with a clock's twelve rays
    rays = ""
    for k in range(12):
        a = math.radians(k * 30)
        x0, y0 = 78 + 26 * math.cos(a), 142 + 26 * math.sin(a)
        x1, y1 = 78 + (36 if k % 3 else 42) * math.cos(a), \
            142 + (36 if k % 3 else 42) * math.sin(a)
        rays += (f'<line x1="{x0:.1f}" y1="{y0:.1f}" x2="{x1:.1f}" '
                 f'y2="{y1:.1f}" stroke="#FFE3A8" stroke-width="2.5" '
                 f'stroke-linecap="round"/>')
    motif = (rays + f'<circle cx="78" cy="142" r="20" fill="#FFE0A0"/>'
             f'<path d="M78 142 L78 128 M78 142 L88 146" stroke="{TERRA_D}" '
             f'stroke-width="2.5" stroke-linecap="round"/>')
    return _cover("#D7865F", "#A5553A", ["Zehn Minuten", "für dich"], motif)


def buch4():
    # "Gelassen durch das Jahr": four leaves for the four seasons
    leaves = ""
    for k, col in enumerate(("#B7CC8E", "#7FA565", "#E0A04A", "#E6DCCB")):
        a = k * 90 + 45
        leaves += (f'<ellipse cx="78" cy="122" rx="11" ry="22" fill="{col}" '
                   f'transform="rotate({a} 78 144)"/>')
    motif = (leaves + f'<circle cx="78" cy="144" r="5" fill="{CREAM}"/>')
    return _cover("#7A5274", PLUM_D, ["Gelassen", "durch das Jahr"], motif)


# -------------------------------------------------------------- app icons
def _app(top, bottom, symbol, extra_defs=""):
    w = h = 100
    d = lin("bg", [(0, top), (1, bottom)]) + extra_defs
    body = (
        f'<rect x="2" y="2" width="96" height="96" rx="22" fill="url(#bg)"/>\n'
        + symbol + "\n"
    )
    return svg(w, h, body, d)


def app1():  # sleep: crescent moon and stars
    m = ('<mask id="moon"><rect width="100" height="100" fill="#000"/>'
         '<circle cx="46" cy="52" r="24" fill="#fff"/>'
         '<circle cx="58" cy="44" r="21" fill="#000"/></mask>\n')
    sym = (f'<rect width="100" height="100" fill="{CREAM}" '
           f'mask="url(#moon)"/>'
           f'<polygon points="{star(70, 62, 6, 2.6)}" fill="{GOLD}"/>'
           f'<polygon points="{star(78, 32, 4, 1.8)}" fill="{CREAM}"/>')
    return _app("#4A4170", INDIGO, sym, m)


def app2():  # breath: three waves
    sym = "".join(
        f'<path d="M20 {y} Q32 {y - 9} 44 {y} T68 {y} T92 {y}" fill="none" '
        f'stroke="{CREAM}" stroke-width="5" stroke-linecap="round" '
        f'opacity="{op}"/>'
        for y, op in ((38, 1), (52, 0.75), (66, 0.5)))
    return _app("#7FAACB", BLUE_D, sym)


def app3():  # gratitude journal: open book with a heart
    sym = (f'<path d="M18 70 L18 40 Q34 34 50 42 Q66 34 82 40 L82 70 '
           f'Q66 64 50 72 Q34 64 18 70 Z" fill="{CREAM}"/>'
           f'<line x1="50" y1="42" x2="50" y2="72" stroke="{TERRA_D}" '
           f'stroke-width="1.5"/>'
           f'<path d="M50 34 C46 26 36 28 38 35 C40 40 50 44 50 44 '
           f'C50 44 60 40 62 35 C64 28 54 26 50 34 Z" fill="{GOLD}" '
           f'transform="translate(0 -8)"/>')
    return _app("#DA8C66", TERRA_D, sym)


def app4():  # tea: cup with steam
    sym = (f'<path d="M26 48 H70 V58 Q70 76 48 76 Q26 76 26 58 Z" '
           f'fill="{CREAM}"/>'
           f'<path d="M70 52 Q82 52 80 61 Q78 68 68 66" fill="none" '
           f'stroke="{CREAM}" stroke-width="4"/>'
           f'<ellipse cx="48" cy="80" rx="28" ry="4" fill="{CREAM}" '
           f'opacity="0.8"/>'
           + "".join(
               f'<path d="M{x} 42 Q{x - 5} 35 {x} 28 T{x} 16" fill="none" '
               f'stroke="{CREAM}" stroke-width="3" stroke-linecap="round" '
               f'opacity="0.7"/>' for x in (40, 50, 60)))
    return _app("#E7B461", "#B9822F", sym)


def app5():  # forest walk: trees and a path
    sym = (f'<path d="M40 84 Q54 76 50 70 Q46 64 58 60 L62 60 Q54 64 58 70 '
           f'Q64 78 56 84 Z" fill="{SAND}" opacity="0.85"/>'
           f'<polygon points="30,60 42,28 54,60" fill="{CREAM}"/>'
           f'<polygon points="56,56 68,20 80,56" fill="#E4EDD2"/>'
           f'<rect x="40" y="60" width="4" height="10" fill="{CREAM}"/>'
           f'<rect x="66" y="56" width="4" height="10" fill="#E4EDD2"/>')
    return _app("#A3B98C", FOREST, sym)


def app6():  # yoga: lotus
    petals = ""
    for a, col in ((-50, "#FFE9DC"), (50, "#FFE9DC"), (-25, CREAM),
                   (25, CREAM), (0, "#FFFFFF")):
        petals += (f'<ellipse cx="50" cy="50" rx="9" ry="22" fill="{col}" '
                   f'transform="rotate({a} 50 70)"/>')
    sym = petals + (f'<path d="M22 74 Q50 86 78 74" fill="none" '
                    f'stroke="{CREAM}" stroke-width="3" '
                    f'stroke-linecap="round"/>')
    return _app("#EDB7A0", "#C07A78", sym)


def app7():  # morning sun over the horizon
    rays = ""
    for k in range(7):
        a = math.radians(180 + k * 30)
        rays += (f'<line x1="{50 + 24 * math.cos(a):.1f}" '
                 f'y1="{62 + 24 * math.sin(a):.1f}" '
                 f'x2="{50 + 34 * math.cos(a):.1f}" '
                 f'y2="{62 + 34 * math.sin(a):.1f}" stroke="{CREAM}" '
                 f'stroke-width="4" stroke-linecap="round"/>')
    sym = (rays + f'<path d="M32 62 A18 18 0 0 1 68 62 Z" fill="#FFF1C8"/>'
           f'<line x1="18" y1="66" x2="82" y2="66" stroke="{CREAM}" '
           f'stroke-width="4" stroke-linecap="round"/>'
           f'<line x1="30" y1="76" x2="70" y2="76" stroke="{CREAM}" '
           f'stroke-width="3" stroke-linecap="round" opacity="0.6"/>')
    return _app("#F2C46E", "#D47A4A", sym)


# --------------------------------------------------------- window icon
def icon():
    w = h = 256
    d = lin("sky", [(0, "#2C2442"), (0.5, "#6E3F58"), (0.78, "#D0805E"),
                    (1, "#EFAE72")])
    d += rad("sun", [(0, "#FFE7B0", 1), (0.4, "#F8C77E", 0.6),
                     (1, "#F8C77E", 0)])
    d += ('<clipPath id="tile"><rect x="8" y="8" width="240" height="240" '
          'rx="54"/></clipPath>\n')
    r = 78
    tail = ""
    for i in range(16):
        a0 = math.radians(-90 - (i + 1) * 5)
        a1 = math.radians(-90 - i * 5)
        tail += (f'<path d="M{128 + r * math.cos(a0):.2f} '
                 f'{124 + r * math.sin(a0):.2f} A{r} {r} 0 0 1 '
                 f'{128 + r * math.cos(a1):.2f} {124 + r * math.sin(a1):.2f}" '
                 f'stroke="{GOLD}" stroke-width="10" fill="none" '
                 f'opacity="{0.9 * (1 - i / 16):.2f}"/>')
    body = (
        '<g clip-path="url(#tile)">'
        '<rect width="256" height="256" fill="url(#sky)"/>'
        '<circle cx="128" cy="124" r="90" fill="url(#sun)"/>'
        '<circle cx="128" cy="124" r="34" fill="#FFE3A8"/>'
        '<path d="M0 176 Q64 150 128 170 T256 164 V256 H0 Z" fill="#7E4D61"/>'
        '<path d="M0 204 Q80 180 160 200 T256 196 V256 H0 Z" '
        'fill="#3A2D44"/>'
        "</g>\n"
        f'<circle cx="128" cy="124" r="{r}" fill="none" stroke="#F3E3C0" '
        f'stroke-width="10" opacity="0.5"/>' + tail
        + f'<circle cx="128" cy="{124 - r}" r="11" fill="{GOLD}"/>'
        f'<circle cx="125" cy="{121 - r}" r="4" fill="#FFFFFF" '
        f'opacity="0.8"/>\n'
    )
    return svg(w, h, body, d)


def register(images):
    images["augenzu3.jpg"] = augenzu3
    images["archiv.jpg"] = archiv
    images["gong1.jpg"] = gong1
    images["piano.jpg"] = piano
    images["ohrhoerer.png"] = ohrhoerer
    images["abakus.jpg"] = abakus
    images["bewerten.jpg"] = bewerten
    images["froschblau.png"] = froschblau
    images["morvenlay.jpg"] = morvenlay
    for i, make in enumerate((buch1, buch2, buch3, buch4), start=1):
        images[f"buch{i}.jpg"] = make
    for i, make in enumerate((app1, app2, app3, app4, app5, app6, app7),
                             start=1):
        images[f"app{i}.png"] = make
    images["icon.png"] = icon
