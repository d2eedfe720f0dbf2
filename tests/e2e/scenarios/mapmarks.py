"""The map window's commands mark only what they change: its buttons, its check box and range
boxes, its options menu and the pop-up menus of its rows (the font's own glyphs and a reference
font's), each used where it changes nothing (an undo step or a mark then is a fault) and, where it
can change something, where it does (which must mark the glyph or the font), judged by what the
program holds before and after (the digests the crawls use)."""

import os
import subprocess

import zelkdriver
from marks_judge import glyph_index, judged, judged_opening

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
LIBERATION = os.path.join(FONTS, "LiberationSans-Regular.ttf")


def map_rows(st):
    lst = next((w for w in st["widgets"] if w["name"] == "hclist"), None)
    return lst.get("rows", []) if lst else []


def row_of(st, line):
    """The row the map window shows with that line of text (None when not shown whole)."""
    lst = next((w for w in st["widgets"] if w["name"] == "hclist"), None)
    for r in map_rows(st):
        if line in r["text"].split("\n") and r["rect"]["y"] + r["rect"]["h"] <= lst["rect"]["y"] + lst["rect"]["h"]:
            return r
    return None


def row_number(line):
    """The glyph or the code a row's line names ("Glyph: 36", "Unicode: 0041")."""
    kind, _, value = line.partition(": ")
    return kind, int(value, 16 if kind == "Unicode" else 10)


def scroll_to(s, line):
    """Turns the wheel over the list, a step at a time, until a row reads line."""
    lst = s.widget("hclist", "hcmapwnd")["rect"]
    kind, want = row_number(line)
    if row_of(s.state(), line):
        return
    # the pointer over the list (a move to where it already is would wait for a motion that never
    # comes)
    x, y = lst["x"] + lst["w"] // 2, lst["y"] + lst["h"] // 2 + s.px(3)
    at = dict(kv.split(":") for kv in s.xdo("getmouselocation").split()[:2])
    if (int(at["x"]), int(at["y"])) != (x, y):
        s.move(x, y)
    kind, want = row_number(line)
    for _ in range(80):
        st = s.state()
        if row_of(st, line):
            return
        shown = [row_number(x) for r in map_rows(st) for x in r["text"].split("\n") if x.startswith(kind + ": ")]
        rows = [r["text"] for r in map_rows(st)]
        s.xdo("click", 5 if not shown or shown[0][1] < want else 4)
        s.wait(lambda st: [r["text"] for r in map_rows(st)] != rows, f"the map window scrolls towards {line}")
    s.fail(f"the map window never showed a row {line}")


def select_row(s, line):
    """Clicks the row that reads line (scrolled into view) and waits until it alone is selected."""
    s.wait(lambda st: map_rows(st), "the map window's rows")
    scroll_to(s, line)
    r = s.wait(lambda st: row_of(st, line), f"the row {line}")
    before = s.inputs(s.wait_settled())
    s.click(r["rect"]["x"] + r["rect"]["w"] // 2, r["rect"]["y"] + r["rect"]["h"] // 2)
    # its press and release taken (a judge counting the presses after it must not count these)
    s.wait_input(before, 2, f"the click on the row {line}")
    s.wait(lambda st: (row_of(st, line) or {}).get("selected") and
           sum(1 for x in map_rows(st) if x["selected"]) == 1, f"the row {line} is selected")
    return r


def row_menu(s, line, menu, item):
    """The pop-up menu of the row that reads line: item chosen."""
    r = select_row(s, line)
    s.right_click(r["rect"]["x"] + r["rect"]["w"] // 2, r["rect"]["y"] + r["rect"]["h"] // 2)
    s.choose_popup(menu, item)


def options(s, item):
    """An item of the map window's options menu."""
    s.click_rect(s.widget("hcoptions", "hcmapwnd")["rect"])
    pop = s.wait(lambda st: s._popup_of(st, "hmCmap"), "the map's options menu opens")
    s.shot("map-options")
    it = next(i for i in pop["items"] if i["name"] == item)
    s.check(it["enabled"] and it["visible"], f"the options menu offers {item}")
    s.click_rect(it["rect"])
    s.wait(lambda st: not st["popups"], "the map's options menu closes")


def view(s, item, first_line):
    """A view of the options menu, shown from its first row."""
    options(s, item)
    s.wait(lambda st: any(first_line in r["text"].split("\n") for r in map_rows(st)), f"the map shows {first_line}")


def combo_item(s, name, downs):
    """Opens a range box of the map window and takes the item downs places below the shown one."""
    before = s.widget(name, "hcmapwnd")["text"]
    s.click_rect(s.widget(name, "hcmapwnd")["rect"])
    # its list takes the keys once it is open
    s.wait(lambda st: any("ComboBox" in w.get("class", "") for w in st["windows"]), f"the list of {name} opens")
    s.wait_settled(0.3)
    s.key(*(["Down"] * downs), "Return")
    return s.wait(lambda st: (w := s.widget(name, "hcmapwnd")) and w["text"] != before and w["text"],
                  f"the range box {name} shows another item")


def button(s, name):
    """A button of the map window pressed; returns once the program has taken its press and
    release (what it does happens at the release)."""
    s.wait(lambda st: s.widget(name, "hcmapwnd")["enabled"], f"{name} is offered")
    before = s.inputs(s.wait_settled())
    s.click_button(name, "hcmapwnd")
    s.wait_input(before, 2, f"the press of {name}")


def dialog_answer(s, form, field, text, answer):
    s.wait_dialog(f"the dialog {form}", name=form)
    if field is not None and text is not None:
        s.fill(field, text, form)
    s.shot(form)
    s.click_button(answer, form)
    s.wait(lambda st: not any(w["name"] == form for w in st["windows"]), f"the dialog {form} closes")


def make_group(s, name, members):
    """Global > Glyph Groups: a new group of the members."""
    s.activate("hwindow")
    s.choose("hmGlobal", "hmGroups_4305")
    s.wait_dialog("the groups dialog opens", name="form_groups")
    s.click_button("New", "form_groups")
    s.wait_dialog("the name dialog opens", name="form_groupname")
    s.click_rect(s.widget("d_psrename", "form_groupname")["rect"])
    s.type(name)
    s.click_button("OK", "form_groupname")
    s.wait(lambda st: not any(w["name"] == "form_groupname" for w in st["windows"]), "the name dialog closes")
    s.click_button("Add", "form_groups")
    s.wait_dialog("the members dialog opens", name="form_glyphname")
    s.click_rect(s.widget("d_psrename", "form_glyphname")["rect"])
    s.type(members)
    s.click_button("OK", "form_glyphname")
    s.wait(lambda st: len(next(w for w in st["widgets"] if w["name"] == "d_glp_list").get("rows", [])) ==
           len(members.split()), "the group lists its members")
    s.click_button("OK", "form_groups")
    s.wait_no_dialog("the groups dialog closes")


def start(s, font=DEJAVU):
    """The font opened, the map window placed; the glyph indices of exclam, space and A."""
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    s.placed("hcmapwnd")
    return (glyph_index(n, font) for n in ("exclam", "space", "A"))


def small_dejavu(s):
    """DejaVu Sans cut down to the glyphs the pop-up menus are tried on, in their order there:
    .notdef, .null, nonmarkingreturn (no codes), space, exclam, quotedbl, A. Whole-font digests
    and glyph data files of it take little time."""
    out = os.path.join(s.tmp, "DejaVuSans-small.ttf")
    r = subprocess.run(["/usr/bin/python3", "-m", "fontTools.subset", DEJAVU,
                        "--glyphs=.notdef,.null,nonmarkingreturn,space,exclam,quotedbl,A", f"--output-file={out}",
                        "--glyph-names", "--notdef-outline", "--name-IDs=*", "--name-languages=*",
                        "--layout-features=*"], capture_output=True, text=True)
    s.check(r.returncode == 0, f"fontTools cannot cut DejaVu Sans down: {r.stderr}")
    order = zelkdriver.font_query("print(TTFont(sys.argv[1]).getGlyphOrder())", out)
    s.check(order[:3] == [".notdef", ".null", "nonmarkingreturn"], f"the small font's glyphs: {order}")
    return out


def report(s, problems):
    if problems:
        print("  commands that marked or changed what they should not:\n    " + "\n    ".join(problems))
    s.check(not problems, "commands that marked or changed what they should not:\n    " + "\n    ".join(problems))


def map_exclam(s, exclam, text, answer):
    """Map at exclam's row of the glyph list, the Map glyph dialog given text and answered."""
    def act():
        select_row(s, f"Glyph: {exclam}")
        button(s, "hb1")
        dialog_answer(s, "form_map", "D_mapping", text, answer)
    return act


@scenario  # noqa: F821 - provided by the runner
def map_window_commands_mark_only_changes(s):
    """The buttons, the range boxes, the active box and the options menu's views and bookmarks."""
    problems = []
    exclam, space, _ = start(s)

    # ---- where nothing changes ----------------------------------------------------------------
    judged(s, "Unicode scripts", lambda: view(s, "hMap_Scripts", "Unicode: 0001"), False, problems)
    # a code without a glyph: Unmap, Edit answered Cancel
    select_row(s, "Unicode: 0001")
    judged(s, "Unmap at a code without a glyph", lambda: button(s, "hb2"), False, problems)

    def edit_cancelled():
        button(s, "hb3")
        s.answer_box("Cancel", "the new glyph question")
    judged(s, "Edit at a code without a glyph, cancelled", edit_cancelled, False, problems)
    judged(s, "another block", lambda: combo_item(s, "hcombo", 1), False, problems)
    judged(s, "Code pages", lambda: view(s, "hMap_Codepage", "Unicode: 0020"), False, problems)
    # the space's own code mapped to it again
    s.goto_glyph(space)
    s.activate("hcmapwnd")
    select_row(s, "Unicode: 0020")
    judged(s, "Map at the space's own code", lambda: button(s, "hb1"), False, problems)
    judged(s, "Edit at the glyph in hand", lambda: button(s, "hb3"), False, problems)
    # a double-byte code page and its lead bytes
    judged(s, "a double-byte code page", lambda: combo_item(s, "hcombo", 11), False, problems)
    s.wait(lambda st: (w := s.widget("hcombo2", "hcmapwnd")) and w.get("items"), "the lead-byte box")
    judged(s, "another lead byte", lambda: combo_item(s, "hcombo2", 1), False, problems)

    judged(s, "Glyph list", lambda: view(s, "hMap_Glyphlist", "Glyph: 1"), False, problems)
    judged(s, "Add bookmark", lambda: options(s, "hmAddbmk_8350"), False, problems)
    judged(s, "Unicode scripts again", lambda: view(s, "hMap_Scripts", "Unicode: 0001"), False, problems)
    judged(s, "the bookmark", lambda: bookmark(s), False, problems)
    judged(s, "Remove bookmark", lambda: options(s, "hmDeletebmk_8351"), False, problems)

    # the glyph list's buttons
    s.goto_glyph(exclam)
    s.activate("hcmapwnd")
    judged_opening(s, "Edit at another glyph", lambda: (select_row(s, "Glyph: 1"), button(s, "hb3"),
                                                        s.wait(lambda st: st["editor"]["glyph"] == 2,
                                                               ".null opened")), False, problems)
    s.goto_glyph(exclam)
    s.activate("hcmapwnd")
    judged(s, "Map cancelled", map_exclam(s, exclam, None, "Cancel"), False, problems)
    judged(s, "Map to the glyph's own code", map_exclam(s, exclam, "21", "OK"), False, problems)

    # ---- where something changes --------------------------------------------------------------
    judged(s, "Map to another code", map_exclam(s, exclam, "E000", "OK"), True, problems)
    view(s, "hMap_Scripts", "Unicode: 0001")

    def edit_new():
        select_row(s, "Unicode: 0002")
        button(s, "hb3")
        s.answer_box("OK", "the new glyph question")
    judged(s, "Edit at a code without a glyph, a new glyph", edit_new, True, problems)
    s.activate("hcmapwnd")
    select_row(s, "Unicode: 0002")
    judged(s, "Unmap at a code with a glyph", lambda: button(s, "hb2"), True, problems)
    s.goto_glyph(space)
    s.activate("hcmapwnd")
    select_row(s, "Unicode: 0003")
    judged(s, "Map at another code", lambda: button(s, "hb1"), True, problems)
    judged(s, "the active box", lambda: s.click_rect(s.widget("hcheck", "hcmapwnd")["rect"]), True, problems, 2)
    report(s, problems)


@scenario  # noqa: F821 - provided by the runner
def map_window_menus_mark_only_changes(s):
    """The pop-up menus of the font's glyphs and of a reference font's, and the options menu's
    reference font items."""
    problems = []
    font = small_dejavu(s)
    exclam, space, a = start(s, font)
    # a group of A, saved with the font as a glyph data file (which clears the marks), so that
    # Add to group has a group to offer and the commands below start from an unmarked font
    make_group(s, "grp", "A")
    gfs = os.path.join(s.tmp, "small.gfs")
    s.save_glyph_data_file(gfs)
    s.wait(lambda st: not st["editor"]["fontedited"], "the saved font is unmarked")
    view(s, "hMap_Glyphlist", "Glyph: 1")
    g_exclam = f"Glyph: {exclam}"

    # ---- where nothing changes ----------------------------------------------------------------
    s.goto_glyph(exclam)
    s.activate("hcmapwnd")
    judged(s, "Copy to clipboard", lambda: row_menu(s, g_exclam, "hmglyphs", "hmCopy_80"), False, problems)

    def duplicate(answer):
        def act():
            row_menu(s, g_exclam, "hmglyphs", "hmDuplicate_81")
            dialog_answer(s, "Form_dupe", None, None, answer)
        return act
    judged(s, "Duplicate cancelled", duplicate("Cancel"), False, problems)

    def rename(line, text):
        def act():
            row_menu(s, line, "hmglyphs", "hmPSname_82")
            dialog_answer(s, "Form_PSname", "d_psrename" if text else None, text, "OK")
        return act
    # nonmarkingreturn: a glyph without a code, whose name may be changed
    judged(s, "PostScript name confirmed as it is", rename("Glyph: 2", None), False, problems)
    s.goto_glyph(a)
    s.activate("hcmapwnd")

    def add_to_group(line):
        def act():
            row_menu(s, line, "hmglyphs", "hmAdd2group_83")
            dialog_answer(s, "form_selgroup", None, None, "OK")
        return act
    judged(s, "Add to a group the glyph is in", add_to_group(f"Glyph: {a}"), False, problems)

    # a reference font: the font itself (its rows are its glyphs, in the same order)
    def add_external(path):
        def act():
            options(s, "hmAddfont_8352")
            s.type_into_file_dialog(path, "the external font dialog")
            s.wait(lambda st: os.path.basename(path) in s.widget("hcombo")["text"], "the map lists the reference font")
            s.wait(lambda st: row_of(st, "Glyph: 4"), "the reference font's rows")
        return act
    judged(s, "Add external font", add_external(font), False, problems)
    judged(s, "Copy to clipboard from the reference font",
           lambda: row_menu(s, "Glyph: 4", "hmexternal", "hmCopy_280"), False, problems)
    judged(s, "Transfer and map onto the same outline",
           lambda: row_menu(s, "Glyph: 4", "hmexternal", "hmTransmap_282"), False, problems)
    judged(s, "Transfer and merge of an empty glyph",
           lambda: row_menu(s, "Glyph: 3", "hmexternal", "hmTransmerge_283"), False, problems)
    judged(s, "Remove external font", lambda: options(s, "hmDeletefont_8353"), False, problems)

    # ---- where something changes --------------------------------------------------------------
    # another font's exclam and quotedbl taken over
    judged(s, "Add another external font", add_external(LIBERATION), False, problems)
    judged(s, "Transfer", lambda: row_menu(s, "Glyph: 4", "hmexternal", "hmTrans_281"), True, problems)
    judged(s, "Transfer and merge", lambda: row_menu(s, "Glyph: 4", "hmexternal", "hmTransmerge_283"), True,
           problems)
    judged(s, "Transfer and map onto another outline",
           lambda: row_menu(s, "Glyph: 5", "hmexternal", "hmTransmap_282"), True, problems)
    judged(s, "Remove the other external font", lambda: options(s, "hmDeletefont_8353"), False, problems)
    s.wait(lambda st: s.widget("hcombo")["text"] == "Glyph List", "the map shows the font's glyph list")
    s.goto_glyph(exclam)
    s.activate("hcmapwnd")
    judged(s, "Add to another group", add_to_group(g_exclam), True, problems)
    judged(s, "PostScript name changed", rename("Glyph: 2", "nmr.alt"), True, problems)
    judged(s, "Duplicate", duplicate("OK"), True, problems)
    # the copy (the last glyph, after the one Transfer added), without a code or a name of its own,
    # renamed as it is named
    last = f"Glyph: {glyph_count(font) + 1}"
    s.activate("hcmapwnd")
    s.key("End")
    s.wait(lambda st: row_of(st, last), "the map window shows the last glyph")
    judged(s, "PostScript name of the copy confirmed as it is", rename(last, None), False, problems)
    report(s, problems)


def glyph_count(path):
    return int(zelkdriver.font_query("print(len(TTFont(sys.argv[1]).getGlyphOrder()))", path))


def bookmark(s):
    """The first bookmark the options menu lists."""
    s.click_rect(s.widget("hcoptions", "hcmapwnd")["rect"])
    pop = s.wait(lambda st: s._popup_of(st, "hmCmap"), "the map's options menu opens")
    it = next(i for i in pop["items"] if i["name"].startswith("hmBmk") and i["visible"])
    s.click_rect(it["rect"])
    s.wait(lambda st: not st["popups"], "the map's options menu closes")
    s.wait(lambda st: s.widget("hcombo")["text"] == "Glyph List", "the bookmark shows the glyph list")
