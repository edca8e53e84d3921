#!/usr/bin/env python3
"""Writes the SVG sources of every Lumivara image into svg/.

Each file is named after the resource it becomes plus ".svg"
("hintergrund.jpg.svg" -> resources/hintergrund.jpg), so render.sh needs no
list of its own. Everything shares one palette and one flat, warm style:
soft gradients, rounded shapes and a faint paper grain.
Standard library only; the output is deterministic.
"""

import math
import os

# ---------------------------------------------------------------- palette
PAPER = "#F8F1E1"
PAPER_2 = "#EFE2C6"
SAND = "#E2CFA8"
OCHRE = "#D6A14A"
GOLD = "#EFC56F"
TERRA = "#C46E48"
TERRA_D = "#9E5233"
ROSE = "#E9B9A0"
SAGE = "#93A97C"
SAGE_D = "#5F7A56"
FOREST = "#3F5A45"
PLUM = "#5A3B57"
PLUM_D = "#3A2740"
INDIGO = "#27233A"
NIGHT = "#1E1B2C"
BROWN = "#61501F"
WOOD = "#8A5F3C"
WOOD_D = "#5E3F27"
BLUE = "#6A97BA"
BLUE_D = "#3F6C8E"
CREAM = "#FFF8EA"
SKIN = "#EBC3A4"
SKIN_D = "#D7A283"

FONT = "DejaVu Sans"
SERIF = "DejaVu Serif"


def svg(w, h, body, defs=""):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
        f'viewBox="0 0 {w} {h}">\n'
        f"<defs>\n{defs}</defs>\n{body}</svg>\n"
    )


def lin(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(
        f'<stop offset="{o}" stop-color="{c}"'
        + (f' stop-opacity="{a}"' if a is not None else "")
        + "/>"
        for o, c, a in [(t + (None,))[:3] for t in stops]
    )
    return (f'<linearGradient id="{id_}" x1="{x1}" y1="{y1}" x2="{x2}" '
            f'y2="{y2}">{s}</linearGradient>\n')


def rad(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join(
        f'<stop offset="{o}" stop-color="{c}"'
        + (f' stop-opacity="{a}"' if a is not None else "")
        + "/>"
        for o, c, a in [(t + (None,))[:3] for t in stops]
    )
    f = ""
    if fx is not None:
        f = f' fx="{fx}" fy="{fy}"'
    return (f'<radialGradient id="{id_}" cx="{cx}" cy="{cy}" r="{r}"{f}>'
            f"{s}</radialGradient>\n")


def grain(id_, w, h, freq=0.85, alpha=0.4, bias=-0.17, seed=7,
          rgb=(0.38, 0.31, 0.14)):
    """A filter that paints fine, faint paper grain in a warm brown."""
    r, g, b = rgb
    return (
        f'<filter id="{id_}" filterUnits="userSpaceOnUse" x="0" y="0" '
        f'width="{w}" height="{h}" color-interpolation-filters="sRGB">'
        f'<feTurbulence type="fractalNoise" baseFrequency="{freq}" '
        f'numOctaves="2" seed="{seed}"/>'
        f'<feColorMatrix type="matrix" values="0 0 0 0 {r} 0 0 0 0 {g} '
        f'0 0 0 0 {b} {alpha} 0 0 0 {bias}"/>'
        "</filter>\n"
    )


def cloud(id_, w, h, freq=0.010, alpha=0.22, bias=-0.08, seed=3,
          rgb=(0.55, 0.40, 0.20)):
    """Large, soft mottling, like the fibres of hand-made paper."""
    r, g, b = rgb
    return (
        f'<filter id="{id_}" filterUnits="userSpaceOnUse" x="0" y="0" '
        f'width="{w}" height="{h}" color-interpolation-filters="sRGB">'
        f'<feTurbulence type="fractalNoise" baseFrequency="{freq}" '
        f'numOctaves="3" seed="{seed}"/>'
        f'<feColorMatrix type="matrix" values="0 0 0 0 {r} 0 0 0 0 {g} '
        f'0 0 0 0 {b} {alpha} 0 0 0 {bias}"/>'
        "</filter>\n"
    )


def blur(id_, sd):
    return (f'<filter id="{id_}" x="-50%" y="-50%" width="200%" '
            f'height="200%"><feGaussianBlur stdDeviation="{sd}"/></filter>\n')


def texture(w, h, gid="grain", cid=None):
    out = ""
    if cid:
        out += f'<rect width="{w}" height="{h}" filter="url(#{cid})"/>\n'
    out += f'<rect width="{w}" height="{h}" filter="url(#{gid})"/>\n'
    return out


def text(x, y, s, size, fill, weight="bold", anchor="middle", family=FONT,
         extra=""):
    s = s.replace("&", "&amp;")
    return (f'<text x="{x}" y="{y}" font-family="{family}" '
            f'font-size="{size}" font-weight="{weight}" fill="{fill}" '
            f'text-anchor="{anchor}" {extra}>{s}</text>\n')


def star(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return " ".join(pts)


# ------------------------------------------------------------ backgrounds
def hintergrund():
    w, h = 320, 480
    d = lin("bg", [(0, "#F9F3E5"), (0.6, "#F3E8D0"), (1, "#ECDDBE")])
    d += rad("glow", [(0, "#FFFBF0", 0.9), (1, "#FFFBF0", 0)], cx=0.8,
             cy=0.1, r=0.6)
    d += grain("grain", w, h)
    d += cloud("cloud", w, h)
    # a faint sprig in the lower right corner, too pale to disturb text
    leaves = ""
    for i, (t, s) in enumerate([(0.15, 1), (0.3, -1), (0.45, 1), (0.6, -1),
                                (0.75, 1)]):
        x = 300 - 70 * t
        y = 470 - 120 * t
        ang = -50 + s * 40
        leaves += (f'<ellipse cx="{x + s * 10:.1f}" cy="{y:.1f}" rx="13" '
                   f'ry="5" transform="rotate({ang} {x + s * 10:.1f} '
                   f'{y:.1f})"/>')
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
        f'<rect width="{w}" height="{h}" fill="url(#glow)"/>\n'
        + texture(w, h, "grain", "cloud")
        + f'<g fill="{SAGE}" opacity="0.13">'
        f'<path d="M305 480 Q270 420 236 346" fill="none" stroke="{SAGE}" '
        f'stroke-width="2"/>{leaves}</g>\n'
    )
    return svg(w, h, body, d)


# Where the session screens draw the closed-eyes picture (240 x 140 at x 40,
# y 72): hintergrund2 is black under it and round its edge, fading out.
POOL = (40, 72, 240, 140)


def hintergrund2():
    w, h = 320, 480
    # Even in the upper half, where the closed-eyes picture sits; the warmth
    # gathers low, round the rings (centred at y 330). Under the picture and
    # just round it a soft black pool: the picture's edge fades to black, and
    # black is the only tone that both dimmings leave alike.
    d = lin("bg", [(0, "#1D1A2A"), (0.45, "#1F1B2D"), (1, "#33253A")])
    d += ('<radialGradient id="glow" gradientUnits="userSpaceOnUse" '
          'cx="160" cy="330" r="130"><stop offset="0" stop-color="#6A4A66" '
          'stop-opacity="0.4"/><stop offset="1" stop-color="#6A4A66" '
          'stop-opacity="0"/></radialGradient>\n')
    d += grain("grain", w, h, alpha=0.5, bias=-0.22, rgb=(0.05, 0.04, 0.08))
    d += blur("pool", 12)
    px, py, pw, ph = POOL
    stars = ""
    pts = [(28, 92, 0.8), (74, 150, 0.6), (130, 64, 0.7), (205, 118, 0.6),
           (262, 84, 0.9), (296, 170, 0.5), (46, 214, 0.5), (240, 226, 0.6),
           (170, 190, 0.4), (104, 250, 0.4), (288, 268, 0.4)]
    for x, y, a in pts:
        stars += (f'<circle cx="{x}" cy="{y}" r="0.9" fill="#F3E3C0" '
                  f'opacity="{a * 0.45:.2f}"/>')
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
        f'<rect width="{w}" height="{h}" fill="url(#glow)"/>\n'
        + stars + "\n"
        # a low, dark line of hills keeps the lower edge calm
        + f'<path d="M0 440 Q80 418 160 432 T320 424 V480 H0 Z" '
        f'fill="#1A1622" opacity="0.55"/>\n'
        + texture(w, h, "grain")
        # 3 standard deviations of blur beyond the edge: black at the edge
        + f'<rect x="{px - 36}" y="{py - 36}" width="{pw + 72}" '
        f'height="{ph + 72}" rx="36" fill="#000" filter="url(#pool)"/>\n'
        + f'<rect x="{px}" y="{py}" width="{pw}" height="{ph}" fill="#000"/>\n'
    )
    return svg(w, h, body, d)


def hintergrund3():
    w, h = 320, 480
    d = lin("bg", [(0, "#F6F1E3"), (1, "#E9E2CA")])
    d += rad("glow", [(0, "#FFFDF5", 0.8), (1, "#FFFDF5", 0)], cx=0.2,
             cy=0.05, r=0.7)
    d += grain("grain", w, h, alpha=0.45, bias=-0.2)
    # linen: long fibres in both directions
    d += (
        f'<filter id="linen" filterUnits="userSpaceOnUse" x="0" y="0" '
        f'width="{w}" height="{h}" color-interpolation-filters="sRGB">'
        '<feTurbulence type="fractalNoise" baseFrequency="0.9 0.03" '
        'numOctaves="2" seed="11" result="a"/>'
        '<feTurbulence type="fractalNoise" baseFrequency="0.03 0.9" '
        'numOctaves="2" seed="12" result="b"/>'
        '<feComposite in="a" in2="b" operator="arithmetic" k2="0.5" '
        'k3="0.5"/>'
        '<feColorMatrix type="matrix" values="0 0 0 0 0.40 0 0 0 0 0.38 '
        '0 0 0 0 0.22 0.36 0 0 0 -0.15"/></filter>\n'
    )
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#bg)"/>\n'
        f'<rect width="{w}" height="{h}" fill="url(#glow)"/>\n'
        f'<rect width="{w}" height="{h}" filter="url(#linen)"/>\n'
        + texture(w, h, "grain")
    )
    return svg(w, h, body, d)


# ------------------------------------------------------------- start photo
def foto5():
    # Shown from 50 points above the screen down to where the entries start
    # (300), so 320 x 360 leaves a margin under the entries. The sky stays
    # dark down to about y 220 so that the white title reads well on it.
    w, h = 320, 360
    d = lin("sky", [(0, "#1C1930"), (0.30, "#2C2442"), (0.52, "#4E3250"),
                    (0.62, "#8A4B5C"), (0.69, "#D0805E"), (0.72, "#EFAE72")])
    d += lin("lake", [(0, "#E59A6C"), (0.35, "#9A5562"), (1, "#3B2C42")])
    d += rad("sun", [(0, "#FFE2A6", 1), (0.35, "#F6B870", 0.8),
                     (1, "#F6B870", 0)], cx=0.5, cy=0.5, r=0.5)
    d += grain("grain", w, h, alpha=0.5, bias=-0.22, rgb=(0.1, 0.07, 0.1))
    stars = ""
    for x, y, r, a in [(24, 70, 1.1, 0.7), (58, 40, 0.8, 0.5),
                       (110, 58, 0.9, 0.6), (150, 30, 0.7, 0.4),
                       (196, 76, 1.0, 0.6), (232, 44, 0.8, 0.5),
                       (300, 104, 0.8, 0.4), (16, 132, 0.7, 0.35),
                       (246, 150, 0.7, 0.3), (174, 120, 0.6, 0.3)]:
        stars += (f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FFF1D6" '
                  f'opacity="{a}"/>')
    shimmer = ""
    for i, (y, x0, x1) in enumerate([(268, 196, 262), (276, 180, 280),
                                     (284, 204, 256), (292, 170, 248),
                                     (300, 214, 268)]):
        shimmer += (f'<line x1="{x0}" y1="{y}" x2="{x1}" y2="{y}" '
                    f'stroke="#FFD9A0" stroke-width="1.4" '
                    f'stroke-linecap="round" opacity="{0.55 - i * 0.08:.2f}"/>')
    body = (
        f'<rect width="{w}" height="{h}" fill="url(#sky)"/>\n' + stars + "\n"
        # crescent moon, small and soft
        + '<circle cx="284" cy="64" r="8" fill="#F6E7C6" opacity="0.8"/>'
        '<circle cx="288" cy="61" r="7" fill="#221D36"/>\n'
        + '<circle cx="244" cy="238" r="42" fill="url(#sun)"/>\n'
        '<circle cx="244" cy="240" r="13" fill="#FFE3A8"/>\n'
        # far, middle and near hills
        + '<path d="M0 246 Q40 226 84 238 T170 232 Q214 224 250 244 '
        'T320 236 V262 H0 Z" fill="#7E4D61"/>\n'
        '<path d="M0 256 Q52 240 102 254 T196 258 Q240 250 280 262 '
        'L320 258 V264 H0 Z" fill="#5C3D55"/>\n'
        '<rect x="0" y="262" width="320" height="50" fill="url(#lake)"/>\n'
        + shimmer + "\n"
        # near bank with a seated figure on a rock
        + '<path d="M0 300 Q60 286 120 296 Q190 308 250 300 Q290 294 320 '
        '302 V360 H0 Z" fill="#2B2236"/>\n'
        '<path d="M40 298 Q58 276 92 280 Q112 284 118 300 Z" '
        'fill="#3A2D44"/>\n'
        '<g fill="#1E1828">'
        '<circle cx="78" cy="253" r="6"/>'
        '<rect x="75.5" y="257" width="5" height="6"/>'
        '<path d="M70 263 Q78 258 86 263 L90 280 Q98 282 102 288 '
        'Q90 292 78 291 Q66 292 54 288 Q58 282 66 280 Z"/>'
        "</g>\n"
        # grasses in the foreground
        + "".join(
            f'<path d="M{x} 360 Q{x + 2} {330 - (i * 7) % 18} {x + 6} '
            f'{318 - (i * 11) % 22}" stroke="#1D1726" stroke-width="2" '
            f'fill="none" stroke-linecap="round"/>'
            for i, x in enumerate(range(130, 320, 14)))
        + "\n" + texture(w, h, "grain")
    )
    return svg(w, h, body, d)


# ------------------------------------------------------------------ rings
def ring(size):
    c = size / 2
    big = size == 160
    r = 70 if big else 29
    sw = 8 if big else 6
    track = "#F3E3C0" if big else "#EDB08C"
    bead = GOLD if big else "#FFF3DA"
    d = ""
    # a bright tail behind the bead shows the direction of the turn
    tail = ""
    steps = 18
    for i in range(steps):
        a0 = math.radians(-90 - (i + 1) * 4)
        a1 = math.radians(-90 - i * 4)
        x0, y0 = c + r * math.cos(a0), c + r * math.sin(a0)
        x1, y1 = c + r * math.cos(a1), c + r * math.sin(a1)
        tail += (f'<path d="M{x0:.2f} {y0:.2f} A{r} {r} 0 0 1 {x1:.2f} '
                 f'{y1:.2f}" stroke="{bead}" stroke-width="{sw}" '
                 f'opacity="{0.9 * (1 - i / steps):.2f}" fill="none"/>')
    ticks = ""
    if big:
        for k in range(12):
            a = math.radians(k * 30)
            x, y = c + 58 * math.sin(a), c - 58 * math.cos(a)
            ticks += (f'<circle cx="{x:.2f}" cy="{y:.2f}" r="1.6" '
                      f'fill="#F3E3C0" opacity="0.5"/>')
    br = 8 if big else 5.5
    body = (
        f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{track}" '
        f'stroke-width="{sw}" opacity="0.45"/>\n'
        + (f'<circle cx="{c}" cy="{c}" r="{r - sw / 2 - 1.5}" fill="none" '
           f'stroke="{track}" stroke-width="1" opacity="0.35"/>\n' if big
           else "")
        + ticks + tail + "\n"
        f'<circle cx="{c}" cy="{c - r}" r="{br}" fill="{bead}"/>\n'
        f'<circle cx="{c - br * 0.3:.2f}" cy="{c - r - br * 0.3:.2f}" '
        f'r="{br * 0.35:.2f}" fill="#FFFFFF" opacity="0.8"/>\n'
    )
    return svg(size, size, body, d)


# --------------------------------------------------------- stepper sheet
def stepper():
    # Frames top to bottom: normal, plus unavailable, minus unavailable,
    # minus pressed, plus pressed. Minus is the left half, plus the right.
    w, fh = 90, 37
    normal, off, pressed_fg = TERRA_D, "#D9CBB1", "#FFFFFF"
    frames = [
        (normal, normal, None),
        (normal, off, None),
        (off, normal, None),
        (pressed_fg, normal, "minus"),
        (normal, pressed_fg, "plus"),
    ]
    d = ""
    body = ""
    for i, (mcol, pcol, press) in enumerate(frames):
        y = i * fh
        cid = f"clip{i}"
        d += (f'<clipPath id="{cid}"><rect x="1.5" y="{y + 1.5}" width="87" '
              f'height="34" rx="9"/></clipPath>\n')
        body += (f'<rect x="1.5" y="{y + 1.5}" width="87" height="34" rx="9" '
                 f'fill="#FFF9EC" fill-opacity="0.92"/>\n')
        if press:
            x = 0 if press == "minus" else 45
            body += (f'<rect x="{x}" y="{y}" width="45" height="{fh}" '
                     f'fill="{TERRA}" clip-path="url(#{cid})"/>\n')
        body += (f'<rect x="1.5" y="{y + 1.5}" width="87" height="34" rx="9" '
                 f'fill="none" stroke="#B98A5E" stroke-width="1.5"/>\n'
                 f'<line x1="45" y1="{y + 1.5}" x2="45" y2="{y + 35.5}" '
                 f'stroke="#B98A5E" stroke-width="1.5"/>\n')
        cy = y + 18.5
        body += (f'<rect x="14.5" y="{cy - 1.75}" width="16" height="3.5" '
                 f'rx="1.2" fill="{mcol}"/>\n'
                 f'<rect x="59.5" y="{cy - 1.75}" width="16" height="3.5" '
                 f'rx="1.2" fill="{pcol}"/>\n'
                 f'<rect x="65.75" y="{cy - 8}" width="3.5" height="16" '
                 f'rx="1.2" fill="{pcol}"/>\n')
    return svg(w, 5 * fh, body, d)


# ---------------------------------------------------------- image buttons
BUTTON_W, BUTTON_H = 200, 50
BUTTON_LABELS = {
    "starten": {"de_DE": "Starten", "en_US": "Start", "es_ES": "Comenzar"},
    "abbrechen": {"de_DE": "Abbrechen", "en_US": "Cancel",
                  "es_ES": "Cancelar"},
    "bewerten": {"de_DE": "Bewerten", "en_US": "Rate", "es_ES": "Valorar"},
}
BUTTON_COLOURS = {
    # (top, bottom) of the fill
    # dark enough that the cream label keeps a contrast of about 3.5 : 1
    "starten": ("#86A26E", "#56724A"),
    "abbrechen": ("#C47656", "#944C32"),
    "bewerten": ("#C98E3C", "#95621F"),
}


def button(name, lang, pressed):
    w, h = BUTTON_W, BUTTON_H
    top, bottom = BUTTON_COLOURS[name]
    label = BUTTON_LABELS[name][lang]
    bh = h - 6  # the pill; the rest is room for the shadow and the press
    d = blur("soft", 1.4)
    if pressed:
        # pressed: the gradient turned over, sunk by two points, no shadow
        d += lin("fill", [(0, bottom), (1, top)])
        dy, fg, extra = 2, "#FFF0DC", ""
    else:
        d += lin("fill", [(0, top), (1, bottom)])
        dy, fg = 0, CREAM
        extra = (
            f'<rect x="3" y="5" width="{w - 6}" height="{h - 7}" '
            f'rx="{(h - 7) / 2}" fill="#3A2A14" opacity="0.28" '
            f'filter="url(#soft)"/>\n')
    pill = (f'<rect x="2" y="{1 + dy}" width="{w - 4}" height="{bh}" '
            f'rx="{bh / 2}" fill="url(#fill)" stroke="#000000" '
            f'stroke-opacity="0.12" stroke-width="1"/>\n')
    rim = "" if pressed else (
        f'<path d="M{bh / 2 + 2} 2.5 H{w - bh / 2 - 2}" stroke="#FFFFFF" '
        f'stroke-opacity="0.35" stroke-width="1"/>\n')
    base = 1 + dy + bh / 2 + 7.5  # baseline that centres 21-point capitals
    body = (
        extra + pill + rim
        + text(w / 2, base + 1.2, label, 21, "#000000",
               extra='opacity="0.28"')
        + text(w / 2, base, label, 21, fg)
    )
    return svg(w, h, body, d)


IMAGES = {}


def register():
    IMAGES["hintergrund.jpg"] = hintergrund
    IMAGES["hintergrund2.jpg"] = hintergrund2
    IMAGES["hintergrund3.jpg"] = hintergrund3
    IMAGES["foto5.jpg"] = foto5
    IMAGES["gongspinner160-2.png"] = lambda: ring(160)
    IMAGES["gongspinner70-2.png"] = lambda: ring(70)
    IMAGES["stepperimage2.png"] = stepper
    for name in BUTTON_LABELS:
        for lang in ("de_DE", "en_US", "es_ES"):
            for state in (1, 2):
                IMAGES[f"{name}{state}-{lang}.png"] = (
                    lambda n=name, l=lang, s=state: button(n, l, s == 2))
    import pictures
    pictures.register(IMAGES)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "svg")
    os.makedirs(out, exist_ok=True)
    register()
    # Start clean, so a renamed image leaves no stale source behind.
    for old in os.listdir(out):
        if old.endswith(".svg"):
            os.remove(os.path.join(out, old))
    for name, make in sorted(IMAGES.items()):
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8",
                  newline="\n") as f:
            f.write(make())


if __name__ == "__main__":
    main()
