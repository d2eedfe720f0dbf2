#!/usr/bin/python3
"""Writes marks-fixture.ttf: base letters and accents (as combining marks, one only as a spacing
character) for the composite wizard's tests. Public domain."""
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


# name: (code, outline box, advance)
GLYPHS = {
    ".notdef": (None, (50, 0, 450, 700), 500),
    "space": (0x20, None, 250),
    "A": (0x41, (20, 0, 580, 700), 600),
    "E": (0x45, (80, 0, 500, 700), 560),
    "O": (0x4F, (40, -10, 660, 710), 700),
    "C": (0x43, (40, -10, 600, 710), 640),
    "a": (0x61, (40, -10, 460, 500), 500),
    "e": (0x65, (40, -10, 460, 500), 500),
    "gravecomb": (0x0300, (-200, 560, -80, 700), 0),
    "acutecomb": (0x0301, (-180, 560, -60, 700), 0),
    "dieresiscomb": (0x0308, (-220, 580, -40, 660), 0),
    "cedillacomb": (0x0327, (-170, -200, -90, 0), 0),
    "ogonekcomb": (0x0328, (-160, -210, -60, 0), 0),
    "circumflex": (0x02C6, (60, 560, 280, 700), 340),
}

fb = FontBuilder(1000, isTTF=True)
order = list(GLYPHS)
fb.setupGlyphOrder(order)
fb.setupCharacterMap({code: name for name, (code, _, _) in GLYPHS.items() if code})
glyphs = {}
for name, (_, b, _) in GLYPHS.items():
    glyphs[name] = box(*b) if b else TTGlyphPen(None).glyph()
fb.setupGlyf(glyphs)
metrics = {}
for name, (_, b, adv) in GLYPHS.items():
    metrics[name] = (adv, b[0] if b else 0)
fb.setupHorizontalMetrics(metrics)
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Marks Fixture", "styleName": "Regular"})
fb.setupOS2(sxHeight=500, sCapHeight=700, sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
fb.setupPost()
fb.font["head"].created = fb.font["head"].modified = 3786825600  # 2024-01-01
fb.save(sys.argv[1] if len(sys.argv) > 1 else "marks-fixture.ttf")
