#!/usr/bin/python3
"""composite_check.py SOURCE SAVED [--limit UNITS] [--skip NAME,...] [--converted] [--quiet]: is every glyph of a
saved font drawn where the source draws it?

Both fonts are read with fontTools and every glyph (matched by glyph index, as the saved font may
name glyphs otherwise) is drawn as a renderer draws it, relative to its origin:
- a TrueType glyph is flattened to its points (components placed by their offsets, matrices and
  matched points; an offset flagged SCALED_COMPONENT_OFFSET scaled by the lengths of the rows of
  the component's matrix, as FreeType scales it, where fontTools would map it by the matrix) and
  moved by its origin, which is the glyf header's xMin less the hmtx lsb (or,
  when a component lends its metrics with USE_MY_METRICS, that component's origin), as FreeType
  and HarfBuzz place it; fontTools' own drawing of a composite leaves that origin out;
- a CFF glyph is drawn by its charstring, whose coordinates place it.
Quadratic curves are compared in their cubic form. A glyph is reported as moved when its exact
bounds (curve extremes, not control points) differ by more than the limit (default 1 unit) on some
side, and as reshaped when its bounds agree but some on-curve point has no partner within the
limit. Of a saved font with CFF outlines, the hmtx lsb of every glyph with an outline must also be
its xMin within the limit (OpenType asks lsb = xMin there). Of a saved font with TrueType outlines,
the box in every glyph's glyf header must be the box of its points (components placed; within a
unit where a scaled or rotated component makes them fractional), unless the source's glyph holds
the same wrong box. --converted: the saved font's curves were converted from cubic to quadratic ones
(Convert to TT curves), which adds on-curve points (between two quadratic controls): a saved point
needs no partner in the source then, while every on-curve point of the source still needs one.

SOURCE may name a face of a collection as PATH#N (N from 0). --skip NAME,... leaves glyphs of the
source out (by name). Prints one line per glyph that is off, then the counts (glyphs compared, moved, reshaped, lsb off,
box off),
and exits 1 when any glyph is off, 2 when a font cannot be read.
"""

import argparse
import math
import os
import re
import sys

from fontTools.misc.arrayTools import calcIntBounds
from fontTools.misc.bezierTools import calcCubicBounds
from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates

USE_MY_METRICS = 0x0200
SCALED_COMPONENT_OFFSET = 0x0800


class CubicRecorder(BasePen):
    """Records contours as a start point and a list of segments, quadratic ones raised to cubics
    (BasePen splits a quadratic run at its implied on-curve points). A closing line back to the
    start and lines of length 0 are left out; contours without a segment are dropped."""

    def __init__(self, glyphSet=None):
        super().__init__(glyphSet)
        self.contours = []
        self._cur = None

    def _moveTo(self, pt):
        self._cur = [tuple(pt), []]
        self.contours.append(self._cur)

    def _lineTo(self, pt):
        if tuple(pt) != self._current():
            self._cur[1].append(("L", tuple(pt)))

    def _curveToOne(self, p1, p2, p3):
        self._cur[1].append(("C", tuple(p1), tuple(p2), tuple(p3)))

    def _current(self):
        return self._cur[1][-1][-1] if self._cur[1] else self._cur[0]

    def _closePath(self):
        segs = self._cur[1]
        if segs and segs[-1][0] == "L" and segs[-1][1] == self._cur[0]:
            segs.pop()

    _endPath = _closePath

    def result(self):
        return [c for c in self.contours if c[1]]

    def dots(self):
        """The contours of a single point (drawn by nothing, but counted in some boxes)."""
        return [c[0] for c in self.contours if not c[1]]


def origin_x(font, name, depth=0):
    """Where a renderer puts the origin of TrueType glyph name: the x of its left phantom point."""
    glyf = font["glyf"]
    g = glyf[name]
    if g.isComposite() and depth < 16:
        lent = [c.glyphName for c in g.components if c.flags & USE_MY_METRICS]
        if lent:
            return origin_x(font, lent[-1], depth + 1)
    x_min = getattr(g, "xMin", 0) if g.numberOfContours != 0 else 0
    return x_min - font["hmtx"][name][1]


def drawn(font, name, dots=None):
    """The contours of glyph name, relative to its origin, as a renderer draws them; the points of
    its contours of a single point go to dots."""
    pen = CubicRecorder(font.getGlyphSet())
    if "glyf" in font:
        glyf = font["glyf"]
        g = glyf[name]
        if g.numberOfContours == 0:
            return []  # no points at all
        coords, ends, flags = g.getCoordinates(glyf)
        flat = Glyph()
        flat.numberOfContours = len(ends)
        flat.coordinates = GlyphCoordinates(coords)
        flat.endPtsOfContours = list(ends)
        flat.flags = bytearray(f & 1 for f in flags)
        flat.program = None
        dx = -origin_x(font, name)
        flat.draw(pen, glyf, dx)
    else:
        font.getGlyphSet()[name].draw(pen)
    if dots is not None:
        dots += pen.dots()
    return pen.result()


def bounds(contours):
    xs, ys = [], []
    for start, segs in contours:
        xs.append(start[0])
        ys.append(start[1])
        prev = start
        for s in segs:
            if s[0] == "L":
                xs.append(s[1][0])
                ys.append(s[1][1])
            else:
                b = calcCubicBounds(prev, s[1], s[2], s[3])
                xs += [b[0], b[2]]
                ys += [b[1], b[3]]
            prev = s[-1]
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def on_curve(contours):
    pts = []
    for start, segs in contours:
        pts.append(start)
        pts += [s[-1] for s in segs]
    return pts


def unmatched(a, b, limit):
    """A point of a with no point of b within limit (in x and y), or None."""
    grid = {}
    for p in b:
        grid.setdefault((int(p[0] // 4), int(p[1] // 4)), []).append(p)
    for p in a:
        cx, cy = int(p[0] // 4), int(p[1] // 4)
        near = [q for i in (-1, 0, 1) for j in (-1, 0, 1) for q in grid.get((cx + i, cy + j), ())]
        if not any(abs(p[0] - q[0]) <= limit and abs(p[1] - q[1]) <= limit for q in near):
            return p
    return None


def transformed(glyf, name, depth=0):
    """Whether composite name places some component, at any depth, with a scale or a matrix."""
    g = glyf[name]
    if not g.isComposite() or depth > 16:
        return False
    return any(hasattr(c, "transform") or transformed(glyf, c.glyphName, depth + 1) for c in g.components)


def box_off(font, name):
    """The box in the glyf header of glyph name and the box of its points, when they differ."""
    glyf = font["glyf"]
    g = glyf[name]
    if g.numberOfContours == 0:
        return None
    coords, _, _ = g.getCoordinates(glyf)
    points = tuple(calcIntBounds(coords)) if len(coords) else (0, 0, 0, 0)
    stored = (g.xMin, g.yMin, g.xMax, g.yMax)
    # a scaled or rotated component (at any depth) has fractional points, which tools round
    # either way
    slack = 1 if transformed(glyf, name) else 0
    return (stored, points) if max(abs(p - q) for p, q in zip(stored, points)) > slack else None


def freetype_offsets(font):
    """Component offsets flagged SCALED_COMPONENT_OFFSET placed as FreeType places them: each
    coordinate times the length of its row of the matrix (16.16, rounded halves away from zero),
    so a mirror keeps its offset; the flag is cleared (in memory) so that fontTools adds them as
    they are."""
    def scaled(v, a, b):
        m = (abs(v) * round(math.hypot(a, b) * 65536) + 0x8000) >> 16
        return -m if v < 0 else m

    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        g = glyf[name]
        for c in (g.components if g.isComposite() else ()):
            if c.flags & SCALED_COMPONENT_OFFSET and hasattr(c, "transform") and hasattr(c, "x"):
                (xx, yx), (xy, yy) = c.transform  # x' = xx x + xy y, y' = yx x + yy y
                c.x, c.y = scaled(c.x, xx, xy), scaled(c.y, yy, yx)
                c.flags &= ~SCALED_COMPONENT_OFFSET


def open_face(path):
    """A font file, or face N of a collection named as PATH#N."""
    m = re.fullmatch(r"(.*)#(\d+)", path)
    if m and not os.path.exists(path):
        font = TTFont(m.group(1), lazy=True, fontNumber=int(m.group(2)))
    else:
        font = TTFont(path, lazy=True, fontNumber=0)
    if "glyf" in font:
        freetype_offsets(font)
    return font


def compare(source, saved, limit=1.0, report=print, skip=(), converted=False):
    """Counts (glyphs compared, moved, reshaped, lsb off, box off); report gets one line per glyph off."""
    a, b = open_face(source), open_face(saved)
    names_a, names_b = a.getGlyphOrder(), b.getGlyphOrder()
    if len(names_a) != len(names_b):
        report("glyph count: %d in the source, %d saved" % (len(names_a), len(names_b)))
    cff_saved = "glyf" not in b
    hmtx_b = b["hmtx"]
    compared = moved = reshaped = lsb_off = box = 0
    eps = limit + 1e-6
    for gid, (na, nb) in enumerate(zip(names_a, names_b)):
        if na in skip:
            continue
        if not cff_saved:
            off = box_off(b, nb)
            if off and not ("glyf" in a and box_off(a, na) == off):
                box += 1
                report("%d %s: box (%s) stored, points (%s)" % (gid, na, ", ".join(map(str, off[0])),
                                                                 ", ".join(map(str, off[1]))))
        dots = []
        ca, cb = drawn(a, na), drawn(b, nb, dots)
        compared += 1
        ba, bb = bounds(ca), bounds(cb)
        if ba is None or bb is None:
            if (ba is None) != (bb is None):
                reshaped += 1
                report("%d %s: %s in the source, %s saved" % (gid, na, "empty" if ba is None else "an outline",
                                                              "empty" if bb is None else "an outline"))
            continue
        d = [q - p for p, q in zip(ba, bb)]
        if max(abs(v) for v in d) > eps:
            moved += 1
            if abs(d[0] - d[2]) <= eps and abs(d[1] - d[3]) <= eps:
                what = "moved by (%g, %g)" % (round((d[0] + d[2]) / 2, 2), round((d[1] + d[3]) / 2, 2))
            else:
                what = "bounds changed"
            report("%d %s: %s: source (%s), saved (%s)" % (gid, na, what, ", ".join("%g" % round(v, 2) for v in ba),
                                                            ", ".join("%g" % round(v, 2) for v in bb)))
        else:
            pa, pb = on_curve(ca), on_curve(cb)
            p = unmatched(pa, pb, eps)
            q = unmatched(pb, pa, eps) if p is None and not converted else None
            if p is not None or q is not None:
                reshaped += 1
                report("%d %s: reshaped: %s point (%g, %g) has no partner" % (
                    gid, na, "source" if p is not None else "saved", *(p if p is not None else q)))
        # a contour of a single point counts in the box for some tools and not for others
        lsb = hmtx_b[nb][1]
        if cff_saved and abs(lsb - bb[0]) > eps and not (dots and abs(lsb - min(bb[0], *(p[0] for p in dots))) <= eps):
            lsb_off += 1
            report("%d %s: lsb %d, outline from x = %g" % (gid, na, lsb, round(bb[0], 2)))
    return compared, moved, reshaped, lsb_off, box


def main(argv=None):
    ap = argparse.ArgumentParser(description="Is every glyph of a saved font drawn where the source draws it?")
    ap.add_argument("source")
    ap.add_argument("saved")
    ap.add_argument("--limit", type=float, default=1.0, help="units a coordinate may differ (default 1)")
    ap.add_argument("--skip", default="", help="glyphs of the source to leave out, by name, comma-separated")
    ap.add_argument("--quiet", action="store_true", help="print the counts only")
    ap.add_argument("--converted", action="store_true",
                    help="the saved font's curves were converted to quadratic ones: its added on-curve points need no partner")
    args = ap.parse_args(argv)
    lines = []
    try:
        counts = compare(args.source, args.saved, args.limit, lines.append, set(filter(None, args.skip.split(","))),
                         args.converted)
    except Exception as e:  # a font fontTools cannot read
        print("cannot compare: %s: %s" % (type(e).__name__, e))
        return 2
    if not args.quiet:
        for line in lines:
            print(line)
    compared, moved, reshaped, lsb_off, box = counts
    print("%d glyphs compared, %d moved, %d reshaped, %d lsb off, %d box off" % counts)
    return 1 if moved or reshaped or lsb_off or box or len(lines) > moved + reshaped + lsb_off + box else 0


if __name__ == "__main__":
    sys.exit(main())
