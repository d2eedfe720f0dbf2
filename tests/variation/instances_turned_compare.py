#!/usr/bin/python3
"""instances_turned_compare.py SOURCE SAVED [GLYPH:CONTOURS[@M11,M12,M21,M22@CX,CY]]...: every
instance of a saved variable font against the source's, from one end of each axis to the other,
through fontTools' instancer.

A glyph named with contours (1-based, "a:1,3") must hold at every location the source's contours
with those turned round (the same points in the other order, from any of them) and the others as
they were; every other glyph, and every advance, as in the source. Named with a matrix and a centre
("a:1,3@-1,0,0,1@250,300"), those contours are instead the source's with every point p moved to
C + M (p - C), within one unit (the instancer's places are not rounded either); such arguments
apply in the order given. The locations:
each axis at its ends, its default and the points between them in eighths, the other axes at their
defaults.

Prints "ok", or "differs", the count and the first two differences.
"""

import sys

from fontTools.ttLib import TTFont
from fontTools.varLib.instancer import instantiateVariableFont


def contours(font, name):
    glyf = font["glyf"]
    coords, ends, flags = glyf[name].getCoordinates(glyf)
    out, start = [], 0
    for e in ends:
        out.append([(coords[i][0], coords[i][1], flags[i] & 1) for i in range(start, e + 1)])
        start = e + 1
    return out


def rotations(c):
    return [c[k:] + c[:k] for k in range(len(c))]


def locations(font):
    for axis in font["fvar"].axes:
        lo, mid, hi = axis.minValue, axis.defaultValue, axis.maxValue
        values = sorted({lo + (mid - lo) * k / 4 for k in range(5)} | {mid + (hi - mid) * k / 4 for k in range(5)})
        for v in values:
            yield {axis.axisTag: v}


def transformed(contour, matrix, centre):
    (a, b, c, d), (cx, cy) = matrix, centre
    return [(cx + a * (x - cx) + b * (y - cy), cy + c * (x - cx) + d * (y - cy), on) for x, y, on in contour]


def near(p, q):
    return len(p) == len(q) and all(u[2] == v[2] and abs(u[0] - v[0]) <= 1 and abs(u[1] - v[1]) <= 1
                                    for u, v in zip(p, q))


def differences(src_path, out_path, expected, want):
    """Every location's instance of the saved font against expected(loc), an instance made by the
    instancer: want(name, k, p) gives the contours that contour k of glyph name, p there, may be
    in the saved font's instance. The differences found, each with its location."""
    bad = []
    for loc in locations(TTFont(src_path)):
        a = expected(loc)
        b = instantiateVariableFont(TTFont(out_path), loc)
        for name in a.getGlyphOrder():
            ca, cb = contours(a, name), contours(b, name)
            if len(ca) != len(cb):
                bad.append((loc, name, "contour count", len(ca), len(cb)))
                continue
            for k, (p, q) in enumerate(zip(ca, cb)):
                if not want(name, k, p)(q):
                    bad.append((loc, name, k + 1, p, q))
            if a["hmtx"][name][0] != b["hmtx"][name][0]:
                bad.append((loc, name, "advance", a["hmtx"][name], b["hmtx"][name]))
    return bad


def report(bad):
    print("differs %d %r" % (len(bad), bad[:2]) if bad else "ok")


def main(src_path, out_path, named):
    turned, moves = {}, {}
    for arg in named:
        name, rest = arg.split(":")
        cs, *how = rest.split("@")
        which = {int(c) - 1 for c in cs.split(",") if c}
        if how:
            moves.setdefault(name, []).append((which, [float(v) for v in how[0].split(",")],
                                               [float(v) for v in how[1].split(",")]))
        else:
            turned[name] = which

    def want(name, k, p):
        w = list(reversed(p)) if k in turned.get(name, ()) else p
        if name in moves:
            for which, matrix, centre in moves[name]:
                if k in which:
                    w = transformed(w, matrix, centre)
            return lambda q: near(w, q)
        return lambda q: q == w or q in rotations(w)

    report(differences(src_path, out_path, lambda loc: instantiateVariableFont(TTFont(src_path), loc), want))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
