#!/usr/bin/python3
"""Reference outlines for the variation tests, computed with fontTools.

    varoracle.py instances FONT OUT      every glyph of every named instance (varLib.instancer)
    varoracle.py expected FONT JSON OUT  the reference file of a fixture, composites resolved
    varoracle.py peakfont OUT            a one-glyph font whose only tuple has a peak of 0.5 and
                                         no intermediate region; prints fontTools' scalar at
                                         0.25, 0.5, 0.75 and 1.0
    varoracle.py compare SRC OUT STEP    a written font against its source at 19 locations:
                                         outlines and advances (every STEP-th glyph, gvar's
                                         phantom points), hb-shape advances, fvar and avar as
                                         ttx shows them, STAT axis values, MVAR deltas; prints
                                         "same" or the differences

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


def locations(font, count=19):
    import random
    axes = font["fvar"].axes
    locs = [{a.axisTag: a.defaultValue for a in axes}]
    for a in axes:
        for v in (a.minValue, a.maxValue):
            loc = dict(locs[0])
            loc[a.axisTag] = v
            locs.append(loc)
    for inst in font["fvar"].instances:
        locs.append(dict(inst.coordinates))
    rnd = random.Random(7)
    while len(locs) < count:
        locs.append({a.axisTag: round(rnd.uniform(a.minValue, a.maxValue), 1) for a in axes})
    return locs[:count]


def mvar_deltas(font):
    """{tag: {region peaks: delta}} with zero deltas left out."""
    out = {}
    if "MVAR" not in font:
        return out
    mvar = font["MVAR"].table
    store = mvar.VarStore
    regions = store.VarRegionList.Region
    for rec in mvar.ValueRecord:
        data = store.VarData[rec.VarIdx >> 16]
        row = data.Item[rec.VarIdx & 0xFFFF]
        d = {}
        for col, ri in enumerate(data.VarRegionIndex):
            if row[col]:
                key = tuple((r.StartCoord, r.PeakCoord, r.EndCoord) for r in regions[ri].VarRegionAxis)
                d[key] = d.get(key, 0) + row[col]
        out[rec.ValueTag] = d
    return out


def ttx_of(font, tag):
    import io
    from fontTools.misc.xmlWriter import XMLWriter
    buf = io.StringIO()
    w = XMLWriter(buf)
    font[tag].toXML(w, font)
    return buf.getvalue()


def compare(srcpath, outpath, step):
    import subprocess
    from fontTools.pens.recordingPen import DecomposingRecordingPen
    src, out = TTFont(srcpath), TTFont(outpath)
    problems = []
    for tag in ("fvar", "avar", "STAT"):
        if (tag in src) != (tag in out):
            problems.append("%s present in only one font" % tag)
        elif tag in src and ttx_of(src, tag) != ttx_of(out, tag):
            problems.append("%s differs" % tag)
    if mvar_deltas(src) != mvar_deltas(out):
        problems.append("MVAR differs")
    if "MVAR" in out:
        tags = [r.ValueTag for r in out["MVAR"].table.ValueRecord]
        if tags != sorted(tags):
            problems.append("MVAR records not in tag order")
    # Outlines and advances from gvar alone (HVAR is checked byte for byte elsewhere).
    for f in (src, out):
        if "HVAR" in f:
            del f["HVAR"]
    order, outOrder = src.getGlyphOrder(), out.getGlyphOrder()
    if len(order) != len(outOrder):
        problems.append("glyph counts differ")

    def flat(value):
        return [(op, [c for p in args if p is not None for c in p]) for op, args in value]
    text = "".join(chr(c) for c in sorted(src.getBestCmap())[:60])
    for loc in locations(src):
        a, b = src.getGlyphSet(location=loc), out.getGlyphSet(location=loc)
        for gid in range(0, min(len(order), len(outOrder)), step):
            name, other = order[gid], outOrder[gid]
            pa, pb = DecomposingRecordingPen(a), DecomposingRecordingPen(b)
            a[name].draw(pa)
            b[other].draw(pb)
            if abs(a[name].width - b[other].width) > 1:
                problems.append("%s advance %r against %r at %r" % (name, b[other].width, a[name].width, loc))
            va, vb = flat(pa.value), flat(pb.value)
            same = len(va) == len(vb) and all(
                x[0] == y[0] and len(x[1]) == len(y[1]) and all(abs(p - q) <= 1 for p, q in zip(x[1], y[1]))
                for x, y in zip(va, vb))
            if not same:
                problems.append("%s outline differs at %r" % (name, loc))
        var = ",".join("%s=%r" % kv for kv in loc.items())
        shaped = [subprocess.run(["hb-shape", "--no-glyph-names", "--no-clusters", "--variations=" + var, p, text],
                                 capture_output=True, text=True).stdout for p in (srcpath, outpath)]
        if shaped[0] != shaped[1] or not shaped[0]:
            problems.append("hb-shape differs at %s" % var)
    print("\n".join(problems[:40]) if problems else "same")


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "instances":
        instances(sys.argv[2], sys.argv[3])
    elif mode == "expected":
        expected(sys.argv[2], sys.argv[3], sys.argv[4])
    elif mode == "compare":
        compare(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif mode == "peakfont":
        peakfont(sys.argv[2])
    else:
        sys.exit("unknown mode " + mode)
