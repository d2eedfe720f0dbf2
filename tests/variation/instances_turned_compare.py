#!/usr/bin/python3
"""instances_turned_compare.py SOURCE SAVED [GLYPH:CONTOURS]...: every instance of a saved variable
font against the source's, from one end of each axis to the other, through fontTools' instancer.

A glyph named with contours (1-based, "a:1,3") must hold at every location the source's contours
with those turned round (the same points in the other order, from any of them) and the others as
they were; every other glyph, and every advance, as in the source. The locations: each axis at its
ends, its default and the points between them in eighths, the other axes at their defaults.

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
    turned = {}
    for arg in named:
        name, cs = arg.split(":")
        turned[name] = {int(c) - 1 for c in cs.split(",") if c}

    def want(name, k, p):
        w = list(reversed(p)) if k in turned.get(name, ()) else p
        return lambda q: q == w or q in rotations(w)

    report(differences(src_path, out_path, lambda loc: instantiateVariableFont(TTFont(src_path), loc), want))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
