"""Pictures and vectors: a picture behind the glyph, the trace wizard, SVG export and import."""

import os
import re
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
LIBERATION = os.path.join(FONTS, "LiberationSans-Regular.ttf")
PYTHON = "/usr/bin/python3"


@scenario  # noqa: F821 - provided by the runner
def trace_and_svg(s):
    """A capital R drawn by hb-view is inserted behind the glyph, then traced with the wizard
    (picture loaded, three pages, Trace); the glyph is exported as SVG (a file librsvg-ready with
    the SVG namespace, one path per contour) and imported into the next glyph, which the saved
    font keeps."""
    picture = os.path.join(s.tmp, "R.png")
    subprocess.run(["hb-view", "--font-size=400", "--margin=20", LIBERATION, "R", "-o", picture], check=True)
    # the font is converted to TrueType curves as a whole before it is saved: a small font
    font = s.small_font(LIBERATION, "QRS")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    canvas = s.editor()["canvas"]
    before = s.grab_bytes(canvas)

    # the picture behind the glyph
    s.choose("hmView", "hmBackground_1508", "hmInsert_1700")
    s.type_into_file_dialog(picture, "the picture dialog")
    s.wait(lambda st: st["editor"].get("backlayer") == 1 and not s.dialogs(st), "the picture is behind the glyph")
    s.wait_for(lambda: s.grab_bytes(canvas) != before, "the canvas shows the picture")
    s.shot("background-picture")

    # the trace wizard: load the picture, walk its pages, trace
    contours0 = s.editor()["contours"]
    s.choose("hmGlyph", "hmTrace_2510")
    s.wait_dialog("the trace wizard opens", name="TForm_Tracer")
    s.check(s.widget("dt_previous", "TForm_Tracer")["enabled"] is False, "Previous is enabled on the first page")
    s.click_button("dt_load", "TForm_Tracer")
    s.type_into_file_dialog(picture, "the wizard's picture dialog")
    s.wait(lambda st: not any(w["name"] == "QFileDialog" for w in st["windows"]) and
           next((w for w in st["widgets"] if w["name"] == "dt_zoom"), {}).get("text") == "100%",
           "the picture is loaded at 100 %")
    s.wait_settled()
    s.shot("wizard-picture")
    s.click_button("dt_next", "TForm_Tracer")
    s.wait(lambda st: s.widget("PaintBox2", "TForm_Tracer") is not None, "the filter page shows")
    s.wait_settled()
    s.shot("wizard-two-tone")
    s.click_button("dt_next", "TForm_Tracer")
    s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "dt_nodes"), {}).get("text", "0") not in ("", "0"),
           "the preview counts the traced nodes")
    s.check(s.widget("dt_next", "TForm_Tracer")["enabled"] is False, "Next is enabled on the last page")
    s.wait_settled()
    s.shot("wizard-preview")
    s.click_button("dt_trace", "TForm_Tracer")
    s.wait_no_dialog("the wizard closes")
    s.wait(lambda st: st["editor"]["contours"] >= contours0 + 2 and st["editor"]["selpoints"] > 0,
           "the traced contours (outline and counter) join the glyph, selected")
    traced = s.editor()["contours"]
    s.wait_settled()
    s.shot("traced")

    # export as SVG
    svg = os.path.join(s.tmp, "traced.svg")
    s.choose("hmGlyph", "hmExport_2510B")
    s.type_into_file_dialog(svg, "the export dialog")
    s.wait_for(lambda: os.path.exists(svg), "the SVG file is written", 30)
    s.wait(lambda st: not s.dialogs(st), "the export finishes")
    with open(svg, encoding="utf-8") as f:
        text = f.read()
    s.check('xmlns="http://www.w3.org/2000/svg"' in text, "the SVG has no namespace")
    paths = len(re.findall(r"<path\b", text))
    s.check(paths == traced, f"{paths} paths written for {traced} contours")

    # import it into the next glyph
    first = s.editor()["glyph"]
    s.activate("hwindow")
    s.key("Next")
    s.wait(lambda st: st["editor"]["glyph"] == first + 1, "the next glyph opens")
    contours1 = s.editor()["contours"]
    s.choose("hmGlyph", "hmImport_2509")
    s.type_into_file_dialog(svg, "the import dialog")
    s.wait(lambda st: not s.dialogs(st) and st["editor"]["contours"] == contours1 + paths,
           "the imported contours join the glyph")
    s.wait_settled()
    s.shot("imported")
    glyph = s.editor()["glyph"]
    # the traced and imported glyphs are cubic: back to TrueType curves before a .ttf is written
    s.choose("hmGlobal", "hmConverttt_4300")
    s.answer_box("Yes", "Convert to TT curves")
    s.wait(lambda st: "TT" in " ".join(st["status"]) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the font is quadratic again", 120)
    out = os.path.join(s.tmp, "traced.ttf")
    s.save_as(out)
    code = ("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
            "g = f['glyf'][f.getGlyphOrder()[int(sys.argv[2])]]\nprint(g.numberOfContours)\n")
    r = subprocess.run([PYTHON, "-c", code, out, str(glyph - 1)], capture_output=True, text=True)
    s.check(r.stdout.strip() == str(contours1 + paths), f"the saved glyph has {r.stdout}{r.stderr} contours")
