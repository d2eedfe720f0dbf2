"""The validation window: validating a glyph whose contour crosses itself, choosing the finding
(the canvas marks the contour), repairing it (the list is left clean) and the map window's cell
colour following the result."""

import os
import shutil

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))

RED = (255, 25, 25)
YELLOW = (255, 215, 51)
GREEN = (0, 194, 0)


def make_looped_font(path):
    """A two-glyph TrueType font whose glyphs are one clockwise contour crossing itself once."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    order = [".notdef", "A"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A"})

    def looped():
        pen = TTGlyphPen(None)
        pts = [(100, 0), (100, 300), (400, 300), (400, 100), (200, 100), (200, 400), (500, 400), (500, 0)]
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
        return pen.glyph()

    fb.setupGlyf({n: looped() for n in order})
    fb.setupHorizontalMetrics({n: (600, 100) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Loop", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save(path)


def count(pixels, colour, tol=8):
    return sum(1 for row in pixels for p in row if all(abs(a - b) <= tol for a, b in zip(p, colour)))


def centre_colour(s, name):
    r = s.widget(name)["rect"]
    return s.grab({"x": r["x"] + r["w"] // 2, "y": r["y"] + r["h"] // 2, "w": 1, "h": 1})[0][0]


def open_validation_window(s, what="the validation window opens"):
    """View > Glyph validation, waiting until the window is placed and the program settled."""
    s.choose("hmView", "hmValidate_1522")
    s.placed("hvalidate", what)
    s.wait_settled()


def validate_shown_glyph(s):
    """Opens the validation window and validates the glyph shown, which has an error: the status
    swatch turns red."""
    open_validation_window(s)
    s.click_button("Validate", "hvalidate")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == RED, "the status swatch turns red")


@scenario  # noqa: F821 - provided by the runner
def validate_and_repair(s):
    """View > Glyph validation, Validate: a red status and one finding; clicking its row enables
    Repair and the canvas marks the contour; Repair leaves a clean glyph (green status, Repair
    disabled); the map cell's swatch turns from red to green."""
    path = os.path.join(s.tmp, "loop.ttf")
    make_looped_font(path)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    # the map window lists glyphs by index: the validated glyph (index 0) is its first row
    s.click_rect(s.widget("hcoptions")["rect"])
    pop = s.wait(lambda st: next((p for p in st["popups"] if p["name"] == "hmCmap"), None), "the options menu opens")
    s.click_rect(next(i for i in pop["items"] if i["name"] == "hMap_Glyphlist")["rect"])
    s.wait(lambda st: not st["popups"], "the map window shows the glyph list")
    validate_shown_glyph(s)
    r = s.widget("hclist")["rect"]
    maplist = {"x": r["x"], "y": r["y"], "w": r["w"], "h": 50}  # the first row
    s.wait_for(lambda: count(s.grab(maplist), RED) >= 16, "the map cell shows the error colour")
    s.shot("validated")

    lst = s.widget("herrorlist")["rect"]
    s.click(lst["x"] + 60, lst["y"] + 15)
    s.wait(lambda st: s.button("hv3", "hvalidate")["enabled"], "Repair is enabled for the selected finding")
    canvas = s.editor()["canvas"]
    s.wait_for(lambda: count(s.grab(canvas), RED) > 500, "the canvas marks the crossing contour")
    s.shot("finding-selected")

    s.click_button("Repair", "hvalidate")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == GREEN, "the glyph is clean after the repair", 15)
    s.wait(lambda st: not s.button("hv3", "hvalidate")["enabled"], "Repair is disabled on a clean glyph")
    s.wait_for(lambda: count(s.grab(canvas), RED) < 50, "no mark is left on the canvas")
    s.wait_for(lambda: count(s.grab(maplist), GREEN) >= 16 and count(s.grab(maplist), RED) < 16,
               "the map cell shows the clean colour")
    s.shot("repaired")

    # the options dialog opens over the window and every way out returns to it
    s.click_rect(s.widget("hvoptions")["rect"])
    s.wait_dialog("the validation options open", name="Form_validate")
    s.shot("options")
    s.key("Escape")
    s.wait_no_dialog("the validation options close")
    s.click_button("Validate", "hvalidate")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == GREEN, "validating again after the options works")


def make_circle_through_corners_font(path):
    """A TrueType font whose glyphs are a clockwise square (100,100)-(500,500) and a
    counter-clockwise round contour through its right-hand corners: the left half over the square
    is a hole under the non-zero rule, the right half ink, 160,000 units filled in all."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    order = [".notdef", "A"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A"})

    def drawn():
        pen = TTGlyphPen(None)
        pen.moveTo((100, 100))
        for p in [(100, 500), (500, 500), (500, 100)]:
            pen.lineTo(p)
        pen.closePath()
        pen.moveTo((500, 500))
        pen.qCurveTo((300, 500), (300, 300))
        pen.qCurveTo((300, 100), (500, 100))
        pen.qCurveTo((700, 100), (700, 300))
        pen.qCurveTo((700, 500), (500, 500))
        pen.closePath()
        return pen.glyph()

    fb.setupGlyf({n: drawn() for n in order})
    fb.setupHorizontalMetrics({n: (800, 100) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Corners", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save(path)


def contour_areas(path, glyph):
    """The signed area of each contour of a glyph (positive counter-clockwise)."""
    from fontTools.pens.areaPen import AreaPen
    from fontTools.pens.recordingPen import RecordingPen
    from fontTools.ttLib import TTFont

    rec = RecordingPen()
    TTFont(path).getGlyphSet()[glyph].draw(rec)
    areas, pen = [], None
    for op, args in rec.value:
        if op == "moveTo":
            pen = AreaPen()
        getattr(pen, op)(*args)
        if op in ("closePath", "endPath"):
            areas.append(pen.value)
    return areas


@scenario  # noqa: F821 - provided by the runner
def validate_contours_crossing_at_nodes(s):
    """A square and a counter-clockwise round contour through two of its corners: Validate finds
    an error (the contours cross at the shared nodes; the overlap draws as a hole), and repairing
    until no error is left saves contours that all run one way and fill the 160,000 units the
    glyph filled before."""
    path = os.path.join(s.tmp, "corners.ttf")
    out = os.path.join(s.tmp, "repaired.ttf")
    make_circle_through_corners_font(path)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    validate_shown_glyph(s)
    s.shot("validated")

    lst = s.widget("herrorlist")["rect"]
    for _ in range(4):
        if centre_colour(s, "hvstatus") != RED:
            break
        s.click(lst["x"] + 60, lst["y"] + 15)
        s.wait(lambda st: s.button("hv3", "hvalidate")["enabled"], "Repair is enabled for the first finding")
        s.click_button("Repair", "hvalidate")
        s.wait(lambda st: not s.dialogs(st), "the repair is made without a message")
        s.wait_settled()
    s.check(centre_colour(s, "hvstatus") != RED, "no error is left after the repairs")
    s.shot("repaired")

    s.activate("hwindow")
    s.save_as(out)
    areas = contour_areas(out, ".notdef")
    s.check(len(areas) >= 2, f"the repaired glyph keeps its contours: {areas}")
    s.check(all(a < 0 for a in areas) or all(a > 0 for a in areas), f"every contour runs one way: {areas}")
    total = abs(sum(areas))
    s.check(abs(total - 160000) < 800, f"the glyph fills 160,000 units as before, not {total:.0f}")


def make_nested_font(path):
    """A TrueType font whose glyphs are two nested squares both drawn clockwise: the inner one
    lies under the outer and the glyph draws as one filled square."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    order = [".notdef", "A"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A"})

    def drawn():
        pen = TTGlyphPen(None)
        for x0, y0, x1, y1 in [(100, 0, 600, 500), (200, 100, 500, 400)]:
            pen.moveTo((x0, y0))
            for p in [(x0, y1), (x1, y1), (x1, y0)]:
                pen.lineTo(p)
            pen.closePath()
        return pen.glyph()

    fb.setupGlyf({n: drawn() for n in order})
    fb.setupHorizontalMetrics({n: (700, 100) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Nested", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save(path)


@scenario  # noqa: F821 - provided by the runner
def repair_that_would_open_a_hole_is_not_made(s):
    """Two nested squares both clockwise: Validate reports the inner one in the wrong direction,
    and Repair, which would turn it into a hole, says why it does not and changes nothing (no undo
    step, the finding stays, the saved glyph is the one opened)."""
    path = os.path.join(s.tmp, "nested.ttf")
    out = os.path.join(s.tmp, "kept.ttf")
    make_nested_font(path)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    validate_shown_glyph(s)
    undo = s.action("hmUndo_1199")["enabled"]

    lst = s.widget("herrorlist")["rect"]
    s.click(lst["x"] + 60, lst["y"] + 15)
    s.wait(lambda st: s.button("hv3", "hvalidate")["enabled"], "Repair is enabled for the finding")
    s.click_button("Repair", "hvalidate")
    box = s.wait_dialog("the repair says why it is not made", name="messageBox")
    s.check("area" in box.get("text", ""), f"the message names the filled area: {box.get('text', '')!r}")
    s.answer_box("OK", "the message")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == RED, "the finding stays")
    s.check(s.action("hmUndo_1199")["enabled"] == undo, "the repair not made leaves no undo step")
    s.shot("not-repaired")

    s.activate("hwindow")
    s.save_as(out)
    areas = contour_areas(out, ".notdef")
    s.check(sorted(areas) == sorted(contour_areas(path, ".notdef")), f"the saved glyph is the one opened: {areas}")


def make_square_and_pentagon_font(path):
    """A TrueType font whose glyphs are a clockwise square and beside it a counter-clockwise
    pentagon whose right edge leans 2 units, from (800,0) to (802,300)."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    order = [".notdef", "A"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A"})

    def drawn():
        pen = TTGlyphPen(None)
        for pts in [[(0, 0), (0, 300), (300, 300), (300, 0)],
                    [(600, 0), (800, 0), (802, 300), (700, 450), (600, 300)]]:
            pen.moveTo(pts[0])
            for p in pts[1:]:
                pen.lineTo(p)
            pen.closePath()
        return pen.glyph()

    fb.setupGlyf({n: drawn() for n in order})
    fb.setupHorizontalMetrics({n: (900, 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Pentagon", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save(path)


def contour_points(path, glyph):
    """The on-curve points of each contour of a glyph, as sorted lists."""
    from fontTools.ttLib import TTFont

    g = TTFont(path)["glyf"][glyph]
    coords, ends = list(g.coordinates), g.endPtsOfContours
    out, start = [], 0
    for end in ends:
        out.append(sorted(tuple(p) for p in coords[start:end + 1]))
        start = end + 1
    return out


@scenario  # noqa: F821 - provided by the runner
def repairs_edit_the_place_their_row_names(s):
    """A square and a counter-clockwise pentagon beside it whose right edge leans 2 units:
    Validate lists the pentagon's direction and the leaning edge; repairing the direction first
    and then the row of the leaning edge makes that edge upright and leaves the pentagon's other
    edges where they were, as the saved glyph shows."""
    path = os.path.join(s.tmp, "pentagon.ttf")
    out = os.path.join(s.tmp, "repaired.ttf")
    make_square_and_pentagon_font(path)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    validate_shown_glyph(s)
    s.shot("validated")

    lst = s.widget("herrorlist")["rect"]
    s.click(lst["x"] + 60, lst["y"] + 15)  # the direction, an error, is listed first
    s.wait(lambda st: s.button("hv3", "hvalidate")["enabled"], "Repair is enabled for the direction")
    s.click_button("Repair", "hvalidate")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == YELLOW, "only the warning is left")
    s.shot("direction-repaired")
    s.click(lst["x"] + 60, lst["y"] + 15)
    s.wait(lambda st: s.button("hv3", "hvalidate")["enabled"], "Repair is enabled for the leaning edge")
    s.click_button("Repair", "hvalidate")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == GREEN, "the glyph is clean after the second repair")
    s.shot("edge-repaired")

    s.activate("hwindow")
    s.save_as(out)
    contours = contour_points(out, ".notdef")
    s.check(len(contours) == 2, f"the glyph keeps its two contours: {contours}")
    pentagon = sorted([(600, 0), (801, 0), (801, 300), (700, 450), (600, 300)])
    s.check(contours[1] == pentagon, f"only the leaning edge moved, upright at x=801: {contours[1]}")


VAR2 = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts", "var-2axes.ttf")


@scenario  # noqa: F821 - provided by the runner
def validation_says_which_checks_ran(s):
    """A variable font, its O shown with the Master Outlines window open: Validate runs only the
    checks a variable font takes, and the list says so, how many of the checks ran and which,
    rather than "Glyph OK"; the options dialog shows those checks alone on."""
    from zelkdriver import font_query

    s.start()
    s.activate("hwindow")
    s.open_font(VAR2)
    s.goto_glyph(font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index('O'))", VAR2))
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.shot("master-outlines")
    open_validation_window(s)
    s.click_button("Validate", "hvalidate")

    def rows():
        return [r["text"] for r in (s.widget("herrorlist", "hvalidate") or {}).get("rows", [])]
    ran = ["checked: Line almost horizontal/vertical", "checked: Nodes outside clipping area",
           "checked: Contours far away"]
    s.wait(lambda st: any("3 of 20 checks" in t for t in rows()) and all(t in rows() for t in ran),
           "the list says that 3 of the 20 checks ran, and which")
    s.check(not any(t.startswith("Glyph OK") for t in rows()), f"no row calls the glyph OK: {rows()}")
    s.shot("checks-that-ran")

    s.click_rect(s.widget("hvoptions")["rect"])
    s.wait_dialog("the validation options open", name="Form_validate")
    on = [w["name"] for w in s.read_state()["widgets"]
          if w["window"] == "Form_validate" and w["name"].startswith(("d_ve_", "d_vw_"))
          and w.get("enabled") and w.get("checked")]
    s.check(sorted(on) == ["d_vw_4", "d_vw_8", "d_vw_9"], f"the options dialog shows the same checks on: {on}")
    s.shot("options")
    s.key("Escape")
    s.wait_no_dialog("the validation options close")

def make_wound_twice_font(path):
    """A TrueType font whose glyphs are one clockwise contour that winds twice round the middle of
    a square, crossing itself once near a corner, and a counter-clockwise square inside the inner
    lap: wound twice there, the middle stays ink under the counter (a square with a corner of 100 by
    100 units cut off, 990,000 units filled in all)."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    order = [".notdef", "A"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A"})

    def drawn():
        pen = TTGlyphPen(None)
        for pts in [[(400, 400), (600, 400), (600, 600), (400, 600)],
                    [(0, 0), (0, 1000), (1000, 1000), (1000, 100), (100, 100), (100, 900), (900, 900), (900, 0)]]:
            pen.moveTo(pts[0])
            for p in pts[1:]:
                pen.lineTo(p)
            pen.closePath()
        return pen.glyph()

    fb.setupGlyf({n: drawn() for n in order})
    fb.setupHorizontalMetrics({n: (1100, 0) for n in order})
    fb.setupHorizontalHeader(ascent=1000, descent=-200)
    fb.setupNameTable({"familyName": "Wound", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=1000, sTypoDescender=-200, usWinAscent=1000, usWinDescent=200)
    fb.setupPost()
    fb.save(path)


def points_filled(path, glyph, points):
    """The points that a glyph fills under the non-zero rule."""
    from fontTools.pens.pointInsidePen import PointInsidePen
    from fontTools.ttLib import TTFont

    glyphs = TTFont(path).getGlyphSet()
    inside = set()
    for p in points:
        pen = PointInsidePen(glyphs, p, evenOdd=False)
        glyphs[glyph].draw(pen)
        if pen.getResult():
            inside.add(p)
    return inside


def filled_points(path, glyph, step):
    """The points of a grid, `step` units apart, that a glyph fills under the non-zero rule."""
    grid = range(step // 2, 1000, step)
    return points_filled(path, glyph, [(x, y) for x in grid for y in grid])


def repair_first_row_until_clean(s, times):
    """Repairs the first row of the list, each repair made without a message, until the status
    turns green (at most `times` repairs)."""
    lst = s.widget("herrorlist")["rect"]
    for _ in range(times):
        if centre_colour(s, "hvstatus") == GREEN:
            break
        s.click(lst["x"] + 60, lst["y"] + 15)
        s.wait(lambda st: s.button("hv3", "hvalidate")["enabled"], "Repair is enabled for the first row")
        s.click_button("Repair", "hvalidate")
        s.wait(lambda st: not s.dialogs(st), "the repair is made without a message")
        s.wait_settled()
        s.shot("row-repaired")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == GREEN, "the glyph is clean after the repairs")


@scenario  # noqa: F821 - provided by the runner
def repairs_row_by_row_end_with_a_clean_glyph(s):
    """A contour wound twice round the middle of a square, crossing itself, with a counter inside
    the inner lap: repairing the first row of the list again and again, every repair made without
    a message, leaves a clean glyph (green status, no mark on the canvas), and the saved glyph is
    the one outline of what it filled, with no hole where the counter lay and no part inside its
    ink."""
    path = os.path.join(s.tmp, "wound.ttf")
    out = os.path.join(s.tmp, "repaired.ttf")
    make_wound_twice_font(path)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    validate_shown_glyph(s)
    s.shot("validated")

    repair_first_row_until_clean(s, 6)
    canvas = s.editor()["canvas"]
    s.wait_for(lambda: count(s.grab(canvas), RED) < 50, "no mark is left on the canvas")
    s.shot("clean")

    s.activate("hwindow")
    s.save_as(out)
    areas = contour_areas(out, ".notdef")
    s.check(len(areas) == 1 and abs(abs(areas[0]) - 990000) < 1, f"the saved glyph is one filled outline: {areas}")
    before, after = filled_points(path, ".notdef", 50), filled_points(out, ".notdef", 50)
    s.check(before == after, f"the saved glyph fills what it filled: lost {sorted(before - after)[:8]}, "
            f"gained {sorted(after - before)[:8]}")


def make_contours_font(path, family, contours, advance=700):
    """A TrueType font whose glyphs are the given contours of straight lines."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    order = [".notdef", "A"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A"})

    def drawn():
        pen = TTGlyphPen(None)
        for pts in contours:
            pen.moveTo(pts[0])
            for p in pts[1:]:
                pen.lineTo(p)
            pen.closePath()
        return pen.glyph()

    fb.setupGlyf({n: drawn() for n in order})
    fb.setupHorizontalMetrics({n: (advance, 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save(path)


def list_rows(s):
    return [r["text"] for r in (s.widget("herrorlist", "hvalidate") or {}).get("rows", [])]


@scenario  # noqa: F821 - provided by the runner
def bow_tie_crossing_at_a_node_is_repaired(s):
    """A bow tie whose two triangles meet where the contour passes through one of its nodes a
    second time, and above it a square whose contour runs on round a smaller loop inside it, the
    same way, crossing at a corner node: Validate reports both contours crossing themselves, and
    Repair of each row in turn, with no message, leaves a clean glyph (green status, no direction
    row) and undo steps; the saved glyph is the two triangles as contours of their own and the
    square without the loop that added nothing, all running one way, filling the 80,000 and
    129,600 units they filled before."""
    path = os.path.join(s.tmp, "bowtie.ttf")
    out = os.path.join(s.tmp, "repaired.ttf")
    make_contours_font(path, "Bowtie", [[(100, 0), (100, 400), (300, 200), (500, 0), (500, 400), (300, 200)],
                                        [(100, 420), (100, 780), (460, 780), (460, 420), (100, 420), (180, 680),
                                         (380, 680), (380, 500)]])
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    validate_shown_glyph(s)
    s.wait(lambda st: list_rows(s).count("Self-intersecting contour") == 2,
           "the list names both contours crossing themselves")
    undo = s.action("hmUndo_1199")["enabled"]
    s.check(not undo, "nothing to undo before the repair")
    s.shot("validated")

    lst = s.widget("herrorlist")["rect"]
    for left in (1, 0):
        s.click(lst["x"] + 60, lst["y"] + 15)
        s.wait(lambda st: s.button("hv3", "hvalidate")["enabled"], "Repair is enabled for the crossing")
        s.click_button("Repair", "hvalidate")
        s.wait(lambda st: list_rows(s).count("Self-intersecting contour") == left,
               f"{left} crossing is left after the repair")
        s.check(not s.dialogs(), "the repair is made without a message")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == GREEN, "the glyph is clean after the repairs", 15)
    s.wait(lambda st: list_rows(s) == ["Glyph OK - no errors, no warnings"], "the list shows the glyph OK")
    s.wait(lambda st: s.action("hmUndo_1199")["enabled"], "the repairs can be undone")
    canvas = s.editor()["canvas"]
    s.wait_for(lambda: count(s.grab(canvas), RED) < 50, "no mark is left on the canvas")
    s.shot("repaired")

    s.activate("hwindow")
    s.save_as(out)
    areas = contour_areas(out, ".notdef")
    s.check(len(areas) == 3, f"the triangles and the square are contours of their own, the loop gone: {areas}")
    s.check(all(a < 0 for a in areas) or all(a > 0 for a in areas), f"all run one way: {areas}")
    s.check(abs(abs(sum(areas)) - 209600) < 1, f"the glyph fills 80,000 and 129,600 units as before: {areas}")


def curl(outer, inner):
    """A contour that runs round `outer` and then on round `inner`, crossing itself between the laps."""
    return list(outer) + list(inner)


@scenario  # noqa: F821 - provided by the runner
def curl_round_its_reflected_copy_is_repaired(s):
    """A square contour that runs on round a smaller square inside it (a curl), and inside its
    inner lap its own reflection made smaller, running the other way: the second curl's inner lap
    is a counter (the two inner laps wind round it and cancel). Validate reports both contours
    crossing themselves; repairing the first row, with no message, cuts the curls into the loops
    that draw the fill's edges, and the glyph is clean (green status, "Glyph OK"); the saved glyph
    is the outline and its counter, filling every point it filled."""
    path = os.path.join(s.tmp, "curls.ttf")
    out = os.path.join(s.tmp, "repaired.ttf")

    def square(cx, cy, half, mirror=False):
        pts = [(cx - half, cy - half), (cx - half, cy + half), (cx + half, cy + half), (cx + half, cy - half)]
        return [(2 * cx - x, y) for x, y in pts] if mirror else pts

    make_contours_font(path, "Curls", [curl(square(400, 400, 300), square(400, 400, 150)),
                                       curl(square(400, 400, 120, True), square(400, 400, 60, True))])
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    validate_shown_glyph(s)
    s.wait(lambda st: list_rows(s).count("Self-intersecting contour") == 2,
           "the list names both contours crossing themselves")
    s.shot("validated")

    repair_first_row_until_clean(s, 4)
    s.wait_for(lambda: centre_colour(s, "hvstatus") == GREEN, "the glyph is clean after the repairs", 15)
    s.wait(lambda st: list_rows(s) == ["Glyph OK - no errors, no warnings"], "the list shows the glyph OK")
    canvas = s.editor()["canvas"]
    s.wait_for(lambda: count(s.grab(canvas), RED) < 50, "no mark is left on the canvas")
    s.shot("repaired")

    s.activate("hwindow")
    s.save_as(out)
    areas = contour_areas(out, ".notdef")
    s.check(len(areas) == 2, f"the outline and its counter: {areas}")
    before, after = filled_points(path, ".notdef", 10), filled_points(out, ".notdef", 10)
    s.check(before == after, f"the saved glyph fills what it filled: lost {sorted(before - after)[:8]}, "
            f"gained {sorted(after - before)[:8]}")


@scenario  # noqa: F821 - provided by the runner
def unticked_open_contours_leave_a_clean_square_clean(s):
    """In Validation options, "Open contours" unticked: a clean square validates with a green
    status and no error row; the list says how many checks ran, that open contours were not
    checked, and that the direction check did not run because it needs them."""
    path = os.path.join(s.tmp, "square.ttf")
    make_contours_font(path, "Square", [[(100, 0), (100, 500), (600, 500), (600, 0)]])
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    open_validation_window(s)

    s.click_rect(s.widget("hvoptions")["rect"])
    s.wait_dialog("the validation options open", name="Form_validate")
    s.wait(lambda st: s.widget("d_ve_3", "Form_validate").get("checked"), "Open contours is ticked")
    s.click_rect(s.widget("d_ve_3", "Form_validate")["rect"])
    s.wait(lambda st: not s.widget("d_ve_3", "Form_validate").get("checked"), "Open contours is unticked")
    s.shot("options")
    s.click_button("OK", "Form_validate")
    s.wait_no_dialog("the validation options close")

    s.click_button("Validate", "hvalidate")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == GREEN, "the status swatch turns green")
    want = ["No errors, no warnings in 18 of 20 checks", "not checked: Open contours",
            "not checked: Contour direction, it needs:", "    Open contours (unticked)"]
    s.wait(lambda st: list_rows(s) == want, "the list says which checks did not run, and why")
    s.check(not any(t.startswith("Cannot check direction") for t in list_rows(s)), "no direction error is listed")
    lst = s.widget("herrorlist")["rect"]
    s.check(count(s.grab(lst), RED) == 0, "no red swatch in the list")
    s.check(not s.button("hv3", "hvalidate")["enabled"], "Repair stays disabled")
    s.shot("validated")


@scenario  # noqa: F821 - provided by the runner
def stroke_over_a_counter_stays_ink(s):
    """A square ring with a square counter, and a stroke laid over the ring whose foot reaches five
    units into the counter: where the stroke covers the counter the glyph is ink. Repairing the
    first row of the list again and again, with no message, leaves a clean glyph (green status),
    and the saved glyph still fills the stroke's foot over the counter (no strip cut out along the
    counter's edge) and everything else it filled."""
    path = os.path.join(s.tmp, "stroke.ttf")
    out = os.path.join(s.tmp, "repaired.ttf")
    make_contours_font(path, "Stroke", [[(200, 445), (200, 780), (300, 780), (300, 445)],
                                        [(0, 0), (0, 600), (600, 600), (600, 0)],
                                        [(150, 150), (450, 150), (450, 450), (150, 450)]])
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    validate_shown_glyph(s)
    s.wait(lambda st: "Intersecting contours" in list_rows(s), "the list names the contours crossing each other")
    s.shot("validated")

    repair_first_row_until_clean(s, 4)
    s.wait(lambda st: list_rows(s) == ["Glyph OK - no errors, no warnings"], "the list shows the glyph OK")
    s.shot("clean")

    s.activate("hwindow")
    s.save_as(out)
    foot = [(x, y) for x in range(205, 300, 10) for y in (447, 448)]
    empty = sorted(set(foot) - points_filled(out, ".notdef", foot))
    s.check(not empty, f"the stroke's foot over the counter is ink: empty at {empty[:6]}")
    before, after = filled_points(path, ".notdef", 50), filled_points(out, ".notdef", 50)
    s.check(before == after, f"the saved glyph fills what it filled: lost {sorted(before - after)[:8]}, "
            f"gained {sorted(after - before)[:8]}")


@scenario  # noqa: F821 - provided by the runner
def repairs_of_contours_touching_at_nodes_end(s):
    """Glyph uniE3ED of Linux Libertine (fixtures/libertine-cycle.otf), 45 contours lying over one
    another that touch at shared nodes: repairing the first row ("Intersecting contours") again and
    again, the repairs made without a message, comes within six presses to one that says it was not
    made, and the row stays; the saved glyph fills what it filled."""
    path = os.path.join(s.tmp, "libertine.otf")
    out = os.path.join(s.tmp, "repaired.otf")
    shutil.copy(os.path.join(FONTS, "fixtures", "libertine-cycle.otf"), path)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    s.goto_glyph(1)
    validate_shown_glyph(s)
    s.wait(lambda st: list_rows(s)[:1] == ["Intersecting contours"], "the first row names intersecting contours")
    s.shot("validated")

    lst = s.widget("herrorlist")["rect"]
    refused = None
    for _ in range(6):
        s.click(lst["x"] + 60, lst["y"] + 15)
        s.wait(lambda st: s.button("hv3", "hvalidate")["enabled"], "Repair is enabled for the first row")
        refused = repair_outcome(s, "the first row")
        if refused is not None:
            break
        s.wait_settled()
        s.check(not s.dialogs(), "the repair is made without a message")
        s.shot("row-repaired")
    s.check(refused is not None, "a repair of the first row says it is not made within six presses")
    s.check("not made" in refused, f"the message says the repair is not made: {refused!r}")
    s.answer_box("OK", "the message")
    s.wait(lambda st: list_rows(s)[:1] == ["Intersecting contours"], "the row stays")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == RED, "the status stays red")
    s.shot("not-repaired")

    s.activate("hwindow")
    s.save_as(out)
    check_fill_kept(s, path, out, "uniE3ED", range(5, 760, 10), range(5, 760, 10))


def repair_outcome(s, what):
    """Repair: waits until the outline in hand changes (None) or a message says why the repair is
    not made (its text)."""
    before = s.holds()["points"]
    s.click_button("Repair", "hvalidate")

    def outcome(st):
        box = next((w for w in s.dialogs(st) if w["name"] == "messageBox"), None)
        if box:
            return {"message": box.get("text", "")}
        return {"message": None} if s.holds()["points"] != before else None
    return s.wait(outcome, f"{what}: the repair is made or says why it is not", 60)["message"]


def check_fill_kept(s, source, saved, glyph, xs, ys):
    """The saved glyph fills what the source's filled at the points of a grid (a quarter unit off
    the grid's whole units), leaving out points within 1.5 units of an edge of either, which
    rounding to whole units may move."""
    grid = [(x + 0.25, y + 0.25) for x in xs for y in ys]
    before, after = points_filled(source, glyph, grid), points_filled(saved, glyph, grid)

    def deep(font, p):
        """Filled at p and everywhere within 1.5 units."""
        near = [(p[0] + dx, p[1] + dy) for dx in (-1.5, 0, 1.5) for dy in (-1.5, 0, 1.5)]
        return len(points_filled(font, glyph, near)) == len(near)
    lost = sorted(p for p in before - after if deep(source, p))
    gained = sorted(p for p in after - before if deep(saved, p))
    s.check(not lost and not gained, f"the saved glyph fills what it filled: lost {lost[:8]}, gained {gained[:8]}")


def marks(st):
    e = st["editor"]
    return e["undos"], e["glyphchanged"], e["fontedited"]


def repair_leaning_edge(s, what):
    """Validates the glyph shown, a square whose right edge leans, and repairs that row: the glyph
    is clean, one undo step taken, the glyph marked changed and the font not yet."""
    s.click_button("Validate", "hvalidate")
    s.wait(lambda st: list_rows(s)[:1] == ["Straight line almost horizontal/vertical"],
           f"{what}: the list names the leaning edge")
    lst = s.widget("herrorlist")["rect"]
    s.click(lst["x"] + 60, lst["y"] + 15)
    s.wait(lambda st: s.button("hv3", "hvalidate")["enabled"], f"{what}: Repair is enabled for the leaning edge")
    s.click_button("Repair", "hvalidate")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == GREEN, f"{what}: the glyph is clean after the repair")
    s.check(not s.dialogs(), f"{what}: the repair is made without a message")
    st = s.wait_settled()
    s.check(marks(st) == (1, True, False),
            f"{what}: after the repair (undo steps, glyph changed, font edited) are {marks(st)}")
    s.shot("repaired")


@scenario  # noqa: F821 - provided by the runner
def repair_is_an_edit_that_closing_asks_to_save(s):
    """A square whose right edge leans 2 units: Validate, its row, Repair marks the glyph as an
    edit does. File > Close on the glyph asks "Save before closing?" and Yes writes the repair (the
    edge upright in the saved file); opened again and repaired, another glyph made current (the font
    marked edited), File > Exit asks too: Cancel keeps the program and the font, and No quits."""
    path = os.path.join(s.tmp, "leaning.ttf")
    out = os.path.join(s.tmp, "repaired.ttf")
    make_contours_font(path, "Leaning", [[(100, 0), (100, 400), (500, 400), (502, 0)]])
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    open_validation_window(s)
    repair_leaning_edge(s, "on the glyph")

    # File > Close on the glyph: the question, and Yes saves the repair
    s.activate("hwindow")
    s.choose("hmFile", "hmClose_1003")
    s.answer_box("Yes", "Save before closing?")
    d = s.wait_dialog("Yes opens the save dialog")
    if d["name"] != "QFileDialog":
        s.shot("save-options")
        s.key("Return")
    s.type_into_file_dialog(out, "the save dialog")
    s.wait_for(lambda: os.path.exists(out), f"{out} is written", 90)
    s.wait(lambda st: not st["editor"]["fopen"] and not s.dialogs(st), "the font closes after the save")
    s.shot("closed")
    saved = contour_points(out, ".notdef")
    s.check(any(saved == [[(100, 0), (100, 400), (x, 0), (x, 400)]] for x in (500, 501, 502)),
            f"the saved glyph's right edge is upright, its left edge where it was: {saved}")

    # opened again, repaired and left: File > Exit asks; Cancel keeps it all, No quits
    s.open_font(path)
    open_validation_window(s, "the validation window opens again")
    repair_leaning_edge(s, "opened again")
    st = s.goto_glyph(1)
    s.wait(lambda st: st["editor"]["fontedited"], "leaving the repaired glyph marks the font edited")
    s.choose("hmFile", "hmExit_1006")
    s.answer_box("Cancel", "Save before closing?")
    st = s.wait_settled()
    s.check(s.zelk_running() and st["editor"]["fopen"] and st["editor"]["fontedited"],
            "Cancel did not keep the program with the edited font")
    s.choose("hmFile", "hmExit_1006")
    s.answer_box("No", "Save before closing?")
    s.quit_program()


def glyph_contours(path, glyph):
    """The contours of a glyph as fontTools draws them, each a tuple of its drawing operations."""
    from fontTools.pens.recordingPen import RecordingPen
    from fontTools.ttLib import TTFont

    rec = RecordingPen()
    TTFont(path).getGlyphSet()[glyph].draw(rec)
    contours, current = [], []
    for op, args in rec.value:
        current.append((op, tuple(args)))
        if op in ("closePath", "endPath"):
            contours.append(tuple(current))
            current = []
    return contours


def click_row(s, text, what):
    """Clicks the first row of the validation list with that text and waits for Repair."""
    row = s.wait(lambda st: next((r for r in (s.widget("herrorlist", "hvalidate") or {}).get("rows", [])
                                  if r["text"] == text), None), f"the list has a row {text!r}")
    s.click_rect(row["rect"])
    s.wait(lambda st: s.button("hv3", "hvalidate")["enabled"], f"Repair is enabled for {what}")


def repair_without_message(s, what):
    """Repair, waiting until the outline in hand changes; no message box comes."""
    message = repair_outcome(s, what)
    s.check(message is None, f"{what}: the repair is made without a message, not {message!r}")
    s.wait_settled()


@scenario  # noqa: F821 - provided by the runner
def duplicate_contour_is_deleted(s):
    """Glyph uni2C7E of EB Garamond (fixtures/garamond-duplicate.otf): a tail crossing an S, and
    the S drawn again node for node. Validate lists "Intersecting contours" and "Duplicate
    contour"; Repair of the duplicate is made without a message, and the glyph saved then holds the
    tail and the S as the font drew them, the copy gone. Repair of the crossing is made without a
    message too and leaves a clean glyph; saved, it is one contour filling what the glyph filled."""
    path = os.path.join(s.tmp, "garamond.otf")
    once = os.path.join(s.tmp, "copy-deleted.otf")
    merged = os.path.join(s.tmp, "merged.otf")
    shutil.copy(os.path.join(FONTS, "fixtures", "garamond-duplicate.otf"), path)
    s.start()
    s.activate("hwindow")
    s.open_font(path)
    s.goto_glyph(1)
    validate_shown_glyph(s)
    s.wait(lambda st: {"Intersecting contours", "Duplicate contour"} <= set(list_rows(s)),
           "the list names the crossing and the duplicate")
    s.shot("validated")

    click_row(s, "Duplicate contour", "the duplicate")
    s.shot("duplicate-selected")
    repair_without_message(s, "the duplicate")
    s.wait(lambda st: "Duplicate contour" not in list_rows(s) and "Intersecting contours" in list_rows(s),
           "the duplicate's row goes and the crossing's stays")
    s.shot("duplicate-repaired")
    s.activate("hwindow")
    s.save_as(once)
    source = glyph_contours(path, "uni2C7E")
    s.check(len(source) == 3 and source[1] == source[2], "the source glyph holds the S twice")
    saved = glyph_contours(once, "uni2C7E")
    s.check(saved == source[:2], f"the saved glyph is the tail and the S as the font drew them: {len(saved)} contours")

    click_row(s, "Intersecting contours", "the crossing")
    repair_without_message(s, "the crossing")
    s.wait_for(lambda: centre_colour(s, "hvstatus") == GREEN, "the glyph is clean after the repairs")
    s.shot("clean")
    s.activate("hwindow")
    s.save_as(merged)
    s.check(len(glyph_contours(merged, "uni2C7E")) == 1, "the saved glyph is one contour")
    check_fill_kept(s, path, merged, "uni2C7E", range(30, 440, 6), range(-250, 680, 6))
