"""Editing points from outside the tools: the right button's point pop-up and its node dialog,
the arrow keys, the grid dialog, guides added from the pop-up and snapped to, and an alignment zone
added from the zone strip of a PostScript-outline font."""

import os

from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
CANTARELL = os.path.join(FONTS, "Cantarell-Regular.otf")

GRID_PEN = (214, 214, 227)
GUIDE_PEN = (255, 185, 135)


def pt(st, c, k):
    return next(p for p in st["editor"]["points"] if p["c"] == c and p["k"] == k)


def inner_points(st, margin=60):
    """On-curve points well inside the canvas (c, k) that no floating window covers (the palette or
    the map window may lie over the canvas on a small screen), leftmost first."""
    cv = st["editor"]["canvas"]
    frames = [w["frame"] for w in st["windows"] if w["name"] != "hwindow"]
    pts = [p for p in st["editor"]["points"] if p["on"] and cv["x"] + margin < p["sx"] < cv["x"] + cv["w"] - margin
           and cv["y"] + margin < p["sy"] < cv["y"] + cv["h"] - margin and not any(
               f["x"] - 8 <= p["sx"] < f["x"] + f["w"] + 8 and f["y"] - 8 <= p["sy"] < f["y"] + f["h"] + 8 for f in frames)]
    return sorted(pts, key=lambda p: (p["sx"], p["sy"]))


def glyph_coordinates(path, name):
    return set(font_query("print([tuple(p) for p in TTFont(sys.argv[1])['glyf'][sys.argv[2]].coordinates])",
                          path, name))


@scenario  # noqa: F821 - provided by the runner
def point_popup_keys_grid_and_guides(s):
    """Right-click a point of "H": Properties opens the node dialog and typed coordinates move it;
    arrow keys move a point by the zoom's step, ten steps with Shift, one unit with Alt; the saved
    font has both moves. The grid dialog's smaller size draws more grid lines; a guide added from
    the pop-up is drawn and a dragged point snaps to it."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    h = font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index('H'))", DEJAVU)
    st = s.goto_glyph(h)
    st = s.wait_settled()
    pts = inner_points(st)
    s.check(len(pts) >= 6, f"too few points of H on the canvas: {pts}")
    p = pts[0]
    # right-click a point: the pop-up, then Properties opens the node dialog
    s.right_click(p["sx"], p["sy"])
    s.choose_popup("hPointPopupMenu", "hmProperties_CON3499", "right-clicking a point opens the point pop-up")
    d = s.wait_dialog("Properties opens the node dialog", name="form_node")
    s.check(d["title"] == "Node properties", f"the dialog is titled {d['title']!r}")
    s.check(s.widget("d_x1", "form_node")["text"] == str(p["x"]), "the dialog shows the point's x")
    nx, ny = p["x"] + 37, p["y"] - 23
    s.fill("d_x1", str(nx), "form_node")
    s.fill("d_y1", str(ny), "form_node")
    s.shot("node-dialog")
    s.click_button("IDOk", "form_node")
    s.wait_no_dialog("the node dialog closes")
    s.wait(lambda st: (pt(st, p["c"], p["k"])["x"], pt(st, p["c"], p["k"])["y"]) == (nx, ny),
           "the typed coordinates move the point")
    s.shot("point-moved")
    # arrow keys move the selected point: the zoom's step, ten with Shift, one with Alt
    q = pts[-1]
    s.click(q["sx"], q["sy"])
    s.wait(lambda st: st["editor"]["undos"] >= 1, "the point is picked")
    mag = s.editor()["mag"]
    step = max(1, round(1 / mag))
    x0, y0 = q["x"], q["y"]
    for key, dx, dy in (("Right", step, 0), ("shift+Right", 10 * step, 0), ("alt+Left", -1, 0), ("Up", 0, step),
                        ("shift+Down", 0, -10 * step)):
        x0, y0 = x0 + dx, y0 + dy
        s.key(key)
        s.wait(lambda st: (pt(st, q["c"], q["k"])["x"], pt(st, q["c"], q["k"])["y"]) == (x0, y0),
               f"{key} moves the point to ({x0}, {y0})")
    s.shot("arrow-keys")
    out = os.path.join(s.tmp, "moved.ttf")
    s.save_as(out)
    coords = glyph_coordinates(out, "H")
    s.check((nx, ny) in coords and (x0, y0) in coords,
            f"the saved H lacks ({nx}, {ny}) or ({x0}, {y0}): {sorted(coords)}")
    s.check((p["x"], p["y"]) not in coords, "the saved H still has the point where it was")

    # the grid: shown at 100 units, then at 50 units through its dialog
    s.activate("hwindow")
    s.choose("hmView", "hmGridoption", "hmShowgrid_1505")
    s.wait(lambda st: s.action("hmShowgrid_1505")["checked"], "the grid is shown")
    canvas = s.wait_settled()["editor"]["canvas"]
    before = s.count_colour(canvas, GRID_PEN)
    s.check(before > 0, "no grid line drawn")
    s.shot("grid-100")
    s.choose("hmView", "hmGridoption", "hmGridsize_1504")
    s.wait_dialog("Grid size opens the grid dialog", name="form_grid")
    s.check(s.widget("D_grid", "form_grid")["text"] == "100", "the grid dialog shows the grid size")
    s.fill("D_grid", "50", "form_grid")
    s.click_button("IDOk", "form_grid")
    s.wait_no_dialog("the grid dialog closes")
    s.wait_for(lambda: s.count_colour(canvas, GRID_PEN) > before * 1.6, "the canvas draws twice the grid lines")
    s.shot("grid-50")
    s.choose("hmView", "hmGridoption", "hmShowgrid_1505")
    s.wait(lambda st: not s.action("hmShowgrid_1505")["checked"], "the grid is hidden again")

    # a guide added from the pop-up at a point's height; a dragged point snaps to it
    s.choose("hmView", "hmGuidelines", "hmShowguides_1561")
    s.wait(lambda st: s.action("hmShowguides_1561")["checked"], "guides are shown")
    st = s.wait_settled()
    pts = inner_points(st)
    r = next(p for p in pts if abs(p["sy"] - pts[0]["sy"]) > 80)  # a point at another height than the first
    row = {"x": canvas["x"], "y": r["sy"], "w": canvas["w"], "h": 1}
    s.right_click(r["sx"], r["sy"])
    item = s.choose_popup("hPointPopupMenu", "hmHguide_CON3507")
    s.check(item["text"] == "Add horizontal guide", f"the guide item reads {item['text']!r}")
    # across the canvas: over more than half of the row's width that no floating window covers
    visible = sum(1 for x in range(row["x"], row["x"] + row["w"]) if not any(
        f["x"] <= x < f["x"] + f["w"] and f["y"] <= row["y"] < f["y"] + f["h"]
        for f in (w["frame"] for w in st["windows"] if w["name"] != "hwindow")))
    # at a fractional interface scale the program's pixel row may fall on either neighbouring screen row
    rows = [dict(row, y=row["y"] + d) for d in ((0,) if st.get("scale", 1.0) == 1.0 else (-1, 0, 1))]
    s.wait_for(lambda: max(s.count_colour(r_, GUIDE_PEN, 10) for r_ in rows) > visible // 2,
               "the guide is drawn across the canvas")
    s.shot("guide-added")
    s.choose("hmView", "hmGuidelines", "hmSnapguides_1562")
    s.wait(lambda st: s.action("hmSnapguides_1562")["checked"], "snapping to guides is on")
    m = next(p for p in pts if abs(p["sy"] - r["sy"]) > 40 and (p["c"], p["k"]) != (r["c"], r["k"]))
    s.drag(m["sx"], m["sy"], m["sx"], r["sy"] + 2)
    s.wait(lambda st: pt(st, m["c"], m["k"])["y"] == r["y"], "the dragged point lands on the guide")
    s.shot("snapped")
    # the pop-up now offers to remove it
    s.right_click(r["sx"], r["sy"])
    pop = s.wait(lambda st: s.popup("hPointPopupMenu"), "the point pop-up opens again")
    s.check(next(i for i in pop["items"] if i["name"] == "hmHguide_CON3507")["text"] == "Remove horizontal guide",
            "the pop-up does not offer to remove the guide")
    s.close_menus()


@scenario  # noqa: F821
def alignment_zone_in_cff(s):
    """With alignment zones shown, a right press in the zone strip of a PostScript-outline font
    opens the zone menu; a zone added there is in the saved font's Private DICT."""
    s.start()
    s.activate("hwindow")
    s.open_font(CANTARELL)
    s.choose("hmFont", "hmAlign_2004")
    s.wait(lambda st: s.action("hmAlign_2004")["checked"], "alignment zones are shown")
    st = s.wait_settled()
    cv = st["editor"]["canvas"]
    s.shot("zones-shown")
    # a free row of the strip: 600 units lies between the font's x-height and cap-height zones
    p = st["editor"]["points"][0]
    row = p["sy"] - round((600 - p["y"]) * s.zoom(st))
    s.check(cv["y"] < row < cv["y"] + cv["h"], f"600 units is off the canvas (row {row})")
    s.right_click(cv["x"] + cv["w"] - s.px(5), row)
    s.choose_popup("hHintPopupMenu", "hmAdd_30", "the zone strip opens the zone menu")
    s.wait_dialog("Add opens the zone dialog", name="Form_Align")
    s.fill("d_top", "1000", "Form_Align")
    s.fill("d_bottom", "980", "Form_Align")
    s.click_button("IDOk", "Form_Align")
    s.wait_no_dialog("the zone dialog closes")
    s.shot("zone-added")
    out = os.path.join(s.tmp, "zone.otf")
    s.save_as(out)
    blues = font_query("p = TTFont(sys.argv[1])['CFF '].cff.topDictIndex[0].Private\n"
                       "print((list(getattr(p, 'BlueValues', [])), list(getattr(p, 'OtherBlues', []))))", out)
    s.check(blues[0][-2:] == [980, 1000], f"the saved BlueValues lack the new zone: {blues}")
    s.check(blues[0][:8] == [-10, 0, 482, 492, 694, 704, 739, 749] and blues[1] == [-227, -217],
            f"the font's own zones changed: {blues}")
