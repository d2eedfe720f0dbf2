#!/usr/bin/python3
"""The first glyphs of a font as a font of their own, for the CFF round-trip benchmark
(bench_roundtrip_cff.cpp).

    cff_subset.py IN OUT N    glyphs 0 to N - 1 of IN, with their names, every table kept

fontTools' subsetter, without the layout closure (no glyph beyond the first N comes in).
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
subsetter = subset.Subsetter(options)
subsetter.populate(gids=range(count))
subsetter.subset(font)
font.save(dst)
