"""A glyph with masters (a small variable font of one weight axis) whose contour was turned round,
then changed in its structure in the same visit: Delete contour and Point > Delete carry the turn to
every master first and leave every other point where it was at every location, so that every
instance fontTools' instancer makes of the saved font is the source's with the same edits. A
contour turned round, a master's row of the Master Outlines window chosen and the default
outline's again, then Undo: the outline and the marks come back, so that Close asks nothing."""

import os
import subprocess

from outline_places import contour, marks, open_masters_fixture, ots_clean, reverse_at, undo_then_close

TESTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
COMPARE = os.path.join(TESTS, "variation", "instances_edited_compare.py")


def click_point(s, c, at):
    """Clicks the node of contour c at `at` (font units) and waits until it is current."""
    s.activate("hwindow")
    st = s.wait_settled()
    p = next((p for p in st["editor"]["points"] if p["c"] == c and p["on"] and (p["x"], p["y"]) == at), None)
    s.check(p is not None, f"contour {c} shows no node at {at}")
    s.click(p["sx"], p["sy"])
    return s.wait(lambda st: st if list(st["editor"]["current"]) == [p["c"], p["k"]] else None,
                  f"clicking the node at {at} makes it current")


def click_row(s, row):
    """Clicks row (1-based) of the Master Outlines list and waits until its outline is shown."""
    def rows():
        return (s.widget("hvarlist", "hvar") or {}).get("text", "").split("\n")
    s.wait(lambda st: len(rows()) > row, "the Master Outlines window lists the default outline and the masters")
    height = int(rows()[0].split("=")[1])
    box = s.widget("hvarlist", "hvar")
    s.click(box["rect"]["x"] + 20, box["rect"]["y"] + (row - 1) * height + height // 2)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"] == (row > 1),
           "the master is shown" if row > 1 else "the default outline is shown")
    return s.wait_settled()


@scenario  # noqa: F821 - provided by the runner
def structure_after_reverse_keeps_every_master(s):
    """Glyph a: contour 1 turned round from the pop-up, Edit restricted opened, contour 3 deleted
    (Point > Select contour, Contour > Delete contour), then the on-curve point (350, 220) of
    contour 2 deleted (Point > Delete in the TT points view); no message; saved as, checked by
    ots-sanitize and by fontTools' instancer at seventeen weights from end to end against the
    source with the same edits. Opened again: contour 1 turned round, View > Variable font mode,
    the first master's row and the default outline's, Edit > Undo: contour 1 as it was, no undo
    step, glyph and font unmarked; File > Close asks nothing."""
    # Reverse, then Delete contour and Point > Delete with the restriction lifted
    source, a, st = open_masters_fixture(s)
    reverse_at(s, 1)
    st = s.wait_settled()
    lock = next(t for t in st["toolbar"] if t["handler"] == "EDIT_RESTRICTED")
    s.click_rect(lock["rect"])
    s.wait(lambda st: st["editor"]["editlevel"] == 1 and st["editor"]["viewmode"] == 2,
           "editing is unrestricted in the TT points view")
    s.shot("reversed-unrestricted")
    click_point(s, 3, (760, 200))
    s.choose("hmPoint", "hmSelectcontour_3504")
    s.wait(lambda st: st["editor"]["selpoints"] > 0, "Select contour selects contour 3")
    s.choose("hmContour", "hmDeletecontour_3003")
    st = s.wait(lambda st: st if not any(p["c"] == 3 for p in st["editor"]["points"]) else None,
                "Delete contour leaves two contours")
    s.check(not s.dialogs(st), "Delete contour after Reverse shows a message")
    shown = contour(st, 2)
    click_point(s, 2, (350, 220))
    s.choose("hmPoint", "hmDelete_3500")
    st = s.wait(lambda st: st if len(contour(st, 2)) == len(shown) - 1 else None,
                "Point > Delete takes the point from contour 2")
    s.check(not s.dialogs(st), "Point > Delete after Reverse shows a message")
    s.shot("deleted")
    out = os.path.join(s.tmp, "edited.ttf")
    s.save_as(out)
    ots_clean(s, out)
    r = subprocess.run(["/usr/bin/python3", COMPARE, source, out, "a:reverse:1", "a:delcontour:3", "a:delpoint:2:3"],
                       capture_output=True, text=True)
    s.check(r.returncode == 0 and r.stdout.strip() == "ok",
            f"the saved font's instances against the source's with the same edits: {r.stdout}{r.stderr}")
    s.choose("hmFile", "hmClose_1003")
    s.wait(lambda st: not st["editor"]["fopen"] or s.dialogs(st), "the font closes")
    s.check(not s.dialogs(), "Close asks to save a saved font")

    # Reverse, a master's row and the default outline's, Undo: outline and marks as they were
    s.open_font(source)
    s.goto_glyph(a)
    st = s.wait_settled()
    before = contour(st, 1)
    reverse_at(s, 1)
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    click_row(s, 2)
    s.shot("master")
    st = click_row(s, 1)
    s.check(contour(st, 1) == before[::-1], "the default outline comes back turned round")
    s.check(marks(st)[:2] == (1, True), f"back at the default outline (undo steps, glyph changed) are {marks(st)[:2]}")
    s.activate("hwindow")
    undo_then_close(s, lambda st: contour(st, 1) == before)
