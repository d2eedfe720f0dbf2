#!/usr/bin/python3
"""cff_points_compare.py SOURCE SAVED [LIMIT]: every on-curve point and control point of every glyph
of the saved CFF font against the exact (fractional) position the source's charstring gives it.

Prints "OK" or one line per glyph that is off: the largest distance (in x or y) and where. A point
counts as right when it lies within LIMIT units (default 0.5) of the source's value. A contour's
closing line back to its start, drawn explicitly in one font and implied in the other, is ignored.
"""

import sys

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont


def contours(font, name):
    pen = RecordingPen()
    font.getGlyphSet()[name].draw(pen)
    out, cur = [], None
    for op, args in pen.value:
        if op == "moveTo":
            cur = [("M", args[0])]
            out.append(cur)
        elif op in ("lineTo", "curveTo", "qCurveTo"):
            for k, p in enumerate(args):
                cur.append(("L" if op == "lineTo" else ("P" if k == len(args) - 1 else "C"), p))
    # the explicit closing line that returns to the start
    for c in out:
        if len(c) > 1 and c[-1][0] == "L" and max(abs(c[-1][1][0] - c[0][1][0]), abs(c[-1][1][1] - c[0][1][1])) <= 1:
            c.pop()
    return out


def main(source, saved, limit=0.5):
    a, b = TTFont(source), TTFont(saved)
    problems = []
    names_b = b.getGlyphOrder()
    if len(names_b) != len(a.getGlyphOrder()):
        problems.append("%d glyphs against %d" % (len(names_b), len(a.getGlyphOrder())))
    # glyphs by index: the saved font may name them otherwise
    for name, other in zip(a.getGlyphOrder(), names_b):
        ca, cb = contours(a, name), contours(b, other)
        if [len(c) for c in ca] != [len(c) for c in cb] or [[k for k, _ in c] for c in ca] != [[k for k, _ in c] for c in cb]:
            problems.append("%s: the segments differ (%s against %s)" % (name, [len(c) for c in ca], [len(c) for c in cb]))
            continue
        worst, where = 0.0, None
        for i, (x, y) in enumerate(zip(ca, cb)):
            for j, ((_, p), (_, q)) in enumerate(zip(x, y)):
                d = max(abs(p[0] - q[0]), abs(p[1] - q[1]))
                if d > worst:
                    worst, where = d, (i, j, p, q)
        if worst > limit + 1e-9:
            problems.append("%s: %.3f units off at contour %d point %d (%s saved as %s)" % ((name, worst) + where))
    print("\n".join(problems[:30]) if problems else "OK")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 0.5)
