"""Captions read in full: a short error message's title, the full-font preview options' check
boxes, and every label, check box, radio button and button of the windows on the way."""

import os
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")


def no_cut_captions(s, what):
    """No caption of a window shown is cut by its widget or the widgets around it (the program
    says where each caption lies in its widget and which part of the widget is shown)."""
    cut = s.wait_settled().get("cut", [])
    s.check(not cut, f"{what}: captions cut: " + "; ".join(
        f"{c['window']}/{c['name'] or c['class']} '{c['text']}' at {c['needs']}, shown {c['shown']}" for c in cut))


def frame_extents(s, winid):
    """The window manager's frame around an X window (left, right, top, bottom), from its
    _NET_FRAME_EXTENTS; None before it is framed."""
    r = subprocess.run(["xprop", "-id", str(winid), "_NET_FRAME_EXTENTS"], env=s.env, capture_output=True, text=True)
    vals = r.stdout.split("=", 1)[-1].replace(",", " ").split() if "=" in r.stdout else []
    return tuple(int(v) for v in vals) if len(vals) == 4 else None


def title_blobs(s, band):
    """The letters (and dots) of a title as the window manager draws it in the title bar `band`:
    the heights of the runs of columns with the title's light ink, between the window's icon and
    the first of its buttons (outlined in a dark colour)."""
    rows = s.grab(band)
    h = band["h"]
    left = h + 4  # the window's icon, about as wide as the bar is high
    dark = [x for x in range(left, band["w"]) if any(rows[y][x][0] < 100 and rows[y][x][2] < 170
                                                      for y in range(h // 4, 3 * h // 4))]
    right = dark[0] if dark else band["w"]
    heights, run = [], []
    for x in range(left, right + 1):
        ink = [y for y in range(h) if x < right and min(rows[y][x]) > 215]
        if ink:
            run += ink
        elif run:
            heights.append(max(run) - min(run) + 1)
            run = []
    return heights


def title_in_full(s, name):
    """The window manager draws the title of window `name`, a title of letters only, in full: no
    ellipsis, whose dots are blobs of ink far lower than the letters."""
    w = s.window(name)
    s.wait_for(lambda: (frame_extents(s, w["winid"]) or (0, 0, 0, 0))[2] > 10, f"the window manager frames {name}")
    left, right, top, _ = frame_extents(s, w["winid"])
    x, y = s.window_origin(w["winid"])
    band = {"x": x - left, "y": y - top + 2, "w": w["client"]["w"] + left + right, "h": top - 4}
    heights = []

    def drawn():
        heights[:] = title_blobs(s, band)
        return bool(heights)
    s.wait_for(drawn, f"the title bar of {name} shows its title")
    s.check(heights and min(heights) * 3 > max(heights),
            f"the title '{w['title']}' is shortened in its title bar {band}: ink heights {heights}")


@scenario  # noqa: F821 - provided by the runner
def captions_read_in_full(s):
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    no_cut_captions(s, "the main window, the palette and the map")

    # Find glyph with an index past the last glyph: "Out of range" in a box titled "Error"
    s.activate("hwindow")
    s.key("ctrl+f")
    s.wait_dialog("Find glyph opens")
    no_cut_captions(s, "Find glyph")
    s.type("99999")
    s.key("Return")
    box = s.wait_dialog("the error message appears", name="messageBox")
    s.check(box.get("text") == "Out of range", f"the message reads {box.get('text')!r}")
    s.shot("out-of-range")
    title_in_full(s, "messageBox")
    no_cut_captions(s, "the error message")
    s.click_button("OK", "messageBox")
    s.wait_no_dialog("the message closes")

    # the full-font preview's options, both tabs
    s.activate("hwindow")
    s.choose("hmFont", "hmFFpreview_970")
    s.wait_dialog("the full-font preview opens", name="ffpreview")
    no_cut_captions(s, "the full-font preview")
    s.click_button("boptions", "ffpreview")
    s.wait_dialog("the preview options open", name="dlg_ffpreview")
    no_cut_captions(s, "the options' All glyphs mode tab")
    tabs = s.widget("D_FFmode", "dlg_ffpreview")["rect"]
    s.click(tabs["x"] + s.px(170), tabs["y"] + s.px(10))
    s.wait(lambda st: any(w["name"] == "D_Hideunmapped" for w in st["widgets"]), "the Paragraph mode tab shows")
    s.shot("paragraph-mode")
    no_cut_captions(s, "the options' Paragraph mode tab")
    s.click_button("OK", "dlg_ffpreview")
    s.wait(lambda st: not any(w["name"] == "dlg_ffpreview" for w in st["windows"]), "the options close")
    s.key("Escape")
    s.wait_no_dialog("the preview closes")
