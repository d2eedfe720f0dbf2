#!/usr/bin/python3
"""instance_metrics_compare.py SOURCE INSTANCE LOCATION: the metrics and style marks of a static
instance against fontTools' instancer making the same instance of the variable font.

LOCATION is the instance's location as hb-shape takes it ("wght=100,slnt=-10"). Prints "OK" or one
problem per line (at most 30):
- every glyph's advance width (hmtx) is the one fontTools' instancer gives it, and hb-shape gives
  every mapped character of the instance the glyph and position it gives the variable font at
  LOCATION (with HVAR: the glyph's hmtx advance and its HVAR delta); without HVAR, hb-shape alone
  judges the advances;
- the italic and bold bits of OS/2.fsSelection (bits 0 and 5) and head.macStyle (bits 1 and 0)
  are those fontTools' instancer sets when it updates the names (the style it names from STAT),
  and an italic or bold instance is not marked regular (fsSelection bit 6);
- post.italicAngle is the one fontTools' instancer sets (the slnt coordinate).
"""

import subprocess
import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer


def main(source, instance, location):
    problems = []
    loc = {}
    for part in location.split(","):
        tag, value = part.split("=")
        loc[tag] = float(value)
    ref = instancer.instantiateVariableFont(TTFont(source), loc, updateFontNames=True)
    got = TTFont(instance)
    order = ref.getGlyphOrder()
    got_order = got.getGlyphOrder()
    if len(order) != len(got_order):
        problems.append("%d glyphs against %d" % (len(got_order), len(order)))
    # Without HVAR shapers read the advances from gvar's phantom points, where a component that
    # lends a composite its metrics lends its own (fontTools' instancer keeps the composite's):
    # hb-shape alone judges them.
    hvar = "HVAR" in TTFont(source)
    for g, name in enumerate(order[:len(got_order)] if hvar else []):
        a = ref["hmtx"].metrics[name][0]
        b = got["hmtx"].metrics[got_order[g]][0]
        if a != b:
            problems.append("glyph %d (%s): advance %d, fontTools' instancer %d" % (g, name, b, a))
    # hb-shape on the variable font at the location and on the instance: the same advance for
    # every mapped character.
    chars = sorted(TTFont(source).getBestCmap())
    shaped = []
    for font, options in ((source, ["--variations=" + location]), (instance, [])):
        r = subprocess.run(["hb-shape", font, "--no-glyph-names", "--no-clusters", "--features=-kern",
                            "--unicodes=" + ",".join("U+%04X" % c for c in chars)] + options,
                           capture_output=True, text=True)
        if r.returncode != 0:
            problems.append("hb-shape failed: " + r.stderr.strip())
            break
        shaped.append(r.stdout.strip().strip("[]").split("|"))
    if len(shaped) == 2:
        for x, y in zip(*shaped):
            if x != y:
                problems.append("hb-shape gives the instance %s, the variable font %s" % (y, x))
    ref_sel, got_sel = ref["OS/2"].fsSelection, got["OS/2"].fsSelection
    ref_mac, got_mac = ref["head"].macStyle, got["head"].macStyle
    for style, sel_bit, mac_bit in (("italic", 0, 1), ("bold", 5, 0)):
        if (ref_sel >> sel_bit) & 1 != (got_sel >> sel_bit) & 1:
            problems.append("fsSelection %s bit %d, fontTools' instancer %d" % (style, (got_sel >> sel_bit) & 1, (ref_sel >> sel_bit) & 1))
        if (got_sel >> sel_bit) & 1 and (got_sel & 0x40):
            problems.append("an %s instance is marked regular (fsSelection %#x)" % (style, got_sel))
        if (ref_mac >> mac_bit) & 1 != (got_mac >> mac_bit) & 1:
            problems.append("macStyle %s bit %d, fontTools' instancer %d" % (style, (got_mac >> mac_bit) & 1, (ref_mac >> mac_bit) & 1))
    if ref["post"].italicAngle != got["post"].italicAngle:
        problems.append("post.italicAngle %r, fontTools' instancer %r" % (got["post"].italicAngle, ref["post"].italicAngle))
    print("\n".join(problems[:30]) if problems else "OK")


if __name__ == "__main__":
    main(*sys.argv[1:4])
