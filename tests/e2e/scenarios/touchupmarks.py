"""Every action of the touch-up button marks only what it changes: Smooth, Straighten, Connect,
Remove overlap, Simplify curves and Insert extrema, each used where it has nothing to do (an undo
step or a mark then is a fault, and the outline must stay exactly as it was, a TrueType glyph
quadratic) and where it acts (which must mark the glyph), in a TrueType and a CFF font, judged by
what the program holds before and after."""

import os

from marks_judge import choose_touchup, glyph_index, judged
from outline_places import canvas_point, press_drag, tool, visible

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
TRUETYPE = os.path.join(FONTS, "LiberationSans-Regular.ttf")
CFF = os.path.join(FONTS, "LeagueSpartan-Regular.otf")


def shown_points(s, c=None):
    """The points of the canvas (of contour c) that lie well inside it, clear of the palette."""
    st = s.wait_settled()
    return [p for p in st["editor"]["points"] if (c is None or p["c"] == c) and visible(st, p, 20)]


def click_nodes(s, nodes):
    """Selects the nodes with the Select tool: one node by a small rubber band round it (a click
    only makes it the current point); several by a click on the first and Shift-clicks on the
    others."""
    tool(s, "ToolSelect")
    s.activate("hwindow")
    if len(nodes) == 1:
        x, y = nodes[0]["sx"], nodes[0]["sy"]
        press_drag(s, [(x - 12, y - 12), (x, y + 4), (x + 12, y + 12)])
        s.wait(lambda st: st["editor"]["selpoints"] >= 1, "the node selected")
        return
    s.click(nodes[0]["sx"], nodes[0]["sy"])
    for p in nodes[1:]:
        s.move(p["sx"], p["sy"])
        s.xdo("keydown", "shift")
        s.xdo("click", 1)
        s.xdo("keyup", "shift")
    s.wait(lambda st: st["editor"]["selpoints"] >= len(nodes), f"{len(nodes)} nodes selected")


def select_all(s):
    s.activate("hwindow")
    s.choose("hmGlyph", "hmSelectall_2501")
    s.wait(lambda st: st["editor"]["selpoints"] > 0, "every point selected")


def away(s):
    """The pointer off every window: a button's tooltip would keep the screen from settling."""
    s.move(4, 400)


def choose(s, item):
    choose_touchup(s, item)
    away(s)


def touch_up(s):
    """Runs the chosen touch-up (the palette's button)."""
    tool(s, "ToolTouchup")
    away(s)


def asks_for_points(s):
    tool(s, "ToolTouchup")
    away(s)
    s.answer_box("OK", "No points selected.")


def least_error(s):
    """The simplify dialog's maximum error slider taken to its least value (10 units) with the
    keyboard."""
    if s.widget("dtb_max", "Form_tbsimplify")["text"] == "10":
        return
    slider = s.widget("dtb_maxslider", "Form_tbsimplify")["rect"]
    value = int(s.widget("dtb_max", "Form_tbsimplify")["text"])
    s.click(slider["x"] + 8 + int((slider["w"] - 16) * (value - 10) / 190), slider["y"] + slider["h"] // 3)
    s.key("Home")
    s.wait(lambda st: s.widget("dtb_max", "Form_tbsimplify")["text"] == "10", "the maximum error slider at 10")


def simplify(answer):
    """Simplify curves: the dialog answered with OK (after a preview when it shows none by
    itself, at the least maximum error) or Cancel."""
    def act(s):
        tool(s, "ToolTouchup")
        s.wait_dialog("the simplify dialog opens", name="Form_tbsimplify")
        if answer == "preview":
            least_error(s)
            preview = s.widget("dtb_preview", "Form_tbsimplify")
            if preview and preview["enabled"]:
                s.click_button("dtb_preview", "Form_tbsimplify")
        s.click_button("IDCANCEL" if answer == "cancel" else "IDOK", "Form_tbsimplify")
        s.wait_no_dialog("the simplify dialog closes")
    return act


def font_actions(s, path, truetype, problems):
    kind = "TrueType" if truetype else "CFF"

    def at(name):
        s.goto_glyph(glyph_index(name, path))
        s.activate("hwindow")

    def judge(label, act, changes):
        # the button's press and release counted in before the outcome is read (an action with
        # a dialog waits for it itself)
        judged(s, f"{kind}: {label}", lambda: act(s), changes, problems, 2 if act is touch_up else None)

    # the glyphs used, alone in a small copy of the font: every judgement digests the whole font
    path = s.small_font(path, " OolceS=")
    s.open_font(path)
    s.placed("htoolbox")

    # Smooth: with nothing selected it asks for points; one node between unselected neighbours
    # keeps its handles (and a TrueType glyph stays quadratic); every node smoothed changes the
    # O, and smoothing them again changes nothing
    at("O")
    choose(s, "TUsmooth")
    judge("Smooth with nothing selected", asks_for_points, False)
    ring = shown_points(s, 1)
    click_nodes(s, [ring[len(ring) // 2]])
    judge("Smooth one node between unselected neighbours", touch_up, False)
    select_all(s)
    judge("Smooth every node of the O", touch_up, True)
    select_all(s)
    judge("Smooth every node smoothed already", touch_up, False)

    # Straighten: the lines of the l stay as they are; the curves of the c become lines
    choose(s, "TUstraighten")
    at("l")
    select_all(s)
    judge("Straighten the lines of the l", touch_up, False)
    at("c")
    select_all(s)
    judge("Straighten the curves of the c", touch_up, True)
    if truetype:
        # in the TT points view, on-curve points alone straighten no curve
        s.choose("hmView", "hmTTpoints_1503")
        s.wait(lambda st: st["editor"]["viewmode"] == 2, "the TT points view")
        at("e")
        click_nodes(s, [p for p in shown_points(s, 1) if p["on"]][:2])
        judge("Straighten on-curve points in the TT points view", touch_up, False)
        s.choose("hmView", "hmNodes_1502")
        s.wait(lambda st: st["editor"]["viewmode"] == 1, "the nodes view")

    # Connect: the closed contours of the o have nothing to join; a stroke whose ends lie apart
    # neither; a stroke ending by another's start is joined to it
    choose(s, "TUconnect")
    at("o")
    select_all(s)
    judge("Connect the closed contours of the o", touch_up, False)
    at("space")
    a, b = canvas_point(s, 0.35, 0.55), canvas_point(s, 0.55, 0.3)
    tool(s, "ToolLine")
    press_drag(s, [a, (a[0] + 40, a[1] - 40), b])
    s.wait(lambda st: len(st["editor"]["points"]) == 2, "a first stroke")
    select_all(s)
    judge("Connect one stroke whose ends lie apart", touch_up, False)
    c = canvas_point(s, 0.55, 0.75)
    tool(s, "ToolLine")
    press_drag(s, [c, (c[0] - 40, c[1] - 40), (a[0] + 4, a[1] + 2)])
    s.wait(lambda st: len({p["c"] for p in st["editor"]["points"]}) == 2, "a second stroke ending by the first's start")
    select_all(s)
    judge("Connect a stroke ending by another's start", touch_up, True)
    s.wait(lambda st: len({p["c"] for p in st["editor"]["points"]}) == 1, "the two strokes joined")

    # Remove overlap: nodes of the two bars of = (apart) change nothing; nodes of two rectangles
    # laid over each other leave one contour
    choose(s, "TUremoveoverlap")
    at("equal")
    click_nodes(s, [shown_points(s, 1)[1], shown_points(s, 2)[1]])
    judge("Remove overlap at the bars of =, apart", touch_up, False)
    at("space")
    tool(s, "ToolRectangle")
    press_drag(s, [canvas_point(s, 0.15, 0.2), canvas_point(s, 0.25, 0.3), canvas_point(s, 0.3, 0.45)])
    s.wait(lambda st: len({p["c"] for p in st["editor"]["points"]}) == 2, "a first rectangle")
    tool(s, "ToolRectangle")
    press_drag(s, [canvas_point(s, 0.22, 0.35), canvas_point(s, 0.3, 0.45), canvas_point(s, 0.4, 0.6)])
    s.wait(lambda st: len({p["c"] for p in st["editor"]["points"]}) == 3, "a second rectangle across the first")
    click_nodes(s, [shown_points(s, 2)[0], shown_points(s, 3)[1]])
    judge("Remove overlap at two rectangles laid across each other", touch_up, True)
    s.wait(lambda st: len({p["c"] for p in st["editor"]["points"]}) == 2, "the rectangles made one")

    # Simplify curves: the lines of the l (at the least maximum error: the narrow l of the CFF
    # font fits one curve within the default 70 units) and the o cancelled change nothing; the
    # curves of the S lose points
    choose(s, "TUsimplifycurves")
    at("l")
    judge("Simplify the lines of the l", simplify("preview"), False)
    at("o")
    judge("Simplify the o cancelled", simplify("cancel"), False)
    at("S")
    judge("Simplify the curves of the S", simplify("preview"), True)

    # Insert extrema: the o has its extrema; the o turned has not
    choose(s, "TUinsertextrema")
    at("o")
    judge("Insert extrema on an o with its extrema", touch_up, False)
    c0 = canvas_point(s, 0.5, 0.5)
    tool(s, "ToolRotate")
    press_drag(s, [c0, (c0[0] + 20, c0[1] - 60), (c0[0] + 60, c0[1] - 100)])
    tool(s, "ToolSelect")
    judge("Insert extrema on the o turned", touch_up, True)


@scenario  # noqa: F821 - provided by the runner
def touchup_actions_mark_only_changes(s):
    problems = []
    s.start()
    s.activate("hwindow")
    font_actions(s, TRUETYPE, True, problems)
    font_actions(s, CFF, False, problems)
    if problems:
        print("  touch-ups that marked or changed what they should not:\n    " + "\n    ".join(problems))
    s.check(not problems, "touch-ups that marked or changed what they should not:\n    " + "\n    ".join(problems))
