#!/usr/bin/python3
"""Write a deterministic TrueType font made mostly of composites, for the save benchmarks.

    /usr/bin/python3 bench/make_composite_font.py OUT.ttf COMPOSITES

The font has 64 simple glyphs (a few quadratic contours each) and COMPOSITES composites of two or
three of them, scaled and moved. Every composite has a code of its own; the codes run in ranges of
seven with a gap after each (from U+3400 in the basic plane, past the surrogates and the private
use area, then on from U+20000), so that the character map has a range for every seven composites
(formats 4 and 12). The same arguments always give the same bytes.
"""

import math
import random
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 1000
SIMPLE = 64
RUN = 7
TIMESTAMP = timestampFromString("Mon Jan  1 00:00:00 2024")


def simple_outline(seed):
    rnd = random.Random(seed)
    pen = TTGlyphPen(None)
    for _ in range(rnd.randint(1, 3)):
        cx, cy, radius = rnd.randint(200, 800), rnd.randint(100, 600), rnd.randint(60, 200)
        points = rnd.randint(6, 12)
        phase = rnd.uniform(0, 2 * math.pi)
        step = -2 * math.pi / points
        nodes = [(round(cx + radius * math.cos(phase + k * step)), round(cy + radius * math.sin(phase + k * step)))
                 for k in range(points)]
        pen.moveTo(nodes[0])
        for k in range(points):
            a = phase + (k + 0.5) * step
            ctrl = (round(cx + 1.2 * radius * math.cos(a)), round(cy + 1.2 * radius * math.sin(a)))
            pen.qCurveTo(ctrl, nodes[(k + 1) % points])
        pen.closePath()
    return pen.glyph()


def code_points(count):
    out, cp = [], 0x3400
    while len(out) < count:
        if 0xD800 <= cp < 0xF900:
            cp = 0xF900
        if 0xFFF0 <= cp < 0x20000:
            cp = 0x20000
        out.extend(range(cp, cp + RUN))
        cp += RUN + 1
    return out[:count]


def build(path, composites):
    if not 1 <= composites <= 65534 - 1 - SIMPLE:
        raise SystemExit("COMPOSITES must lie between 1 and %d" % (65534 - 1 - SIMPLE))
    simple = ["part%02d" % k for k in range(SIMPLE)]
    cps = code_points(composites)
    names = [("uni%04X" % cp) if cp < 0x10000 else ("u%05X" % cp) for cp in cps]
    order = [".notdef"] + simple + names

    fb = FontBuilder(UPM, isTTF=True)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(dict(zip(cps, names)))
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    for k, name in enumerate(simple):
        glyphs[name] = simple_outline(500 + k)
    rnd = random.Random(3)
    for name in names:
        pen = TTGlyphPen(glyphs)
        pen.addComponent(simple[rnd.randrange(SIMPLE)], (1, 0, 0, 1, 0, 0))
        for _ in range(rnd.randint(1, 2)):
            pen.addComponent(simple[rnd.randrange(SIMPLE)],
                             (0.5, 0, 0, 0.5, rnd.randint(-100, 300), rnd.randint(-100, 300)))
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (1000, glyphs[name].xMin if hasattr(glyphs[name], "xMin") else 0)
                               for name in order})
    fb.setupHorizontalHeader(ascent=900, descent=-250)
    fb.setupNameTable({"familyName": "Zelk Bench Composites", "styleName": "Regular",
                       "uniqueFontIdentifier": "Zelk Bench Composites %d" % composites,
                       "copyright": "Generated benchmark font; public domain."})
    fb.setupOS2(sTypoAscender=900, sTypoDescender=-250, usWinAscent=1100, usWinDescent=350, achVendID="ZELK")
    fb.setupPost(keepGlyphNames=False)
    fb.setupMaxp()
    head = fb.font["head"]
    head.created = head.modified = TIMESTAMP
    fb.save(path)


def main(argv):
    if len(argv) != 3:
        raise SystemExit("usage: make_composite_font.py OUT.ttf COMPOSITES")
    build(argv[1], int(argv[2]))


if __name__ == "__main__":
    main(sys.argv)
