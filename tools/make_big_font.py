#!/usr/bin/python3
"""Write a large deterministic TrueType font for the opening and saving benchmarks.

    /usr/bin/python3 tools/make_big_font.py OUT.ttf [GLYPHS]

GLYPHS defaults to 60000 (at most 65534); 60,000 glyphs give a file of about 30 MB.
The font has varied simple glyphs of several quadratic contours each, a composite in
every ninth glyph, a cmap over the Basic Multilingual Plane and the supplementary
planes (formats 4 and 12), a glyph name for every glyph (post format 2) and a kern
table. The same arguments always give the same bytes.

Glyph data is built from a pool of distinct outlines that are compiled once and
shared, so that even the largest font is written in a few seconds.
"""

import math
import random
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

UPM = 1000
POOL = 1499            # distinct simple outlines
COMPOSITE_EVERY = 9    # every ninth glyph is a composite of two simple glyphs
KERN_PAIRS = 10000     # one format 0 subtable holds at most about 10,900 pairs
TIMESTAMP = timestampFromString("Mon Jan  1 00:00:00 2024")


def contour(pen, rnd, cx, cy, radius, points, clockwise):
    """One closed contour: quadratic arcs around a wobbly circle."""
    step = (-1 if clockwise else 1) * 2 * math.pi / points
    phase = rnd.uniform(0, 2 * math.pi)
    nodes = []
    for k in range(points):
        a = phase + k * step
        r = radius * rnd.uniform(0.7, 1.0)
        nodes.append((round(cx + r * math.cos(a)), round(cy + r * math.sin(a))))
    pen.moveTo(nodes[0])
    for k in range(points):
        a = phase + (k + 0.5) * step
        r = radius * rnd.uniform(0.9, 1.25)
        ctrl = (round(cx + r * math.cos(a)), round(cy + r * math.sin(a)))
        if rnd.random() < 0.15:
            pen.lineTo(nodes[(k + 1) % points])
        else:
            pen.qCurveTo(ctrl, nodes[(k + 1) % points])
    pen.closePath()


def simple_outline(seed):
    rnd = random.Random(seed)
    pen = TTGlyphPen(None)
    shapes = rnd.randint(3, 6)
    for s in range(shapes):
        cx, cy = rnd.randint(150, 850), rnd.randint(0, 700)
        radius = rnd.randint(80, 300)
        contour(pen, rnd, cx, cy, radius, rnd.randint(11, 22), clockwise=True)
        if rnd.random() < 0.5:  # a counter inside
            contour(pen, rnd, cx, cy, radius // 2, rnd.randint(5, 10), clockwise=False)
    glyph = pen.glyph()
    glyph.recalcBounds(None)
    return glyph


def code_points(count):
    """Code points for `count` glyphs in runs of 256: three runs in the BMP (with a gap now and
    then), every fourth run in plane 1 or plane 2 by turns."""
    streams = {0: 0x20, 1: 0x10000, 2: 0x20000}
    out = []
    while len(out) < count:
        run = len(out) // 256
        plane = 0 if run % 4 != 3 else 1 + (run // 4) % 2
        cp = streams[plane]
        if 0xD800 <= cp <= 0xF8FF:  # surrogates and the private use area
            cp = 0xF900
        if cp % 97 != 0:  # a gap now and then gives the cmap more segments
            out.append(cp)
        streams[plane] = cp + 1
    return out


def build(path, num_glyphs):
    if not 16 <= num_glyphs <= 65534:
        raise SystemExit("GLYPHS must lie between 16 and 65534")
    pool = [simple_outline(1000 + k) for k in range(POOL)]
    for g in pool:
        g.data = g.compile(None)

    order = [".notdef"] + [None] * (num_glyphs - 1)
    mapped = num_glyphs * 9 // 10  # the last tenth has no code point
    cmap = {}
    cps = code_points(mapped - 1)
    for gid, cp in enumerate(cps, start=1):
        order[gid] = ("uni%04X" % cp) if cp < 0x10000 else ("u%05X" % cp)
        cmap[cp] = order[gid]
    for gid in range(mapped, num_glyphs):
        order[gid] = "glyph%05d" % gid

    fb = FontBuilder(UPM, isTTF=True)
    fb.font.recalcBBoxes = False  # the glyph data is compiled already; bounds are set below
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)

    rnd = random.Random(7)
    glyphs, metrics = {}, {}
    bounds = [0, 0, 0, 0]  # xMin, yMin, xMax, yMax
    max_points = max_contours = 0
    max_comp_points = max_comp_contours = 0
    for gid, name in enumerate(order):
        if gid > 16 and gid % COMPOSITE_EVERY == 0:
            a, b = rnd.randrange(1, gid), rnd.randrange(1, gid)
            while order[a] in glyphs and glyphs[order[a]].isComposite():
                a -= 1
            while order[b] in glyphs and glyphs[order[b]].isComposite():
                b -= 1
            pen = TTGlyphPen(glyphs)
            dx, dy = rnd.randint(-200, 200), rnd.randint(-100, 300)
            pen.addComponent(order[a], (1, 0, 0, 1, 0, 0))
            pen.addComponent(order[b], (0.5, 0, 0, 0.5, dx, dy))
            glyph = pen.glyph()
            glyph.recalcBounds(glyphs)
            ga, gb = glyphs[order[a]], glyphs[order[b]]
            max_comp_points = max(max_comp_points, len(ga.coordinates) + len(gb.coordinates))
            max_comp_contours = max(max_comp_contours, ga.numberOfContours + gb.numberOfContours)
            glyphs[name] = glyph
        else:
            t = pool[(gid * 7919) % POOL]
            max_points = max(max_points, len(t.coordinates))
            max_contours = max(max_contours, t.numberOfContours)
            glyphs[name] = t  # shared: with recalcBBoxes off, compile() returns t.data as it stands
        g = glyphs[name]
        bounds = [min(bounds[0], g.xMin), min(bounds[1], g.yMin),
                  max(bounds[2], g.xMax), max(bounds[3], g.yMax)]
        metrics[name] = (g.xMax + rnd.randint(20, 120), g.xMin)
    fb.setupGlyf(glyphs, calcGlyphBounds=False)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=900, descent=-250)
    fb.setupNameTable({"familyName": "Zelk Bench Big", "styleName": "Regular",
                       "uniqueFontIdentifier": "Zelk Bench Big %d" % num_glyphs,
                       "copyright": "Generated benchmark font; public domain."})
    fb.setupOS2(sTypoAscender=900, sTypoDescender=-250, usWinAscent=1100, usWinDescent=350,
                achVendID="ZELK")
    fb.setupPost()  # format 2 with every glyph's name
    fb.setupMaxp()

    head = fb.font["head"]
    head.created = head.modified = TIMESTAMP
    head.xMin, head.yMin, head.xMax, head.yMax = bounds
    head.indexToLocFormat = 1
    maxp = fb.font["maxp"]
    maxp.numGlyphs = num_glyphs
    maxp.maxPoints, maxp.maxContours = max_points, max_contours
    maxp.maxCompositePoints, maxp.maxCompositeContours = max_comp_points, max_comp_contours
    maxp.maxComponentElements, maxp.maxComponentDepth = 2, 1
    maxp.maxZones, maxp.maxTwilightPoints, maxp.maxStorage = 2, 0, 0
    maxp.maxFunctionDefs = maxp.maxInstructionDefs = maxp.maxStackElements = 0
    maxp.maxSizeOfInstructions = 0
    hhea = fb.font["hhea"]
    hhea.advanceWidthMax = max(w for w, _ in metrics.values())
    hhea.minLeftSideBearing = min(l for _, l in metrics.values())
    hhea.minRightSideBearing = min(w - l - (glyphs[n].xMax - glyphs[n].xMin)
                                   for n, (w, l) in metrics.items())
    hhea.xMaxExtent = max(l + glyphs[n].xMax - glyphs[n].xMin for n, (w, l) in metrics.items())

    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version, sub.coverage, sub.format = 0, 1, 0
    sub.kernTable = {}
    krnd = random.Random(11)
    while len(sub.kernTable) < min(KERN_PAIRS, num_glyphs * 4):
        left, right = order[krnd.randrange(1, num_glyphs)], order[krnd.randrange(1, num_glyphs)]
        sub.kernTable[(left, right)] = krnd.randint(-120, 60)
    kern.kernTables = [sub]
    fb.font["kern"] = kern

    fb.save(path)


def main(argv):
    if len(argv) not in (2, 3):
        raise SystemExit("usage: make_big_font.py OUT.ttf [GLYPHS]")
    build(argv[1], int(argv[2]) if len(argv) == 3 else 60000)


if __name__ == "__main__":
    main(sys.argv)
