"""Floating windows beside each other: each one shown (opened, or back after a mode that hid it)
lies clear of the others where the screen has room, and the palette's tools take clicks after
kerning mode."""

import os

from zelkdriver import limit

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
COLR = os.path.join(FONTS, "colr-v0.ttf")
# the modes of the View menu that show a window of their own
MODES = (("hmValidate_1522", "hvalidate"), ("hmColour_1520", "hlayers"), ("hmVariable_1524", "hvar"))
FLOATING = ("htoolbox", "hcmapwnd", "PreviewPanel", "hkern", "hvalidate", "hlayers", "hvar")


def floating(st):
    return [w for w in st["windows"] if w["name"] in FLOATING]


def overlaps(st):
    """The pairs of floating windows whose frames share pixels."""
    ws = floating(st)
    out = []
    for i, a in enumerate(ws):
        for b in ws[i + 1:]:
            f, g = a["frame"], b["frame"]
            if (f["x"] < g["x"] + g["w"] and g["x"] < f["x"] + f["w"] and
                    f["y"] < g["y"] + g["h"] and g["y"] < f["y"] + f["h"]):
                out.append(f"{a['name']} {f} and {b['name']} {g}")
    return out


def settled_apart(s, names, what):
    """Waits until the windows `names` are shown, placed and clear of every other floating window."""
    for n in names:
        s.placed(n, f"{n} shown and placed")
    last = []

    def apart():
        st = s.read_state()
        framed = all(w["frame"]["y"] + 10 < w["client"]["y"] for w in floating(st))
        last[:] = overlaps(st)
        return framed and not last
    if not s._until(apart, limit()):
        s.fail(f"{what}: floating windows overlap: {'; '.join(last)}" if last else f"{what}: a frame is not known")


@scenario  # noqa: F821 - provided by the runner
def floating_windows_stay_clear(s):
    """Kerning mode hides the palette; the glyph preview opened meanwhile lies clear of the map and
    the kerning window, and when kerning mode ends the palette comes back clear of the preview,
    where a click on a tool chooses it."""
    s.start()
    s.activate("hwindow")
    s.open_font(COLR)
    settled_apart(s, ("htoolbox", "hcmapwnd"), "with the font open")

    s.choose("hmView", "hmKern_1501")
    s.placed("hkern", "the kerning window opens")
    s.wait(lambda st: not any(w["name"] == "htoolbox" for w in st["windows"]), "kerning mode hides the palette")
    settled_apart(s, ("hkern", "hcmapwnd"), "kerning mode")
    s.activate("hwindow")
    s.choose("hmView", "hmGlyphPreview_1510")
    settled_apart(s, ("PreviewPanel", "hkern", "hcmapwnd"), "the glyph preview opened in kerning mode")
    s.shot("preview-in-kerning-mode")

    s.activate("hwindow")
    s.choose("hmView", "hmKern_1501")
    s.wait(lambda st: not any(w["name"] == "hkern" for w in st["windows"]), "kerning mode ends")
    settled_apart(s, ("htoolbox", "PreviewPanel", "hcmapwnd"), "the palette back after kerning mode")
    s.shot("palette-back")
    click_a_tool(s)

    # each mode's window opens clear of the palette, the map and the preview
    for item, name in MODES:
        s.activate("hwindow")
        s.choose("hmView", item)
        settled_apart(s, (name, "PreviewPanel", "hcmapwnd"), f"the window of {item}")
        s.shot(name)
        s.activate("hwindow")
        s.choose("hmView", item)
        s.wait(lambda st: not any(w["name"] == name for w in st["windows"]), f"{item} ends")
    settled_apart(s, ("htoolbox", "PreviewPanel", "hcmapwnd"), "after the modes")
    click_a_tool(s)


def click_a_tool(s):
    """A click on a tool of the palette that is not the current one chooses it."""
    tools = [w for w in s.read_state()["widgets"] if w["window"] == "htoolbox" and w["class"] == "QToolButton"
             and w.get("checked") is not None and w["name"]]
    s.check(len(tools) >= 4, f"the palette shows its tools: {[t['name'] for t in tools]}")
    for t in tools:
        if t["checked"] or t["name"] == "ToolTouchup":
            continue
        r = t["rect"]
        s.click(r["x"] + r["w"] // 2, r["y"] + r["h"] // 2)
        s.wait(lambda st: s.widget(t["name"], "htoolbox")["checked"], f"a click chooses the palette's {t['name']}")
        break
