"""The palette as the program starts: the polygon and rectangle buttons name the shapes their stored
options draw (a star and a rounded rectangle by default, a polygon and a plain rectangle when the
preferences say so), and the on-curve tool is "Straight corner" in the nodes view."""

import os

from outline_places import press_drag
from zelkdriver import font_query

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts")
DEJAVU = os.path.normpath(os.path.join(FONTS, "DejaVuSans.ttf"))


def store_preferences(s, values):
    """The preferences file of the session's home, as an earlier run would have left it."""
    folder = os.path.join(s.home, ".config", "Zelk")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Zelk.ini"), "w") as f:
        f.write("[General]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))


def contours(st):
    return len({p["c"] for p in st["editor"]["points"]})


def contour_points(st, c):
    return [p for p in st["editor"]["points"] if p["c"] == c]


def tool(s, name):
    b = s.wait(lambda st: s.widget(name, "htoolbox"), f"palette button {name}")
    s.click(b["rect"]["x"] + b["rect"]["w"] // 2, b["rect"]["y"] + b["rect"]["h"] // 2)
    s.wait(lambda st: s.widget(name, "htoolbox")["checked"], f"{name} is the current tool")


def tool_text(st):
    return st["status"][3].strip() if len(st["status"]) > 3 else ""


def canvas_point(s, fx, fy):
    c = s.read_state()["editor"]["canvas"]
    return int(c["x"] + c["w"] * fx), int(c["y"] + c["h"] * fy)


def check_palette(s, polygon_hint, polygon_points, rect_hint, rect_plain):
    s.activate("hwindow")
    s.open_font(DEJAVU)
    space = font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index('space'))", DEJAVU)
    s.goto_glyph(space)
    s.placed("htoolbox")
    # the on-curve tool's name in the nodes view
    tool(s, "ToolStraight")
    s.wait(lambda st: tool_text(st).startswith("Straight corner"),
           "the on-curve tool is called 'Straight corner' in the nodes view")
    # the polygon button names what it draws
    tool(s, "ToolGlue")
    s.wait(lambda st: tool_text(st).startswith(polygon_hint), f"the polygon button says '{polygon_hint}'")
    c = canvas_point(s, 0.3, 0.55)
    press_drag(s, [c, (c[0] + 20, c[1] - 30), (c[0], c[1] - 80)])
    st = s.wait(lambda st: st if contours(st) == 1 else None, "the shape is drawn")
    n = len(contour_points(st, 1))
    s.shot(polygon_hint.lower())
    s.check(n == polygon_points, f"the '{polygon_hint}' button drew a contour of {n} points, "
                                 f"expected {polygon_points}")
    # the rectangle button likewise
    tool(s, "ToolRectangle")
    s.wait(lambda st: tool_text(st).startswith(rect_hint) and
           (rect_plain or not tool_text(st).startswith("Rectangle")), f"the rectangle button says '{rect_hint}'")
    a, b = canvas_point(s, 0.55, 0.3), canvas_point(s, 0.8, 0.6)
    press_drag(s, [a, ((a[0] + b[0]) // 2, (a[1] + b[1]) // 2), b])
    st = s.wait(lambda st: st if contours(st) == 2 else None, "the rectangle is drawn")
    n = len(contour_points(st, 2))
    s.shot(rect_hint.lower().replace(" ", "-"))
    s.check((n == 5) == rect_plain, f"the '{rect_hint}' button drew a contour of {n} points")


@scenario  # noqa: F821 - provided by the runner
def palette_at_startup(s):
    """With no stored preferences the options are a five-point star and a rounded rectangle: the
    buttons say so before any option dialog was used, and draw them."""
    s.start()
    check_palette(s, "Star", 11, "Rounded rectangle", False)


@scenario  # noqa: F821
def palette_stored_options(s):
    """Stored options of a polygon and a plain rectangle: the buttons say "Polygon" and
    "Rectangle" and draw a five-sided polygon and a four-cornered rectangle."""
    store_preferences(s, {"Polymode": 0, "Rectradius": 0, "Polypoints": 5})
    s.start()
    check_palette(s, "Polygon", 6, "Rectangle", True)
