"""Fonts whose table directory or glyph count is damaged: a directory that lists GPOS twice (GDEF's
record tagged GPOS) and a CFF font whose maxp counts fewer glyphs than its outlines hold. Each
opens with a notice naming the damage; the saves keep what other programs read."""

import os
import struct
import subprocess

from fontTools.ttLib import TTFont

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))


def last_record(path, tag):
    """The bytes of the last directory record of tag (the table other programs read)."""
    with open(path, "rb") as f:
        data = f.read()
    table = None
    for i in range(struct.unpack(">H", data[4:6])[0]):
        t, _, off, length = struct.unpack(">4sLLL", data[12 + 16 * i:28 + 16 * i])
        if t == tag.encode("latin-1"):
            table = data[off:off + length]
    return table


def ots_verdict(s, path):
    r = subprocess.run(["ots-sanitize", path, os.path.join(s.tmp, "ots-out.bin")], capture_output=True, text=True)
    return r.returncode == 0, (r.stdout + r.stderr).strip()


@scenario  # noqa: F821 - provided by the runner
def repeated_directory_tag_named(s):
    """dir-gdef-as-gpos.ttf lists GPOS twice: the notice after opening names GPOS and the record
    left out; the font saved as .ttf holds the GPOS of the last record byte for byte, no GDEF, and
    passes ots-sanitize (as the damaged font does). cff-maxp-short.otf, whose maxp counts 7 of its
    10 glyphs, opens naming both counts and saves as .otf with all 10 and maxp counting them."""
    s.start()
    s.activate("hwindow")
    src = os.path.join(FONTS, "fixtures", "dir-gdef-as-gpos.ttf")
    text = s.open_with_notice(os.path.join(FONTS, "fixtures", "dir-gdef-as-gpos.ttf"), "the notice about the table directory")
    s.check(text.startswith("The font's table directory is damaged: it lists GPOS twice.")
            and "GPOS is read from the last of these records (160 bytes at byte 1,496), as other programs read it."
            in text and "The other (30 bytes at byte 1,464) is left out: it is not read, and saving does not write it."
            in text, f"the notice reads {text!r}")
    s.wait_title(lambda t: "Fixture Directory" in t, "the title names the font")
    out = os.path.join(s.tmp, "saved.ttf")
    s.save_as(out)
    ok, said = ots_verdict(s, out)
    s.check(ok, f"ots-sanitize refuses the saved font: {said}")
    saved = TTFont(out)
    s.check("GDEF" not in saved.reader and saved.reader["GPOS"] == last_record(src, "GPOS")
            and saved.reader["GSUB"] == last_record(src, "GSUB"),
            f"the saved font's layout tables: {sorted(t for t in saved.reader.keys() if t[0].isupper())}")

    text = s.open_with_notice(os.path.join(FONTS, "fixtures", "cff-maxp-short.otf"), "the notice about maxp")
    s.check(text.startswith("The font's maxp table is damaged: it counts 7 glyphs where its CFF outlines hold 10.")
            and "All 10 glyphs of the outlines are kept" in text, f"the notice reads {text!r}")
    s.wait_title(lambda t: "Fixture Maxp Short" in t, "the title names the font")
    # the last glyph, past maxp's count, is there to be shown
    s.goto_glyph(9)
    s.shot("last-glyph")
    out = os.path.join(s.tmp, "saved.otf")
    s.save_as(out)
    ok, said = ots_verdict(s, out)
    s.check(ok, f"ots-sanitize refuses the saved font: {said}")
    saved = TTFont(out)
    glyphs = len(saved["CFF "].cff.topDictIndex[0].CharStrings.charStringsIndex)
    s.check(saved["maxp"].numGlyphs == 10 and glyphs == 10 and saved.getGlyphOrder()[-1] == "f_f_i",
            f"the saved font: maxp {saved['maxp'].numGlyphs}, {glyphs} glyphs, {saved.getGlyphOrder()}")
