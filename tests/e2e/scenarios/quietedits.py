"""Edits taken back and commands with nothing to act on leave no trace, as a user meets them in a
small font (a gasp table of version 1, the glyphs o and e, three empty glyphs): Point > Move...
with a value, and a run of arrow moves, each validated and then taken back by Undo, leave the
glyph and the font unmarked and the saved glyphs byte for byte the source's; Copy glyph at an empty
glyph offers no Paste, and its key pastes nothing; Shift and Alt inside a run of arrow moves keep
it one undo step; the gasp dialog confirmed as it opens marks nothing; Escape in the composite
wizard keeps the current point; kerning mode unticks View > Tools while it hides the palette."""

import os
import shutil

from outline_places import MASTERS_FIXTURE, glyph_index, press_drag
from outline_places import tool as palette_tool
from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
QUIET = os.path.join(FONTS, "fixtures", "quiet-edits.ttf")

# Each glyph's bytes as the glyf table stores them, by name (hex).
GLYPH_BYTES = (
    "f = TTFont(sys.argv[1]); glyf = f['glyf']\n"
    "loca = f['loca']\n"
    "data = f.reader['glyf']\n"
    "print({n: data[loca[i]:loca[i + 1]].hex() for i, n in enumerate(f.getGlyphOrder())})\n")


def action(st, name):
    return next(a for a in st["actions"] if a["name"] == name)


def outline(st):
    return {(p["c"], p["k"]): (p["x"], p["y"]) for p in st["editor"]["points"]}


def marks(st):
    e = st["editor"]
    return e["undos"], e["glyphchanged"], e["fontedited"]


def free_node(st):
    """An on-curve point, not the first of its contour, well inside the canvas."""
    canvas = st["editor"]["canvas"]
    return next(p for p in st["editor"]["points"]
                if p["on"] and p["k"] > 1 and canvas["x"] + 60 < p["sx"] < canvas["x"] + canvas["w"] - 60
                and canvas["y"] + 40 < p["sy"] < canvas["y"] + canvas["h"] - 40)


WHITE = (255, 255, 255)


def swatch(s):
    """The colour in the middle of the validation window's status swatch."""
    r = s.widget("hvstatus")["rect"]
    return s.grab({"x": r["x"] + r["w"] // 2, "y": r["y"] + r["h"] // 2, "w": 1, "h": 1})[0][0]


def pick_node(s, what):
    """Clicks a free node of the glyph shown; returns it once it is the current point."""
    s.activate("hwindow")
    st = s.wait_settled()
    p = free_node(st)
    s.click(p["sx"], p["sy"])
    s.wait(lambda st: list(st["editor"]["current"]) == [p["c"], p["k"]],
           f"{what}: clicking the node makes it the current point")
    return p


def unmarked(s, what, shown):
    """The outline is back as shown, with no undo step and neither the glyph nor the font marked."""
    st = s.wait(lambda st: st if outline(st) == shown and st["editor"]["undos"] == 0 else None,
                f"{what}: Undo puts the outline back")
    st = s.wait_settled()
    s.check(marks(st) == (0, False, False), f"{what}: after Undo (undo steps, glyph changed, font edited) are "
            f"{marks(st)}")
    return st


def validate_between(s, what, st):
    """Validates the edited glyph in the validation window: the outline and the marks stay as the
    edit left them (one undo step, the glyph marked, the font not)."""
    edited = outline(st)
    s.choose("hmView", "hmValidate_1522")
    s.placed("hvalidate", "the validation window opens")
    s.wait_settled()
    s.click_button("Validate", "hvalidate")
    s.wait_for(lambda: swatch(s) != WHITE, f"{what}: the status swatch shows the result")
    st = s.wait_settled()
    s.check(outline(st) == edited and marks(st) == (1, True, False),
            f"{what}: Validate changed the outline or the marks (undo steps, glyph changed, font edited): {marks(st)}")
    s.shot("validated")


def undone_after_validation(s, what, shown):
    """After Undo of a validated edit: the outline back and unmarked, the result marked not
    validated, the validation window closed again."""
    unmarked(s, what, shown)
    s.wait_for(lambda: swatch(s) == WHITE, f"{what}: the result of the undone edit is marked not validated")
    s.choose("hmView", "hmValidate_1522")
    s.wait(lambda st: not any(w["name"] == "hvalidate" for w in st["windows"]), "the validation window closes")


@scenario  # noqa: F821 - provided by the runner
def taken_back_and_empty_edits_leave_no_mark(s):
    """Undo of Point > Move... and of a run of arrow moves, each validated before the Undo, a paste
    of nothing, Shift and Alt in a run of arrow moves, the gasp dialog confirmed as it opens, Escape
    in the composite wizard and View > Tools in kerning mode."""
    source = os.path.join(s.tmp, "quiet-edits.ttf")
    shutil.copyfile(QUIET, source)
    order = font_query("print(TTFont(sys.argv[1]).getGlyphOrder())", source)
    s.start()
    s.activate("hwindow")
    s.open_font(source)

    # Point > Move... by 15, 0, Validate, then Undo: the glyph and the font unmarked
    st = s.goto_glyph(order.index("o"))
    shown = outline(st)
    p = pick_node(s, "o")
    s.choose("hmPoint", "hmMove_3505")
    s.wait_dialog("Point > Move... opens the move dialog", name="form_move")
    s.fill("d_x2", "15", "form_move")
    s.click_button("IDOk", "form_move")
    s.wait_no_dialog("the move dialog closes")
    st = s.wait(lambda st: st if outline(st)[(p["c"], p["k"])] == (p["x"] + 15, p["y"]) else None,
                "the move dialog moves the node 15 units right")
    s.check(marks(st)[:2] == (1, True), f"after the move (undo steps, glyph changed) are {marks(st)[:2]}")
    s.shot("moved")
    validate_between(s, "the move", st)
    s.choose("hmEdit", "hmUndo_1199")
    undone_after_validation(s, "the move", shown)
    s.shot("move-undone")

    # Copy glyph at the empty space: Paste is not offered at e, and its key pastes nothing
    s.goto_glyph(order.index("space"))
    s.choose("hmEdit", "hmCopyglyph_1202")
    s.wait(lambda st: action(st, "hmPastemetrics_1204")["enabled"], "the clipboard holds the space's metrics")
    st = s.goto_glyph(order.index("e"))
    shown = outline(st)
    s.check(not action(st, "hmPaste_1203")["enabled"], "Paste is offered with an empty glyph copied")
    before = s.inputs()
    s.activate("hwindow")
    s.key("ctrl+v")
    s.wait_input(before, 3, "Ctrl+V")  # a shortcut takes its key press
    st = s.wait_settled()
    s.check(outline(st) == shown and marks(st) == (0, False, False),
            f"a paste of the empty space took a step or marked: {marks(st)}")
    s.shot("paste-of-nothing")

    # arrow moves with Shift and Alt pressed and released between them: one step, validated and
    # taken back
    p = pick_node(s, "e")
    before = s.inputs()
    # each a press and a release, a modifier's around its arrow's
    keys = ("Right", "shift+Up", "shift+Right", "shift+Right", "alt+Left", "Down")
    for k in keys:
        s.key(k)
    s.wait_input(before, sum(2 * (k.count("+") + 1) for k in keys), "the arrow keys")
    st = s.wait_settled()
    s.check(outline(st)[(p["c"], p["k"])] != (p["x"], p["y"]), "the arrow keys did not move the node")
    s.check(st["editor"]["undos"] == 1, f"the run of arrow moves took {st['editor']['undos']} undo steps")
    s.shot("arrow-run")
    validate_between(s, "the run of arrow moves", st)
    s.choose("hmEdit", "hmUndo_1199")
    undone_after_validation(s, "the run of arrow moves", shown)
    # away and back: the glyph is the one the font holds, as shown after Undo
    s.goto_glyph(order.index("o"))
    st = s.goto_glyph(order.index("e"))
    s.check(outline(st) == shown, "after Undo, going away and back brings the arrow moves back")
    s.check(not st["editor"]["fontedited"], "after Undo, going away and back marks the font edited")

    # the gasp dialog confirmed as it opens
    s.choose("hmFont", "hmGasp_2003")
    s.wait_dialog("Font > Gasp hinting... opens", name="form_gasp")
    s.shot("gasp")
    s.key("Return")
    s.wait_no_dialog("the gasp dialog closes")
    st = s.wait_settled()
    s.check(not st["editor"]["fontedited"], "the gasp dialog confirmed as it opened marked the font edited")

    # Escape in the composite wizard keeps the current point
    p = pick_node(s, "e before the wizard")
    s.choose("hmFont", "hmComposite_2005")
    s.wait_dialog("Font > Composite wizard... opens")
    s.key("Escape")
    s.wait_no_dialog("the wizard closes with Escape")
    st = s.wait_settled()
    s.check(tuple(st["editor"]["current"][:2]) == (p["c"], p["k"]),
            f"Escape in the wizard changed the current point to {st['editor']['current']}")
    s.check(action(st, "hmMove_3505")["enabled"], "after Escape in the wizard Point > Move... is not offered")
    s.check(marks(st) == (0, False, False), f"the wizard cancelled marked {marks(st)}")

    # kerning mode hides the palette and unticks its item; leaving it ticks it again
    s.check(action(st, "hmTools_1499")["checked"], "View > Tools is not ticked with the palette shown")
    s.choose("hmView", "hmKern_1501")
    s.wait(lambda st: action(st, "hmKern_1501")["checked"] and not any(w["name"] == "htoolbox" for w in st["windows"]),
           "kerning mode hides the palette")
    st = s.wait_settled()
    s.check(not action(st, "hmTools_1499")["checked"], "View > Tools stays ticked in kerning mode")
    s.shot("kerning-mode")
    s.choose("hmView", "hmKern_1501")
    s.wait(lambda st: any(w["name"] == "htoolbox" for w in st["windows"]) and action(st, "hmTools_1499")["checked"],
           "leaving kerning mode shows the palette with View > Tools ticked")

    # saved: o and e byte for byte as the source has them
    out = os.path.join(s.tmp, "saved.ttf")
    s.save_as(out)
    src, saved = font_query(GLYPH_BYTES, source), font_query(GLYPH_BYTES, out)
    changed = [n for n in src if src[n] != saved.get(n)]
    s.check(not changed, f"glyphs saved otherwise than the source stores them: {changed}")


def above_outline(s, st):
    """Two screen points of a horizontal line across the free canvas 30 pixels above every point
    of the glyph shown (a curve lies within its points): a knife line there crosses nothing."""
    c = s.free_canvas(st)
    y = min(p["sy"] for p in st["editor"]["points"]) - 30
    s.check(y > c["y"] + 10, "the glyph leaves room above it on the canvas")
    return (c["x"] + 20, y), (c["x"] + c["w"] - 20, y)


def nothing_marked(s, what, shown, holds):
    """After an input that changes nothing: the outline and what the font holds as they were, no
    undo step, neither the glyph nor the font marked."""
    st = s.wait_settled()
    now = s.holds(f"what the font holds after {what}")
    s.check(outline(st) == shown and all(now[k] == holds[k] for k in ("points", "font", "glyphpoints", "masters")),
            f"{what} changed the glyph")
    s.check(marks(st) == (0, False, False), f"{what}: (undo steps, glyph changed, font edited) are {marks(st)}")
    s.shot(what.replace(" ", "-").replace(",", ""))


@scenario  # noqa: F821 - provided by the runner
def paste_metrics_marks_and_tools_of_nothing_do_not(s):
    """At o of a small TrueType font: a knife line that crosses nothing, and the Stroke dialog
    confirmed with 0, 0, take no undo step and mark nothing. Then Copy glyph at o and Paste metrics
    at e (e gets o's advance): the glyph is marked and File > Close asks to save (Cancel); Undo
    gives the marks back, so that Close would not ask; Redo and Save as write e at o's advance and
    o as it was; Close then asks nothing. At a glyph with masters, the lock opened (editing level
    1), an On curve press on a node takes no step and marks nothing."""
    source = os.path.join(s.tmp, "quiet-edits.ttf")
    shutil.copyfile(QUIET, source)
    order = font_query("print(TTFont(sys.argv[1]).getGlyphOrder())", source)
    s.start()
    s.activate("hwindow")
    s.open_font(source)
    st = s.goto_glyph(order.index("o"))
    shown, holds = outline(st), s.holds("what the font holds at o")

    # a knife line above the outline
    palette_tool(s, "ToolKnife")
    st = s.wait_settled()
    start, end = above_outline(s, st)
    before = s.inputs(st)
    press_drag(s, [start, ((start[0] + end[0]) // 2, start[1]), end])
    s.wait_input(before, 2, "the knife's press and release")
    nothing_marked(s, "a knife line across nothing", shown, holds)

    # the Stroke dialog confirmed as it opens (0, 0)
    palette_tool(s, "ToolStroke")
    st = s.wait_settled()
    s.right_click(*start)
    s.wait_dialog("the right button with the Stroke tool opens its dialog", name="Form_Stroke")
    s.click_button("IDOk", "Form_Stroke")
    s.wait_no_dialog("the Stroke dialog closes")
    nothing_marked(s, "the Stroke dialog confirmed with 0, 0", shown, holds)
    palette_tool(s, "ToolSelect")

    # Paste metrics of o's at e: marked, and Close asks
    s.choose("hmEdit", "hmCopyglyph_1202")
    s.wait(lambda st: action(st, "hmPastemetrics_1204")["enabled"], "the clipboard holds o")
    st = s.goto_glyph(order.index("e"))
    e_shown, e_holds = outline(st), s.holds("what the font holds at e")
    s.choose("hmEdit", "hmPastemetrics_1204")
    st = s.wait(lambda st: st if st["editor"]["undos"] == 1 else None, "Paste metrics takes an undo step")
    pasted = s.holds("what the font holds after Paste metrics")
    s.check(pasted["points"] != e_holds["points"], "Paste metrics left e's metrics as they were")
    s.check(marks(st) == (1, True, False), f"after Paste metrics (undo steps, glyph changed, font edited) are "
            f"{marks(st)}")
    s.choose("hmFile", "hmClose_1003")
    s.answer_box("Cancel", "Save before closing? after Paste metrics")
    st = s.wait_settled()
    s.check(st["editor"]["fopen"], "Cancel closed the font")
    s.choose("hmEdit", "hmUndo_1199")
    st = s.wait(lambda st: st if st["editor"]["undos"] == 0 else None, "Undo takes Paste metrics back")
    s.check(outline(st) == e_shown and s.holds("after Undo")["points"] == e_holds["points"],
            "Undo did not give e its metrics back")
    s.check(marks(st) == (0, False, False), f"after Undo of Paste metrics (undo steps, glyph changed, font "
            f"edited) are {marks(st)}")
    s.shot("paste-metrics-undone")
    s.choose("hmEdit", "hmRedo_1200")
    st = s.wait(lambda st: st if st["editor"]["undos"] == 1 else None, "Redo makes Paste metrics again")
    s.check(marks(st)[:2] == (1, True), f"after Redo (undo steps, glyph changed) are {marks(st)[:2]}")
    out = os.path.join(s.tmp, "pasted.ttf")
    s.save_as(out)
    widths = "f = TTFont(sys.argv[1]); print({n: list(f['hmtx'][n]) for n in ('o', 'e')})"
    src, saved = font_query(widths, source), font_query(widths, out)
    s.check(saved["e"][0] == src["o"][0] and saved["o"] == src["o"],
            f"saved after Paste metrics of o at e: {saved} (the source {src})")
    s.close_font()

    # an On curve press on a node of a glyph with masters, at editing level 2
    masters = os.path.join(s.tmp, "reverse-masters.ttf")
    shutil.copyfile(MASTERS_FIXTURE, masters)
    s.open_font(masters)
    st = s.goto_glyph(glyph_index(masters, "a"))
    s.check(st["editor"]["editlevel"] == 2, f"glyph a opens at editing level {st['editor']['editlevel']}")
    # the lock opened (editing level 1): the drawing tools are offered
    lock = next(t for t in st["toolbar"] if t["handler"] == "EDIT_RESTRICTED")
    s.click_rect(lock["rect"])
    st = s.wait(lambda st: st if st["editor"]["editlevel"] == 1 else None, "the lock opens")
    shown, holds = outline(st), s.holds("what the font holds at a")
    palette_tool(s, "ToolStraight")
    st = s.wait_settled()
    p = free_node(st)
    before = s.inputs(st)
    press_drag(s, [(p["sx"], p["sy"])])
    s.wait_input(before, 2, "the On curve tool's press and release")
    nothing_marked(s, "an On curve press on a node at a glyph with masters", shown, holds)
