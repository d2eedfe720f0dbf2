"""The kerning window's commands mark only what they change: each button, the value field, the
menu's items and the partner's drag on the canvas, used where it changes nothing (an undo step or
a mark then is a fault) and where it changes something (which must mark the font), judged by what
the program holds before and after (the digests the crawls use). Kerning edits take no undo step."""

import os

from marks_judge import judged, judged_opening, kerning_menu, kerning_mode
from outline_places import press_drag

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")


def field_text(st, name="heditk"):
    return next(w for w in st["widgets"] if w["name"] == name).get("text", "")


def add_pair(s, left, right):
    """The window's Add: the pair dialog with the two glyphs typed; the pair becomes selected."""
    s.click_button("hb1K", "hkern")
    s.wait_dialog("the pair dialog opens", name="Form_kern")
    for name, text in (("d_left", left), ("d_right", right)):
        f = s.widget(name, "Form_kern")
        if f["enabled"]:
            s.fill(name, text, "Form_kern")
    s.click_button("Add", "Form_kern")
    s.wait_no_dialog("the pair dialog closes")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "heditk")["enabled"],
           f"the pair {left} {right} is selected")


def click(s, name):
    """A click on a button of the kerning window: two inputs (press and release)."""
    return lambda: s.click_button(name, "hkern")


@scenario  # noqa: F821 - provided by the runner
def kerning_commands_mark_only_changes(s):
    problems = []
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    kerning_mode(s, True)
    # at glyph 0, which has no pair: nothing is selected
    s.wait(lambda st: not next(w for w in st["widgets"] if w["name"] == "heditk")["enabled"], "no pair is selected")

    # the font holds every standard pair
    def standard(item, question):
        def act():
            kerning_menu(s, "Add standard pairs")
            s.wait_dialog("the standard pairs dialog opens", name="Form_kern_std")
            s.click_rect(s.button(item, "Form_kern_std")["rect"])
            s.wait(lambda st: s.button(item, "Form_kern_std")["checked"], f"'{item}' chosen")
            s.click_button("Add", "Form_kern_std")
            s.answer_box("Yes", question)
            s.wait_no_dialog("the pairs are added")
        return act
    every = ("Add all pairs", "Add all standard kerning pairs?")
    of_glyph = ("Current glyph only", "Add standard kerning pairs that begin with unicode")
    judged(s, "Add standard pairs to a font that holds them all", standard(*every), False, problems)

    # a view: the check box lists the glyph's pairs or all of them
    def tick(on):
        def act():
            s.click_rect(s.widget("hcheckK", "hkern")["rect"])
            s.wait(lambda st: bool(next(w for w in st["widgets"] if w["name"] == "hcheckK").get("checked")) == on,
                   f"'Current glyph' {'ticked' if on else 'cleared'}")
        return act
    judged(s, "Current glyph ticked", tick(True), False, problems)
    judged(s, "Current glyph cleared", tick(False), False, problems)
    # without a selected pair, Delete deletes nothing and "-" and "+" move no pair
    judged(s, "Delete with no pair selected", click(s, "hb2K"), False, problems, 2)
    judged(s, "'-' with no pair selected", click(s, "d_neg"), False, problems, 2)
    judged(s, "'+' with no pair selected", click(s, "d_plus"), False, problems, 2)

    # Add of a pair the font holds opens its left glyph and selects the pair with its value
    judged_opening(s, "Add of a pair the font holds (A V) at glyph 0", lambda: add_pair(s, "A", "V"), False, problems)
    value = int(s.widget("heditk", "hkern")["text"])
    judged_opening(s, "Add of a pair the font holds (T o) at A", lambda: add_pair(s, "T", "o"), False, problems)
    judged_opening(s, "Add of A V again at T", lambda: add_pair(s, "A", "V"), False, problems)
    judged(s, "Add of A V at A, where it is selected", lambda: add_pair(s, "A", "V"), False, problems)

    def add_cancelled():
        s.click_button("hb1K", "hkern")
        s.wait_dialog("the pair dialog opens", name="Form_kern")
        s.click_button("Cancel", "Form_kern")
        s.wait_no_dialog("the pair dialog closes")
    judged(s, "Add cancelled", add_cancelled, False, problems)

    def delete_all_refused():
        kerning_menu(s, "Delete all")
        s.answer_box("No", "Remove all kerning pairs from this font?")
        s.wait_no_dialog("the question closes")
    judged(s, "Delete all answered No", delete_all_refused, False, problems)

    # another pair of the glyph chosen in the list (the glyph's pairs listed)
    def choose_first_row():
        status = s.status()
        rows = s.widget("hclistK", "hkern")["rect"]
        s.click(rows["x"] + s.px(40), rows["y"] + s.px(20))
        s.wait(lambda st: st.get("status", []) != status, "the status line names the pair chosen")
    tick(True)()
    judged(s, "another pair of the glyph chosen in the list", choose_first_row, False, problems)
    tick(False)()
    judged(s, "Add of A V again, from the list", lambda: add_pair(s, "A", "V"), False, problems)

    # the value field: the value the pair holds typed again, then another
    def typed(text):
        return lambda: s.set_field("heditk", text, "hkern")
    judged(s, f"the value the pair holds ({value}) typed", typed(str(value)), False, problems)
    judged(s, f"another value ({value - 7}) typed", typed(str(value - 7)), True, problems)
    judged(s, "'-' at the pair", click(s, "d_neg"), True, problems, 2)
    judged(s, "'+' at the pair", click(s, "d_plus"), True, problems, 2)

    # the partner dragged on the canvas: back to where it started, then away
    free = s.free_canvas()
    s.check(free["w"] > s.px(80) and free["h"] > s.px(20), f"no free part of the canvas for the drag: {free}")
    x0, y0 = free["x"] + free["w"] // 2 - s.px(30), free["y"] + free["h"] // 2
    shown = field_text(s.read_state())

    def drag(points, moved):
        def act():
            s.activate("hwindow")
            before = s.inputs()
            press_drag(s, points)
            s.wait_input(before, 2, "the drag's press and release")
            s.wait(lambda st: (field_text(st) != shown) == moved, "the value field follows the drag")
        return act
    judged(s, "the partner dragged and back", drag([(x0, y0), (x0 + s.px(30), y0), (x0 + s.px(60), y0),
                                                    (x0 + s.px(30), y0), (x0, y0)], False), False, problems)
    judged(s, "the partner dragged", drag([(x0, y0), (x0 + s.px(30), y0), (x0 + s.px(60), y0)], True), True, problems)

    # Delete of A V: the font then lacks a standard pair of A
    judged(s, "Delete of a pair (A V)", click(s, "hb2K"), True, problems, 2)
    judged(s, "Add standard pairs of A, which lacks A V", standard(*of_glyph), True, problems)
    judged(s, "Add standard pairs of A, all held", standard(*of_glyph), False, problems)
    judged(s, "Add standard pairs, all held", standard(*every), False, problems)
    judged_opening(s, "Add of a pair the font lacks (H H)", lambda: add_pair(s, "H", "H"), True, problems)

    # the pair files: saving writes a file and changes nothing; a file with a new pair adds it; a
    # file with another value for a pair the font holds leaves the pair as it is
    pairs = os.path.join(s.tmp, "pairs.feax")

    def save_pairs():
        kerning_menu(s, "Save pairs to file")
        s.type_into_file_dialog(pairs, "the pair file dialog")
        s.wait_for(lambda: os.path.exists(pairs) and os.path.getsize(pairs) > 0, "the pairs are saved")
    judged(s, "Save pairs to file", save_pairs, False, problems)

    def read_pairs(lines, name):
        path = os.path.join(s.tmp, name)
        with open(path, "w") as f:
            f.write("\n".join(["languagesystem DFLT dflt;", "feature kern {", *lines, "} kern;"]) + "\n")

        def act():
            kerning_menu(s, "Add pairs from file")
            s.type_into_file_dialog(path, "the pair file dialog")
            s.wait(lambda st: not s.dialogs(st), "the pairs are read")
        return act
    judged(s, "Add pairs from file with a new pair (O O)", read_pairs(["pos O O -25;"], "new.feax"), True, problems)
    judged(s, "Add pairs from file with another value for T o", read_pairs(["pos T o -300;"], "changed.feax"),
           False, problems)
    if problems:
        print("  commands that marked or changed what they should not:\n    " + "\n    ".join(problems))
    s.check(not problems, "commands that marked or changed what they should not:\n    " + "\n    ".join(problems))
