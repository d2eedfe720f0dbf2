"""The dead-command crawl: with a font open, a picture behind the glyph and an outline copied,
every enabled menu item and toolbar button is used once; each must visibly do something (a
window or dialog, a changed title, status text, menu state, outline or picture). Items whose
handler the program does not have are disabled, so only enabled items are tried; the disabled
ones are listed in the output.

Each item is also held to what it changed: an undo step, or the glyph or the font marked changed,
comes only with a change of what the glyph or the font holds (digests the program works out on
request: the outline by its points and metrics, the font with its metrics, names, codes and
variation masters), and a change of any of them comes with the glyph or the font marked changed,
so that Close and Exit ask (Undo and Restore glyph, which go back, give the marks of before
instead); an item whose dialog is cancelled (every dialog is closed with Escape) leaves undo and
redo, the selection, the outline and the background as they were. Undo gives back the glyph's and
the font's marks as they were before the step it takes back; View > Tools and View > Mapping are
ticked exactly while the palette and the map show, in kerning mode too. Before the items run, Copy
glyph at an empty glyph leaves Paste greyed, and its key pastes nothing.

A second crawl confirms every dialog as it opens (OK, or the default button): a dialog confirmed
without a change marks nothing and takes no undo step."""

import os
import subprocess
import time

import zelkdriver
from outline_places import canvas_point, nodes_view, press_drag
from outline_places import tool as palette_tool

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
COMPARE = os.path.normpath(os.path.join(FONTS, "..", "variation", "instances_edit_compare.py"))

# Items allowed to do nothing visible for now, by object name (menu items) or handler (toolbar
# buttons): commands whose work an open issue is still building. Keep it short and shrinking.
ALLOWED_SILENT = set()

# Items enabled whenever a font is open that, by what they do, change nothing in the state the
# crawl reaches them in: nothing selected (Copy, Select none), an empty glyph or kerning mode
# (Select all), the view already chosen (Nodes), the first glyph (previous glyph), the glyph
# already copied (Copy glyph). The glyph command scenarios (glyphcmds.py) use each of them where
# it acts. Paste metrics meets another glyph's metrics on the clipboard (it goes first: Copy glyph
# would copy the glyph's own).
STATE_DEPENDENT = {"hmCopy_1201", "hmSelectall_2501", "hmSelectnone_2502", "hmNodes_1502", "PREVIOUSGLYPH",
                   "hmCopyglyph_1202"}

# Items that go back to what the glyph held before (Undo, and Restore glyph to what the font
# stores): they change the outline and give the marks of then, which undo_marks checks for Undo.
GOING_BACK = {"hmUndo_1199", "BUTTON_UNDO", "hmRestore_2504"}

# Items the crawl does not use: they end the session (tested by their own scenarios).
SKIPPED = {"hmExit_1006", "hmClose_1003"}

# Modal windows the user sizes (their contents follow the window's size), by object name.
RESIZABLE = {"ffpreview"}

# Items whose dialog comes after part of their work, so that Escape does not undo all of it: New
# and Open leave kerning mode and the variable font mode (which shows the glyph's default outline
# and gives the user's background back) before they ask "Save before closing?". They are held
# only to the undo and mark rules.
CANCEL_ACTS = {"hmNew_1000", "hmOpen_1001"}



def neutral(s, st):
    """A screen corner no window covers, for the pointer to rest on."""
    w, h = zelkdriver.SCREEN_W, zelkdriver.SCREEN_H
    for x, y in ((w - 5, h - 5), (5, h - 5), (w - 5, 5), (5, 5)):
        if not any(f["x"] <= x < f["x"] + f["w"] and f["y"] <= y < f["y"] + f["h"]
                   for f in (win["frame"] for win in st["windows"])):
            return x, y
    return w - 1, h - 1


def observable(s, st):
    """What a user can see of the program, minus the pointer-position panel of the status bar."""
    status = list(st.get("status", []))
    if len(status) > 2:
        status[2] = ""
    wins = sorted((w["name"], w["title"], w["kind"]) for w in st["windows"])
    acts = sorted((a["name"], a["enabled"], a["checked"], a["text"], a["visible"]) for a in st["actions"])
    tools = [(t.get("handler"), t["enabled"], t["checked"]) for t in st["toolbar"]]
    return wins, st.get("title"), status, acts, tools, st["editor"].get("glyph"), st["editor"].get("undos")


def picture(s, st):
    """The pixels of the canvas and the map window."""
    parts = []
    for w in st["widgets"]:
        if w["name"] in ("hPanel", "hclist"):
            parts.append(s.grab_bytes(w["rect"]))
    return b"".join(parts)


def confirm_button(s, d):
    """The button that confirms dialog d as it stands: its OK, else its default button; None for
    a file dialog or a message box (they are cancelled: confirming them opens or answers)."""
    if d["class"] == "QFileDialog" or d["name"] in ("messageBox", "progressWindow"):
        return None
    buttons = [w for w in s.read_state()["widgets"] if w["window"] == d["name"] and w.get("class") == "QPushButton"
               and w.get("visible", True) and w.get("enabled", True)]
    for b in buttons:
        if b["name"] == "IDOk" or b.get("text", "").replace("&", "") == "OK":
            return b
    return next((b for b in buttons if b.get("default")), None)


def front_dialog(s, what):
    """The dialog in front (a dialog confirmed may answer with a message over it), once it has been
    the active one, unmoved, for 0.3 s: the window manager may place a window again just after it
    appears, and the message may take the focus a moment after its dialog had it."""
    last = {}

    def settled(st):
        d = next((w for w in s.dialogs(st) if w["active"]), None)
        if not d:
            return None
        key = (d["winid"], tuple(d["frame"].values()), tuple(d["client"].values()))
        now = time.monotonic()
        if last.get("key") != key:
            last.update(key=key, since=now)
            return None
        return d if now - last["since"] >= 0.3 else None
    return s.wait(settled, what + " (active and placed)")


def dismiss_dialogs(s, label, confirm=False):
    """Closes every dialog with Escape (with confirm, with its confirming button where it has
    one, once: a dialog that stays or comes back after it, as one that answers with a message, is
    then cancelled); checks first that each is a fixed-size dialog window whose captions read in
    full."""
    confirmed = set()
    for _ in range(5):
        st = s.read_state()
        ds = s.dialogs(st)
        if not ds:
            return
        d = front_dialog(s, f"{label}: the dialog is ready")
        cut = [f"{c['name'] or c['class']} '{c['text']}'" for c in s.read_state().get("cut", []) if c["window"] == d["name"]]
        s.check(not cut, f"{label}: dialog '{d['title']}' cuts its captions: {', '.join(cut)}")
        if d["class"] != "QFileDialog" and d["name"] != "progressWindow" and d["name"] not in RESIZABLE:
            allowed = s.wm_allowed_actions(d["winid"])
            s.check("MAXIMIZE" not in allowed and "_NET_WM_ACTION_RESIZE" not in allowed,
                    f"{label}: dialog '{d['title']}' can be maximised or resized: {allowed.strip()}")
        ok = confirm_button(s, d) if confirm and d["name"] not in confirmed else None
        others = {w["winid"] for w in ds} - {d["winid"]}
        if ok:
            confirmed.add(d["name"])
            s.click_rect(ok["rect"])
        else:
            s.key("Escape")

        def closed_or_answered():
            now = s.dialogs()
            return not any(w["winid"] == d["winid"] for w in now) or \
                (ok is not None and any(w["winid"] not in others | {d["winid"]} for w in now))
        s._until(closed_or_answered, zelkdriver.limit())
    s.check(not s.dialogs(), f"{label}: a dialog does not close with Escape")


def kept(st):
    """What a cancelled command leaves as it was: undo and redo, the selection (the current point
    included) and the background."""
    e = st["editor"]
    b = e.get("background", {})
    return (e["glyph"], e["undos"], e["redos"], e["selpoints"], tuple(e["current"]), e["backlayer"], b.get("loaded"),
            b.get("outline"), b.get("x"), b.get("y"))


def marks(st):
    e = st["editor"]
    return e["fopen"], e["glyph"], e["undos"], e["fontedited"], e["glyphchanged"]


def ticks(label, st):
    """View > Tools and View > Mapping are ticked exactly while their windows show."""
    problems = []
    for item, window in (("hmTools_1499", "htoolbox"), ("hmMapping_1500", "hcmapwnd")):
        a = next((a for a in st["actions"] if a["name"] == item), None)
        shown = any(w["name"] == window for w in st["windows"])
        if a and a["checked"] != shown:
            problems.append(f"{label}: {item} {'ticked' if a['checked'] else 'not ticked'} with its window "
                            f"{'shown' if shown else 'hidden'}")
    return problems


UNDO_ITEMS = ("hmUndo_1199", "BUTTON_UNDO")


def undo_marks(label, st0, st1, holds0, holds1, steps):
    """Keeps steps (per undo step: the glyph's and the font's marks and what the font held before
    it) in line with the undo count, and checks that Undo gives the marks back with the outline."""
    (_, _, undos0, _, _), (_, _, undos1, edited1, changed1) = marks(st0), marks(st1)
    problems = []
    if label in UNDO_ITEMS and undos1 == undos0 - 1 and len(steps) == undos0 and steps[-1] is not None:
        edited, changed, held = steps[-1]
        if holds1.get("points") == held.get("points") and changed1 != changed:
            problems.append(f"{label}: the outline back as before its step, but the glyph "
                            f"{'marked' if changed1 else 'unmarked'} changed (it was {'' if changed else 'not '}marked)")
        if all(holds1.get(k) == held.get(k) for k in ("font", "glyphpoints", "masters")) and edited1 != edited:
            problems.append(f"{label}: the font back as before the step, but {'marked' if edited1 else 'unmarked'} "
                            f"edited (it was {'' if edited else 'not '}marked)")
    if undos1 > undos0:
        # steps the crawl did not see taken stand as unknown
        steps.extend([None] * (undos0 - len(steps)))
        del steps[undos0:]
        steps.append((st0["editor"]["fontedited"], st0["editor"]["glyphchanged"], holds0))
    del steps[undos1:]
    return problems


def changes_only(s, label, st0, holds0, dialogs, steps=None, confirmed=False):
    """Checks that what an item marked (an undo step, the glyph or the font changed) comes with a
    change of what the glyph or font holds, that a cancelled dialog left things as they were, that
    Undo gave back the marks of before its step and that the window items' ticks follow their
    windows."""
    st1 = s.wait_settled(0.3)
    holds1 = s.holds(f"what the font holds after {label}")
    (open0, glyph0, undos0, edited0, changed0), (open1, glyph1, undos1, edited1, changed1) = marks(st0), marks(st1)
    problems = ticks(label, st1)
    if not (open0 and open1) or glyph0 != glyph1:
        if steps is not None:
            steps.clear()
        return problems  # another font or another glyph: a new undo history, the edits stored
    if steps is not None:
        problems += undo_marks(label, st0, st1, holds0, holds1, steps)
    # the outline counts by its points: a change of its record that moves no point (handles worked
    # out again) is no change; the font by its data, its glyphs and its variation masters
    outline_same = holds0.get("outline") == holds1.get("outline")
    points_same = holds0.get("points") == holds1.get("points")
    font_same = points_same and all(holds0.get(k) == holds1.get(k) for k in ("font", "glyphpoints", "masters"))
    if undos1 > undos0 and points_same:
        problems.append(f"{label}: an undo step with every point as it was")
    # a change is marked: the glyph's points or metrics, or the font's data (metrics, names,
    # codes), its other glyphs or its masters changed leave the glyph or the font marked
    changed_what = ([] if points_same else ["the glyph's outline or metrics"]) + \
        [what for k, what in (("font", "the font's data"), ("glyphpoints", "its glyphs"), ("masters", "its masters"))
         if holds0.get(k) != holds1.get(k) and (k != "glyphpoints" or points_same)]
    if changed_what and label not in GOING_BACK and not (changed1 or edited1):
        problems.append(f"{label}: changed {', '.join(changed_what)} but marked neither the glyph nor the font")
    if changed1 and not changed0 and points_same:
        problems.append(f"{label}: the glyph marked changed with every point as it was")
    # an edited glyph stored by a command moves its mark to the font
    if edited1 and not edited0 and not changed0 and font_same:
        problems.append(f"{label}: the font marked edited with nothing changed in it")
    # at a glyph with masters: the default outline's points where they were (in any order) keep
    # every master's points where they were
    mo0, mo1 = holds0.get("masteroutline"), holds1.get("masteroutline")
    if mo0 and mo0 == mo1 and holds0.get("masterpoints") != holds1.get("masterpoints"):
        problems.append(f"{label}: the default outline's points where they were, but the masters' points moved")
    if dialogs and not confirmed and label not in CANCEL_ACTS and (kept(st1) != kept(st0) or not outline_same):
        problems.append(f"{label}: cancelled ({', '.join(dialogs)}) but changed {kept(st0)} to {kept(st1)}"
                        f"{'' if outline_same else ' and the outline'}")
    return problems


def try_item(s, label, activate, presses, problems=None, steps=None, confirm=False):
    """Uses an item (activate() sends `presses` presses and releases) and judges what it did once
    the program has received and handled the input. With `problems`, also what it changed (see
    changes_only, which keeps `steps`), whose faults are added to that list. With confirm, its
    dialogs are confirmed rather than cancelled."""
    st = s.wait_settled(0.3)
    before, pic = observable(s, st), picture(s, st)
    holds0 = s.holds(f"what the font holds before {label}") if problems is not None else None
    received = s.inputs(st)
    activate()
    s.move(*neutral(s, st))
    s.wait_input(received, presses, f"the input for {label}")
    changed = {}
    seen = []

    def did_something():
        now = s.read_state()
        seen.extend(d.get("title") or d["name"] for d in s.dialogs(now))
        if s.dialogs(now) or observable(s, now) != before:
            changed["how"] = "state"
            return True
        if not now["popups"] and picture(s, now) != pic:
            changed["how"] = "picture"
            return True
        return False
    # the program has handled the input: what it does shows at the next repaints
    s._until(did_something, zelkdriver.retry_after() / 2)
    if changed:
        s.shot(label)
    seen.extend(d.get("title") or d["name"] for d in s.dialogs(s.read_state()))
    dismiss_dialogs(s, label, confirm)
    s.close_menus()
    if problems is not None:
        problems.extend(changes_only(s, label, st, holds0, sorted(set(seen)), steps, confirm))
    return bool(changed)


def edit_once(s, steps):
    """Moves a node of the current glyph through Point > Move... by 30 units to the right; the
    marks before it go to steps, for Undo to give back."""
    st = s.wait_settled()
    ed = st["editor"]
    c = ed["canvas"]
    p = next(p for p in ed["points"] if p["on"] and p["k"] > 1 and c["x"] + 60 < p["sx"] < c["x"] + c["w"] - 120
             and c["y"] + 40 < p["sy"] < c["y"] + c["h"] - 40)
    s.activate("hwindow")
    s.click(p["sx"], p["sy"])
    s.wait(lambda st: list(st["editor"]["current"]) == [p["c"], p["k"]], "clicking a node makes it current")
    st = s.wait_settled()
    holds = s.holds("what the font holds before the move")
    del steps[st["editor"]["undos"]:]
    steps.extend([None] * (st["editor"]["undos"] - len(steps)))
    steps.append((st["editor"]["fontedited"], st["editor"]["glyphchanged"], holds))
    s.choose("hmPoint", "hmMove_3505")
    s.wait_dialog("Point > Move... opens the move dialog", name="form_move")
    s.fill("d_x2", "30", "form_move")
    s.click_button("IDOk", "form_move")
    s.wait_no_dialog("the move dialog closes")
    s.wait(lambda st: st["editor"]["undos"] > 0, "the move is an undoable edit")


def paste_of_nothing(s, problems):
    """Copy glyph at the empty space: Paste is not offered, and its key (Ctrl+V) takes no step
    and marks nothing."""
    space = zelkdriver.font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index('space'))",
                                  os.path.join(FONTS, "DejaVuSans.ttf"))
    back = s.wait_settled()["editor"]["glyph"]
    s.goto_glyph(space)
    s.choose("hmEdit", "hmCopyglyph_1202")
    st = s.wait(lambda st: st if next(a for a in st["actions"] if a["name"] == "hmPastemetrics_1204")["enabled"]
                else None, "the clipboard holds the space's metrics")
    for glyph in (space, back - 1):
        st = s.goto_glyph(glyph) if glyph != st["editor"]["glyph"] - 1 else s.wait_settled()
        if next(a for a in st["actions"] if a["name"] == "hmPaste_1203")["enabled"]:
            problems.append(f"Paste offered at glyph {glyph} with the empty space copied")
        holds0 = s.holds("what the font holds before Ctrl+V")
        received = s.inputs(st)
        s.activate("hwindow")
        s.key("ctrl+v")
        s.wait_input(received, 3, "Ctrl+V")  # a shortcut takes its key press
        problems.extend(changes_only(s, f"Ctrl+V at glyph {glyph} with the empty space copied", st, holds0, []))
        s.shot(f"paste-of-nothing-{glyph}")


@scenario  # noqa: F821 - provided by the runner
def dead_command_crawl(s):
    s.start()
    # the desktop's opener fails, as on a machine without a viewer: the Help items show that they
    # could not open their target (help_opener_works checks them with one that works)
    s.set_opener("fails")
    s.activate("hwindow")
    s.open_font(os.path.join(FONTS, "DejaVuSans.ttf"))
    problems = []
    paste_of_nothing(s, problems)
    # kerning mode hides the palette: View > Tools is not ticked there, and is again after it
    for what in ("in kerning mode", "after kerning mode"):
        s.choose("hmView", "hmKern_1501")
        st = s.wait(lambda st: st if next(a for a in st["actions"] if a["name"] == "hmKern_1501")["checked"] ==
                    (what == "in kerning mode") else None, f"{what}: the Kerning mode item follows the mode")
        problems.extend(ticks(what, s.wait_settled()))
        s.activate("hwindow")
    # the states the items meet: a picture behind the glyph, an outline copied (the items then
    # take the crawl through kerning mode, the variable font mode and the other views)
    picture_file = os.path.join(s.tmp, "block.png")
    subprocess.run(["convert", "-size", "200x150", "xc:black", picture_file], check=True)
    # another glyph copied, of other metrics than the one the items act on: Paste metrics changes
    # them, Paste adds its contours
    here = s.wait_settled()["editor"]["glyph"] - 1
    s.goto_glyph(zelkdriver.font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index('m'))",
                                       os.path.join(FONTS, "DejaVuSans.ttf")))
    s.choose("hmEdit", "hmCopyglyph_1202")
    s.wait(lambda st: next(a for a in st["actions"] if a["name"] == "hmPaste_1203")["enabled"],
           "the clipboard holds the glyph m")
    s.goto_glyph(here)
    s.activate("hwindow")
    s.choose("hmView", "hmBackground_1508", "hmInsert_1700")
    s.type_into_file_dialog(picture_file, "the picture dialog")
    s.wait(lambda st: st["editor"]["backlayer"] == 1 and st["editor"]["background"]["loaded"] and not s.dialogs(st),
           "the picture is behind the glyph")
    steps = []
    st = s.wait_settled()
    actions = st["actions"]
    paths = {}
    for a in actions:
        paths[a["name"]] = a["path"].split(">")
    silent, tried = [], []
    disabled = sorted(f"{a['path']}>{a['name']} ({a['text']})" for a in actions
                      if a["visible"] and not a["enabled"] and not a["submenu"])
    # every item of every menu and sub-menu has its command: none is disabled for want of one
    commandless = sorted(f"{a['path']}>{a['name']} ({a['text']}, {a['handler']})" for a in actions
                         if a.get("handler") and not a["submenu"] and not a.get("registered", True))
    s.check(not commandless, "menu items without a command:\n    " + "\n    ".join(commandless))
    submenu_items = [a["name"] for a in actions if a["path"].count(">") >= 1 and not a["submenu"]]
    s.check(submenu_items, "the crawl sees the items of the sub-menus")
    # New and Open replace the font the other items work on: they go last
    last = ("hmNew_1000", "hmOpen_1001")
    # Paste metrics goes first, at the glyph still unmarked (where a change it made without a mark
    # shows) and before Copy glyph puts the glyph's own metrics on the clipboard
    first = ("hmPastemetrics_1204",)
    ordered = [a for a in actions if a["name"] in first] + \
        [a for a in actions if a["name"] not in last + first] + [a for a in actions if a["name"] in last]
    for a in ordered:
        if not a["visible"] or a["submenu"] or a["name"] in SKIPPED:
            continue
        if a["name"] == "hmUndo_1199":
            edit_once(s, steps)  # so that Undo has a move to take back (and then Redo)
        now = next(x for x in s.read_state()["actions"] if x["name"] == a["name"])
        if not now["enabled"]:
            continue
        tried.append(a["name"])
        path = paths[a["name"]] + [a["name"]]
        # the menu itself is the first element; sub-menus follow by their item names
        # two clicks: the menu, then the item (sub-menus open on the pointer's way)
        if not try_item(s, a["name"], lambda: s.choose(*path), 4, problems, steps) and \
                a["name"] not in ALLOWED_SILENT | STATE_DEPENDENT:
            silent.append(f"menu {'>'.join(path)} ({a['text']})")
        s.activate("hwindow")
    # the glyph preview panel the View menu opened floats over the toolbar: it goes first
    if any(w["name"] == "PreviewPanel" for w in s.read_state()["windows"]):
        s.choose("hmView", "hmGlyphPreview_1510")
        s.wait(lambda st: not any(w["name"] == "PreviewPanel" for w in st["windows"]), "the preview panel hides")
        s.activate("hwindow")
    for handler in [t["handler"] for t in s.read_state()["toolbar"]]:
        t = next(t for t in s.read_state()["toolbar"] if t["handler"] == handler)
        if not t["enabled"] or "rect" not in t:
            continue
        tried.append(t["handler"])
        if not try_item(s, t["handler"], lambda: s.click_rect(t["rect"]), 2, problems, steps) and \
                t["handler"] not in ALLOWED_SILENT | STATE_DEPENDENT:
            silent.append(f"toolbar {t['handler']} ({t.get('tooltip')})")
        s.activate("hwindow")
    print(f"  tried {len(tried)} enabled items: {', '.join(tried)}")
    print(f"  {len(disabled)} menu items disabled with a font open:\n    " + "\n    ".join(disabled))
    disabled_tools = [t["handler"] for t in s.read_state()["toolbar"] if not t["enabled"]]
    print(f"  {len(disabled_tools)} toolbar buttons disabled: {', '.join(disabled_tools)}")
    if problems:
        print("  items that marked or kept what they should not:\n    " + "\n    ".join(problems))
    s.check(not silent, "enabled items that did nothing visible:\n    " + "\n    ".join(silent))
    s.check(not problems, "items that marked or kept what they should not:\n    " + "\n    ".join(problems))


# The menus whose items act on the glyph in hand (the crawl of a glyph with masters uses them).
GLYPH_MENUS = ("hmEdit", "hmGlyph", "hmContour", "hmPoint")


def at_glyph(s, glyph, select_all):
    """Makes glyph (0-based) the one shown, every point selected or none."""
    st = s.wait_settled()
    if st["editor"]["glyph"] != glyph + 1:
        st = s.goto_glyph(glyph)
    s.activate("hwindow")
    s.choose("hmGlyph", "hmSelectall_2501" if select_all else "hmSelectnone_2502")
    s.wait(lambda st: (st["editor"]["selpoints"] > 0) == select_all, "the selection is made")
    return s.wait_settled()


def popup_node(st):
    """An on-curve node of the glyph shown, not the first of its contour, well inside the canvas
    (away from its right and bottom edges, where the pop-up opens)."""
    c = st["editor"]["canvas"]
    return next(p for p in st["editor"]["points"] if p["on"] and p["k"] > 1 and c["x"] + 60 < p["sx"] < c["x"] + c["w"] - 200
                and c["y"] + 40 < p["sy"] < c["y"] + c["h"] - 200)


@scenario  # noqa: F821 - provided by the runner
def master_commands_crawl(s):
    """At glyph a of a small variable font (three contours, one weight axis, three masters): every
    enabled item of the Edit, Glyph, Contour and Point menus (every point selected), the Rotate,
    Stretch and Skew tools (dragged, and through their dialogs confirmed with values) and the items
    of the point pop-up (at a node the right button picks) are used once, their other dialogs
    cancelled, and a step each took is taken back by Edit > Undo. Each is held to the undo and mark
    rules (Undo gives back the marks of before its step) and to the masters' rule: a command that
    leaves the default outline's points where they were, in any order, leaves every master's points
    where they were. A step is then made again by Edit > Redo and the font saved as: every instance
    fontTools' instancer makes of it (the default, the axis ends and points between) is the source's
    instance with the same edit, read from the default outline (contours turned round, flipped,
    turned, stretched or skewed, or gone, or points moved each by its own amount). Then, at glyph a
    of a font whose masters leave most points to be inferred (two axes, four masters; the instances
    also at the corners and halfway along both axes), a node moved by Point > Move... and by arrow
    moves, a node and a handle dragged in the nodes view are held to the same rules: every point
    the edit did not move stays at every location where the source has it."""
    font = os.path.join(FONTS, "fixtures", "reverse-masters.ttf")
    glyph = zelkdriver.font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index('a'))", font)
    s.start()
    s.set_opener("fails")
    s.activate("hwindow")
    s.open_font(font)
    problems, tried, steps, saved = [], [], [], []

    def instances(label):
        """Redo, Save as and the saved font's instances against the source's with the same edit;
        then the source again."""
        redos = s.wait_settled()["editor"]["redos"]
        if redos < 1:
            problems.append(f"{label}: no step for Redo after Undo")
            return
        s.choose("hmEdit", "hmRedo_1200")
        s.wait(lambda st: st["editor"]["redos"] == redos - 1, f"Redo makes {label} again")
        out = os.path.join(s.tmp, f"{len(saved)}.ttf")
        saved.append(label)
        s.save_as(out)
        r = subprocess.run(["/usr/bin/python3", COMPARE, font, out, "a"], capture_output=True, text=True)
        if r.returncode != 0 or r.stdout.strip() != "ok":
            problems.append(f"{label}: the saved font's instances against the source's with the same edit: "
                            f"{r.stdout.strip()}{r.stderr.strip()}")
        s.open_font(font, same_title=True)
        steps.clear()

    def use(label, activate, presses):
        tried.append(label)
        undos = s.wait_settled()["editor"]["undos"]
        try_item(s, label, activate, presses, problems, steps)
        s.activate("hwindow")
        st = s.wait_settled()
        if st["editor"]["fopen"] and st["editor"]["glyph"] == glyph + 1 and st["editor"]["undos"] > undos:
            try_item(s, "hmUndo_1199", lambda: s.choose("hmEdit", "hmUndo_1199"), 4, problems, steps)
            s.activate("hwindow")
            instances(label)

    st = at_glyph(s, glyph, True)
    s.check(st["editor"]["editlevel"] == 2, f"glyph a opens at editing level {st['editor']['editlevel']}")
    names = [(a["name"], a["path"].split(">")) for a in st["actions"]
             if a["visible"] and not a["submenu"] and a["path"].split(">")[0] in GLYPH_MENUS and a["name"] not in SKIPPED]
    for name, path in names:
        st = at_glyph(s, glyph, True)
        if not next(x for x in st["actions"] if x["name"] == name)["enabled"]:
            continue
        use(name, lambda: s.choose(*path, name), 4)
    # the transform tools on every point: dragged from the middle of the canvas, and through their
    # dialogs (the right button on the canvas) confirmed with values
    for tool, move in (("ToolRotate", (90, 30)), ("ToolStretch", (60, -40)), ("ToolSkew", (50, 30))):
        at_glyph(s, glyph, True)

        def drag(tool=tool, move=move):
            x, y = canvas_point(s, 0.45, 0.55)
            palette_tool(s, tool)
            press_drag(s, [(x, y), (x + move[0] // 2, y + move[1] // 2), (x + move[0], y + move[1])])
        use(f"{tool} drag", drag, 4)
    for tool, form, values in (("ToolRotate", "form_rotate", {"d_x2": "30"}),
                               ("ToolStretch", "Form_Stretch", {"d_x2": "150", "d_y2": "80"}),
                               ("ToolSkew", "Form_Stretch", {"d_x2": "20", "d_y2": "-10"})):
        at_glyph(s, glyph, True)

        def dialog(tool=tool, form=form, values=values):
            palette_tool(s, tool)
            s.right_click(*canvas_point(s, 0.4, 0.6))
            s.wait_dialog(f"the right button with {tool} opens its dialog", name=form)
            for field, text in values.items():
                s.fill(field, text, form)
            s.click_button("IDOk", form)
            s.wait_no_dialog(f"the {tool} dialog closes")
        use(f"{tool} dialog", dialog, 4)
    # the tool a dialog was opened with stays the current one: the pop-up wants the Select tool
    palette_tool(s, "ToolSelect")
    # the point pop-up at a node
    st = at_glyph(s, glyph, False)
    p = popup_node(st)
    s.right_click(p["sx"], p["sy"])
    pop = s.wait(lambda st: s._popup_of(st, "hPointPopupMenu"), "the point pop-up opens")
    items = [it["name"] for it in pop["items"] if it["name"] and not it["separator"] and it["visible"] and it["enabled"]]
    s.key("Escape")
    s.wait(lambda st: not s._popup_of(st, "hPointPopupMenu"), "the pop-up closes")
    s.check("hmReverse_CON3506" in items, f"the pop-up at a glyph with masters offers no Reverse: {items}")
    for item in items:
        # the node current before the right button picks it, so that the pick changes nothing
        st = at_glyph(s, glyph, False)
        p = popup_node(st)
        s.click(p["sx"], p["sy"])
        s.wait(lambda st: list(st["editor"]["current"]) == [p["c"], p["k"]], "clicking the node makes it current")

        def activate(p=p, item=item):
            s.right_click(p["sx"], p["sy"])
            s.choose_popup("hPointPopupMenu", item)
        use(f"pop-up {item}", activate, 4)
    # points moved at a glyph whose masters leave most points to be inferred from their neighbours
    # (sparse point numbers, two axes): Point > Move..., arrow moves and drags of a node and of a
    # handle in the nodes view, each at a point of its own
    font = os.path.join(FONTS, "fixtures", "inferred-masters.ttf")
    s.open_font(font)
    glyph = zelkdriver.font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index('a'))", font)
    for label, at, how in (("Point > Move...", (600, 300), "dialog"), ("arrow moves", (100, 0), "keys"),
                           ("node drag", (300, 520), "drag"), ("handle drag", (600, 60), "handle")):
        at_glyph(s, glyph, False)
        nodes_view(s)
        st = s.wait_settled()
        p = next(p for p in st["editor"]["points"] if (p["x"], p["y"]) == at and p["on"])
        s.activate("hwindow")
        s.click(p["sx"], p["sy"])
        st = s.wait(lambda st: st if list(st["editor"]["current"]) == [p["c"], p["k"]] else None,
                    f"clicking the node at {at} makes it current")
        if how == "handle":
            p = s.wait(lambda st: next((q for q in st["editor"]["points"] if (q["c"], q["k"]) == (p["c"], p["k"])
                                        and "h2" in q), None), f"the node at {at} shows its outgoing handle")

        def activate(p=p, how=how):
            if how == "dialog":
                s.choose("hmPoint", "hmMove_3505")
                s.wait_dialog("Point > Move... opens the move dialog", name="form_move")
                s.fill("d_x2", "40", "form_move")
                s.fill("d_y2", "25", "form_move")
                s.click_button("IDOk", "form_move")
                s.wait_no_dialog("the move dialog closes")
            elif how == "keys":
                s.key("shift+Right", "shift+Right", "shift+Up")
            else:
                x, y = (p["h2"]["sx"], p["h2"]["sy"]) if how == "handle" else (p["sx"], p["sy"])
                press_drag(s, [(x, y), (x + 12, y - 8), (x + 25, y - 15)])
        use(label, activate, 2)
    print(f"  tried {len(tried)} items at a glyph with masters: {', '.join(tried)}")
    if problems:
        print("  items that marked or kept what they should not:\n    " + "\n    ".join(problems))
    s.check(not problems, "items that marked or kept what they should not:\n    " + "\n    ".join(problems))


# Items whose dialog, confirmed as it opens, does work of its own or leaves the font: the file
# commands (their dialogs pick files, cancelled here) and New (a new font). The others confirmed
# as they open are held to the undo and mark rules.
CONFIRM_SKIPPED = {"hmNew_1000"}


@scenario  # noqa: F821 - provided by the runner
def confirmed_dialogs_crawl(s):
    """Every enabled menu item that opens a dialog (its text ends with an ellipsis), and the right
    button's dialog of the Rotate, Stretch, Skew and Stroke tools, is used once with its dialog
    confirmed as it opens (OK, or the default button; a file dialog or a message box is
    cancelled): what it marked (an undo step, the glyph or the font changed) comes only with
    a change of what the glyph or the font holds, and the window items' ticks follow their
    windows."""
    s.start()
    s.set_opener("fails")
    s.activate("hwindow")
    problems, tried = [], []
    # a small font whose gasp table is of version 1, as many fonts ship it
    for font in (os.path.join("fixtures", "quiet-edits.ttf"),):
        s.open_font(os.path.join(FONTS, font))
        s.goto_glyph(zelkdriver.font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index('o'))",
                                           os.path.join(FONTS, font)))
        s.choose("hmGlyph", "hmSelectall_2501")
        s.wait(lambda st: st["editor"]["selpoints"] > 0, "Select all selects every point")
        steps = []
        st = s.wait_settled()
        paths = {a["name"]: a["path"].split(">") for a in st["actions"]}
        ordered = [a for a in st["actions"] if a["name"] != "hmOpen_1001"] + \
                  [a for a in st["actions"] if a["name"] == "hmOpen_1001"]
        for a in ordered:
            if not a["visible"] or a["submenu"] or a["name"] in SKIPPED | CONFIRM_SKIPPED or \
                    not a["text"].rstrip().endswith(("…", "...")):
                continue
            now = next(x for x in s.read_state()["actions"] if x["name"] == a["name"])
            if not now["enabled"]:
                continue
            label = f"{os.path.basename(font)}-{a['name']}"
            tried.append(label)
            path = paths[a["name"]] + [a["name"]]
            try_item(s, label, lambda: s.choose(*path), 4, problems, steps, confirm=True)
            s.activate("hwindow")
            if not s.read_state()["editor"]["fopen"]:
                break  # the font was closed (a font replaced it): the next one is opened
        # the dialogs the right button opens with the transform tools and the Stroke tool, on
        # every point: a rotation by 0, a stretch by 100 %, a skew by 0 and a stroke of 0, 0
        for tool in ("ToolRotate", "ToolStretch", "ToolSkew", "ToolStroke"):
            if not s.read_state()["editor"]["fopen"]:
                break
            s.choose("hmGlyph", "hmSelectall_2501")
            s.wait(lambda st: st["editor"]["selpoints"] > 0, "Select all selects every point")
            label = f"{os.path.basename(font)}-{tool} dialog"
            tried.append(label)

            def activate(tool=tool):
                palette_tool(s, tool)
                s.right_click(*canvas_point(s, 0.4, 0.6))
            # the palette's click, and the right button's press (its release goes to the dialog)
            try_item(s, label, activate, 3, problems, steps, confirm=True)
            palette_tool(s, "ToolSelect")
            s.activate("hwindow")
    print(f"  confirmed {len(tried)} dialogs: {', '.join(tried)}")
    if problems:
        print("  items that marked or kept what they should not:\n    " + "\n    ".join(problems))
    s.check(tried, "the crawl found items that open a dialog")
    s.check(not problems, "items that marked or kept what they should not:\n    " + "\n    ".join(problems))
