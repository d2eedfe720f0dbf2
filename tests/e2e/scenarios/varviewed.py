"""Glyphs of a variable font only looked at in the Master Outlines window, at the default outline
and at a master, are saved with their variation data as they came."""

import os
import subprocess

from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
INTER = os.path.join(FONTS, "Inter-roman.var.ttf")

# Every glyph's gvar data by glyph name (the bytes between its two offsets, as hex), and how many
# points its masters leave to be inferred.
GVAR_DATA = """f = TTFont(sys.argv[1]); t = f.reader['gvar']
count = int.from_bytes(t[12:14], 'big'); longs = t[15] & 1; data = int.from_bytes(t[16:20], 'big')
def offset(g):
    if longs:
        return data + int.from_bytes(t[20 + 4 * g:24 + 4 * g], 'big')
    return data + 2 * int.from_bytes(t[20 + 2 * g:22 + 2 * g], 'big')
order = f.getGlyphOrder()
unlisted = sum(v.coordinates.count(None) for vs in f['gvar'].variations.values() for v in vs)
print(({order[g]: t[offset(g):offset(g + 1)].hex() for g in range(count)}, unlisted))
"""


def var_rows(s):
    """The rows the Master Outlines window lists, and its row height."""
    w = s.widget("hvarlist", "hvar")
    lines = (w.get("text", "") if w else "").split("\n")
    if not lines or not lines[0].startswith("rowheight="):
        return [], 0
    return lines[1:], int(lines[0].split("=")[1])


@scenario  # noqa: F821 - provided by the runner
def viewed_variable_glyphs_keep_their_variations(s):
    """A small copy of a variable font whose A with ring above leaves points of its masters to be
    inferred (between fractions of a unit), with composites of it: View > Variable font mode, Find
    glyph A with ring above, Page Down through the composites, a master row chosen, Page Down
    again at that master. Nothing is marked changed and no message comes; saved as, every glyph's
    gvar data is byte for byte the source's (the points left to be inferred stay so) and the font
    passes ots-sanitize."""
    s.start()
    s.activate("hwindow")
    font = s.small_font(INTER, "\u00c5\u01fa\u0100\u0102\u00ae\u00a9\u2117")
    order = font_query("print(TTFont(sys.argv[1]).getGlyphOrder())", font)
    source, unlisted = font_query(GVAR_DATA, font)
    s.check(unlisted > 0, "the small font's masters leave no point to be inferred")
    first = order.index("uni00C5")
    s.check(first + 6 < len(order), f"the small font's glyph order: {order}")
    s.open_font(font)

    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.goto_glyph(first)
    s.reached_untouched(first, "Find glyph")
    s.wait(lambda st: len(var_rows(s)[0]) == 3, "the window lists the default outline and two masters")
    s.shot("found")
    s.activate("hwindow")
    for k in (1, 2, 3):
        s.key("Next")
        s.reached_untouched(first + k, f"Page Down {k}")
    s.shot("paged-down")

    # the second master's row
    rows, height = var_rows(s)
    s.check(len(rows) == 3 and height > 0, f"the Master Outlines window lists {rows}")
    box = s.widget("hvarlist", "hvar")
    s.click(box["rect"]["x"] + 20, box["rect"]["y"] + 2 * height + height // 2)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"], "a master row is selected")
    s.check_untouched(s.wait_settled(), "the master row")
    s.shot("master-row")
    s.activate("hwindow")
    for k in (4, 5, 6):
        s.key("Next")
        s.reached_untouched(first + k, f"Page Down {k} at the master")
    s.key("Prior")
    s.reached_untouched(first + 5, "Page Up at the master")
    s.shot("paged-at-master")
    s.check_untouched(s.wait_settled(), "at the end")

    out = os.path.join(s.tmp, "viewed.ttf")
    s.save_as(out)
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
    saved, saved_unlisted = font_query(GVAR_DATA, out)
    changed = sorted(n for n in source if saved.get(n) != source[n])
    s.check(not changed, f"the saved gvar data of {changed} differ from the source's")
    s.check(saved_unlisted == unlisted, f"the saved font leaves {saved_unlisted} points to be inferred, "
            f"the source {unlisted}")
