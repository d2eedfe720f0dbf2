#!/usr/bin/python3
"""curve_distance_check.py SOURCE CONVERTED [--limit UNITS] [--quiet]: how far the curves of a
converted font stray from those of its source.

Every glyph of both fonts (matched by glyph index) is drawn as tools/composite_check.py draws it,
relative to its origin, and both outlines are sampled densely (a point at most every unit along
every segment, the closing line included). The distance of a glyph is the greatest distance from a
sample of either outline to the chords between the samples of the other (both ways, so that a part
of the source the converted glyph cuts off counts as much as a part it adds). A chord a unit long
lies within 1/(8 R) of a curve bending with radius R: within a few hundredths of a unit but where
a curve turns tighter than 5 units.
Prints one line per glyph farther apart than the limit (default 2 units), then the counts: glyphs
compared, farther than 1 unit, farther than the limit, and the greatest distance. Exits 1 when
some glyph is farther than the limit, 2 when a font cannot be read. Needs numpy and scipy
(python3-numpy, python3-scipy).

SOURCE may name a face of a collection as PATH#N (N from 0).
"""

import argparse
import math
import os
import sys

import numpy
from scipy.spatial import cKDTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from composite_check import drawn, open_face  # noqa: E402

STEP = 1.0  # sample spacing along a segment, in units


def samples(contours):
    """The points of an outline (contours as composite_check.drawn gives them), STEP apart or
    closer along every segment, the closing line included, and for each point whether it ends a
    contour (no chord leads from it to the next point)."""
    parts, ends = [], []
    for start, segs in contours:
        prev = start
        for k, s in enumerate(list(segs) + [("L", start)]):
            if s[0] == "L":
                p0, p3 = numpy.array(prev, float), numpy.array(s[1], float)
                n = max(1, math.ceil(math.dist(prev, s[1]) / STEP))
                t = numpy.linspace(0.0, 1.0, n + 1)[:, None]
                parts.append(p0 + (p3 - p0) * t)
            else:
                p = [numpy.array(q, float) for q in (prev, s[1], s[2], s[3])]
                # a cubic moves at most 3 times its longest leg per unit of parameter
                speed = 3 * max(math.dist(a, b) for a, b in zip(p, p[1:]))
                n = max(1, min(200000, math.ceil(speed / STEP)))
                t = numpy.linspace(0.0, 1.0, n + 1)[:, None]
                u = 1.0 - t
                parts.append(u ** 3 * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t ** 3 * p[3])
            if k > 0:  # its first point is the last one of the segment before
                parts[-1] = parts[-1][1:]
            ends.append(numpy.zeros(len(parts[-1]), bool))
            prev = s[-1]
        ends[-1][-1] = True
    return numpy.concatenate(parts), numpy.concatenate(ends)


def to_chords(p, q, q_ends):
    """The distance from each point of p to the chords between successive points of q (the
    chords of the two points nearest to it)."""
    _, k = cKDTree(q).query(p)
    best = numpy.full(len(p), numpy.inf)
    for a in (k - 1, k):  # the chord before the nearest point and the chord after it
        a = numpy.clip(a, 0, len(q) - 1)
        b = numpy.minimum(a + 1, len(q) - 1)
        chord = ~q_ends[a]
        qa, qb = q[a], numpy.where(chord[:, None], q[b], q[a])
        v = qb - qa
        vv = numpy.einsum("ij,ij->i", v, v)
        t = numpy.clip(numpy.einsum("ij,ij->i", p - qa, v) / numpy.where(vv > 0, vv, 1.0), 0.0, 1.0)
        d = numpy.hypot(*(qa + v * t[:, None] - p).T)
        best = numpy.minimum(best, d)
    return best


def distance(a, b):
    """The greatest distance between two outlines (contours as composite_check.drawn gives them),
    both ways, and where it is (a point of either outline)."""
    if not a or not b:
        return (0.0, None) if bool(a) == bool(b) else (math.inf, None)
    sa, sb = samples(a), samples(b)
    best = (0.0, None)
    for (p, _), (q, q_ends) in ((sa, sb), (sb, sa)):
        d = to_chords(p, q, q_ends)
        k = int(numpy.argmax(d))
        if d[k] > best[0]:
            best = (float(d[k]), (float(p[k][0]), float(p[k][1])))
    return best


def compare(source, converted, limit=2.0, report=print):
    """Counts (glyphs compared, farther than 1 unit, farther than the limit, greatest distance)."""
    a, b = open_face(source), open_face(converted)
    names_a, names_b = a.getGlyphOrder(), b.getGlyphOrder()
    if len(names_a) != len(names_b):
        report("glyph count: %d in the source, %d converted" % (len(names_a), len(names_b)))
    compared = over1 = over = 0
    greatest = 0.0
    for gid, (na, nb) in enumerate(zip(names_a, names_b)):
        d, at = distance(drawn(a, na), drawn(b, nb))
        compared += 1
        greatest = max(greatest, d)
        over1 += d > 1.0
        if d > limit:
            over += 1
            report("%d %s: %.2f units apart%s" % (gid, na, d, " at (%.1f, %.1f)" % at if at else ""))
    return compared, over1, over, greatest


def main(argv=None):
    ap = argparse.ArgumentParser(description="How far the curves of a converted font stray from its source's")
    ap.add_argument("source")
    ap.add_argument("converted")
    ap.add_argument("--limit", type=float, default=2.0, help="units a glyph's curves may stray (default 2)")
    ap.add_argument("--quiet", action="store_true", help="print the counts only")
    args = ap.parse_args(argv)
    lines = []
    try:
        compared, over1, over, greatest = compare(args.source, args.converted, args.limit, lines.append)
    except Exception as e:  # a font fontTools cannot read
        print("cannot compare: %s: %s" % (type(e).__name__, e))
        return 2
    if not args.quiet:
        for line in lines:
            print(line)
    print("%d glyphs compared, %d farther than 1 unit, %d farther than %g units, greatest distance %.2f"
          % (compared, over1, over, args.limit, greatest))
    return 1 if lines else 0


if __name__ == "__main__":
    sys.exit(main())
