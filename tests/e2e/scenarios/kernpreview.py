"""Kerning mode and the preview strip: choosing the pair A V in the kerning window puts the strip's
metrics and "kern:" label on the A that V follows in the text "AAV"; a font whose own GPOS table
kerns says so in the kerning window, and its save of edited pairs says so once."""

import os
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
CANTARELL = os.path.join(FONTS, "Cantarell-Regular.otf")  # GPOS without kerning
PYTHON = "/usr/bin/python3"


def kern_value(path, left, right):
    code = ("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1]); cmap = f.getBestCmap()\n"
            "k = {}\nfor t in f['kern'].kernTables:\n    k.update(t.kernTable)\n"
            "print(k.get((cmap[ord(sys.argv[2])], cmap[ord(sys.argv[3])])))\n")
    out = subprocess.run([PYTHON, "-c", code, path, left, right], capture_output=True, text=True, check=True)
    return None if out.stdout.strip() == "None" else int(out.stdout)


def field(st, name):
    return next((w for w in st["widgets"] if w["name"] == name), None)


def add_pair(s, left, right):
    """The kerning window's Add with the two glyphs typed: the pair becomes selected."""
    s.click_button("hb1K", "hkern")
    s.wait_dialog("the pair dialog opens", name="Form_kern")
    for name, text in (("d_left", left), ("d_right", right)):
        f = s.widget(name, "Form_kern")
        if f["enabled"]:
            s.click_rect(f["rect"])
            s.key("ctrl+a")
            s.type(text)
            s.wait(lambda st: field(st, name)["text"] == text, f"{text} typed")
    s.click_button("Add", "Form_kern")
    s.wait_no_dialog("the pair dialog closes")
    s.wait(lambda st: field(st, "heditk")["enabled"], f"the pair {left} {right} is selected")


def preview_option(s, item, on):
    """Sets a checkable item of the preview panel's menu."""
    s.placed("PreviewPanel")
    s.click_rect(s.wait(lambda st: s.widget("bMenu", "PreviewPanel"), "the panel's menu button")["rect"])
    pop = s.wait(lambda st: next((p for p in st["popups"] if p["name"] == "PreviewMenu"), None), "the preview menu")
    it = next(i for i in pop["items"] if i["name"] == item)
    if it.get("checked", False) == on:
        s.close_menus()
        return
    s.click_rect(it["rect"])
    s.wait(lambda st: not st["popups"], "the preview menu closes")


def strip(st):
    return next((w.get("probe") for w in st["windows"] if w["name"] == "PreviewPanel"), None) or {}


@scenario  # noqa: F821 - provided by the runner
def kerning_pair_in_preview(s):
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.choose("hmView", "hmGlyphPreview_1510")
    s.placed("PreviewPanel", "the preview panel shows")
    s.preview_menu("PreviewPanel", "hpvString")
    s.preview_menu("PreviewPanel", "hpvSelect")
    s.wait_dialog("the preview text dialog opens", name="Form_previewtext")
    s.key("ctrl+a")
    s.type("AAV")
    s.key("Tab", "Return")
    s.wait_no_dialog("the preview text dialog closes")
    preview_option(s, "hpvMetrics", True)
    preview_option(s, "hpvKern", True)
    s.wait(lambda st: strip(st).get("slots") == 3, "the strip shows the three glyphs of AAV")

    s.choose("hmView", "hmKern_1501")
    s.placed("hkern", "the kerning window opens")
    note = s.wait(lambda st: field(st, "hgposnote"), "the kerning window notes the font's GPOS kerning")
    s.check("GPOS" in note.get("text", ""), f"the note reads {note.get('text')!r}")
    add_pair(s, "A", "V")
    value = int(s.widget("heditk")["text"])
    st = s.wait(lambda st: st if strip(st).get("markedSlot") == 2 and strip(st).get("metrics") else None,
                "the strip's metrics move to the A that V follows")
    s.check(strip(st).get("kern") == value, f"the strip's kern label {strip(st).get('kern')}, the pair's value {value}")
    s.shot("pair-in-strip")

    # an edit of the pair, saved: the save says once that the GPOS kerning takes precedence
    s.click_button("d_neg", "hkern")
    s.wait(lambda st: field(st, "heditk")["text"] == str(value - 1), "'-' lowers the value")
    s.wait(lambda st: strip(st).get("kern") == value - 1, "the strip's kern label follows the value")
    out = os.path.join(s.tmp, "kerned.ttf")
    s.start_save_as(out)
    s.wait_for(lambda: os.path.exists(out), f"{out} is written", 90)
    box = s.wait_dialog("the notice about the GPOS kerning", name="messageBox")
    s.check(box["title"] == "Kerning", f"the box after the save is {box['title']!r}")
    s.answer_box("OK", "the GPOS kerning notice")
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    s.check(kern_value(out, "A", "V") == value - 1, "the kern table holds the edited pair")
    # the second save says nothing more
    again = os.path.join(s.tmp, "again.ttf")
    s.save_as(again)
    s.check(kern_value(again, "A", "V") == value - 1, "the second save keeps the pair")


@scenario  # noqa: F821
def kerning_without_gpos_kerning(s):
    """A font whose GPOS has no kerning: no note in the kerning window, no notice at the save."""
    s.start()
    s.activate("hwindow")
    s.open_font(CANTARELL)
    s.choose("hmView", "hmKern_1501")
    s.placed("hkern", "the kerning window opens")
    s.wait_settled()
    s.check(field(s.read_state(), "hgposnote") is None, "no GPOS note for a font whose GPOS does not kern")
    add_pair(s, "A", "V")
    s.click_button("d_neg", "hkern")
    out = os.path.join(s.tmp, "kerned.otf")
    s.save_as(out)
