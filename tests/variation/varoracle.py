#!/usr/bin/python3
"""Reference outlines for the variation tests, computed with fontTools.

    varoracle.py instances FONT OUT      every glyph of every named instance (varLib.instancer)
    varoracle.py expected FONT JSON OUT  the reference file of a fixture, composites resolved
    varoracle.py peakfont OUT            a one-glyph font whose only tuple has a peak of 0.5 and
                                         no intermediate region; prints fontTools' scalar at
                                         0.25, 0.5, 0.75 and 1.0

Outline files are plain text, one record a line:
    I <n> <F2Dot14 of every axis...>           a location (n: 1-based instance number)
    M <tag> <value>                             a metric at that location
    G <glyph id> <advance> <points> x y x y ...   the decomposed points of a glyph
"""

import copy
import json
import sys

from fontTools.ttLib import TTFont


def glyph_points(font, name):
    glyf = font["glyf"]
    coords, _, _ = glyf[name].getCoordinates(glyf)
    return [(int(round(x)), int(round(y))) for x, y in coords]


def write_glyph(out, gid, advance, pts):
    flat = " ".join("%d %d" % p for p in pts)
    out.write("G %d %d %d %s\n" % (gid, advance, len(pts), flat))


def instances(fontpath, outpath):
    from fontTools.varLib import instancer
    from fontTools.misc.fixedTools import floatToFixed
    base = TTFont(fontpath)
    axes = base["fvar"].axes
    order = base.getGlyphOrder()
    with open(outpath, "w") as out:
        for n, inst in enumerate(base["fvar"].instances, 1):
            font = instancer.instantiateVariableFont(copy.deepcopy(base), dict(inst.coordinates))
            out.write("I %d %s\n" % (n, " ".join(str(inst.coordinates[a.axisTag]) for a in axes)))
            hmtx = font["hmtx"]
            for gid, name in enumerate(order):
                write_glyph(out, gid, hmtx[name][0], glyph_points(font, name))


def expected(fontpath, jsonpath, outpath):
    font = TTFont(fontpath)
    order = font.getGlyphOrder()
    axes = [a.axisTag for a in font["fvar"].axes]
    data = json.load(open(jsonpath))

    def points(glyphs, name):
        g = glyphs[name]
        pts = [(x, y) for c in g["contours"] for x, y, _ in c]
        for comp, (xx, xy, yx, yy, dx, dy) in g.get("components", []):
            for x, y in points(glyphs, comp):
                pts.append((xx * x + yx * y + dx, xy * x + yy * y + dy))
        return pts

    with open(outpath, "w") as out:
        for n, inst in enumerate(data["instances"], 1):
            norm = [int(round(inst["normalized"][a] * 16384)) for a in axes]
            user = " ".join(repr(float(inst["user"][a])) for a in axes)
            out.write("I %d %s %s\n" % (n, " ".join(map(str, norm)), user))
            for tag, v in sorted(inst["metrics"].items()):
                out.write("M %s %r\n" % (tag, v))
            for gid, name in enumerate(order):
                g = inst["glyphs"][name]
                pts = points(inst["glyphs"], name)
                out.write("G %d %r %d %s\n" % (gid, g["advance"], len(pts),
                                               " ".join("%r %r" % (x, y) for x, y in pts)))


def peakfont(outpath):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib.tables.TupleVariation import TupleVariation
    from fontTools.varLib.models import supportScalar

    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "box"])
    fb.setupCharacterMap({0x41: "box"})
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 500))
    pen.lineTo((400, 500))
    pen.lineTo((400, 0))
    pen.closePath()
    box = pen.glyph()
    fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "box": box})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "box": (500, 100)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Peak Fixture", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.setupFvar([("wght", 0, 0, 1, "Weight")], [])
    # Peak 0.5 on the only axis, start and end left to the implied region.
    deltas = [(1000, 2000)] * 4 + [(0, 0), (1000, 0), (0, 0), (0, 0)]
    fb.setupGvar({"box": [TupleVariation({"wght": (0.0, 0.5, 0.5)}, deltas)], ".notdef": []})
    fb.save(outpath)

    # The tuple was written without an intermediate region.
    font = TTFont(outpath)
    raw = font.reader["gvar"]
    (count,) = __import__("struct").unpack(">H", raw[12:14])
    tv = font["gvar"].variations["box"][0]
    print("region", tv.axes["wght"])
    for loc in (0.25, 0.5, 0.75, 1.0):
        print("scalar %r %r" % (loc, supportScalar({"wght": loc}, {"wght": tv.axes["wght"]})))


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "instances":
        instances(sys.argv[2], sys.argv[3])
    elif mode == "expected":
        expected(sys.argv[2], sys.argv[3], sys.argv[4])
    elif mode == "peakfont":
        peakfont(sys.argv[2])
    else:
        sys.exit("unknown mode " + mode)
