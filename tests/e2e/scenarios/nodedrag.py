"""Dragging a node of a TrueType glyph in the nodes view takes the off-curve points on both sides
of it along, also for the first node of a contour, whose off-curve point before it is the last
point of its contour; at a master of a variable glyph as well, and when the node is moved as a
selection caught by a rubber band. A node between a line and a curve takes the curve's off-curve
point beside it, whichever side the curve lies on. A press takes the point nearest the pointer."""

import os

from outline_places import font_contours, glyph_index, nodes_view, ots_clean, stored, stored_places, visible
from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
VAR2 = os.path.join(FONTS, "var-2axes.ttf")
CONTOUR = 2  # the second contour of O: its first point is a node, its last an off-curve point
REACH = 12  # pixels: more than the distance within which a press takes a point

# Every glyph's points and, for each of its masters, the axes and the deltas of every point (those
# the font leaves to be inferred taken as fontTools infers them), rounded.
GLYPH_POINTS = (
    "f = TTFont(sys.argv[1]); glyf = f['glyf']; gvar = f['gvar'] if 'gvar' in f else None\n"
    "out = {}\n"
    "for name in f.getGlyphOrder():\n"
    "    coords, controls = glyf._getCoordinatesAndControls(name, f['hmtx'].metrics)\n"
    "    g = glyf[name]\n"
    "    flags = [bool(fl & 1) for fl in g.flags] if g.numberOfContours > 0 else []\n"
    "    masters = []\n"
    "    for v in (gvar.variations.get(name, []) if gvar else []):\n"
    "        if None in v.coordinates:\n"
    "            v.calcInferredDeltas(coords, controls.endPts)\n"
    "        masters.append((sorted(v.axes.items()), [tuple(round(c) for c in p) for p in v.coordinates]))\n"
    "    out[name] = ([tuple(p) for p in coords], flags, list(controls.endPts), masters)\n"
    "print(out)\n")


def moved(contour, d):
    """The contour with its first point (a node), the off-curve point after it and the one before
    it (its last point) moved by d."""
    dx, dy = d
    out = list(contour)
    for i in (0, 1, len(out) - 1):
        x, y, on = out[i]
        out[i] = (x + dx, y + dy, on)
    return out


def saved_with_only(s, source, name, want, file):
    """Saves the font as file in the session's folder: glyph name holds the contours want, every other
    glyph the source's points, and ots-sanitize passes the font."""
    out = os.path.join(s.tmp, file)
    s.save_as(out)
    saved = font_query(GLYPH_POINTS, out)
    s.check(font_contours(*saved[name][:3]) == want, f"the saved {name} has other points: {saved[name][:3]}")
    others = [g for g in source if g != name and source[g][:3] != saved[g][:3]]
    s.check(not others, f"glyphs other than {name} changed: {others[:10]}")
    ots_clean(s, out)


def closing_copy(st, p, q):
    """q is the closing copy of p: the last point of p's contour, lying on p."""
    last = max(r["k"] for r in st["editor"]["points"] if r["c"] == p["c"])
    return q["c"] == p["c"] and q["k"] == last and (q["x"], q["y"]) == (p["x"], p["y"])


def others_near(st, p, reach):
    """The points shown (but p and its closing copy) within reach pixels of p in x and in y."""
    return [q for q in st["editor"]["points"]
            if (q["c"], q["k"]) != (p["c"], p["k"]) and not closing_copy(st, p, q)
            and abs(q["sx"] - p["sx"]) <= reach and abs(q["sy"] - p["sy"]) <= reach]


def taken_by_press(s, st, p):
    """A press on the pixel where the program shows p takes p: any other point within reach lies at
    least 2 pixels from it, so p is the nearest."""
    near = [q for q in others_near(st, p, REACH) if (q["sx"] - p["sx"]) ** 2 + (q["sy"] - p["sy"]) ** 2 < 4]
    s.check(not near, f"other points lie where the program shows {(p['c'], p['k'])}: {near}")


def first_master(s, masters):
    """Opens the Master Outlines window, waits until it lists the default outline and the glyph's
    masters and selects the first master; returns the list box and the height of its rows."""
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    def rows():
        return (s.widget("hvarlist", "hvar") or {}).get("text", "").split("\n")
    s.wait(lambda st: len(rows()) == masters + 2, f"the window lists the default outline and {masters} masters")
    height = int(rows()[0].split("=")[1])
    box = s.widget("hvarlist", "hvar")
    s.click(box["rect"]["x"] + 20, box["rect"]["y"] + height + height // 2)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"], "the first master is selected")
    return box, height


def drag_first_node(s, what):
    """Drags the first node of CONTOUR by 30 pixels right and 20 down; waits until the canvas shows it
    (and its closing copy) where the pointer was released. Returns the contours shown before and the
    move in font units."""
    st = s.wait_settled()
    before = stored(st)
    first = next(p for p in st["editor"]["points"] if (p["c"], p["k"]) == (CONTOUR, 1))
    drop = dict(first, sx=first["sx"] + 30, sy=first["sy"] + 20)
    s.check(first["on"] and visible(st, first) and visible(st, drop),
            f"the first node of contour {CONTOUR} does not lie free on the canvas: {first}")
    s.check(not before[CONTOUR][-1][2], f"contour {CONTOUR} of {what} does not end with an off-curve point")
    want = s.font_units(drop["sx"], drop["sy"], st)
    d = (want[0] - first["x"], want[1] - first["y"])
    s.check(d[0] > 0 and d[1] < 0, f"a drag of 30 pixels right and 20 down moves the node by {d} units")
    # at a master the first nodes of the two contours of O may lie a few pixels apart
    taken_by_press(s, st, first)
    s.activate("hwindow")
    s.drag(first["sx"], first["sy"], drop["sx"], drop["sy"], steps=8)
    def ends(st):
        pts = [(p["x"], p["y"]) for p in st["editor"]["points"] if p["c"] == CONTOUR]
        return [pts[0], pts[-1]]
    s.wait(lambda st: ends(st) == [want, want],
           f"the first node of contour {CONTOUR} of {what} and its closing copy are shown at {want}")
    return before, d


@scenario  # noqa: F821 - provided by the runner
def dragged_first_node_takes_both_off_curve_points(s):
    """The first node of the second contour of "O" (DejaVu Sans; the contour ends with an
    off-curve point) dragged in the nodes view: the canvas shows the off-curve points on both sides
    of it moved with it and nothing else; saved, O has those three points moved by the drag and
    every other point and glyph as before. The same at a master of the variable O of var-2axes: the
    master keeps the three moved points when shown again, and saved, that master's deltas of the
    three points grow by the drag and nothing else of the font changes. ots-sanitize passes both
    saved fonts without a message."""
    source = font_query(GLYPH_POINTS, DEJAVU)
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index(DEJAVU, "O"))
    nodes_view(s)
    points, flags, ends, _ = source["O"]
    s.check(stored(s.wait_settled()) == font_contours(points, flags, ends),
            "the canvas shows other points than the font's O")
    s.shot("O")
    before, d = drag_first_node(s, "O")
    want = dict(before)
    want[CONTOUR] = moved(before[CONTOUR], d)
    st = s.wait(lambda st: st if stored(st) == want else None,
                f"the off-curve points on both sides of the dragged node move with it by {d}, and nothing else")
    s.shot("first-node-dragged")
    saved_with_only(s, source, "O", want, "dragged.ttf")

    # at a master: the light master of var-2axes's O
    source = font_query(GLYPH_POINTS, VAR2)
    s.open_font(VAR2)
    s.goto_glyph(glyph_index(VAR2, "O"))
    box, height = first_master(s, len(source["O"][3]))
    nodes_view(s)
    st = s.wait_settled()
    s.check(stored(st) != font_contours(*source["O"][:3]), "the canvas shows the default outline, not the master")
    s.shot("master")
    before, d = drag_first_node(s, "the master of O")
    want = dict(before)
    want[CONTOUR] = moved(before[CONTOUR], d)
    s.wait(lambda st: stored(st) == want,
           f"at the master the off-curve points on both sides of the dragged node move with it by {d}, and nothing else")
    s.shot("master-first-node-dragged")
    # the default outline, then the master again
    s.click(box["rect"]["x"] + 20, box["rect"]["y"] + height // 2)
    s.wait(lambda st: not s.widget("hcb2", "hvar")["enabled"] and stored(st) == font_contours(*source["O"][:3]),
           "the default outline comes back unchanged")
    s.click(box["rect"]["x"] + 20, box["rect"]["y"] + height + height // 2)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"] and stored(st) == want, "the master keeps the three moved points")
    s.shot("master-again")
    out = os.path.join(s.tmp, "dragged-master.ttf")
    s.save_as(out)
    saved = font_query(GLYPH_POINTS, out)
    s.check(saved["O"][:3] == source["O"][:3], "the saved default outline of O changed")
    ends = source["O"][2]
    start = ends[CONTOUR - 2] + 1 if CONTOUR > 1 else 0
    three = {start, start + 1, ends[CONTOUR - 1]}
    changed = [m for m, (a, b) in enumerate(zip(source["O"][3], saved["O"][3])) if a != b]
    s.check(len(changed) == 1 and len(saved["O"][3]) == len(source["O"][3]),
            f"not one master of O changed but {changed}")
    axes, deltas = source["O"][3][changed[0]]
    grown = [(x + d[0], y + d[1]) if i in three else (x, y) for i, (x, y) in enumerate(deltas)]
    s.check(saved["O"][3][changed[0]] == (axes, grown),
            f"the master's deltas are {saved['O'][3][changed[0]]}, not those of the font grown by {d} at points {sorted(three)}")
    others = [n for n in source if n != "O" and source[n] != saved[n]]
    s.check(not others, f"glyphs other than O changed: {others[:10]}")
    ots_clean(s, out)


@scenario  # noqa: F821 - provided by the runner
def band_selected_first_node_takes_both_off_curve_points(s):
    """The first node of the second contour of "O" (DejaVu Sans) caught by a rubber band in the
    nodes view and dragged as a selection: the canvas shows the off-curve points on both sides of it
    (the second point and the last point of its contour) moved with it and nothing else, the node
    still selected; saved, O has those three points moved by the drag and every other glyph as
    before; ots-sanitize passes the saved font without a message."""
    source = font_query(GLYPH_POINTS, DEJAVU)
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index(DEJAVU, "O"))
    nodes_view(s)
    points, flags, ends, _ = source["O"]
    st = s.wait_settled()
    before = stored(st)
    s.check(before == font_contours(points, flags, ends), "the canvas shows other points than the font's O")
    s.check(not before[CONTOUR][-1][2], f"contour {CONTOUR} of O does not end with an off-curve point")
    first = next(p for p in st["editor"]["points"] if (p["c"], p["k"]) == (CONTOUR, 1))
    # a band around the node (and its closing copy), pressed below it inside the counter, away
    # from every point so that the press starts a band rather than picking a point, and released
    # above it (the node lies near the top of the canvas)
    a, b = (first["sx"] + 14, first["sy"] + 14), (first["sx"] - 14, first["sy"] - 6)
    inside = [(p["c"], p["k"]) for p in st["editor"]["points"]
              if b[0] - 8 <= p["sx"] <= a[0] + 8 and b[1] - 8 <= p["sy"] <= a[1] + 8]
    s.check(sorted(inside) == [(CONTOUR, 1), (CONTOUR, max(p["k"] for p in st["editor"]["points"] if p["c"] == CONTOUR))],
            f"other points than the first node of contour {CONTOUR} lie near the band: {inside}")
    drop = dict(first, sx=first["sx"] + 30, sy=first["sy"] + 20)
    s.check(visible(st, {"sx": a[0], "sy": a[1]}) and visible(st, {"sx": b[0], "sy": b[1]}, margin=2) and visible(st, drop),
            f"the band around the first node of contour {CONTOUR} does not lie free on the canvas: {first}")
    s.activate("hwindow")
    s.drag(a[0], a[1], b[0], b[1], steps=6)
    s.wait(lambda st: 1 <= st["editor"]["selpoints"] <= 2, "the band selects the first node (and its closing copy)")
    s.shot("band")
    want_at = s.font_units(drop["sx"], drop["sy"])
    d = (want_at[0] - first["x"], want_at[1] - first["y"])
    s.check(d[0] > 0 and d[1] < 0, f"a drag of 30 pixels right and 20 down moves the node by {d} units")
    s.drag(first["sx"], first["sy"], drop["sx"], drop["sy"], steps=8)
    want = dict(before)
    want[CONTOUR] = moved(before[CONTOUR], d)
    st = s.wait(lambda st: st if stored(st) == want and 1 <= st["editor"]["selpoints"] <= 2 else None,
                f"the off-curve points on both sides of the selected node move with it by {d}, and nothing else")
    s.shot("band-selection-dragged")
    saved_with_only(s, source, "O", want, "band-dragged.ttf")


# ---- nodes between a line and a curve ------------------------------------------------------------

def line_curve_node(s, st, curve_after, what, alone=0):
    """A real node shown with a line on one side and a curve on the other (the curve after it, or
    before it), lying well inside the canvas, with the spot 30 pixels right and 20 down where it is
    dropped on the canvas too. A press on it must take it: any other point within reach lies at
    least 3 pixels from it (the nearest point is taken); with alone, no other point lies within
    that many pixels of it (a small band around it catches it alone). Returns the point and the
    places in its stored contour of the points that move with it: the node and the curve's
    off-curve point beside it."""
    for p in st["editor"]["points"]:
        contour, where, _ = stored_places(st, p["c"])
        if p["k"] not in where:
            continue
        i, n = where[p["k"]], len(contour)
        before, after = contour[(i - 1) % n], contour[(i + 1) % n]
        if not (before[2] and not after[2] if curve_after else after[2] and not before[2]):
            continue
        drop = dict(p, sx=p["sx"] + 30, sy=p["sy"] + 20)
        clear = all((q["sx"] - p["sx"]) ** 2 + (q["sy"] - p["sy"]) ** 2 >= 9 for q in others_near(st, p, REACH))
        if visible(st, p, margin=24) and visible(st, drop) and clear and not (alone and others_near(st, p, alone)):
            return p, sorted({i, (i + 1) % n} if curve_after else {(i - 1) % n, i})
    s.fail(f"no node of {what} with a curve {'after' if curve_after else 'before'} it and a line on its other side "
           "lies free on the canvas")


def shifted(contour, places, d):
    out = list(contour)
    for i in places:
        x, y, on = out[i]
        out[i] = (x + d[0], y + d[1], on)
    return out


def drag_line_curve_node(s, curve_after, what, moves):
    """Drags a node of the glyph shown with a line on one side and the curve on the other by 30
    pixels right and 20 down and waits until the canvas shows it and the curve's off-curve point
    beside it moved by the drag, and nothing else. Adds (contour, places, move) to moves. Esc
    first lets go of the node dragged before: a press on its handles would pull them instead."""
    s.activate("hwindow")
    before = s.inputs()
    s.key("Escape")
    s.wait_input(before, 2, "Esc")
    st = s.wait(lambda st: st if not st["status"][2].strip() else None, "no point is current: the status bar shows none")
    st = s.wait_settled()
    before = stored(st)
    p, places = line_curve_node(s, st, curve_after, what)
    taken_by_press(s, st, p)
    want_at = s.font_units(p["sx"] + 30, p["sy"] + 20, st)
    d = (want_at[0] - p["x"], want_at[1] - p["y"])
    s.check(d[0] > 0 and d[1] < 0, f"a drag of 30 pixels right and 20 down moves the node by {d} units")
    s.activate("hwindow")
    s.drag(p["sx"], p["sy"], p["sx"] + 30, p["sy"] + 20, steps=8)
    want = dict(before)
    want[p["c"]] = shifted(before[p["c"]], places, d)
    side = "after" if curve_after else "before"
    s.wait(lambda st: stored(st) == want,
           f"node {p['k']} of contour {p['c']} of {what} (a curve {side} it, a line on its other side) and the "
           f"curve's off-curve point beside it move by {d}, and nothing else")
    moves.append((p["c"], places, d))
    return want


def glyph_moved(source, name, moves):
    """The contours of a glyph of fontTools with the given moves applied."""
    out = font_contours(*source[name][:3])
    for c, places, d in moves:
        out[c] = shifted(out[c], places, d)
    return out


@scenario  # noqa: F821 - provided by the runner
def dragged_node_between_line_and_curve_takes_its_off_curve_point(s):
    """In the nodes view, a node of "n" (DejaVu Sans) with a line before it and a curve after it is
    dragged, then one with the curve before it and a line after it: each time the canvas shows the
    node and the curve's off-curve point beside it moved by the drag and nothing else; saved, n has
    just those points moved and every other glyph is as before. The same at the first master of
    the variable n of var-2axes, whose stems are so thin there that the nodes on their two sides lie
    a few pixels apart (the press takes the node under the pointer): saved, the default outline is
    unchanged and only that master's deltas of the moved points grow by the drags. ots-sanitize
    passes both saved fonts."""
    source = font_query(GLYPH_POINTS, DEJAVU)
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index(DEJAVU, "n"))
    nodes_view(s)
    s.check(stored(s.wait_settled()) == font_contours(*source["n"][:3]), "the canvas shows other points than the font's n")
    s.shot("n")
    moves = []
    drag_line_curve_node(s, True, "n", moves)
    s.shot("curve-after-dragged")
    want = drag_line_curve_node(s, False, "n", moves)
    s.shot("curve-before-dragged")
    s.check(want == glyph_moved(source, "n", moves), "the canvas's n is not the font's with the two moves")
    saved_with_only(s, source, "n", want, "line-curve.ttf")

    # at the first master of the variable n
    source = font_query(GLYPH_POINTS, VAR2)
    s.open_font(VAR2)
    s.goto_glyph(glyph_index(VAR2, "n"))
    first_master(s, len(source["n"][3]))
    nodes_view(s)
    s.check(stored(s.wait_settled()) != font_contours(*source["n"][:3]), "the canvas shows the default outline, not the master")
    s.shot("master")
    moves = []
    drag_line_curve_node(s, True, "the master of n", moves)
    s.shot("master-curve-after-dragged")
    drag_line_curve_node(s, False, "the master of n", moves)
    s.shot("master-curve-before-dragged")
    out = os.path.join(s.tmp, "line-curve-master.ttf")
    s.save_as(out)
    saved = font_query(GLYPH_POINTS, out)
    s.check(saved["n"][:3] == source["n"][:3], "the saved default outline of n changed")
    changed = [m for m, (a, b) in enumerate(zip(source["n"][3], saved["n"][3])) if a != b]
    s.check(len(changed) == 1 and len(saved["n"][3]) == len(source["n"][3]), f"not one master of n changed but {changed}")
    axes, deltas = source["n"][3][changed[0]]
    ends = source["n"][2]
    grown = list(deltas)
    for c, places, d in moves:
        start = ends[c - 2] + 1 if c > 1 else 0
        for i in places:
            grown[start + i] = (grown[start + i][0] + d[0], grown[start + i][1] + d[1])
    s.check(saved["n"][3][changed[0]] == (axes, grown),
            f"the master's deltas are {saved['n'][3][changed[0]]}, not those of the font grown by the drags {moves}")
    others = [g for g in source if g != "n" and source[g] != saved[g]]
    s.check(not others, f"glyphs other than n changed: {others[:10]}")
    ots_clean(s, out)


def band_select(s, p, what):
    """A rubber band around node p (its closing copy too), pressed below and right of it and
    released above and left of it, away from every other point; waits until it selects p."""
    s.activate("hwindow")
    s.drag(p["sx"] + 14, p["sy"] + 14, p["sx"] - 14, p["sy"] - 14, steps=6)
    s.wait(lambda st: 1 <= st["editor"]["selpoints"] <= 2 and st["editor"]["selpoints"] == sum(
        1 for q in st["editor"]["points"] if (q["x"], q["y"]) == (p["x"], p["y"]) and q["c"] == p["c"]),
        f"the band selects node {p['k']} of contour {p['c']} of {what} alone")


@scenario  # noqa: F821 - provided by the runner
def band_moved_node_between_line_and_curve_takes_its_off_curve_point(s):
    """In the nodes view of "n" (DejaVu Sans), a node with a line before it and a curve after it is
    caught by a rubber band and dragged as a selection; then one with the curve before it and a
    line after it is caught by a band and moved by the Move dialog. Each time the canvas shows the
    node and the curve's off-curve point beside it moved and nothing else; saved, n has just those
    points moved, every other glyph is as before, and ots-sanitize passes the font."""
    source = font_query(GLYPH_POINTS, DEJAVU)
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index(DEJAVU, "n"))
    nodes_view(s)
    st = s.wait_settled()
    s.check(stored(st) == font_contours(*source["n"][:3]), "the canvas shows other points than the font's n")
    moves = []
    # a band, then a drag of the selection
    before = stored(st)
    p, places = line_curve_node(s, st, True, "n", alone=24)
    band_select(s, p, "n")
    s.shot("band-curve-after")
    want_at = s.font_units(p["sx"] + 30, p["sy"] + 20)
    d = (want_at[0] - p["x"], want_at[1] - p["y"])
    s.check(d[0] > 0 and d[1] < 0, f"a drag of 30 pixels right and 20 down moves the node by {d} units")
    s.drag(p["sx"], p["sy"], p["sx"] + 30, p["sy"] + 20, steps=8)
    want = dict(before)
    want[p["c"]] = shifted(before[p["c"]], places, d)
    st = s.wait(lambda st: st if stored(st) == want and st["editor"]["selpoints"] >= 1 else None,
                f"the selected node (a curve after it) and the curve's off-curve point move by {d}, and nothing else")
    moves.append((p["c"], places, d))
    s.shot("band-curve-after-dragged")
    # Esc drops the selection; a band, then the Move dialog
    s.key("Escape")
    st = s.wait(lambda st: st if st["editor"]["selpoints"] == 0 else None, "Esc drops the selection")
    before = stored(st)
    p, places = line_curve_node(s, st, False, "n", alone=24)
    band_select(s, p, "n")
    s.shot("band-curve-before")
    s.choose("hmPoint", "hmMove_3505")
    s.wait_dialog("Move opens the move dialog", name="form_move")
    d = (40, -25)
    s.fill("d_x2", str(d[0]), "form_move")
    s.fill("d_y2", str(d[1]), "form_move")
    s.click_button("IDOk", "form_move")
    s.wait_no_dialog("the move dialog closes")
    want = dict(before)
    want[p["c"]] = shifted(before[p["c"]], places, d)
    s.wait(lambda st: stored(st) == want,
           f"the selected node (a curve before it) and the curve's off-curve point move by {d}, and nothing else")
    moves.append((p["c"], places, d))
    s.shot("band-curve-before-moved")
    s.check(want == glyph_moved(source, "n", moves), "the canvas's n is not the font's with the two moves")
    saved_with_only(s, source, "n", want, "band-line-curve.ttf")


OFFSTART = os.path.join(FONTS, "fixtures", "off-start.ttf")


@scenario  # noqa: F821 - provided by the runner
def first_node_of_contour_starting_off_curve_takes_its_off_curve_points(s):
    """In the nodes view of the fixture's glyph, whose three contours each start with an
    off-curve point and end with a real node, the first node the program shows of each contour
    (that last point: between two curves, after a line, after a curve that follows an implied
    node) is dragged: each time the canvas shows it and its closing copy under the pointer with
    the off-curve points of the curves that meet it (the contour's first point, and the point
    before its last where a curve comes in) moved by the drag, and nothing else. Saved, fontTools
    finds just those points moved, every contour starting where the font starts it, and
    ots-sanitize passes the font."""
    source = font_query(GLYPH_POINTS, OFFSTART)
    s.start()
    s.activate("hwindow")
    s.open_font(OFFSTART)
    s.goto_glyph(glyph_index(OFFSTART, "offstart"))
    nodes_view(s)
    original = font_contours(*source["offstart"][:3])
    s.check(stored(s.wait_settled()) == original, "the canvas shows other points than the font's offstart")
    s.shot("offstart")
    moves = []
    for c in sorted(original):
        s.activate("hwindow")
        before = s.inputs()
        s.key("Escape")
        s.wait_input(before, 2, "Esc")
        st = s.wait(lambda st: st if st["editor"]["current"] == [0, 0] else None, "no point is current")
        first = next(p for p in st["editor"]["points"] if (p["c"], p["k"]) == (c, 1))
        points, node, off = stored_places(st, c)
        last = max(p["k"] for p in st["editor"]["points"] if p["c"] == c)
        s.check(first["on"] and first.get("storedlast") and node[1] == len(points) - 1 and off[1] == 0,
                f"the first node of contour {c} is not the contour's last point: {first}")
        places = sorted({node[1], off[1]} | ({off[last - 1]} if last - 1 in off else set()))
        drop = dict(first, sx=first["sx"] + 30, sy=first["sy"] + 20)
        s.check(visible(st, first, margin=24) and visible(st, drop),
                f"the first node of contour {c} does not lie free on the canvas: {first}")
        taken_by_press(s, st, first)
        want_at = s.font_units(drop["sx"], drop["sy"], st)
        d = (want_at[0] - first["x"], want_at[1] - first["y"])
        s.check(d[0] > 0 and d[1] < 0, f"a drag of 30 pixels right and 20 down moves the node by {d} units")
        want = dict(stored(st))
        want[c] = shifted(want[c], places, d)
        s.activate("hwindow")
        s.drag(first["sx"], first["sy"], drop["sx"], drop["sy"], steps=8)
        s.wait(lambda st: stored(st) == want and [(p["x"], p["y"]) for p in st["editor"]["points"]
                                                  if p["c"] == c and p["k"] in (1, last)] == [want_at, want_at],
               f"the first node of contour {c} and its closing copy are shown at {want_at}, the off-curve points "
               f"at places {places} of the contour moved by {d}, and nothing else")
        moves.append((c, places, d))
        s.shot(f"contour-{c}-dragged")
    want = glyph_moved(source, "offstart", moves)
    s.check(stored(s.wait_settled()) == want, "the canvas's offstart is not the font's with the three moves")
    saved_with_only(s, source, "offstart", want, "offstart-dragged.ttf")
