"""View > Background image with an outline: a glyph copied to the outline clipboard becomes the
grey background outline of another glyph (Insert clipboard), Show (Ctrl+I) hides and shows it,
Reposition selects it and a drag of its centre handle moves it; a picture inserted afterwards
takes its place."""

import os
import subprocess

from zelkdriver import font_query

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts")
DEJAVU = os.path.normpath(os.path.join(FONTS, "DejaVuSans.ttf"))
GREY = (180, 180, 180)  # the background outline's pen


def index(name):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index(sys.argv[2]))", DEJAVU, name)


def action(st, name):
    return next(a for a in st["actions"] if a["name"] == name)


def background(s, item):
    s.choose("hmView", "hmBackground_1508", item)


def copy_o_and_go_to(s, name):
    """DejaVu Sans open, O copied to the outline clipboard (Copy glyph), glyph `name` current;
    returns its canvas and the grey pixels it has without a background."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(index("O"))
    s.choose("hmEdit", "hmCopyglyph_1202")
    s.wait(lambda st: action(st, "hmPastemetrics_1204")["enabled"], "the clipboard holds the glyph")
    canvas = s.goto_glyph(index(name))["editor"]["canvas"]
    return canvas, s.count_colour(canvas, GREY)


@scenario  # noqa: F821 - provided by the runner
def background_outline(s):
    canvas, bare = copy_o_and_go_to(s, "space")
    s.wait(lambda st: not action(st, "hmShow_1701")["enabled"], "Show waits for a background")

    # Insert clipboard: the copied outline in grey behind the empty glyph
    background(s, "hmInsertClip_1701")
    st = s.wait(lambda st: st if st["editor"]["backlayer"] == 2 and action(st, "hmShow_1701")["checked"] else None,
                "the background outline is shown and Show is checked")
    s.wait_for(lambda: s.count_colour(canvas, GREY) > bare + 200, "the canvas draws the grey outline", 10)
    shown = s.count_colour(canvas, GREY)
    s.shot("background-shown")
    s.check(action(st, "hmReposition_1702")["enabled"], "Reposition is enabled for the background outline")

    # Show (Ctrl+I) hides it and shows it again
    s.activate("hwindow")
    s.key("ctrl+i")
    s.wait(lambda st: st["editor"]["backlayer"] == 0 and not action(st, "hmShow_1701")["checked"],
           "Ctrl+I hides the background")
    s.wait_for(lambda: s.count_colour(canvas, GREY) < bare + 50, "the grey outline is gone", 10)
    s.shot("background-hidden")
    s.wait(lambda st: not action(st, "hmReposition_1702")["enabled"], "nothing to reposition while hidden")
    background(s, "hmShow_1701")
    s.wait(lambda st: st["editor"]["backlayer"] == 2, "Show brings the background outline back")
    s.wait_for(lambda: s.count_colour(canvas, GREY) > bare + 200, "the grey outline is drawn again", 10)

    # Reposition selects it; its centre handle drags it
    background(s, "hmReposition_1702")
    st = s.wait(lambda st: st if st["editor"]["background"]["selected"] and action(st, "hmReposition_1702")["checked"]
                else None, "Reposition selects the background outline")
    s.shot("background-selected")
    b = st["editor"]["background"]
    x0, y0, mag = b["x"], b["y"], st["editor"]["mag"]
    r = b["rect"]
    cx, cy = r["x"] + r["w"] // 2, r["y"] + r["h"] // 2
    dx, dy = 60, 40
    s.drag(cx, cy, cx + dx, cy + dy, steps=8)
    st = s.wait(lambda st: st if (st["editor"]["background"]["x"], st["editor"]["background"]["y"]) != (x0, y0)
                else None, "the drag moves the background outline")
    b = st["editor"]["background"]
    # the pointer's distance in the program's own pixels (its interface may be scaled), in font units
    (px0, py0), (px1, py1) = s.program_pixel(cx, cy, st), s.program_pixel(cx + dx, cy + dy, st)
    ex, ey = x0 + (px1 - px0) / mag, y0 - (py1 - py0) / mag
    s.check(abs(b["x"] - ex) <= 1 / mag + 1 and abs(b["y"] - ey) <= 1 / mag + 1,
            f"moved to ({b['x']}, {b['y']}), expected about ({ex:.0f}, {ey:.0f})")
    s.check(st["editor"]["contours"] == 0, "the drag moved the background, not the glyph")
    s.wait_for(lambda: s.count_colour(canvas, GREY) > bare + (shown - bare) // 3, "the moved outline is drawn", 10)
    s.shot("background-moved")
    # Escape deselects it; the background stays
    s.activate("hwindow")
    s.key("Escape")
    s.wait(lambda st: not st["editor"]["background"]["selected"] and st["editor"]["backlayer"] == 2,
           "Escape ends the repositioning and keeps the background")

    # Insert image: the picture replaces the background outline
    picture = os.path.join(s.tmp, "block.png")
    subprocess.run(["convert", "-size", "300x200", "xc:black", picture], check=True)
    background(s, "hmInsert_1700")
    s.type_into_file_dialog(picture, "the picture dialog")
    st = s.wait(lambda st: st if st["editor"]["backlayer"] == 1 and not s.dialogs(st) else None,
                "the picture is behind the glyph")
    s.check(st["editor"]["background"]["outline"] == 0, "the background outline is gone with the picture")
    s.wait_for(lambda: s.count_colour(canvas, GREY) < bare + 50, "the grey outline is no longer drawn", 10)
    s.shot("background-picture")
    s.activate("hwindow")
    s.key("ctrl+i")
    s.wait(lambda st: st["editor"]["backlayer"] == 0, "Ctrl+I hides the picture")
    s.key("ctrl+i")
    s.wait(lambda st: st["editor"]["backlayer"] == 1, "Ctrl+I shows the picture again, not the outline")


def grey_outline_shown(s, canvas, bare):
    s.wait(lambda st: st["editor"]["backlayer"] == 2 and action(st, "hmShow_1701")["checked"],
           "the background outline is shown and Show is checked")
    s.wait_for(lambda: s.count_colour(canvas, GREY) > bare + 200, "the canvas draws the grey outline", 10)


@scenario  # noqa: F821 - provided by the runner
def background_outline_kept_when_picture_cancelled(s):
    """A background outline is showing (O copied, Insert clipboard on H); Insert image cancelled
    in its file dialog says that no picture was loaded, and the outline stays, Show checked."""
    canvas, bare = copy_o_and_go_to(s, "H")
    background(s, "hmInsertClip_1701")
    grey_outline_shown(s, canvas, bare)
    s.shot("outline-shown")

    background(s, "hmInsert_1700")
    s.wait_dialog("the picture dialog opens", name="QFileDialog")
    s.key("Escape")
    box = s.wait_dialog("the message after the cancelled dialog", name="messageBox")
    s.check(box.get("text") == "Unable to load image file.", f"the message says {box.get('text')!r}")
    s.answer_box("OK", "the message")
    s.wait(lambda st: not s.dialogs(st), "no dialog is left")
    s.shot("after-cancel")
    grey_outline_shown(s, canvas, bare)


@scenario  # noqa: F821 - provided by the runner
def background_picture_grey16_and_threshold(s):
    """A 16-bit greyscale PNG (a gradient from black to white) is inserted behind the glyph;
    Reposition selects it and the status bar shows its grey threshold, which "." raises by 5 at
    each press: the status bar follows it, and the part of the gradient drawn in the template's
    grey grows."""
    picture = os.path.join(s.tmp, "g.png")
    subprocess.run(["convert", "-size", "300x300", "gradient:black-white", picture], check=True)
    depth = subprocess.run(["identify", "-format", "%z %[channels]", picture], capture_output=True, text=True).stdout
    s.check(depth.startswith("16 gray"), f"the picture is not 16-bit greyscale: {depth!r}")
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    st = s.goto_glyph(index("space"))
    canvas = st["editor"]["canvas"]

    background(s, "hmInsert_1700")
    s.type_into_file_dialog(picture, "the picture dialog")
    st = s.wait(lambda st: st if (st["editor"]["backlayer"] == 1 and not s.dialogs(st)) or
                any(w["name"] == "messageBox" for w in s.dialogs(st)) else None,
                "the picture is inserted (or a message comes)")
    box = next((w for w in s.dialogs(st) if w["name"] == "messageBox"), None)
    s.check(box is None, f"the picture is refused: {box and box.get('text')!r}")
    s.check(st["editor"]["background"]["loaded"], "the background picture is not loaded")

    def template_grey():
        # the picture's dark part, drawn in the template's pale grey over the canvas
        return sum(1 for row in s.grab(canvas) for p in row if all(200 < c < 245 for c in p))
    s.wait_for(lambda: template_grey() > 1000, "the canvas shows the picture's dark part", 10)
    s.shot("picture-inserted")

    background(s, "hmReposition_1702")
    s.wait(lambda st: st["editor"]["background"]["selected"], "Reposition selects the picture")

    def status_says(st, value):
        return any(t.startswith(f"Grey threshold: {value} ") for t in st.get("status", []))
    s.wait(lambda st: status_says(st, 128), "the status bar shows the grey threshold 128")
    s.wait_settled()
    dark = template_grey()
    s.activate("hwindow")
    for k in range(1, 6):
        s.key("period")
        s.wait(lambda st, k=k: st["editor"]["background"]["threshold"] == 128 + 5 * k, f"the threshold is {128 + 5 * k}")
    s.wait(lambda st: status_says(st, 153), "the status bar shows the grey threshold 153")
    s.wait_for(lambda: template_grey() > dark * 1.05, "more of the gradient is drawn in the template's grey", 10)
    s.shot("threshold-153")
    s.key("comma")
    s.wait(lambda st: st["editor"]["background"]["threshold"] == 148 and status_says(st, 148),
           "\",\" lowers the threshold to 148, the status bar with it")


@scenario  # noqa: F821 - provided by the runner
def background_bmp_headers_and_failed_insert(s):
    """BMP pictures with V5 (32-bit) and V4 (1-bit) headers, as ImageMagick writes them, are
    inserted behind the glyph; a file that is no picture afterwards is reported, naming the file
    and why, and the picture shown before stays, at its place."""
    data = os.path.normpath(os.path.join(FONTS, "..", "data", "bmp"))
    broken = os.path.join(s.tmp, "broken.bmp")
    with open(broken, "wb") as f:
        f.write(b"BM this is not a picture")
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    canvas = s.goto_glyph(index("space"))["editor"]["canvas"]

    def template_grey():
        # the picture's black square, drawn in the template's pale grey over the canvas
        return sum(1 for row in s.grab(canvas) for p in row if all(200 < c < 245 for c in p))
    for name in ("124-32.bmp", "108-1.bmp"):
        background(s, "hmInsert_1700")
        s.type_into_file_dialog(os.path.join(data, name), "the picture dialog")
        st = s.wait(lambda st: st if (st["editor"]["backlayer"] == 1 and st["editor"]["background"]["loaded"] and
                                      not s.dialogs(st)) or
                    any(w["name"] == "messageBox" for w in s.dialogs(st)) else None,
                    f"{name} is inserted (or a message comes)")
        box = next((w for w in s.dialogs(st) if w["name"] == "messageBox"), None)
        s.check(box is None, f"{name} is refused: {box and box.get('text')!r}")
        s.wait_for(lambda: template_grey() > 100, f"the canvas shows the square of {name}", 10)
        s.shot("inserted-" + name)
    before = st["editor"]["background"]
    grey = template_grey()

    background(s, "hmInsert_1700")
    s.type_into_file_dialog(broken, "the picture dialog")
    box = s.wait_dialog("the message about the file that is no picture", name="messageBox")
    expected = ("Unable to load image file.\n" + broken +
                "\n\nThe picture is damaged or cut short: its data cannot be read.")
    s.check(box.get("text") == expected, f"the message names the file and why: {box.get('text')!r}")
    s.answer_box("OK", "the message")
    st = s.wait(lambda st: st if not s.dialogs(st) else None, "no dialog is left")
    s.shot("after-failed-insert")
    after = st["editor"]["background"]
    s.check(st["editor"]["backlayer"] == 1 and after["loaded"], f"the picture is gone: {st['editor']}")
    s.check((after["x"], after["y"], after["rect"], after["threshold"]) ==
            (before["x"], before["y"], before["rect"], before["threshold"]),
            f"the picture moved or changed: {before} then {after}")
    s.wait_for(lambda: template_grey() > grey * 0.9, "the picture is still drawn", 10)


@scenario  # noqa: F821 - provided by the runner
def background_kept_through_variable_font_mode(s):
    """A picture behind the glyph, then View > Variable font mode: the mode shows the glyph's
    default outline as the background and offers no insertion (Insert image, Insert clipboard);
    leaving the mode brings the picture back at its place, drawn, and Show still toggles it. The
    same with an outline inserted from the clipboard in place of the picture (asked first, since
    it removes the picture): after the mode the outline is the background again."""
    picture = os.path.join(s.tmp, "block.png")
    subprocess.run(["convert", "-size", "300x200", "xc:black", picture], check=True)
    canvas, bare = copy_o_and_go_to(s, "space")

    def template_grey():
        # the picture's black block, drawn in the template's pale grey over the canvas
        return sum(1 for row in s.grab(canvas) for p in row if all(200 < c < 245 for c in p))

    def variable_mode(on, what):
        s.choose("hmView", "hmVariable_1524")
        s.wait(lambda st: action(st, "hmVariable_1524")["checked"] == on and
               any(w["name"] == "hvar" for w in st["windows"]) == on, what)
        s.activate("hwindow")

    background(s, "hmInsert_1700")
    s.type_into_file_dialog(picture, "the picture dialog")
    st = s.wait(lambda st: st if st["editor"]["backlayer"] == 1 and st["editor"]["background"]["loaded"] and
                not s.dialogs(st) else None, "the picture is behind the glyph")
    before = st["editor"]["background"]
    s.wait_for(lambda: template_grey() > 1000, "the canvas shows the picture", 10)
    grey = template_grey()
    s.shot("picture-inserted")

    variable_mode(True, "the Master Outlines window opens")
    st = s.wait(lambda st: st if not action(st, "hmInsert_1700")["enabled"] and
                not action(st, "hmInsertClip_1701")["enabled"] else None,
                "the variable font mode offers no insertion")
    s.check(st["editor"]["backlayer"] == 2, f"the mode shows the default outline: {st['editor']['backlayer']}")
    s.shot("variable-font-mode")
    variable_mode(False, "the Master Outlines window closes")
    st = s.wait(lambda st: st if st["editor"]["backlayer"] == 1 and action(st, "hmShow_1701")["checked"] else None,
                "the picture is the background again")
    after = st["editor"]["background"]
    s.check(after["loaded"] and (after["x"], after["y"], after["rect"]) == (before["x"], before["y"], before["rect"]),
            f"the picture moved or went: {before} then {after}")
    s.check(st["editor"]["undos"] == 0 and not st["editor"]["fontedited"] and not st["editor"]["glyphchanged"],
            f"the mode changed the glyph or the font: {st['editor']}")
    s.wait_for(lambda: template_grey() > grey * 0.9, "the picture is drawn again", 10)
    s.shot("picture-back")
    s.activate("hwindow")
    s.key("ctrl+i")
    s.wait(lambda st: st["editor"]["backlayer"] == 0, "Ctrl+I hides the picture")
    s.key("ctrl+i")
    s.wait(lambda st: st["editor"]["backlayer"] == 1, "Ctrl+I shows the picture, not an outline")

    # the outline of O in place of the picture: asked first
    background(s, "hmInsertClip_1701")
    box = s.wait_dialog("the question before the outline replaces the picture", name="messageBox")
    s.answer_box("Yes", "the question")
    st = s.wait(lambda st: st if st["editor"]["backlayer"] == 2 and not s.dialogs(st) else None,
                "the outline is the background")
    outline = st["editor"]["background"]["outline"]
    s.check(outline > 0 and not st["editor"]["background"]["loaded"], f"the outline replaced the picture: {st['editor']}")
    variable_mode(True, "the Master Outlines window opens again")
    variable_mode(False, "the Master Outlines window closes again")
    st = s.wait(lambda st: st if st["editor"]["backlayer"] == 2 and
                st["editor"]["background"]["outline"] == outline else None,
                "the outline of O is the background again")
    s.wait_for(lambda: s.count_colour(canvas, GREY) > bare + 200, "the grey outline is drawn", 10)
    s.shot("outline-back")
