"""Composites whose component lends them its metrics (USE_MY_METRICS) while their own hmtx pair
differs from it: only looked at, with and without the Master Outlines window, they are saved with
the hmtx pair and head flags they came with."""

import os
import subprocess

from zelkdriver import font_query

FIXTURES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts",
                                         "fixtures"))
STATIC = os.path.join(FIXTURES, "lent-metrics.ttf")
VARIABLE = os.path.join(FIXTURES, "lent-metrics-var.ttf")

# The hmtx table's bytes (hex), head.flags, and every composite whose first component lends it its
# metrics with that component's glyph index, by glyph index.
METRICS = """f = TTFont(sys.argv[1])
order = f.getGlyphOrder()
lent = {order.index(n): order.index(g.components[0].glyphName) for n in order
        for g in [f['glyf'][n]] if g.isComposite() and g.components[0].flags & 0x200}
print((f.reader['hmtx'].hex(), f['head'].flags, lent))
"""


@scenario  # noqa: F821 - provided by the runner
def looked_at_composites_keep_their_metrics(s):
    """A variable font whose composites take their metrics from L, where their own hmtx pairs are
    not L's (Lslash's side bearing, Ldot's and Lbar's advances) and HVAR moves two of their advances
    apart from L's: Find glyph Lslash, Page Down to the others, Home, then the same with the
    Master Outlines window shown. Nothing is marked changed and no message comes; saved as .ttf,
    hmtx and head.flags are byte for byte the source's and the font passes ots-sanitize. Then the
    static font: Ldot found, looked at and left; saved as .ttf, the same holds."""
    s.start()
    s.activate("hwindow")

    def saved_as_it_came(font, name):
        hmtx, flags, lent = font_query(METRICS, font)
        out = os.path.join(s.tmp, name)
        s.save_as(out)
        r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-" + name)], capture_output=True, text=True)
        s.check(r.returncode == 0, f"ots-sanitize rejects the saved {name}: {r.stdout}{r.stderr}")
        saved_hmtx, saved_flags, saved_lent = font_query(METRICS, out)
        s.check(saved_flags == flags, f"{name}: head.flags {saved_flags:#x}, the source's {flags:#x}")
        s.check(saved_hmtx == hmtx, f"{name}: hmtx {saved_hmtx}, the source's {hmtx}")
        s.check(saved_lent == lent, f"{name}: the composites lending metrics are {saved_lent}, in the source {lent}")

    _, _, lent = font_query(METRICS, VARIABLE)
    run = sorted(lent)
    s.check(len(run) == 3 and run == list(range(run[0], run[0] + 3)), f"the fixture's lending composites: {lent}")
    s.open_font(VARIABLE)
    s.goto_glyph(run[0])
    s.reached_untouched(run[0], "Find glyph")
    s.shot("found")
    for g in run[1:]:
        s.key("Next")
        s.reached_untouched(g, "Page Down")
    s.key("Home")
    s.reached_untouched(0, "Home")
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.activate("hwindow")
    s.goto_glyph(run[-1])
    s.reached_untouched(run[-1], "Find glyph with the Master Outlines window")
    for g in reversed(run[:-1]):
        s.key("Prior")
        s.reached_untouched(g, "Page Up with the Master Outlines window")
    s.shot("with-masters")
    s.key("Home")
    s.reached_untouched(0, "Home with the Master Outlines window")
    s.check_untouched(s.wait_settled(), "at the end")
    saved_as_it_came(VARIABLE, "viewed-var.ttf")

    _, _, lent = font_query(METRICS, STATIC)
    ldot = run[1]
    s.check(ldot in lent, f"the static fixture's lending composites: {lent}")
    s.open_font(STATIC, same_title=True)  # the two fixtures have one name
    s.goto_glyph(ldot)
    s.reached_untouched(ldot, "Find glyph Ldot")
    s.shot("static-found")
    s.key("Home")
    s.reached_untouched(0, "Home from Ldot")
    s.check_untouched(s.wait_settled(), "static, at the end")
    saved_as_it_came(STATIC, "viewed-static.ttf")
