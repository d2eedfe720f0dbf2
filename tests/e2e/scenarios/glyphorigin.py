"""A glyph's left side bearing changed in Glyph > Glyph metrics (the origin moves, the outline stays)
reaches the saved .otf as it reaches the saved .ttf: HarfBuzz and fontTools find the outline at the
new LSB in both, the .otf's hmtx lsb is the xMin of its charstring, and the .otf opened again shows
the glyph with its origin at 0 and the LSB the user set."""

import json
import os
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
LIBERATION = os.path.join(FONTS, "LiberationSans-Regular.ttf")
PYTHON = "/usr/bin/python3"
NEW_LSB = 80

# For glyph H of a font: its advance, its hmtx lsb and the xMin of its outline as drawn (origin at 0).
REPORT = """
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
f = TTFont(sys.argv[1])
gs = f.getGlyphSet()
pen = BoundsPen(gs)
gs['H'].draw(pen)
adv, lsb = f['hmtx']['H']
print(adv, lsb, pen.bounds[0])  # fontTools draws a TrueType outline from its origin (xMin - lsb)
"""


def report(path):
    adv, lsb, x = subprocess.run([PYTHON, "-c", REPORT, path], capture_output=True, text=True,
                                 check=True).stdout.split()
    return int(adv), int(lsb), float(x)


def shaped_bearing(path):
    """HarfBuzz's left bearing and advance of H."""
    out = subprocess.run(["hb-shape", "--show-extents", "--no-glyph-names", "--output-format=json", path, "H"],
                         capture_output=True, text=True, check=True).stdout
    g = json.loads(out)[0]
    return g["xb"], g["ax"]


def metrics_dialog(s):
    s.activate("hwindow")
    s.choose("hmGlyph", "hmGlyphmetrics_2507")
    s.wait_dialog("the glyph metrics open", name="form_gmetrics")
    return {k: int(s.widget(f"D_GM{k}", "form_gmetrics")["text"]) for k in ("xmin", "p1", "lsb", "aw")}


@scenario  # noqa: F821 - provided by the runner
def otf_glyph_origin(s):
    s.start()
    font = s.small_font(LIBERATION, "HOno")
    h_index = int(subprocess.run([PYTHON, "-c", "import sys\nfrom fontTools.ttLib import TTFont\n"
                                  "print(TTFont(sys.argv[1]).getGlyphOrder().index('H'))", font],
                                 capture_output=True, text=True, check=True).stdout)
    s.activate("hwindow")
    s.open_font(font)
    s.goto_glyph(h_index)
    before = metrics_dialog(s)
    s.check(before["p1"] == 0 and before["lsb"] == before["xmin"] and before["lsb"] != NEW_LSB,
            f"glyph H opens with its origin at 0: {before}")
    s.set_field("D_GMlsb", str(NEW_LSB), "form_gmetrics")
    origin = before["xmin"] - NEW_LSB
    s.wait(lambda st: s.widget("D_GMp1", "form_gmetrics")["text"] == str(origin), "the origin line follows the LSB")
    s.shot("lsb-set")
    s.click_button("OK", "form_gmetrics")
    s.wait_no_dialog("the glyph metrics close")
    advance = before["aw"] - origin

    ttf, otf = os.path.join(s.tmp, "moved.ttf"), os.path.join(s.tmp, "moved.otf")
    s.save_as(ttf)
    s.save_as(otf)
    for path in (ttf, otf):
        adv, lsb, x = report(path)
        name = os.path.basename(path)
        s.check(adv == advance and lsb == NEW_LSB, f"{name}: advance {adv} and lsb {lsb}, expected {advance} and {NEW_LSB}")
        s.check(abs(x - NEW_LSB) < 0.5, f"{name}: the outline is drawn from x = {x}, expected {NEW_LSB}")
        xb, ax = shaped_bearing(path)
        s.check(xb == NEW_LSB and ax == advance, f"{name}: HarfBuzz draws H at {xb} with advance {ax}")
    r = subprocess.run(["ots-sanitize", otf, os.path.join(s.tmp, "ots.otf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved .otf: {r.stdout}{r.stderr}")

    # the .otf opened again: the outline sits where the LSB put it, the origin at 0
    s.open_font(otf, same_title=True)
    s.goto_glyph(h_index)
    again = metrics_dialog(s)
    s.shot("otf-opened-again")
    s.check(again == {"xmin": NEW_LSB, "p1": 0, "lsb": NEW_LSB, "aw": advance},
            f"the saved .otf opens with H at {again}, expected xmin and LSB {NEW_LSB}, p1 0, AW {advance}")
    s.click_button("Cancel", "form_gmetrics")
    s.wait_no_dialog("the glyph metrics close")
