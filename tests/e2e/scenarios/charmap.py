"""A character map with more codes of the basic plane than a format 4 subtable holds: the save keeps
every code and says which codes only the format 12 subtable holds."""

import os
import subprocess

PYTHON = "/usr/bin/python3"

# A font of 9,000 glyphs on every other code from U+4E00, one glyph each in order: one segment a
# code, more than a format 4 subtable holds. Its format 4 subtable holds the first 8,000 codes, its
# format 12 subtable every code. Argument: the output path.
BUILD = r"""
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib.tables._c_m_a_p import cmap_classes
from fontTools.ttLib.tables._g_l_y_f import Glyph
from fontTools.pens.ttGlyphPen import TTGlyphPen
names = [".notdef"] + ["g%05d" % g for g in range(1, 9001)]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x20: names[1]})
def box(size):
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0)); pen.lineTo((100, size)); pen.lineTo((400, size)); pen.lineTo((400, 0)); pen.closePath()
    return pen.glyph()
fb.setupGlyf({n: box(200 + i % 500) for i, n in enumerate(names)})
fb.setupHorizontalMetrics({n: (500, 100) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Many Codes", "styleName": "Regular"})
fb.setupOS2()
fb.setupPost()
codes = {0x4E00 + 2 * i: names[i + 1] for i in range(9000)}
def sub(fmt, enc, m):
    t = cmap_classes[fmt](fmt); t.platformID, t.platEncID, t.language = 3, enc, 0; t.cmap = m
    return t
fb.font["cmap"].tables = [sub(4, 1, {c: g for c, g in codes.items() if c < 0x4E00 + 16000}), sub(12, 10, codes)]
fb.font.save(sys.argv[1])
"""

# The saved font: the codes its format 4 and format 12 subtables map, each on the glyph of its
# number, and ots-sanitize's verdict.
SUMMARY = r"""
import sys, subprocess
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
want = {0x4E00 + 2 * i: "g%05d" % (i + 1) for i in range(9000)}
for fmt in (4, 12):
    t = [t for t in f["cmap"].tables if t.platformID == 3 and t.format == fmt]
    print(fmt, sum(1 for c, g in t[0].cmap.items() if want.get(c) == g) if t else "none")
print("ots", subprocess.run(["ots-sanitize", sys.argv[1], "/dev/null"], capture_output=True).returncode)
"""


@scenario  # noqa: F821 - provided by the runner
def character_map_past_format4(s):
    """A font of 9,000 codes, each on its own glyph, opened and saved as .ttf: after the save a
    message titled "Character map" says the format 4 subtable holds the codes below the first it
    leaves out and the format 12 subtable every code; the saved font maps all 9,000 codes in its
    format 12 subtable and those below that code in its format 4 subtable, and ots-sanitize passes
    it."""
    src = os.path.join(s.tmp, "manycodes.ttf")
    subprocess.run([PYTHON, "-c", BUILD, src], check=True, capture_output=True)
    s.start()
    s.activate("hwindow")
    s.open_font(src)
    s.shot("font-open")
    out = os.path.join(s.tmp, "saved.ttf")
    s.start_save_as(out)
    box = s.wait_dialog("the notice about the character map after the save", name="messageBox")
    text = box.get("text", "")
    s.shot("character-map-notice")
    s.check(box["title"] == "Character map", f"the notice after the save is titled {box['title']!r}")
    s.check("the format 4 subtable holds the codes below U+" in text and "the format 12 subtable every code" in text,
            f"the notice reads {text!r}")
    s.answer_box("OK", "the character map notice")
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    s.wait_for(lambda: os.path.exists(out), f"{out} is written")
    first = int(text.split("holds the codes below U+")[1][:4], 16)
    held = sum(1 for i in range(9000) if 0x4E00 + 2 * i < first)
    said = subprocess.run([PYTHON, "-c", SUMMARY, out], capture_output=True, text=True, check=True).stdout.split("\n")
    s.check(said[:3] == [f"4 {held}", "12 9000", "ots 0"],
            f"the saved font: {said[:3]} (format 4 should hold the {held} codes below U+{first:04X})")
    s.check(8000 <= held < 9000, f"the format 4 subtable holds {held} codes")
