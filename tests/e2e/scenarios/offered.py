"""Commands offered act: the move dialog of the Point menu and of the point pop-up at a glyph with
masters (its default outline and a master, editing restricted), and the Edit, Contour and Point
items after commands that refresh the font-wide items (guidelines shown and snapped, alignment
zones, the toolbar's Validate glyph): with nothing selected and nothing copied none is offered.
The move dialog confirmed with a move of nothing changes and marks nothing; the Tools and Mapping
items are ticked exactly while their windows are on, and the background keys wait for a font."""

import os
import subprocess

from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
VAR2 = os.path.join(FONTS, "var-2axes.ttf")
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")

# The clipboard items of the Edit menu and every Contour and Point item: each needs a selection
# or something copied.
SELECTION_ITEMS = ("hmPaste_1203", "hmPastemetrics_1204", "hmClearclipboard_1205", "hmReverse_3000",
                   "hm_Hflip_3001", "hm_Vflip_3002", "hmDeletecontour_3003", "hmRemoveoverlap_3004",
                   "hmProperties_3499", "hmMakeFirst", "hmDelete_3500", "hmUnlinked_3501", "hmSmooth_3502",
                   "hmSymmetric_3503", "hmSelectcontour_3504", "hmMove_3505")

# Each glyph's variations as a renderer applies them (deltas a tuple leaves out inferred from
# their neighbours), and its default points.
GLYPH_VARIATIONS = (
    "f = TTFont(sys.argv[1]); glyf, gvar = f['glyf'], f['gvar']\n"
    "out = {}\n"
    "for name in f.getGlyphOrder():\n"
    "    coords, controls = glyf._getCoordinatesAndControls(name, f['hmtx'].metrics)\n"
    "    seen = []\n"
    "    for v in gvar.variations.get(name, []):\n"
    "        if None in v.coordinates:\n"
    "            v.calcInferredDeltas(coords, controls.endPts)\n"
    "        seen.append((sorted(v.axes.items()), [tuple(round(c) for c in p) for p in v.coordinates]))\n"
    "    out[name] = (seen, [tuple(p) for p in coords])\n"
    "print(out)\n")


def var_rows(s):
    """The rows the Master Outlines window lists, and its row height."""
    w = s.widget("hvarlist", "hvar")
    lines = (w.get("text", "") if w else "").split("\n")
    if not lines or not lines[0].startswith("rowheight="):
        return [], 0
    return lines[1:], int(lines[0].split("=")[1])


def click_var_row(s, row):
    """Clicks row (1-based) of the Master Outlines list."""
    box = s.widget("hvarlist", "hvar")
    _, height = var_rows(s)
    s.click(box["rect"]["x"] + 20, box["rect"]["y"] + (row - 1) * height + height // 2)


def outline(st):
    return {(p["c"], p["k"]): (p["x"], p["y"]) for p in st["editor"]["points"]}


def free_node(st, taken=()):
    """An on-curve point, not the first of its contour, well inside the canvas."""
    canvas = st["editor"]["canvas"]
    return next(p for p in st["editor"]["points"]
                if p["on"] and p["k"] > 1 and (p["c"], p["k"]) not in taken
                and canvas["x"] + 60 < p["sx"] < canvas["x"] + canvas["w"] - 60
                and canvas["y"] + 40 < p["sy"] < canvas["y"] + canvas["h"] - 40)


def enabled(st, name):
    return next(a for a in st["actions"] if a["name"] == name)["enabled"]


def move_by(s, dx, dy, start):
    """Fills the open move dialog's relative fields and confirms; the absolute fields showed the
    point's position."""
    s.check((s.widget("d_x1", "form_move")["text"], s.widget("d_y1", "form_move")["text"]) == tuple(map(str, start)),
            f"the move dialog shows {s.widget('d_x1', 'form_move')['text']}, {s.widget('d_y1', 'form_move')['text']}"
            f" for the point at {start}")
    s.fill("d_x2", str(dx), "form_move")
    s.fill("d_y2", str(dy), "form_move")
    s.click_button("IDOk", "form_move")
    s.wait_no_dialog("the move dialog closes")


@scenario  # noqa: F821 - provided by the runner
def move_dialog_at_masters(s):
    """O of a font with two axes opens restricted. At its default outline the point pop-up's
    Move... opens the move dialog and moves the right-clicked node up by 25 with one undo step,
    which Undo takes back; at its first master Point > Move... opens the dialog for the selected
    node and moves it right by 30 with one undo step. Back at the default outline nothing moved
    there; saved, the font passes ots-sanitize, and of every glyph's variations only the first
    master of O differs from the source's: the node, and the quadratic controls that go with it,
    by (30, 0)."""
    order = font_query("print(TTFont(sys.argv[1]).getGlyphOrder())", VAR2)
    source = font_query(GLYPH_VARIATIONS, VAR2)
    s.start()
    s.activate("hwindow")
    s.open_font(VAR2)
    s.goto_glyph(order.index("O"))
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.wait(lambda st: len(var_rows(s)[0]) == 8, "the window lists the default outline and seven masters")
    st = s.wait(lambda st: st if st["editor"]["editlevel"] == 2 else None, "O opens restricted")
    default = outline(st)

    # the default outline: the point pop-up's Move...
    p = free_node(st)
    s.activate("hwindow")
    s.right_click(p["sx"], p["sy"])
    s.choose_popup("hPointPopupMenu", "hmMove_CON3505", "right-clicking the node opens the point pop-up")
    s.wait_dialog("the pop-up's Move... opens the move dialog", name="form_move")
    s.shot("popup-move-at-default")
    move_by(s, 0, 25, (p["x"], p["y"]))
    st = s.wait(lambda st: st if outline(st)[(p["c"], p["k"])] == (p["x"], p["y"] + 25) else None,
                "the right-clicked node moves up by 25")
    s.check(st["editor"]["undos"] == 1, f"the move left {st['editor']['undos']} undo steps")
    s.check(all(xy == default[key] or xy[0] == default[key][0] and xy[1] == default[key][1] + 25
                for key, xy in outline(st).items()), "points other than the node and its controls moved")
    s.shot("moved-at-default")
    s.choose("hmEdit", "hmUndo_1199")
    s.wait(lambda st: outline(st) == default and st["editor"]["undos"] == 0, "Undo puts the node back")

    # the first master: Point > Move...
    click_var_row(s, 2)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"], "the first master is selected")
    st = s.wait_settled()
    s.check(st["editor"]["editlevel"] == 2, f"the master is at editing level {st['editor']['editlevel']}")
    master = outline(st)
    q = free_node(st)
    s.activate("hwindow")
    s.click(q["sx"], q["sy"])
    s.wait(lambda st: enabled(st, "hmMove_3505") and enabled(st, "hmSelectcontour_3504"),
           "clicking the node selects it: Point > Move... is offered")
    s.choose("hmPoint", "hmMove_3505")
    s.wait_dialog("Point > Move... opens the move dialog", name="form_move")
    s.shot("menu-move-at-master")
    move_by(s, 30, 0, (q["x"], q["y"]))
    st = s.wait(lambda st: st if outline(st)[(q["c"], q["k"])] == (q["x"] + 30, q["y"]) else None,
                "the master's node moves right by 30")
    s.check(st["editor"]["undos"] == 1, f"the move left {st['editor']['undos']} undo steps")
    s.check(all(xy == master[key] or xy == (master[key][0] + 30, master[key][1])
                for key, xy in outline(st).items()), "points other than the node and its controls moved")
    s.shot("moved-at-master")
    click_var_row(s, 1)
    s.wait(lambda st: not s.widget("hcb2", "hvar")["enabled"] and outline(st) == default,
           "the default outline comes back unchanged")

    out = os.path.join(s.tmp, "moved.ttf")
    s.save_as(out)
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
    saved = font_query(GLYPH_VARIATIONS, out)
    changed = [g for g in order if g != "O" and saved[g] != source[g]]
    s.check(not changed, f"the variations of {changed} changed")
    (tuples, points), (source_tuples, source_points) = saved["O"], source["O"]
    s.check(points == source_points, "the default outline of O changed")
    s.check([axes for axes, _ in tuples] == [axes for axes, _ in source_tuples], "the masters of O changed places")
    moved = {(t, i, (a[0] - b[0], a[1] - b[1]))
             for t, ((_, now), (_, was)) in enumerate(zip(tuples, source_tuples))
             for i, (a, b) in enumerate(zip(now, was)) if a != b}
    node = points.index(default[(q["c"], q["k"])])
    s.check(len({t for t, _, _ in moved}) == 1 and all(d == (30, 0) for _, _, d in moved)
            and node in {i for _, i, _ in moved},
            f"the saved deltas of O differ from the source's at {sorted(moved)}; the node is point {node}")
    print(f"  changed deltas of O (master, point, offset): {sorted(moved)}", flush=True)


@scenario  # noqa: F821 - provided by the runner
def font_wide_commands_offer_no_idle_items(s):
    """With nothing selected and nothing copied, the clipboard, Contour and Point items are
    disabled, and stay so after View > Guidelines > Show (Ctrl+W), Snap to guidelines (Shift+W),
    Font > Alignment zones and the toolbar's Validate glyph; after Select all, the same commands
    leave the contour commands and Move offered."""
    index = font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index('a'))", DEJAVU)
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    st = s.goto_glyph(index)

    def offered(st):
        return [n for n in SELECTION_ITEMS if enabled(st, n)]

    st = s.wait_settled()
    s.check(not offered(st), f"with nothing selected the program offers {offered(st)}")

    def after(what, act, done):
        s.activate("hwindow")
        act()
        st = s.wait(lambda st: st if done(st) else None, what)
        st = s.wait_settled()
        return st

    def show_guides():
        return after("Ctrl+W shows the guidelines", lambda: s.key("ctrl+w"),
                     lambda st: s.action("hmShowguides_1561")["checked"] != guides_shown)

    guides_shown = s.action("hmShowguides_1561")["checked"]
    st = show_guides()
    s.check(not offered(st), f"after Ctrl+W the program offers {offered(st)}")
    s.shot("after-show-guides")
    snapped = s.action("hmSnapguides_1562")["checked"]
    st = after("Shift+W snaps to the guidelines", lambda: s.key("shift+w"),
               lambda st: s.action("hmSnapguides_1562")["checked"] != snapped)
    s.check(not offered(st), f"after Shift+W the program offers {offered(st)}")
    st = after("Font > Alignment zones shows the zones", lambda: s.choose("hmFont", "hmAlign_2004"),
               lambda st: s.action("hmAlign_2004")["checked"])
    s.check(not offered(st), f"after Alignment zones the program offers {offered(st)}")
    s.shot("after-alignment-zones")
    validate = next(t for t in s.read_state()["toolbar"] if t.get("handler") == "VALIDATE_GLYPH")
    s.click_rect(validate["rect"])
    s.placed("hvalidate", "the toolbar's Validate glyph opens the validation window")
    st = s.wait_settled()
    s.check(not offered(st), f"after Validate glyph the program offers {offered(st)}")
    s.shot("after-validate-glyph")

    # a selection keeps what acts on it offered
    s.activate("hwindow")
    s.choose("hmGlyph", "hmSelectall_2501")
    s.wait(lambda st: st["editor"]["selpoints"] > 0, "Select all selects the glyph")
    guides_shown = s.action("hmShowguides_1561")["checked"]
    st = show_guides()
    acting = ("hmReverse_3000", "hm_Hflip_3001", "hm_Vflip_3002", "hmDeletecontour_3003", "hmRemoveoverlap_3004",
              "hmDelete_3500", "hmMove_3505")
    s.check([n for n in acting if not enabled(st, n)] == [],
            f"with the glyph selected Ctrl+W leaves {[n for n in acting if not enabled(st, n)]} disabled")
    s.check(not any(enabled(st, n) for n in ("hmPaste_1203", "hmPastemetrics_1204", "hmClearclipboard_1205")),
            "with nothing copied a clipboard item is offered")
    s.shot("selected-after-show-guides")


def checked(st, name):
    return next(a for a in st["actions"] if a["name"] == name)["checked"]


def shown(st, name):
    return any(w["name"] == name for w in st["windows"])


def move_by_nothing(s, what):
    """Point > Move... confirmed as it opens (a relative move of 0, 0): no point moves, and Undo,
    the glyph's and the font's marks stay as they were."""
    st = s.wait(lambda st: st if enabled(st, "hmMove_3505") else None, f"{what}: Point > Move... is offered")
    before = (outline(st), st["editor"]["undos"], st["editor"]["glyphchanged"], st["editor"]["fontedited"])
    s.choose("hmPoint", "hmMove_3505")
    s.wait_dialog(f"{what}: Point > Move... opens the move dialog", name="form_move")
    s.check((s.widget("d_x2", "form_move")["text"], s.widget("d_y2", "form_move")["text"]) == ("0", "0"),
            f"{what}: the move dialog opens with a relative move of 0, 0")
    s.click_button("IDOk", "form_move")
    s.wait_no_dialog(f"{what}: the move dialog closes")
    st = s.wait_settled()
    after = (outline(st), st["editor"]["undos"], st["editor"]["glyphchanged"], st["editor"]["fontedited"])
    s.check(after == before, f"{what}: a move by nothing changed (undo steps, glyph changed, font edited) "
            f"{before[1:]} to {after[1:]}{'' if after[0] == before[0] else ' and moved points'}")
    s.check(not enabled(st, "hmUndo_1199") or before[1] > 0, f"{what}: Undo is offered after a move by nothing")
    return st


@scenario  # noqa: F821 - provided by the runner
def window_checks_and_move_by_nothing(s):
    """With no font open the background items Show (Ctrl+I) and Insert clipboard (Ctrl+Shift+I)
    are greyed like their sub-menu, and their keys do nothing. With O of a font with two axes open,
    View > Tools and View > Mapping hide the palette and the map and untick their items, which stay
    unticked, the windows hidden, through Copy glyph, Select all, Point > Move..., the variable font
    mode and a master chosen; Mapping ticks again with the map shown. Point > Move... confirmed with
    its relative move of 0, 0 moves nothing and takes no undo step, marks neither the glyph nor the
    font: every point selected, one node after a drag (whose own step stays the only one), and one
    node at the first master."""
    order = font_query("print(TTFont(sys.argv[1]).getGlyphOrder())", VAR2)
    s.start()
    s.activate("hwindow")
    st = s.wait_settled()
    for name in ("hmShow_1701", "hmInsertClip_1701", "hmInsert_1700"):
        s.check(not enabled(st, name), f"with no font open {name} is offered")
    received = s.inputs(st)
    s.key("ctrl+i")
    s.key("ctrl+shift+i")
    st = s.wait_input(received, 10, "Ctrl+I and Ctrl+Shift+I")
    st = s.wait_settled()
    s.check(not s.dialogs(st) and not st["editor"]["fopen"], "the background keys did something with no font open")
    s.shot("no-font-background-keys")

    s.open_font(VAR2)
    s.goto_glyph(order.index("O"))
    st = s.wait(lambda st: st if shown(st, "htoolbox") and shown(st, "hcmapwnd") else None,
                "the palette and the map are shown")
    s.check(checked(st, "hmTools_1499") and checked(st, "hmMapping_1500"), "Tools and Mapping are ticked")
    s.choose("hmView", "hmTools_1499")
    s.wait(lambda st: not shown(st, "htoolbox") and not checked(st, "hmTools_1499"),
           "View > Tools hides the palette and unticks its item")
    s.choose("hmView", "hmMapping_1500")
    s.wait(lambda st: not shown(st, "hcmapwnd") and not checked(st, "hmMapping_1500"),
           "View > Mapping hides the map and unticks its item")
    s.activate("hwindow")

    def still_off(what):
        st = s.wait_settled()
        s.check(not shown(st, "htoolbox") and not shown(st, "hcmapwnd"), f"after {what} a window came back")
        s.check(not checked(st, "hmTools_1499") and not checked(st, "hmMapping_1500"),
                f"after {what} Tools is {'ticked' if checked(st, 'hmTools_1499') else 'not ticked'} and "
                f"Mapping {'ticked' if checked(st, 'hmMapping_1500') else 'not ticked'} with both windows hidden")

    s.choose("hmEdit", "hmCopyglyph_1202")
    s.wait(lambda st: enabled(st, "hmPastemetrics_1204"), "the clipboard holds the glyph")
    still_off("Copy glyph")
    s.choose("hmGlyph", "hmSelectall_2501")
    s.wait(lambda st: st["editor"]["selpoints"] > 0, "Select all selects every point")
    still_off("Select all")
    move_by_nothing(s, "every point selected")
    still_off("Point > Move...")
    s.shot("checks-off-after-commands")

    # one node, after a drag that took its own step
    s.activate("hwindow")
    s.key("Escape")
    st = s.wait(lambda st: st if st["editor"]["selpoints"] == 0 else None, "Escape clears the selection")
    p = free_node(st)
    s.click(p["sx"], p["sy"])
    s.wait(lambda st: st["editor"]["current"][1] != 0 and enabled(st, "hmMove_3505"), "clicking the node selects it")
    s.drag(p["sx"], p["sy"], p["sx"] + 20, p["sy"])
    st = s.wait(lambda st: st if st["editor"]["undos"] == 1 and outline(st)[(p["c"], p["k"])] != (p["x"], p["y"])
                else None, "the drag moves the node with one undo step")
    move_by_nothing(s, "one node after a drag")
    s.shot("moved-by-nothing-after-drag")
    s.choose("hmEdit", "hmUndo_1199")
    s.wait(lambda st: st["editor"]["undos"] == 0 and outline(st)[(p["c"], p["k"])] == (p["x"], p["y"]),
           "one Undo takes the drag back")

    # one node at the first master
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.wait(lambda st: len(var_rows(s)[0]) == 8, "the window lists the default outline and seven masters")
    click_var_row(s, 2)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"], "the first master is selected")
    still_off("the variable font mode and a master chosen")
    st = s.wait_settled()
    q = free_node(st)
    s.activate("hwindow")
    s.click(q["sx"], q["sy"])
    s.wait(lambda st: enabled(st, "hmMove_3505"), "clicking the master's node selects it")
    st = move_by_nothing(s, "one node at the first master")
    s.check(not st["editor"]["fontedited"], "a move by nothing at a master marked the font edited")
    s.shot("moved-by-nothing-at-master")

    # the map shown again ticks its item
    s.choose("hmView", "hmMapping_1500")
    s.wait(lambda st: shown(st, "hcmapwnd") and checked(st, "hmMapping_1500") and not checked(st, "hmTools_1499"),
           "View > Mapping shows the map again and ticks its item; Tools stays unticked")
    s.shot("mapping-back")
