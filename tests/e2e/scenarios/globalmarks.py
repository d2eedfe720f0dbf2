"""The commands of the Global menu mark only what they change: each is used through its dialog
where it changes nothing (an undo step or a mark then is a fault) and where it changes something
(which must mark the glyph or the font), judged by what the program holds before and after (the
digests the crawls use). The actions and their shortcut keys are kept with the program, not in the
font: editing them changes nothing the font holds. Whole-font commands run on small copies."""

import glob
import os

import zelkdriver
from marks_judge import judged

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
CANTARELL = os.path.join(FONTS, "Cantarell-Regular.otf")
MONO = os.path.join(FONTS, "fixtures", "mono-widths.ttf")  # fixed pitch, glyphs of 600 and 1200
COLR = os.path.join(FONTS, "colr-v0.ttf")

SAME = "set aw [aw]\nset f1 [p2]\n"  # leaves every glyph as it is
TEXT = "ABCabo"


def widget_in(s, window, name):
    return s.wait(lambda st: next((w for w in st["widgets"] if w["window"] == window and w["name"] == name), None),
                  f"{name} shown in {window}")


def gone(s, name, what):
    s.wait(lambda st: not any(w["name"] == name for w in st["windows"]), what)


def click_radio(s, window, name):
    """A click on a radio button's mark: it takes a click on its mark or its caption, not on the
    row beside them."""
    r = widget_in(s, window, name)["rect"]
    s.click(r["x"] + s.px(8), r["y"] + r["h"] // 2)


def pick(s, window, combo, text):
    """Chooses an item of a drop-down list by its text, as a user does: the list opened, the item
    reached with the arrow keys, Return."""
    box = widget_in(s, window, combo)
    if box.get("text") == text:
        return
    items = box.get("items", [])
    s.check(text in items, f"{combo} offers {text}: {items}")
    s.click_rect(box["rect"])
    s.wait(lambda st: st["popups"] or any(w["kind"] == "popup" for w in st["windows"]), f"the list of {combo} opens")
    s.key("Home")
    for _ in range(items.index(text)):
        s.key("Down")
    s.key("Return")
    s.wait(lambda st: widget_in(s, window, combo).get("text") == text, f"{combo} shows {text}")


def convert(s, item, answer, what):
    """Convert to TT or PS curves: the message that there is nothing to convert taken with OK, or
    the question before a conversion with Yes; waits until the run has ended."""
    def act():
        s.choose("hmGlobal", item)
        s.answer_box(answer, what)
        s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
               "the conversion ends", timeout=90)
    return act


def colour_conversion(s, radio=None, strikes=None, cancel=False, answer=None):
    """Global > Colour font conversion: a kind chosen (or the one shown), a strike list typed (one
    out of order is refused with a message and the dialog stays), OK or Cancel, the question before
    a conversion of a colour font answered."""
    def act():
        s.choose("hmGlobal", "hmConversion_4306")
        s.wait_dialog("the conversion dialog opens", name="form_colconvert")
        if radio:
            click_radio(s, "form_colconvert", radio)
            s.wait(lambda st: widget_in(s, "form_colconvert", radio).get("checked"), f"{radio} is chosen")
        if strikes is not None:
            s.wait(lambda st: widget_in(s, "form_colconvert", "d_cstrikes")["enabled"], "the strike list is on")
            s.fill("d_cstrikes", strikes, "form_colconvert")
            s.click_button("OK", "form_colconvert")
            s.answer_box("OK", "the strike values out of order")
        s.shot("conversion-dialog")
        s.click_button("Cancel" if cancel else "OK", "form_colconvert")
        if answer:
            s.answer_box(answer, "the conversion cannot be undone")
        s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
               "the conversion dialog closes and the run ends", timeout=90)
    return act


def run_action(s, action, mode, question=False):
    """Global > Run Action... with the action and the mode's radio button, Run; the question before
    a run over many glyphs answered Yes; waits until the run has ended."""
    def act():
        s.choose("hmGlobal", "hmRun_4304")
        s.wait_dialog("Run Action opens", name="Form_run")
        pick(s, "Form_run", "d_Aactions", action)
        click_radio(s, "Form_run", mode)
        s.wait(lambda st: widget_in(s, "Form_run", mode).get("checked"), f"{mode} chosen")
        s.shot("run-action")
        s.click_button("IDOk", "Form_run")
        if question:
            s.answer_box("Yes", "the question before a run over many glyphs")
        s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
               "the run ends", timeout=90)
    return act


def edit_actions(s, new=None, typed=None):
    """Global > Edit Actions...: OK as shown, or a new action made and its text typed first."""
    def act():
        s.choose("hmGlobal", "hmEditaction_4302")
        s.wait_dialog("Edit Actions opens", name="Form_action")
        if new:
            s.click_button("d_Anew", "Form_action")
            s.wait_dialog("New Action opens", name="Form_newaction")
            s.click_rect(widget_in(s, "Form_newaction", "d_Aname")["rect"])
            s.type(new)
            s.wait(lambda st: widget_in(s, "Form_newaction", "d_Aname").get("text") == new, "the name typed")
            s.click_button("IDOk", "Form_newaction")
            gone(s, "Form_newaction", "New Action closes")
            s.wait(lambda st: widget_in(s, "Form_action", "d_Aactions").get("text") == new,
                   "the editor shows the new action")
        if typed:
            s.click_rect(widget_in(s, "Form_action", "d_Ascript")["rect"])
            s.type(typed)
            s.key("Return")
            s.wait(lambda st: widget_in(s, "Form_action", "d_Ascript").get("text") == typed + "\n",
                   "the action typed into the editor")
        s.shot("edit-actions")
        s.click_button("IDOk", "Form_action")
        s.wait_no_dialog("Edit Actions closes")
    return act


def shortcut_keys(s, bind=None):
    """Global > Assign shortcut keys...: OK as shown, or key 1 bound to an action first."""
    def act():
        s.choose("hmGlobal", "hmShortcuts_4303")
        s.wait_dialog("Action shortcuts opens", name="Form_akeys")
        if bind:
            pick(s, "Form_akeys", "d_ak1", bind)
        s.shot("shortcut-keys")
        s.click_button("IDOk", "Form_akeys")
        s.wait_no_dialog("Action shortcuts closes")
    return act


def glyph_groups(s, group=None, members=None):
    """Global > Glyph Groups...: OK as shown; or a new group made; or glyphs added to the first
    group."""
    def act():
        s.choose("hmGlobal", "hmGroups_4305")
        s.wait_dialog("the groups dialog opens", name="form_groups")
        if group:
            s.click_button("New", "form_groups")
            s.wait_dialog("the name dialog opens", name="form_groupname")
            s.click_rect(widget_in(s, "form_groupname", "d_psrename")["rect"])
            s.type(group)
            s.wait(lambda st: widget_in(s, "form_groupname", "d_psrename").get("text") == group, "the name typed")
            s.click_button("OK", "form_groupname")
            gone(s, "form_groupname", "the name dialog closes")
            s.wait(lambda st: any(r["text"] == group for r in widget_in(s, "form_groups", "d_grp_list").get("rows", [])),
                   "the new group is listed")
        if members:
            rows = s.wait(lambda st: widget_in(s, "form_groups", "d_grp_list").get("rows"), "the groups are listed")
            s.click_rect(rows[0]["rect"])
            s.wait(lambda st: (s.button("Add", "form_groups") or {}).get("enabled"), "Add is offered for the group")
            count = len(widget_in(s, "form_groups", "d_glp_list").get("rows", []))
            s.click_button("Add", "form_groups")
            s.wait_dialog("the members dialog opens", name="form_glyphname")
            s.click_rect(widget_in(s, "form_glyphname", "d_psrename")["rect"])
            s.type(members)
            s.wait(lambda st: widget_in(s, "form_glyphname", "d_psrename").get("text") == members, "the names typed")
            s.click_button("OK", "form_glyphname")
            gone(s, "form_glyphname", "the members dialog closes")
            s.wait(lambda st: len(widget_in(s, "form_groups", "d_glp_list").get("rows", [])) > count,
                   "the group lists its new members")
        s.shot("glyph-groups")
        s.click_button("OK", "form_groups")
        s.wait_no_dialog("the groups dialog closes")
    return act


def last_glyph(s, path):
    """Shows the font's last glyph: a run over every glyph ends there."""
    count = zelkdriver.font_query("print(len(TTFont(sys.argv[1]).getGlyphOrder()))", path)
    s.goto_glyph(count - 1)


def report(s, problems):
    if problems:
        print("  commands that marked or changed what they should not:\n    " + "\n    ".join(problems))
    s.check(not problems, "commands that marked or changed what they should not:\n    " + "\n    ".join(problems))


def start_small(s):
    """Starts the program with the action that changes nothing saved, and opens a small copy of
    DejaVu Sans; returns its path."""
    s.start()
    s.activate("hwindow")
    folders = glob.glob(os.path.join(s.home, "**", "actions"), recursive=True)
    s.check(len(folders) == 1, f"one actions folder in the data folder: {folders}")
    with open(os.path.join(folders[0], "same.atn"), "w") as f:
        f.write(SAME)
    small = s.small_font(DEJAVU, TEXT)
    s.open_font(small)
    s.goto_glyph(1)
    return small


@scenario  # noqa: F821 - provided by the runner
def global_commands_mark_only_changes(s):
    """A small copy of DejaVu Sans: Edit Actions and Assign shortcut keys as shown and with an
    action made and a key bound, Run Action with an action that leaves every glyph as it is (on the
    glyph and over every glyph), Glyph Groups as shown: none changes anything. Run Action with an
    action that widens the glyph, a group made and glyphs added to it change the font. A
    fixed-pitch font with glyphs of two widths: the action that leaves every glyph as it is, over
    every glyph and on one, changes nothing."""
    problems = []
    small = start_small(s)
    judged(s, "Edit Actions as shown", edit_actions(s), False, problems)
    judged(s, "Edit Actions with an action made", edit_actions(s, "wider", "set aw [aw+40]"), False, problems)
    judged(s, "Assign shortcut keys as shown", shortcut_keys(s), False, problems)
    judged(s, "Assign shortcut keys with key 1 bound", shortcut_keys(s, "wider"), False, problems)
    judged(s, "Run Action changing nothing on the glyph", run_action(s, "same", "d_Rcurrent"), False, problems)
    last_glyph(s, small)
    judged(s, "Run Action changing nothing over every glyph", run_action(s, "same", "d_Rall", True), False, problems)
    judged(s, "Glyph Groups as shown", glyph_groups(s), False, problems)
    s.goto_glyph(1)
    judged(s, "Run Action widening the glyph", run_action(s, "wider", "d_Rcurrent"), True, problems)
    judged(s, "Glyph Groups with a group made", glyph_groups(s, group="round"), True, problems)
    judged(s, "Glyph Groups with glyphs added", glyph_groups(s, members="o b"), True, problems)
    judged(s, "Glyph Groups as shown with a group", glyph_groups(s), False, problems)

    s.open_font(MONO)
    last_glyph(s, MONO)
    judged(s, "Run Action changing nothing over every glyph of a fixed-pitch font",
           run_action(s, "same", "d_Rall", True), False, problems)
    judged(s, "Run Action changing nothing on a glyph of a fixed-pitch font",
           run_action(s, "same", "d_Rcurrent"), False, problems)
    report(s, problems)


@scenario  # noqa: F821 - provided by the runner
def global_conversions_mark_only_changes(s):
    """A small copy of DejaVu Sans: Convert to TT curves (nothing to convert), Colour font
    conversion cancelled and cancelled after a strike list out of order change nothing; Convert to
    PS curves and a conversion to a layered colour font change the font. A small copy of Cantarell
    (CFF): Convert to PS curves changes nothing, Convert to TT curves converts. A layered colour
    font: a conversion to SVG answered No changes nothing, one to a plain font changes it."""
    problems = []
    start_small(s)
    judged(s, "Convert to TT curves in a TrueType font",
           convert(s, "hmConverttt_4300", "OK", "there is nothing to convert"), False, problems)
    judged(s, "Colour font conversion cancelled", colour_conversion(s, cancel=True), False, problems)
    judged(s, "Colour font conversion cancelled after strikes out of order",
           colour_conversion(s, "d_capple", "64 32", cancel=True), False, problems)
    judged(s, "Convert to PS curves in a TrueType font",
           convert(s, "hmConvertps_4301", "Yes", "the conversion cannot be undone"), True, problems)
    judged(s, "Colour font conversion to layers", colour_conversion(s), True, problems)

    cff = s.small_font(CANTARELL, TEXT)
    s.open_font(cff)
    s.goto_glyph(1)
    judged(s, "Convert to PS curves in a CFF font",
           convert(s, "hmConvertps_4301", "OK", "there is nothing to convert"), False, problems)
    judged(s, "Convert to TT curves in a CFF font",
           convert(s, "hmConverttt_4300", "Yes", "the conversion cannot be undone"), True, problems)

    s.open_font(COLR)
    judged(s, "Colour font conversion of a layered font answered No",
           colour_conversion(s, "d_csvg", answer="No"), False, problems)
    judged(s, "Colour font conversion of a layered font to a plain one",
           colour_conversion(s, "d_cnormal", answer="Yes"), True, problems)
    report(s, problems)
