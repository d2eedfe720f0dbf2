"""Fonts with damage the program reads past, naming it: a variable font one of whose glyphs has
unreadable variation data, and a font whose hmtx and loca tables end within their last entries."""

import os

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))


@scenario  # noqa: F821 - provided by the runner
def damaged_gvar_and_short_tables(s):
    """A variable font whose glyph A has a gvar data offset into the next glyph's data opens with a
    notice naming A, and stays variable: the variation window lists its eight named instances. A
    font whose hmtx lacks its last side bearing and whose loca lacks its last entry opens with a
    notice naming both tables and the glyph; the program takes input afterwards."""
    s.start()
    s.activate("hwindow")
    text = s.open_with_notice(os.path.join(FONTS, "fixtures", "gvar-into-other.ttf"), "the notice about the glyph variations")
    s.check(text.startswith("The font's glyph variations (gvar table) are damaged: one glyph's variations could "
                            "not be read.") and "Glyph 'A' (2): its data would end at byte" in text
            and "the axes and the named instances are kept." in text, f"the notice reads {text!r}")
    # still variable: the named instances are all listed
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.click_button("hvaroptions", "hvar")
    pop = s.wait(lambda st: s._popup_of(st, "hmvaroptions"), "the options menu opens")
    s.click_rect(next(i for i in pop["items"] if i["name"] == "hmInstance_302")["rect"])
    s.wait_dialog("the named instances open", name="Form_varinstance")
    rows = s.wait(lambda st: [r["text"] for r in (s.widget("d_list", "Form_varinstance") or {}).get("rows", [])] or None,
                  "the named instances are listed")
    s.check(len(rows) == 8 and "Thin" in rows and "Bold Italic" in rows, f"the named instances listed: {rows}")
    s.shot("instances")
    s.click_button("IDOk", "Form_varinstance")
    s.wait_no_dialog("the named instances close")

    text = s.open_with_notice(os.path.join(FONTS, "fixtures", "short-hmtx-loca.ttf"), "the notice about the short tables")
    s.check("hmtx is 2 bytes short: the left side bearing of the last glyph, 'B' (3), was taken as 0." in text
            and "loca is 4 bytes short: the last glyph, 'B' (3), was taken to end where the glyf table ends."
            in text, f"the notice reads {text!r}")
    s.wait_title(lambda t: "Fixture Short Tables" in t, "the title names the font")
    s.open_menu("hmFile")
    s.shot("file-menu")
    s.close_menus()
