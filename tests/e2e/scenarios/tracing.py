"""Pictures and vectors: a picture behind the glyph, the trace wizard, SVG export and import."""

import os
import re
import struct
import subprocess
import zlib

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
LIBERATION = os.path.join(FONTS, "LiberationSans-Regular.ttf")
PYTHON = "/usr/bin/python3"


def png_size(path):
    """Width and height from a PNG file's header."""
    with open(path, "rb") as f:
        return struct.unpack(">II", f.read(24)[16:24])


def fitted_zoom(path):
    """The zoom box's text for a picture shown whole in the wizard's 400 x 400 panel: a larger
    picture scaled down, a smaller one at 100 %."""
    side = max(png_size(path))
    return f"{round((400 / side if side > 399 else 1.0) * 100)}%"


def framed_png(path, w, h):
    """Writes a white RGB picture with a black band along its four edges, a tenth of its width
    (height) wide."""
    bx, by = w // 10, h // 10
    black = b"\0\0\0"
    band = b"\0" + black * w
    middle = b"\0" + black * bx + b"\xff\xff\xff" * (w - 2 * bx) + black * bx
    rows = band * by + middle * (h - 2 * by) + band * by

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def zoom_text(s, st):
    return next((w for w in st["widgets"] if w["name"] == "dt_zoom"), {}).get("text")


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
    zoom = fitted_zoom(picture)
    s.wait(lambda st: not any(w["name"] == "QFileDialog" for w in st["windows"]) and zoom_text(s, st) == zoom,
           f"the picture is loaded at {zoom}, shown whole")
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


@scenario  # noqa: F821 - provided by the runner
def trace_without_picture_and_fit(s):
    """Trace in the wizard before any picture is loaded says so in a message box and leaves the
    wizard open and working; a picture six times wider than the panel then loads scaled down so
    that all of it, its black border on all four sides, shows in the picture panel."""
    picture = os.path.join(s.tmp, "large.png")
    framed_png(picture, 2400, 1600)
    font = s.small_font(LIBERATION, "AB")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    contours0 = s.editor()["contours"]

    s.choose("hmGlyph", "hmTrace_2510")
    s.wait_dialog("the trace wizard opens", name="TForm_Tracer")
    s.click_button("dt_trace", "TForm_Tracer")
    box = s.wait_dialog("the message about the missing picture", name="messageBox")
    text = box.get("text", "")
    s.check(text == "No graphic to trace - load a graphic first.", f"the message says {text!r}")
    s.answer_box("OK", "the message about the missing picture")
    s.wait_dialog("the wizard is still open and active", name="TForm_Tracer")
    s.check(s.editor()["contours"] == contours0, "the glyph changed")
    # the wizard still takes input: its pages turn
    s.click_button("dt_next", "TForm_Tracer")
    s.wait(lambda st: s.widget("PaintBox2", "TForm_Tracer") is not None, "the filter page shows")
    s.click_button("dt_previous", "TForm_Tracer")
    s.wait(lambda st: s.widget("PaintBox1", "TForm_Tracer") is not None, "the first page shows again")
    s.wait_settled()
    s.shot("wizard-after-message")

    # a large picture is shown whole
    s.click_button("dt_load", "TForm_Tracer")
    s.type_into_file_dialog(picture, "the wizard's picture dialog")
    zoom = fitted_zoom(picture)
    s.check(zoom == "17%", f"a 2400 pixel wide picture fits the panel at {zoom}")
    s.wait(lambda st: not any(w["name"] == "QFileDialog" for w in st["windows"]) and zoom_text(s, st) == zoom,
           f"the picture is loaded at {zoom}")
    s.wait_dialog("the wizard is active again", name="TForm_Tracer")
    s.wait_settled()
    s.shot("wizard-large-picture")
    panel = s.widget("PaintBox1", "TForm_Tracer")["rect"]
    pixels = s.grab(panel)

    def grey(fx, fy):
        """Mean grey of 3 x 3 screen pixels at a fraction of the panel's width and height."""
        cx, cy = round(fx * (panel["w"] - 1)), round(fy * (panel["h"] - 1))
        near = [pixels[y][x] for y in range(cy - 1, cy + 2) for x in range(cx - 1, cx + 2)]
        return sum(sum(p) for p in near) / (3 * len(near))
    # at 400 / 2400 the picture is 400 x 267 panel pixels: its band 40 pixels wide at the sides,
    # 27 high at the top and bottom; the panel below it stays white
    shown_h = 1600 / 2400
    for fx, fy in ((0.04, 0.03), (0.96, 0.03), (0.04, shown_h - 0.03), (0.96, shown_h - 0.03),
                   (0.5, 0.03), (0.5, shown_h - 0.03), (0.04, shown_h / 2), (0.96, shown_h / 2)):
        s.check(grey(fx, fy) < 60, f"the picture's black border is not shown at {fx:.2f}, {fy:.2f} of the panel "
                f"(grey {grey(fx, fy):.0f}, {s.last_shot})")
    for fx, fy in ((0.5, shown_h / 2), (0.5, (shown_h + 1) / 2)):
        s.check(grey(fx, fy) > 200, f"the panel is not white at {fx:.2f}, {fy:.2f} (grey {grey(fx, fy):.0f}, "
                f"{s.last_shot})")

    # the zoom buttons go on from the fitted view
    s.click_button("dt_plus", "TForm_Tracer")
    s.wait(lambda st: zoom_text(s, st) == "21%", "one step in: 21 %")
    s.click_button("dt_minus", "TForm_Tracer")
    s.wait(lambda st: zoom_text(s, st) == "17%", "one step out: the whole picture again")
    s.wait_settled()
    s.shot("wizard-zoomed-back")

    # Cancel closes the wizard; the main window takes the keyboard again
    s.click_button("IDCancel", "TForm_Tracer")
    s.wait_no_dialog("the wizard closes")
    s.check(s.editor()["contours"] == contours0, "the glyph changed")
    first = s.editor()["glyph"]
    s.activate("hwindow")
    s.key("Next")
    s.wait(lambda st: st["editor"]["glyph"] == first + 1, "the next glyph opens")
    s.shot("next-glyph")
