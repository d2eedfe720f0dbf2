"""What the main window shows follows the glyph being edited: a selection does not outlive its
glyph, a composite decomposed by a transform or a paste, or left without components, is shown as a
plain glyph at once, and the points of a quadratic glyph are shown where the glyph holds them."""

import os

from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")

# the Contour and Point commands that act on a selection
SELECTION_COMMANDS = ("hmReverse_3000", "hm_Hflip_3001", "hm_Vflip_3002", "hmDeletecontour_3003",
                      "hmDelete_3500", "hmMove_3505")


def glyph_index(name):
    return font_query("print(TTFont(sys.argv[1]).getGlyphOrder().index(sys.argv[2]))", DEJAVU, name)


def outline(st):
    return [(p["c"], p["k"], p["x"], p["y"]) for p in st["editor"]["points"]]


def enabled(st, name):
    return next(a for a in st["actions"] if a["name"] == name)["enabled"]


def keys_handled(s, *keys):
    """Presses keys in the main window and waits until the program has handled them."""
    before = s.inputs()
    s.key(*keys)
    return s.wait_input(before, 2 * len(keys), " ".join(keys))


@scenario  # noqa: F821 - provided by the runner
def selection_stays_with_its_glyph(s):
    """Select all in alpha, then Find glyph beta: beta opens with nothing selected and the selection
    commands disabled; Delete asks nothing and the Right arrow neither adds an undo step nor marks
    beta changed."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index("alpha"))
    s.choose("hmGlyph", "hmSelectall_2501")
    st = s.wait(lambda st: st if st["editor"]["selpoints"] > 0 and all(enabled(st, n) for n in SELECTION_COMMANDS)
                else None, "Select all selects alpha's points and enables the selection commands")
    s.shot("alpha-selected")
    st = s.goto_glyph(glyph_index("beta"))
    st = s.wait(lambda st: st if st["editor"]["selpoints"] == 0 and not any(enabled(st, n) for n in SELECTION_COMMANDS)
                else None, "beta opens with nothing selected and the selection commands disabled")
    before = outline(st)
    s.shot("beta-opened")
    st = keys_handled(s, "Delete")
    s.check(not s.dialogs(st), f"Delete with nothing selected asks: {[d['name'] for d in s.dialogs(st)]}")
    st = keys_handled(s, "Right")
    st = s.wait_settled()
    s.check(st["editor"]["undos"] == 0, f"the Right arrow added {st['editor']['undos']} undo steps")
    s.check(not st["editor"]["glyphchanged"], "the Right arrow marked beta changed")
    s.check(outline(st) == before, "the Right arrow moved points of beta")
    s.shot("keys-pressed")


def palette_tool(s, name):
    """Chooses a tool of the palette by its button."""
    b = s.wait(lambda st: s.widget(name, "htoolbox"), f"palette button {name}")
    s.click_rect(b["rect"])
    s.wait(lambda st: s.widget(name, "htoolbox")["checked"], f"{name} is the current tool")


def composite_shown(st):
    return "(composite)" in st["status"][1]


@scenario  # noqa: F821
def decomposed_by_stretch_shows_plain(s):
    """The Stretch tool's dialog on the composite "Aacute" at 300 %: "Decompose glyph?" answered
    Yes, the status bar says TT and Decompose glyph is disabled at once; Undo brings
    the composite back and says so."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index("Aacute"))
    s.wait(lambda st: composite_shown(st) and enabled(st, "hmDecomp_2511"),
           "Aacute is shown composite, Decompose glyph enabled")
    s.placed("htoolbox")
    palette_tool(s, "ToolStretch")
    c = s.free_canvas()
    s.right_click(c["x"] + c["w"] // 2, c["y"] + c["h"] // 2)
    s.wait_dialog("a right click with the Stretch tool opens its dialog", name="Form_Stretch")
    s.fill("d_x2", "300", "Form_Stretch")
    s.fill("d_y2", "300", "Form_Stretch")
    s.shot("stretch-300")
    s.click_button("IDOk", "Form_Stretch")
    box = s.wait_dialog("the warning asks to decompose", name="messageBox")
    s.check("Decompose glyph?" in box.get("text", ""), f"the warning reads {box.get('text')!r}")
    s.answer_box("Yes", "Decompose glyph?")
    st = s.wait(lambda st: st if not composite_shown(st) and st["status"][1].endswith("TT")
                and not enabled(st, "hmDecomp_2511") else None,
                "the decomposed glyph is shown plain: TT in the status bar, Decompose glyph disabled")
    s.check(not s.dialogs(st), "a dialog is still open")
    s.shot("decomposed")
    s.activate("hwindow")
    s.key("ctrl+z")
    s.wait(lambda st: composite_shown(st) and enabled(st, "hmDecomp_2511"),
           "Undo brings the composite back: the status bar and Decompose glyph say so")
    s.shot("undone")


def plain_shown(st, selected):
    """The glyph is shown plain: TT in the status bar, Decompose glyph disabled, the Pen offered,
    and the Contour items that turn or flip a selection enabled exactly while points are selected."""
    return (not composite_shown(st) and st["status"][1].endswith("TT") and not enabled(st, "hmDecomp_2511")
            and tool_offered(st, "ToolDraw") and (st["editor"]["selpoints"] > 0) == selected
            and all(enabled(st, n) == selected for n in ("hmReverse_3000", "hm_Hflip_3001", "hm_Vflip_3002")))


def composite_state(st):
    """The glyph is shown composite: the status bar and Decompose glyph say so, the Pen is not
    offered, and Reverse and the flips are disabled."""
    return (composite_shown(st) and enabled(st, "hmDecomp_2511") and not tool_offered(st, "ToolDraw")
            and not any(enabled(st, n) for n in ("hmReverse_3000", "hm_Hflip_3001", "hm_Vflip_3002")))


def tool_offered(st, name):
    """The palette button `name` can be pressed."""
    return next(w for w in st["widgets"] if w["name"] == name and w["window"] == "htoolbox")["enabled"]


@scenario  # noqa: F821
def decomposed_by_paste_shows_plain(s):
    """Edit > Copy glyph on the composite "Aacute", then Edit > Paste there: after "Glyph will be
    decomposed first" the status bar says TT, Decompose glyph is disabled, the Pen is offered and
    the Contour items act on the pasted points at once; Undo brings the composite back and says so.
    Contour > Delete contour of all its components leaves a plain glyph shown so at once too."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.placed("htoolbox")
    s.goto_glyph(glyph_index("Aacute"))
    s.wait(composite_state, "Aacute is shown composite")
    s.choose("hmEdit", "hmCopyglyph_1202")
    s.wait(lambda st: enabled(st, "hmPaste_1203"), "Copy glyph offers Paste")
    s.choose("hmEdit", "hmPaste_1203")
    box = s.wait_dialog("Paste says what it does first", name="messageBox")
    s.check("Glyph will be decomposed first" in box.get("text", ""), f"the message reads {box.get('text')!r}")
    s.answer_box("OK", "Glyph will be decomposed first")
    st = s.wait(lambda st: st if plain_shown(st, True) else None,
                "the pasted glyph is shown plain: TT, Decompose glyph disabled, the Pen and the Contour items offered")
    s.check(not s.dialogs(st), "a dialog is still open")
    s.shot("pasted-plain")
    s.activate("hwindow")
    s.key("ctrl+z")
    s.wait(composite_state, "Undo brings the composite back: the status bar and the menus say so")
    s.shot("paste-undone")
    s.choose("hmGlyph", "hmSelectall_2501")
    s.wait(lambda st: st["editor"]["selpoints"] > 0 and enabled(st, "hmDeletecontour_3003"),
           "Select all selects the components")
    s.choose("hmContour", "hmDeletecontour_3003")
    s.wait(lambda st: plain_shown(st, False) and not st["editor"]["points"],
           "with its components deleted the glyph is shown plain and empty")
    s.shot("components-deleted")


def saved_contours(path, name):
    """The TrueType contours of a glyph of a font file: lists of (x, y, on-curve)."""
    return font_query("f = TTFont(sys.argv[1]); g = f['glyf'][sys.argv[2]]; out = []; s = 0\n"
                      "for e in g.endPtsOfContours:\n"
                      "    out.append([(x, y, bool(fl & 1)) for (x, y), fl in zip(g.coordinates[s:e + 1], g.flags[s:e + 1])])\n"
                      "    s = e + 1\n"
                      "print(out)", path, name)


def implied_nodes(contours):
    """Where the program places the implied on-curve nodes of TrueType contours: between two
    off-curve points a and b in a row, a + (b - a) / 2 per coordinate, the half cut toward zero."""
    nodes = []
    for pts in contours:
        for (ax, ay, a_on), (bx, by, b_on) in zip(pts, pts[1:] + pts[:1]):
            if not a_on and not b_on:
                nodes.append((ax + int((bx - ax) / 2), ay + int((by - ay) / 2)))
    return sorted(nodes)


def shown(st, on):
    """The points the canvas shows, real on-curve points (on) or implied nodes, each once (the
    closing copy of a contour's first point left out)."""
    pts = st["editor"]["points"]
    last = {}
    for p in pts:
        last[p["c"]] = max(last.get(p["c"], 0), p["k"])
    return sorted((p["x"], p["y"]) for p in pts if p["on"] == on and p["k"] != last[p["c"]])


def visible(st, p, margin=40):
    """The point lies well inside the canvas and no floating window covers it."""
    cv = st["editor"]["canvas"]
    frames = [w["frame"] for w in st["windows"] if w["name"] != "hwindow"]
    return (cv["x"] + margin < p["sx"] < cv["x"] + cv["w"] - margin and cv["y"] + margin < p["sy"] < cv["y"] + cv["h"] - margin
            and not any(f["x"] - 8 <= p["sx"] < f["x"] + f["w"] + 8 and f["y"] - 8 <= p["sy"] < f["y"] + f["h"] + 8
                        for f in frames))


def move_dialog_of_point(s, p):
    """Right-clicks a point and opens the Move dialog from the point pop-up."""
    s.right_click(p["sx"], p["sy"])
    s.choose_popup("hPointPopupMenu", "hmMove_CON3505", "right-clicking the point opens the point pop-up")
    return s.wait_dialog("Move opens the move dialog", name="form_move")


@scenario  # noqa: F821
def quadratic_positions_shown_as_held(s):
    """The points of the quadratic "o" are shown where the glyph holds them: an implied node moved
    to x 914 in the move dialog is shown at 914 by the canvas, the status bar and the dialog, and
    nothing else moves; the whole glyph moved by 30 shows every point 30 units on, and the saved
    glyph has every point 30 units on."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(glyph_index("o"))
    st = s.wait_settled()
    original = saved_contours(DEJAVU, "o")
    s.check(shown(st, True) == sorted((x, y) for c in original for x, y, on in c if on),
            f"the on-curve points shown are not those of the font: {shown(st, True)}")
    s.check(shown(st, False) == implied_nodes(original),
            f"the implied nodes shown are not between the font's controls: {shown(st, False)}")
    # an implied node moved to x 914 (whose handles were rounded on the way, it landed on 915)
    order = [(1, 4), (1, 6), (2, 2), (2, 4), (2, 6), (2, 8)]
    candidates = [p for p in st["editor"]["points"] if not p["on"] and (p["c"], p["k"]) in order and visible(st, p)]
    s.check(candidates, "no implied node of o lies free on the canvas")
    p = min(candidates, key=lambda q: order.index((q["c"], q["k"])))
    before, x0 = outline(st), p["x"]
    move_dialog_of_point(s, p)
    s.check(s.widget("d_x1", "form_move")["text"] == str(p["x"]), "the move dialog does not show the point's x")
    s.fill("d_x1", "914", "form_move")
    s.shot("absolute-914")
    s.click_button("IDOk", "form_move")
    s.wait_no_dialog("the move dialog closes")
    expected = [(c, k, 914 if (c, k) == (p["c"], p["k"]) else x, y) for c, k, x, y in before]
    st = s.wait(lambda st: st if outline(st) == expected else None,
                f"the node ({p['c']}, {p['k']}) alone moves, to x 914 at y {p['y']}")
    s.check(st["status"][2].split() == ["x=914", f"y={p['y']}"], f"the status bar shows {st['status'][2]!r}")
    s.shot("moved-to-914")
    p = next(q for q in st["editor"]["points"] if (q["c"], q["k"]) == (p["c"], p["k"]))
    move_dialog_of_point(s, p)
    s.check((s.widget("d_x1", "form_move")["text"], s.widget("d_y1", "form_move")["text"]) == ("914", str(p["y"])),
            "the move dialog shows another position than the canvas")
    s.click_button("IDCancel", "form_move")
    s.wait_no_dialog("the move dialog closes")
    moved = s.wait_settled()
    single = outline(moved)
    # the whole glyph moved by 30
    s.activate("hwindow")
    s.choose("hmGlyph", "hmSelectall_2501")
    s.wait(lambda st: st["editor"]["selpoints"] > 0 and not st["status"][2].strip(),
           "Select all selects the glyph, and the single point's position leaves the status bar")
    s.choose("hmPoint", "hmMove_3505")
    s.wait_dialog("Move opens the move dialog", name="form_move")
    s.fill("d_x2", "30", "form_move")
    s.click_button("IDOk", "form_move")
    s.wait_no_dialog("the move dialog closes")
    st = s.wait(lambda st: st if outline(st) == [(c, k, x + 30, y) for c, k, x, y in single] else None,
                "every point shown moves by exactly (30, 0)")
    s.shot("moved-by-30")
    out = os.path.join(s.tmp, "moved.ttf")
    s.save_as(out)
    saved = saved_contours(out, "o")
    s.check([[on for _, _, on in c] for c in saved] == [[on for _, _, on in c] for c in original],
            "the saved o has other points than the font's")
    offsets = sorted((x1 - x0, y1 - y0) for c0, c1 in zip(original, saved) for (x0, y0, _), (x1, y1, _) in zip(c0, c1))
    # the implied node's two controls moved with it, then everything by 30
    s.check(offsets == sorted([(30, 0)] * (len(offsets) - 2) + [(914 - x0 + 30, 0)] * 2),
            f"the saved points moved by {offsets}")
    s.check(shown(st, True) == sorted((x, y) for c in saved for x, y, on in c if on)
            and shown(st, False) == implied_nodes(saved),
            "the points shown are not those of the saved glyph")
