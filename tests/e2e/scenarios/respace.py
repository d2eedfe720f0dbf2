"""A glyph given a new advance in Glyph > Glyph metrics, and another only looked at, reach the saved
.ttf with nothing else changed: fontTools finds the re-spaced glyph with its outline and
instructions and the new advance, the composite that takes its metrics from it with that advance,
the glyph looked at with its contour of one point, and every other glyph of the font as it was."""

import json
import os
import shutil
import subprocess

FIXTURES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts", "fixtures"))
RESPACE = os.path.join(FIXTURES, "respace.ttf")
PYTHON = "/usr/bin/python3"
H, HDOT, DOTTED = 2, 3, 6  # glyph indices: H, the composite that takes H's metrics, a glyph with a lone point
NEW_ADVANCE = 763

# Every glyph of a font by index: its contours (end points, points, on-curve bits), its components
# (glyph index, offset, the flags a font tool keeps), its instructions and its hmtx entry.
GLYPHS = """
import json, sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
glyf, hmtx, order = f['glyf'], f['hmtx'], f.getGlyphOrder()
out = []
for name in order:
    g = glyf[name]
    d = {'name': name, 'hmtx': list(hmtx[name]), 'contours': g.numberOfContours}
    if g.isComposite():
        d['components'] = [[f.getGlyphID(c.glyphName), c.x, c.y, c.flags & 0x0206] for c in g.components]
    elif g.numberOfContours > 0:
        d['ends'] = list(g.endPtsOfContours)
        d['points'] = [list(p) for p in g.coordinates]
        d['on'] = [b & 1 for b in g.flags]
    d['program'] = g.program.getBytecode().hex() if hasattr(g, 'program') else ''
    out.append(d)
print(json.dumps(out))
"""


def glyphs(path):
    return json.loads(subprocess.run([PYTHON, "-c", GLYPHS, path], capture_output=True, text=True,
                                     check=True).stdout)


@scenario  # noqa: F821 - provided by the runner
def respace_and_look(s):
    s.start()
    font = os.path.join(s.tmp, "respace.ttf")
    shutil.copyfile(RESPACE, font)
    source = glyphs(font)
    s.check(source[H]["program"] and source[HDOT]["components"][0][0] == H
            and source[HDOT]["components"][0][3] & 0x200 and source[DOTTED]["ends"][0] == 0,
            "the fixture has a hinted H, a composite taking its metrics and a glyph with a lone point")
    s.activate("hwindow")
    s.open_font(font)

    # H: a new advance width, nothing else
    s.goto_glyph(H)
    s.activate("hwindow")
    s.choose("hmGlyph", "hmGlyphmetrics_2507")
    s.wait_dialog("the glyph metrics open", name="form_gmetrics")
    aw = int(s.widget("D_GMaw", "form_gmetrics")["text"])
    s.check(aw == source[H]["hmtx"][0], f"the dialog shows H's advance {aw}, expected {source[H]['hmtx'][0]}")
    s.set_field("D_GMaw", str(NEW_ADVANCE), "form_gmetrics")
    s.wait(lambda st: s.widget("D_GMp2", "form_gmetrics")["text"] == str(NEW_ADVANCE),
           "the advance line follows the advance width")
    s.shot("advance-set")
    s.click_button("OK", "form_gmetrics")
    s.wait_no_dialog("the glyph metrics close")
    s.wait(lambda st: st["editor"]["glyphchanged"], "H is marked changed")

    # the glyph with a contour of one point, only looked at
    lone = source[DOTTED]["points"][0]
    st = s.goto_glyph(DOTTED)
    st = s.wait(lambda st: st if any((p["x"], p["y"]) == tuple(lone) for p in st["editor"].get("points", [])) else None,
                f"the canvas shows the lone point at {lone}")
    s.shot("looked-at")
    s.check(not st["editor"]["glyphchanged"], "the glyph looked at is not marked changed")

    out = os.path.join(s.tmp, "respaced.ttf")
    s.save_as(out)
    saved = glyphs(out)
    s.check(len(saved) == len(source), f"the saved font has {len(saved)} glyphs, expected {len(source)}")
    for i, (was, now) in enumerate(zip(source, saved)):
        want = dict(was)
        # H, and the composite that takes its metrics from H (USE_MY_METRICS), advance by the new width
        if i in (H, HDOT):
            want["hmtx"] = [NEW_ADVANCE, was["hmtx"][1]]
        diff = {k: (want.get(k), now.get(k)) for k in set(want) | set(now) if want.get(k) != now.get(k)}
        s.check(not diff, f"glyph {i} ({was['name']}) in the saved font differs (expected, saved): {diff}")
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
