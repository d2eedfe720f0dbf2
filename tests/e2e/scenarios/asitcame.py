"""A glyph whose outline ends as it came is stored as it came, and a dialog cancelled writes
nothing: a Line-tool click beside DejaVu Sans o adds a contour of its own that storing drops;
after another glyph is shown, neither the glyph nor the font is marked, Save as writes o's glyf
record (its 74 bytes of instructions with it) as the source holds it and Close asks nothing.
Global > Run Action... opened and cancelled in a monospaced font leaves what the font holds as it
was and marks nothing."""

import os
import shutil

from outline_places import press_drag
from outline_places import tool as palette_tool
from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
MONO = os.path.join(FONTS, "fixtures", "mono-widths.ttf")

# Glyph sys.argv[2]'s glyf record as the font stores it (hex, the padding after it left out) and
# its instruction count.
GLYF_RECORD = (
    "f = TTFont(sys.argv[1]); name = sys.argv[2]\n"
    "raw = f['glyf'].glyphs[name].data.rstrip(b'\\0')\n"
    "print([raw.hex(), len(f['glyf'][name].program.getBytecode())])\n")


def marks(st):
    e = st["editor"]
    return e["undos"], e["glyphchanged"], e["fontedited"]


def contours(st):
    return {p["c"] for p in st["editor"]["points"]}


def glyph_index(path, name):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder())", path).index(name)


@scenario  # noqa: F821 - provided by the runner
def dropped_contour_and_cancelled_run_leave_the_font_as_it_came(s):
    """DejaVu Sans o: a Line-tool click on the free canvas right of the glyph, n shown, Save as,
    Close; then a monospaced font: Run Action opened and cancelled at A, Close."""
    source = os.path.join(s.tmp, "DejaVuSans.ttf")
    shutil.copyfile(DEJAVU, source)
    o, n = glyph_index(source, "o"), glyph_index(source, "n")
    s.start()
    s.activate("hwindow")
    s.open_font(source)
    st = s.goto_glyph(o)
    shown = contours(st)

    # a Line-tool click beside the glyph, away from every point
    palette_tool(s, "ToolLine")
    st = s.wait_settled()
    free = s.free_canvas(st)
    right = max(p["sx"] for p in st["editor"]["points"])
    x, y = min(right + 60, free["x"] + free["w"] - 20), free["y"] + free["h"] // 2
    s.check(x > right + 20, "the canvas leaves room right of the glyph")
    before = s.inputs(st)
    press_drag(s, [(x, y)])
    s.wait_input(before, 2, "the Line tool's press and release")
    st = s.wait(lambda st: st if len(contours(st)) > len(shown) else None, "the click adds a contour")
    s.shot("line-click")
    palette_tool(s, "ToolSelect")

    # another glyph: o is left as it came
    st = s.goto_glyph(n)
    st = s.wait_settled()
    s.check(marks(st) == (0, False, False),
            f"after leaving o (undo steps, glyph changed, font edited) are {marks(st)}")
    out = os.path.join(s.tmp, "saved.ttf")
    s.save_as(out)
    src, saved = font_query(GLYF_RECORD, source, "o"), font_query(GLYF_RECORD, out, "o")
    s.check(src[1] == 74, f"the source's o holds {src[1]} bytes of instructions")
    s.check(saved == src, f"o saved as {len(saved[0]) // 2} bytes with {saved[1]} bytes of instructions, "
            f"the source {len(src[0]) // 2} with {src[1]}")
    s.close_font()

    # Run Action opened and cancelled in a monospaced font
    mono = os.path.join(s.tmp, "mono-widths.ttf")
    shutil.copyfile(MONO, mono)
    s.open_font(mono)
    st = s.goto_glyph(glyph_index(mono, "A"))
    held = s.holds("what the monospaced font holds at A")
    s.choose("hmGlobal", "hmRun_4304")
    s.wait_dialog("Run Action opens", name="Form_run")
    s.shot("run-action")
    s.click_button("IDCancel", "Form_run")
    s.wait_no_dialog("Run Action closes")
    st = s.wait_settled()
    now = s.holds("what the monospaced font holds after Run Action is cancelled")
    changed = [k for k in ("font", "glyphs", "points", "glyphpoints", "masters") if now.get(k) != held.get(k)]
    s.check(not changed, f"Run Action cancelled changed {changed}")
    s.check(marks(st) == (0, False, False),
            f"after Run Action cancelled (undo steps, glyph changed, font edited) are {marks(st)}")
    s.close_font()
