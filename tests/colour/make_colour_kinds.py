#!/usr/bin/python3
"""Builds a font carrying three colour kinds at once: the layered glyphs of colr-v0.ttf, an SVG
table (documents for glyphs 1 and 2) and an sbix table (one 32 ppem strike with the PNG of
glyph 1 of sbix-2strikes.ttf). Public domain.

    make_colour_kinds.py FONTSDIR OUT
"""

import os
import sys

from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables.sbixGlyph import Glyph as SbixGlyph
from fontTools.ttLib.tables.sbixStrike import Strike
from fontTools.ttLib.tables.S_V_G_ import SVGDocument

fonts, out = sys.argv[1], sys.argv[2]
font = TTFont(os.path.join(fonts, "colr-v0.ttf"))
order = font.getGlyphOrder()

svg = newTable("SVG ")
svg.docList = [
    SVGDocument('<svg xmlns="http://www.w3.org/2000/svg" id="glyph1"><rect x="100" y="-700" width="500" '
                'height="700" fill="#c03030"/></svg>', 1, 1, False),
    SVGDocument('<svg xmlns="http://www.w3.org/2000/svg" id="glyph2"><circle cx="400" cy="-350" r="300" '
                'fill="#3030c0"/></svg>', 2, 2, True),
]
font["SVG "] = svg

png = TTFont(os.path.join(fonts, "sbix-2strikes.ttf"))["sbix"].strikes[32].glyphs["A"].imageData
sbix = newTable("sbix")
strike = Strike(ppem=32, resolution=72)
for name in order:
    strike.glyphs[name] = SbixGlyph(glyphName=name)
strike.glyphs[order[1]] = SbixGlyph(glyphName=order[1], graphicType="png ", imageData=png,
                                    originOffsetX=1, originOffsetY=-2)
sbix.strikes[32] = strike
font["sbix"] = sbix
font.save(out)
