"""Reverse from the point pop-up at a glyph with masters (a small variable font of one weight
axis): Undo after it gives the glyph and the font their marks back, so that Close asks nothing;
contours turned round and saved turn in every master with the default outline, so that every
instance fontTools' instancer makes of the saved font is the source's with those contours turned
round."""

import os
import shutil
import subprocess

from outline_places import contour, glyph_index, marks, ots_clean, reverse_at

TESTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FIXTURE = os.path.join(TESTS, "fonts", "fixtures", "reverse-masters.ttf")
COMPARE = os.path.join(TESTS, "variation", "instances_turned_compare.py")


@scenario  # noqa: F821 - provided by the runner
def reverse_turns_every_master(s):
    """Right button > Reverse at glyph a of a variable font, Edit > Undo, File > Close (no
    question); opened again, contours 2 (stored from the off-curve point after its last node) and
    3 (its first node implied) turned round from the pop-up, saved as, checked by ots-sanitize and
    by fontTools' instancer at nine weights from end to end."""
    source = os.path.join(s.tmp, "reverse-masters.ttf")
    shutil.copyfile(FIXTURE, source)
    a = glyph_index(source, "a")
    s.start()
    s.activate("hwindow")
    s.open_font(source)

    # Reverse, then Undo: the outline, the glyph's mark and the font's as they were
    s.goto_glyph(a)
    st = s.wait_settled()
    s.check(st["editor"]["editlevel"] == 2, f"glyph a opens at editing level {st['editor']['editlevel']}")
    shown = {c: contour(st, c) for c in (1, 2, 3)}
    st = reverse_at(s, 1)
    s.check(marks(st)[:2] == (1, True), f"after Reverse (undo steps, glyph changed) are {marks(st)[:2]}")
    s.shot("reversed")
    s.choose("hmEdit", "hmUndo_1199")
    s.wait(lambda st: all(contour(st, c) == shown[c] for c in shown) and st["editor"]["undos"] == 0,
           "Undo puts the contour back")
    st = s.wait_settled()
    s.check(marks(st) == (0, False, False), f"after Undo (undo steps, glyph changed, font edited) are {marks(st)}")
    s.shot("undone")
    s.choose("hmFile", "hmClose_1003")
    s.wait(lambda st: not st["editor"]["fopen"] or s.dialogs(st), "the font closes")
    s.check(not s.dialogs(), "Close asks to save after Reverse was taken back")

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
