"""Edits that are not kept leave the glyph as it was: Simplify curves on a TrueType glyph, cancelled
in its dialog, leaves the glyph quadratic, so the font saves as .ttf with the glyph unchanged
(fontTools); an action that fails on its second line shows its message over the glyph it ran on,
and after OK the editor is still on that glyph, as it was, with Undo and Redo as before."""

import glob
import os

from zelkdriver import font_query

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts")
DEJAVU = os.path.normpath(os.path.join(FONTS, "DejaVuSans.ttf"))

GLYPH_POINTS = ("g = TTFont(sys.argv[1])['glyf'][sys.argv[2]]\n"
                "print([(x, y, bool(f & 1)) for (x, y), f in zip(g.coordinates, g.flags)] + "
                "[list(g.endPtsOfContours)])\n")


def glyph_index(name, path):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index(sys.argv[2]))", path, name)


def outline(st):
    return [(p["c"], p["k"], p["x"], p["y"]) for p in st["editor"]["points"]]


def kind(st):
    """TT or PS, as the status bar shows the glyph being edited."""
    words = " ".join(st.get("status", [])).split()
    return "PS" if "PS" in words else "TT" if "TT" in words else None


def tool(s, name, button=1):
    b = s.wait(lambda st: s.widget(name, "htoolbox"), f"palette button {name}")
    s.move(b["rect"]["x"] + b["rect"]["w"] // 2, b["rect"]["y"] + b["rect"]["h"] // 2)
    s.xdo("click", button)


def choose_touchup(s, item):
    """A touch-up sub-tool from the touch-up button's menu (right button)."""
    tool(s, "ToolTouchup", button=3)
    pop = s.wait(lambda st: next((p for p in st["popups"] if p["name"] == "hmTup"), None),
                 "the touch-up menu opens")
    s.click_rect(next(i for i in pop["items"] if i["name"] == item)["rect"])
    s.wait(lambda st: not st["popups"], "the touch-up menu closes")


@scenario  # noqa: F821 - provided by the runner
def simplify_cancel_keeps_truetype(s):
    font = s.small_font(DEJAVU, "S")
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    st = s.goto_glyph(glyph_index("S", font))
    s.placed("htoolbox")
    st = s.wait(lambda st: st if st["editor"]["points"] and kind(st) == "TT" else None,
                "the TrueType glyph S shows its points")
    before = outline(st)
    s.shot("before")
    choose_touchup(s, "TUsimplifycurves")
    tool(s, "ToolTouchup")
    s.wait_dialog("the simplify dialog opens", name="Form_tbsimplify")
    s.wait(lambda st: len(st["editor"]["points"]) < len(before), "the auto preview simplifies at once")
    s.shot("preview")
    s.click_button("IDCANCEL", "Form_tbsimplify")
    s.wait_no_dialog("the simplify dialog closes")
    st = s.wait(lambda st: st if outline(st) == before else None, "Cancel gives the points back")
    s.check(kind(st) == "TT", f"the glyph is still a TrueType glyph after Cancel: {st.get('status')}")
    s.shot("cancelled")

    out = os.path.join(s.tmp, "cancelled.ttf")
    s.save_as(out)
    s.check(font_query(GLYPH_POINTS, out, "S") == font_query(GLYPH_POINTS, font, "S"),
            "fontTools finds glyph S saved as it was, on- and off-curve points alike")


@scenario  # noqa: F821
def failed_action_stays_on_glyph(s):
    s.start()
    s.activate("hwindow")
    folders = glob.glob(os.path.join(s.home, "**", "actions"), recursive=True)
    s.check(len(folders) == 1, f"one actions folder in the data folder: {folders}")
    with open(os.path.join(folders[0], "halfway.atn"), "w") as f:
        f.write("move 10 0\nmove 10\n")
    s.open_font(DEJAVU)
    # another glyph visited first: leaving it stores it, so the store's last write is not the glyph
    # the action runs on
    s.goto_glyph(glyph_index("Z", DEJAVU))
    st = s.goto_glyph(glyph_index("S", DEJAVU))
    glyph = st["editor"]["glyph"]
    before = outline(st)
    undo = s.action("hmUndo_1199")["enabled"]
    redo = s.action("hmRedo_1200")["enabled"]

    s.choose("hmGlobal", "hmRun_4304")
    s.wait_dialog("Run Action opens", name="Form_run")
    combo = s.wait(lambda st: s.widget("d_Aactions", "Form_run"), "the action list")
    if combo.get("text") != "halfway":
        s.click_rect(combo["rect"])
        s.wait(lambda st: st["popups"] or any(w["kind"] == "popup" for w in st["windows"]), "the list opens")
        s.key("Home")
        s.key("Return")
    s.wait(lambda st: s.widget("d_Aactions", "Form_run").get("text") == "halfway", "Run Action offers the action")
    s.click_rect(s.widget("d_Rcurrent", "Form_run")["rect"])
    s.wait(lambda st: s.widget("d_Rcurrent", "Form_run").get("checked"), "Current glyph only chosen")
    s.click_button("IDOk", "Form_run")
    box = s.wait(lambda st: next((w for w in st["windows"] if w["name"] == "messageBox"), None),
                 "the action's error message appears")
    st = s.read_state()
    s.shot("message")
    s.check(box.get("text", "") == "Invalid MOVE parameters: line #2 of halfway",
            f"the message names the bad line: {box.get('text')!r}")
    s.check(st["editor"]["glyph"] == glyph, f"the message is shown over glyph {glyph}, not {st['editor']['glyph']}")
    s.answer_box("OK", "the action's error message")
    st = s.wait(lambda st: st if not s.dialogs(st) else None, "the message closes")
    s.shot("after")
    s.check(st["editor"]["glyph"] == glyph, f"the editor stays on glyph {glyph}, not {st['editor']['glyph']}")
    s.check(outline(st) == before, "the glyph is as it was before the action")
    s.check(s.action("hmUndo_1199")["enabled"] == undo, f"Undo is enabled as before ({undo})")
    s.check(s.action("hmRedo_1200")["enabled"] == redo, f"Redo is enabled as before ({redo})")
