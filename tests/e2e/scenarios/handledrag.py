"""Dragging a handle of a TrueType node in the nodes view moves that handle's off-curve point and
nothing else: not the off-curve point on the node's other side, although the handle the program
shows for it (two thirds of the way to it, rounded) does not lead back to it. Undo gives the glyph
back as it came."""

import os

from outline_places import font_contours, glyph_index, nodes_view, ots_clean, stored, stored_places, visible
from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
HANDLES = os.path.join(FONTS, "fixtures", "handle-drag.ttf")
GLYPH = "handles"
SENS = 5  # pixels: a press this near a handle of the current node takes it

# (node in font units, its handle: h1 incoming or h2 outgoing, pointer move in pixels)
DRAGS = [
    ((720, 160), "h2", (14, -9)),   # a node between two curves, handles nearly in line
    ((720, 160), "h1", (-8, 12)),
    ((150, 400), "h2", (10, 6)),    # the first node, the closing curve before it
    ((150, 400), "h1", (-12, -7)),
    ((300, 500), "h1", (5, -13)),   # a node between two curves (its incoming off-curve point is the
    ((300, 500), "h2", (-9, 4)),    # first node's outgoing one)
]


# Every glyph's points: {name: (points, on-curve flags, contour ends)}.
GLYPH_POINTS = (
    "f = TTFont(sys.argv[1]); glyf = f['glyf']\n"
    "out = {}\n"
    "for name in f.getGlyphOrder():\n"
    "    coords, controls = glyf._getCoordinatesAndControls(name, f['hmtx'].metrics)\n"
    "    g = glyf[name]\n"
    "    flags = [bool(fl & 1) for fl in g.flags] if g.numberOfContours > 0 else []\n"
    "    out[name] = ([tuple(p) for p in coords], flags, list(controls.endPts))\n"
    "print(out)\n")


def shown(st, xy):
    """The node shown at font position xy (the first node of a contour, not its closing copy)."""
    return next(p for p in st["editor"]["points"] if (p["x"], p["y"]) == xy and p["on"])


def dragged_place(st, p, which):
    """The place in p's stored contour of the off-curve point that p's handle which leads to: the
    point of the curve that leaves p (h2), or of the curve that ends at p (h1; for the first node,
    the closing curve's)."""
    _, _, off = stored_places(st, p["c"])
    if which == "h2":
        return off[p["k"]]
    last = max(q["k"] for q in st["editor"]["points"] if q["c"] == p["c"])
    before = [k for k in off if k < p["k"]] if p["k"] > 1 else [k for k in off if k < last]
    return off[max(before)]


def current_handles(s, p, what, handles=("h1", "h2")):
    """A click on node p makes it current; waits until the program shows its handles (and no
    other)."""
    s.activate("hwindow")
    s.click(p["sx"], p["sy"])
    return s.wait(lambda st: st if st["editor"]["current"] == [p["c"], p["k"]] and [
        h for h in ("h1", "h2") if h in shown(st, (p["x"], p["y"]))] == list(handles) else None,
        f"{what} is current and shows {' and '.join(handles) or 'no handle'}")


def drag_handles(s, path, glyph, drags, lines=()):
    """Opens glyph of the font at path in the nodes view and drags each handle of drags, as
    dragged_handle_moves_only_its_off_curve_point tells; nodes are named by their font position.
    The nodes at lines (position, handle) have a line on that side, and show no handle there."""
    source = font_query(GLYPH_POINTS, path)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    s.goto_glyph(glyph_index(path, glyph))
    nodes_view(s)
    original = font_contours(*source[glyph][:3])
    st = s.wait_settled()
    s.check(stored(st) == original, f"the canvas shows other points than the font's {glyph}")
    s.shot("glyph")
    want = {c: list(points) for c, points in original.items()}
    moved = set()
    for n, (xy, which, (dx, dy)) in enumerate(drags, 1):
        what = f"node {xy}"
        s.activate("hwindow")
        before = s.inputs()
        s.key("Escape")
        s.wait_input(before, 2, "Esc")
        st = s.wait(lambda st: st if st["editor"]["current"] == [0, 0] else None, "no point is current")
        p = shown(st, xy)
        near = [q for q in st["editor"]["points"] if (q["c"], q["k"]) != (p["c"], p["k"]) and (q["x"], q["y"]) != xy
                and (q["sx"] - p["sx"]) ** 2 + (q["sy"] - p["sy"]) ** 2 < 9]
        s.check(visible(st, p, margin=40) and not near, f"{what} does not lie free on the canvas: {near}")
        st = current_handles(s, p, what, [h for h in ("h1", "h2") if (xy, h) not in lines])
        p = shown(st, xy)
        h, other = p[which], p.get("h2" if which == "h1" else "h1")
        s.check(not other or (h["sx"] - other["sx"]) ** 2 + (h["sy"] - other["sy"]) ** 2 > (3 * SENS) ** 2,
                f"the handles of {what} lie too near each other to take one: {h}, {other}")
        # a press right after the click on the node, as near as a double click's, would be one
        s.check(max(abs(h["sx"] - p["sx"]), abs(h["sy"] - p["sy"])) > 2 * SENS,
                f"the handle of {what} lies too near its node for a press on it to be no double click: {h}")
        end = (h["sx"] + dx, h["sy"] + dy)
        s.check(visible(st, {"sx": end[0], "sy": end[1]}), f"the drag of {what}'s handle leaves the canvas")
        ex, ey = s.font_units(end[0], end[1], st)
        hx, hy = ex - p["x"], ey - p["y"]
        place = dragged_place(st, p, which)
        want[p["c"]][place] = (p["x"] + round(1.5 * hx), p["y"] + round(1.5 * hy), False)
        moved.add((p["c"], place))
        s.activate("hwindow")
        s.drag(h["sx"], h["sy"], end[0], end[1], steps=8)
        s.wait(lambda st: stored(st) == want and st["editor"]["undos"] == n,
               f"the {'incoming' if which == 'h1' else 'outgoing'} handle of {what} dragged by {(dx, dy)} pixels moves "
               f"its off-curve point to {want[p['c']][place][:2]} and nothing else, in one undo step")
        s.shot(f"drag-{n}")

    # undo, step by step, gives back the glyph as it came; redo gives back the drags
    s.activate("hwindow")
    for n in range(len(drags), 0, -1):
        s.key("ctrl+z")
        s.wait(lambda st: st["editor"]["undos"] == n - 1, f"undo step {len(drags) - n + 1} is taken")
    s.wait(lambda st: stored(st) == original, f"undo gives back {glyph} as it came")
    s.shot("undone")
    for n in range(1, len(drags) + 1):
        s.key("ctrl+shift+z")
        s.wait(lambda st: st["editor"]["undos"] == n, f"redo step {n} is taken")
    s.wait(lambda st: stored(st) == want, f"redo gives back the dragged {glyph}")

    out = os.path.join(s.tmp, "handles.ttf")
    s.save_as(out)
    saved = font_query(GLYPH_POINTS, out)
    got = font_contours(*saved[glyph][:3])
    s.check(got == want, f"the saved {glyph} has other points: {got}")
    changed = sorted((c, i) for c in original for i, (a, b) in enumerate(zip(original[c], got[c])) if a != b)
    s.check(changed == sorted(moved), f"the saved {glyph} has other points moved than the dragged ones: {changed}")
    others = [g for g in source if g != glyph and source[g][:3] != saved[g][:3]]
    s.check(not others, f"other glyphs changed: {others[:10]}")
    ots_clean(s, out)

    return moved


@scenario  # noqa: F821 - provided by the runner
def dragged_handle_moves_only_its_off_curve_point(s):
    """In the nodes view of the fixture's glyph, nodes between two curves whose off-curve points
    do not lie where their handles lead back (the first node of a contour among them) are made
    current one after the other and one handle of each dragged, in six directions: each time the
    canvas shows that handle's off-curve point at one and a half times the handle from the node and
    every other point as before. Undo, step by step, gives back the glyph as it came, and redo the
    drags; saved, fontTools finds only the dragged off-curve points moved, and ots-sanitize passes
    the font."""
    drag_handles(s, HANDLES, GLYPH, DRAGS)


OFFSTART = os.path.join(FONTS, "fixtures", "off-start.ttf")
# first nodes of contours that start with an off-curve point: each the contour's last point
OFFSTART_DRAGS = [
    ((300, 60), "h1", (-13, 9)),    # between two curves whose off-curve points are in line with it
    ((300, 60), "h2", (6, -12)),
    ((640, 40), "h2", (12, 3)),     # after a line
    ((500, -330), "h1", (-5, -11)),   # after a curve whose off-curve point follows another
    ((500, -330), "h2", (-11, 6)),
]


@scenario  # noqa: F821 - provided by the runner
def first_node_of_contour_starting_off_curve_drags_like_any_other(s):
    """In the nodes view of the fixture's glyph, whose three contours each start with an
    off-curve point and end with a real node (the first node the program shows), that node is
    made current on each contour and its handles dragged: the node after a line shows no handle on
    the line's side, and each drag moves the dragged handle's off-curve point alone, not the one on
    the node's other side. Undo, step by step, gives back the glyph as it came, and redo the drags;
    saved, fontTools finds only the dragged off-curve points moved, every contour starting where
    the font starts it, and ots-sanitize passes the font."""
    drag_handles(s, OFFSTART, "offstart", OFFSTART_DRAGS, lines=[((640, 40), "h1")])
