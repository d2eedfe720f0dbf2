"""What a new user meets first: start-up, opening a font, choosing glyphs, editing a point with
undo and redo, saving."""

import os
import subprocess
import tempfile

from zelkdriver import SCREEN_H, SCREEN_W, limit

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts")
DEJAVU = os.path.normpath(os.path.join(FONTS, "DejaVuSans.ttf"))
PYTHON = "/usr/bin/python3"

FLOATING = ("hwindow", "htoolbox", "hcmapwnd")


def until_checked(s, problems):
    """Waits (the one time limit) until problems(state) finds nothing, as the window manager and the
    program finish placing the windows (slowly on a busy machine); fails with what it found last."""
    found = []

    def ok():
        found[:] = problems(s.read_state())
        return not found
    if not s._until(ok, limit()):
        s.fail("; ".join(found))


def check_on_screen(s, names):
    def problems(st):
        out = []
        for name in names:
            w = next((w for w in st["windows"] if w["name"] == name), None)
            if w is None:
                out.append(f"window {name} is not shown")
                continue
            f, c = w["frame"], w["client"]
            if not (f["x"] >= 0 and f["y"] >= 0 and f["x"] + f["w"] <= SCREEN_W and f["y"] + f["h"] <= SCREEN_H):
                out.append(f"window '{w['title']}' is not fully on screen, title bar included: frame {f}")
            # the title bar lies between the frame's top and the client area's top
            if c["y"] - f["y"] < 10:
                out.append(f"window '{w['title']}' has no title bar on screen: frame {f}, client {c}")
        return out
    s.wait_settled()
    until_checked(s, problems)


def check_controls_free(s, names):
    """No window of `names` lies over a menu of the main window's menu bar or a toolbar button."""
    def problems(st):
        controls = [(f"menu {m['title']}", m["rect"]) for m in st["menubar"]]
        controls += [(f"toolbar button '{t.get('tooltip') or t['handler']}'", t["rect"]) for t in st["toolbar"]
                     if t["visible"] and not t["separator"] and "rect" in t]
        out = []
        for name in names:
            f = next(w for w in st["windows"] if w["name"] == name)["frame"]
            out += [f"window {name} (frame {f}) lies over the {what} at {r}" for what, r in controls
                    if not (f["x"] + f["w"] <= r["x"] or r["x"] + r["w"] <= f["x"] or f["y"] + f["h"] <= r["y"] or
                            r["y"] + r["h"] <= f["y"])]
        return out
    s.wait_settled()
    until_checked(s, problems)


@scenario  # noqa: F821 - provided by the runner
def first_start(s):
    """Empty home folder: the main window, the palette and the map window appear, each fully on
    screen (title bars included) on a 1280x800 screen, the palette and the map window over no menu
    and no toolbar button of the main window."""
    s.start()
    s.wait(lambda st: all(any(w["name"] == n for w in st["windows"]) for n in FLOATING),
           "main window, palette and map window shown")
    s.shot("first-start")
    check_on_screen(s, FLOATING)
    check_controls_free(s, ("htoolbox", "hcmapwnd"))
    # nothing but the start-up commands can be chosen without a font
    enabled = {a["name"] for a in s.state()["actions"] if a["enabled"] and a["visible"] and not a["submenu"]}
    s.check({"hmOpen_1001", "hmNew_1000", "hmExit_1006"} <= enabled, f"start-up commands disabled: {enabled}")
    s.check(not enabled & {"hmSaveas_1002", "hmClose_1003", "hmUndo_1199"},
            f"font commands enabled without a font: {enabled}")
    # the map window lists the code page without a font: Map, Unmap, Edit and "active" stay
    # disabled, also after a cancelled File > Open and a click on one of its rows
    check_map_buttons(s, False, "at start", MAP_BUTTONS)
    s.activate("hwindow")
    s.key("ctrl+o")
    s.wait_dialog("the file dialog opens")
    s.key("Escape")
    s.wait(lambda st: not s.dialogs(st), "the file dialog closes")
    check_map_buttons(s, False, "after a cancelled File > Open", MAP_BUTTONS)
    lst = s.widget("hclist")["rect"]
    click_glyph_row(s, 4)
    s.wait_for(lambda: s.count_colour(lst, SELECTED_ROW) > 200, "the clicked row is drawn selected")
    check_map_buttons(s, False, "after a click on a row", MAP_BUTTONS)
    s.shot("map-without-font")
    s.activate("hwindow")
    s.key("ctrl+q")
    s.quit_program()


MAP_BUTTONS = ("hb1", "hb2", "hb3", "hcheck")
SELECTED_ROW = (0, 200, 255)  # the map window's selection colour


def check_map_buttons(s, enabled, when, names=MAP_BUTTONS[:3]):
    """The map window's Map, Unmap and Edit buttons (or the controls named) enabled or not."""
    state = {n: s.widget(n, "hcmapwnd")["enabled"] for n in names}
    s.check(all(v == enabled for v in state.values()),
            f"map window buttons {when}: {state}, expected {'enabled' if enabled else 'disabled'}")


def click_glyph_row(s, row, double=False):
    lst = s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "hclist"), None), "the glyph list")
    r = lst["rect"]
    s.click(r["x"] + s.px(30), r["y"] + s.px(25 + row * 51), double=double)


def double_click_glyph_row(s, row):
    click_glyph_row(s, row, double=True)


@scenario  # noqa: F821
def open_and_browse(s):
    """File > Open of a TrueType font; afterwards the File menu still opens (no input blocked by the
    progress window); a double click in the map window shows that glyph on the canvas at once; the
    map window's options menu stays open and switches the view."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    # input reaches the windows after the job's progress window
    s.open_menu("hmFile")
    s.shot("file-menu-open")
    s.close_menus()
    first = s.editor()["glyph"]
    # with the font open and nothing selected the map buttons wait for a row
    check_map_buttons(s, False, "with a font and no row selected")
    # a double click on a glyph of the map window: the canvas shows it without the pointer moving
    # over the canvas
    double_click_glyph_row(s, 4)
    st = s.wait(lambda st: st if st["editor"]["glyph"] != first else None, "the double-clicked glyph becomes current")
    glyph = st["editor"]["glyph"]
    s.wait(lambda st: st["status"][1].startswith(f"Glyph #: {glyph - 1}"), "the status bar names the glyph")
    s.wait(lambda st: all(w["enabled"] for w in st["widgets"] if w["name"] in MAP_BUTTONS[:3]),
           "Map, Unmap and Edit enabled for the selected row")
    points = [p for p in st["editor"]["points"] if p["on"]]
    s.check(len(points) >= 3, f"glyph {glyph} has too few points to see: {points}")
    canvas = st["editor"]["canvas"]
    s.wait_for(lambda: s.ink_fraction(points, canvas)[0] >= 0.9, "the canvas draws the chosen glyph's outline")
    s.shot("glyph-shown")
    # a click on the canvas raises the main window, but the palette and the map window stay above
    # it: they are its transients, whatever the window manager does with other windows
    main = s.window("hwindow")
    for name in ("htoolbox", "hcmapwnd"):
        s.check(s.transient_for(s.window(name)["winid"]) == int(main["winid"]),
                f"window {name} is not a transient of the main window")
    spots = [(canvas["x"] + fx * canvas["w"] // 8, canvas["y"] + fy * canvas["h"] // 8) for fx in (1, 7) for fy in (7, 1)]
    free = next(((x, y) for x, y in spots if not any(
        w["frame"]["x"] <= x < w["frame"]["x"] + w["frame"]["w"] and w["frame"]["y"] <= y < w["frame"]["y"] + w["frame"]["h"]
        for w in s.read_state()["windows"] if w["name"] != "hwindow")), None)
    s.check(free is not None, "every corner of the canvas is covered by a floating window")
    s.click(*free)
    s.wait_settled()
    s.wait_for(lambda: all(s.stacking().index(n) > s.stacking().index("hwindow") for n in ("htoolbox", "hcmapwnd")),
               "the palette and the map window stay above the main window after a click on the canvas")
    s.shot("canvas-clicked")
    # the map window's options menu stays open until something is chosen
    s.click_rect(s.widget("hcoptions")["rect"])
    pop = s.wait(lambda st: next((p for p in st["popups"] if p["name"] == "hmCmap"), None), "the options menu opens")
    s.wait_settled(0.6)
    s.check(s.popup("hmCmap") is not None, "the map window's options menu closed by itself")
    s.shot("map-options")
    before = s.widget("hcombo")["text"]
    item = next(i for i in pop["items"] if i["name"] == "hMap_Scripts")
    s.click_rect(item["rect"])
    s.wait(lambda st: not st["popups"] and next(w for w in st["widgets"] if w["name"] == "hcombo")["text"] != before,
           "choosing 'Unicode scripts' changes the map window's view")
    s.shot("map-scripts")
    # nothing was edited: Ctrl+Q quits without a question
    s.activate("hwindow")
    s.key("ctrl+q")
    s.quit_program()


def font_points(path, glyph_name):
    code = ("import sys\nfrom fontTools.ttLib import TTFont\n"
            "f = TTFont(sys.argv[1]); g = f['glyf'][sys.argv[2]]\n"
            "print(sorted(tuple(p) for p in g.getCoordinates(f['glyf'])[0]))")
    r = subprocess.run([PYTHON, "-c", code, path, glyph_name], capture_output=True, text=True, check=True)
    return eval(r.stdout)  # noqa: S307 - our own output: a list of tuples of ints


@scenario  # noqa: F821
def edit_undo_save(s):
    """A point dragged with the Select tool moves by exactly the font units the pointer moved;
    Ctrl+Z puts it back, Ctrl+Shift+Z moves it again; Save as writes a font in which fontTools finds
    the point moved and ots-sanitize finds nothing wrong."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    st = s.wait_settled()
    ed = st["editor"]
    canvas = ed["canvas"]
    # the first on-curve point well inside the canvas
    p = next(p for p in ed["points"] if p["on"] and canvas["x"] + 60 < p["sx"] < canvas["x"] + canvas["w"] - 120
             and canvas["y"] + 40 < p["sy"] < canvas["y"] + canvas["h"] - 40)
    dx_px = 40
    # the point lands where the pointer is released, in the font units the status bar shows for
    # that pixel (the press pixel spans several units when zoomed out, so y may change too)
    want = s.font_units(p["sx"] + dx_px, p["sy"], st)
    key = (p["c"], p["k"])

    def point_of(st):
        return next(q for q in st["editor"]["points"] if (q["c"], q["k"]) == key)
    s.activate("hwindow")
    s.drag(p["sx"], p["sy"], p["sx"] + dx_px, p["sy"], steps=8)
    s.wait(lambda st: point_of(st)["x"] != p["x"] and st["editor"]["undos"] > 0, "the dragged point moves")
    s.wait_settled()
    q = point_of(s.read_state())
    s.shot("dragged")
    s.check((q["x"], q["y"]) == want,
            f"a horizontal drag of {dx_px} px at zoom {ed['mag']} moved the point from ({p['x']}, {p['y']}) to "
            f"({q['x']}, {q['y']}), not to {want} where the pointer was released")

    def at(st):
        return point_of(st)["x"], point_of(st)["y"]
    s.key("ctrl+z")
    s.wait(lambda st: at(st) == (p["x"], p["y"]), "Ctrl+Z puts the point back")
    s.shot("undone")
    s.key("ctrl+shift+z")
    s.wait(lambda st: at(st) == want, "Ctrl+Shift+Z moves it again")
    s.shot("redone")
    # Undo and Redo through the menu too
    s.choose("hmEdit", "hmUndo_1199")
    s.wait(lambda st: at(st) == (p["x"], p["y"]), "Edit > Undo puts the point back")
    s.choose("hmEdit", "hmRedo_1200")
    s.wait(lambda st: at(st) == want, "Edit > Redo moves it again")
    # save as a new font file
    out = os.path.join(s.tmp, "moved.ttf")
    s.save_as(out)
    before = font_points(DEJAVU, ".notdef")
    after = font_points(out, ".notdef")
    moved = sorted(set(after) - set(before))
    gone = sorted(set(before) - set(after))
    s.check(gone == [(p["x"], p["y"])] and moved == [want],
            f"the saved .notdef differs from the original by {gone} -> {moved}, "
            f"expected ({p['x']}, {p['y']}) -> {want}")
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
