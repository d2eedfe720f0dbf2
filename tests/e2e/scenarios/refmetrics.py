"""A glyph of a 1000-unit OpenType reference font taken into a 2048-unit font: the map window's
Add external font, Copy to clipboard on the reference glyph, Paste metrics on a glyph of the font;
the saved advance is the reference advance scaled and rounded."""

import os
import subprocess

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts")
DEJAVU = os.path.normpath(os.path.join(FONTS, "DejaVuSans.ttf"))
REFERENCE = os.path.normpath(os.path.join(FONTS, "cubic-tricky.otf"))
PYTHON = "/usr/bin/python3"


def query(code, *args):
    return subprocess.run([PYTHON, "-c", "import sys\nfrom fontTools.ttLib import TTFont\n" + code, *args],
                          capture_output=True, text=True, check=True).stdout.strip()


def action(st, name):
    return next(a for a in st["actions"] if a["name"] == name)


@scenario  # noqa: F821 - provided by the runner
def reference_glyph_metrics(s):
    ref_glyph = 2
    name, em, advance = query("f = TTFont(sys.argv[1]); g = f.getGlyphOrder()[int(sys.argv[2])]\n"
                              "print(g, f['head'].unitsPerEm, f['hmtx'][g][0])", REFERENCE, str(ref_glyph)).split()
    target_em = int(query("print(TTFont(sys.argv[1])['head'].unitsPerEm)", DEJAVU))
    expected = round(int(advance) * target_em / int(em))  # Python rounds halves to even, as the program
    s.check(int(em) == 1000 and target_em == 2048, f"font sizes {em} and {target_em}")
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    # the map window: Add external font
    s.click_rect(s.widget("hcoptions")["rect"])
    pop = s.wait(lambda st: next((p for p in st["popups"] if p["name"] == "hmCmap"), None), "the options menu opens")
    s.click_rect(next(i for i in pop["items"] if i["name"] == "hmAddfont_8352")["rect"])
    s.type_into_file_dialog(REFERENCE, "the external font dialog")
    s.wait(lambda st: "cubic-tricky.otf" in s.widget("hcombo")["text"], "the map window lists the reference font")
    s.wait_settled()
    s.shot("reference-font")
    # the reference glyph selected and copied to the clipboard
    r = s.widget("hclist")["rect"]
    x, y = r["x"] + s.px(30), r["y"] + s.px(25 + ref_glyph * 51)  # rows 51 of the list's own pixels high
    s.click(x, y)
    s.wait_settled()
    s.right_click(x, y)
    pop = s.wait(lambda st: next((p for p in st["popups"] if p["name"] == "hmexternal"), None),
                 "the reference glyph's menu opens")
    s.click_rect(next(i for i in pop["items"] if i["name"] == "hmCopy_280")["rect"])
    s.wait(lambda st: action(st, "hmPastemetrics_1204")["enabled"], "the clipboard holds the reference glyph")
    # its metrics pasted on the font's space glyph (whose advance differs from the scaled one;
    # .notdef's is the same, and a paste that changes nothing is no edit), and saved
    s.goto_glyph(int(query("print(TTFont(sys.argv[1]).getGlyphOrder().index('space'))", DEJAVU)))
    s.choose("hmEdit", "hmPastemetrics_1204")
    s.wait(lambda st: st["editor"]["undos"] > 0, "Paste metrics is an edit")
    out = os.path.join(s.tmp, "metrics.ttf")
    s.save_as(out)
    got = int(query("f = TTFont(sys.argv[1]); print(f['hmtx'][f.getGlyphOrder()[int(sys.argv[2])]][0])",
                    out, str(s.read_state()["editor"]["glyph"] - 1)))
    s.check(got == expected, f"the advance of {name} ({advance} of {em}) saved as {got}, expected {expected}")
