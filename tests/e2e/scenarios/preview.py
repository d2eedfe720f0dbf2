"""The glyph preview panel: the open font's sample text, a new preview text with an emoji entity,
and a double click on a glyph of the text that opens it on the canvas."""

import os
import subprocess


FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts")
DEJAVU = os.path.normpath(os.path.join(FONTS, "DejaVuSans.ttf"))
PYTHON = "/usr/bin/python3"
MOUSE_FACE = 0x1F42D  # a character above the basic plane that DejaVu Sans draws


def glyph_of(font, code):
    """The glyph index fontTools finds for a character."""
    script = ("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
              "print(f.getGlyphID(f.getBestCmap()[int(sys.argv[2])]))\n")
    out = subprocess.run([PYTHON, "-c", script, font, str(code)], capture_output=True, text=True, check=True)
    return int(out.stdout)


def strip_rect(s, panel):
    """The strip inside the panel."""
    return s.preview_strip(panel)


def ink_runs(s, rect):
    """Runs of screen columns in rect that hold dark ink (the grey labels and lines are lighter)."""
    rows = s.grab(rect)
    cols = sorted({x for row in rows for x, (r, g, b) in enumerate(row) if r + g + b < 200})
    runs = []
    for x in cols:
        if runs and x <= runs[-1][1] + 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return runs


def preview_menu(s, panel_name, item):
    """Opens the panel's menu with its button and chooses an item."""
    s.preview_menu(panel_name, item)


@scenario  # noqa: F821 - provided by the runner
def preview_panel(s):
    """View > Glyph preview shows the panel; its Text preview draws the sample text of the open
    font; Set preview text with an emoji entity typed shows that glyph; a double click on it opens
    it in the editor and the canvas draws it."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.choose("hmView", "hmGlyphPreview_1510")
    panel = s.wait(lambda st: next((w for w in st["windows"] if w["name"] == "PreviewPanel"), None),
                   "the preview panel shows")
    s.check(s.on_screen(panel), f"the preview panel is not on screen: {panel['frame']}")
    preview_menu(s, "PreviewPanel", "hpvString")
    # the sample text "AaBbCcDdEeFfGgHh": sixteen glyphs of ink
    rect = strip_rect(s, s.window("PreviewPanel"))
    s.wait_for(lambda: len(ink_runs(s, rect)) >= 14, "the panel draws the sample text")
    s.shot("sample-text")

    preview_menu(s, "PreviewPanel", "hpvSelect")
    s.wait_dialog("the preview text dialog opens", name="Form_previewtext")
    s.key("ctrl+a")
    s.type("Ho&#x1F42D;")
    s.key("Tab", "Return")
    s.wait_no_dialog("the preview text dialog closes")
    # three glyphs: H, o and the mouse face, the last one the widest
    s.wait_for(lambda: len(ink_runs(s, rect)) == 3, "the panel draws the new text")
    runs = ink_runs(s, rect)
    s.shot("emoji-text")
    s.check(runs[2][1] - runs[2][0] > runs[1][1] - runs[1][0],
            f"the third glyph is not the wide mouse face: ink runs {runs}")

    mouse = glyph_of(DEJAVU, MOUSE_FACE)
    x = rect["x"] + (runs[2][0] + runs[2][1]) // 2
    s.click(x, rect["y"] + rect["h"] // 2, double=True)
    st = s.wait(lambda st: st if st["editor"]["glyph"] == mouse + 1 else None,
                "the double-clicked glyph becomes the edited glyph")
    s.wait(lambda st: st["status"][1].startswith(f"Glyph #: {mouse}"), "the status bar names the glyph")
    # the floating panel may cover part of the canvas: only the points it leaves visible count
    f = s.window("PreviewPanel")["frame"]
    points = [p for p in st["editor"]["points"] if p["on"] and not (
        f["x"] <= p["sx"] < f["x"] + f["w"] and f["y"] <= p["sy"] < f["y"] + f["h"])]
    s.check(len(points) >= 3, f"glyph {mouse} has too few points to see: {points}")
    s.wait_for(lambda: s.ink_fraction(points, st["editor"]["canvas"])[0] >= 0.9,
               "the canvas draws the double-clicked glyph")
    s.shot("glyph-opened")
