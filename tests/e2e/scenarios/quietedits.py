"""Edits taken back and commands with nothing to act on leave no trace, as a user meets them in a
small font (a gasp table of version 1, the glyphs o and e, three empty glyphs): Point > Move...
with a value, and a run of arrow moves, each validated and then taken back by Undo, leave the
glyph and the font unmarked and the saved glyphs byte for byte the source's; Copy glyph at an empty
glyph offers no Paste, and its key pastes nothing; Shift and Alt inside a run of arrow moves keep
it one undo step; the gasp dialog confirmed as it opens marks nothing; Escape in the composite
wizard keeps the current point; kerning mode unticks View > Tools while it hides the palette."""

import os
import shutil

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
