"""The full-font preview in grid mode: it opens on the font's glyphs grouped by Unicode block,
scrolls to the end through its scroll bar, and a double click on a cell closes it and opens that
glyph on the canvas."""

import os

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts")
DEJAVU = os.path.normpath(os.path.join(FONTS, "DejaVuSans.ttf"))


def panel_cells(s, st=None):
    """The grid cells the preview drew, in screen coordinates: (x, y, w, h, glyph). The preview
    gives them in its own pixels, which the interface's scale makes screen pixels."""
    st = st or s.read_state()
    panel = next((w for w in st["widgets"] if w["name"] == "hffpreviewpanel" and w["window"] == "ffpreview"), None)
    if not panel or "probe" not in panel:
        return []
    r, k = panel["rect"], st.get("scale", 1.0)
    cells = [(r["x"] + round(x * k), r["y"] + round(y * k), round((x + w) * k) - round(x * k),
              round((y + h) * k) - round(y * k), g) for x, y, w, h, g in panel["probe"]["cells"]]
    return [c for c in cells if r["y"] <= c[1] and c[1] + c[3] <= r["y"] + r["h"]]


def ink_in(s, rect):
    """Dark pixels inside a screen rectangle."""
    data = s.grab_bytes(rect)
    return sum(1 for i in range(0, len(data), 3) if data[i] + data[i + 1] + data[i + 2] < 300)


@scenario  # noqa: F821 - provided by the runner
def fullfont_grid(s):
    """Font > Full-font preview shows every glyph of DejaVu Sans in a grid; dragging the scroll
    bar to its end shows the last cells; a double click on one of them closes the window and the
    canvas draws that glyph."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.choose("hmFont", "hmFFpreview_970")
    d = s.wait_dialog("the full-font preview opens", name="ffpreview")
    s.check(d["title"] == "Full-font preview", f"unexpected title {d['title']!r}")
    s.check(s.on_screen(d), f"the preview is not on screen: {d['frame']}")
    s.wait(lambda st: len(panel_cells(s, st)) > 20, "the grid's first cells are drawn")
    first = panel_cells(s)
    s.wait_for(lambda: ink_in(s, {"x": first[0][0], "y": first[0][1], "w": first[0][2] * 8, "h": first[0][3]}) > 50,
               "the first row of glyphs shows on the screen")
    s.shot("grid-top")

    bar = s.widget("hffpreviewScroll", "ffpreview")
    s.check(bar["maximum"] > 10000, f"the scroll range of a 6,000-glyph grid is too short: {bar['maximum']}")
    # drag the thumb from the top of the bar to below its bottom end
    r = bar["rect"]
    s.drag(r["x"] + r["w"] // 2, r["y"] + 20, r["x"] + r["w"] // 2, r["y"] + r["h"] + 60, steps=12)
    s.wait(lambda st: (lambda b: b and b["value"] == b["maximum"])(
        next((w for w in st["widgets"] if w["name"] == "hffpreviewScroll"), None)),
        "the scroll bar reaches its end")
    s.wait(lambda st: (lambda p: p and p["probe"]["yscroll"] == bar["maximum"])(
        next((w for w in st["widgets"] if w["name"] == "hffpreviewpanel"), None)),
        "the grid is laid out at the end of the scroll range")
    cells = s.wait(lambda st: panel_cells(s, st) or None, "the last cells are drawn")
    s.shot("grid-end")
    # the last glyphs of the font are the unmapped ones: the highest glyph ids, drawn last
    last = max(cells, key=lambda c: (c[1], c[0]))
    s.check(last[4] > 5000, f"the last cell holds glyph {last[4]}, not one of the font's last glyphs")
    target = next(c for c in reversed(cells) if c[4] != 0 and ink_in(s, {"x": c[0] + 2, "y": c[1] + 2,
                                                                         "w": c[2] - 4, "h": c[3] - 20}) > 20)
    x, y, w, h, glyph = target
    s.click(x + w // 2, y + h // 3, double=True)
    s.wait_no_dialog("the double click closes the preview")
    st = s.wait(lambda st: st if st["editor"]["glyph"] == glyph + 1 else None,
                f"glyph {glyph} becomes the edited glyph")
    s.wait(lambda st: st["status"][1].startswith(f"Glyph #: {glyph}"), "the status bar names the glyph")
    points = [p for p in st["editor"]["points"] if p["on"]]
    s.check(len(points) >= 3, f"glyph {glyph} has too few points to see: {points}")
    s.wait_for(lambda: s.ink_fraction(points, st["editor"]["canvas"])[0] >= 0.9,
               "the canvas draws the double-clicked glyph")
    s.shot("glyph-opened")
