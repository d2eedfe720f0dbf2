"""A small screen scaled by 1.25 (1366x768, as many laptops): a main window size stored on a larger
screen opens within this one with its status bar in sight, and the floating windows keep off the
canvas wherever the screen has room for them beside the main window."""

import configparser
import os

from zelkdriver import limit

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")
SCREEN = (1366, 768)
SCALE = 1.25
FLOATING = ("htoolbox", "hcmapwnd", "PreviewPanel", "hkern", "hvalidate", "hlayers", "hvar")


def settings_file(s):
    return os.path.join(s.home, ".config", "Zelk", "Zelk.ini")


def store_preferences(s, values):
    """The preferences file of the session's home, as a run on a larger screen left it."""
    os.makedirs(os.path.dirname(settings_file(s)), exist_ok=True)
    with open(settings_file(s), "w") as f:
        f.write("[General]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))


def rect(r):
    return r["x"], r["y"], r["x"] + r["w"], r["y"] + r["h"]


def grown(r, n):
    x0, y0, x1, y1 = r
    return x0 - n, y0 - n, x1 + n, y1 + n


def meets(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def has_room(size, blocked):
    """Whether the screen has a place for a frame of `size` (w, h) clear of every rectangle of
    `blocked` (x0, y0, x1, y1): a free place, if any, can be pushed against the screen's edges or
    theirs."""
    w, h = size
    xs = {0, SCREEN[0] - w} | {b[0] - w for b in blocked} | {b[2] for b in blocked}
    ys = {0, SCREEN[1] - h} | {b[1] - h for b in blocked} | {b[3] for b in blocked}
    for x in xs:
        for y in ys:
            if 0 <= x <= SCREEN[0] - w and 0 <= y <= SCREEN[1] - h and \
                    not any(meets((x, y, x + w, y + h), b) for b in blocked):
                return True
    return False


def layout_faults(st):
    """What is wrong with the windows the program shows: the main window or its status bar past
    the screen, a floating window over the canvas while the screen has room for it beside the main
    window and the other floating windows. Also the names of the windows that had such room."""
    faults, roomy = [], []
    main = next(w for w in st["windows"] if w["name"] == "hwindow")
    mf = rect(main["frame"])
    if not (mf[0] >= 0 and mf[1] >= 0 and mf[2] <= SCREEN[0] and mf[3] <= SCREEN[1]):
        faults.append(f"the main window {main['frame']} reaches past the {SCREEN[0]}x{SCREEN[1]} screen")
    bar = next((w for w in st["widgets"] if w["name"] == "hStatusBar"), None)
    if bar is None or rect(bar["rect"])[3] > SCREEN[1] or rect(bar["rect"])[3] > mf[3]:
        faults.append(f"the status bar is out of sight: {bar and bar['rect']}")
    canvas = grown(rect(st["editor"]["canvas"]), -2)  # rounding at the fractional scale
    shown = [w for w in st["windows"] if w["name"] in FLOATING]
    for w in shown:
        f = rect(w["frame"])
        # beside the main window the program keeps a gap of a few pixels; the others' frames are
        # rounded to whole screen pixels
        blocked = [grown(mf, 8)] + [grown(rect(o["frame"]), 2) for o in shown if o is not w]
        if has_room((f[2] - f[0], f[3] - f[1]), blocked):
            roomy.append(w["name"])
            if meets(f, canvas):
                faults.append(f"{w['name']} {w['frame']} lies over the canvas {st['editor']['canvas']} "
                              "although the screen has room for it beside the main window")
    return faults, roomy


def check_layout(s, names, what):
    """Waits until the windows `names` are shown and placed and the layout has no fault."""
    for n in names:
        s.placed(n, f"{what}: {n} shown and placed")
    last = {}

    def sound():
        st = s.read_state()
        framed = all(w["frame"]["y"] + 10 < w["client"]["y"] for w in st["windows"] if w["name"] in FLOATING)
        last["faults"], last["roomy"] = layout_faults(st)
        return framed and not last["faults"]
    if not s._until(sound, limit()):
        s.fail(f"{what}: " + ("; ".join(last.get("faults", [])) or "a floating window's frame is not known"))
    return last["roomy"]


def check_preview_labels(s):
    """The waterfall's size labels stand apart, the chosen size among them."""
    def apart(st):
        w = next((w for w in st["windows"] if w["name"] == "PreviewPanel"), None)
        labels = (w or {}).get("probe", {}).get("labels", [])
        if len(labels) < 3:
            return None
        for i, a in enumerate(labels):
            for b in labels[i + 1:]:
                if a["x"] < b["x"] + b["w"] and b["x"] < a["x"] + a["w"]:
                    s.fail(f"the preview's size labels {a['text']!r} and {b['text']!r} run together: {labels}")
        return labels
    return s.wait(apart, "the glyph preview labels its sizes")


def run_with(s, stored, room_expected):
    """Zelk started with `stored` as the preferences of an earlier run on a larger screen: the main
    window fits the screen, the floating windows it opens keep off the canvas where the screen has
    room for them; the stored size is still stored after the run."""
    store_preferences(s, stored)
    if s.display is None:
        s.start(screen=SCREEN, scale=SCALE)
    else:
        s.start_zelk()
    s.check(abs(s.read_state().get("scale", 1.0) - SCALE) < 1e-6, f"the program runs at a scale of {SCALE}")
    tag = f"{stored['Winwidth']}x{stored['Winheight']}"
    s.placed("hwindow", "the main window is shown and placed")
    s.activate("hwindow")
    s.open_font(DEJAVU)
    mapped = stored.get("Mapping", "1") != "0"
    shown = ("htoolbox", "hcmapwnd") if mapped else ("htoolbox",)
    roomy = set(check_layout(s, ("hwindow",) + shown, f"{tag}: with the font open"))
    s.shot(f"{tag}-font-open")

    s.choose("hmView", "hmGlyphPreview_1510")
    roomy |= set(check_layout(s, ("PreviewPanel",) + shown, f"{tag}: the glyph preview opened"))
    check_preview_labels(s)
    s.shot(f"{tag}-preview")

    s.activate("hwindow")
    s.choose("hmView", "hmKern_1501")
    roomy |= set(check_layout(s, ("hkern", "PreviewPanel") + shown[1:], f"{tag}: kerning mode"))
    s.shot(f"{tag}-kerning")
    s.activate("hwindow")
    s.choose("hmView", "hmKern_1501")
    s.wait(lambda st: not any(w["name"] == "hkern" for w in st["windows"]), "kerning mode ends")

    s.activate("hwindow")
    s.choose("hmView", "hmValidate_1522")
    roomy |= set(check_layout(s, ("hvalidate", "PreviewPanel") + shown, f"{tag}: glyph validation"))
    s.shot(f"{tag}-validation")
    # the check above was not idle: these windows had room beside the main window and took it
    s.check(set(room_expected) <= roomy, f"{tag}: {sorted(room_expected)} have room beside the main window "
                                         f"on this screen; found room for {sorted(roomy)}")
    s.activate("hwindow")
    s.choose("hmView", "hmValidate_1522")
    s.wait(lambda st: not any(w["name"] == "hvalidate" for w in st["windows"]), "glyph validation ends")
    s.activate("hwindow")
    s.key("ctrl+q")
    s.quit_program()
    kept = configparser.ConfigParser()
    kept.read(settings_file(s))
    size = {k: kept["General"].get(k) for k in ("Winwidth", "Winheight")}
    s.shot(f"{tag}-after")
    s.check(size == {k: stored[k] for k in size}, f"{tag}: the size stored on the larger screen is kept: {size}")


@scenario  # noqa: F821 - provided by the runner
def small_scaled_screen(s):
    """Sizes stored on a larger screen, started on 1366x768 at a scale of 1.25: the default size of a
    larger screen (too tall here, and too wide to leave room beside it for any floating window:
    they lie on the canvas clear of each other), then a narrower and taller one without the map
    window, which leaves room beside it for the palette and the validation window."""
    run_with(s, {"Winwidth": "835", "Winheight": "620"}, ())
    run_with(s, {"Winwidth": "700", "Winheight": "900", "Mapping": "0"}, ("htoolbox", "hvalidate"))
