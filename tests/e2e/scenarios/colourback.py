"""The glyph's own colour picture behind it in colour mode: a strike image of a bitmap colour font
(shown for the strike chosen in the colour layers window, selected and moved with the mouse, the
new place kept for every strike and in the saved font) and the rendered document of an SVG font,
which follows the zoom."""

import os
import shutil
import subprocess

import zelkdriver

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
# the strike images of B: a red disc (220, 30, 60) drawn half transparent over white
DISC = (237, 142, 157)
# the document of A: an orange square (#ff8000) with a white disc, half transparent
ORANGE = (255, 191, 127)


def near(p, colour, tol):
    return all(abs(a - b) <= tol for a, b in zip(p, colour))


def spot(s, rect, colour, tol=14):
    """Count and centre of the pixels of the given colour inside rect (screen coordinates)."""
    pixels = s.grab(rect)
    n = sx = sy = 0
    for y, row in enumerate(pixels):
        for x, p in enumerate(row):
            if near(p, colour, tol):
                n += 1
                sx += x
                sy += y
    if n == 0:
        return 0, None
    return n, (rect["x"] + sx / n, rect["y"] + sy / n)


def background(st):
    return st["editor"].get("background", {})


def font_units_per_pixel(st):
    """Font units per screen pixel, from two points of the glyph's outline."""
    pts = st["editor"]["points"]
    a = min(pts, key=lambda p: p["x"])
    b = max(pts, key=lambda p: p["x"])
    return (b["x"] - a["x"]) / float(b["sx"] - a["sx"])


def row_titles(st):
    w = next((w for w in st["widgets"] if w["name"] == "hlayerlist"), None)
    return [r["text"] for r in (w or {}).get("rows", [])]


@scenario  # noqa: F821 - provided by the runner
def colour_backgrounds(s):
    """Colour mode on a glyph of a two-strike bitmap font shows its first strike image behind the
    outline; choosing the second strike in the colour layers window shows that one; the picture is
    selected by a double click and dragged by its centre handle; it stays at its new place after
    another glyph was shown, for both strikes; the save closes the colour layers window and the saved
    font passes ots-sanitize and keeps its strikes. On an SVG font the glyph's document is drawn behind it and drawn again at a new zoom;
    Trace graphic closes the colour layers window before its wizard."""
    path = os.path.join(s.tmp, "sbix.ttf")
    shutil.copy(os.path.join(FONTS, "sbix-2strikes.ttf"), path)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    st = s.goto_glyph(2)
    canvas = st["editor"]["canvas"]
    s.check(spot(s, canvas, DISC)[0] == 0, "the disc is drawn before colour mode")
    s.choose("hmView", "hmColour_1520")
    s.placed("hlayers", "the colour layers window opens")
    # the colour layers window goes over the map window, clear of the picture: dragged by its
    # title bar onto the map window's list
    m = s.window("hcmapwnd")["frame"]
    tx = m["x"] + m["w"] // 2

    def moved(st):
        return abs(next(w for w in st["windows"] if w["name"] == "hlayers")["frame"]["x"] + f["w"] // 2 - tx) <= 40
    for _ in range(3):
        # the window manager takes the drag of a title bar; a busy one may miss the press
        f = s.window("hlayers")["frame"]
        s.drag(f["x"] + f["w"] // 2, f["y"] + 8, tx, m["y"] + m["h"] // 4)
        if s._until(lambda: moved(s.read_state()), zelkdriver.retry_after()):
            break
    s.wait(moved, "the colour layers window is moved over the map window")
    st = s.wait(lambda st: st if background(st).get("strike") == 1 and st["editor"]["backlayer"] == 8 else None,
                "strike 1 of B is the background")
    s.wait_for(lambda: spot(s, canvas, DISC)[0] > 500, "the canvas shows B's red disc behind the outline")
    first = spot(s, canvas, DISC)
    s.shot("strike-1")
    rect1 = background(st)["rect"]

    # the second strike, double-clicked in the colour layers window: the same size on the canvas
    s.wait(lambda st: row_titles(st)[:3] == ["Base glyph", "Strike 1", "Strike 2"], "the strikes are listed")
    row = next(w for w in s.read_state()["widgets"] if w["name"] == "hlayerlist")["rows"][2]
    s.activate("hlayers")
    s.click_rect(row["rect"], double=True)
    st = s.wait(lambda st: st if background(st).get("strike") == 2 else None, "strike 2 becomes the background")
    s.wait_for(lambda: spot(s, canvas, DISC)[0] > 500, "the canvas shows strike 2's disc")
    s.shot("strike-2")
    rect2 = background(st)["rect"]
    s.check(abs(rect2["h"] - rect1["h"]) <= 2, f"the two strikes are not drawn at one size: {rect1} {rect2}")

    # select by a double click inside the picture (away from the outline), then drag its centre
    s.activate("hwindow")
    r = background(st)["rect"]
    cx, cy = r["x"] + r["w"] // 2, r["y"] + r["h"] // 2
    s.click(cx + 7, cy + 9, double=True)
    st = s.wait(lambda st: st if background(st).get("selected") else None, "the picture is selected")
    s.shot("selected")
    units = font_units_per_pixel(st)
    x0, y0 = background(st)["x"], background(st)["y"]
    s.drag(cx, cy, cx + 60, cy + 40)
    st = s.wait(lambda st: st if abs(background(st)["rect"]["x"] - (r["x"] + 60)) <= 1 else None,
                "the picture follows the drag")
    moved = background(st)
    s.check(abs((moved["x"] - x0) - 60 * units) <= 2 * units + 1 and abs((y0 - moved["y"]) - 40 * units) <= 2 * units + 1,
            f"the picture's place in font units does not follow the drag: {x0},{y0} -> {moved['x']},{moved['y']}")
    s.wait_for(lambda: spot(s, canvas, DISC)[0] > 500 and
               spot(s, canvas, DISC)[1][0] > first[1][0] + 40, "the disc is drawn at its new place")
    s.shot("moved")

    # another glyph, then back: strike 1 (the strike last shown is 2) keeps the new place too
    s.goto_glyph(1)
    s.goto_glyph(2)
    st = s.wait(lambda st: st if background(st).get("strike") == 1 else None, "B shows strike 1 again")
    s.check(background(st)["x"] == moved["x"] and background(st)["y"] == moved["y"],
            f"strike 1 did not take the new place: {background(st)} against {moved}")
    s.wait_for(lambda: spot(s, canvas, DISC)[0] > 500 and spot(s, canvas, DISC)[1][0] > first[1][0] + 40,
               "strike 1's disc is drawn at the new place")
    s.shot("strike-1-moved")

    out = os.path.join(s.tmp, "moved.ttf")
    s.save_as(out)
    # the images are rebuilt from their files: the colour layers window closes for the save
    s.wait(lambda st: not any(w["name"] == "hlayers" for w in st["windows"]), "the colour layers window closes")
    r = subprocess.run(["ots-sanitize", out], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
    q = subprocess.run(["/usr/bin/python3", "-c",
                        "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                        "print(sorted(f['sbix'].strikes))", out], capture_output=True, text=True)
    s.check(q.stdout.strip() == "[32, 64]", f"the saved font's strikes: {q.stdout}{q.stderr}")

    # an SVG font: A's document behind the glyph, rendered again at a new zoom
    svg = os.path.join(s.tmp, "svg.ttf")
    shutil.copy(os.path.join(FONTS, "svg-docs.ttf"), svg)
    s.open_font(svg)
    s.goto_glyph(1)
    s.choose("hmView", "hmColour_1520")
    s.placed("hlayers", "the colour layers window opens")
    st = s.wait(lambda st: st if background(st).get("strike") == -1 else None, "A's document is the background")
    canvas = st["editor"]["canvas"]
    s.wait_for(lambda: spot(s, canvas, ORANGE)[0] > 2000, "the canvas shows A's orange document")
    n1 = spot(s, canvas, ORANGE)[0]
    s.shot("svg")
    mag = st["editor"]["mag"]
    s.activate("hwindow")
    s.key("minus")
    st = s.wait(lambda st: st if st["editor"]["mag"] < mag else None, "the view zooms out")
    s.wait_for(lambda: 0 < spot(s, canvas, ORANGE)[0] < n1 * 0.8, "the document is drawn smaller")
    s.shot("svg-zoomed")

    # Trace graphic closes the colour layers window before its wizard opens
    s.choose("hmGlyph", "hmTrace_2510")
    s.wait_dialog("the trace wizard opens", name="TForm_Tracer")
    s.wait(lambda st: not any(w["name"] == "hlayers" for w in st["windows"]), "the colour layers window closes")
    s.click_button("IDCancel", "TForm_Tracer")
    s.wait_no_dialog("the wizard closes")
    s.wait(lambda st: st["editor"]["fopen"] and not s.dialogs(st), "the main window answers again")
