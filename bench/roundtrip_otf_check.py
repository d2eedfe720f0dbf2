"""Checks what zelk_roundtrip tells before an .otf save, as the program tells it. A variable font
is written as its static default instance and the variation tables left out are named; a font
whose glyph names need more strings than a CFF table holds is refused (exit 1) and the file
chosen stays as it was. The font with too many names is made here with fontTools."""

import os
import subprocess
import sys
import tempfile

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

tool, variable = sys.argv[1], sys.argv[2]
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
failures = []

VARIABLE_NOTICE = ("Variable fonts must be .ttf\n No Variable glyphs will be saved to the .otf font.\n"
                   "NOTE: These tables will be lost: MVAR, STAT, avar, fvar, gvar\n")
NAMES_REFUSAL = ("This font has too many glyph names for CFF outlines: they need 64612 strings where an .otf "
                 "font holds at most 64609.\n Save it as a .ttf font.\n")


def run(*args):
    return subprocess.run([tool, *args], env=env, capture_output=True, text=True)


def many_names(path, count):
    """A TrueType font of count glyphs, each but .notdef with a name that is no standard string."""
    names = [".notdef"] + [f"x{k:05d}" for k in range(1, count)]
    pen = TTGlyphPen(None)
    for x, y in ((0, 0), (100, 0), (100, 100)):
        (pen.moveTo if x == 0 and y == 0 else pen.lineTo)((x, y))
    pen.closePath()
    square, empty = pen.glyph(), TTGlyphPen(None).glyph()
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x41: names[1]})
    fb.setupGlyf({n: square if k < 2 else empty for k, n in enumerate(names)})
    fb.setupHorizontalMetrics({n: (500, 0) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Many Names", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(path)


with tempfile.TemporaryDirectory() as tmp:
    out = os.path.join(tmp, "static.otf")
    r = run(variable, out)
    if r.returncode != 0 or r.stderr != VARIABLE_NOTICE:
        failures.append(f"variable font: exit {r.returncode}, told {r.stderr!r}")
    else:
        left = [t for t in ("fvar", "avar", "gvar", "HVAR", "MVAR", "STAT") if t in TTFont(out)]
        if left:
            failures.append(f"variable font: the .otf has {left}")
        ots = subprocess.run(["ots-sanitize", out], capture_output=True, text=True)
        if ots.returncode != 0:
            failures.append(f"variable font: ots-sanitize: {ots.stdout}{ots.stderr}")

    big, old = os.path.join(tmp, "many.ttf"), os.path.join(tmp, "many.otf")
    # 64,608 custom names and the font's full name, family name, weight and version
    many_names(big, 64609)
    with open(old, "w") as f:
        f.write("the old file")
    r = run(big, old)
    with open(old, "rb") as f:
        kept = f.read()
    if r.returncode != 1 or r.stderr != NAMES_REFUSAL or kept != b"the old file":
        failures.append(f"many names: exit {r.returncode}, told {r.stderr!r}, file {kept[:20]!r}")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
