#!/usr/bin/python3
"""Time fontTools feaLib on a feature file for the layout compiler benchmark.

    /usr/bin/python3 bench/fealib_compile.py FEATURES.fea GLYPHS [RUNS]

The font is only a glyph order: ".notdef" then "gl00001".."glNNNNN" (made before timing).
Prints three numbers in seconds, each the best of RUNS runs: parsing alone, parsing and
building the GSUB/GPOS objects (feaLib's Builder.build), and that plus compiling GPOS to
binary.
"""

import io
import sys
import time

from fontTools.feaLib.builder import Builder
from fontTools.feaLib.parser import Parser
from fontTools.ttLib import TTFont

path, count = sys.argv[1], int(sys.argv[2])
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
order = [".notdef"] + ["gl%05d" % i for i in range(1, count)]
text = open(path).read()
best = [float("inf")] * 3
for _ in range(runs):
    font = TTFont()
    font.setGlyphOrder(order)
    t0 = time.perf_counter()
    doc = Parser(io.StringIO(text), glyphNames=order).parse()
    t1 = time.perf_counter()
    Builder(font, doc).build()
    t2 = time.perf_counter()
    font["GPOS"].compile(font)
    t3 = time.perf_counter()
    for k, v in enumerate((t1 - t0, t2 - t0, t3 - t0)):
        best[k] = min(best[k], v)
print("%.6f %.6f %.6f" % tuple(best))
