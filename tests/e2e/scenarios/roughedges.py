"""Things the user sees at once: ticks in the features dialog, the toolbar's lock, whole titles, a
status bar inside its window, Undo and Redo after validation, the map window's paging, a picture
inserted where the view starts, the kerning window's one shown pair, and a failed open that says
why."""

import os
import shutil
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
FEATURES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "layout", "features"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
INTER = os.path.join(FONTS, "Inter-roman.var.ttf")


def dark(p, limit=110):
    return p[0] < limit and p[1] < limit and p[2] < limit


def dark_count(s, rect):
    return sum(1 for row in s.grab(rect) for p in row if dark(p))


def feature_folder(s):
    for root, dirs, _ in os.walk(s.home):
        if os.path.basename(root) == "ZelkScripts" and "opentype" in dirs:
            return os.path.join(root, "opentype")
    return None


def widget_in(st, name, window):
    return next((w for w in st["widgets"] if w["name"] == name and w["window"] == window), None)


@scenario  # noqa: F821 - provided by the runner
def windows_show_their_state(s):
    """The features dialog draws a tick in a checked row's box and none in an unchecked one; the
    toolbar's Edit restricted button shows its lock; Font options, the full-font preview options
    and the variation viewer name themselves in full (the viewer at the default location names the
    Regular instance); the status bar's last panel lies inside the main window; after Validate Redo
    stays disabled."""
    s.start()
    s.wait_for(lambda: feature_folder(s), "the data folder exists")
    for name in ("liga", "pairs"):
        shutil.copy(os.path.join(FEATURES, name + ".feax"), feature_folder(s))
    s.activate("hwindow")
    s.open_font(INTER)

    # the features dialog: row 0 checked by a click, row 1 left unchecked
    s.choose("hmFont", "hmOpenType_2006")
    s.wait_dialog("the OpenType dialog opens", name="Form_opentype")
    rows = s.wait(lambda st: (widget_in(st, "D_features", "Form_opentype") or {}).get("rows"), "the files are listed")
    s.check(len(rows) >= 2, f"two feature files listed: {rows}")
    boxes = [{"x": r["rect"]["x"] + 1, "y": r["rect"]["y"] + 1, "w": 18, "h": r["rect"]["h"] - 2} for r in rows[:2]]
    empty = [dark_count(s, b) for b in boxes]
    s.click(rows[0]["rect"]["x"] + 10, rows[0]["rect"]["y"] + rows[0]["rect"]["h"] // 2)
    s.wait(lambda st: widget_in(st, "D_features", "Form_opentype")["rows"][0].get("checked"), "row 0 is checked")
    s.wait_for(lambda: dark_count(s, boxes[0]) > empty[0] + 8, "row 0's box shows its tick", 10)
    s.check(dark_count(s, boxes[1]) <= empty[1] + 2, "row 1's box is unchecked and shows no tick")
    s.shot("feature-ticked")
    s.key("Escape")
    s.wait_no_dialog("the OpenType dialog closes")

    # the toolbar's last button draws its lock
    lock = s.wait(lambda st: next((t for t in st["toolbar"] if t["tooltip"] == "Edit restricted" and "rect" in t), None),
                  "the Edit restricted button")
    r = lock["rect"]
    inner = {"x": r["x"] + 4, "y": r["y"] + 4, "w": r["w"] - 8, "h": r["h"] - 8}
    s.check(sum(1 for row in s.grab(inner) for p in row if p[0] < 200) > 20, "the Edit restricted button is blank")

    # Font options: the whole title has room
    s.choose("hmFont", "hmOptions_2007")
    d = s.wait_dialog("Font options opens", name="form_fontoptions")
    s.check(d["title"] == "Font options", f"the title is {d['title']!r}")
    s.check(d["frame"]["w"] >= 240, f"Font options is {d['frame']['w']} pixels wide: its title is cut")
    s.shot("font-options")
    s.key("Escape")
    s.wait_no_dialog("Font options closes")

    # the full-font preview's options panel has a title
    s.choose("hmFont", "hmFFpreview_970")
    s.wait_dialog("the full-font preview opens", name="ffpreview")
    s.click_button("boptions", "ffpreview")
    d = s.wait_dialog("the preview options open", name="dlg_ffpreview")
    s.check(d["title"] == "Full-font preview options", f"the preview options are titled {d['title']!r}")
    s.click_button("OK", "dlg_ffpreview")
    s.wait(lambda st: not any(w["name"] == "dlg_ffpreview" for w in st["windows"]), "the options close")
    s.key("Escape")
    s.wait_no_dialog("the preview closes")

    # the variation viewer at the default location names the instance there
    s.activate("hwindow")
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.click_button("hvaroptions", "hvar")
    pop = s.wait(lambda st: s._popup_of(st, "hmvaroptions"), "the options menu opens", timeout=10)
    s.click_rect(next(i for i in pop["items"] if i["name"] == "hmViewer_304")["rect"])
    s.wait_dialog("the variation viewer opens", name="Form_selectcoords")
    box = s.widget("d_vselinstance", "Form_selectcoords")
    s.check(box["text"] == "Regular", f"the instance box reads {box['text']!r} at wght 400")
    s.shot("viewer")
    s.click_button("IDOk", "Form_selectcoords")
    s.wait_no_dialog("the viewer closes")
    s.activate("hwindow")
    s.choose("hmView", "hmVariable_1524")
    s.wait(lambda st: not any(w["name"] == "hvar" for w in st["windows"]), "variable font mode ends")

    # the status bar lies inside the main window
    s.activate("hwindow")
    main = s.window("hwindow")["client"]
    last = s.wait(lambda st: widget_in(st, "hStatusPanel5", "hwindow"), "the status bar's last panel")
    s.check(last["rect"]["x"] + last["rect"]["w"] <= main["x"] + main["w"],
            f"the status bar's last panel ends at {last['rect']['x'] + last['rect']['w']}, "
            f"the window at {main['x'] + main['w']}")

    # Validate leaves Redo disabled
    s.choose("hmView", "hmValidate_1522")
    s.placed("hvalidate", "the validation window opens")
    s.click_button("Validate", "hvalidate")
    s.wait_settled()
    s.check(not s.action("hmRedo_1200")["enabled"], "Redo is enabled after Validate with nothing to redo")
    s.shot("validated")


@scenario  # noqa: F821 - provided by the runner
def map_kerning_and_pictures(s):
    """In the map's glyph list a click in the scroll bar's trough moves a page and End in the main
    window scrolls to the last glyph; kerning mode on glyph 0 shows no partner with an empty value
    box, and after Add standard pairs no row, no partner and no value; a picture inserted behind
    the glyph has its top-left corner at the view's."""
    picture = os.path.join(s.tmp, "block.png")
    subprocess.run(["convert", "-size", "300x200", "xc:black", picture], check=True)
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)

    # the map in its glyph list view
    s.click_rect(s.widget("hcoptions")["rect"])
    pop = s.wait(lambda st: s._popup_of(st, "hmCmap"), "the map's options menu opens")
    s.click_rect(next(i for i in pop["items"] if i["name"] == "hMap_Glyphlist")["rect"])
    s.wait(lambda st: not st["popups"], "the map shows the glyph list")
    bar = s.wait(lambda st: widget_in(st, "hcScrollBar", "hcmapwnd"), "the map's scroll bar")
    lst = s.widget("hclist", "hcmapwnd")["rect"]
    r = bar["rect"]
    s.click(r["x"] + r["w"] // 2, r["y"] + r["h"] - s.px(30))  # the trough below the thumb
    moved = s.wait(lambda st: st if widget_in(st, "hcScrollBar", "hcmapwnd")["value"] > 0 else None,
                   "the trough click scrolls")
    value = widget_in(moved, "hcScrollBar", "hcmapwnd")["value"]
    # the bar counts the list's own pixels (the interface's scale makes them screen pixels)
    s.check(value >= (lst["h"] - s.px(60)) / moved.get("scale", 1.0),
            f"a trough click moved {value} pixels, the list is {lst['h']} screen pixels high")
    s.activate("hwindow")
    s.key("End")
    s.wait(lambda st: widget_in(st, "hcScrollBar", "hcmapwnd")["value"] ==
           widget_in(st, "hcScrollBar", "hcmapwnd")["maximum"], "End shows the last glyph's row")
    s.shot("map-end")
    s.key("Home")
    s.wait(lambda st: st["editor"]["glyph"] == 1 and widget_in(st, "hcScrollBar", "hcmapwnd")["value"] == 0,
           "Home shows the first glyph's row")

    # kerning mode on glyph 0, which has no pairs
    s.choose("hmView", "hmKern_1501")
    s.placed("hkern", "the kerning window opens")
    s.wait_settled()
    edit = s.widget("heditk", "hkern")
    s.check(not edit["enabled"] and edit.get("text", "") == "", f"glyph 0 without pairs: the value box shows {edit}")
    s.check(not any("Kern with glyph" in t for t in s.status()), f"a partner is shown: {s.status()}")
    s.shot("kerning-glyph0")
    # a pair of another glyph chosen in the list, then the standard pairs added
    rows = s.widget("hclistK", "hkern")["rect"]
    s.click(rows["x"] + 40, rows["y"] + 20)
    s.wait(lambda st: widget_in(st, "heditk", "hkern")["enabled"], "the first pair is selected")
    s.click_rect(s.widget("kmenu", "hkern")["rect"])
    pop = s.wait(lambda st: st["popups"][-1] if st["popups"] else None, "the kerning menu opens")
    s.click_rect(next(i for i in pop["items"] if i["text"] == "Add standard pairs")["rect"])
    s.wait_dialog("the standard pairs dialog opens", name="Form_kern_std")
    s.check(s.button("Add all pairs", "Form_kern_std")["checked"], "'Add all pairs' is not chosen")
    s.shot("standard-pairs")
    s.click_button("Add", "Form_kern_std")
    s.answer_box("Yes", "Add all standard kerning pairs?")
    s.wait_no_dialog("the pairs are added")
    s.wait_settled()
    edit = s.widget("heditk", "hkern")
    s.check(not edit["enabled"] and edit.get("text", "") == "", f"after adding pairs the value box shows {edit}")
    s.check(not any("Kern with glyph" in t for t in s.status()), f"a partner is still shown: {s.status()}")
    s.shot("pairs-added")
    s.activate("hwindow")
    s.choose("hmView", "hmKern_1501")
    s.wait(lambda st: not any(w["name"] == "hkern" and w.get("visible", True) for w in st["windows"]),
           "kerning mode ends")

    # a picture behind the glyph, its top-left corner at the view's
    st = s.wait_settled()
    canvas = st["editor"]["canvas"]
    # a patch near the view's top-left corner, clear of the metric lines, their labels and the
    # floating windows (the palette may lie there on a small screen): the picture (1500 by 1000
    # font units) covers it with its pale template grey
    frames = [w["frame"] for w in st["windows"] if w["name"] != "hwindow"]
    pic_w, pic_h = 1500 * s.zoom(st), 1000 * s.zoom(st)

    def free_of_windows(r):
        return all(r["x"] + r["w"] <= f["x"] or f["x"] + f["w"] <= r["x"] or r["y"] + r["h"] <= f["y"] or
                   f["y"] + f["h"] <= r["y"] for f in frames)

    def blank(r):
        return all(min(p) > 240 for row in s.grab(r) for p in row)
    corner = None
    for oy in (95, 60, 130, 30, 160):
        for ox in (120, 180, 240, 60):
            r = {"x": canvas["x"] + s.px(ox), "y": canvas["y"] + s.px(oy), "w": s.px(60), "h": s.px(25)}
            if s.px(ox + 60) > pic_w - s.px(4) or s.px(oy + 25) > pic_h - s.px(4):
                continue
            if free_of_windows(r) and blank(r):
                corner = r
                break
        if corner:
            break
    s.check(corner is not None, "no blank patch near the view's top-left corner that no window covers")

    def template_grey(rect):
        return sum(1 for row in s.grab(rect) for p in row if all(150 < c < 240 for c in p))
    before = template_grey(corner)
    s.choose("hmView", "hmBackground_1508", "hmInsert_1700")
    s.type_into_file_dialog(picture, "the picture dialog")
    s.wait(lambda st: st["editor"].get("backlayer") == 1 and not s.dialogs(st), "the picture is behind the glyph")
    s.check(before == 0, f"the patch is not clear before the picture: {before} grey pixels")
    s.wait_for(lambda: template_grey(corner) >= 0.9 * corner["w"] * corner["h"],
               "the view's top-left corner is covered by the picture", 10)
    s.shot("picture-inserted")


@scenario  # noqa: F821 - provided by the runner
def failed_open_says_why(s):
    """Opening a file that is no font shows a message that names the file and the reason; after
    OK the program opens a real font as usual."""
    junk = os.path.join(s.tmp, "notafont.ttf")
    with open(junk, "w") as f:
        f.write("this is not a font\n" * 50)
    s.start()
    s.activate("hwindow")
    s.choose("hmFile", "hmOpen_1001")
    s.type_into_file_dialog(junk)
    box = s.wait_dialog("the error message appears", name="messageBox")
    text = box.get("text", "")
    s.check(junk in text and "not a TrueType or OpenType font" in text, f"the message says {text!r}")
    s.shot("open-failed")
    s.click_button("OK", "messageBox")
    s.wait_no_dialog("the message closes")
    s.check(not s.editor()["fopen"], "a font is open after the failed open")
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.check(s.editor()["fopen"], "the next open works")
    s.shot("opened-after-failure")
