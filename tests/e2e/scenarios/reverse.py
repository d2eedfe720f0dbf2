"""Reverse from the point pop-up at a glyph with masters (a small variable font of one weight
axis): Undo after it gives the glyph and the font their marks back, so that Close asks nothing;
contours turned round and saved turn in every master with the default outline, so that every
instance fontTools' instancer makes of the saved font is the source's with those contours turned
round."""

import os
import subprocess

from outline_places import contour, marks, open_masters_fixture, ots_clean, reverse_at, undo_then_close

TESTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
COMPARE = os.path.join(TESTS, "variation", "instances_turned_compare.py")


@scenario  # noqa: F821 - provided by the runner
def reverse_turns_every_master(s):
    """Right button > Reverse at glyph a of a variable font, Edit > Undo, File > Close (no
    question); opened again, contours 2 (stored from the off-curve point after its last node) and
    3 (its first node implied) turned round from the pop-up, saved as, checked by ots-sanitize and
    by fontTools' instancer at nine weights from end to end."""
    # Reverse, then Undo: the outline, the glyph's mark and the font's as they were
    source, a, st = open_masters_fixture(s)
    shown = {c: contour(st, c) for c in (1, 2, 3)}
    st = reverse_at(s, 1)
    s.check(marks(st)[:2] == (1, True), f"after Reverse (undo steps, glyph changed) are {marks(st)[:2]}")
    s.shot("reversed")
    undo_then_close(s, lambda st: all(contour(st, c) == shown[c] for c in shown))

    # contours 2 and 3 turned round and saved: every master turns with them
    s.open_font(source)
    s.goto_glyph(a)
    reverse_at(s, 2)
    st = reverse_at(s, 3)
    s.check(marks(st)[:2] == (2, True), f"after two reversals (undo steps, glyph changed) are {marks(st)[:2]}")
    s.shot("two-reversed")
    out = os.path.join(s.tmp, "turned.ttf")
    s.save_as(out)
    ots_clean(s, out)
    r = subprocess.run(["/usr/bin/python3", COMPARE, source, out, "a:2,3"], capture_output=True, text=True)
    s.check(r.returncode == 0 and r.stdout.strip() == "ok",
            f"the saved font's instances against the source's turned round: {r.stdout}{r.stderr}")
