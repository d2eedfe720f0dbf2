"""The glyph commands of the main window: the outline clipboard between glyphs with undo and redo,
a flip undone in one step, a composite decomposed and saved, a glyph made cubic and converted
back, the navigation keys and the glyph information report."""

import os
import subprocess

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts")
DEJAVU = os.path.normpath(os.path.join(FONTS, "DejaVuSans.ttf"))
PYTHON = "/usr/bin/python3"


def font_query(script, *args):
    """Runs a fontTools snippet (sys.argv[1:] = args) and returns what it prints, evaluated."""
    code = "import sys\nfrom fontTools.ttLib import TTFont\nfrom fontTools.pens.areaPen import AreaPen\n" + script
    r = subprocess.run([PYTHON, "-c", code, *args], capture_output=True, text=True, check=True)
    return eval(r.stdout)  # noqa: S307 - our own output


def glyph_index(name, path=DEJAVU):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index(sys.argv[2]))", path, name)


def glyph_facts(path, name):
    """(composite?, contour count, area) of a glyph of a font file."""
    return font_query("f = TTFont(sys.argv[1]); g = f['glyf'][sys.argv[2]]\n"
                      "gs = f.getGlyphSet(); p = AreaPen(gs); gs[sys.argv[2]].draw(p)\n"
                      "print((g.isComposite(), 0 if g.isComposite() else g.numberOfContours, p.value))",
                      path, name)


def contours(st):
    return len({p["c"] for p in st["editor"]["points"]})


def outline(st):
    return [(p["c"], p["k"], p["x"], p["y"]) for p in st["editor"]["points"]]


def goto(s, index):
    """Find glyph (Ctrl+F) by glyph index; waits until the canvas shows it."""
    return s.goto_glyph(index)


def see_glyph(s, what):
    """The canvas draws the current glyph's outline (its points inside the canvas)."""
    st = s.wait_settled()
    c = st["editor"]["canvas"]
    pts = [p for p in st["editor"]["points"] if p["on"] and c["x"] + 4 <= p["sx"] <= c["x"] + c["w"] - 4
           and c["y"] + 4 <= p["sy"] <= c["y"] + c["h"] - 4]
    if pts:
        s.wait_for(lambda: s.ink_fraction(pts, st["editor"]["canvas"])[0] >= 0.8, what)
    return st


@scenario  # noqa: F821 - provided by the runner
def glyph_clipboard_and_flip(s):
    """The contours of "o" copied and pasted into "b"; Undo takes them out, Redo puts them back.
    A horizontal flip of the selection is undone by one Undo."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    goto(s, glyph_index("o"))
    o = see_glyph(s, "the canvas shows o")
    s.choose("hmGlyph", "hmSelectall_2501")
    s.wait(lambda st: st["editor"]["selpoints"] > 0, "Select all selects the contours")
    s.choose("hmEdit", "hmCopy_1201")
    st = goto(s, glyph_index("b"))
    b_contours, b_outline = contours(st), outline(st)
    s.key("ctrl+v")
    s.wait(lambda st: contours(st) == b_contours + contours(o), "Ctrl+V pastes the contours of o into b")
    see_glyph(s, "the canvas shows b with the pasted contours")
    s.shot("pasted")
    s.choose("hmEdit", "hmUndo_1199")
    s.wait(lambda st: outline(st) == b_outline, "Undo takes the pasted contours out")
    s.shot("paste-undone")
    s.choose("hmEdit", "hmRedo_1200")
    s.wait(lambda st: contours(st) == b_contours + contours(o), "Redo pastes them again")
    # a flip of the whole glyph, undone in one step
    s.key("ctrl+z")
    s.wait(lambda st: outline(st) == b_outline, "Ctrl+Z takes them out again")
    s.choose("hmGlyph", "hmSelectall_2501")
    s.choose("hmContour", "hm_Hflip_3001")
    s.wait(lambda st: sorted(p[2] for p in outline(st)) != sorted(p[2] for p in b_outline),
           "Horizontal flip mirrors the glyph")
    s.shot("flipped")
    s.key("ctrl+z")
    s.wait(lambda st: outline(st) == b_outline, "one Undo puts the flipped glyph back")
    s.shot("flip-undone")
    # Select none, and the two views
    s.choose("hmGlyph", "hmSelectall_2501")
    s.wait(lambda st: st["editor"]["selpoints"] > 0, "Select all selects the contours")
    s.choose("hmGlyph", "hmSelectnone_2502")
    s.wait(lambda st: st["editor"]["selpoints"] == 0, "Select none clears the selection")
    s.choose("hmView", "hmTTpoints_1503")
    s.wait(lambda st: s.action("hmTTpoints_1503")["checked"] and not s.action("hmNodes_1502")["checked"],
           "TT points view chosen")
    s.choose("hmView", "hmNodes_1502")
    s.wait(lambda st: s.action("hmNodes_1502")["checked"] and not s.action("hmTTpoints_1503")["checked"],
           "Nodes view chosen")
    # the toolbar's previous glyph goes back one glyph
    glyph = s.editor()["glyph"]
    prev = next(t for t in s.read_state()["toolbar"] if t["handler"] == "PREVIOUSGLYPH")
    s.click_rect(prev["rect"])
    s.wait(lambda st: st["editor"]["glyph"] == glyph - 1, "the toolbar's previous glyph goes back one glyph")


@scenario  # noqa: F821
def decompose_info_and_save(s):
    """The information report of the composite "Aacute" opens in its dialog; Decompose glyph keeps
    its outline as plain contours; saved, fontTools finds a simple glyph with the composed outline."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    goto(s, glyph_index("Aacute"))
    s.wait(lambda st: "(composite)" in " ".join(st["status"]), "the status bar calls Aacute composite")
    s.shot("composite")
    s.key("ctrl+u")
    d = s.wait_dialog("Information opens the report")
    s.check(d["title"] == "Glyph information", f"the report's dialog is titled {d['title']!r}")
    s.shot("information")
    s.key("Escape")
    s.wait_no_dialog("the report closes")
    s.activate("hwindow")
    s.choose("hmGlyph", "hmDecomp_2511")
    s.answer_box("OK", "Decompose composite glyph?")
    s.wait(lambda st: "(composite)" not in " ".join(st["status"]), "Aacute is no longer composite")
    s.shot("decomposed")
    out = os.path.join(s.tmp, "decomposed.ttf")
    s.save_as(out)
    composite, count, area = glyph_facts(out, "Aacute")
    _, _, area0 = glyph_facts(DEJAVU, "Aacute")
    s.check(not composite and count == 3, f"the saved Aacute is composite={composite} with {count} contours")
    s.check(abs(area - area0) <= abs(area0) * 0.001, f"the saved Aacute's area {area} differs from {area0}")


@scenario  # noqa: F821
def cubic_back_and_navigation(s):
    """Home, End, Page Up and Page Down walk the glyphs and the canvas follows; a glyph made cubic
    (to PostScript curves) converts back with Convert to TT curves and saves with its shape."""
    # the font is converted to TrueType curves as a whole: a small font
    font = s.small_font(DEJAVU, "abcdeo")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    count = font_query("print(len(TTFont(sys.argv[1]).getGlyphOrder()))", font)
    for key, glyph in (("End", count), ("Prior", count - 1), ("Home", 1), ("Next", 2), ("Next", 3)):
        s.key(key)
        s.wait(lambda st: st["editor"]["glyph"] == glyph, f"{key} makes glyph {glyph} current")
        see_glyph(s, f"the canvas shows glyph {glyph}")
    s.shot("navigated")
    goto(s, glyph_index("o", font))
    s.choose("hmGlyph", "hmTopostscript_2506")
    s.wait(lambda st: "PS" in " ".join(st["status"]), "the glyph is cubic")
    s.shot("cubic")
    s.choose("hmGlobal", "hmConverttt_4300")
    s.answer_box("Yes", "Convert to TT curves")
    s.wait(lambda st: "TT" in " ".join(st["status"]) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the font is quadratic again", 120)
    out = os.path.join(s.tmp, "cubic-back.ttf")
    s.save_as(out)
    composite, count_o, area = glyph_facts(out, "o")
    _, count0, area0 = glyph_facts(DEJAVU, "o")
    s.check(not composite and count_o == count0, f"the saved o has {count_o} contours, not {count0}")
    s.check(abs(area - area0) <= abs(area0) * 0.005, f"the saved o's area {area} is far from {area0}")


def status_pixels(s, panel):
    """The pixels of status-bar panel `panel` as the screen shows them."""
    return s.grab_bytes(s.widget(f"hStatusPanel{panel}", "hwindow")["rect"])


def settled_idle(s, cond, what, timeout=None):
    """Waits for cond on a description the program made while waiting for input, with every main
    window enabled and no progress window or dialog: what the last command left is painted."""
    return s.wait(lambda st: st if "idle_since" in st and cond(st) and not s.dialogs(st)
                  and not any(w["name"] == "progressWindow" for w in st["windows"])
                  and all(w.get("enabled", True) for w in st["windows"] if w["name"] in s.MAIN_WINDOWS) else None,
                  what, timeout)


@scenario  # noqa: F821
def whole_font_commands_paint_their_end(s):
    """Convert to PS curves and Delete glyphs end with the status bar and the canvas showing the new
    state as soon as the program takes input again: the status bar then looks as it does once
    painted afresh (after going to the glyph before and back)."""
    font = s.small_font(DEJAVU, "abcdeo")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    count = font_query("print(len(TTFont(sys.argv[1]).getGlyphOrder()))", font)
    s.key("End")  # the conversion ends on the last glyph
    settled_idle(s, lambda st: st["editor"]["glyph"] == count and "TT" in st["status"][1], "the last glyph as TrueType")
    before = status_pixels(s, 1)

    def repainted_afresh(glyph):
        """Status panel 1 once painted afresh: the glyph before this one shown, then this one."""
        s.key("Prior")
        s.wait(lambda st: st["editor"]["glyph"] == glyph - 1, "the glyph before")
        s.key("Next")
        settled_idle(s, lambda st: st["editor"]["glyph"] == glyph, "back on the glyph")
        return status_pixels(s, 1)

    s.choose("hmGlobal", "hmConvertps_4301")
    s.answer_box("Yes", "Convert to PS curves")
    st = settled_idle(s, lambda st: "PS" in st["status"][1], "the font is cubic", 120)
    s.check(st["status"][2].strip() == "", f"the status message is cleared: {st['status'][2]!r}")
    after = status_pixels(s, 1)
    see_glyph(s, "the canvas shows the glyph the conversion ended on")
    s.shot("converted")
    s.check(after != before, "the status bar shows the glyph as PS")
    s.check(repainted_afresh(st["editor"]["glyph"]) == after, "the status bar looked as when painted afresh")

    s.key("End")
    s.wait(lambda st: st["editor"]["glyph"] == count, "the last glyph")
    s.choose("hmGlyph", "hmDelete_2505")
    d = s.wait_dialog("the Delete glyphs dialog opens", name="form_delete")
    s.click_button("OK", d["name"])
    s.answer_box("Yes", "the deletion question")
    st = settled_idle(s, lambda st: st["editor"]["glyph"] == count - 1, "the glyph before the deleted one shown")
    s.check(st["status"][1].startswith(f"Glyph #: {count - 2}"), f"the status bar names the glyph: {st['status'][1]!r}")
    s.check(st["status"][2].strip() == "", f"the status message is cleared: {st['status'][2]!r}")
    shown = status_pixels(s, 1)
    see_glyph(s, "the canvas shows the glyph before the deleted one")
    s.shot("deleted")
    s.check(repainted_afresh(count - 1) == shown, "the status bar looked as when painted afresh")


VERTICAL = os.path.normpath(os.path.join(FONTS, "fixtures", "delete-vertical.ttf"))


VERTICAL_LOST = "NOTE: These tables will be lost: DSIG, GSUB\r\n"


def delete_e(s):
    """Starts the program, opens the font with vertical metrics and deletes glyph 7 (E) with Glyph >
    Delete glyphs, its question (naming DSIG and GSUB, which go) answered Yes."""
    s.start()
    s.activate("hwindow")
    s.open_font(VERTICAL)
    s.goto_glyph(7)
    s.choose("hmGlyph", "hmDelete_2505")
    d = s.wait_dialog("the Delete glyphs dialog opens", name="form_delete")
    s.fill("D_from", "7", d["name"])
    s.fill("D_to", "7", d["name"])
    s.shot("range")
    s.click_button("OK", d["name"])
    box = s.wait_dialog("the deletion question appears", name="messageBox")
    s.check(VERTICAL_LOST in box.get("text", "").replace("\n", "\r\n").replace("\r\r", "\r"),
            f"the deletion question reads {box.get('text')!r}")
    s.shot("question")
    s.click_button("Yes", "messageBox")
    s.wait(lambda st: st["editor"]["glyph"] == 7 and not s.dialogs(st), "the glyph before the deleted one shown")


def answer_lost_tables(s, what, out):
    """The question before a file is written, naming DSIG and GSUB as lost, answered OK; returns
    once out is written."""
    box = s.wait_dialog(f"{what} appears", name="messageBox")
    s.check(VERTICAL_LOST in box.get("text", "").replace("\n", "\r\n").replace("\r\r", "\r"),
            f"{what} reads {box.get('text')!r}")
    s.shot(what.replace("the ", "").replace("'s", "").replace(" ", "-"))
    s.click_button("OK", "messageBox")
    s.wait_for(lambda: os.path.exists(out), f"{out} is written", 90)
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    s.shot("saved")


@scenario  # noqa: F821
def deletion_keeps_vertical_metrics(s):
    """Glyph > Delete glyphs on glyph 7 alone (E, the only component of the composite Ecomp) of a font
    with vertical metrics, a GSUB table and a signature: the question names the tables that go
    (DSIG, GSUB), not the vertical metrics, and so does the question before Save as; the saved font
    keeps vhea and vmtx with every other glyph's own entry, gives Ecomp (now simple) the box of its
    points, and passes ots-sanitize."""
    out = os.path.join(s.tmp, "deleted.ttf")
    delete_e(s)
    s.start_save_as(out)
    answer_lost_tables(s, "the save's question", out)
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
    same, box_of_points, tables = font_query(
        "import copy\n"
        "src, out = TTFont(sys.argv[1]), TTFont(sys.argv[2])\n"
        "kept = [n for n in src.getGlyphOrder() if n != 'E']\n"
        "same = 'vmtx' in out and [src['vmtx'][n] for n in kept] == [out['vmtx'][n] for n in out.getGlyphOrder()]\n"
        "g = out['glyf']['Ecomp']; c = copy.deepcopy(g); c.recalcBounds(out['glyf'])\n"
        "print((same, (g.xMin, g.yMin, g.xMax, g.yMax) == (c.xMin, c.yMin, c.xMax, c.yMax) and not g.isComposite(),"
        " sorted(t for t in src.keys() if t not in out)))", VERTICAL, out)
    s.check(same, "the saved vmtx is not the source's less the deleted glyph")
    s.check(box_of_points, "Ecomp is not a simple glyph with the box of its points")
    s.check(tables == ["DSIG", "GSUB"], f"the saved font lacks {tables}")


@scenario  # noqa: F821
def deletion_saved_as_glyph_data_file(s):
    """Glyph 7 (E) deleted as above, then File > Save (.gfs) data of the whole font: its question
    names the tables the file leaves out (DSIG, GSUB) as a save's does. Save as writes the deletion
    directly; the glyph data file, opened again with File > Add (.gfs) data after Close and saved with
    Save as without a question, gives the same font: the same tables, the same character map byte for
    byte, the same vertical metrics."""
    gfs, direct, via = (os.path.join(s.tmp, n) for n in ("deleted.gfs", "direct.ttf", "via.ttf"))
    delete_e(s)
    s.choose("hmFile", "hmSaveglyps_1004")
    s.wait_dialog("the save dialog of glyph data files opens", name="Form_Save")
    s.click_button("IDOk", "Form_Save")
    s.type_into_file_dialog(gfs, "the file dialog of glyph data files")
    answer_lost_tables(s, "the glyph data file's question", gfs)
    s.start_save_as(direct)
    answer_lost_tables(s, "the save's question", direct)
    s.activate("hwindow")
    s.choose("hmFile", "hmClose_1003")
    st = s.wait(lambda st: st if not st["editor"]["fopen"] or s.dialogs(st) else None, "the font closes")
    if s.dialogs(st):
        s.shot("close-question")
        s.click_button("No", "messageBox")
    s.wait_title(lambda t: "Delete Vertical" not in t, "the title names no font")
    s.choose("hmFile", "hmAddglyps_1005")
    s.type_into_file_dialog(gfs, "the open dialog of glyph data files")
    s.wait_title(lambda t: "Delete Vertical" in t, "the glyph data file opens")
    s.check(not s.dialogs(), "opening the glyph data file shows a message")
    s.shot("reopened")
    s.save_as(via)
    s.shot("saved-via")
    r = subprocess.run(["ots-sanitize", via, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the font saved from the glyph data file: {r.stdout}{r.stderr}")
    tables, cmap, vmtx = font_query(
        "a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])\n"
        "print((sorted(a.keys()) == sorted(b.keys()), a.reader['cmap'] == b.reader['cmap'],"
        " a.reader['vmtx'] == b.reader['vmtx']))", direct, via)
    s.check(tables, "the two roads write different tables")
    s.check(cmap, "the two roads write different character maps")
    s.check(vmtx, "the two roads write different vertical metrics")


NESTED = os.path.normpath(os.path.join(FONTS, "fixtures", "delete-nested.ttf"))
DRAWING = os.path.normpath(os.path.join(FONTS, "..", "fontio", "delete_drawing_compare.py"))


@scenario  # noqa: F821
def deletion_keeps_nested_drawing(s):
    """Glyph > Delete glyphs on glyph 7 alone (turned: a moved square turned half round, whose
    square comes after it) of a font whose pair is two copies of it: pair, shown next, draws its two
    squares; the saved pair is a simple glyph of two square contours where the source drew them, and
    every other glyph draws what it drew."""
    out = os.path.join(s.tmp, "deleted.ttf")
    s.start()
    s.activate("hwindow")
    s.open_font(NESTED)
    s.goto_glyph(7)
    s.choose("hmGlyph", "hmDelete_2505")
    d = s.wait_dialog("the Delete glyphs dialog opens", name="form_delete")
    s.fill("D_from", "7", d["name"])
    s.fill("D_to", "7", d["name"])
    s.click_button("OK", d["name"])
    s.wait_dialog("the deletion question appears", name="messageBox")
    s.click_button("Yes", "messageBox")
    s.wait(lambda st: st["editor"]["glyph"] == 7 and not s.dialogs(st), "the glyph before the deleted one shown")
    goto(s, 7)  # pair, which came after turned
    s.wait(lambda st: contours(st) == 2, "pair shows two contours")
    see_glyph(s, "the canvas draws pair's two squares")
    s.shot("pair")
    s.start_save_as(out)
    s.wait_for(lambda: os.path.exists(out), f"{out} is written", 90)
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    composite, count, area = glyph_facts(out, "pair")
    s.check(not composite and count == 2 and abs(area) == 2 * 200 * 200,
            f"the saved pair is composite {composite}, {count} contours, area {area}")
    r = subprocess.run([PYTHON, DRAWING, NESTED, out, "7", "7"], capture_output=True, text=True)
    s.check(r.returncode == 0 and r.stdout.startswith("composites:"), f"glyphs draw otherwise: {r.stdout}{r.stderr}")
