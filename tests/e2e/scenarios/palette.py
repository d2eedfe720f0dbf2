"""The tool palette offers at each glyph exactly the tools the glyph allows: every tool at a simple
glyph; at a composite only Select, Ruler, Rotate, Stretch and Skew. A refused tool cannot be chosen
(its click, right click and Ctrl-click change nothing), a current tool the next glyph refuses gives
way to Select, and presses with the offered tools that draw nothing leave the composite's saved
record byte for byte as it came."""

import os
import subprocess

from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")

# the palette's buttons in its order
BUTTONS = ["ToolSelect", "ToolDraw", "ToolCorner", "ToolSmooth", "ToolStraight", "ToolOffcurve", "ToolFreehand",
           "ToolKnife", "ToolGlue", "ToolLine", "ToolRectangle", "ToolEllipse", "ToolRuler", "ToolRotate",
           "ToolStretch", "ToolSkew", "ToolTouchup", "ToolStroke"]
AT_COMPOSITE = {"ToolSelect", "ToolRuler", "ToolRotate", "ToolStretch", "ToolSkew"}
OPTIONS = {"ToolGlue", "ToolRectangle", "ToolTouchup"}  # right click or Ctrl-click opens their options

# the stored record of a glyph: its bytes in the glyf table as the loca table delimits them
GLYF_ENTRY = ("f = TTFont(sys.argv[1]); gid = f.getGlyphOrder().index(sys.argv[2]); loca = f['loca']\n"
              "data = f.reader['glyf']\n"
              "print(repr(data[loca[gid]:loca[gid + 1]].hex()))\n")


def palette(st):
    return {w["name"]: w for w in st["widgets"] if w.get("window") == "htoolbox" and w["name"] in BUTTONS}


def offered(st):
    return {n for n, w in palette(st).items() if w["enabled"]}


def pressed(st):
    return [n for n, w in palette(st).items() if w.get("checked")]


def centre(w):
    return w["rect"]["x"] + w["rect"]["w"] // 2, w["rect"]["y"] + w["rect"]["h"] // 2


def glyph_entry(path, name):
    return font_query(GLYF_ENTRY, path, name)


def click_handled(s, x, y, button=1, ctrl=False):
    """A click the program has received (press and release)."""
    before = s.inputs()
    s.move(x, y)
    if ctrl:
        s.xdo("keydown", "ctrl")
    s.xdo("click", str(button))
    if ctrl:
        s.xdo("keyup", "ctrl")
    return s.wait_input(before, 2, f"a click at ({x}, {y})")


def blank_band(s, st):
    """Two screen points of the canvas, above or below the glyph, away from its points and from its
    origin and advance lines: a band between them selects nothing."""
    pts = st["editor"]["points"]
    xs, ys = [p["sx"] for p in pts], [p["sy"] for p in pts]
    free = s.free_canvas(st)
    x0 = int(min(xs) + (max(xs) - min(xs)) * 0.3)
    x1 = int(min(xs) + (max(xs) - min(xs)) * 0.6)
    above = (free["y"] + 5, min(ys) - 15)
    below = (max(ys) + 15, free["y"] + free["h"] - 5)
    y0, y1 = max((above, below), key=lambda r: r[1] - r[0])
    s.check(y1 - y0 >= 12 and free["x"] < x0 < x1 < free["x"] + free["w"],
            f"no blank part of the canvas beside the glyph: {free}, {min(xs)}..{max(xs)}, {min(ys)}..{max(ys)}")
    return (x0, y0 + 2), (x1, y1 - 2)


@scenario  # noqa: F821 - provided by the runner
def palette_follows_the_glyph(s):
    s.start()
    s.activate("hwindow")
    small = s.small_font(DEJAVU, "A\u00c1")
    order = font_query("print(TTFont(sys.argv[1]).getGlyphOrder())", small)
    s.open_font(small)
    s.placed("htoolbox")

    # a simple glyph: every tool is offered; Stroke chosen
    s.goto_glyph(order.index("A"))
    s.wait(lambda st: offered(st) == set(BUTTONS), "every tool is offered at A")
    stroke = palette(s.read_state())["ToolStroke"]
    click_handled(s, *centre(stroke))
    s.wait(lambda st: pressed(st) == ["ToolStroke"] and st["editor"]["editmode"] == 18, "Stroke is the current tool")
    s.shot("simple-glyph-stroke-chosen")

    # the composite: only the five tools, and the refused Stroke gives way to Select
    s.goto_glyph(order.index("Aacute"))
    st = s.wait(lambda st: st if offered(st) == AT_COMPOSITE and pressed(st) == ["ToolSelect"]
                and st["editor"]["editmode"] == 1 else None, "the composite offers only its five tools, Select pressed")
    s.check(st["status"][3].startswith("Select"), f"the status bar names the tool: {st['status']}")
    s.shot("composite-palette")
    before_undos = st["editor"]["undos"]

    # every refused tool: a click chooses nothing; on the three with options neither a right click
    # nor a Ctrl-click opens them
    buttons = palette(st)
    for name in BUTTONS:
        if name in AT_COMPOSITE:
            continue
        ways = ((1, False), (3, False), (1, True)) if name in OPTIONS else ((1, False),)
        x, y = centre(buttons[name])
        for i, (button, ctrl) in enumerate(ways):
            # each click a little further right (a move to where the pointer is would wait for nothing)
            st = click_handled(s, x + 3 * i, y, button=button, ctrl=ctrl)
            s.check(pressed(st) == ["ToolSelect"] and st["editor"]["editmode"] == 1,
                    f"{name} (button {button}, ctrl {ctrl}) changed the tool: {pressed(st)}, {st['editor']['editmode']}")
            s.check(not s.dialogs(st) and not st["popups"], f"{name} (button {button}, ctrl {ctrl}) opened something")
    st = s.wait_settled()
    s.check(pressed(st) == ["ToolSelect"] and not s.dialogs(st) and not st["popups"],
            "a refused tool's click changed the tool or opened something")
    s.shot("refused-tools-clicked")

    # presses that draw nothing with the offered tools: a band over blank canvas with Select and
    # with the Ruler, a press without a move with Rotate, Stretch and Skew
    a, b = blank_band(s, s.read_state())
    s.drag(a[0], a[1], b[0], b[1])
    for name in ("ToolRuler", "ToolRotate", "ToolStretch", "ToolSkew"):
        click_handled(s, *centre(palette(s.read_state())[name]))
        s.wait(lambda st: pressed(st) == [name], f"{name} is the current tool")
        if name == "ToolRuler":
            s.drag(a[0], a[1], b[0], b[1])
        else:
            click_handled(s, *a)
        st = s.wait_settled()
        s.check(offered(st) == AT_COMPOSITE, f"after {name} the palette offers {sorted(offered(st))}")
    st = s.wait_settled()
    s.check(st["editor"]["undos"] == before_undos, f"an undo step was made: {st['editor']['undos']}")
    s.shot("after-presses")

    out = os.path.join(s.tmp, "palette-composite.ttf")
    s.save_as(out)
    s.check(glyph_entry(out, "Aacute") == glyph_entry(small, "Aacute"),
            "the saved Aacute differs from the font's: " + glyph_entry(out, "Aacute") + " / " + glyph_entry(small, "Aacute"))

    # a closed font leaves no glyph to refuse a tool
    s.choose("hmFile", "hmClose_1003")
    s.wait(lambda st: not st["editor"]["fopen"] and offered(st) == set(BUTTONS), "the palette offers every tool again")
    s.shot("closed")
