"""Colour glyphs: the colour layers window of a layered font (a layer added through the add-layer
dialog, its palette entry given a new colour in the palette dialog, two layers reordered), the
saved font's COLR and CPAL tables and FreeType's drawing of the glyph, the preview strip drawing
colour glyphs in colour, and a conversion to bitmap strikes under the progress window that leaves
every window usable."""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys

import zelkdriver

sys.path.insert(0, os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "colour")))
import picture_check  # noqa: E402

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
NEW_GREEN = (10, 200, 30)


def colr_layers(path):
    """COLR layers of glyph A and CPAL palette 0, as fontTools reads them."""
    return zelkdriver.font_query(
        "f = TTFont(sys.argv[1])\n"
        "print(([(l.name, l.colorID) for l in f['COLR'].ColorLayers['A']],"
        " [(c.red, c.green, c.blue, c.alpha) for c in f['CPAL'].palettes[0]]))", path)


def freetype_colours(path, glyph, ppem=100):
    """The opaque colours of FreeType's colour drawing of a glyph, with their pixel counts."""
    ft = ctypes.CDLL(ctypes.util.find_library("freetype"))
    lib, face = ctypes.c_void_p(), ctypes.POINTER(picture_check._Face)()  # the face record as FreeType lays it out
    ft.FT_Init_FreeType(ctypes.byref(lib))
    try:
        if ft.FT_New_Face(lib, path.encode(), 0, ctypes.byref(face)):
            return {}
        ft.FT_Set_Pixel_Sizes(face, 0, ppem)
        if ft.FT_Load_Glyph(face, glyph, 1 << 20):  # FT_LOAD_COLOR
            return {}
        slot = face.contents.glyph
        if slot.contents.format != 0x62697473:  # not a bitmap yet
            ft.FT_Render_Glyph(slot, 0)
        b = slot.contents.bitmap
        out = {}
        if b.pixel_mode != 7:  # BGRA
            return out
        for y in range(b.rows):
            for x in range(b.width):
                i = y * b.pitch + x * 4
                if b.buffer[i + 3] == 255:
                    c = (b.buffer[i + 2], b.buffer[i + 1], b.buffer[i])
                    out[c] = out.get(c, 0) + 1
        ft.FT_Done_Face(face)
        return out
    finally:
        ft.FT_Done_FreeType(lib)


def ots(s, path):
    r = subprocess.run(["ots-sanitize", path], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects {path}: {r.stdout}{r.stderr}")


def rows(s, name="hlayerlist"):
    return s.widget(name).get("rows", [])


def row_titles(st):
    w = next((w for w in st["widgets"] if w["name"] == "hlayerlist"), None)
    return [r["text"] for r in (w or {}).get("rows", [])]


def near(p, colour, tol=12):
    return all(abs(a - b) <= tol for a, b in zip(p, colour))


def count(pixels, colour, tol=12):
    return sum(1 for row in pixels for p in row if near(p, colour, tol))


def count_visible(s, canvas, colour, tol=12):
    """How many pixels of the canvas have the colour where no floating window covers it (the
    layers window, the palette and the map window may lie over the canvas on a small screen)."""
    frames = [w["frame"] for w in s.read_state()["windows"] if w["name"] != "hwindow"]
    n = 0
    for j, row in enumerate(s.grab(canvas)):
        y = canvas["y"] + j
        over = [(f["x"], f["x"] + f["w"]) for f in frames if f["y"] <= y < f["y"] + f["h"]]
        for i, p in enumerate(row):
            x = canvas["x"] + i
            if near(p, colour, tol) and not any(a <= x < b for a, b in over):
                n += 1
    return n


@scenario  # noqa: F821 - provided by the runner
def colour_layers(s):
    """View > Colour font mode on glyph A of a layered font: Add an existing glyph as a layer, give
    it palette entry 1 recoloured in the palette dialog, move it down one place, save: ttx shows the
    new layer order and colour, FreeType draws the new green; the preview strip is in colour."""
    path = os.path.join(s.tmp, "colr.ttf")
    shutil.copy(os.path.join(FONTS, "colr-v0.ttf"), path)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    s.goto_glyph(1)
    s.choose("hmView", "hmColour_1520")
    s.placed("hlayers", "the colour layers window opens")
    s.wait(lambda st: row_titles(st)[:4] == ["Base glyph", "Composite", "Layer #2 (top)", "Layer #1"],
           "the window lists the base glyph, the composite and A's two layers")
    s.shot("layers")

    # Add: an existing glyph (l_bar, glyph 7) becomes the top layer
    s.click_button("Add", "hlayers")
    s.wait_dialog("the add-layer dialog opens", name="form_layer")
    s.click_rect(s.widget("dc_ext")["rect"])
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "dc_glyph")["enabled"], "the glyph field is on")
    s.click_rect(s.widget("dc_glyph")["rect"])
    s.type("7")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "dc_glyph").get("text") == "7", "7 typed")
    s.click_button("OK", "form_layer")
    s.wait_no_dialog("the add-layer dialog closes")
    s.wait(lambda st: len(row_titles(st)) == 5 and row_titles(st)[2] == "Layer #3 (top)", "three layers are listed")
    s.shot("layer-added")

    # Colour: the new layer (selected) takes palette entry 1, recoloured green in the dialog
    top = rows(s)[2]
    s.click_rect(top["rect"])
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "hlayerlist")["rows"][2]["selected"],
           "the new layer's row is selected")
    s.click_button("Colour", "hlayers")
    s.wait_dialog("the palette dialog opens", name="form_palette")
    entry = s.wait(lambda st: next((r for r in next(w for w in st["widgets"] if w["name"] == "h_palettelist")
                                    .get("rows", []) if r["text"] == "Index 1"), None), "entry 1 is listed")
    s.click_rect(entry["rect"])
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "dc_ered").get("text") == "26",
           "entry 1's colour is shown (26, 76, 230)")
    for field, value in zip(("dc_ered", "dc_egreen", "dc_eblue"), NEW_GREEN):
        s.click_rect(s.widget(field)["rect"], double=True)
        s.key("ctrl+a")
        s.type(str(value))
        s.wait(lambda st, f=field, v=value: next(w for w in st["widgets"] if w["name"] == f).get("text") == str(v),
               f"{field} reads {value}")
    sample = s.widget("h_palettelist")["rect"]
    s.wait_for(lambda: count(s.grab(sample), NEW_GREEN) >= 100, "the entry's swatch turns green")
    s.shot("palette")
    s.click_button("Select", "form_palette")
    s.wait_no_dialog("the palette dialog closes")
    s.wait_for(lambda: count(s.grab(s.widget("hlayerlist")["rect"]), NEW_GREEN) >= 200,
               "the layer thumbnails draw the new green")

    # Move down: the new layer goes below l_front
    top = rows(s)[2]
    s.click(top["rect"]["x"] + 40, top["rect"]["y"] + 30, button=3)
    pop = s.wait(lambda st: s._popup_of(st, "hmLayer"), "the layer menu opens")
    s.click_rect(next(i for i in pop["items"] if i["name"] == "hmLayer_206")["rect"])
    s.wait(lambda st: not st["popups"] and next(w for w in st["widgets"] if w["name"] == "hlayerlist")["rows"][3]["selected"],
           "the moved layer's row (now the second) is selected")
    s.shot("reordered")

    # the canvas paints the layers in (pale) palette colours where no floating window covers it
    canvas = s.editor()["canvas"]
    pale = tuple(c // 3 + 169 for c in NEW_GREEN)
    s.wait_for(lambda: count_visible(s, canvas, pale, 6) > 200, "the canvas shows the green layer")

    out = os.path.join(s.tmp, "saved.ttf")
    s.save_as(out)
    ots(s, out)
    layers, palette = colr_layers(out)
    s.check(layers == [("l_back", 0), ("l_bar", 1), ("l_front", 1)], f"COLR layers of A: {layers}")
    s.check(palette[1] == NEW_GREEN + (255,), f"CPAL entry 1: {palette[1]}")
    colours = freetype_colours(out, 1)
    s.check(colours.get(NEW_GREEN, 0) > 1000, f"FreeType draws A without the new green: {sorted(colours.items())[:5]}")

    # the preview strip draws the colour glyphs A, B and C of its sample text in colour
    s.choose("hmView", "hmGlyphPreview_1510")
    s.wait(lambda st: any(w["name"] == "PreviewPanel" for w in st["windows"]), "the preview panel shows")
    s.preview_menu("PreviewPanel", "hpvString")
    strip = s.preview_strip(s.window("PreviewPanel"))
    s.wait_for(lambda: count(s.grab(strip), NEW_GREEN, 20) > 30 and count(s.grab(strip), (230, 26, 26), 20) > 30,
               "the preview strip draws A's green and C's red layers")
    s.shot("preview-strip")

    # every window stays usable: the layers window closes with colour font mode
    s.choose("hmView", "hmColour_1520")
    s.wait(lambda st: not any(w["name"] == "hlayers" for w in st["windows"]), "the colour layers window closes")


def convert_to(s, radio, strikes=None):
    """Global > Colour font conversion to the kind of radio, with a strike list for strikes;
    the question answered Yes; waits until the run under the progress window has ended."""
    s.choose("hmGlobal", "hmConversion_4306")
    s.wait_dialog("the conversion dialog opens", name="form_colconvert")
    s.click_rect(s.widget(radio)["rect"])
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == radio).get("checked"), f"{radio} is chosen")
    if strikes is not None:
        s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_cstrikes")["enabled"], "the strike list is on")
        s.click_rect(s.widget("d_cstrikes")["rect"], double=True)
        s.key("ctrl+a")
        s.type(strikes)
        s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_cstrikes").get("text") == strikes,
               "the strikes are typed")
    s.shot("conversion-dialog")
    s.click_button("OK", "form_colconvert")
    s.answer_box("Yes", "the conversion cannot be undone")
    # the run ends without another message box (a message that names what it could not convert
    # would be one, once)
    st = s.wait(lambda st: st if any(w["name"] == "messageBox" for w in st["windows"]) or (
        not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"])) else None,
        "the conversion ends")
    box = next((w for w in st["windows"] if w["name"] == "messageBox"), None)
    s.check(box is None, f"the conversion puts up a message box: {box and box.get('text')}")


@scenario  # noqa: F821 - provided by the runner
def colour_conversion(s):
    """Global > Colour font conversion of a layered font to SVG documents (the colour layers window
    and the preview strip draw them in colour), then to bitmap strikes 64 and 128: after each run
    under the progress window the menus, the map window and the tool palette answer again; the
    colour layers window lists the strikes with their images and makes a new one; the saved font's
    strikes are drawn by FreeType in the layers' colours."""
    path = os.path.join(s.tmp, "colr.ttf")
    shutil.copy(os.path.join(FONTS, "colr-v0.ttf"), path)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    convert_to(s, "d_csvg")
    s.goto_glyph(3)
    s.choose("hmView", "hmColour_1520")
    s.placed("hlayers", "the colour layers window opens")
    s.wait(lambda st: row_titles(st)[:2] == ["Base glyph", "SVG graphic"], "C's document is listed")
    s.wait_for(lambda: count(s.grab(s.widget("hlayerlist")["rect"]), (230, 26, 26), 30) > 50 and
               count(s.grab(s.widget("hlayerlist")["rect"]), (26, 76, 230), 30) > 50,
               "the document's thumbnail shows C's red and blue layers")
    s.shot("document")
    s.choose("hmView", "hmColour_1520")
    s.wait(lambda st: not any(w["name"] == "hlayers" for w in st["windows"]), "the colour layers window closes")
    s.choose("hmView", "hmGlyphPreview_1510")
    s.wait(lambda st: any(w["name"] == "PreviewPanel" for w in st["windows"]), "the preview panel shows")
    s.preview_menu("PreviewPanel", "hpvString")
    strip = s.preview_strip(s.window("PreviewPanel"))
    s.wait_for(lambda: count(s.grab(strip), (230, 26, 26), 20) > 30 and count(s.grab(strip), (26, 76, 230), 20) > 30,
               "the preview strip draws the documents in colour")
    s.shot("document-preview")

    convert_to(s, "d_capple", "64 128")
    s.shot("converted")

    # every window answers: a menu of the main window, a glyph chosen in the map window, a tool
    s.open_menu("hmGlobal")
    s.close_menus()
    s.goto_glyph(3)
    tool = next(w for w in s.read_state()["widgets"] if w["window"] == "htoolbox" and w["class"] == "QToolButton")
    s.click_rect(tool["rect"])
    s.wait(lambda st: st["editor"]["fopen"], "the tool palette answers")

    # the colour layers window shows C's image in both strikes
    s.choose("hmView", "hmColour_1520")
    s.placed("hlayers", "the colour layers window opens")
    s.wait(lambda st: row_titles(st)[:3] == ["Base glyph", "Strike 1", "Strike 2"], "the two strikes are listed")
    s.wait_for(lambda: count(s.grab(s.widget("hlayerlist")["rect"]), (230, 26, 26), 30) > 50,
               "the strike thumbnails show C's red layer")
    s.shot("strikes")

    # a new strike through the row menu and the strike ppem dialog; a ppem that exists is refused
    base = rows(s)[0]
    s.click(base["rect"]["x"] + 40, base["rect"]["y"] + 30, button=3)
    pop = s.wait(lambda st: s._popup_of(st, "hmApple"), "the strike menu opens")
    s.check([i["name"] for i in pop["items"] if i["enabled"] and i["name"]] == ["hmApple_209"],
            "on the base row only New strike is offered")
    s.click_rect(next(i for i in pop["items"] if i["name"] == "hmApple_209")["rect"])
    s.wait_dialog("the strike ppem dialog opens", name="form_ppem")
    s.click_rect(s.widget("dc_ppem")["rect"])
    s.type("128")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "dc_ppem").get("text") == "128", "128 typed")
    s.click_button("OK", "form_ppem")
    s.answer_box("OK", "a strike of 128 ppem exists")
    s.click_rect(s.widget("dc_ppem")["rect"], double=True)
    s.key("ctrl+a")
    s.type("96")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "dc_ppem").get("text") == "96", "96 typed")
    s.click_button("OK", "form_ppem")
    s.wait_no_dialog("the strike ppem dialog closes")
    s.wait(lambda st: row_titles(st)[:4] == ["Base glyph", "Strike 1", "Strike 2", "Strike 3"], "three strikes are listed")
    s.shot("new-strike")

    out = os.path.join(s.tmp, "sbix.ttf")
    s.save_as(out)
    ots(s, out)
    colours = freetype_colours(out, 1, 64)
    s.check(colours.get((230, 26, 26), 0) > 100 and colours.get((26, 76, 230), 0) > 100,
            f"FreeType does not draw A's red and blue strike image: {sorted(colours.items())[:5]}")


def lent_metrics(path):
    """The composites of a font with a component that lends them their metrics (USE_MY_METRICS)."""
    return zelkdriver.font_query(
        "f = TTFont(sys.argv[1])\n"
        "g = f['glyf']\n"
        "print(sorted(n for n in f.getGlyphOrder() if g[n].isComposite()"
        " and any(c.flags & 0x200 for c in g[n].components)))", path)


@scenario  # noqa: F821 - provided by the runner
def colour_conversion_variable(s):
    """Global > Colour font conversion of a variable layered font whose layers are composites
    (fixtures/var-colr-composite.ttf), to SVG documents, then to bitmap strikes: each run asks its
    question and puts up no other message box (once, for every composite, it said that the
    outline no longer matched the masters); the saved fonts draw every layer, those made of
    components too, as FreeType draws the source, and keep their composites with the component
    that lends them their metrics."""
    source = os.path.join(FONTS, "fixtures", "var-colr-composite.ttf")
    path = os.path.join(s.tmp, "var-colr.ttf")
    shutil.copy(source, path)
    lent = lent_metrics(source)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    for radio, strikes, name, ppem in (("d_csvg", None, "svg", 100), ("d_capple", "100", "sbix", 100)):
        convert_to(s, radio, strikes)
        s.shot("converted-" + name)
        out = os.path.join(s.tmp, name + ".ttf")
        s.save_as(out)
        ots(s, out)
        verdicts = picture_check.compare_fonts(source, out, ppem)
        s.check(len(verdicts) == 3 and all(v == "same" for _, _, v in verdicts),
                f"{name}: the colour glyphs are not drawn as the source: {verdicts}")
        kept = lent_metrics(out)
        s.check(kept == lent, f"{name}: composites lending metrics {kept}, not {lent}")
