"""A font whose file ends one byte within its last table (GSUB) and two of whose TrueType glyphs
cannot be read (V's loca entry two bytes into its header, f's flags repeating past its last point):
it opens with one notice naming the table and both glyphs, the glyphs show empty, and the save
names them again and writes a font other programs read whole."""

import logging
import os
import subprocess

from fontTools.ttLib import TTFont

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))


@scenario  # noqa: F821 - provided by the runner
def damaged_glyphs_and_cut_table_named(s):
    """glyf-damage-all.ttf through File > Open: the notice names GSUB (the file ends 1 byte before
    its end) and the glyphs 'V' (3) and 'f' (4); V shows no points. Save as .ttf: a notice titled
    "Attention" names both glyphs as written empty; the saved font passes ots-sanitize, fontTools
    reads every glyph of it, V and f are empty, A keeps its outline and GSUB is left out."""
    s.start()
    s.activate("hwindow")
    text = s.open_with_notice(os.path.join(FONTS, "fixtures", "glyf-damage-all.ttf"), "the notice about the damage")
    s.check(text.startswith("The font's file is cut short: it ends before the end of a table.")
            and "GSUB: 80 bytes at byte 1,656; the file ends 1 byte before its end" in text
            and "The font's TrueType outlines (glyf table) are damaged: the data of 2 glyphs cannot be read." in text
            and "Glyph 'V' (3): its 20 contour end points run past the end of its data" in text
            and "Glyph 'f' (4): the flags or coordinates of its 4 points run past the end of its data" in text,
            f"the notice reads {text!r}")
    s.wait_title(lambda t: "Fixture Directory" in t, "the title names the font")
    st = s.goto_glyph(3)
    s.check(not st["editor"].get("points"), f"glyph V shows points: {st['editor'].get('points')}")
    s.shot("glyph-V")
    st = s.goto_glyph(2)
    s.check(len(st["editor"].get("points") or []) > 0, "glyph A shows no points")

    out = os.path.join(s.tmp, "saved.ttf")
    s.start_save_as(out)
    box = s.wait_dialog("the notice about the glyphs written empty", name="messageBox")
    said = box.get("text", "")
    s.shot("save-notice")
    s.check(box["title"] == "Attention", f"the notice after the save is titled {box['title']!r}")
    s.check(said.startswith("Saved with 2 glyphs written empty: their data could not be read when the font was opened")
            and "Glyph 'V' (3): " in said and "Glyph 'f' (4): " in said, f"the notice after the save reads {said!r}")
    s.answer_box("OK", "the notice about the glyphs written empty")
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    s.wait_for(lambda: os.path.exists(out), f"{out} is written")

    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out.bin")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize refuses the saved font: {(r.stdout + r.stderr).strip()}")
    logging.disable(logging.CRITICAL)
    saved = TTFont(out)
    glyf = saved["glyf"]
    points = {}
    for name in saved.getGlyphOrder():
        g = glyf[name]
        points[name] = len(g.getCoordinates(glyf)[0]) if g.numberOfContours > 0 else 0
    s.check(points["V"] == 0 and points["f"] == 0 and points["A"] > 0 and "GSUB" not in saved.reader,
            f"the saved font: points {points}, tables {sorted(saved.reader.keys())}")
