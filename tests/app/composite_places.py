#!/usr/bin/python3
"""Reads every glyph of a saved font with fontTools and compares composites with where the
program shows them.

    composite_places.py FONT SHOWN

SHOWN has one line a composite: its glyph index, how many units a point may lie away (one for
each level of components), then each contour as a space-separated list of
points "x,y,on" (on 1 for an on-curve point), contours separated by " | ". Prints one line per
fault, nothing when all is well:
  unreadable NAME: ERROR      fontTools cannot place the glyph's points (every glyph is tried)
  contours NAME: A != B       the numbers of points of its contours differ
  point NAME K: (x, y) != (X, Y)   point K (0-based, all contours) lies farther away than allowed
A component whose offset is flagged as scaled (and not as unscaled) is placed otherwise by fontTools
than by FreeType and the program: such glyphs are only read, not compared.
"""

import sys

from fontTools.ttLib import TTFont

SCALED, UNSCALED = 0x0800, 0x1000

font_path, shown_path = sys.argv[1:3]
font = TTFont(font_path)
glyf = font["glyf"]
faults = []
placed = {}
order = font.getGlyphOrder()
for name in order:
    try:
        placed[name] = glyf[name].getCoordinates(glyf)
    except Exception as e:  # every kind of failure is a fault to report
        faults.append("unreadable %s: %s" % (name, type(e).__name__))


def scaled_offset(name):
    g = glyf[name]
    return g.isComposite() and any(c.flags & SCALED and not c.flags & UNSCALED for c in g.components)


with open(shown_path) as f:
    for line in f:
        index, units, rest = line.rstrip("\n").split(" ", 2)
        name, units = order[int(index)], int(units)
        if name not in placed or scaled_offset(name):
            continue
        contours = [[tuple(int(v) for v in p.split(",")) for p in c.split()] for c in rest.split(" | ")] if rest else []
        coords, ends, flags = placed[name]
        counts = [e - s for s, e in zip([-1] + list(ends[:-1]), ends)]
        want = [len(c) for c in contours]
        if counts != want:
            faults.append("contours %s: %s != %s" % (name, counts, want))
            continue
        points = [p for c in contours for p in c]
        for k, ((x, y), (sx, sy, on)) in enumerate(zip(coords, points)):
            if abs(x - sx) > units or abs(y - sy) > units or bool(flags[k] & 1) != bool(on):
                faults.append("point %s %d: (%g, %g) != (%d, %d)" % (name, k, x, y, sx, sy))
                break

for f in faults:
    print(f)
