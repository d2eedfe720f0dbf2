#!/usr/bin/python3
"""cff_stems_compare.py SOURCE SAVED: the stem hints of every glyph of a font saved unedited as ".otf",
against those of its source, read by fontTools, by their absolute edges.

Each glyph's charstring is run with its subroutines. Every stem (hstem, vstem, hstemhm, vstemhm and the
vertical stems that a hintmask or cntrmask declares) gives its two absolute edges: the first value of
an operator counted from 0, each further one from the end of the stem before it, as the charstring
format defines. The saved font writes whole numbers: each of its edges must lie within half a unit of
the source's, so that a whole edge stays where it is, and an edge hint keeps its width of -20 or -21
(which says which edge it marks). Glyphs are matched by index, stems by order and direction. A glyph
drawn as an accented character (the four-operand endchar) is written drawn out, without hints: it is
counted apart, not compared.

Prints one line per glyph that differs (at most 30), then "G glyphs, S stems in the source, K in the
saved font, F with a fractional edge, D glyphs differ"; exits 1 when a glyph differs. As a module:
stems(font) and compare(source, saved).
"""

import sys

from fontTools.misc.psCharStrings import SimpleT2Decompiler
from fontTools.ttLib import TTFont

from cff_masks_compare import each_glyph


class _Stems(SimpleT2Decompiler):
    """Runs a charstring and notes its stems as absolute edges, in the order declared."""

    def __init__(self, localSubrs, globalSubrs, private=None):
        super().__init__(localSubrs, globalSubrs, private)
        self.stems, self.accented = [], False

    def _take(self, direction):
        args = self.popall()
        # a width may stand before the first stems
        if len(args) % 2:
            args = args[1:]
        edge = 0
        for k in range(0, len(args), 2):
            low = edge + args[k]
            high = low + args[k + 1]
            self.stems.append((direction, low, high))
            edge = high

    def op_hstem(self, index):
        self._take("h")

    op_hstemhm = op_hstem

    def op_vstem(self, index):
        self._take("v")

    op_vstemhm = op_vstem

    def op_hintmask(self, index):
        if self.operandStack:
            self._take("v")
        self.hintCount = sum(1 for _ in self.stems)
        self.hintMaskBytes = (self.hintCount + 7) // 8
        return SimpleT2Decompiler.op_hintmask(self, index)

    op_cntrmask = op_hintmask

    def op_endchar(self, index):
        if len(self.operandStack) >= 4:
            self.accented = True
        self.popall()


def stems(font):
    """[(stems, accented)] of every glyph of font (a TTFont with a CFF table), by index."""
    return each_glyph(font, _Stems, lambda d: d.stems)


def ghost(stem):
    """The width of an edge hint (-20 or -21, which says which edge it marks), else None."""
    width = stem[2] - stem[1]
    return width if width in (-20, -21) else None


def compare(source_path, saved_path):
    """(problems, (glyphs, stems in the source, stems saved, fractional edges, glyphs that differ)):
    one line per glyph that differs (at most 30)."""
    source = TTFont(source_path, lazy=True)
    saved = TTFont(saved_path, lazy=True)
    a, b = stems(source), stems(saved)
    names = source.getGlyphOrder()
    problems = []
    differ = fractional = counted_a = counted_b = 0
    for g, ((sa, acc), (sb, _)) in enumerate(zip(a, b)):
        if acc:
            continue
        counted_a += len(sa)
        counted_b += len(sb)
        fractional += sum(1 for s in sa if s[1] != int(s[1]) or s[2] != int(s[2]))
        bad = len(sa) != len(sb) or any(
            x[0] != y[0] or abs(x[1] - y[1]) > 0.5 or abs(x[2] - y[2]) > 0.5 or (ghost(x) and ghost(x) != ghost(y))
            for x, y in zip(sa, sb))
        if bad:
            differ += 1
            if len(problems) < 30:
                problems.append("%s (%d): source %s, saved %s" % (names[g], g, sa, sb))
    if len(a) != len(b):
        differ += 1
        problems.append("glyph counts differ: %d and %d" % (len(a), len(b)))
    return problems, (len(a), counted_a, counted_b, fractional, differ)


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    problems, (glyphs, before, after, fractional, differ) = compare(argv[1], argv[2])
    for p in problems:
        print(p)
    print("%d glyphs, %d stems in the source, %d in the saved font, %d with a fractional edge, %d glyphs differ"
          % (glyphs, before, after, fractional, differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
