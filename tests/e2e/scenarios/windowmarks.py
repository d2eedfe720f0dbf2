"""The commands of the floating windows and of the touch-up button mark only what they change:
each is used where it changes nothing (an undo step or a mark then is a fault) and where it changes
something (which must mark the glyph or the font), judged by what the program holds before and
after (the digests the crawls use)."""

import os

from marks_judge import choose_touchup, delete_all, glyph_index, judged, kerning_menu, kerning_mode
from outline_places import canvas_point, press_drag, tool

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
LIBERATION = os.path.join(FONTS, "LiberationSans-Regular.ttf")
UNKERNED = os.path.join(FONTS, "fixtures", "quiet-edits.ttf")  # no kerning pair


@scenario  # noqa: F821 - provided by the runner
def window_commands_mark_only_changes(s):
    problems = []
    s.start()
    s.activate("hwindow")
    # touch-up at Liberation Sans o, which has its extrema: Insert extrema and Remove overlap with
    # nothing selected change nothing; Insert extrema on the o turned changes it
    s.open_font(LIBERATION)
    s.goto_glyph(glyph_index("o", LIBERATION))
    s.placed("htoolbox")
    choose_touchup(s, "TUinsertextrema")
    judged(s, "Insert extrema on an o with its extrema", lambda: tool(s, "ToolTouchup"), False, problems, 2)
    choose_touchup(s, "TUremoveoverlap")

    def overlap():
        tool(s, "ToolTouchup")
        # it says what it needs selected
        s.answer_box("OK", "the touch-up's message")
    judged(s, "Remove overlap with nothing selected", overlap, False, problems)
    c0 = canvas_point(s, 0.5, 0.5)
    tool(s, "ToolRotate")
    press_drag(s, [c0, (c0[0] + 20, c0[1] - 60), (c0[0] + 60, c0[1] - 100)])
    tool(s, "ToolSelect")
    choose_touchup(s, "TUinsertextrema")
    judged(s, "Insert extrema on the o turned", lambda: tool(s, "ToolTouchup"), True, problems, 2)

    # the kerning window in a font without kerning: Delete all changes nothing
    s.open_font(UNKERNED)
    kerning_mode(s, True)
    judged(s, "Delete all with no pair", lambda: delete_all(s), False, problems)
    kerning_mode(s, False)

    # DejaVu Sans: Unmap at .null (no code) and the pairs just saved read back change nothing;
    # Unmap at the space and Delete all change the font
    s.open_font(DEJAVU)
    s.placed("hcmapwnd")

    def glyph_list():
        s.click_rect(s.widget("hcoptions")["rect"])
        pop = s.wait(lambda st: s._popup_of(st, "hmCmap"), "the map's options menu opens")
        s.click_rect(next(i for i in pop["items"] if i["name"] == "hMap_Glyphlist")["rect"])
        s.wait(lambda st: not st["popups"], "the map shows the glyph list")

    def unmap(glyph):
        def act():
            lst = s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "hclist"), None), "the glyph list")
            r = lst["rect"]
            s.click(r["x"] + s.px(30), r["y"] + s.px(25 + glyph * 51))
            s.wait(lambda st: s.widget("hb2", "hcmapwnd")["enabled"], "Unmap is offered for the row")
            s.click_button("hb2", "hcmapwnd")
        return act
    glyph_list()
    judged(s, "Unmap at .null", unmap(glyph_index(".null", DEJAVU)), False, problems, 4)
    pairs = os.path.join(s.tmp, "pairs.feax")
    kerning_mode(s, True)
    kerning_menu(s, "Save pairs to file")
    s.type_into_file_dialog(pairs, "the pair file dialog")
    s.wait_for(lambda: os.path.exists(pairs) and os.path.getsize(pairs) > 0, "the pairs are saved")

    def read_back():
        kerning_menu(s, "Add pairs from file")
        s.type_into_file_dialog(pairs, "the pair file dialog")
        s.wait(lambda st: not s.dialogs(st), "the pairs are read")
    judged(s, "Add pairs from file with the font's own pairs", read_back, False, problems)
    kerning_mode(s, False)
    s.placed("hcmapwnd")
    judged(s, "Unmap at the space", unmap(glyph_index("space", DEJAVU)), True, problems, 4)
    kerning_mode(s, True)
    judged(s, "Delete all", lambda: delete_all(s), True, problems)
    if problems:
        print("  commands that marked or changed what they should not:\n    " + "\n    ".join(problems))
    s.check(not problems, "commands that marked or changed what they should not:\n    " + "\n    ".join(problems))
