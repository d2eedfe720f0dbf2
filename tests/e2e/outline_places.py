"""Helpers of the scenarios that drag points of TrueType glyphs or turn their contours round: the
contours as the canvas shows them and as the saved font stores them, the nodes view, Reverse from
the point pop-up, the undo steps and marks, palette tools and drags on the canvas, and
ots-sanitize's verdict."""

import os
import shutil
import subprocess

from zelkdriver import font_query


def ots_clean(s, path):
    """ots-sanitize passes the font without a message."""
    r = subprocess.run(["ots-sanitize", path, path + ".ots"], capture_output=True, text=True)
    s.check(r.returncode == 0 and (r.stdout + r.stderr).split("\n")[:-1] == ["File sanitized successfully!"],
            f"ots-sanitize on {os.path.basename(path)}: {r.stdout}{r.stderr}")


def glyph_index(path, name):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index(sys.argv[2]))", path, name)


def stored_places(st, c):
    """Contour c of the canvas as a font stores it, from the program's description: each real
    node, then the off-curve point of the curve that leaves it; a closed contour's closing copy of
    its first node is no point of its own. A contour that starts off-curve in the font shows its
    last point as its first node (marked "storedlast") or, after an edit turned the first node into
    an implied one, as its closing node: that point comes last. Returns the points [(x, y,
    on-curve)], the place among them of each real node shown (by k) and of the off-curve point of
    the curve that leaves each point (by k)."""
    pts = sorted((p for p in st["editor"]["points"] if p["c"] == c), key=lambda p: p["k"])
    first, closing = pts[0], pts[-1]
    closed = len(pts) > 1 and ((first["x"], first["y"]) == (closing["x"], closing["y"]) or not first["on"])
    points, node, off = [], {}, {}
    for p in pts[:-1] if closed else pts:
        if p["on"] and not p.get("storedlast"):
            node[p["k"]] = len(points)
            points.append((p["x"], p["y"], True))
        if "qx" in p:
            off[p["k"]] = len(points)
            points.append((p["qx"], p["qy"], False))
    if first.get("storedlast"):
        node[first["k"]] = len(points)
        points.append((first["x"], first["y"], True))
    elif closed and not first["on"] and closing["on"]:
        node[closing["k"]] = len(points)
        points.append((closing["x"], closing["y"], True))
    return points, node, off


def stored(st):
    """The canvas's contours as a font stores them (stored_places): {contour: [(x, y, on-curve)]}."""
    return {c: stored_places(st, c)[0] for c in sorted({p["c"] for p in st["editor"]["points"]})}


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


def contour(st, c):
    """Contour c as the canvas holds it: (x, y, on-curve) of each point, the closing copy last."""
    pts = sorted((p for p in st["editor"]["points"] if p["c"] == c), key=lambda p: p["k"])
    return [(p["x"], p["y"], p["on"]) for p in pts]


def marks(st):
    e = st["editor"]
    return e["undos"], e["glyphchanged"], e["fontedited"]


def reverse_at(s, c):
    """Right-clicks an on-curve node of contour c inside the canvas, chooses Reverse in the point
    pop-up and waits until the contour runs the other way; returns the program's description."""
    s.activate("hwindow")
    st = s.wait_settled()
    canvas = st["editor"]["canvas"]
    shown = contour(st, c)
    p = next(p for p in st["editor"]["points"]
             if p["c"] == c and p["on"] and canvas["x"] + 20 < p["sx"] < canvas["x"] + canvas["w"] - 20
             and canvas["y"] + 20 < p["sy"] < canvas["y"] + canvas["h"] - 20)
    s.right_click(p["sx"], p["sy"])
    s.choose_popup("hPointPopupMenu", "hmReverse_CON3506", f"right-clicking a node of contour {c} opens the pop-up")
    return s.wait(lambda st: st if contour(st, c) == shown[::-1] else None,
                  f"Reverse turns contour {c} round: its points in the other order")


MASTERS_FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fonts", "fixtures",
                               "reverse-masters.ttf")


def open_masters_fixture(s):
    """Starts the program with a copy of the small variable font of contours turned round open at
    its glyph a, which opens restricted (editing level 2). Returns the copy's path, glyph a's index
    and the program's description."""
    source = os.path.join(s.tmp, "reverse-masters.ttf")
    shutil.copyfile(MASTERS_FIXTURE, source)
    a = glyph_index(source, "a")
    s.start()
    s.activate("hwindow")
    s.open_font(source)
    s.goto_glyph(a)
    st = s.wait_settled()
    s.check(st["editor"]["editlevel"] == 2, f"glyph a opens at editing level {st['editor']['editlevel']}")
    return source, a, st


def undo_then_close(s, back):
    """Edit > Undo after a Reverse: waits until back(st) holds with no undo step left, checks that
    the glyph and the font are unmarked, and that File > Close then asks nothing."""
    s.choose("hmEdit", "hmUndo_1199")
    s.wait(lambda st: back(st) and st["editor"]["undos"] == 0, "Undo puts the contour back")
    st = s.wait_settled()
    s.check(marks(st) == (0, False, False), f"after Undo (undo steps, glyph changed, font edited) are {marks(st)}")
    s.shot("undone")
    s.choose("hmFile", "hmClose_1003")
    s.wait(lambda st: not st["editor"]["fopen"] or s.dialogs(st), "the font closes")
    s.check(not s.dialogs(), "Close asks to save after Reverse was taken back")


def tool(s, name, button=1, ctrl=False):
    """Clicks a palette button (right button or Ctrl-click for its options)."""
    b = s.wait(lambda st: s.widget(name, "htoolbox"), f"palette button {name}")
    x, y = b["rect"]["x"] + b["rect"]["w"] // 2, b["rect"]["y"] + b["rect"]["h"] // 2
    s.move(x, y)
    if ctrl:
        s.xdo("keydown", "ctrl")
        s.xdo("click", 1)
        s.xdo("keyup", "ctrl")
    else:
        s.xdo("click", button)
    if button == 1 and not ctrl and name != "ToolTouchup":
        s.wait(lambda st: s.widget(name, "htoolbox")["checked"], f"{name} is the current tool")


def canvas_point(s, fx, fy):
    """A screen point at (fx, fy) of the canvas (fractions of the width and height of its part no
    floating window covers)."""
    c = s.free_canvas()
    return int(c["x"] + c["w"] * fx), int(c["y"] + c["h"] * fy)


def press_drag(s, points):
    """Presses at the first point, moves through the others and releases at the last."""
    s.move(*points[0])
    s.xdo("mousedown", 1)
    for p in points[1:]:
        s.move(*p)
    s.xdo("mouseup", 1)
