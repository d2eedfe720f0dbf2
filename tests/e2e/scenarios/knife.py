"""The knife on a TrueType o with a counter: a line drawn from a node of the outer contour into
empty canvas cuts that contour at the node and leaves the counter as it was; a line across the
counter alone then cuts only the counter; every other point keeps its place and kind, each cut is
one undo step, and the saved font holds what the canvas shows."""

import os
import shutil

from outline_places import font_contours, glyph_index, marks, ots_clean, press_drag, stored, tool
from zelkdriver import font_query

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts", "fixtures", "knife-o.ttf")


def kinds(contour):
    """The points of a contour as a set of (x, y, on-curve)."""
    return set(contour)


def screen_of(st, x, y):
    """The screen point of a place in font units, from the program's own points."""
    p = st["editor"]["points"][0]
    mag = st["editor"]["mag"] * st.get("scale", 1.0)
    return int(round(p["sx"] + (x - p["x"]) * mag)), int(round(p["sy"] - (y - p["y"]) * mag))


@scenario  # noqa: F821 - provided by the runner
def knife_cuts_only_what_it_crosses(s):
    source = os.path.join(s.tmp, "knife-o.ttf")
    shutil.copyfile(FIXTURE, source)
    s.start()
    s.activate("hwindow")
    s.open_font(source)
    s.goto_glyph(glyph_index(source, "knifeo"))
    st = s.wait_settled()
    start = stored(st)
    s.check(sorted(start) == [1, 2], f"the o has contours {sorted(start)}")
    s.check((430, 135, True) not in start[2], "the counter's implied node is no point of the font")
    steps = marks(st)[0]

    # from the lowest node of the outer contour straight down 40 pixels into empty canvas
    node = next(p for p in st["editor"]["points"] if p["c"] == 1 and (p["x"], p["y"]) == (300, -10))
    tool(s, "ToolKnife")
    x, y = node["sx"], node["sy"]
    press_drag(s, [(x, y), (x, y + s.px(20)), (x, y + s.px(40))])
    st = s.wait(lambda st: st if stored(st)[1] != start[1] else None, "the knife cuts the outer contour")
    st = s.wait_settled()
    s.shot("cut-at-node")
    now = stored(st)
    s.check(now[2] == start[2], f"the counter, which the line does not reach, changed: {now[2]}")
    outer = now[1]
    s.check(outer[0] == (300, -10, True) and abs(outer[-1][0] - 300) + abs(outer[-1][1] + 10) == 1,
            f"the outer contour is cut open at its node (300, -10): it runs from {outer[0]} to {outer[-1]}")
    s.check(kinds(outer[1:-1]) == kinds(start[1]) - {(300, -10, True)},
            f"the outer contour's other points keep their places and kinds: {outer}")
    s.check(marks(st)[0] == steps + 1 and marks(st)[1], f"the cut is one undo step and marks the glyph: {marks(st)}")

    # across the lower left of the counter, from its hole to between the contours
    a, b = screen_of(st, 250, 250), screen_of(st, 250, 40)
    line_x = s.font_units(*a, st)[0]  # where the press lands, as the program converts it
    press_drag(s, [a, ((a[0] + b[0]) // 2, (a[1] + b[1]) // 2), b])
    st = s.wait(lambda st: st if stored(st)[2] != start[2] else None, "the knife cuts the counter")
    st = s.wait_settled()
    s.shot("cut-counter")
    now = stored(st)
    s.check(now[1] == outer, "the outer contour, which the second line does not reach, changed")
    counter = now[2]
    ends = (counter[0], counter[-1])
    s.check(all(e[2] and abs(e[0] - line_x) <= 1 and 95 <= e[1] <= 115 for e in ends),
            f"the counter is cut open where the line at x {line_x} crosses it: its ends are {ends}")
    # the crossed curve, from (140, 250) through (140, 100) to (300, 100), is split in two: each
    # part has its own off-curve point next to the cut; every other point stays as it was
    s.check(not counter[1][2] and not counter[-2][2] and
            kinds(counter[2:-2]) == kinds(start[2]) - {(140, 100, False)},
            f"the counter's other points keep their places and kinds: {counter}")
    s.check(marks(st)[0] == steps + 2, f"the second cut is one more undo step: {marks(st)}")

    # Undo takes the second cut back alone
    s.key("ctrl+z")
    st = s.wait(lambda st: st if stored(st)[2] == start[2] else None, "Undo gives the counter back")
    s.check(stored(st)[1] == outer, "Undo of the second cut keeps the first")
    s.choose("hmEdit", "hmRedo_1200")
    st = s.wait(lambda st: st if stored(st)[2] == counter else None, "Redo cuts the counter again")

    out = os.path.join(s.tmp, "cut.ttf")
    s.save_as(out)
    ots_clean(s, out)
    saved = font_contours(*font_query(
        "f = TTFont(sys.argv[1]); g = f['glyf']['knifeo']; c, e, fl = g.getCoordinates(f['glyf'])\n"
        "print(([tuple(p) for p in c], [x & 1 == 1 for x in fl], list(e)))", out))
    s.check(saved == stored(st), f"the saved o {saved} is not what the canvas shows {stored(st)}")
