"""The map window's rows keep their character names: Export vectors names its file after the glyph,
and New glyph after it leaves the code page's rows reading "space", "exclam", ... as before (they
read "uni0020", "uni0021" until the next save); the font saved afterwards keeps every glyph's name
and adds the new glyph's."""

import os

from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
LIBERATION = os.path.join(FONTS, "LiberationSans-Regular.ttf")  # its post table (format 2) names the glyphs
TEXT = "".join(chr(c) for c in range(0x20, 0x7F))


def glyph_order(path):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder())", path)


def map_rows(st):
    """The texts of the rows the map window shows (glyph, character, code and name lines)."""
    lst = next((w for w in st["widgets"] if w["name"] == "hclist"), None)
    return [r["text"] for r in lst.get("rows", [])] if lst else []


def at_top(st):
    rows = map_rows(st)
    return rows if rows and "Unicode: 0020" in rows[0].split("\n") else None


@scenario  # noqa: F821 - provided by the runner
def map_names_after_export_and_new_glyph(s):
    """The code page Latin 1 in the map window, its rows read at the top and at the capital
    letters; Export vectors at A, then Glyph > New glyph: both places read the same names (the
    window draws them again when scrolled), and the saved font names every glyph as before and the
    new glyph apart from them."""
    font = s.small_font(LIBERATION, TEXT)
    names = glyph_order(font)
    s.start()
    s.activate("hwindow")
    s.open_font(font)
    top = s.wait(at_top, "the map window shows the code page from the space")
    s.check("space" in top[0].split("\n") and "exclam" in top[1].split("\n"), f"the first rows read {top[:2]}")
    lst = s.widget("hclist")["rect"]
    x, y = lst["x"] + lst["w"] // 2, lst["y"] + lst["h"] // 2

    def wheel_until(button, pred, what):
        """Turns the wheel over the map window a step at a time, each step waiting for the window
        to draw its rows again, until pred holds for them."""
        for _ in range(60):
            rows = map_rows(s.state())
            if pred(rows):
                return rows
            # the pointer stays where it is (a move to where it already is waits for a motion that
            # never comes)
            s.xdo("click", button)
            s.wait(lambda st: map_rows(st) and map_rows(st) != rows, f"{what}: the map window scrolls")
        s.fail(f"{what}: the map window never showed the rows awaited")

    def scrolled(what, dy):
        """The rows from the capital letters on (past the 32 rows Basic Latin's table would leave
        empty in the buffers), then back at the top: each as the window draws them. The pointer
        goes to the list dy pixels below its middle, a place it is not at already."""
        s.move(x, y + dy)
        down = wheel_until(5, lambda rows: any("Unicode: 0041" in r.split("\n") for r in rows), what)
        back = wheel_until(4, lambda rows: rows and "Unicode: 0020" in rows[0].split("\n"), what)
        return down, back

    down, _ = scrolled("after opening", 0)
    s.shot("map-before")

    s.goto_glyph(names.index("A"))
    svg = os.path.join(s.tmp, "A.svg")
    s.choose("hmGlyph", "hmExport_2510B")
    s.type_into_file_dialog(svg, "the export dialog")
    s.wait_for(lambda: os.path.exists(svg), "the SVG file is written", 30)
    s.wait(lambda st: not s.dialogs(st), "the export finishes")
    s.choose("hmGlyph", "hmNewglyph_2500")
    s.wait(lambda st: st["editor"]["glyph"] == len(names) + 1, "New glyph adds a glyph and shows it")

    down_after, top_after = scrolled("after Export vectors and New glyph", s.px(20))
    s.shot("map-after")
    for what, was, now in (("at the top", top, top_after), ("at the capital letters", down, down_after)):
        differ = [(a.split("\n"), b.split("\n")) for a, b in zip(was, now) if a != b]
        s.check(len(was) == len(now) and not differ, f"the map's rows {what} changed: {differ[:3]}")

    out = os.path.join(s.tmp, "saved.ttf")
    s.save_as(out)
    saved = glyph_order(out)
    s.check(saved[:len(names)] == names and len(saved) == len(names) + 1 and saved[-1] not in names,
            f"the saved font names its glyphs {saved[:5]}... {saved[-3:]} ({len(saved)} glyphs, {len(names)} before)")
