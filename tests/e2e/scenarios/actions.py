"""Actions: one made in New Action, typed in Edit Actions, bound to key 1 in Action shortcuts and
run by pressing 1 in the edit window (Undo takes it back); then run over a glyph range from Run
Action under the progress window, after which every window takes input; saved, fontTools finds
the glyphs of the range moved. Run Action offers Run, and Edit Actions Delete, only once an action
is there."""

import glob
import os
import subprocess

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts")
DEJAVU = os.path.normpath(os.path.join(FONTS, "DejaVuSans.ttf"))
PYTHON = "/usr/bin/python3"


def outline(st):
    return [(p["c"], p["k"], p["x"], p["y"]) for p in st["editor"]["points"]]


def shifted(points, dx):
    return [(c, k, x + dx, y) for c, k, x, y in points]


def widget_in(s, window, name):
    return s.wait(lambda st: next((w for w in st["widgets"] if w["window"] == window and w["name"] == name), None),
                  f"{name} shown in {window}")


def run_over_range(s, action, first, last):
    """Global > Run Action with the action offered, over the glyph range first..last (as the map
    numbers glyphs); leaves the question that comes before such a run to the caller."""
    s.choose("hmGlobal", "hmRun_4304")
    s.wait_dialog("Run Action opens", name="Form_run")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_Aactions" and w["window"] == "Form_run")
           .get("text") == action, "Run Action offers the action")
    s.click_rect(widget_in(s, "Form_run", "d_Rrange")["rect"])
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "D_from")["enabled"], "the range fields open")
    for field, value in (("D_from", str(first)), ("D_to", str(last))):
        s.click_rect(widget_in(s, "Form_run", field)["rect"], double=True)
        s.key("ctrl+a")
        s.type(value)
        s.wait(lambda st, f=field, v=value: next(w for w in st["widgets"] if w["name"] == f)["text"] == v,
               f"{field} reads {value}")
    s.shot("run-dialog")
    s.click_button("IDOk", "Form_run")


def x_bounds(path, first, last):
    """xMin of every simple glyph with contours among glyph indices first..last."""
    code = ("import sys\nfrom fontTools.ttLib import TTFont\n"
            "f = TTFont(sys.argv[1]); order = f.getGlyphOrder(); glyf = f['glyf']; out = {}\n"
            "for i in range(int(sys.argv[2]), int(sys.argv[3]) + 1):\n"
            "    g = glyf[order[i]]\n"
            "    if not g.isComposite() and g.numberOfContours > 0: out[i] = g.xMin\n"
            "print(out)\n")
    r = subprocess.run([PYTHON, "-c", code, path, str(first), str(last)], capture_output=True, text=True, check=True)
    return eval(r.stdout)  # noqa: S307 - our own output


@scenario  # noqa: F821 - provided by the runner
def action_key_and_range(s):
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    st = s.wait(lambda st: st if st["editor"]["points"] else None, "the first glyph shows its points")
    start = outline(st)
    glyph = st["editor"]["glyph"]

    # New Action from the editor
    s.choose("hmGlobal", "hmEditaction_4302")
    s.wait_dialog("Edit Actions opens", name="Form_action")
    s.shot("editor-empty")
    s.click_button("d_Anew", "Form_action")
    s.wait_dialog("New Action opens", name="Form_newaction")
    name = widget_in(s, "Form_newaction", "d_Aname")
    s.click_rect(name["rect"])
    s.type("nudge")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_Aname")["text"] == "nudge",
           "the name typed")
    s.click_button("IDOk", "Form_newaction")
    s.wait(lambda st: not any(w["name"] == "Form_newaction" for w in st["windows"]), "New Action closes")
    s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "d_Aactions" and w["window"] == "Form_action"
                            and w.get("text") == "nudge"), None), "the editor shows the new action")
    # the action typed into the editor and kept with OK
    memo = widget_in(s, "Form_action", "d_Ascript")
    s.click_rect(memo["rect"])
    s.type("move 25 0")
    s.key("Return")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_Ascript").get("text") == "move 25 0\n",
           "the action typed into the editor")
    s.shot("editor-typed")
    s.click_button("IDOk", "Form_action")
    s.wait_no_dialog("Edit Actions closes")
    files = glob.glob(os.path.join(s.home, "**", "actions", "nudge.atn"), recursive=True)
    s.check(len(files) == 1, f"the action file is written once: {files}")
    with open(files[0]) as f:
        s.check(f.read() == "move 25 0\n", "the action file holds the typed text")

    # bound to key 1
    s.activate("hwindow")
    s.choose("hmGlobal", "hmShortcuts_4303")
    s.wait_dialog("Action shortcuts opens", name="Form_akeys")
    combo = widget_in(s, "Form_akeys", "d_ak1")
    s.check(combo.get("text") == "NOT ASSIGNED", "key 1 starts unassigned")
    s.click_rect(combo["rect"])
    s.wait(lambda st: st["popups"] or any(w["kind"] == "popup" for w in st["windows"]), "the list of key 1 opens")
    s.key("Down")
    s.key("Return")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_ak1").get("text") == "nudge",
           "key 1 shows the action")
    s.shot("shortcuts")
    s.click_button("IDOk", "Form_akeys")
    s.wait_no_dialog("Action shortcuts closes")

    # key 1 in the edit window runs it; Undo takes it back
    s.activate("hwindow")
    s.key("1")
    s.wait(lambda st: outline(st) == shifted(start, 25), "key 1 moves the glyph 25 units right")
    s.shot("key-1")
    s.key("ctrl+z")
    s.wait(lambda st: outline(st) == start, "Undo puts the glyph back")
    s.shot("undone")

    # Run Action over glyphs 3 to 60 under the progress window
    run_over_range(s, "nudge", 3, 60)
    s.answer_box("Yes", "the question before a run that cannot be undone")
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"])
           and st["editor"]["glyph"] == 61, "the run ends on the range's last glyph", timeout=90)
    s.shot("after-run")
    s.check(not s.action("hmUndo_1199")["enabled"], "a run over many glyphs leaves nothing to undo")
    # every window takes input again: the main window, its menus and keys, the map window
    st = s.read_state()
    s.check(all(w.get("enabled", True) for w in st["windows"] if w["name"] in s.MAIN_WINDOWS),
            "every main window is enabled after the run")
    s.activate("hwindow")
    s.key("Home")
    s.wait(lambda st: st["editor"]["glyph"] == glyph and outline(st) == start, "Home goes back to the first glyph")
    s.key("1")
    s.wait(lambda st: outline(st) == shifted(start, 25), "key 1 works after the run")
    s.key("ctrl+z")
    s.wait(lambda st: outline(st) == start, "Undo works after the run")
    s.key("ctrl+y")
    s.placed("hcmapwnd", "the map window opens and takes input")
    s.shot("map")

    out = os.path.join(s.tmp, "ranged.ttf")
    s.save_as(out)
    before, after = x_bounds(DEJAVU, 0, 70), x_bounds(out, 0, 70)
    s.check(before.keys() == after.keys(), "the same glyphs have contours")
    moved = sorted(i for i in before if after[i] == before[i] + 25)
    kept = sorted(i for i in before if after[i] == before[i])
    s.check(moved == sorted(i for i in before if 3 <= i <= 60), f"glyphs 3 to 60 moved: {moved}")
    s.check(kept == sorted(i for i in before if i < 3 or i > 60), f"the others stayed: {kept}")


def offered(s, window, name):
    return widget_in(s, window, name)["enabled"]


@scenario  # noqa: F821 - provided by the runner
def run_action_waits_for_an_action(s):
    """Global > Run Action... with no action saved: Run is disabled and Return runs nothing (no
    message that an action file cannot be opened); Edit opens Edit Actions, whose Delete and text
    are disabled until New makes an action; back in Run Action the new action is offered and Run is
    enabled."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.choose("hmGlobal", "hmRun_4304")
    s.wait_dialog("Run Action opens", name="Form_run")
    s.wait(lambda st: not offered(s, "Form_run", "IDOk") and offered(s, "Form_run", "d_edit"),
           "Run is disabled and Edit enabled while no action is saved")
    s.shot("run-without-actions")
    before = s.inputs()
    s.key("Return")
    s.wait_input(before, 2, "Return")
    st = s.wait_settled()
    s.check([d["name"] for d in s.dialogs(st)] == ["Form_run"],
            f"Return in Run Action without an action opened {[d['name'] for d in s.dialogs(st)]}")

    s.click_button("d_edit", "Form_run")
    s.wait_dialog("Edit Actions opens", name="Form_action")
    s.wait(lambda st: not offered(s, "Form_action", "d_Adelete") and not offered(s, "Form_action", "d_Ascript")
           and offered(s, "Form_action", "d_Anew"), "Delete and the text are disabled, New enabled")
    s.shot("editor-without-actions")
    s.click_button("d_Anew", "Form_action")
    s.wait_dialog("New Action opens", name="Form_newaction")
    s.click_rect(widget_in(s, "Form_newaction", "d_Aname")["rect"])
    s.type("nudge")
    s.wait(lambda st: widget_in(s, "Form_newaction", "d_Aname")["text"] == "nudge", "the name typed")
    s.click_button("IDOk", "Form_newaction")
    s.wait(lambda st: not any(w["name"] == "Form_newaction" for w in st["windows"]), "New Action closes")
    s.wait(lambda st: widget_in(s, "Form_action", "d_Aactions").get("text") == "nudge"
           and offered(s, "Form_action", "d_Adelete") and offered(s, "Form_action", "d_Ascript"),
           "the editor shows the new action with Delete and the text enabled")
    s.shot("editor-with-action")
    s.click_button("IDOk", "Form_action")
    s.wait(lambda st: not any(w["name"] == "Form_action" for w in st["windows"]), "Edit Actions closes")
    s.wait(lambda st: widget_in(s, "Form_run", "d_Aactions").get("text") == "nudge" and offered(s, "Form_run", "IDOk"),
           "Run Action offers the new action and Run is enabled")
    s.shot("run-with-action")
    s.click_button("IDCancel", "Form_run")
    s.wait_no_dialog("Run Action closes")


OVERLAP_FIXTURE = os.path.normpath(os.path.join(FONTS, "fixtures", "overlap-instances.ttf"))


@scenario  # noqa: F821 - provided by the runner
def action_run_stops_at_failing_glyph(s):
    """Run Action with removeoverlap over glyphs 1 to 6 of the overlap fixture, whose glyph 3
    cannot be merged (its contour table is full): the run stops there, its message says so and how
    many glyphs were not reached; after OK the glyphs before it are merged, it and those after are
    as they were, and the program takes input."""
    s.start()
    s.activate("hwindow")
    folders = glob.glob(os.path.join(s.home, "**", "actions"), recursive=True)
    s.check(len(folders) == 1, f"one actions folder in the data folder: {folders}")
    with open(os.path.join(folders[0], "ro.atn"), "w") as f:
        f.write("removeoverlap\n")
    s.open_font(OVERLAP_FIXTURE)
    before = {g: outline(s.goto_glyph(g)) for g in (1, 4)}
    s.check(all(before.values()), "glyphs 1 and 4 have points")

    run_over_range(s, "ro", 1, 6)
    # the run can end in its message before the question is seen to close: the two boxes are told
    # apart by their windows
    question = s.wait_dialog("the question before a run that cannot be undone appears", name="messageBox")
    s.click_button("Yes", "messageBox")
    box = s.wait(lambda st: next((w for w in st["windows"] if w["name"] == "messageBox"
                                  and w["winid"] != question["winid"]), None),
                 "the run stops with a message", timeout=90)
    text = box.get("text", "")
    s.shot("stopped")
    s.check(text.startswith("The overlaps of glyph ") and " could not be removed. The outline is unchanged: "
            "line #1 of ro" in text, f"the message gives the action's failure: {text!r}")
    name = text[len("The overlaps of glyph "):].split(" ")[0]
    s.check(text.endswith(f"The run stopped at glyph #3 ({name}), which is left as it was; "
                          "3 glyphs after it were not reached."),
            f"the message says where the run stopped and how many glyphs it did not reach: {text!r}")
    s.answer_box("OK", "the message")
    st = s.wait(lambda st: st if not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"])
                and st["editor"]["glyph"] == 4 else None, "the run ends on the glyph it stopped at")
    s.check(all(w.get("enabled", True) for w in st["windows"] if w["name"] in s.MAIN_WINDOWS),
            "every main window is enabled after the message")
    # the program takes input: keys move through the glyphs, the glyphs show what the run did
    s.activate("hwindow")
    s.key("Home")
    s.wait(lambda st: st["editor"]["glyph"] == 1, "Home goes to the first glyph")
    s.check(outline(s.goto_glyph(1)) != before[1], "glyph 1, before the one that failed, is merged")
    s.check(outline(s.goto_glyph(4)) == before[4], "glyph 4, after the one that failed, was not reached")
    s.shot("after")


def glyph_data(path, first, last):
    """Points, flags and instruction bytes of every simple glyph with contours among glyph indices
    first..last, as fontTools reads them."""
    code = ("import sys\nfrom fontTools.ttLib import TTFont\n"
            "f = TTFont(sys.argv[1]); order = f.getGlyphOrder(); glyf = f['glyf']; out = {}\n"
            "for i in range(int(sys.argv[2]), int(sys.argv[3]) + 1):\n"
            "    g = glyf[order[i]]\n"
            "    if g.isComposite() or g.numberOfContours <= 0: continue\n"
            "    prog = g.program.getBytecode() if hasattr(g, 'program') else b''\n"
            "    out[i] = (list(g.coordinates), [b & 1 for b in g.flags], list(g.endPtsOfContours), prog.hex())\n"
            "print(repr(out))\n")
    r = subprocess.run([PYTHON, "-c", code, path, str(first), str(last)], capture_output=True, text=True, check=True)
    return eval(r.stdout)  # noqa: S307 - our own output


@scenario  # noqa: F821 - provided by the runner
def overlap_range_keeps_instructions(s):
    """Run Action with removeoverlap over glyphs 36 to 87 of DejaVu Sans, whose contours neither
    cross nor lie in one another: saved, fontTools finds every glyph of the range with the points,
    on-curve flags and instructions it had (none is stored again)."""
    first, last = 36, 87
    s.start()
    s.activate("hwindow")
    folders = glob.glob(os.path.join(s.home, "**", "actions"), recursive=True)
    s.check(len(folders) == 1, f"one actions folder in the data folder: {folders}")
    with open(os.path.join(folders[0], "ro.atn"), "w") as f:
        f.write("removeoverlap\n")
    s.open_font(DEJAVU)
    run_over_range(s, "ro", first, last)
    s.answer_box("Yes", "the question before a run that cannot be undone")
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"])
           and st["editor"]["glyph"] == last + 1, "the run ends on the range's last glyph", timeout=120)
    s.shot("after-run")
    out = os.path.join(s.tmp, "merged.ttf")
    s.save_as(out)
    before, after = glyph_data(DEJAVU, first, last), glyph_data(out, first, last)
    s.check(before.keys() == after.keys(), "the same glyphs have contours")
    hinted = [i for i in before if before[i][3]]
    s.check(len(hinted) > 40, f"the range holds glyphs with instructions: {len(hinted)}")
    changed = sorted(i for i in before if after[i] != before[i])
    s.check(not changed, f"every glyph keeps its points, flags and instructions: changed {changed[:10]}")
