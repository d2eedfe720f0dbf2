"""The hints of a font with PostScript curves survive an unedited save: glyphs looked at in the edit
window and the font saved as .otf keep every hint mask and counter mask where it stood."""

import os
import subprocess

from zelkdriver import font_query

HERE = os.path.dirname(os.path.abspath(__file__))
MASKS = os.path.normpath(os.path.join(HERE, "..", "..", "fonts", "fixtures", "cff-masks.otf"))
COMPARE = os.path.normpath(os.path.join(HERE, "..", "..", "fontio", "cff_masks_compare.py"))
PYTHON = "/usr/bin/python3"


def index(path, name):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index(sys.argv[2]))", path, name)


@scenario  # noqa: F821 - provided by the runner
def cff_masks_kept(s):
    """cff-masks.otf opened, its glyphs O and M (masks before a later contour's moveto, counter masks,
    masks in a row, a mask before a flex) shown in the edit window one after the other, the font
    saved as .otf: fontTools reads the same movetos, masks and flexes in every glyph of the saved
    font as in the source (23 masks)."""
    s.start()
    s.activate("hwindow")
    s.open_font(MASKS)
    for name in ("O", "M", "C"):
        s.goto_glyph(index(MASKS, name))
        s.wait(lambda st: st if st["editor"]["points"] else None, f"the edit window shows the points of {name}")
        s.shot("glyph-" + name)
    out = os.path.join(s.tmp, "saved.otf")
    s.save_as(out)
    r = subprocess.run([PYTHON, COMPARE, MASKS, out], capture_output=True, text=True)
    s.check(r.returncode == 0 and "23 masks in the source, 23 in the saved font, 0 glyphs differ" in r.stdout,
            f"the saved font's masks differ from the source's: {r.stdout}{r.stderr}")
