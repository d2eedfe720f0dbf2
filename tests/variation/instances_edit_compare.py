#!/usr/bin/python3
"""instances_edit_compare.py SOURCE SAVED GLYPH: every instance of an edited glyph of a saved
variable font against the source's instance with the same edit, through fontTools' instancer.

The edit is read from the default outlines: each contour of the saved glyph is a contour of the
source's (in order; contours may have gone) with its points in the same order or turned round, from
any of them, and moved by one affine map (a flip, turn, stretch or skew about any centre, or no move
at all) within rounding; or, where no such map fits, with its points in the same order each moved
by its own amount (points moved, nudged or dragged: the others not at all). At every location (each
axis at its ends, its default and points between, the others at their defaults; every corner where
all axes meet at an end; all axes at once halfway to either end) the saved contour must be that
source contour at the location with the same order and the same map, or each point moved by the
amount it moved at the default, unrounded as the instancer's places are, within one unit (where
masters overlap, each master's delta and the default rounded to whole units can add up to one)
and half a unit more than the map misses the saved default by (the map is read from those rounded
points, which moves it by as much again);
every other glyph (but the composites that take the glyph in), and every advance, as in the source.
A contour of the saved default that is no such edit of a source contour is named.

Prints "ok", or "differs", the count and the first two differences.
"""

import os
import sys

from fontTools.ttLib import TTFont
from fontTools.varLib.instancer import instantiateVariableFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from instances_turned_compare import contours, locations as axis_locations  # noqa: E402


def locations(font):
    """Each axis along its range (the others at their defaults), then every corner where all axes
    meet at one of their ends, and all axes at once halfway from the default to either end."""
    axes = font["fvar"].axes
    yield from axis_locations(font)
    for k in range(2 ** len(axes) if len(axes) <= 4 else 0):
        yield {a.axisTag: (a.maxValue if k >> i & 1 else a.minValue) for i, a in enumerate(axes)}
    if len(axes) > 1:
        yield {a.axisTag: (a.defaultValue + a.maxValue) / 2 for a in axes}
        yield {a.axisTag: (a.defaultValue + a.minValue) / 2 for a in axes}


def orders(n):
    """Every order of a contour's n points that it can have turned round or started elsewhere."""
    ring = list(range(n))
    for seq in (ring, ring[::-1]):
        for k in range(n):
            yield seq[k:] + seq[:k]


def fit(src, dst):
    """The affine map (a, b, c, d, e, f): x' = a x + b y + e, y' = c x + d y + f taking the points
    src to dst by least squares, and the largest distance left; None when src spans no plane."""
    n = len(src)
    sx = sum(p[0] for p in src) / n
    sy = sum(p[1] for p in src) / n
    tx = sum(p[0] for p in dst) / n
    ty = sum(p[1] for p in dst) / n
    sxx = sum((p[0] - sx) ** 2 for p in src)
    syy = sum((p[1] - sy) ** 2 for p in src)
    sxy = sum((p[0] - sx) * (p[1] - sy) for p in src)
    det = sxx * syy - sxy * sxy
    if abs(det) < 1e-9:
        return None
    out = []
    for k, t in ((0, tx), (1, ty)):
        bx = sum((p[0] - sx) * (q[k] - t) for p, q in zip(src, dst))
        by = sum((p[1] - sy) * (q[k] - t) for p, q in zip(src, dst))
        out.append(((bx * syy - by * sxy) / det, (by * sxx - bx * sxy) / det))
    (a, b), (c, d) = out
    m = (a, b, c, d, tx - a * sx - b * sy, ty - c * sx - d * sy)
    return m, max(max(abs(x - q[0]), abs(y - q[1])) for (x, y), q in zip(apply(m, src), dst))


def apply(m, pts):
    if isinstance(m, list):  # a move of each point
        return [(x + dx, y + dy) for (x, y, *_), (dx, dy) in zip(pts, m)]
    a, b, c, d, e, f = m
    return [(a * x + b * y + e, c * x + d * y + f) for x, y, *_ in pts]


def edits(src, dst):
    """The ways (order, map) the source contour src becomes dst at the default."""
    if len(src) != len(dst):
        return []
    out = []
    for order in orders(len(src)):
        s = [src[i] for i in order]
        if any(p[2] != q[2] for p, q in zip(s, dst)):
            continue
        found = fit(s, dst)
        if found and found[1] <= 1:
            out.append((order, found[0], found[1]))
    if not out and all(p[2] == q[2] for p, q in zip(src, dst)):
        # no one map: each point moved by its own amount, in the same order
        out.append((list(range(len(src))), [(q[0] - p[0], q[1] - p[1]) for p, q in zip(src, dst)], 0))
    return out


def users(font, name):
    """The composite glyphs that take glyph name in, directly or through others."""
    glyf = font["glyf"]
    found = {name}
    grew = True
    while grew:
        grew = False
        for g in font.getGlyphOrder():
            if g not in found and glyf[g].isComposite() and found & set(glyf[g].getComponentNames(glyf)):
                found.add(g)
                grew = True
    return found - {name}


def main(src_path, out_path, name):
    src0, out0 = TTFont(src_path), TTFont(out_path)
    skip = users(src0, name)
    a0, b0 = contours(src0, name), contours(out0, name)
    # the saved contours in order, each an edit of a later source contour than the one before
    plan, bad, k = [], [], 0
    for j, c in enumerate(b0):
        while k < len(a0) and not edits(a0[k], c):
            k += 1
        if k == len(a0):
            bad.append(("default", name, j + 1, "no edit of a source contour", c))
            break
        plan.append((k, edits(a0[k], c)))
        k += 1
    for loc in [] if bad else locations(src0):
        a = instantiateVariableFont(TTFont(src_path), loc)
        b = instantiateVariableFont(TTFont(out_path), loc)
        for g in a.getGlyphOrder():
            ca, cb = contours(a, g), contours(b, g)
            if g in skip:
                continue
            if g != name:
                if ca != cb:
                    bad.append((loc, g, "as the source", ca, cb))
            else:
                for j, (k, ways) in enumerate(plan):
                    q = cb[j] if j < len(cb) else []
                    wants = [(apply(m, [ca[k][i] for i in order]), 1.5 + left)
                             for order, m, left in ways]
                    if not any(len(w) == len(q) and all(abs(u[0] - v[0]) <= tol and abs(u[1] - v[1]) <= tol
                                                        for u, v in zip(w, q)) for w, tol in wants):
                        bad.append((loc, g, j + 1, wants[0], q))
                if len(cb) != len(plan):
                    bad.append((loc, g, "contour count", len(plan), len(cb)))
            if a["hmtx"][g][0] != b["hmtx"][g][0]:
                bad.append((loc, g, "advance", a["hmtx"][g], b["hmtx"][g]))
    print("differs %d %r" % (len(bad), bad[:2]) if bad else "ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
