#!/usr/bin/python3
"""instances_edited_compare.py SOURCE SAVED [EDIT]...: every instance of a saved variable font
against the source's with the same edits, through fontTools' instancer.

Each EDIT acts on one glyph of the source, in the order given, with its contours and points as
the edits before left them (1-based):
  NAME:reverse:C        contour C turned round (the same points, in the other order);
  NAME:delcontour:C     contour C deleted;
  NAME:delpoint:C:K     point K of contour C deleted (points counted as stored, on- and off-curve).
Before the first edit of a glyph every master of it lists every point, with the deltas it
inferred for the points it left unlisted, so that a deletion moves no other point; the edits
carry each master's deltas with the points.

The locations: each axis at its ends, its default and the points between them in eighths, the
other axes at their defaults. A contour may start at any of its points; coordinates may differ
by up to 1 unit in the glyphs edited and the composites that hold them (inferred deltas are
rounded when they are listed). Every other glyph, and every advance, as in the source.

Prints "ok", or "differs", the count and the first two differences.
"""

import os
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import _g_l_y_f
from fontTools.varLib.instancer import instantiateVariableFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from instances_turned_compare import differences, report  # noqa: E402


def edited_source(src_path, edits):
    """The source font with the edits applied to its glyphs and their masters."""
    font = TTFont(src_path)
    glyf, gvar = font["glyf"], font["gvar"]
    by_glyph = {}
    for e in edits:
        parts = e.split(":")
        by_glyph.setdefault(parts[0], []).append((parts[1], [int(p) for p in parts[2:]]))
    for name, steps in by_glyph.items():
        g = glyf[name]
        coords, flags, ends = list(g.coordinates), list(g.flags), list(g.endPtsOfContours)
        variations = gvar.variations.get(name, [])
        for v in variations:
            v.calcInferredDeltas(coords + [(0, 0)] * 4, ends)
        contour_lists = []
        start = 0
        for e in ends:
            contour_lists.append(list(range(start, e + 1)))
            start = e + 1
        for kind, args in steps:
            c = args[0] - 1
            if kind == "reverse":
                contour_lists[c].reverse()
            elif kind == "delcontour":
                del contour_lists[c]
            elif kind == "delpoint":
                del contour_lists[c][args[1] - 1]
            else:
                raise SystemExit("unknown edit " + kind)
        order = [i for c in contour_lists for i in c]
        n = len(coords)
        new = _g_l_y_f.Glyph()
        new.coordinates = _g_l_y_f.GlyphCoordinates([coords[i] for i in order])
        new.flags = bytearray(flags[i] for i in order)
        new.endPtsOfContours, total = [], 0
        for c in contour_lists:
            total += len(c)
            new.endPtsOfContours.append(total - 1)
        new.numberOfContours = len(contour_lists)
        new.program = g.program
        glyf[name] = new
        new.recalcBounds(glyf)
        for v in variations:
            v.coordinates = [v.coordinates[i] for i in order] + list(v.coordinates[n:])
    return font


def touched(font, edited):
    """The glyphs edited and the composites that hold them, at any depth."""
    glyf, out = font["glyf"], set(edited)
    grew = True
    while grew:
        grew = False
        for name in font.getGlyphOrder():
            g = glyf[name]
            if name not in out and g.isComposite() and any(c in out for c in g.getComponentNames(glyf)):
                out.add(name)
                grew = True
    return out


def main(src_path, out_path, edits):
    edited_names = touched(TTFont(src_path), {e.split(":")[0] for e in edits})

    def want(name, k, p):
        tolerance = 1 if name in edited_names else 0
        return lambda q: any(near(p[r:] + p[:r], q, tolerance) for r in range(max(len(p), 1)))

    report(differences(src_path, out_path, lambda loc: instantiateVariableFont(edited_source(src_path, edits), loc),
                       want))


def near(p, q, tolerance):
    return len(p) == len(q) and all(
        a[2] == b[2] and abs(a[0] - b[0]) <= tolerance and abs(a[1] - b[1]) <= tolerance for a, b in zip(p, q))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
