#!/usr/bin/env python3
"""Turns an introduction script into SSML for espeak-ng, with the pauses of calm speech.

A guided introduction needs far longer silences than espeak-ng leaves by itself:
the listener is meant to follow each instruction before the next one comes. Every
line of a script is one thought; sentences inside a line get a shorter breath.

Usage: intro_ssml.py SCRIPT.txt > OUT.ssml
"""

import html
import re
import sys

SENTENCE_MS = 900   # after . and ?
COLON_MS = 450      # after :, before what it announces
LINE_MS = 1800      # between the lines (thoughts) of a script


def to_ssml(text):
    parts = []
    lines = [ln.strip() for ln in text.splitlines() if ln.strip()]
    for k, line in enumerate(lines):
        s = html.escape(line, quote=False)
        s = re.sub(r"([.?])\s+", rf'\1 <break time="{SENTENCE_MS}ms"/> ', s)
        s = re.sub(r":\s+", rf': <break time="{COLON_MS}ms"/> ', s)
        parts.append(s)
        if k + 1 < len(lines):
            parts.append(f'<break time="{LINE_MS}ms"/>')
    return '<speak xml:lang="de">\n' + "\n".join(parts) + "\n</speak>\n"


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        sys.stdout.write(to_ssml(f.read()))


if __name__ == "__main__":
    main()
