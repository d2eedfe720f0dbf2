"""The composite glyph wizard builds accented letters from a font's base letters and accents."""

import os
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
MARKS = os.path.join(FONTS, "marks-fixture.ttf")
PYTHON = "/usr/bin/python3"


@scenario  # noqa: F821 - provided by the runner
def composite_wizard(s):
    """Font > Composite wizard, "All Latin glyphs", Create Glyphs: the report shows its four lines,
    the map window shows the new glyphs, and the saved font has Agrave as a composite of A and the
    grave accent."""
    s.start()
    s.activate("hwindow")
    s.open_font(MARKS)
    lst = s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "hclist"), None), "the map window's list")
    # the map window scrolled down to the accented letters of the code page
    r = lst["rect"]
    s.move(r["x"] + r["w"] // 2, r["y"] + r["h"] // 2)
    start = s.grab_bytes(r)
    s.xdo("click", "--repeat", "80", "--delay", "5", "5")
    s.wait_for(lambda: s.grab_bytes(r) != start, "the map window scrolls")
    s.wait_settled()
    before = s.grab_bytes(r)
    s.shot("map-accented-rows")
    first_glyph = s.editor()["glyph"]
    s.choose("hmFont", "hmComposite_2005")
    s.wait_dialog("the wizard opens", name="Form_cgw")
    combo = s.widget("d_cgall", "Form_cgw")
    s.check(combo["text"] == "ANSI glyphs", f"the wizard starts on {combo['text']!r}")
    s.click_rect(combo["rect"])
    # the keys go to the combo box's list once it has opened
    s.wait(lambda st: any(w["kind"] == "popup" for w in st["windows"]), "the combo box's list opens")
    s.key("Down")
    s.key("Return")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_cgall")["text"] == "All Latin glyphs",
           "'All Latin glyphs' chosen")
    s.shot("wizard")
    s.click_button("Create Glyphs", "Form_cgw")
    report = s.wait_dialog("the report opens", name="Form_comp")
    lines = [s.widget(n, "Form_comp")["text"] for n in ("Label1", "Label2", "Label3", "Label4")]
    s.shot("report")
    s.check(lines[0].endswith(" glyphs made.") and not lines[0].startswith("0 out of"), f"report: {lines}")
    s.check(lines[3] == "to missing components.", f"report: {lines}")
    del report
    s.click_button("OK", "Form_comp")
    s.wait_no_dialog("the report closes")
    s.check(s.editor()["glyph"] > first_glyph, "no new glyph became current")
    s.wait_for(lambda: s.grab_bytes(lst["rect"]) != before, "the map window shows the new glyphs")
    out = os.path.join(s.tmp, "composed.ttf")
    s.save_as(out)
    code = ("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1]); g = f['glyf'][f.getBestCmap()[0xC0]]\n"
            "print(' '.join(c.glyphName for c in g.components) if g.isComposite() else 'simple')\n")
    r = subprocess.run([PYTHON, "-c", code, out], capture_output=True, text=True)
    # the accent's glyph is saved under the name of its first code (the spacing grave maps to it too)
    s.check(r.stdout.split() in (["A", "gravecomb"], ["A", "grave"]), f"Agrave in the saved font: {r.stdout}{r.stderr}")
