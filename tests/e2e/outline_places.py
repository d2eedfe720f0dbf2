"""Helpers of the scenarios that drag points of TrueType glyphs: the contours as the canvas shows
them and as the saved font stores them, the nodes view, and ots-sanitize's verdict."""

import os
import subprocess

from zelkdriver import font_query


def ots_clean(s, path):
    """ots-sanitize passes the font without a message."""
    r = subprocess.run(["ots-sanitize", path, path + ".ots"], capture_output=True, text=True)
    s.check(r.returncode == 0 and (r.stdout + r.stderr).split("\n")[:-1] == ["File sanitized successfully!"],
            f"ots-sanitize on {os.path.basename(path)}: {r.stdout}{r.stderr}")


def glyph_index(path, name):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index(sys.argv[2]))", path, name)


def stored(st):
    """The canvas's contours as a font stores them, from the program's description: each real
    node, then the off-curve point of the curve that leaves it (the closing copy of a contour's first
    point left out): {contour: [(x, y, on-curve)]}."""
    pts = st["editor"]["points"]
    last = {}
    for p in pts:
        last[p["c"]] = max(last.get(p["c"], 0), p["k"])
    out = {}
    for p in pts:
        if p["k"] == last[p["c"]]:
            continue
        c = out.setdefault(p["c"], [])
        if p["on"]:
            c.append((p["x"], p["y"], True))
        if "qx" in p:
            c.append((p["qx"], p["qy"], False))
    return out


def font_contours(points, flags, ends):
    """A glyph's points of fontTools split into contours: {contour: [(x, y, on-curve)]}."""
    out, start = {}, 0
    for n, end in enumerate(ends, 1):
        out[n] = [(x, y, on) for (x, y), on in zip(points[start:end + 1], flags[start:end + 1])]
        start = end + 1
    return out


def nodes_view(s):
    s.activate("hwindow")
    s.choose("hmView", "hmNodes_1502")
    s.wait(lambda st: s.action("hmNodes_1502")["checked"] and st["editor"]["viewmode"] == 1, "the nodes view is chosen")


def visible(st, p, margin=8):
    """The point lies well inside the canvas and no floating window covers it."""
    cv = st["editor"]["canvas"]
    frames = [w["frame"] for w in st["windows"] if w["name"] != "hwindow"]
    return (cv["x"] + margin < p["sx"] < cv["x"] + cv["w"] - margin and cv["y"] + margin < p["sy"] < cv["y"] + cv["h"] - margin
            and not any(f["x"] - 8 <= p["sx"] < f["x"] + f["w"] + 8 and f["y"] - 8 <= p["sy"] < f["y"] + f["h"] + 8
                        for f in frames))
