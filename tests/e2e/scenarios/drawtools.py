"""The drawing and transform tools of the palette on the canvas: a stroked line, a pen triangle, a
rectangle, an ellipse, a star, a freehand loop, a knife cut and a rotation by dragging, each one
undo step, saved and counted by fontTools; the option dialogs opened from the palette; and the
touch-up button's remove overlap, insert extrema and simplify curves."""

import math
import os
import subprocess

from outline_places import canvas_point, press_drag, tool
from zelkdriver import font_query

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts")
DEJAVU = os.path.normpath(os.path.join(FONTS, "DejaVuSans.ttf"))


def sane(s, path):
    """ots-sanitize accepts the saved font."""
    r = subprocess.run(["ots-sanitize", path, path + ".ots.ttf"], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects {path}: {r.stdout}{r.stderr}")


def glyph_index(name, path=DEJAVU):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index(sys.argv[2]))", path, name)


def contours(st):
    return len({p["c"] for p in st["editor"]["points"]})


def outline(st):
    return [(p["c"], p["k"], p["x"], p["y"]) for p in st["editor"]["points"]]


def contour_points(st, c):
    return [p for p in st["editor"]["points"] if p["c"] == c]


def one_undo_step(s, before, after_pred, what):
    """The last action is one undo step: Undo gives back `before`, Redo the result again."""
    s.activate("hwindow")
    s.key("ctrl+z")
    s.wait(lambda st: outline(st) == before, f"one Undo takes back {what}")
    s.choose("hmEdit", "hmRedo_1200")
    return s.wait(lambda st: st if after_pred(st) else None, f"Redo puts {what} back")


def draw(s, tool_name, points, what, expect, one_step=True):
    """Draws with a tool and waits for `expect(st)`; then checks it was one undo step."""
    before = outline(s.wait_settled())
    tool(s, tool_name)
    press_drag(s, points)
    st = s.wait(lambda st: st if expect(st) else None, what)
    s.shot(what.replace(" ", "-")[:40])
    if one_step:
        st = one_undo_step(s, before, expect, what)
    return st


def screen_map(st):
    """(ax, ay, mag): screen = (ax + x * mag, ay - y * mag) for the current outline (mag in screen
    pixels per unit)."""
    p = st["editor"]["points"][0]
    mag = st["editor"]["mag"] * st.get("scale", 1.0)
    return p["sx"] - p["x"] * mag, p["sy"] + p["y"] * mag, mag


@scenario  # noqa: F821 - provided by the runner
def drawing_tools(s):
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index("space"))
    s.check(contours(s.read_state()) == 0, "the space glyph is empty")
    s.placed("htoolbox")

    # a line, stroked by dragging the stroke tool to the right
    line = [canvas_point(s, 0.15, 0.2), canvas_point(s, 0.35, 0.25)]
    draw(s, "ToolLine", [line[0], ((line[0][0] + line[1][0]) // 2, (line[0][1] + line[1][1]) // 2), line[1]],
         "a line", lambda st: contours(st) == 1 and len(st["editor"]["points"]) == 2)
    before = outline(s.read_state())
    tool(s, "ToolStroke")
    press_drag(s, [line[0], (line[0][0] + 20, line[0][1]), (line[0][0] + 60, line[0][1])])
    stroked = lambda st: contours(st) == 1 and len(st["editor"]["points"]) > 4 and outline(st) != before  # noqa: E731
    st = s.wait(lambda st: st if stroked(st) else None, "the stroke turns the line into an outline")
    pts = contour_points(st, 1)
    s.check((pts[0]["x"], pts[0]["y"]) == (pts[-1]["x"], pts[-1]["y"]), "the stroked line is a closed contour")
    s.shot("stroked")
    one_undo_step(s, before, stroked, "the stroke")

    # a triangle with the pen: three clicks and a click on the first point
    tool(s, "ToolDraw")
    tri = [canvas_point(s, 0.5, 0.15), canvas_point(s, 0.65, 0.35), canvas_point(s, 0.4, 0.35)]
    for i, p in enumerate(tri):
        s.click(*p)
        s.wait(lambda st: len(contour_points(st, 2)) == i + 1, f"pen point {i + 1} placed")
    before = outline(s.read_state())
    s.click(*tri[0])
    closed = lambda st: len(contour_points(st, 2)) == 4 and contour_points(st, 2)[0]["x"] == contour_points(st, 2)[3]["x"]  # noqa: E731
    s.wait(closed, "a click on the first point closes the triangle")
    s.shot("triangle")
    one_undo_step(s, before, closed, "the closing click")

    # the rectangle's option dialog from a Ctrl-click on its button: radius 0 makes it plain
    tool(s, "ToolRectangle", ctrl=True)
    s.wait_dialog("the rectangle options open", name="form_tbrect")
    edit = s.wait(lambda st: s.widget("dtb_rectradius"), "the radius field")
    s.click_rect(edit["rect"])
    s.key("ctrl+a")
    s.type("0")
    s.wait(lambda st: s.widget("dtb_rectslider") and s.widget("dtb_rectradius")["text"] == "0", "radius 0 typed")
    s.shot("rectangle-options")
    s.click_button("Button1", "form_tbrect")
    s.wait_no_dialog("the rectangle options close")
    s.wait(lambda st: s.widget("ToolRectangle", "htoolbox")["checked"], "the rectangle tool is current")
    rect = [canvas_point(s, 0.7, 0.15), canvas_point(s, 0.8, 0.25), canvas_point(s, 0.9, 0.4)]
    draw(s, "ToolRectangle", rect, "a rectangle", lambda st: contours(st) == 3 and len(contour_points(st, 3)) == 5)

    draw(s, "ToolEllipse", [canvas_point(s, 0.1, 0.5), canvas_point(s, 0.2, 0.6), canvas_point(s, 0.3, 0.75)],
         "an ellipse", lambda st: contours(st) == 4)

    # the star from the polygon options opened with the right button
    tool(s, "ToolGlue", button=3)
    s.wait_dialog("the polygon options open", name="form_tbpoly")
    s.click_button("dtb_star", "form_tbpoly")
    s.wait(lambda st: s.widget("dtb_star")["checked"], "Star chosen")
    s.shot("polygon-options")
    s.click_button("IDOK", "form_tbpoly")
    s.wait_no_dialog("the polygon options close")
    centre = canvas_point(s, 0.45, 0.6)
    draw(s, "ToolGlue", [centre, (centre[0] + 20, centre[1] - 30), (centre[0], centre[1] - 70)],
         "a five-point star", lambda st: contours(st) == 5 and len(contour_points(st, 5)) == 11)

    # a freehand loop
    cx, cy = canvas_point(s, 0.7, 0.65)
    loop = [(int(cx + 60 * math.cos(2 * math.pi * i / 40)), int(cy + 60 * math.sin(2 * math.pi * i / 40)))
            for i in range(41)]
    st = draw(s, "ToolFreehand", loop, "a freehand loop", lambda st: contours(st) == 6)
    fl = contour_points(st, 6)
    s.check(len(fl) >= 4 and (fl[0]["x"], fl[0]["y"]) == (fl[-1]["x"], fl[-1]["y"]),
            f"the freehand loop is a closed contour of {len(fl)} points")

    # the knife across the middle of the rectangle cuts it in two
    x_mid = (rect[0][0] + rect[2][0]) // 2
    draw(s, "ToolKnife", [(x_mid, rect[0][1] - 20), (x_mid, rect[2][1] + 20)], "a knife cut",
         lambda st: contours(st) == 7)

    # rotate everything a quarter turn clockwise by dragging right of the centre
    st = s.wait_settled()
    before_pts = st["editor"]["points"]
    ax, ay, mag = screen_map(st)
    c0 = canvas_point(s, 0.5, 0.5)
    fcx, fcy = (c0[0] - ax) / mag, (ay - c0[1]) / mag
    tool(s, "ToolRotate")
    press_drag(s, [c0, (c0[0] + 40, c0[1] - 40), (c0[0] + 120, c0[1])])

    tol = 2 / mag + 2  # the press and the probe's positions are whole pixels

    def turned(st):
        pts = st["editor"]["points"]
        if len(pts) != len(before_pts):
            return False
        for a, b in zip(before_pts, pts):
            ex, ey = fcx + (a["y"] - fcy), fcy - (a["x"] - fcx)
            if abs(b["x"] - ex) > tol or abs(b["y"] - ey) > tol:
                return False
        return True
    s.wait(turned, "the rotate tool turns the outline a quarter turn about the press")
    s.shot("rotated")
    one_undo_step(s, [(p["c"], p["k"], p["x"], p["y"]) for p in before_pts], turned, "the rotation")

    out = os.path.join(s.tmp, "drawn.ttf")
    s.save_as(out)
    n = font_query("g = TTFont(sys.argv[1])['glyf']['space']; print(g.numberOfContours)", out)
    s.check(n == 7, f"the saved space glyph has {n} contours, not 7")
    sane(s, out)


@scenario  # noqa: F821
def touchup_tools(s):
    # the font is converted to TrueType curves as a whole before it is saved: a small font
    font = s.small_font(DEJAVU, " abo")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    s.goto_glyph(glyph_index("space", font))
    s.placed("htoolbox")
    # two overlapping plain rectangles
    tool(s, "ToolRectangle", ctrl=True)
    s.wait_dialog("the rectangle options open", name="form_tbrect")
    s.click_rect(s.wait(lambda st: s.widget("dtb_rectradius"), "the radius field")["rect"])
    s.key("ctrl+a")
    s.type("0")
    s.wait(lambda st: s.widget("dtb_rectradius")["text"] == "0", "radius 0 typed")
    s.click_button("Button1", "form_tbrect")
    s.wait_no_dialog("the rectangle options close")
    a = [canvas_point(s, 0.2, 0.2), canvas_point(s, 0.3, 0.3), canvas_point(s, 0.4, 0.5)]
    b = [canvas_point(s, 0.3, 0.3), canvas_point(s, 0.4, 0.4), canvas_point(s, 0.5, 0.6)]
    draw(s, "ToolRectangle", a, "a first rectangle", lambda st: contours(st) == 1, one_step=False)
    draw(s, "ToolRectangle", b, "a second rectangle", lambda st: contours(st) == 2, one_step=False)
    # one node of each selected with the Select tool (a click, then a Shift-click)
    tool(s, "ToolSelect")
    st = s.wait_settled()
    p1, p2 = contour_points(st, 1)[0], contour_points(st, 2)[1]
    s.click(p1["sx"], p1["sy"])
    s.move(p2["sx"], p2["sy"])
    s.xdo("keydown", "shift")
    s.xdo("click", 1)
    s.xdo("keyup", "shift")
    s.wait(lambda st: st["editor"]["selpoints"] >= 2, "a node of each rectangle selected")
    # the touch-up sub-tool from the button's menu (right button), then the button runs it
    choose_touchup(s, "TUremoveoverlap")
    before = outline(s.read_state())
    tool(s, "ToolTouchup")
    s.wait(lambda st: contours(st) == 1, "remove overlap leaves one contour")
    s.wait(lambda st: s.widget("ToolSelect", "htoolbox")["checked"], "back to the Select tool")
    s.shot("overlap-removed")
    one_undo_step(s, before, lambda st: contours(st) == 1, "the remove overlap")

    # simplify curves: a freehand curve loses points, within its tolerance, after OK
    cx, cy = canvas_point(s, 0.7, 0.5)
    wave = [(int(cx - 150 + 6 * i), int(cy + 60 * math.sin(i / 8.0))) for i in range(50)]
    st = draw(s, "ToolFreehand", wave, "a freehand curve", lambda st: contours(st) == 2, one_step=False)
    n_before = len(contour_points(st, 2))
    choose_touchup(s, "TUsimplifycurves")
    tool(s, "ToolTouchup")
    s.wait_dialog("the simplify dialog opens", name="Form_tbsimplify")
    s.shot("simplify-dialog")
    s.click_button("IDOK", "Form_tbsimplify")
    s.wait_no_dialog("the simplify dialog closes")
    st = s.wait(lambda st: st if 1 < len(contour_points(st, 2)) < n_before else None,
                "simplify lowers the point count of the freehand curve")
    s.shot("simplified")

    # insert extrema on a rotated "o": the extreme points are added
    st = s.goto_glyph(glyph_index("o", font))
    n_o = len(st["editor"]["points"])
    c0 = canvas_point(s, 0.5, 0.5)
    tool(s, "ToolRotate")
    press_drag(s, [c0, (c0[0] + 20, c0[1] - 60), (c0[0] + 60, c0[1] - 100)])
    choose_touchup(s, "TUinsertextrema")
    tool(s, "ToolTouchup")
    st = s.wait(lambda st: st if len(st["editor"]["points"]) >= n_o + 8 else None,
                "insert extrema adds the extreme points of both rings")
    s.shot("extrema")

    # saved: the simplified curve (the simplification leaves it cubic, so the font is converted to
    # TrueType curves first) and the rotated "o" reach the TrueType font
    s.choose("hmGlobal", "hmConverttt_4300")
    s.answer_box("Yes", "Convert to TT curves")
    s.wait(lambda st: not any(w["name"] == "progressWindow" for w in st["windows"]) and not s.dialogs(st),
           "the font is converted to TrueType curves", 120)
    out = os.path.join(s.tmp, "touched.ttf")
    s.save_as(out)
    n = font_query("g = TTFont(sys.argv[1])['glyf']; print((g['space'].numberOfContours, g['o'].numberOfContours))",
                   out)
    s.check(n == (2, 2), f"the saved space and o glyphs have {n} contours, not (2, 2)")
    sane(s, out)


def choose_touchup(s, item):
    """Chooses a touch-up sub-tool from the touch-up button's menu (right button)."""
    tool(s, "ToolTouchup", button=3)
    pop = s.wait(lambda st: next((p for p in st["popups"] if p["name"] == "hmTup"), None),
                 "the touch-up menu opens")
    it = next(i for i in pop["items"] if i["name"] == item)
    s.click_rect(it["rect"])
    s.wait(lambda st: not st["popups"], "the touch-up menu closes")


@scenario  # noqa: F821
def tool_option_dialogs(s):
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index("space"))
    s.placed("htoolbox")
    # the simplify dialog's Cancel gives the outline back as it was
    cx, cy = canvas_point(s, 0.5, 0.5)
    wave = [(int(cx - 150 + 6 * i), int(cy + 60 * math.sin(i / 8.0))) for i in range(50)]
    st = draw(s, "ToolFreehand", wave, "a freehand curve", lambda st: contours(st) == 1, one_step=False)
    before = outline(st)
    choose_touchup(s, "TUsimplifycurves")
    tool(s, "ToolTouchup")
    s.wait_dialog("the simplify dialog opens", name="Form_tbsimplify")
    s.wait(lambda st: len(st["editor"]["points"]) < len(before), "the auto preview simplifies at once")
    # the maximum error slider's handle taken and moved to its end with the keyboard
    slider = s.widget("dtb_maxslider")["rect"]
    s.click(slider["x"] + 8 + int((slider["w"] - 16) * (70 - 10) / 190), slider["y"] + slider["h"] // 3)
    s.key("End")
    s.wait(lambda st: s.widget("dtb_max")["text"] == "200", "the maximum error slider moves to 200")
    s.shot("simplify-preview")
    s.click_button("IDCANCEL", "Form_tbsimplify")
    s.wait_no_dialog("the simplify dialog closes")
    s.wait(lambda st: [(p[2], p[3]) for p in outline(st)] == [(p[2], p[3]) for p in before],
           "Cancel gives the outline back")
    s.shot("simplify-cancelled")
    # the polygon options closed with Escape change nothing: the next shape is the default star
    tool(s, "ToolGlue", ctrl=True)
    s.wait_dialog("the polygon options open", name="form_tbpoly")
    s.key("Escape")
    s.wait_no_dialog("the polygon options close")
    centre = canvas_point(s, 0.3, 0.3)
    draw(s, "ToolGlue", [centre, (centre[0] + 30, centre[1] - 30), (centre[0], centre[1] - 60)],
         "the default star", lambda st: contours(st) == 2 and len(contour_points(st, 2)) == 11)
    # polygon chosen in the options: the next shape has six points (five sides and the closing one)
    tool(s, "ToolGlue", button=3)
    s.wait_dialog("the polygon options open", name="form_tbpoly")
    s.click_button("dtb_polygon", "form_tbpoly")
    s.wait(lambda st: s.widget("dtb_sidespoints")["text"] == "Number of sides" and not s.widget("dtb_innerslider"),
           "Polygon hides the inner radius at once")
    s.click_button("IDOK", "form_tbpoly")
    s.wait_no_dialog("the polygon options close")
    centre = canvas_point(s, 0.7, 0.3)
    draw(s, "ToolGlue", [centre, (centre[0] + 30, centre[1] - 30), (centre[0], centre[1] - 60)],
         "a pentagon", lambda st: contours(st) == 3 and len(contour_points(st, 3)) == 6)


@scenario  # noqa: F821
def stroke_width_and_knife_on_curves(s):
    """On a TrueType font: a line stroked with 100 units in the stroke dialog becomes a bar 100
    units high; the knife drawn across the whole of the round O, a little below its middle, cuts
    all four crossings, so the O falls into top and bottom halves of both rings; the validator
    lists the four open contours; the saved font (fontTools) holds the bar and the cut O."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index("space"))
    s.placed("htoolbox")

    # a horizontal line with the Line tool (press and release on one screen row)
    a, b = canvas_point(s, 0.2, 0.3), canvas_point(s, 0.6, 0.3)
    st = draw(s, "ToolLine", [a, ((a[0] + b[0]) // 2, a[1]), b], "a horizontal line",
              lambda st: contours(st) == 1 and len(st["editor"]["points"]) == 2, one_step=False)
    line_y = st["editor"]["points"][0]["y"]
    s.check(st["editor"]["points"][1]["y"] == line_y, "the line is horizontal")
    # stroked with 100 units through the dialog of the stroke tool (right press on the canvas)
    tool(s, "ToolStroke")
    s.right_click(*canvas_point(s, 0.5, 0.7))
    s.wait_dialog("the stroke dialog opens", name="Form_Stroke")
    s.fill("d_x2", "100", "Form_Stroke")
    s.fill("d_y2", "100", "Form_Stroke")
    s.shot("stroke-dialog")
    s.click_button("IDOk", "Form_Stroke")
    s.wait_no_dialog("the stroke dialog closes")

    def bar_height(st):
        ys = [p["y"] for p in st["editor"]["points"]]
        return max(ys) - min(ys) if contours(st) == 1 and len(ys) > 2 else None
    st = s.wait(lambda st: st if bar_height(st) else None, "the stroke turns the line into a bar")
    s.shot("stroked-bar")
    ys = [p["y"] for p in st["editor"]["points"]]
    s.check(bar_height(st) == 100 and min(ys) == line_y - 50,
            f"the bar runs from y {min(ys)} to {max(ys)}: {bar_height(st)} units high, not 100 "
            f"around the line at {line_y}")

    # the knife across the whole O, 40 units below its middle
    st = s.goto_glyph(glyph_index("O"))
    pts = st["editor"]["points"]
    s.check(contours(st) == 2, "the O has two contours")
    xs, ys = [p["x"] for p in pts], [p["y"] for p in pts]
    ax, ay, mag = screen_map(st)
    y_cut = (min(ys) + max(ys)) // 2 - 40
    sy = int(round(ay - y_cut * mag))
    x0, x1 = int(round(ax + (min(xs) - 80) * mag)), int(round(ax + (max(xs) + 80) * mag))
    y_cut = s.font_units(x0, sy, st)[1]  # where the press lands, as the program converts it
    canvas = s.free_canvas(st)
    s.check(canvas["x"] <= x0 and x1 < canvas["x"] + canvas["w"], "the O and the knife fit in the canvas")
    tool(s, "ToolKnife")
    n_before = len(pts)
    press_drag(s, [(x0, sy), ((x0 + x1) // 2, sy), (x1, sy)])

    def halves(pts, tol):
        """How many contours lie wholly above and wholly below the cut, and how many on both sides."""
        up = down = both = 0
        for c in sorted({p[0] for p in pts}):
            cy = [p[1] for p in pts if p[0] == c]
            if min(cy) >= y_cut - tol:
                up += 1
            elif max(cy) <= y_cut + tol:
                down += 1
            else:
                both += 1
        return up, down, both
    s.wait(lambda st: len(st["editor"]["points"]) > n_before, "the knife cuts the O")
    st = s.wait_settled()
    s.shot("knife-cut")
    got = halves([(p["c"], p["y"]) for p in st["editor"]["points"]], 2)
    s.check(got == (2, 2, 0), f"the cut O has {got[0]} contours above the knife, {got[1]} below and "
                              f"{got[2]} across it, not 2, 2 and 0")

    # the validator lists the four open contours
    s.choose("hmView", "hmValidate_1522")
    s.placed("hvalidate", "the validation window opens")
    s.wait_settled()
    s.click_button("Validate", "hvalidate")

    def findings(st):
        w = next((w for w in st["widgets"] if w["name"] == "herrorlist"), None)
        return [r["text"] for r in (w or {}).get("rows", [])]
    st = s.wait(lambda st: st if findings(st) and findings(st) != ["Glyph OK - no errors, no warnings"] else None,
                "the validation lists its findings")
    s.shot("validated")
    rows = findings(st)
    s.check(rows.count("Open contour") == 4, f"the validator lists {rows}, not four open contours")

    out = os.path.join(s.tmp, "cut.ttf")
    s.save_as(out)
    bar = font_query("g = TTFont(sys.argv[1])['glyf']['space']; print((g.numberOfContours, g.yMin, g.yMax))", out)
    s.check(bar == (1, line_y - 50, line_y + 50), f"the saved bar (contours, yMin, yMax) is {bar}, "
                                                  f"not (1, {line_y - 50}, {line_y + 50})")
    o = font_query("f = TTFont(sys.argv[1]); g = f['glyf']['O']; c, e, fl = g.getCoordinates(f['glyf']); s = 0\n"
                   "out = []\n"
                   "for k, end in enumerate(e):\n"
                   "    out += [(k, y) for (x, y), fg in zip(c[s:end + 1], fl[s:end + 1]) if fg & 1]\n"
                   "    s = end + 1\n"
                   "print(out)", out)
    got = halves(o, 2)
    s.check(got == (2, 2, 0), f"the saved O has {got[0]} contours above the cut, {got[1]} below and "
                              f"{got[2]} across it, not 2, 2 and 0")
    sane(s, out)


def validation_rows(s):
    return [r["text"] for r in (s.widget("herrorlist", "hvalidate") or {}).get("rows", [])]


@scenario  # noqa: F821
def rounded_rectangle_of_an_odd_box_validates_clean(s):
    """The rectangle tool with its default corner radius of 100 draws in a box whose sides are odd
    and shorter than twice the radius (about 150 units): one closed contour of round corners that
    meet, no side turned back on itself, which Validate finds clean."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index("space"))
    s.placed("htoolbox")
    tool(s, "ToolRectangle")
    s.check(s.widget("ToolRectangle", "htoolbox").get("tooltip") == "Rounded rectangle",
            "the rectangle tool draws rounded rectangles by default")
    st = s.wait_settled()
    corner = canvas_point(s, 0.4, 0.3)
    span = max(2, int(150 * s.zoom(st)))

    def box(st):
        pts = contour_points(st, 1)
        xs, ys = [p["x"] for p in pts], [p["y"] for p in pts]
        return (max(xs) - min(xs), max(ys) - min(ys)) if pts else None

    def odd_and_short(w, h):
        return w % 2 == 1 and h % 2 == 1 and 100 < w < 200 and 100 < h < 200

    # the far sides come in by a pixel at the release: a press and an end whose box the program
    # measures odd on both sides, from its own conversion of screen pixels to units (at a zoom of
    # several units a pixel, whole runs of drags from one press give even sides)
    def odd_drag(size_of):
        for shift in range(0, 40):
            for d in range(max(2, span - 4), 2 * span + 2):
                if size_of(shift, d) % 2 == 1 and 100 < size_of(shift, d) < 200:
                    return shift, d
        return None

    # the program's pixels and units, as font_units converts them (one look at the window's place)
    scale = st.get("scale", 1.0)
    px0, py0 = s.program_pixel(*corner, st)
    o, mag = st["editor"]["origin"], st["editor"]["mag"]
    across = odd_drag(lambda shift, d: round((px0 + shift + d - 1 - o["x"]) / mag) - round((px0 + shift - o["x"]) / mag))
    down = odd_drag(lambda shift, d: round((o["y"] - py0 - shift) / mag) - round((o["y"] - py0 - shift - d + 1) / mag))
    s.check(across is not None and down is not None, "a drag for an odd box under 200 units exists at this zoom")
    start = (corner[0] + round(across[0] * scale), corner[1] + round(down[0] * scale))
    dx, dy = round(across[1] * scale), round(down[1] * scale)
    end = (start[0] + dx, start[1] + dy)
    # a snap to a metric line or a guide may take the corner elsewhere: then undo and move the end
    for attempt in range(6):
        press_drag(s, [start, ((start[0] + end[0]) // 2, (start[1] + end[1]) // 2), end])
        st = s.wait(lambda st: st if contours(st) == 1 else None, "the rounded rectangle is drawn")
        w, h = box(st)
        if odd_and_short(w, h):
            break
        s.key("ctrl+z")
        s.wait(lambda st: contours(st) == 0, "Undo takes the rectangle back")
        end = (end[0] + (0 if w % 2 else 1), end[1] + (0 if h % 2 else 1))
    s.check(odd_and_short(w, h), f"the box is {w} by {h} units, odd and under 200 on both sides")
    pts = contour_points(st, 1)
    s.check((pts[0]["x"], pts[0]["y"]) == (pts[-1]["x"], pts[-1]["y"]), "the rounded rectangle is a closed contour")
    s.shot(f"rounded-{w}x{h}")

    s.choose("hmView", "hmValidate_1522")
    s.placed("hvalidate", "the validation window opens")
    s.wait_settled()
    s.click_button("Validate", "hvalidate")
    s.wait(lambda st: validation_rows(s) == ["Glyph OK - no errors, no warnings"],
           "Validate finds the rounded rectangle clean")
    s.shot("validated-clean")
