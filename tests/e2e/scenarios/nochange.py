"""Commands offered only where they can act, and commands that change nothing leave nothing to undo:
Insert clipboard waits for a copied outline and asks before it takes a picture's place; the Off
curve tool is not offered in a font of PostScript curves; Export vectors, and Import vectors and
Trace graphic cancelled, leave Undo, Redo and the glyph's changed mark as they were; a node made
the kind it already is likewise."""

import os
import subprocess

from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
CANTARELL = os.path.join(FONTS, "Cantarell-Regular.otf")
GREY = (180, 180, 180)  # the background outline's pen
PALETTE = ("ToolSelect", "ToolDraw", "ToolCorner", "ToolSmooth", "ToolStraight", "ToolOffcurve")


def index(path, name):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index(sys.argv[2]))", path, name)


def action(st, name):
    return next(a for a in st["actions"] if a["name"] == name)


def background(s, item):
    s.choose("hmView", "hmBackground_1508", item)


def undo_state(st):
    """What Undo and Redo offer and whether the glyph is marked changed."""
    e = st["editor"]
    return (e["undos"], e["redos"], e["glyphchanged"], action(st, "hmUndo_1199")["enabled"],
            action(st, "hmRedo_1200")["enabled"])


def template_grey(s, canvas):
    """Pixels of the canvas in the template picture's pale grey."""
    return sum(1 for row in s.grab(canvas) for p in row if all(200 < c < 245 for c in p))


@scenario  # noqa: F821 - provided by the runner
def insert_clipboard_waits_for_an_outline(s):
    """With nothing copied Insert clipboard is greyed and its key (Ctrl+Shift+I) leaves the
    inserted picture shown; Insert image cancelled keeps the picture too. Once O is copied Insert
    clipboard is offered and asks before the outline takes the picture's place: No keeps the
    picture, Yes shows the grey outline with Show checked and offered."""
    picture = os.path.join(s.tmp, "block.png")
    subprocess.run(["convert", "-size", "300x200", "xc:black", picture], check=True)
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    st = s.goto_glyph(index(DEJAVU, "space"))
    canvas = st["editor"]["canvas"]
    bare = s.count_colour(canvas, GREY)
    s.wait(lambda st: not action(st, "hmInsertClip_1701")["enabled"], "with nothing copied Insert clipboard is greyed")

    background(s, "hmInsert_1700")
    s.type_into_file_dialog(picture, "the picture dialog")
    s.wait(lambda st: st["editor"]["backlayer"] == 1 and st["editor"]["background"]["loaded"] and not s.dialogs(st),
           "the picture is behind the glyph")
    s.wait_for(lambda: template_grey(s, canvas) > 1000, "the canvas shows the picture", 10)
    st = s.wait_settled()
    s.check(not action(st, "hmInsertClip_1701")["enabled"], "Insert clipboard is offered with nothing copied")
    s.shot("picture-nothing-copied")

    def picture_kept(what):
        st = s.wait(lambda st: st if st["editor"]["backlayer"] == 1 and st["editor"]["background"]["loaded"]
                    and action(st, "hmShow_1701")["enabled"] and action(st, "hmShow_1701")["checked"]
                    and not s.dialogs(st) else None, f"{what}: the picture stays, Show checked and offered")
        s.wait_for(lambda: template_grey(s, canvas) > 1000, f"{what}: the canvas still shows the picture", 10)
        return st

    # the key of the greyed item does nothing
    s.activate("hwindow")
    before = s.inputs()
    s.key("ctrl+shift+i")
    s.wait_input(before, 2, "Ctrl+Shift+I")
    st = s.wait_settled()
    picture_kept("Ctrl+Shift+I with nothing copied")
    s.check(st["editor"]["background"]["outline"] == 0, "an empty background outline was inserted")

    # the picture dialog cancelled
    background(s, "hmInsert_1700")
    s.wait_dialog("the picture dialog opens", name="QFileDialog")
    s.key("Escape")
    box = s.wait_dialog("the message after the cancelled dialog", name="messageBox")
    s.check(box.get("text") == "Unable to load image file.", f"the message says {box.get('text')!r}")
    s.answer_box("OK", "the message")
    picture_kept("Insert image cancelled")
    s.shot("picture-after-cancel")

    # O copied: Insert clipboard offered; it asks first
    st = s.goto_glyph(index(DEJAVU, "O"))
    s.choose("hmEdit", "hmCopyglyph_1202")
    s.wait(lambda st: action(st, "hmInsertClip_1701")["enabled"], "with O copied Insert clipboard is offered")
    s.goto_glyph(index(DEJAVU, "space"))
    background(s, "hmInsertClip_1701")
    box = s.wait_dialog("Insert clipboard asks before it replaces the picture", name="messageBox")
    s.check("replaces the background picture" in box.get("text", ""), f"the question says {box.get('text')!r}")
    s.answer_box("No", "the question")
    picture_kept("the question answered No")
    s.shot("picture-after-no")

    s.activate("hwindow")
    s.key("ctrl+shift+i")
    s.answer_box("Yes", "Ctrl+Shift+I asks again")
    s.wait(lambda st: st["editor"]["backlayer"] == 2 and st["editor"]["background"]["outline"] > 0
           and not st["editor"]["background"]["loaded"] and action(st, "hmShow_1701")["enabled"]
           and action(st, "hmShow_1701")["checked"], "the outline takes the picture's place, Show checked and offered")
    s.wait_for(lambda: s.count_colour(canvas, GREY) > bare + 200, "the canvas draws the grey outline", 10)
    s.shot("outline-after-yes")


@scenario  # noqa: F821 - provided by the runner
def off_curve_tool_in_a_cubic_font(s):
    """In a font of PostScript curves the palette offers the On curve tool and greys the Off curve
    tool (a cubic outline has no off-curve points); a click on it leaves the Select tool and the
    nodes view."""
    font = s.small_font(CANTARELL, "o")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    s.goto_glyph(index(font, "o"))

    def palette(st):
        return {w["name"]: w for w in st["widgets"] if w.get("window") == "htoolbox" and w["name"] in PALETTE}

    st = s.wait(lambda st: st if len(palette(st)) == len(PALETTE) and not palette(st)["ToolOffcurve"]["enabled"]
                else None, "the palette greys the Off curve tool")
    tools = palette(st)
    s.check(all(tools[n]["enabled"] for n in PALETTE if n != "ToolOffcurve"),
            f"tools greyed besides Off curve: {[n for n in PALETTE if not tools[n]['enabled']]}")
    s.check("PS" in " ".join(st["status"]), f"the glyph is not cubic: {st['status']}")
    s.check(not action(st, "hmTTpoints_1503")["enabled"], "View > TT points is offered for a cubic glyph")
    s.shot("palette-cubic")

    r = tools["ToolOffcurve"]["rect"]
    before = s.inputs()
    s.click(r["x"] + r["w"] // 2, r["y"] + r["h"] // 2)
    s.wait_input(before, 2, "the click on Off curve")
    st = s.wait_settled()
    s.check(st["editor"]["editmode"] == 1 and st["editor"]["viewmode"] == 1,
            f"the click chose tool {st['editor']['editmode']} in view {st['editor']['viewmode']}")
    s.check(palette(st)["ToolSelect"].get("checked") and not palette(st)["ToolOffcurve"].get("checked"),
            "the Select tool is no longer the pressed one")

    # the On curve tool is chosen
    r = tools["ToolStraight"]["rect"]
    s.click(r["x"] + r["w"] // 2, r["y"] + r["h"] // 2)
    s.wait(lambda st: st["editor"]["editmode"] == 5 and palette(st)["ToolStraight"].get("checked"),
           "the On curve tool is chosen")
    s.shot("on-curve-chosen")


@scenario  # noqa: F821 - provided by the runner
def cancelled_vector_commands_leave_undo(s):
    """A point of a is moved (one undo step) and the move undone (one redo step, the glyph still
    marked changed); then Export vectors written, Export vectors cancelled, Import vectors
    cancelled and Trace graphic cancelled each leave Undo, Redo and the changed mark as they were,
    and Redo still puts the move back."""
    font = s.small_font(DEJAVU, "a")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    st = s.goto_glyph(index(font, "a"))
    s.check(undo_state(st)[:3] == (0, 0, False), f"the glyph opens with {undo_state(st)}")

    canvas = st["editor"]["canvas"]
    p = next(p for p in st["editor"]["points"] if p["on"] and canvas["x"] + 40 < p["sx"] < canvas["x"] + canvas["w"] - 40
             and canvas["y"] + 40 < p["sy"] < canvas["y"] + canvas["h"] - 40)
    s.click(p["sx"], p["sy"])
    s.wait(lambda st: st["editor"]["selpoints"] > 0 or action(st, "hmMove_3505")["enabled"], "the point is selected")
    s.key("Up")
    s.wait(lambda st: st["editor"]["undos"] == 1 and st["editor"]["glyphchanged"], "the arrow key moves the point")
    s.choose("hmEdit", "hmUndo_1199")
    st = s.wait(lambda st: st if st["editor"]["undos"] == 0 and st["editor"]["redos"] == 1 else None,
                "Undo takes the move back")
    was = undo_state(st)
    outline = [(q["x"], q["y"]) for q in st["editor"]["points"]]

    def unchanged(what):
        st = s.wait_settled()
        s.check(not s.dialogs(st), f"{what}: a dialog is left")
        s.check(undo_state(st) == was, f"{what}: undo, redo and the changed mark were {was}, now {undo_state(st)}")
        s.check([(q["x"], q["y"]) for q in st["editor"]["points"]] == outline, f"{what}: the outline changed")

    svg = os.path.join(s.tmp, "a.svg")
    s.choose("hmGlyph", "hmExport_2510B")
    s.type_into_file_dialog(svg, "the export dialog")
    s.wait_for(lambda: os.path.exists(svg), "the SVG file is written", 30)
    unchanged("Export vectors written")

    for item, what in (("hmExport_2510B", "Export vectors"), ("hmImport_2509", "Import vectors")):
        s.choose("hmGlyph", item)
        s.wait_dialog(f"{what} opens its file dialog", name="QFileDialog")
        s.key("Escape")
        s.wait(lambda st: not s.dialogs(st), f"the {what} dialog closes")
        unchanged(f"{what} cancelled")

    s.choose("hmGlyph", "hmTrace_2510")
    s.wait_dialog("the trace wizard opens", name="TForm_Tracer")
    s.shot("trace-wizard")
    s.click_button("IDCancel", "TForm_Tracer")
    s.wait_no_dialog("the wizard closes")
    unchanged("Trace graphic cancelled")
    s.shot("after-cancels")

    s.choose("hmEdit", "hmRedo_1200")
    s.wait(lambda st: st["editor"]["undos"] == 1 and st["editor"]["redos"] == 0 and
           next(q for q in st["editor"]["points"] if (q["c"], q["k"]) == (p["c"], p["k"]))["y"] != p["y"],
           "Redo puts the move back")


@scenario  # noqa: F821 - provided by the runner
def node_kind_already_set_leaves_undo(s):
    """A node of o, an unlinked corner as every node of a TrueType outline: Point > Unlinked
    corner curve, and its key 8, leave Undo and the changed mark as they were; Smooth curve makes
    it smooth with one undo step, Smooth curve again adds none, and Undo takes the step back."""
    font = s.small_font(DEJAVU, "o")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    st = s.goto_glyph(index(font, "o"))
    canvas = st["editor"]["canvas"]
    p = next(p for p in st["editor"]["points"] if p["on"] and p["k"] > 1
             and canvas["x"] + 40 < p["sx"] < canvas["x"] + canvas["w"] - 40
             and canvas["y"] + 40 < p["sy"] < canvas["y"] + canvas["h"] - 40)
    s.click(p["sx"], p["sy"])
    st = s.wait(lambda st: st if action(st, "hmUnlinked_3501")["enabled"] else None, "the node is selected")
    s.check(action(st, "hmUnlinked_3501")["checked"], "the node is not shown as an unlinked corner")
    was = undo_state(st)
    s.check(was[:3] == (0, 0, False), f"selecting the node left {was}")

    s.choose("hmPoint", "hmUnlinked_3501")
    st = s.wait_settled()
    s.check(undo_state(st) == was, f"Unlinked corner curve on an unlinked corner left {undo_state(st)}")
    s.check(action(st, "hmUnlinked_3501")["checked"], "the node is no longer an unlinked corner")
    s.activate("hwindow")
    before = s.inputs()
    s.key("8")
    # the press goes to the menu item's shortcut, which the window does not see; the release
    # reaches the window after it
    s.wait_input(before, 1, "the key 8")
    st = s.wait_settled()
    s.check(undo_state(st) == was, f"the key 8 on an unlinked corner left {undo_state(st)}")
    s.shot("corner-unchanged")

    s.choose("hmPoint", "hmSmooth_3502")
    st = s.wait(lambda st: st if action(st, "hmSmooth_3502")["checked"] else None, "Smooth curve makes the node smooth")
    s.check(st["editor"]["undos"] == 1 and st["editor"]["glyphchanged"],
            f"the node made smooth left {undo_state(st)}")
    s.shot("made-smooth")
    made = undo_state(st)
    s.choose("hmPoint", "hmSmooth_3502")
    st = s.wait_settled()
    s.check(undo_state(st) == made, f"Smooth curve on the smooth node left {undo_state(st)}, was {made}")
    s.choose("hmEdit", "hmUndo_1199")
    s.wait(lambda st: st["editor"]["undos"] == 0 and st["editor"]["redos"] == 1, "Undo takes it back")
