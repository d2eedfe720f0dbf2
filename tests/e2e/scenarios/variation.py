"""Variable fonts: a static font made variable in the Master Outlines window (a weight axis, a
master of one glyph with a moved point, a named instance, an x-height offset at the heaviest
weight), saved, checked by ots-sanitize, fontTools' instancer and hb-view, and opened again."""

import os
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
LYCIAN = os.path.join(FONTS, "NotoSansLycian-Regular.ttf")
PYTHON = "/usr/bin/python3"
GLYPH = 5          # u10281: one contour of ten points
OTHER = "u10280"   # a glyph without a master


def var_rows(s):
    """The rows the Master Outlines window lists, and its row height."""
    w = s.widget("hvarlist", "hvar")
    lines = (w.get("text", "") if w else "").split("\n")
    if not lines or not lines[0].startswith("rowheight="):
        return [], 0
    return lines[1:], int(lines[0].split("=")[1])


def options(s, item):
    """An item of the Master Outlines window's options menu."""
    s.click_button("hvaroptions", "hvar")
    pop = s.wait(lambda st: s._popup_of(st, "hmvaroptions"), "the options menu opens")
    it = next(i for i in pop["items"] if i["name"] == item)
    s.click_rect(it["rect"])


def list_rows(s, window, name="d_list"):
    w = s.widget(name, window)
    return [r["text"] for r in w.get("rows", [])] if w else []


def list_cells(s, window, name="d_list"):
    w = s.widget(name, window)
    return [r.get("cells", [r["text"]]) for r in w.get("rows", [])] if w else []


def click_row(s, window, text, name="d_list"):
    row = s.wait(lambda st: next((r for r in s.widget(name, window).get("rows", []) if r["text"] == text), None),
                 f"row {text} in {window}")
    s.click_rect(row["rect"])
    s.wait(lambda st: next(r for r in s.widget(name, window)["rows"] if r["text"] == text)["selected"],
           f"row {text} selected")


def click_var_row(s, row):
    """Clicks row (1-based) of the Master Outlines list."""
    box = s.widget("hvarlist", "hvar")
    _, height = var_rows(s)
    s.click(box["rect"]["x"] + 20, box["rect"]["y"] + (row - 1) * height + height // 2)


def instance_facts(path):
    code = ("import sys, io\nfrom fontTools.ttLib import TTFont\nfrom fontTools.varLib import instancer\n"
            "f = TTFont(sys.argv[1])\nbase = TTFont(sys.argv[1])\n"
            "i = instancer.instantiateVariableFont(f, {'wght': 900})\n"
            "name = base.getGlyphOrder()[int(sys.argv[2])]\n"
            "print((sorted(base['glyf'][name].getCoordinates(base['glyf'])[0]),"
            " sorted(i['glyf'][name].getCoordinates(i['glyf'])[0]), base['OS/2'].sxHeight, i['OS/2'].sxHeight,"
            " [a.axisTag for a in base['fvar'].axes], [(a.minValue, a.defaultValue, a.maxValue) for a in base['fvar'].axes],"
            " [base['name'].getDebugName(n.subfamilyNameID) for n in base['fvar'].instances],"
            " [n.coordinates['wght'] for n in base['fvar'].instances], name))\n")
    r = subprocess.run([PYTHON, "-c", code, path, str(GLYPH)], capture_output=True, text=True)
    if r.returncode != 0:
        raise AssertionError(f"fontTools could not instance {path}: {r.stderr}")
    return eval(r.stdout)  # noqa: S307 - our own output


def hb_view(font, text_unicodes, variations, out):
    args = ["hb-view", "--font-size=200", "--margin=10", "--background=#ffffff", "--foreground=#000000",
            f"--unicodes={text_unicodes}", "-O", "png", "-o", out, font]
    if variations:
        args.insert(1, f"--variations={variations}")
    subprocess.run(args, check=True, capture_output=True)
    with open(out, "rb") as f:
        return f.read()


@scenario  # noqa: F821 - provided by the runner
def variable_font(s):
    """A weight axis 100-900 (default 400), a master at 900 of one glyph with a moved point, the
    named instance Black at 900 and an x-height offset of 20 at 900: saved, the font passes
    ots-sanitize, fontTools' instance at wght=900 has the moved point and the x-height offset,
    hb-view draws the glyph differently at 900 and the other glyphs alike; reopened, the windows
    show the same axis, master, instance and offset."""
    s.start()
    s.activate("hwindow")
    s.open_font(LYCIAN)
    s.goto_glyph(GLYPH)
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.wait(lambda st: var_rows(s)[0] == ["Default outline"], "the window lists the default outline")
    s.wait(lambda st: s.action("hmVariable_1524")["checked"], "Variable font mode is checked")
    s.shot("master-outlines")

    # Add without an axis: the first step is an axis
    s.click_button("hcb1", "hvar")
    s.answer_box("OK", "the message that an axis comes first")

    # the weight axis
    options(s, "hmAxis_301")
    s.wait_dialog("the axis list opens", name="Form_varaxis")
    s.click_button("d_vadd", "Form_varaxis")
    s.wait_dialog("the Axis dialog opens", name="Form_axis")
    s.set_field("d_axtag", "wght", "Form_axis")
    s.set_field("d_axname", "Weight", "Form_axis")
    s.set_field("d_axmin", "100", "Form_axis")
    s.set_field("d_axmax", "900", "Form_axis")
    s.set_field("d_axdefault", "950", "Form_axis")
    s.shot("axis")
    s.click_button("IDOk", "Form_axis")
    s.answer_box("OK", "the default outside the range is refused")
    s.set_field("d_axdefault", "400", "Form_axis")
    s.click_button("IDOk", "Form_axis")
    s.wait(lambda st: list_rows(s, "Form_varaxis") == ["Weight"], "the axis list shows Weight")
    s.shot("axis-list")
    s.click_button("IDOk", "Form_varaxis")
    s.wait_no_dialog("the axis list closes")

    # a master at 900
    s.click_button("hcb1", "hvar")
    s.wait_dialog("the location dialog opens", name="Form_edittuple")
    s.set_field("d_peak1", "900", "Form_edittuple")
    s.shot("location")
    s.click_button("IDOk", "Form_edittuple")
    s.wait_no_dialog("the location dialog closes")
    s.wait(lambda st: var_rows(s)[0] == ["Default outline", "wght=900"], "the master at 900 is listed")
    click_var_row(s, 2)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"], "the master row is selected")
    st = s.wait_settled()
    ed = st["editor"]
    canvas = ed["canvas"]
    p = next(p for p in ed["points"] if p["on"] and canvas["x"] + 60 < p["sx"] < canvas["x"] + canvas["w"] - 120
             and canvas["y"] + 40 < p["sy"] < canvas["y"] + canvas["h"] - 40)
    key = (p["c"], p["k"])
    dx_px = 40
    # the point lands where the pointer is released, in the units the status bar shows
    want = s.font_units(p["sx"] + dx_px, p["sy"], st)

    def point_of(st):
        return next(q for q in st["editor"]["points"] if (q["c"], q["k"]) == key)

    def at(st):
        return point_of(st)["x"], point_of(st)["y"]
    s.activate("hwindow")
    s.drag(p["sx"], p["sy"], p["sx"] + dx_px, p["sy"], steps=8)
    s.wait(lambda st: at(st) == want, f"the master's point moves to {want}")
    s.shot("master-edited")
    # back to the default outline: the master is stored, the default keeps its point
    click_var_row(s, 1)
    s.wait(lambda st: not s.widget("hcb2", "hvar")["enabled"] and at(st) == (p["x"], p["y"]),
           "the default outline comes back unchanged")
    click_var_row(s, 2)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"] and at(st) == want,
           "the master keeps the moved point")
    s.shot("master-again")

    # the default outline of a glyph with masters opens restricted; the toolbar's Edit restricted
    # lifts the restriction (TT points view) and puts it back
    def restricted_button(st):
        return next(t for t in st["toolbar"] if t["handler"] == "EDIT_RESTRICTED")
    s.check(not restricted_button(s.read_state())["enabled"], "Edit restricted is enabled on a master")
    click_var_row(s, 1)
    st = s.wait(lambda st: st if st["editor"]["editlevel"] == 2 and restricted_button(st)["enabled"] else None,
                "the default outline is restricted and Edit restricted is enabled")
    s.click_rect(restricted_button(st)["rect"])
    s.wait(lambda st: st["editor"]["editlevel"] == 1 and st["editor"]["viewmode"] == 2,
           "editing is unrestricted in the TT points view")
    s.shot("unrestricted")
    s.click_rect(restricted_button(st)["rect"])
    s.wait(lambda st: st["editor"]["editlevel"] == 2, "editing is restricted again")
    click_var_row(s, 2)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"], "the master row is selected again")

    # the named instance Black
    options(s, "hmInstance_302")
    s.wait_dialog("the named instances open", name="Form_varinstance")
    s.wait(lambda st: list_rows(s, "Form_varinstance") == ["Regular (Default)"], "the default instance is listed")
    s.click_button("d_vadd", "Form_varinstance")
    s.wait_dialog("the instance dialog opens", name="Form_editinstance")
    s.set_field("d_viname", "Black", "Form_editinstance")
    s.set_field("d_vipsname", "NotoSansLycian-Black", "Form_editinstance")
    s.set_field("d_vicoord1", "900", "Form_editinstance")
    s.click_button("IDOk", "Form_editinstance")
    s.wait(lambda st: list_rows(s, "Form_varinstance") == ["Regular (Default)", "Black"], "Black is listed")
    s.shot("instances")
    s.click_button("IDOk", "Form_varinstance")
    s.wait_no_dialog("the named instances close")

    # an x-height offset at 900
    options(s, "hmMetrics_303")
    s.wait_dialog("the metrics offsets open", name="Form_varmetrics")
    s.click_button("d_vadd", "Form_varmetrics")
    s.wait_dialog("the location dialog opens", name="Form_edittuple")
    s.set_field("d_peak1", "900", "Form_edittuple")
    s.click_button("IDOk", "Form_edittuple")
    s.wait(lambda st: list_rows(s, "Form_varmetrics") == ["-"], "the region is listed")
    click_row(s, "Form_varmetrics", "-")
    s.click_button("d_vmetrics", "Form_varmetrics")
    s.wait_dialog("the metrics dialog opens at the region", name="form_metrics")
    s.wait(lambda st: s.widget("d_x", "form_metrics")["text"] == "536", "the region starts at the font's x-height")
    s.set_field("d_x", "556", "form_metrics")
    s.click_button("OK", "form_metrics")
    s.wait(lambda st: list_cells(s, "Form_varmetrics") == [["-", "wght=900", "xhgt=20 "]],
           "the region lists xhgt=20")
    s.shot("metrics-offsets")
    s.click_button("IDOk", "Form_varmetrics")
    s.wait_no_dialog("the metrics offsets close")

    # the viewer at Black
    options(s, "hmViewer_304")
    s.wait_dialog("the variation viewer opens", name="Form_selectcoords")
    s.shot("viewer")
    s.click_button("IDOk", "Form_selectcoords")
    s.wait_no_dialog("the viewer closes")

    # the full-font preview's options choose a location with the same selector
    s.activate("hwindow")
    s.choose("hmFont", "hmFFpreview_970")
    s.wait_dialog("the full-font preview opens", name="ffpreview")
    s.click_button("boptions", "ffpreview")
    s.wait_dialog("the preview options open", name="dlg_ffpreview")
    if not s.widget("D_TTvariation", "dlg_ffpreview")["checked"]:
        s.click_button("D_TTvariation", "dlg_ffpreview")
    s.wait(lambda st: s.widget("D_TTselinstance", "dlg_ffpreview")["enabled"], "Select is enabled")
    s.click_button("D_TTselinstance", "dlg_ffpreview")
    d = s.wait_dialog("the location selector opens", name="Form_selectcoords")
    s.check(d["title"] == "Select Location", f"the selector's title is {d['title']!r}")
    s.check(s.widget("IDCancel", "Form_selectcoords") is not None, "the selector has no Cancel button")
    s.set_field("d_vcoord1", "700", "Form_selectcoords")
    s.shot("selector")
    s.click_button("IDOk", "Form_selectcoords")
    s.wait(lambda st: not any(w["name"] in ("Form_selectcoords", "dlg_ffpreview") for w in st["windows"]),
           "the selector and the options close")
    s.click_button("boptions", "ffpreview")
    s.wait_dialog("the preview options open again", name="dlg_ffpreview")
    s.wait(lambda st: s.widget("D_TTinstance", "dlg_ffpreview")["text"] == "wght=700",
           "the options name the chosen location")
    s.key("Escape")
    s.wait(lambda st: not any(w["name"] == "dlg_ffpreview" for w in st["windows"]), "the options close")
    s.key("Escape")
    s.wait_no_dialog("the full-font preview closes")

    out = os.path.join(s.tmp, "lycian-var.ttf")
    s.save_as(out)
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
    base, heavy, xh, xh900, tags, ranges, names, coords, name = instance_facts(out)
    s.check(tags == ["wght"] and ranges == [(100, 400, 900)], f"fvar axes {tags} {ranges}")
    s.check(names == ["Regular", "Black"] and coords == [400, 900], f"fvar instances {names} at {coords}")
    s.check(xh == 536 and xh900 == 556, f"x-height {xh} by default and {xh900} at wght=900, expected 536 and 556")
    moved = sorted(set(heavy) - set(base))
    gone = sorted(set(base) - set(heavy))
    s.check(gone == [(p["x"], p["y"])] and moved == [want],
            f"at wght=900 {name} differs from the default by {gone} -> {moved}, expected "
            f"({p['x']}, {p['y']}) -> {want}")
    code = "U+%04X" % 0x10281
    s.check(hb_view(out, code, None, os.path.join(s.tmp, "a.png")) !=
            hb_view(out, code, "wght=900", os.path.join(s.tmp, "b.png")),
            "hb-view draws the glyph with a master alike at wght=900 and by default")
    other = "U+%04X" % 0x10280
    s.check(hb_view(out, other, None, os.path.join(s.tmp, "c.png")) ==
            hb_view(out, other, "wght=900", os.path.join(s.tmp, "d.png")),
            f"hb-view draws {OTHER}, which has no master, differently at wght=900")

    # reopened: the same axis, master, instance and offset
    s.open_font(out, same_title=True)
    s.goto_glyph(GLYPH)
    if not s.action("hmVariable_1524")["checked"]:
        s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window is shown")
    s.wait(lambda st: var_rows(s)[0] == ["Default outline", "wght=900"], "the reopened glyph lists its master")
    click_var_row(s, 2)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"] and at(st) == want,
           "the reopened master has the moved point")
    s.shot("reopened")
    options(s, "hmAxis_301")
    s.wait_dialog("the axis list opens", name="Form_varaxis")
    s.wait(lambda st: list_rows(s, "Form_varaxis") == ["Weight"], "the reopened font has the Weight axis")
    s.click_button("IDOk", "Form_varaxis")
    s.wait_no_dialog("the axis list closes")
    options(s, "hmInstance_302")
    s.wait_dialog("the named instances open", name="Form_varinstance")
    s.wait(lambda st: list_rows(s, "Form_varinstance") == ["Regular (Default)", "Black"],
           "the reopened font has the instance Black")
    s.click_button("IDOk", "Form_varinstance")
    s.wait_no_dialog("the named instances close")
    options(s, "hmMetrics_303")
    s.wait_dialog("the metrics offsets open", name="Form_varmetrics")
    s.wait(lambda st: list_cells(s, "Form_varmetrics") == [["-", "wght=900", "xhgt=20 "]],
           "the reopened font has the x-height offset at 900")
    s.shot("reopened-metrics")
    s.click_button("IDOk", "Form_varmetrics")
    s.wait_no_dialog("the metrics offsets close")


INTER = os.path.join(FONTS, "Inter-roman.var.ttf")


def ink_mask(gray, w, h):
    """The dark pixels of a grey picture (bytes, rows from the top) cropped to their bounding box:
    (width, height, set of (x, y) from the box's corner)."""
    pts = [(x, y) for y in range(h) for x in range(w) if gray[y * w + x] < 128]
    if not pts:
        return 0, 0, set()
    x0, y0 = min(p[0] for p in pts), min(p[1] for p in pts)
    x1, y1 = max(p[0] for p in pts), max(p[1] for p in pts)
    return x1 - x0 + 1, y1 - y0 + 1, {(x - x0, y - y0) for x, y in pts}


def hb_view_gray(font, unicodes, variations, out, scale=1.0):
    """hb-view's picture at the viewer's 100 pixels, in screen pixels (the interface's scale)."""
    subprocess.run(["hb-view", f"--variations={variations}", f"--font-size={100 * scale:g}", "--margin=4",
                    "--background=#ffffff", "--foreground=#000000", f"--unicodes={unicodes}", "-O", "png",
                    "-o", out, font], check=True, capture_output=True)
    size = subprocess.run(["identify", "-format", "%w %h", out], check=True, capture_output=True, text=True).stdout
    w, h = map(int, size.split())
    gray = subprocess.run(["convert", out, "-colorspace", "Gray", "-depth", "8", "gray:-"], check=True,
                          capture_output=True).stdout
    return gray, w, h


@scenario  # noqa: F821 - provided by the runner
def variation_viewer(s):
    """The variation viewer draws Inter's A at three weights as hb-view draws it at the same
    locations: the ink's box within two pixels, and nine in ten of the ink pixels shared."""
    s.start()
    s.activate("hwindow")
    s.open_font(INTER)
    s.goto_glyph(2)  # A
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    options(s, "hmViewer_304")
    s.wait_dialog("the variation viewer opens", name="Form_selectcoords")
    s.check(s.widget("IDCancel", "Form_selectcoords") is None, "the viewer shows a Cancel button")
    s.check(s.widget("IDOk", "Form_selectcoords")["text"] == "Close", "the viewer's button is not Close")
    for weight in ("100", "650", "900"):
        s.set_field("d_vcoord1", weight, "Form_selectcoords")
        s.wait_settled()
        view = s.widget("d_vview", "Form_selectcoords")["rect"]
        inner = {"x": view["x"] + 2, "y": view["y"] + 2, "w": view["w"] - 4, "h": view["h"] - 4}
        s.shot(f"viewer-{weight}")
        ours = ink_mask(bytes((r + g + b) // 3 for row in s.grab(inner) for r, g, b in row), inner["w"], inner["h"])
        gray, w, h = hb_view_gray(INTER, "U+0041", f"wght={weight}", os.path.join(s.tmp, f"hb-{weight}.png"),
                                  s.read_state().get("scale", 1.0))
        theirs = ink_mask(gray, w, h)
        s.check(abs(ours[0] - theirs[0]) <= 2 and abs(ours[1] - theirs[1]) <= 2,
                f"at wght={weight} the viewer's ink is {ours[0]}x{ours[1]} px, hb-view's {theirs[0]}x{theirs[1]}")
        shared = len(ours[2] & theirs[2]) / max(1, len(ours[2] | theirs[2]))
        print(f"  wght={weight}: viewer {ours[0]}x{ours[1]} px, hb-view {theirs[0]}x{theirs[1]} px, "
              f"{shared:.1%} of the ink shared", flush=True)
        s.check(shared >= 0.9, f"at wght={weight} the viewer and hb-view share {shared:.0%} of their ink pixels")
    s.click_button("IDOk", "Form_selectcoords")
    s.wait_no_dialog("the viewer closes")


VAR2 = os.path.join(FONTS, "var-2axes.ttf")


@scenario  # noqa: F821 - provided by the runner
def glyph_info_masters_and_instances(s):
    """Glyph > Information on a glyph with variation masters counts them and the glyph's points
    as fontTools reads them (gvar's variations of O and glyf's points), its total of points the
    same, and in the variable font mode the same again; File > Save (.gfs) data offers a single
    named instance of the variable font, the instances listed by their names, and the file
    proposed for one carries its name."""
    from zelkdriver import font_query
    index, masters, points, names = font_query(
        "f = TTFont(sys.argv[1]); g = f['glyf']\n"
        "print((f.getGlyphOrder().index('O'), len(f['gvar'].variations['O']), len(g['O'].getCoordinates(g)[0]),"
        " [f['name'].getDebugName(i.subfamilyNameID) for i in f['fvar'].instances]))", VAR2)
    s.start()
    s.activate("hwindow")
    s.open_font(VAR2)
    s.goto_glyph(index)
    for mode in ("", "-variable-mode"):
        if mode:
            s.activate("hwindow")
            s.choose("hmView", "hmVariable_1524")
            s.placed("hvar", "the Master Outlines window opens")
            s.wait(lambda st: s.action("hmVariable_1524")["checked"], "Variable font mode is checked")
            s.activate("hwindow")
        s.choose("hmGlyph", "hmInfo_2508")
        s.wait_dialog("the glyph report opens", name="form_info")
        text = s.widget("D_info", "form_info").get("text", "")
        s.shot("glyph-report" + mode)
        for line in (f"Number of Master Outlines: {masters}", f"Total points: {points}", f"Number of points: {points}"):
            s.check(line in text.splitlines(), f"the report{mode} lacks {line!r}:\n{text}")
        s.key("Escape")
        s.wait_no_dialog("the report closes")

    s.activate("hwindow")
    s.choose("hmFile", "hmSaveglyps_1004")
    s.wait_dialog("the save dialog of glyph data files opens", name="Form_Save")
    s.check(s.widget("d_rangeinstance", "Form_Save")["enabled"], "a single instance cannot be chosen")
    s.click_button("d_rangeinstance", "Form_Save")
    st = s.wait(lambda st: st if s.widget("d_selinstance", "Form_Save")["enabled"] else None,
                "the instance list is enabled")
    s.check(s.widget("d_selinstance", "Form_Save").get("text") == names[0],
            f"the instance list starts with {s.widget('d_selinstance', 'Form_Save').get('text')!r}, not {names[0]!r}")
    items = s.widget("d_selinstance", "Form_Save").get("items")
    s.check(items == names, f"the instances listed are {items}, fontTools reads {names}")
    s.shot("instance-chosen")
    s.click_button("IDOk", "Form_Save")
    d = s.wait_dialog("the file dialog for the instance opens", name="QFileDialog")
    name = s.wait(lambda st: next((w.get("text") for w in st["widgets"] if w["name"] == "fileNameEdit"
                                   and w["window"] == d["name"]), None), "the proposed file name")
    s.check(f"_[{names[0]}]" in name, f"the proposed file {name!r} does not name the instance {names[0]!r}")
    s.key("Escape")
    s.wait_no_dialog("the file dialog closes")


VAR_LAYOUT = os.path.join(FONTS, "fixtures", "var-layout.ttf")


def hb_shape(path, text, variations=None):
    """hb-shape's glyph names and advances of text (names, not glyph ids, which a new glyph order
    may change)."""
    args = ["hb-shape", "--no-clusters", path, text] + ([f"--variations={variations}"] if variations else [])
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout.strip()


@scenario  # noqa: F821
def instance_export_to_ttf(s):
    """File > Save (.gfs) data on a variable font with named instances offers "Generate a single
    Instance of a variable font" with the instances listed; the Bold instance chosen is written as
    a glyph data file. Close then asks nothing (the export changed nothing in the variable font),
    File > Add (.gfs) data opens the instance as a font of its own, which offers no instance any
    more, and File > Save as writes it as a static .ttf: ots-sanitize passes, no fvar, gvar or HVAR
    is left, the full name is the family's Bold and the weight class 700, every glyph's outline and
    advance and the ligature caret are those of fontTools' instance at wght=700, and hb-shape of
    "hn fi" gives the glyphs and advances of the source at wght=700 (the feature variations' h.alt
    and n.alt, the ligature)."""
    from zelkdriver import font_query
    names = font_query("f = TTFont(sys.argv[1])\n"
                       "print([f['name'].getDebugName(i.subfamilyNameID) for i in f['fvar'].instances])", VAR_LAYOUT)
    s.check("Bold" in names, f"the fixture's instances are {names}")
    folder = os.path.join(s.tmp, "instance")
    os.makedirs(folder)
    gfs = os.path.join(folder, "var-layout-bold.gfs")
    ttf = os.path.join(folder, "var-layout-bold.ttf")
    s.start()
    s.activate("hwindow")
    s.open_font(VAR_LAYOUT)

    # the instance chosen in the save dialog of glyph data files
    s.choose("hmFile", "hmSaveglyps_1004")
    s.wait_dialog("the save dialog of glyph data files opens", name="Form_Save")
    s.check(s.widget("d_rangeinstance", "Form_Save")["enabled"], "a single instance cannot be chosen")
    items = s.widget("d_selinstance", "Form_Save").get("items")
    s.check(items == names, f"the instances listed are {items}, fontTools reads {names}")
    s.click_button("d_rangeinstance", "Form_Save")
    s.wait(lambda st: s.widget("d_selinstance", "Form_Save")["enabled"], "the instance list is enabled")
    combo = s.widget("d_selinstance", "Form_Save")
    s.click_rect(combo["rect"])
    s.wait(lambda st: any(w["kind"] == "popup" for w in st["windows"]), "the instance list opens")
    s.key(*["Down"] * (names.index("Bold") - names.index(combo["text"])))
    s.key("Return")
    s.wait(lambda st: s.widget("d_selinstance", "Form_Save")["text"] == "Bold"
           and not any(w["kind"] == "popup" for w in st["windows"]), "Bold is chosen")
    s.shot("bold-chosen")
    s.click_button("IDOk", "Form_Save")
    s.type_into_file_dialog(gfs, "the file dialog of the instance")
    s.wait_for(lambda: os.path.exists(gfs), f"{gfs} is written", 90)
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the instance is saved")

    # the variable font closed (the export changed nothing in it: Close asks nothing), the
    # instance's glyph data file opens as a font of its own
    s.activate("hwindow")
    s.choose("hmFile", "hmClose_1003")
    s.wait(lambda st: not st["editor"]["fopen"] or s.dialogs(st), "the font closes")
    s.check(not s.dialogs(), "Close asks to save the variable font after an instance was exported")
    s.choose("hmFile", "hmAddglyps_1005")
    s.type_into_file_dialog(gfs, "the open dialog of glyph data files")
    s.wait(lambda st: st["editor"]["fopen"] and not s.dialogs(st)
           and not any(w["name"] == "progressWindow" for w in st["windows"]), "the instance opens", timeout=90)
    s.wait_title(lambda t: t.endswith("Fixture Var Layout Bold"), "the title names the instance")
    s.shot("instance-open")
    # a static font now: no instance is offered
    s.activate("hwindow")
    s.choose("hmFile", "hmSaveglyps_1004")
    s.wait_dialog("the save dialog of glyph data files opens on the instance", name="Form_Save")
    s.check(not s.widget("d_rangeinstance", "Form_Save")["enabled"], "the static instance offers an instance")
    s.check(not s.widget("d_selinstance", "Form_Save").get("items"),
            f"the static instance lists {s.widget('d_selinstance', 'Form_Save').get('items')}")
    s.shot("no-instance-offered")
    s.click_button("IDCancel", "Form_Save")
    s.wait_no_dialog("the save dialog closes")
    s.save_as(ttf)

    r = subprocess.run(["ots-sanitize", ttf, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved instance: {r.stdout}{r.stderr}")
    tables, full, weight = font_query("f = TTFont(sys.argv[1])\n"
                                      "print((sorted(f.keys()), f['name'].getDebugName(4), f['OS/2'].usWeightClass))", ttf)
    s.check(not {"fvar", "gvar", "HVAR"} & set(tables), f"the saved instance keeps variation tables: {tables}")
    s.check(full == "Fixture Var Layout Bold", f"the saved instance's full name is {full!r}")
    s.check(weight == 700, f"the saved instance's weight class is {weight}")
    # every glyph's outline and advance, and the ligature caret, as fontTools' instancer makes them
    ours, theirs = (font_query(
        "from fontTools.varLib import instancer\n"
        "f = TTFont(sys.argv[1])\n"
        "if 'fvar' in f: f = instancer.instantiateVariableFont(f, {'wght': 700})\n"
        "g = f['glyf']\n"
        "carets = {n: [c.Coordinate for c in l.CaretValue] for n, l in zip("
        "f['GDEF'].table.LigCaretList.Coverage.glyphs, f['GDEF'].table.LigCaretList.LigGlyph)}\n"
        "print(({n: (f['hmtx'][n][0], [(round(x), round(y)) for x, y in g[n].getCoordinates(g)[0]])"
        " for n in f.getGlyphOrder()}, carets))", path) for path in (ttf, VAR_LAYOUT))
    s.check(ours[0].keys() == theirs[0].keys(), f"the saved glyphs are {sorted(ours[0])}, the source's {sorted(theirs[0])}")
    for glyph, (advance, points) in theirs[0].items():
        got = ours[0][glyph]
        s.check(got[0] == advance and len(got[1]) == len(points)
                and all(abs(a - c) <= 1 and abs(b - d) <= 1 for (a, b), (c, d) in zip(got[1], points)),
                f"{glyph} saved as {got}, fontTools' instance at wght=700 {advance, points}")
    s.check(ours[1] == theirs[1], f"the saved ligature carets are {ours[1]}, at wght=700 {theirs[1]}")
    print(f"  carets: saved {ours[1]}, instancer {theirs[1]}", flush=True)
    ours, theirs = hb_shape(ttf, "hn fi"), hb_shape(VAR_LAYOUT, "hn fi", "wght=700")
    print(f"  saved: {ours}; source at wght=700: {theirs}", flush=True)
    s.check(ours == theirs, f"hb-shape of the saved instance gives {ours}, of the source at wght=700 {theirs}")



@scenario  # noqa: F821
def instance_export_refused_names_glyph(s):
    """A variable font whose composites nest seven deep, four copies at each level: nest3 draws out
    1,024 triangles, more contours than an outline holds. File > Save (.gfs) data with its Bold
    instance chosen is refused in a box captioned "Could not save file" that names the glyph and
    the limit, as a save of the font as .otf names them, and writes nothing; the font stays open
    and unchanged (Close asks nothing)."""
    font = os.path.join(FONTS, "fixtures", "var-nested.ttf")
    folder = os.path.join(s.tmp, "instance")
    os.makedirs(folder)
    gfs = os.path.join(folder, "nested-bold.gfs")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    s.choose("hmFile", "hmSaveglyps_1004")
    s.wait_dialog("the save dialog of glyph data files opens", name="Form_Save")
    s.click_button("d_rangeinstance", "Form_Save")
    s.wait(lambda st: s.widget("d_selinstance", "Form_Save")["enabled"], "the instance list is enabled")
    combo = s.widget("d_selinstance", "Form_Save")
    names = combo.get("items")
    s.check(names == ["Regular", "Bold"], f"the instances listed are {names}")
    s.click_rect(combo["rect"])
    s.wait(lambda st: any(w["kind"] == "popup" for w in st["windows"]), "the instance list opens")
    s.key(*["Down"] * (names.index("Bold") - names.index(combo["text"])))
    s.key("Return")
    s.wait(lambda st: s.widget("d_selinstance", "Form_Save")["text"] == "Bold"
           and not any(w["kind"] == "popup" for w in st["windows"]), "Bold is chosen")
    s.click_button("IDOk", "Form_Save")
    s.type_into_file_dialog(gfs, "the file dialog of the instance")
    box = s.wait_dialog("the export's message", name="messageBox")
    text = box.get("text", "")
    want = ("Could not save file: glyph #7 (nest3) cannot be drawn out into an outline of the instance: with its "
            "components it needs more than the 16000 points (implied ones counted) or 1000 contours an outline can "
            "have.\n" + gfs)
    s.check(text == want, f"the export's message says {text!r}")
    s.check(box["title"] == "Could not save file", f"the caption is {box['title']!r}")
    s.shot("refused")
    s.answer_box("OK", "the export's message")
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the refused export ends without another message")
    s.check(os.listdir(folder) == [], f"the folder holds {os.listdir(folder)}")
    s.activate("hwindow")
    s.choose("hmFile", "hmClose_1003")
    s.wait(lambda st: not st["editor"]["fopen"] or s.dialogs(st), "the font closes")
    s.check(not s.dialogs(), "Close asks to save the variable font after a refused export")


# Every glyph's variations as a renderer applies them (deltas a tuple leaves out inferred from
# their neighbours), and every glyph's default points.
GLYPH_VARIATIONS = (
    "f = TTFont(sys.argv[1]); glyf, gvar = f['glyf'], f['gvar']\n"
    "out = {}\n"
    "for name in f.getGlyphOrder():\n"
    "    coords, controls = glyf._getCoordinatesAndControls(name, f['hmtx'].metrics)\n"
    "    seen = []\n"
    "    for v in gvar.variations.get(name, []):\n"
    "        if None in v.coordinates:\n"
    "            v.calcInferredDeltas(coords, controls.endPts)\n"
    "        seen.append((sorted(v.axes.items()), [tuple(round(c) for c in p) for p in v.coordinates]))\n"
    "    out[name] = (seen, [tuple(p) for p in coords])\n"
    "print(out)\n")


@scenario  # noqa: F821 - provided by the runner
def clear_all_masters(s):
    """At the default outline of O (seven masters) the Glyph menu offers "Clear all master
    outlines"; the toolbar's erase button asks "Erase all Master Outlines from this variable
    glyph?" and Cancel keeps every master; Ctrl+M asks again and OK removes them: the Master
    Outlines window lists the default outline alone, the canvas shows the same points, the
    command is "Clear glyph" again. Saved, O has no variation data left and its points are the
    source's; every other glyph keeps exactly the variations it had."""
    from zelkdriver import font_query
    source = font_query(GLYPH_VARIATIONS, VAR2)
    order = font_query("print(TTFont(sys.argv[1]).getGlyphOrder())", VAR2)
    index = order.index("O")
    s.check(len(source["O"][0]) == 7, f"the fixture's O has {len(source['O'][0])} masters")
    s.start()
    s.activate("hwindow")
    s.open_font(VAR2)
    s.goto_glyph(index)
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.wait(lambda st: len(var_rows(s)[0]) == 8, "the window lists the default outline and seven masters")
    s.activate("hwindow")
    item = s.wait(lambda st: s.action("hmClearglyph_2503"), "the Glyph menu's clear item")
    s.check(item["enabled"] and item["text"] == "Clear all master outlines",
            f"at the default outline the clear item is {item}")
    points = sorted((p["x"], p["y"]) for p in s.editor()["points"])
    s.shot("masters")

    question = ("Erase all Master Outlines from this variable glyph?\n\rNote: Default outline will remain "
                "untouched.\n\rThis operation cannot be reversed or undone.")

    def asked(what):
        box = s.wait_dialog(what, name="messageBox")
        s.check(box.get("title") == "Clear glyph", f"the question's caption is {box.get('title')!r}")
        s.check(box.get("text", "").replace("\r", "").split("\n") == question.replace("\r", "").split("\n"),
                f"the question reads {box.get('text')!r}")

    erase = next(t for t in s.read_state()["toolbar"] if t.get("handler") == "CLEARGLYPH")
    s.click_rect(erase["rect"])
    asked("the toolbar's erase button asks")
    s.shot("asked-by-toolbar")
    s.answer_box("Cancel", "the question")
    s.wait_no_dialog("the question closes")
    s.wait(lambda st: len(var_rows(s)[0]) == 8, "Cancel keeps every master")
    s.activate("hwindow")
    s.key("ctrl+m")
    asked("Ctrl+M asks")
    s.answer_box("OK", "the question")
    s.wait_no_dialog("the question closes")
    s.wait(lambda st: var_rows(s)[0] == ["Default outline"], "the Master Outlines window lists the default alone")
    s.wait(lambda st: s.action("hmClearglyph_2503")["text"] == "Clear glyph", "the clear item is Clear glyph again")
    st = s.wait_settled()
    s.check(sorted((p["x"], p["y"]) for p in st["editor"]["points"]) == points,
            "the canvas does not show the default outline's points")
    s.shot("masters-cleared")

    out = os.path.join(s.tmp, "cleared.ttf")
    s.save_as(out)
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
    saved = font_query(GLYPH_VARIATIONS, out)
    s.check(saved["O"] == ([], source["O"][1]), f"O is saved with {len(saved['O'][0])} masters, points "
            f"{saved['O'][1]} (source {source['O'][1]})")
    changed = [g for g in order if g != "O" and saved[g] != source[g]]
    s.check(not changed, f"the variations of {changed} changed")
