"""What the main window shows follows the glyph being edited: a selection does not outlive its
glyph, a composite decomposed by a transform is shown as a plain glyph at once, and the points of a
quadratic glyph are shown where the glyph holds them."""

import os

from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")

# the Contour and Point commands that act on a selection
SELECTION_COMMANDS = ("hmReverse_3000", "hm_Hflip_3001", "hm_Vflip_3002", "hmDeletecontour_3003",
                      "hmDelete_3500", "hmMove_3505")


def glyph_index(name):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index(sys.argv[2]))", DEJAVU, name)


def outline(st):
    return [(p["c"], p["k"], p["x"], p["y"]) for p in st["editor"]["points"]]


def enabled(st, name):
    return next(a for a in st["actions"] if a["name"] == name)["enabled"]


def keys_handled(s, *keys):
    """Presses keys in the main window and waits until the program has handled them."""
    before = s.inputs()
    s.key(*keys)
    return s.wait_input(before, 2 * len(keys), " ".join(keys))


@scenario  # noqa: F821 - provided by the runner
def selection_stays_with_its_glyph(s):
    """Select all in alpha, then Find glyph beta: beta opens with nothing selected and the selection
    commands disabled; Delete asks nothing and the Right arrow neither adds an undo step nor marks
    beta changed."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index("alpha"))
    s.choose("hmGlyph", "hmSelectall_2501")
    st = s.wait(lambda st: st if st["editor"]["selpoints"] > 0 and all(enabled(st, n) for n in SELECTION_COMMANDS)
                else None, "Select all selects alpha's points and enables the selection commands")
    s.shot("alpha-selected")
    st = s.goto_glyph(glyph_index("beta"))
    st = s.wait(lambda st: st if st["editor"]["selpoints"] == 0 and not any(enabled(st, n) for n in SELECTION_COMMANDS)
                else None, "beta opens with nothing selected and the selection commands disabled")
    before = outline(st)
    s.shot("beta-opened")
    st = keys_handled(s, "Delete")
    s.check(not s.dialogs(st), f"Delete with nothing selected asks: {[d['name'] for d in s.dialogs(st)]}")
    st = keys_handled(s, "Right")
    st = s.wait_settled()
    s.check(st["editor"]["undos"] == 0, f"the Right arrow added {st['editor']['undos']} undo steps")
    s.check(not st["editor"]["glyphchanged"], "the Right arrow marked beta changed")
    s.check(outline(st) == before, "the Right arrow moved points of beta")
    s.shot("keys-pressed")


def palette_tool(s, name):
    """Chooses a tool of the palette by its button."""
    b = s.wait(lambda st: s.widget(name, "htoolbox"), f"palette button {name}")
    s.click_rect(b["rect"])
    s.wait(lambda st: s.widget(name, "htoolbox")["checked"], f"{name} is the current tool")


def composite_shown(st):
    return "(composite)" in st["status"][1]


@scenario  # noqa: F821
def decomposed_by_stretch_shows_plain(s):
    """The Stretch tool's dialog on the composite "Aacute" at 300 %: "Decompose glyph?" answered
    Yes, the status bar says TT and Decompose glyph is disabled at once; Undo brings
    the composite back and says so."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index("Aacute"))
    s.wait(lambda st: composite_shown(st) and enabled(st, "hmDecomp_2511"),
           "Aacute is shown composite, Decompose glyph enabled")
    s.placed("htoolbox")
    palette_tool(s, "ToolStretch")
    c = s.free_canvas()
    s.right_click(c["x"] + c["w"] // 2, c["y"] + c["h"] // 2)
    s.wait_dialog("a right click with the Stretch tool opens its dialog", name="Form_Stretch")
    s.fill("d_x2", "300", "Form_Stretch")
    s.fill("d_y2", "300", "Form_Stretch")
    s.shot("stretch-300")
    s.click_button("IDOk", "Form_Stretch")
    box = s.wait_dialog("the warning asks to decompose", name="messageBox")
    s.check("Decompose glyph?" in box.get("text", ""), f"the warning reads {box.get('text')!r}")
    s.answer_box("Yes", "Decompose glyph?")
    st = s.wait(lambda st: st if not composite_shown(st) and st["status"][1].endswith("TT")
                and not enabled(st, "hmDecomp_2511") else None,
                "the decomposed glyph is shown plain: TT in the status bar, Decompose glyph disabled")
    s.check(not s.dialogs(st), "a dialog is still open")
    s.shot("decomposed")
    s.activate("hwindow")
    s.key("ctrl+z")
    s.wait(lambda st: composite_shown(st) and enabled(st, "hmDecomp_2511"),
           "Undo brings the composite back: the status bar and Decompose glyph say so")
    s.shot("undone")
