"""The composite glyph wizard builds accented letters from a font's base letters and accents."""

import os
import subprocess

from zelkdriver import font_query

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
MARKS = os.path.join(FONTS, "marks-fixture.ttf")
PYTHON = "/usr/bin/python3"


@scenario  # noqa: F821 - provided by the runner
def composite_wizard(s):
    """Font > Composite wizard, "All Latin glyphs", Create Glyphs: the report shows its four lines,
    the map window shows the new glyphs, and the saved font has Agrave as a composite of A and the
    grave accent."""
    s.start()
    s.activate("hwindow")
    s.open_font(MARKS)
    lst = s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "hclist"), None), "the map window's list")
    # the map window scrolled down to the accented letters of the code page
    r = lst["rect"]
    s.move(r["x"] + r["w"] // 2, r["y"] + r["h"] // 2)
    start = s.grab_bytes(r)
    s.xdo("click", "--repeat", "80", "--delay", "5", "5")
    s.wait_for(lambda: s.grab_bytes(r) != start, "the map window scrolls")
    s.wait_settled()
    before = s.grab_bytes(r)
    s.shot("map-accented-rows")
    first_glyph = s.editor()["glyph"]
    s.choose("hmFont", "hmComposite_2005")
    s.wait_dialog("the wizard opens", name="Form_cgw")
    combo = s.widget("d_cgall", "Form_cgw")
    s.check(combo["text"] == "ANSI glyphs", f"the wizard starts on {combo['text']!r}")
    s.click_rect(combo["rect"])
    # the keys go to the combo box's list once it has opened
    s.wait(lambda st: any(w["kind"] == "popup" for w in st["windows"]), "the combo box's list opens")
    s.key("Down")
    s.key("Return")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_cgall")["text"] == "All Latin glyphs",
           "'All Latin glyphs' chosen")
    s.shot("wizard")
    s.click_button("Create Glyphs", "Form_cgw")
    report = s.wait_dialog("the report opens", name="Form_comp")
    lines = [s.widget(n, "Form_comp")["text"] for n in ("Label1", "Label2", "Label3", "Label4")]
    s.shot("report")
    s.check(lines[0].endswith(" glyphs made.") and not lines[0].startswith("0 out of"), f"report: {lines}")
    s.check(lines[3] == "to missing components.", f"report: {lines}")
    del report
    s.click_button("OK", "Form_comp")
    s.wait_no_dialog("the report closes")
    s.check(s.editor()["glyph"] > first_glyph, "no new glyph became current")
    s.wait_for(lambda: s.grab_bytes(lst["rect"]) != before, "the map window shows the new glyphs")
    out = os.path.join(s.tmp, "composed.ttf")
    s.save_as(out)
    code = ("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1]); g = f['glyf'][f.getBestCmap()[0xC0]]\n"
            "print(' '.join(c.glyphName for c in g.components) if g.isComposite() else 'simple')\n")
    r = subprocess.run([PYTHON, "-c", code, out], capture_output=True, text=True)
    # the accent's glyph is saved under the name of its first code (the spacing grave maps to it too)
    s.check(r.stdout.split() in (["A", "gravecomb"], ["A", "grave"]), f"Agrave in the saved font: {r.stdout}{r.stderr}")


LIBERATION = os.path.join(FONTS, "LiberationSans-Regular.ttf")

# The stored bytes of a glyph record without the padding after it, and its horizontal metrics.
RECORD = """f = TTFont(sys.argv[1]); gid = f.getGlyphID(sys.argv[2]); loca = f['loca']
b = f.reader['glyf'][loca[gid]:loca[gid + 1]]
i = 10
if int.from_bytes(b[0:2], 'big', signed=True) < 0:
    while True:
        flags = int.from_bytes(b[i:i + 2], 'big'); i += 4
        i += 4 if flags & 1 else 2
        i += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
        if not flags & 0x20:
            break
    if flags & 0x100:
        i += 2 + int.from_bytes(b[i:i + 2], 'big')
else:
    i = len(b)
print([b[:i].hex(), list(f['hmtx'][sys.argv[2]])])
"""


@scenario  # noqa: F821
def component_clicks_keep_the_glyph(s):
    """On the accented Greek capital Alpha (A and the tonos as components), the Select tool clicks a
    node of each component twice without moving: the first click selects the component, the second
    leaves it where it is, although the node lies off its pixel's font unit. No undo step, the
    glyph and font stay unchanged, the saved record and metrics are byte for byte the source's, and
    the saved font passes ots-sanitize."""
    s.start()
    s.activate("hwindow")
    font = s.small_font(LIBERATION, "\u0386")
    source = font_query(RECORD, font, "Alphatonos")
    gid, letter_contours = font_query(
        "f = TTFont(sys.argv[1]); print([f.getGlyphID('Alphatonos'), f['glyf']['A'].numberOfContours])", font)
    s.open_font(font)
    st = s.goto_glyph(gid)
    st = s.wait_settled()
    s.check(st["editor"]["editmode"] == 1, "the Select tool is not the current tool")
    shown = {(p["c"], p["k"]): (p["x"], p["y"]) for p in st["editor"]["points"]}
    free = s.free_canvas(st)
    margin = s.px(12)

    def clear_of_others(p):
        return all(abs(q["sx"] - p["sx"]) > margin or abs(q["sy"] - p["sy"]) > margin
                   for q in st["editor"]["points"] if q["c"] != p["c"])

    def off_pixel(p):
        return s.font_units(p["sx"], p["sy"], st) != (p["x"], p["y"])

    picks = []
    for accent in (True, False):
        nodes = [p for p in st["editor"]["points"] if p["on"] and (p["c"] > letter_contours) == accent
                 and free["x"] + margin < p["sx"] < free["x"] + free["w"] - margin
                 and free["y"] + margin < p["sy"] < free["y"] + free["h"] - margin and clear_of_others(p)]
        nodes.sort(key=lambda p: not off_pixel(p))
        s.check(nodes, f"no free node of the {'accent' if accent else 'letter'} on the canvas")
        picks.append(nodes[0])
    s.check(off_pixel(picks[0]), "the accent's nodes all lie on their pixels' units: the clicks show nothing")
    def click(p, what):
        before = s.inputs()
        s.click(p["sx"], p["sy"])
        return s.wait_input(before, 2, f"{what} on the node at ({p['x']}, {p['y']})")

    for p in picks:
        # with the other component selected, the first click only clears the selection
        if click(p, "a click")["editor"]["selpoints"] == 0:
            click(p, "a second click")
        st = s.wait(lambda st: st["editor"]["selpoints"] > 0, "the click selects the component")
        s.shot(f"selected-{p['c']}-{p['k']}")
        for n in (1, 2):
            st = click(p, f"click {n} on the selected component")
            s.check(st["editor"]["selpoints"] > 0, "the click on the selected component deselects it")
        s.shot(f"clicked-{p['c']}-{p['k']}")
        now = {(q["c"], q["k"]): (q["x"], q["y"]) for q in st["editor"]["points"]}
        s.check(now == shown, f"the clicks moved points: {sorted(k for k in now if now[k] != shown.get(k))}")
        s.check(st["editor"]["undos"] == 0, f"the clicks made {st['editor']['undos']} undo steps")
        s.check(not st["editor"]["glyphchanged"] and not st["editor"]["fontedited"], "the clicks marked a change")
    out = os.path.join(s.tmp, "clicked.ttf")
    s.save_as(out)
    saved = font_query(RECORD, out, "Alphatonos")
    s.check(saved == source, f"the saved Alphatonos differs from the source's: {saved} against {source}")
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")


INTER = os.path.join(FONTS, "Inter-roman.var.ttf")

# Every composite by glyph name: its stored record without the padding after it, its metrics and
# its variation data (a delta a composite's variation leaves out moves nothing: it reads as zero).
COMPOSITES = """f = TTFont(sys.argv[1]); loca = f['loca']
def record(gid):
    b = f.reader['glyf'][loca[gid]:loca[gid + 1]]
    i = 10
    while True:
        flags = int.from_bytes(b[i:i + 2], 'big'); i += 4
        i += 4 if flags & 1 else 2
        i += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
        if not flags & 0x20:
            break
    if flags & 0x100:
        i += 2 + int.from_bytes(b[i:i + 2], 'big')
    return b[:i].hex()
gvar = f['gvar'].variations if 'gvar' in f else {}
print({n: [record(f.getGlyphID(n)), list(f['hmtx'][n]), [(v.axes, [c or (0, 0) for c in v.coordinates]) for v in gvar.get(n, [])]]
       for n in f.getGlyphOrder() if f['glyf'][n].isComposite()})
"""


@scenario  # noqa: F821
def composites_are_left_as_they_came(s):
    """A variable font whose accented letters are composites: one is reached with Find glyph, then
    Page Down and Page Up walk through the others, Home goes to glyph 0, a double click in the map's
    glyph list and the toolbar's next-glyph button reach and leave more, and so do Page Down and
    Page Up with the Master Outlines window shown. The glyph moves at every key and click, no
    message ever comes, and nothing is marked changed. Saved, every composite's record, metrics and
    variations are byte for byte the source's and the font passes ots-sanitize. Then a static font:
    the composite g with a comma below, whose base letter lends it its metrics (no flag says so in
    the source), viewed and left; saved, its record is byte for byte the source's."""
    s.start()
    s.activate("hwindow")
    font = s.small_font(INTER, "\u00c3\u00c0\u00c1\u00c2\u01fa\u0100\u0102\u0104")
    order = font_query("print(TTFont(sys.argv[1]).getGlyphOrder())", font)
    composites = font_query(COMPOSITES, font)
    run = [order.index(n) for n in order if n in composites]
    s.check(len(run) >= 6 and run == list(range(run[0], run[0] + len(run))),
            f"the small font's composites are not one run: {run}")
    s.open_font(font)

    def keys(path, what):
        for key, glyph in path:
            s.key(key)
            s.reached_untouched(glyph, f"{key} {what}")

    first = run[0]
    s.goto_glyph(first)
    s.reached_untouched(first, "Find glyph")
    s.shot("found")
    walk = [("Next", g) for g in run[1:4]] + [("Prior", g) for g in (run[2], run[1], run[0])]
    keys(walk, "through the composites")
    s.shot("walked")
    keys([("Next", run[1]), ("Home", 0)], "and then to glyph 0")

    # the map's glyph list: a double click on a composite, then the toolbar's next glyph twice
    s.click_rect(s.widget("hcoptions")["rect"])
    pop = s.wait(lambda st: s._popup_of(st, "hmCmap"), "the map's options menu opens")
    s.click_rect(next(i for i in pop["items"] if i["name"] == "hMap_Glyphlist")["rect"])
    s.wait(lambda st: not st["popups"], "the map shows the glyph list")
    lst = s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "hclist"), None), "the glyph list")
    r = lst["rect"]
    s.click(r["x"] + s.px(30), r["y"] + s.px(25 + run[2] * 51), double=True)
    s.reached_untouched(run[2], "a double click in the map")
    s.activate("hwindow")
    nxt = next(t for t in s.read_state()["toolbar"] if t["handler"] == "NEXTGLYPH")
    for g in (run[3], run[4]):
        s.click_rect(nxt["rect"])
        s.reached_untouched(g, "the toolbar's next glyph")
    s.shot("map-and-toolbar")

    # with the Master Outlines window shown
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.activate("hwindow")
    keys([("Next", run[5]), ("Prior", run[4]), ("Prior", run[3]), ("Prior", run[2])],
         "with the Master Outlines window")
    s.shot("with-masters")
    st = s.wait_settled()
    s.check_untouched(st, "at the end")

    out = os.path.join(s.tmp, "walked.ttf")
    s.save_as(out)
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved variable font: {r.stdout}{r.stderr}")
    saved = font_query(COMPOSITES, out)
    changed = [n for n in composites if saved.get(n) != composites[n]]
    s.check(not changed, f"saved composites differ from the source's: "
            f"{[(n, saved.get(n), composites[n]) for n in changed]}")

    # a static font's composite whose base letter lends it its metrics without the flag saying so
    static = s.small_font(LIBERATION, "\u0123\u0124\u0125")
    source = font_query(RECORD, static, "gcommaaccent")
    lends = font_query("""f = TTFont(sys.argv[1]); g = f['glyf']['gcommaaccent']; m = f['hmtx']
print([[c.flags & 0x200, m['gcommaaccent'] == (m[c.glyphName][0], m[c.glyphName][1] + c.x)] for c in g.components])""",
                       static)
    s.check(all(flag == 0 for flag, _ in lends) and any(lent for _, lent in lends),
            f"the fixture's gcommaaccent: metrics flag and lent metrics of its components {lends}")
    gid = font_query("print(TTFont(sys.argv[1]).getGlyphID('gcommaaccent'))", static)
    s.activate("hwindow")
    s.open_font(static)
    s.goto_glyph(gid)
    s.reached_untouched(gid, "Find glyph in the static font")
    s.shot("static-composite")
    keys([("Next", gid + 1), ("Prior", gid), ("Prior", gid - 1)], "in the static font")
    out = os.path.join(s.tmp, "viewed.ttf")
    s.save_as(out)
    saved = font_query(RECORD, out, "gcommaaccent")
    s.check(saved == source, f"the saved gcommaaccent differs from the source's: {saved} against {source}")
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out2.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved static font: {r.stdout}{r.stderr}")


DEJAVU = os.path.join(FONTS, "DejaVuSans.ttf")

# Every glyph placed by fontTools ("unreadable NAME" for each that is not), and aacute's components:
# their flags and transforms as fontTools reads them (point numbers show as firstPt).
PLACED = """f = TTFont(sys.argv[1]); glyf = f['glyf']; bad = []
for n in f.getGlyphOrder():
    try:
        glyf[n].getCoordinates(glyf)
    except Exception as e:
        bad.append(n)
g = glyf['aacute']
coords = [list(map(round, p)) for p in g.getCoordinates(glyf)[0]]
print([bad, [[c.glyphName, hasattr(c, 'firstPt'), getattr(c, 'transform', None)] for c in g.components], coords])
"""


def palette_tool(s, name):
    b = s.wait(lambda st: s.widget(name, "htoolbox"), f"palette button {name}")
    s.click(b["rect"]["x"] + b["rect"]["w"] // 2, b["rect"]["y"] + b["rect"]["h"] // 2)
    s.wait(lambda st: s.widget(name, "htoolbox")["checked"], f"{name} is the current tool")


def transform_dialog(s, tool, form, fill, button):
    """Glyph > Select all, the tool from the palette, the right button on the canvas, the dialog's
    fields filled and one of its buttons clicked; returns the program's description after."""
    s.choose("hmGlyph", "hmSelectall_2501")
    s.wait(lambda st: st["editor"]["selpoints"] > 0, "Select all selects the components")
    palette_tool(s, tool)
    c = s.free_canvas()
    s.right_click(c["x"] + c["w"] * 9 // 10, c["y"] + c["h"] // 10)  # clear of the outline
    s.wait_dialog(f"the {tool} dialog opens", name=form)
    for name, text in fill:
        s.fill(name, text, form)
    s.shot(f"{tool}-dialog")
    s.click_button(button, form)
    s.wait_no_dialog(f"the {tool} dialog closes")
    return s.wait_settled()


@scenario  # noqa: F821
def composite_transforms_stay_readable(s):
    """DejaVu Sans' aacute (its a at 0, 0): Select all, the Rotate tool's dialog from the right
    button confirmed with the angle 0, the Stretch dialog cancelled and the Skew dialog confirmed
    with 0 and 0: no undo step, no mark, and Close asks nothing. Then rotated by 5 degrees about
    0, 0 and saved: every glyph reads with fontTools, aacute's a keeps its x and y offset (0, 0)
    with the rotation's matrix, and fontTools places aacute's points where the canvas showed them."""
    s.start()
    s.activate("hwindow")
    font = s.small_font(DEJAVU, "x\u00e1\u00e9\u00f6\u00c1")
    gid = font_query("print(TTFont(sys.argv[1]).getGlyphID('aacute'))", font)
    s.open_font(font)
    st = s.goto_glyph(gid)
    shown = sorted((p["x"], p["y"]) for p in st["editor"]["points"])
    for tool, form, fill, button in (("ToolRotate", "form_rotate", [], "IDOk"),
                                     ("ToolStretch", "Form_Stretch", [], "IDCancel"),
                                     ("ToolSkew", "Form_Stretch", [], "IDOk")):
        st = transform_dialog(s, tool, form, fill, button)
        s.check(sorted((p["x"], p["y"]) for p in st["editor"]["points"]) == shown, f"{tool} moved points")
        e = st["editor"]
        s.check(e["undos"] == 0, f"{tool} ({button}) left {e['undos']} undo steps")
        s.check(not e["glyphchanged"] and not e["fontedited"], f"{tool} ({button}) marked the glyph or the font")
    s.shot("transformed-by-nothing")
    s.choose("hmFile", "hmClose_1003")
    s.wait(lambda st: not st["editor"]["fopen"] or s.dialogs(st), "the font closes")
    s.check(not s.dialogs(), "Close asks to save after transforms that moved nothing")

    # a real rotation about 0, 0, saved
    s.open_font(font)
    s.goto_glyph(gid)
    st = transform_dialog(s, "ToolRotate", "form_rotate", [("d_x1", "0"), ("d_y1", "0"), ("d_x2", "5")], "IDOk")
    turned = [(p["x"], p["y"]) for p in st["editor"]["points"] if p["on"]]
    s.check(sorted(turned) != sorted(p for p in shown), "the rotation by 5 degrees moved nothing")
    s.check(st["editor"]["undos"] == 1 and st["editor"]["glyphchanged"], "the rotation took no step or no mark")
    s.shot("rotated")
    out = os.path.join(s.tmp, "rotated.ttf")
    s.save_as(out)
    bad, components, coords = font_query(PLACED, out)
    s.check(not bad, f"fontTools cannot place the points of {bad}")
    s.check(components[0][0] == "a" and not components[0][1] and components[0][2] is not None,
            f"aacute's a is saved as {components[0]}")
    far = [p for p in turned if not any(abs(p[0] - q[0]) <= 1 and abs(p[1] - q[1]) <= 1 for q in coords)]
    s.check(not far, f"fontTools places no point of aacute where the canvas shows {far}")
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-out.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
