#!/usr/bin/python3
"""Writes resources/kerning/standard.dat, the list of standard kerning pairs: every pair of the
DejaVu Sans kern table whose two glyphs are Basic Latin or Latin-1 letters, digits or punctuation,
as 'LLLL:RRRR.' lines of hexadecimal code points (the values are not kept)."""
import os
import sys
from fontTools.ttLib import TTFont

here = os.path.dirname(os.path.abspath(__file__))
font = TTFont(os.path.join(here, "..", "tests", "fonts", "DejaVuSans.ttf"))
codes = {}
for code, name in font.getBestCmap().items():
    if 0x21 <= code <= 0x7E or 0xC0 <= code <= 0xFF:
        codes.setdefault(name, code)
pairs = set()
for table in font["kern"].kernTables:
    for (left, right), value in table.kernTable.items():
        if left in codes and right in codes and value != 0:
            pairs.add((codes[left], codes[right]))
out = os.path.join(here, "..", "resources", "kerning", "standard.dat")
os.makedirs(os.path.dirname(out), exist_ok=True)
with open(out, "w", newline="\n") as f:
    for left, right in sorted(pairs):
        f.write("%04X:%04X.\n" % (left, right))
print(len(pairs), "pairs", file=sys.stderr)
