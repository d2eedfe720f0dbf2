"""Fonts whose names an unedited save keeps, or changes with a word: the notice after opening lists
the glyphs renamed and why (repeated, too long, empty), and Save as writes those names and every
name record as it came."""

import os
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
COMPARE = os.path.normpath(os.path.join(FONTS, "..", "fontio", "names_compare.py"))


@scenario  # noqa: F821 - provided by the runner
def renamed_glyphs_named_after_opening(s):
    """File > Open of a font whose post table repeats glyph names (a, c. and .notdef again), names
    glyph 0 'nonmarkingreturn' and holds names of 70 characters: the notice after opening says seven
    glyphs are renamed, why, and lists them with their new names (no double dot); Save as .ttf then
    writes those names, and every name record of the source (two of spaces alone) comes back. Then
    File > Open of a font whose post table gives five glyphs empty names: the notice lists them with
    the names they take (their characters' names, 'glyph' and their numbers, never a name another
    glyph has), and Save as writes those names; the program takes input afterwards."""
    font = os.path.join(FONTS, "fixtures", "glyph-names.ttf")
    s.start()
    s.activate("hwindow")
    s.choose("hmFile", "hmOpen_1001")
    s.wait_dialog("the file dialog opens")
    s.type_into_file_dialog(font)
    box = s.wait_dialog("the notice about the renamed glyphs", name="messageBox")
    text = box.get("text", "")
    s.shot("notice")
    s.check(text.startswith("The font's glyph names (post table) had to change: 7 glyphs are renamed")
            and "Glyph 2: 'a' is glyph 1's name; now 'a.2'" in text
            and "Glyph 0: 'nonmarkingreturn' is now '.notdef'" in text
            and "Glyph 8: 'c.' is glyph 7's name; now 'c.8'" in text
            and "which cut to 63 is glyph 4's name; now '" + "k" * 49 + ".5'" in text
            and ".." not in text.replace("...", ""), f"the notice reads {text!r}")
    s.answer_box("OK", "the notice")
    s.wait(lambda st: st["editor"]["fopen"] and not s.dialogs(st)
           and not any(w["name"] == "progressWindow" for w in st["windows"]), "the font is open")
    s.wait_title(lambda t: "Fixture Glyph Names" in t, "the title names the font")
    out = os.path.join(s.tmp, "names.ttf")
    s.save_as(out)
    r = subprocess.run(["/usr/bin/python3", COMPARE, font, out], capture_output=True, text=True)
    s.check(r.returncode == 0 and "name records: 16 in the source, 16 in the saved font, 0 differ" in r.stdout
            and "glyph 2: 'a' -> 'a.2'" in r.stdout and "glyph 8: 'c.' -> 'c.8'" in r.stdout
            and "glyph names: 10 glyphs, 7 renamed, the saved names unique: yes" in r.stdout,
            f"the saved font's names: {r.stdout}{r.stderr}")
    # glyphs the post table gives empty names (as NanumSquareRound's unmapped glyphs have)
    empty = os.path.join(FONTS, "fixtures", "glyph-names-empty.ttf")
    text = s.open_with_notice(empty, "the notice about the glyphs with empty names")
    s.check(text.startswith("The font's glyph names (post table) had to change: 5 glyphs are renamed")
            and "5 glyphs have empty names: each is named after its character" in text
            and "Glyph 3: an empty name; now 'glyph3'" in text
            and "Glyph 4: an empty name; now 'C.4'" in text
            and "Glyph 8: an empty name; now 'uni1F600'" in text, f"the notice reads {text!r}")
    s.wait_title(lambda t: "Fixture Glyph Names" in t, "the title names the font")
    out = os.path.join(s.tmp, "empty.ttf")
    s.save_as(out)
    r = subprocess.run(["/usr/bin/python3", COMPARE, empty, out], capture_output=True, text=True)
    s.check(r.returncode == 0 and "glyph 3: '' -> 'glyph3'" in r.stdout and "glyph 4: '' -> 'C.4'" in r.stdout
            and "glyph names: 9 glyphs, 5 renamed, the saved names unique: yes" in r.stdout,
            f"the saved font's names: {r.stdout}{r.stderr}")
    s.open_menu("hmFile")
    s.shot("file-menu")
    s.close_menus()
