"""Builds the layout fixture font: simple box outlines, glyph ids deliberately not in name
order (and, with --big, 60,000 glyphs and 40,000 kerning pairs reaching past glyph 32,767).

usage: make_font.py OUT.ttf [--big]
"""
import random
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

LETTERS = "abcdefghijklmnopqrstuvwxyzAVTWo"
EXTRA = ["fi", "fl", "f_f_i", "a.alt", "a.alt2", "a.sc", "b.sc", "c.sc", "e.sc", "acutecomb",
         "gravecomb", "x.ctx", "o.ctx", "i.dotless"]


def names(big):
    base = sorted(set(["space"] + [c if c.islower() else c for c in LETTERS] + EXTRA))
    if big:
        base += ["g%05d" % i for i in range(60000 - len(base) - 1)]
    rnd = random.Random(7)
    order = base[:]
    rnd.shuffle(order)  # glyph ids not in name order
    return [".notdef"] + order


def box(width, height):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, height))
    pen.lineTo((width - 50, height))
    pen.lineTo((width - 50, 0))
    pen.closePath()
    return pen.glyph()


def main():
    out = sys.argv[1]
    big = "--big" in sys.argv
    order = names(big)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    cmap = {32: "space"}
    for c in LETTERS:
        cmap[ord(c)] = c
    cmap[0x301] = "acutecomb"
    cmap[0x300] = "gravecomb"
    cmap[0xFB01] = "fi"
    cmap[0xFB02] = "fl"
    fb.setupCharacterMap(cmap)
    glyphs, metrics = {}, {}
    for i, n in enumerate(order):
        w = 0 if n.endswith("comb") else 300 + (i * 37) % 500
        glyphs[n] = box(max(w, 120), 500 + (i * 13) % 200)
        metrics[n] = (w, 50)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Zelk Layout Fixture", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    if not big:
        # A kern table: the kerning pairs the program reads with the font.
        from fontTools.ttLib import newTable
        from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0
        kern = newTable("kern")
        kern.version = 0
        sub = KernTable_format_0()
        sub.version, sub.coverage, sub.format = 0, 1, 0
        sub.kernTable = {("A", "V"): -80, ("T", "o"): -60, ("V", "o"): -50, ("W", "a"): -30, ("o", "x"): 15}
        kern.kernTables = [sub]
        fb.font["kern"] = kern
    fb.save(out)


if __name__ == "__main__":
    main()
