"""Composites whose component lends them its metrics (USE_MY_METRICS) while their own hmtx pair
differs from it: only looked at, with and without the Master Outlines window, they are saved with
the hmtx pair and head flags they came with. The component's advance or origin changed in Glyph
metrics: saved, they follow it (or, varying apart from it, keep their own and lose the flag, with a
message); changed back and saved again, the font is saved as it came. In a monospaced font the
composites past the long metrics follow it too, directly and through a glyph data file. The
component's advance changed at a master: the composites follow it at every weight, in HarfBuzz,
FreeType and fontTools alike, directly and through a glyph data file; a composite following it,
shown at that master, has its new metrics there, and Copy glyph and Paste metrics give them to
another glyph, as the saved font has them."""

import ctypes
import json
import os
import subprocess
import sys

from zelkdriver import font_query

sys.path.insert(0, os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "colour")))
import picture_check  # noqa: E402

FIXTURES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts",
                                         "fixtures"))
STATIC = os.path.join(FIXTURES, "lent-metrics.ttf")
VARIABLE = os.path.join(FIXTURES, "lent-metrics-var.ttf")
MONO = os.path.join(FIXTURES, "lent-metrics-mono.ttf")

# The hmtx table's bytes (hex), head.flags, and every composite whose first component lends it its
# metrics with that component's glyph index, by glyph index.
METRICS = """f = TTFont(sys.argv[1])
order = f.getGlyphOrder()
lent = {order.index(n): order.index(g.components[0].glyphName) for n in order
        for g in [f['glyf'][n]] if g.isComposite() and g.components[0].flags & 0x200}
print((f.reader['hmtx'].hex(), f['head'].flags, lent))
"""


@scenario  # noqa: F821 - provided by the runner
def looked_at_composites_keep_their_metrics(s):
    """A variable font whose composites take their metrics from L, where their own hmtx pairs are
    not L's (Lslash's side bearing, Ldot's and Lbar's advances) and HVAR moves two of their advances
    apart from L's: Find glyph Lslash, Page Down to the others, Home, then the same with the
    Master Outlines window shown. Nothing is marked changed and no message comes; saved as .ttf,
    hmtx and head.flags are byte for byte the source's and the font passes ots-sanitize. Then the
    static font: Ldot found, looked at and left; saved as .ttf, the same holds."""
    s.start()
    s.activate("hwindow")

    def saved_as_it_came(font, name):
        hmtx, flags, lent = font_query(METRICS, font)
        out = os.path.join(s.tmp, name)
        s.save_as(out)
        r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-" + name)], capture_output=True, text=True)
        s.check(r.returncode == 0, f"ots-sanitize rejects the saved {name}: {r.stdout}{r.stderr}")
        saved_hmtx, saved_flags, saved_lent = font_query(METRICS, out)
        s.check(saved_flags == flags, f"{name}: head.flags {saved_flags:#x}, the source's {flags:#x}")
        s.check(saved_hmtx == hmtx, f"{name}: hmtx {saved_hmtx}, the source's {hmtx}")
        s.check(saved_lent == lent, f"{name}: the composites lending metrics are {saved_lent}, in the source {lent}")

    _, _, lent = font_query(METRICS, VARIABLE)
    run = sorted(lent)
    s.check(len(run) == 3 and run == list(range(run[0], run[0] + 3)), f"the fixture's lending composites: {lent}")
    s.open_font(VARIABLE)
    s.goto_glyph(run[0])
    s.reached_untouched(run[0], "Find glyph")
    s.shot("found")
    for g in run[1:]:
        s.key("Next")
        s.reached_untouched(g, "Page Down")
    s.key("Home")
    s.reached_untouched(0, "Home")
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window opens")
    s.activate("hwindow")
    s.goto_glyph(run[-1])
    s.reached_untouched(run[-1], "Find glyph with the Master Outlines window")
    for g in reversed(run[:-1]):
        s.key("Prior")
        s.reached_untouched(g, "Page Up with the Master Outlines window")
    s.shot("with-masters")
    s.key("Home")
    s.reached_untouched(0, "Home with the Master Outlines window")
    s.check_untouched(s.wait_settled(), "at the end")
    saved_as_it_came(VARIABLE, "viewed-var.ttf")

    _, _, lent = font_query(METRICS, STATIC)
    ldot = run[1]
    s.check(ldot in lent, f"the static fixture's lending composites: {lent}")
    s.open_font(STATIC, same_title=True)  # the two fixtures have one name
    s.goto_glyph(ldot)
    s.reached_untouched(ldot, "Find glyph Ldot")
    s.shot("static-found")
    s.key("Home")
    s.reached_untouched(0, "Home from Ldot")
    s.check_untouched(s.wait_settled(), "static, at the end")
    saved_as_it_came(STATIC, "viewed-static.ttf")


# For each glyph: its advance, its origin (xMin less lsb) and the glyph lending it its metrics
# (None for none); with the hmtx table's bytes (hex) and head.flags.
ROWS = """f = TTFont(sys.argv[1])
order = f.getGlyphOrder()
rows = []
for n in order:
    g = f['glyf'][n]
    adv, lsb = f['hmtx'][n]
    x = g.xMin if g.numberOfContours else 0
    lender = next((order.index(c.glyphName) for c in g.components if c.flags & 0x200), None) if g.isComposite() else None
    rows.append((adv, x - lsb, lender))
print((f.reader['hmtx'].hex(), f['head'].flags, rows))
"""
L = 2
TEXT = "L\u0141\u013F\u023D"  # L, Lslash, Ldot, Lbar
# L, Lslash and Ldot (from L), Lslashdot (from Ldot), Lring (from no component)
MONO_TEXT = "L\u0141\u013F\uA748\u1E38"


def shaped_advances(path, weight=None, text=TEXT):
    """HarfBuzz's advances of text, glyph by glyph."""
    args = ["hb-shape", "--output-format=json", "--no-glyph-names"]
    if weight:
        args.append(f"--variations=wght={weight}")
    out = subprocess.run(args + [path, text], capture_output=True, text=True, check=True).stdout
    return {g["g"]: g["ax"] for g in json.loads(out)}


def freetype_advances(path, glyphs, weight=None):
    """FreeType's advances of the glyphs, by glyph index (at wght=weight when given)."""
    face = picture_check.FreeTypeFont(path)
    try:
        if weight:
            coord = ctypes.c_long(weight << 16)
            face.ft.FT_Set_Var_Design_Coordinates(face.face, 1, ctypes.byref(coord))
        return {g: face.advance(g) for g in glyphs}
    finally:
        face.close()


def long_metrics(path):
    return font_query("print(TTFont(sys.argv[1])['hhea'].numberOfHMetrics)", path)


def glyph_metrics(s, field, value, monospaced=False):
    """Glyph > Glyph metrics on the current glyph: field (aw or lsb) set to value, OK (in a
    monospaced font, Yes to altering the advance width). Returns the values the dialog opened with."""
    s.activate("hwindow")
    s.choose("hmGlyph", "hmGlyphmetrics_2507")
    s.wait_dialog("the glyph metrics open", name="form_gmetrics")
    shown = {k: int(s.widget(f"D_GM{k}", "form_gmetrics")["text"]) for k in ("xmin", "p1", "p2", "lsb", "aw")}
    if shown[field] != value:
        s.set_field(f"D_GM{field}", str(value), "form_gmetrics")
        follows, want = ("p2", shown["p1"] + value) if field == "aw" else ("p1", shown["xmin"] - value)
        s.wait(lambda st: s.widget(f"D_GM{follows}", "form_gmetrics")["text"] == str(want),
               f"{follows} follows {field}")
    s.shot(f"metrics-{field}-{value}")
    s.click_button("OK", "form_gmetrics")
    if monospaced:
        box = s.wait_dialog("the monospaced font's question", name="messageBox")
        s.check(box.get("text", "").startswith("This is a monospaced font."), f"the question reads {box.get('text')!r}")
        s.answer_box("Yes", "the monospaced font's question")
    s.wait_no_dialog("the glyph metrics close")
    return shown


def glyph_data_file(s, gfs, named=None):
    """File > Save (.gfs) data of the whole open font to gfs; named: the glyphs the message titled
    Composites ends with, which comes before the file is written."""
    s.choose("hmFile", "hmSaveglyps_1004")
    s.wait_dialog("the save dialog of glyph data files opens", name="Form_Save")
    s.click_button("IDOk", "Form_Save")
    s.type_into_file_dialog(gfs, "the file dialog of glyph data files")
    if named:
        box = s.wait_dialog("the message naming the composites that lose the flag", name="messageBox")
        text = box.get("text", "")
        s.check(box["title"] == "Composites" and text.rstrip().endswith(named),
                f"the message after the glyph data file's save: {box['title']!r}, {text!r}")
        s.answer_box("OK", "the message naming the composites")
    s.wait_for(lambda: os.path.exists(gfs), f"{gfs} is written", 90)
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the glyph data file is saved")


def reopened_saves_as(s, gfs, direct, variable=False):
    """The open font closed, the glyph data file opened and saved as .ttf: the same hmtx, head.flags,
    metrics and flags as the font saved directly (and HVAR, gvar decoded, in a variable font), which
    ots-sanitize passes. Returns the font saved."""
    s.close_font()
    s.choose("hmFile", "hmAddglyps_1005")
    s.type_into_file_dialog(gfs, "the open dialog of glyph data files")
    s.wait(lambda st: st["editor"]["fopen"] and not s.dialogs(st)
           and not any(w["name"] == "progressWindow" for w in st["windows"]), "the glyph data file opens", timeout=90)
    out = gfs[:-4] + "-gfs.ttf"
    name = os.path.basename(out)
    s.save_as(out)
    r = subprocess.run(["ots-sanitize", out, out + ".ots"], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects {name}: {r.stdout}{r.stderr}")
    s.check(font_query(ROWS, out) == font_query(ROWS, direct), f"{name}: hmtx, head.flags or the metrics differ "
            f"from those of {os.path.basename(direct)}: {font_query(ROWS, out)}, {font_query(ROWS, direct)}")
    if variable:
        hvar = "print(repr(TTFont(sys.argv[1]).reader['HVAR'].hex()))"
        s.check(font_query(hvar, out) == font_query(hvar, direct), f"{name}: HVAR is not {os.path.basename(direct)}'s")
        s.check(font_query(GVAR, out) == font_query(GVAR, direct),
                f"{name}: gvar decodes otherwise than {os.path.basename(direct)}'s")
    return out


@scenario  # noqa: F821 - provided by the runner
def lenders_change_taken_back_saves_as_it_came(s):
    """The static font: L's advance widened by 40 in Glyph metrics and the font saved as .ttf:
    Lslash, Ldot and Lbar, which take their metrics from L, have L's new advance and origin, and
    HarfBuzz advances them alike; the advance set back and the font saved again: hmtx and
    head.flags are the source's. The same with L's side bearing 30 larger (its origin 30 units
    left): the composites follow its origin, and once it is back the font is saved as it came.
    Then the variable font, whose Lslash and Ldot vary their advance apart from L's: L widened by
    40 and saved, a message titled Composites names glyphs 6 and 7, which keep their own metrics
    without the flag, while Lbar follows L at every weight; set back and saved, hmtx, HVAR, the
    flags and head.flags are the source's. Then a monospaced font whose composites lie past its 5
    long metrics (Lslash and Ldot taking L's metrics, Lslashdot Ldot's): L widened by 40 (Yes to
    the monospaced font's question) and saved, the three have L's advance and origin, numberOfHMetrics
    reaches over them, and HarfBuzz and FreeType give every glyph (Lring too) its hmtx advance;
    saved as a glyph data file, that file opened and saved as .ttf, hmtx is the same; L set back and
    saved, the font is saved as it came. Each change of the static and the variable font is saved
    as a glyph data file too (the variable font's with the same message), and that file, opened
    and saved as .ttf, gives the font saved directly: hmtx, head.flags and the flags (HVAR and gvar
    in the variable font). Every saved font passes ots-sanitize."""
    s.start()
    s.activate("hwindow")
    source_hmtx, source_flags, source_rows = font_query(ROWS, STATIC)
    lent = [g for g, row in enumerate(source_rows) if row[2] == L]
    s.check(lent == [6, 7, 8], f"the static fixture's composites taking L's metrics: {lent}")
    s.open_font(STATIC)
    s.goto_glyph(L)

    def saved(name):
        out = os.path.join(s.tmp, name)
        s.save_as(out)
        r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots-" + name)], capture_output=True, text=True)
        s.check(r.returncode == 0, f"ots-sanitize rejects {name}: {r.stdout}{r.stderr}")
        return out, font_query(ROWS, out)

    def follows(name, out, rows, apart=(), weights=(None,)):
        for g in lent:
            if g in apart:
                s.check(rows[g] == source_rows[g][:2] + (None,),
                        f"{name}: glyph {g} varies apart from L: {rows[g]}, expected its own metrics without the flag")
            else:
                s.check(rows[g] == rows[L][:2] + (L,), f"{name}: glyph {g} is {rows[g]}, L {rows[L]}")
        for w in weights:
            ax = shaped_advances(out, w)
            s.check(all(ax[g] == ax[L] for g in lent if g not in apart),
                    f"{name}: HarfBuzz's advances at weight {w or 'default'}: {ax}")

    def as_it_came(name, out, hmtx, flags, rows, tables=()):
        s.check(hmtx == source_hmtx, f"{name}: hmtx {hmtx}, the source's {source_hmtx}")
        s.check(flags == source_flags, f"{name}: head.flags {flags:#x}, the source's {source_flags:#x}")
        s.check(rows == source_rows, f"{name}: {rows}, the source's {source_rows}")
        for tag in tables:
            got, want = (font_query(f"print(repr(TTFont(sys.argv[1]).reader['{tag}'].hex()))", p) for p in (out, VARIABLE))
            s.check(got == want, f"{name}: {tag} is not the source's")

    shown = glyph_metrics(s, "aw", source_rows[L][0] + 40)
    out, (hmtx, flags, rows) = saved("wider.ttf")
    s.check(rows[L][0] == shown["aw"] + 40, f"wider.ttf: L is {rows[L]}")
    follows("wider.ttf", out, rows)
    glyph_data_file(s, os.path.join(s.tmp, "wider.gfs"))
    glyph_metrics(s, "aw", shown["aw"])
    out, (hmtx, flags, rows) = saved("wider-back.ttf")
    as_it_came("wider-back.ttf", out, hmtx, flags, rows)

    glyph_metrics(s, "lsb", shown["lsb"] + 30)
    out, (hmtx, flags, rows) = saved("origin.ttf")
    s.check(rows[L][1] == source_rows[L][1] - 30, f"origin.ttf: L is {rows[L]}")
    s.check(flags & 2 == 0, f"origin.ttf: head.flags {flags:#x} still says every lsb is its xMin")
    follows("origin.ttf", out, rows)
    glyph_data_file(s, os.path.join(s.tmp, "origin.gfs"))
    glyph_metrics(s, "lsb", shown["lsb"])
    out, (hmtx, flags, rows) = saved("origin-back.ttf")
    as_it_came("origin-back.ttf", out, hmtx, flags, rows)
    for name in ("wider", "origin"):
        out = reopened_saves_as(s, os.path.join(s.tmp, name + ".gfs"), os.path.join(s.tmp, name + ".ttf"))
        follows(os.path.basename(out), out, font_query(ROWS, out)[2])

    source_hmtx, source_flags, source_rows = font_query(ROWS, VARIABLE)
    s.open_font(VARIABLE, same_title=True)  # the two fixtures have one name
    s.goto_glyph(L)
    shown = glyph_metrics(s, "aw", source_rows[L][0] + 40)
    out = os.path.join(s.tmp, "var-wider.ttf")
    s.start_save_as(out)
    box = s.wait_dialog("the message naming the composites that lose the flag", name="messageBox")
    text = box.get("text", "")
    s.check(box["title"] == "Composites" and text.rstrip().endswith("glyphs 6, 7"),
            f"the message after the save: {box['title']!r}, {text!r}")
    s.answer_box("OK", "the message naming the composites")
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    s.wait_for(lambda: os.path.exists(out), f"{out} is written")
    hmtx, flags, rows = font_query(ROWS, out)
    follows("var-wider.ttf", out, rows, apart=(6, 7), weights=(400, 550, 700))
    glyph_data_file(s, os.path.join(s.tmp, "var-wider.gfs"), named="glyphs 6, 7")
    glyph_metrics(s, "aw", shown["aw"])
    out, (hmtx, flags, rows) = saved("var-wider-back.ttf")
    as_it_came("var-wider-back.ttf", out, hmtx, flags, rows, tables=("HVAR",))
    out = reopened_saves_as(s, os.path.join(s.tmp, "var-wider.gfs"), os.path.join(s.tmp, "var-wider.ttf"), True)
    follows(os.path.basename(out), out, font_query(ROWS, out)[2], apart=(6, 7), weights=(400, 550, 700))

    source_hmtx, source_flags, source_rows = font_query(ROWS, MONO)
    chain = {g: row[2] for g, row in enumerate(source_rows) if row[2] is not None}
    s.check(chain == {6: L, 7: L, 8: 7}, f"the monospaced fixture's composites taking metrics: {chain}")
    s.check(long_metrics(MONO) == 5, f"the monospaced fixture has {long_metrics(MONO)} long metrics")
    s.open_font(MONO)
    s.goto_glyph(L)
    shown = glyph_metrics(s, "aw", source_rows[L][0] + 40, monospaced=True)

    def mono_follows(name, out, rows):
        s.check(rows[L][0] == shown["aw"] + 40, f"{name}: L is {rows[L]}")
        for g, lender in chain.items():
            s.check(rows[g] == rows[L][:2] + (lender,), f"{name}: glyph {g} is {rows[g]}, L {rows[L]}")
        s.check(rows[9] == source_rows[9], f"{name}: Lring, which takes no metrics, is {rows[9]}")
        n = long_metrics(out)
        s.check(n == 10, f"{name}: numberOfHMetrics {n}, not reaching over the composites up to Lring, the 10th glyph")
        hb = shaped_advances(out, text=MONO_TEXT)
        ft = freetype_advances(out, hb)
        want = {g: rows[g][0] for g in hb}
        s.check(len(hb) == 5 and hb == want and ft == want, f"{name}: HarfBuzz {hb}, FreeType {ft}, hmtx {want}")

    out, (wider_hmtx, flags, rows) = saved("mono-wider.ttf")
    mono_follows("mono-wider.ttf", out, rows)
    gfs = os.path.join(s.tmp, "mono-wider.gfs")
    s.save_glyph_data_file(gfs)
    s.close_font()
    s.choose("hmFile", "hmAddglyps_1005")
    s.type_into_file_dialog(gfs, "the open dialog of glyph data files")
    s.wait(lambda st: st["editor"]["fopen"] and not s.dialogs(st)
           and not any(w["name"] == "progressWindow" for w in st["windows"]), "the glyph data file opens", timeout=90)
    s.shot("mono-glyph-data-open")
    out, (hmtx, flags, rows) = saved("mono-wider-gfs.ttf")
    mono_follows("mono-wider-gfs.ttf", out, rows)
    s.check(hmtx == wider_hmtx, f"mono-wider-gfs.ttf: hmtx {hmtx}, saved directly {wider_hmtx}")
    s.goto_glyph(L)
    glyph_metrics(s, "aw", source_rows[L][0], monospaced=True)
    out, (hmtx, flags, rows) = saved("mono-back.ttf")
    as_it_came("mono-back.ttf", out, hmtx, flags, rows)


# Every glyph's advance at each weight (sys.argv[2], comma-separated) as fontTools gives it: from
# HVAR (its glyph set), and from gvar's phantom points alone (the instancer, HVAR taken out).
TOOLS_ADVANCES = """from fontTools.misc.roundTools import otRound
from fontTools.varLib import instancer
out = {}
for w in [int(v) for v in sys.argv[2].split(',')]:
    f = TTFont(sys.argv[1])
    gs = f.getGlyphSet(location={'wght': w})
    hvar = [otRound(gs[n].width) for n in f.getGlyphOrder()]
    f = TTFont(sys.argv[1])
    del f['HVAR']
    i = instancer.instantiateVariableFont(f, {'wght': w})
    out[w] = (hvar, [i['hmtx'][n][0] for n in i.getGlyphOrder()])
print(out)
"""
# gvar as fontTools decodes it, glyph by glyph.
GVAR = """f = TTFont(sys.argv[1])
print(repr(sorted((n, [(t.axes, t.coordinates) for t in v]) for n, v in f['gvar'].variations.items())))
"""
WEIGHTS = (400, 475, 550, 625, 700)


def master_row(s, row, masters=1):
    """Opens the Master Outlines window (View > Variable) unless it is shown, and clicks its row
    (0: the default outline, 1: the first master); waits until the row is chosen. masters: how many
    master rows the glyph has. Returns the rows' texts (the default outline's first)."""
    if not any(w["name"] == "hvar" for w in s.read_state()["windows"]):
        s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window is shown")

    def rows():
        return (s.widget("hvarlist", "hvar") or {}).get("text", "").split("\n")
    s.wait(lambda st: len(rows()) == masters + 2, f"the window lists the default outline and {masters} master(s)")
    height = int(rows()[0].split("=")[1])
    box = s.widget("hvarlist", "hvar")
    s.click(box["rect"]["x"] + 20, box["rect"]["y"] + row * height + height // 2)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"] == (row > 0), f"row {row} of the window is chosen")
    return rows()[1:]


@scenario  # noqa: F821 - provided by the runner
def lenders_change_at_a_master_reaches_its_composites(s):
    """The variable font: L's row wght=700 chosen in the Master Outlines window, its advance there
    widened by 40 in Glyph metrics and the font saved as .ttf: a message titled Composites names
    glyphs 6 and 7 (Lslash and Ldot, whose advances vary apart from L's), which keep their own
    metrics without the flag; Lbar keeps it and, at weights 400 to 700, has L's advance in HarfBuzz,
    FreeType and fontTools, whose advances from HVAR and from gvar alone agree on every glyph; L
    has 600 at 700. Saved as a glyph data file (the same message), set back and saved as .ttf, the
    font is saved as it came (hmtx, HVAR, gvar, the flags). The glyph data file opened and saved as
    .ttf gives the font saved directly (hmtx, glyf, HVAR, gvar decoded). Every saved font passes
    ots-sanitize."""
    s.start()
    s.activate("hwindow")
    source_hmtx, source_flags, source_rows = font_query(ROWS, VARIABLE)
    source_tools = font_query(TOOLS_ADVANCES, VARIABLE, ",".join(map(str, WEIGHTS)))
    s.open_font(VARIABLE)
    s.goto_glyph(L)
    master_row(s, 1)
    s.shot("master-row")
    shown = glyph_metrics(s, "aw", source_tools[700][0][L] + 40)
    s.check(shown["aw"] == source_tools[700][0][L], f"Glyph metrics shows L's advance at 700 as {shown['aw']}")

    def written(out, what):
        """Waits for the message naming the composites that lose the flag and the written file."""
        box = s.wait_dialog(f"the message naming the composites after {what}", name="messageBox")
        text = box.get("text", "")
        s.check(box["title"] == "Composites" and text.rstrip().endswith("glyphs 6, 7"),
                f"the message after {what}: {box['title']!r}, {text!r}")
        s.answer_box("OK", "the message naming the composites")
        s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
               f"{what} finishes")
        s.wait_for(lambda: os.path.exists(out), f"{out} is written")

    def sane(out):
        r = subprocess.run(["ots-sanitize", out, out + ".ots"], capture_output=True, text=True)
        s.check(r.returncode == 0, f"ots-sanitize rejects {out}: {r.stdout}{r.stderr}")

    def follows(name, out):
        sane(out)
        hmtx, flags, rows = font_query(ROWS, out)
        for g in (6, 7):
            s.check(rows[g] == source_rows[g][:2] + (None,), f"{name}: glyph {g} is {rows[g]}, expected its own "
                    f"metrics {source_rows[g][:2]} without the flag")
        s.check(rows[8] == rows[L][:2] + (L,), f"{name}: Lbar is {rows[8]}, L {rows[L]}")
        tools = font_query(TOOLS_ADVANCES, out, ",".join(map(str, WEIGHTS)))
        s.check(tools[700][0][L] == shown["aw"] + 40, f"{name}: L is {tools[700][0][L]} wide at 700")
        for w in WEIGHTS:
            hvar, gvar = tools[w]
            s.check(hvar == gvar, f"{name}: at {w} fontTools gives {hvar} from HVAR, {gvar} from gvar")
            hb = shaped_advances(out, w, TEXT + "\u1E38")
            ft = freetype_advances(out, hb, w)
            want = {g: hvar[g] for g in hb}
            s.check(hb == want and ft == want, f"{name}: at {w} HarfBuzz {hb}, FreeType {ft}, fontTools {want}")
            s.check(hvar[8] == hvar[L], f"{name}: at {w} Lbar is {hvar[8]} wide, L {hvar[L]}")
            for g in (6, 7, 9):
                s.check(hvar[g] == source_tools[w][0][g], f"{name}: at {w} glyph {g} is {hvar[g]}, "
                        f"as it came {source_tools[w][0][g]}")

    direct = os.path.join(s.tmp, "master-wider.ttf")
    s.start_save_as(direct)
    written(direct, "the save")
    follows("master-wider.ttf", direct)
    gfs = os.path.join(s.tmp, "master-wider.gfs")
    s.choose("hmFile", "hmSaveglyps_1004")
    s.wait_dialog("the save dialog of glyph data files opens", name="Form_Save")
    s.click_button("IDOk", "Form_Save")
    s.type_into_file_dialog(gfs, "the file dialog of glyph data files")
    written(gfs, "the glyph data file's save")

    s.goto_glyph(L)
    master_row(s, 1)
    glyph_metrics(s, "aw", shown["aw"])
    back = os.path.join(s.tmp, "master-back.ttf")
    s.save_as(back)
    sane(back)
    hmtx, flags, rows = font_query(ROWS, back)
    s.check((hmtx, flags, rows) == (source_hmtx, source_flags, source_rows),
            f"master-back.ttf: {(hmtx, flags, rows)}, the source's {(source_hmtx, source_flags, source_rows)}")
    for tag in ("HVAR", "gvar"):
        got, want = (font_query(f"print(repr(TTFont(sys.argv[1]).reader['{tag}'].hex()))", p) for p in (back, VARIABLE))
        s.check(got == want, f"master-back.ttf: {tag} is not the source's")

    s.close_font()
    s.choose("hmFile", "hmAddglyps_1005")
    s.type_into_file_dialog(gfs, "the open dialog of glyph data files")
    s.wait(lambda st: st["editor"]["fopen"] and not s.dialogs(st)
           and not any(w["name"] == "progressWindow" for w in st["windows"]), "the glyph data file opens", timeout=90)
    s.shot("glyph-data-open")
    through = os.path.join(s.tmp, "master-wider-gfs.ttf")
    s.save_as(through)
    follows("master-wider-gfs.ttf", through)
    for tag in ("hmtx", "glyf", "HVAR"):
        got, want = (font_query(f"print(repr(TTFont(sys.argv[1]).reader['{tag}'].hex()))", p) for p in (through, direct))
        s.check(got == want, f"master-wider-gfs.ttf: {tag} is not that of the font saved directly")
    s.check(font_query(GVAR, through) == font_query(GVAR, direct),
            "master-wider-gfs.ttf: gvar decodes otherwise than that of the font saved directly")


def shown_metrics(s, what):
    """Glyph > Glyph metrics on the current glyph, read and cancelled: the values it showed."""
    s.activate("hwindow")
    s.choose("hmGlyph", "hmGlyphmetrics_2507")
    s.wait_dialog(f"the glyph metrics of {what} open", name="form_gmetrics")
    shown = {k: int(s.widget(f"D_GM{k}", "form_gmetrics")["text"]) for k in ("xmin", "p1", "p2", "lsb", "aw")}
    s.shot(f"metrics-of-{what}")
    s.click_button("Cancel", "form_gmetrics")
    s.wait_no_dialog(f"the glyph metrics of {what} close")
    return shown


# Each glyph's advance and origin (xMin less lsb) in fontTools' instance made without HVAR, its
# advance through HVAR, by weight.
TOOLS_METRICS = """from fontTools.misc.roundTools import otRound
from fontTools.varLib import instancer
out = {}
for w in [int(v) for v in sys.argv[2].split(',')]:
    f = TTFont(sys.argv[1])
    gs = f.getGlyphSet(location={'wght': w})
    hvar = [otRound(gs[n].width) for n in f.getGlyphOrder()]
    f = TTFont(sys.argv[1])
    del f['HVAR']
    i = instancer.instantiateVariableFont(f, {'wght': w})
    rows = []
    for n in i.getGlyphOrder():
        g = i['glyf'][n]
        outlined = g.isComposite() or g.numberOfContours > 0
        if outlined:
            g.recalcBounds(i['glyf'])
        adv, lsb = i['hmtx'][n]
        rows.append((adv, (g.xMin - lsb) if outlined else None))
    out[w] = (hvar, rows)
print(out)
"""


def hb_advances(path, weight, text, funcs):
    """HarfBuzz's advances of text at wght=weight with the font functions named, by glyph index."""
    args = ["hb-shape", f"--font-funcs={funcs}", "--output-format=json", "--no-glyph-names",
            f"--variations=wght={weight}", path, text]
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    return {g["g"]: g["ax"] for g in json.loads(out)}


@scenario  # noqa: F821 - provided by the runner
def composite_at_a_master_shows_what_its_lender_lends_there(s):
    """The variable font: L's row wght=700 chosen in the Master Outlines window and its advance there
    widened by 40 in Glyph metrics; then Lbar, which takes its metrics from L, found at the same
    row: Glyph metrics shows L's new advance and origin there. Edit > Copy glyph, slash found at the
    same row, Edit > Paste metrics: Glyph metrics shows slash with them. Saved as .ttf (ots-sanitize
    passes it): at 700, L, Lbar and slash have that advance and origin in HarfBuzz (its own font
    functions and FreeType's), FreeType and fontTools (through HVAR and gvar alone); at 400 slash
    keeps its own and Lbar has L's."""
    s.start()
    s.activate("hwindow")
    slash, lbar = 3, 8
    source = font_query(TOOLS_METRICS, VARIABLE, "400,700")
    s.open_font(VARIABLE)
    s.goto_glyph(L)
    master_row(s, 1)
    glyph_metrics(s, "aw", source[700][0][L] + 40)
    lent = shown_metrics(s, "L")
    s.check(lent["aw"] == source[700][0][L] + 40, f"L at 700 shows {lent}")
    s.goto_glyph(lbar)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"], "Lbar is shown at its master")
    s.shot("lbar-at-master")
    shown = shown_metrics(s, "Lbar")
    s.check((shown["p1"], shown["aw"]) == (lent["p1"], lent["aw"]),
            f"Lbar at 700 shows origin {shown['p1']} and advance {shown['aw']}, L {lent['p1']} and {lent['aw']}")
    s.choose("hmEdit", "hmCopyglyph_1202")
    s.wait(lambda st: next(a for a in st["actions"] if a["name"] == "hmPastemetrics_1204")["enabled"],
           "Paste metrics is offered")
    s.goto_glyph(slash)
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"], "slash is shown at its master")
    s.choose("hmEdit", "hmPastemetrics_1204")
    pasted = shown_metrics(s, "slash")
    s.check((pasted["p1"], pasted["aw"]) == (shown["p1"], shown["aw"]),
            f"slash at 700 shows origin {pasted['p1']} and advance {pasted['aw']} after Paste metrics, "
            f"Lbar {shown['p1']} and {shown['aw']}")
    out = os.path.join(s.tmp, "pasted-at-master.ttf")
    s.start_save_as(out)
    # Lslash and Ldot, whose advances vary apart from L's, keep their own metrics and are named
    box = s.wait_dialog("the message naming the composites after the save", name="messageBox")
    text = box.get("text", "")
    s.check(box["title"] == "Composites" and "varies otherwise" in text and text.rstrip().endswith("glyphs 6, 7"),
            f"the message after the save: {box['title']!r}, {text!r}")
    s.answer_box("OK", "the message naming the composites")
    s.wait_for(lambda: os.path.exists(out), f"{out} is written", 90)
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    r = subprocess.run(["ots-sanitize", out, out + ".ots"], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
    tools = font_query(TOOLS_METRICS, out, "400,700")
    text = "L\u023D/"
    for w in (400, 700):
        hvar, rows = tools[w]
        hb = {funcs: hb_advances(out, w, text, funcs) for funcs in ("ot", "ft")}
        ft = freetype_advances(out, hb["ot"], w)
        for g in (L, lbar, slash):
            want = ((shown["aw"], shown["p1"]) if w == 700
                    else (hvar[L], rows[L][1]) if g == lbar else (source[400][0][g], source[400][1][g][1]))
            got = (hb["ot"].get(g), hb["ft"].get(g), ft.get(g), hvar[g], rows[g][0])
            s.check(got == (want[0],) * 5, f"at {w} glyph {g}: HarfBuzz {got[0]} (with FreeType's functions "
                    f"{got[1]}), FreeType {got[2]}, fontTools {got[3]} through HVAR and {got[4]} through gvar; "
                    f"wanted {want[0]}")
            if rows[g][1] is not None and want[1] is not None:
                s.check(rows[g][1] == want[1], f"at {w} glyph {g}: origin {rows[g][1]}, wanted {want[1]}")
BEARING = os.path.join(FIXTURES, "master-bearing-var.ttf")
O, O_FOLLOWING, O_TEXT = 3, (6, 7), "o\u00F3\u00F6"  # o, and oacute and odieresis taking its metrics
# (wght, wdth): the axes' ends, middles and corners; the fixture's axes run from their defaults
# (100, 100) to 700 and 125 without avar
SPOTS = [(w, d) for d in (100, 112.5, 125) for w in (100, 400, 700)]
# At each spot, each reader's (advance, lsb) of each glyph: HarfBuzz's own functions and
# FreeType's through hb-shape, fontTools' instancer with HVAR and without it (gvar's phantom
# points alone; lsb None where hmtx does not put the origin at x = 0); and the first glyph's points
# as the instancer without HVAR places them.
BEARING_READERS = """import json, subprocess
from fontTools.misc.roundTools import otRound
from fontTools.varLib import instancer
path, text, glyphs = sys.argv[1], sys.argv[2], [int(g) for g in sys.argv[3].split(',')]
out = []
for w, d in [tuple(float(v) for v in l.split(':')) for l in sys.argv[4].split(',')]:
    seen = {}
    for funcs in ('ot', 'ft'):
        r = subprocess.run(['hb-shape', '--output-format=json', '--show-extents', '--no-glyph-names',
                            '--font-funcs=' + funcs, '--variations=wght=%g,wdth=%g' % (w, d), path, text],
                           capture_output=True, text=True, check=True).stdout
        seen['hb-' + funcs] = {g['g']: (g['ax'], g['xb']) for g in json.loads(r)}
    for name, hvar in (('tools', True), ('gvar', False)):
        f = TTFont(path)
        if not hvar:
            del f['HVAR']
        i = instancer.instantiateVariableFont(f, {'wght': w, 'wdth': d})
        order, glyf, row = i.getGlyphOrder(), i['glyf'], {}
        for g in glyphs:
            glyph = glyf[order[g]]
            glyph.recalcBounds(glyf)
            adv, lsb = i['hmtx'][order[g]]
            row[g] = (adv, lsb if lsb == glyph.xMin else None)
        seen[name] = row
        if not hvar:
            points = [otRound(v) for p in glyf[order[glyphs[0]]].getCoordinates(glyf)[0] for v in p]
    out.append((seen, points))
print(repr(out))
"""


def bearing_readers(path):
    """What every reader gives o and its two composites at each spot (BEARING_READERS), with
    FreeType's own advances beside them."""
    glyphs = (O,) + O_FOLLOWING
    rows = font_query(BEARING_READERS, path, O_TEXT, ",".join(map(str, glyphs)),
                      ",".join(f"{w}:{d}" for w, d in SPOTS))
    face = picture_check.FreeTypeFont(path)
    try:
        for (w, d), (seen, _) in zip(SPOTS, rows):
            coords = (ctypes.c_long * 2)(int(w * 65536), int(d * 65536))
            face.ft.FT_Set_Var_Design_Coordinates(face.face, 2, coords)
            seen["freetype"] = {g: (face.advance(g), None) for g in glyphs}
    finally:
        face.close()
    return rows


@scenario  # noqa: F821 - provided by the runner
def side_bearing_changed_at_a_master_moves_its_points(s):
    """A variable font of two axes (wght, wdth; HVAR) whose o lends its metrics to oacute and
    odieresis: o's row wght=700 chosen in the Master Outlines window, Glyph metrics opened there and
    cancelled, the font saved as .ttf: glyf, gvar, HVAR and hmtx are those of the font saved
    unedited before. Then Glyph
    metrics at that row, lsb 20 -> -5, and Save as: at the axes' ends, middles and corners
    HarfBuzz (its own functions and FreeType's), FreeType and fontTools (with HVAR and through gvar
    alone) give o and both composites one advance and one side bearing, the source's less 25 times
    the weight of wght 700 there, and o's points are the source's moved by as much (never the
    origin). Saved as a glyph data file, lsb set back to 20 and saved: the font the unedited save
    wrote. The glyph data file opened and saved as .ttf gives the font saved directly (hmtx, glyf,
    HVAR, gvar decoded). Every saved font passes ots-sanitize."""
    s.start()
    s.activate("hwindow")
    source = bearing_readers(BEARING)

    def tables(path, tags=("glyf", "gvar", "HVAR", "hmtx")):
        return font_query("f = TTFont(sys.argv[1])\nprint(repr({t: f.reader[t].hex() for t in sys.argv[2:]}))",
                          path, *tags)

    def sane(out):
        r = subprocess.run(["ots-sanitize", out, out + ".ots"], capture_output=True, text=True)
        s.check(r.returncode == 0, f"ots-sanitize rejects {out}: {r.stdout}{r.stderr}")

    def wght_row():
        s.goto_glyph(O)
        labels = master_row(s, 1, masters=3)
        s.check("wght" in labels[1] and "wdth" not in labels[1], f"o's first master is not wght=700 alone: {labels}")

    s.open_font(BEARING)
    plain = os.path.join(s.tmp, "unedited.ttf")
    s.save_as(plain)
    sane(plain)
    wght_row()
    s.shot("master-row")
    s.activate("hwindow")
    s.choose("hmGlyph", "hmGlyphmetrics_2507")
    s.wait_dialog("the glyph metrics open", name="form_gmetrics")
    s.click_button("Cancel", "form_gmetrics")
    s.wait_no_dialog("the glyph metrics close")
    viewed = os.path.join(s.tmp, "viewed.ttf")
    s.save_as(viewed)
    sane(viewed)
    s.check(tables(viewed) == tables(plain), "viewed.ttf: o only looked at at its master is not saved as the "
            "unedited save wrote it")

    at_700 = source[SPOTS.index((700, 100))][0]["gvar"][O]
    shown = glyph_metrics(s, "lsb", at_700[1] - 25)
    s.check((shown["aw"], shown["lsb"]) == at_700, f"Glyph metrics shows o at wght 700 as {shown}, the font {at_700}")

    def one_bearing(name, out):
        """Every reader gives o and its composites the change at every spot; o's points moved by it."""
        sane(out)
        for (w, d), (seen, points), (was, was_points) in zip(SPOTS, bearing_readers(out), source):
            moves = -25 * (w - 100) / 600
            adv, lsb = was["gvar"][O]
            for reader, glyphs in seen.items():
                got = glyphs[O]
                s.check(abs(got[0] - (adv + moves)) <= 1 and (reader == "freetype" or got[1] is not None
                                                              and abs(got[1] - (lsb + moves)) <= 1),
                        f"{name} at wght {w}, wdth {d}: {reader} gives o {got}, expected about "
                        f"{(adv + moves, lsb + moves)}")
                for c in O_FOLLOWING:
                    s.check(glyphs[c] == got, f"{name} at wght {w}, wdth {d}: {reader} gives glyph {c} "
                            f"{glyphs[c]}, o {got}")
            s.check(len(points) == len(was_points) and all(
                abs(p - (q + moves)) <= 1 if k % 2 == 0 else p == q
                for k, (p, q) in enumerate(zip(points, was_points))),
                f"{name} at wght {w}, wdth {d}: o's points {points}, the source's {was_points} moved by {moves}")

    direct = os.path.join(s.tmp, "master-lsb.ttf")
    s.save_as(direct)
    one_bearing("master-lsb.ttf", direct)
    gfs = os.path.join(s.tmp, "master-lsb.gfs")
    glyph_data_file(s, gfs)

    wght_row()
    glyph_metrics(s, "lsb", at_700[1])
    back = os.path.join(s.tmp, "master-lsb-back.ttf")
    s.save_as(back)
    sane(back)
    s.check(tables(back) == tables(plain), "master-lsb-back.ttf: the change taken back is not saved as the "
            "unedited save wrote the font")

    s.close_font()
    s.choose("hmFile", "hmAddglyps_1005")
    s.type_into_file_dialog(gfs, "the open dialog of glyph data files")
    s.wait(lambda st: st["editor"]["fopen"] and not s.dialogs(st)
           and not any(w["name"] == "progressWindow" for w in st["windows"]), "the glyph data file opens", timeout=90)
    s.shot("glyph-data-open")
    through = os.path.join(s.tmp, "master-lsb-gfs.ttf")
    s.save_as(through)
    one_bearing("master-lsb-gfs.ttf", through)
    s.check(tables(through, ("glyf", "HVAR", "hmtx")) == tables(direct, ("glyf", "HVAR", "hmtx")),
            "master-lsb-gfs.ttf: hmtx, glyf or HVAR is not that of the font saved directly")
    s.check(font_query(GVAR, through) == font_query(GVAR, direct),
            "master-lsb-gfs.ttf: gvar decodes otherwise than that of the font saved directly")
