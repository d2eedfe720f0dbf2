#!/usr/bin/python3
"""cff_masks_compare.py SOURCE SAVED: the hint masks and counter masks of every glyph of a font saved
unedited as ".otf", against those of its source, read by fontTools.

Each glyph's charstring is run with its subroutines, and gives the sequence of its movetos, masks
and flexes in the order drawn, each mask with its bytes: ["M", "hintmask 07c0", "M", "flex", ...]
(the four flex operators are one "flex": a save writes each as flex). The two sequences must be the
same: every mask kept with its bits, before the same moveto (a mask before a contour's moveto stays
before it) and the same flex. Glyphs are matched by index. A glyph drawn as an accented character (the
four-operand endchar) is written drawn out, without hints: it is counted apart, not compared.

SOURCE may name a face of a collection as PATH#N. Prints one line per glyph that differs (at most
30), then "G glyphs, M masks in the source, K in the saved font, D glyphs differ, A accented left
out"; exits 1 when a glyph differs. As a module: masks(font) and compare(source, saved).
"""

import re
import sys

from fontTools.misc.psCharStrings import SimpleT2Decompiler
from fontTools.ttLib import TTFont


class _Sequence(SimpleT2Decompiler):
    """Runs a charstring and notes its movetos and masks in the order they come."""

    def __init__(self, localSubrs, globalSubrs, private=None):
        super().__init__(localSubrs, globalSubrs, private)
        self.seq, self.accented = [], False

    def _moveto(self, index):
        self.seq.append("M")
        self.popall()

    op_rmoveto = op_hmoveto = op_vmoveto = _moveto

    def _flex(self, index):
        self.seq.append("flex")
        self.popall()

    op_flex = op_hflex = op_flex1 = op_hflex1 = _flex

    def _mask(self, name, index):
        rv = SimpleT2Decompiler.op_hintmask(self, index)
        self.seq.append("%s %s" % (name, rv[0].hex()))
        return rv

    def op_hintmask(self, index):
        return self._mask("hintmask", index)

    def op_cntrmask(self, index):
        return self._mask("cntrmask", index)

    def op_endchar(self, index):
        # the accented-character form: width aside, four operands
        if len(self.operandStack) >= 4:
            self.accented = True
        self.popall()


def each_glyph(font, decompiler, found):
    """[(found(d), d.accented)] of every glyph of font (a TTFont with a CFF table), by index: d is the
    decompiler that ran the glyph's charstring with its subroutines."""
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    out = []
    for name in font.getGlyphOrder():
        cs = top.CharStrings[name]
        private = getattr(cs, "private", None) or top.Private
        d = decompiler(getattr(private, "Subrs", []), cff.GlobalSubrs, private)
        d.execute(cs)
        out.append((found(d), d.accented))
    return out


def masks(font):
    """[(sequence, accented)] of every glyph of font (a TTFont with a CFF table), by index."""
    return each_glyph(font, _Sequence, lambda d: d.seq)


def _open(path):
    face = 0
    if re.search(r"#\d+$", path):
        path, face = path.rsplit("#", 1)
    return TTFont(path, fontNumber=int(face), lazy=True)


def compare(source, saved):
    """(problems, counts) where counts = (glyphs, masks in source, masks saved, differing, accented)."""
    a, b = masks(_open(source)), masks(_open(saved))
    problems = []
    if len(a) != len(b):
        problems.append("%d glyphs against %d" % (len(b), len(a)))
    order = _open(source).getGlyphOrder()
    count = lambda seq: sum(1 for t in seq if t.split()[0] in ("hintmask", "cntrmask"))  # noqa: E731
    before = after = differ = accented = 0
    for g, ((sa, acc), (sb, _)) in enumerate(zip(a, b)):
        if acc:
            accented += 1
            continue
        before += count(sa)
        after += count(sb)
        if sa != sb:
            differ += 1
            # where they part
            k = next((i for i, (x, y) in enumerate(zip(sa, sb)) if x != y), min(len(sa), len(sb)))
            problems.append("%s (glyph %d): %d masks saved of %d; from item %d the source has %s, the saved font %s"
                            % (order[g], g, count(sb), count(sa), k + 1, " ".join(sa[k:k + 3]) or "nothing",
                               " ".join(sb[k:k + 3]) or "nothing"))
    return problems, (min(len(a), len(b)), before, after, differ, accented)


def main(source, saved):
    problems, (glyphs, before, after, differ, accented) = compare(source, saved)
    for p in problems[:30]:
        print(p)
    print("%d glyphs, %d masks in the source, %d in the saved font, %d glyphs differ, %d accented left out"
          % (glyphs, before, after, differ, accented))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
