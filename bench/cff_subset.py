#!/usr/bin/python3
"""N glyphs of a font as a font of their own, for the CFF round-trip benchmark
(bench_roundtrip_cff.cpp).

    cff_subset.py IN OUT N    N glyphs spread evenly over IN (glyph 0 and every so many after
                              it), with their names, every table kept

Spread evenly, every cut holds the same mix of simple and complex glyphs as the whole font, so
that the time per glyph of the cuts can be compared. fontTools' subsetter, without the layout
closure (no other glyph comes in).
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

src, dst, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
options = subset.Options()
options.glyph_names = True
options.notdef_outline = True
options.layout_features = []
options.name_IDs = ["*"]
options.name_languages = ["*"]
options.drop_tables = []
options.passthrough_tables = True
font = TTFont(src)
total = font["maxp"].numGlyphs
count = min(count, total)
subsetter = subset.Subsetter(options)
subsetter.populate(gids=[k * total // count for k in range(count)])
subsetter.subset(font)
font.save(dst)
