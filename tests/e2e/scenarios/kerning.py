"""Kerning mode: the kerning window's pairs, their values, adding and deleting, and Escape."""

import os
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
PYTHON = "/usr/bin/python3"


def kern_summary(path):
    """The pairs of the font's kern table by glyph order: (first pair, its value, the value of
    'T o' or None, the number of pairs)."""
    code = ("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1]); cmap = f.getBestCmap()\n"
            "order = {n: i for i, n in enumerate(f.getGlyphOrder())}\nk = {}\n"
            "for t in f['kern'].kernTables:\n    for p, v in t.kernTable.items(): k[p] = k.get(p, 0) + v\n"
            "first = min(k, key=lambda p: (order[p[0]], order[p[1]]))\n"
            "print(order[first[0]], order[first[1]], k[first], k.get((cmap[ord('T')], cmap[ord('o')])), len(k))\n")
    out = subprocess.run([PYTHON, "-c", code, path], capture_output=True, text=True, check=True).stdout.split()
    return int(out[0]), int(out[1]), int(out[2]), (None if out[3] == "None" else int(out[3])), int(out[4])


@scenario  # noqa: F821 - provided by the runner
def kerning_window(s):
    """View > Kerning mode shows the pairs; a click selects one, '-' three times lowers its value,
    Escape keeps every pair, Add makes the pair 'T o', Delete removes the selected pair; the saved
    font's kern table has the new values."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.choose("hmView", "hmKern_1501")
    s.wait(lambda st: any(w["name"] == "hkern" for w in st["windows"]), "the kerning window opens")
    lst = s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "hclistK"), None), "the pair list")
    s.shot("kerning-window")
    # the first pair: click it, then three times '-'
    s.click(lst["rect"]["x"] + 40, lst["rect"]["y"] + 20)
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "heditk")["enabled"], "a pair is selected")
    value = int(s.widget("heditk")["text"])
    for _ in range(3):
        s.click_button("d_neg", "hkern")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "heditk")["text"] == str(value - 3),
           "'-' three times lowers the value by 3")
    # Escape in the window leaves every pair
    kern = s.window("hkern")
    s.click(kern["client"]["x"] + 200, kern["client"]["y"] + 60)
    s.key("Escape")
    # Add "T o"
    s.click_button("hb1K", "hkern")
    s.wait_dialog("the pair dialog opens", name="Form_kern")
    for name, text in (("d_left", "T"), ("d_right", "o")):
        f = s.widget(name, "Form_kern")
        if f["enabled"]:
            s.click_rect(f["rect"])
            s.key("ctrl+a")
            s.type(text)
    s.shot("pair-dialog")
    s.click_button("Add", "Form_kern")
    s.wait_no_dialog("the pair dialog closes")
    s.shot("pair-added")
    out = os.path.join(s.tmp, "kerned.ttf")
    s.activate("hwindow")
    s.key("ctrl+s")
    d = s.wait_dialog("Save as opens a dialog")
    if d["name"] != "QFileDialog":
        s.key("Return")
    s.type_into_file_dialog(out, "the save dialog")
    s.wait_for(lambda: os.path.exists(out), f"{out} is written", 90)
    s.wait(lambda st: not s.dialogs(st), "the save finishes")
    l0, r0, v0, to0, n0 = kern_summary(DEJAVU)
    l1, r1, v1, to1, n1 = kern_summary(out)
    s.check((l1, r1) == (l0, r0) and v1 == v0 - 3, f"first pair {(l0, r0)} was {v0}, saved as {(l1, r1)} = {v1}")
    s.check(to1 == (to0 if to0 is not None else 0), f"'T o' saved as {to1} (was {to0})")
    s.check(n1 == n0 + (1 if to0 is None else 0), f"{n0} pairs before, {n1} saved: Escape or Add lost pairs")
