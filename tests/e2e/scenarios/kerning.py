"""Kerning mode: the kerning window's pairs, their values, adding and deleting, and Escape."""

import os
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
PYTHON = "/usr/bin/python3"


def kern_summary(path):
    """Values of the kern table's pairs 'A V' and 'T o' (None when absent) and the number of pairs."""
    code = ("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1]); cmap = f.getBestCmap()\nk = {}\n"
            "for t in f['kern'].kernTables:\n    for p, v in t.kernTable.items(): k[p] = k.get(p, 0) + v\n"
            "pair = lambda a, b: k.get((cmap[ord(a)], cmap[ord(b)]))\n"
            "print(pair('A', 'V'), pair('T', 'o'), len(k))\n")
    out = subprocess.run([PYTHON, "-c", code, path], capture_output=True, text=True, check=True).stdout.split()
    return [None if v == "None" else int(v) for v in out]


def add_pair(s, left, right):
    """The window's Add: the pair dialog with the two glyphs typed; the pair becomes selected."""
    s.click_button("hb1K", "hkern")
    s.wait_dialog("the pair dialog opens", name="Form_kern")
    for name, text in (("d_left", left), ("d_right", right)):
        f = s.widget(name, "Form_kern")
        if f["enabled"]:
            s.click_rect(f["rect"])
            s.key("ctrl+a")
            s.type(text)
            s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == name)["text"] == text, f"{text} typed")
    s.shot(f"pair-{left}{right}")
    s.click_button("Add", "Form_kern")
    s.wait_no_dialog("the pair dialog closes")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "heditk")["enabled"], f"the pair {left} {right} is selected")


def open_kerning_window(s, font):
    """Starts the program, opens font and shows the kerning window with its pair list."""
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    s.choose("hmView", "hmKern_1501")
    s.placed("hkern", "the kerning window opens")
    s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "hclistK"), None), "the pair list")


def add_pairs_from_file(s, path):
    """The kerning window's menu > Add pairs from file, path typed into the file dialog."""
    s.click_button("kmenu", "hkern")
    pop = s.wait(lambda st: next((p for p in st["popups"]
                                  if any(i.get("text") == "Add pairs from file" for i in p["items"])), None),
                 "the kerning menu opens")
    s.click_rect(next(i for i in pop["items"] if i.get("text") == "Add pairs from file")["rect"])
    s.type_into_file_dialog(path, "the pair file dialog")


@scenario  # noqa: F821 - provided by the runner
def kerning_window(s):
    """View > Kerning mode shows the pairs; Add of an existing pair 'A V' selects it, '-' three
    times lowers its value and a drag of the partner in the edit panel changes it; Escape in the window keeps every pair; 'T o' is added (or selected) and
    deleted; the saved font's kern table has 'A V' 3 units tighter, no 'T o', and every other pair."""
    v0, to0, n0 = kern_summary(DEJAVU)
    open_kerning_window(s, DEJAVU)
    s.shot("kerning-window")
    add_pair(s, "A", "V")
    value = int(s.widget("heditk")["text"])
    s.check(value == (v0 or 0), f"the pair A V shows {value}, the font has {v0}")
    for _ in range(3):
        s.click_button("d_neg", "hkern")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "heditk")["text"] == str(value - 3),
           "'-' three times lowers the value by 3")
    # dragging the partner in the edit panel moves it by the pointer's distance in font units
    ed = s.editor()
    dx = 40
    # the press goes anywhere on the canvas a floating window leaves free: the kerning window may
    # lie over the canvas's middle (a maximised main window on a small screen or with large fonts)
    free = s.free_canvas()
    s.check(free["w"] > dx + s.px(20) and free["h"] > s.px(20), f"no free part of the canvas for the drag: {free}")
    x0, y0 = free["x"] + (free["w"] - dx) // 2, free["y"] + free["h"] // 2
    # the pointer's distance in the program's own pixels, in font units
    moved = value - 3 + round((s.program_pixel(x0 + dx, y0)[0] - s.program_pixel(x0, y0)[0]) / ed["mag"])
    s.drag(x0, y0, x0 + dx, y0, steps=8)
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "heditk")["text"] == str(moved),
           f"dragging the partner {dx} px sets the value to {moved}")
    s.shot("partner-dragged")
    # Escape in the window leaves every pair
    kern = s.window("hkern")
    s.click(kern["client"]["x"] + s.px(200), kern["client"]["y"] + s.px(60))
    s.key("Escape")
    add_pair(s, "T", "o")
    s.click_button("hb2K", "hkern")
    s.shot("pair-deleted")
    out = os.path.join(s.tmp, "kerned.ttf")
    s.start_save_as(out)
    s.wait_for(lambda: os.path.exists(out), f"{out} is written", 90)
    # the font's own GPOS kerning overrides the kern table: the save says so once
    box = s.wait_dialog("the notice about the GPOS kerning", name="messageBox")
    s.check(box["title"] == "Kerning", f"the notice after the save: {box['title']}")
    s.answer_box("OK", "the GPOS kerning notice")
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    v1, to1, n1 = kern_summary(out)
    s.check(v1 == moved, f"A V saved as {v1}, expected {moved} (was {v0})")
    s.check(to1 is None, f"the deleted pair T o is saved as {to1}")
    s.check(n1 == n0 - (1 if to0 is not None else 0) + (1 if v0 is None else 0), f"{n0} pairs before, {n1} saved")


@scenario  # noqa: F821
def glyph_groups(s):
    """Global > Glyph Groups: a new group of A, Aacute and Agrave with class kerning, saved to a
    group file, deleted and loaded again: it comes back with its members and its flag."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.choose("hmGlobal", "hmGroups_4305")
    s.wait_dialog("the groups dialog opens", name="form_groups")
    s.click_button("New", "form_groups")
    s.wait_dialog("the name dialog opens", name="form_groupname")
    s.click_rect(s.widget("d_psrename", "form_groupname")["rect"])
    s.type("accents")
    s.click_button("OK", "form_groupname")
    s.wait(lambda st: not any(w["name"] == "form_groupname" for w in st["windows"]), "the name dialog closes")
    s.click_button("Add", "form_groups")
    s.wait_dialog("the members dialog opens", name="form_glyphname")
    s.click_rect(s.widget("d_psrename", "form_glyphname")["rect"])
    s.type("A Aacute Agrave")
    s.click_button("OK", "form_glyphname")
    s.wait(lambda st: len(next(w for w in st["widgets"] if w["name"] == "d_glp_list").get("rows", [])) == 3,
           "the group lists its three members")
    s.click_rect(s.widget("d_grp_kernclass", "form_groups")["rect"])
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_grp_kernclass").get("checked"),
           "class kerning is on")
    s.shot("group-made")
    path = os.path.join(s.tmp, "accents.feax")
    s.click_button("Save", "form_groups")
    s.type_into_file_dialog(path, "the group save dialog")
    s.wait_for(lambda: os.path.exists(path), "the group file is written", 30)
    s.wait(lambda st: not any(w["class"] == "QFileDialog" for w in st["windows"]), "the save dialog closes")
    s.click_button("d_grp_del", "form_groups")
    s.answer_box("Yes", "Delete accents?")
    s.wait(lambda st: not next(w for w in st["widgets"] if w["name"] == "d_grp_list").get("rows"),
           "the group is deleted")
    s.click_button("Load", "form_groups")
    s.type_into_file_dialog(path, "the group open dialog")
    rows = s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_grp_list").get("rows"),
                  "the group comes back")
    s.check(rows[0]["text"] == "accents", f"the loaded group row: {rows[0]}")
    s.click_rect(rows[0]["rect"])
    s.wait(lambda st: len(next(w for w in st["widgets"] if w["name"] == "d_glp_list").get("rows", [])) == 3,
           "the loaded group has its three members")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_grp_kernclass").get("checked"),
           "the loaded group has class kerning")
    s.shot("group-loaded")
    s.click_button("OK", "form_groups")
    s.wait_no_dialog("the groups dialog closes")


@scenario  # noqa: F821
def kerning_list_left_out_lines(s):
    """Add pairs from file with a kerning list holding good pairs, values outside -32768..32767,
    malformed lines and a glyph name the font lacks, cut short before its closing brace: one
    message lists the lines left out by number and says the list is cut short; the values out of
    range are nowhere in the window."""
    path = os.path.join(s.tmp, "mixed.feax")
    lines = ["languagesystem DFLT dflt;", "feature kern {",
             "pos C T 99999999;", "pos C Y -40000;", "pos D K -32769;",
             "pos C V -1x5;", "pos C W ;", "pos C X 12 34;", "pos A nosuchglyph -20;",
             "pos Q Z -37;"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    open_kerning_window(s, DEJAVU)
    add_pairs_from_file(s, path)
    box = s.wait_dialog("the report of the lines left out", name="messageBox")
    s.shot("left-out-report")
    text = box.get("text", "")
    for n, why in ((3, "outside -32768..32767"), (4, "outside -32768..32767"), (5, "outside -32768..32767"),
                   (6, "not a pair line"), (7, "not a pair line"), (8, "not a pair line"),
                   (9, "no glyph of that name")):
        s.check(f"line {n}: {lines[n - 1]}  (" in text and why in text.split(f"line {n}:")[1].split("\n")[0],
                f"line {n} ({why}) is not in the report: {text!r}")
    s.check("line 10:" not in text, f"the good line 10 is reported: {text!r}")
    s.check("cut short" in text, f"the report does not say the list is cut short: {text!r}")
    s.answer_box("OK", "the report")
    st = s.wait(lambda st: st if not s.dialogs(st) else None, "no dialog is left")
    described = str(st)
    for wrapped in ("-7937", "25536", "32767"):
        s.check(wrapped not in described, f"a value out of range shows as {wrapped}")



@scenario  # noqa: F821
def kerning_list_from_other_programs(s):
    """Add pairs from file with a list whose pair line is separated by tabs and with a misspelt
    'posx' line: the pair is added and the 'posx' line is listed as left out; then with a file of
    random bytes: a message naming the file says that it holds no pair; the window takes input
    after each message."""
    import random
    tabbed = os.path.join(s.tmp, "tabbed.feax")
    with open(tabbed, "wb") as f:
        f.write(b"feature kern {\r\npos\tH\tO\t9;\r\nposx X Z 5;\r\n} kern;\r\n")
    noise = os.path.join(s.tmp, "noise.feax")
    with open(noise, "wb") as f:
        f.write(random.Random(7).randbytes(4096))
    font = s.small_font(DEJAVU, "HOXZ")
    open_kerning_window(s, font)

    add_pairs_from_file(s, tabbed)
    box = s.wait_dialog("the report of the line left out", name="messageBox")
    s.shot("posx-reported")
    text = box.get("text", "")
    s.check("line 3: posx X Z 5;  (not a pair line" in text, f"the posx line is not reported: {text!r}")
    s.check("line 2:" not in text and "No kerning pair" not in text, f"the tabbed pair is reported: {text!r}")
    s.answer_box("OK", "the report")
    s.wait(lambda st: not s.dialogs(st), "no dialog is left")
    # Add of an existing pair selects it and shows its value: the tabbed line's 9
    add_pair(s, "H", "O")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "heditk")["text"] == "9",
           "the pair H O read from the tabbed line has the value 9")

    add_pairs_from_file(s, noise)
    box = s.wait_dialog("the message that the file holds no pair", name="messageBox")
    s.shot("noise-reported")
    text = box.get("text", "")
    s.check(text.startswith("No kerning pair for this font was found in noise.feax."),
            f"the message about the random bytes: {text!r}")
    s.answer_box("OK", "the message")
    s.wait(lambda st: not s.dialogs(st), "no dialog is left")
    # the window still takes input: a new pair is added and selected
    add_pair(s, "X", "Z")
    s.shot("input-after-messages")


@scenario  # noqa: F821
def kerning_list_long_line(s):
    """Add pairs from file with a list of one line of 100 KB: the report appears within the usual
    wait, quotes the start of the line marked as going on, lies on the screen with its OK button
    in view, and OK closes it; the window takes input afterwards."""
    path = os.path.join(s.tmp, "long.feax")
    line = ("pos A V -60; " * 8000)[:100_000]
    with open(path, "w") as f:
        f.write(line)
    open_kerning_window(s, DEJAVU)
    add_pairs_from_file(s, path)
    box = s.wait_dialog("the report of the long line", name="messageBox")
    s.shot("long-line-report")
    text = box.get("text", "")
    s.check(f"line 1: {line[:60]}" in text and "\u2026" in text and len(text) < 1000,
            f"the report does not quote the line's start: {text[:300]!r} ({len(text)} characters)")
    frame = box["frame"]
    s.check(s.on_screen(box), f"the report {frame} leaves the {s.screen_w}x{s.screen_h} screen")
    ok = s.button("OK", "messageBox")
    s.check(ok is not None, "the report has no OK button in view")
    r = ok["rect"]
    s.check(frame["x"] <= r["x"] and r["x"] + r["w"] <= frame["x"] + frame["w"] and
            frame["y"] <= r["y"] and r["y"] + r["h"] <= frame["y"] + frame["h"] and
            r["y"] + r["h"] <= s.screen_h, f"the OK button {r} lies outside the report {frame} or the screen")
    s.answer_box("OK", "the report")
    s.wait(lambda st: not s.dialogs(st), "no dialog is left")
    add_pair(s, "T", "o")
    s.shot("input-after-report")


@scenario  # noqa: F821
def kerning_value_clamped(s):
    """A V selected, -40000 typed into the value field: the pair keeps -32767 and the field and the
    status line show it; ticking 'Current glyph' keeps showing -32767, and '+' gives -32766."""
    open_kerning_window(s, DEJAVU)
    add_pair(s, "A", "V")

    def field(st):
        return next(w for w in st["widgets"] if w["name"] == "heditk")["text"]

    def shows(value, what):
        s.wait(lambda st: field(st) == str(value) and any(f"= {value}" in part for part in st.get("status", [])),
               f"{what}: the value field and the status line show {value}")

    s.click_rect(s.widget("heditk", "hkern")["rect"])
    s.key("ctrl+a")
    s.type("-40000")
    shows(-32767, "-40000 typed")
    s.shot("clamped")
    s.click_rect(s.widget("hcheckK", "hkern")["rect"])
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "hcheckK").get("checked"), "'Current glyph' ticked")
    shows(-32767, "'Current glyph' ticked")
    s.shot("current-glyph")
    s.click_button("d_plus", "hkern")
    shows(-32766, "'+' pressed")
    s.shot("plus")


LYCIAN = os.path.join(FONTS, "NotoSansLycian-Regular.ttf")


@scenario  # noqa: F821
def kerning_status_follows_deletion(s):
    """In a font without kerning, two pairs of u10281 are added (with u10283 and u10285); the
    status line names the pair selected. Deleting the selected pair selects the other one and the
    status line names its partner; deleting that one, the last, leaves no pair and the status line
    says so instead of naming the deleted pair's partner."""
    open_kerning_window(s, LYCIAN)

    def status_shows(text, what):
        s.wait(lambda st: any(part.strip() == text for part in st.get("status", [])),
               f"{what}: the status line shows {text!r}")

    status_shows("No kerning pairs", "a font without kerning")
    add_pair(s, "u10281", "u10285")
    status_shows("Kern with glyph #9 = 0", "u10281 u10285 added")
    add_pair(s, "u10281", "u10283")
    status_shows("Kern with glyph #7 = 0", "u10281 u10283 added")
    s.shot("two-pairs")
    s.click_button("hb2K", "hkern")
    status_shows("Kern with glyph #9 = 0", "u10281 u10283 deleted")
    s.check(s.widget("heditk", "hkern")["enabled"], "the pair left is not selected")
    s.shot("one-pair-left")
    s.click_button("hb2K", "hkern")
    s.wait(lambda st: not next(w for w in st["widgets"] if w["name"] == "heditk")["enabled"],
           "no pair is selected any more")
    status_shows("No kerning pairs", "the last pair deleted")
    s.check(not any("Kern with glyph" in t for t in s.status()), f"a deleted partner is named: {s.status()}")
    s.shot("no-pair-left")
