"""The Master Outlines window's rows of a glyph and of the composites taking their metrics from it:
each row's thumbnail is placed by the advance and side bearing the glyph has at that row's
location, which are those the saved font has there, before and after the glyph's side bearing or
advance is changed at one of its masters."""

import os
import re
import subprocess

from zelkdriver import font_query

FIXTURES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts",
                                         "fixtures"))
# two axes (wght 100..700, wdth 100..125, defaults 100); masters at wght 700, wdth 125 and the
# corner; o lends its metrics to oacute and odieresis
BEARING = os.path.join(FIXTURES, "master-bearing-var.ttf")
O, FOLLOWING = 3, (6, 7)
DEFAULT = {"wght": 100.0, "wdth": 100.0}
# one axis, wght 400..700 (default 400), a master at 700; L lends its metrics to Lslash, Ldot and
# Lbar, whose own hmtx pairs are not L's; Lslash's and Ldot's advances vary apart from L's
LENT = os.path.join(FIXTURES, "lent-metrics-var.ttf")
L, LENT_APART, LBAR = 2, (6, 7), 8
LENT_DEFAULT = {"wght": 400.0}

# At each location (tag=value pairs joined by ',', locations by ';'), for each glyph: its advance
# and lsb in the instance fontTools' instancer makes from gvar alone (HVAR taken out), its advance
# through HVAR (the glyph set's), and whether the instance's lsb is its xMin.
READ = """from fontTools.misc.roundTools import otRound
from fontTools.varLib import instancer
path, glyphs = sys.argv[1], [int(g) for g in sys.argv[2].split(',')]
out = []
for spot in sys.argv[3].split(';'):
    loc = {k: float(v) for k, v in (p.split('=') for p in spot.split(','))}
    f = TTFont(path)
    order = f.getGlyphOrder()
    gs = f.getGlyphSet(location=loc)
    hvar = {g: otRound(gs[order[g]].width) for g in glyphs}
    f = TTFont(path)
    del f['HVAR']
    i = instancer.instantiateVariableFont(f, loc)
    glyf, row = i['glyf'], {}
    for g in glyphs:
        glyph = glyf[order[g]]
        glyph.recalcBounds(glyf)
        adv, lsb = i['hmtx'][order[g]]
        row[g] = (adv, lsb, hvar[g], lsb == glyph.xMin)
    out.append(row)
print(repr(out))
"""


def location_of(text, default):
    """The design location a row's label names ("Default outline", or tag=value pairs, "* " first
    where more masters than its own reach it); default: the axes' defaults."""
    loc = dict(default)
    for tag, value in re.findall(r"(\w{4})=(-?[\d.]+)", text):
        loc[tag] = float(value)
    return loc


def rows_of(s, g, default=DEFAULT):
    """Finds glyph g and returns the Master Outlines rows of it once drawn: each its label, its
    location (default: the axes' defaults) and the advance and side bearing it is placed by."""
    s.goto_glyph(g)

    def drawn(st):
        box = next((w for w in st["widgets"] if w["name"] == "hvarlist" and w["window"] == "hvar"), None)
        rows = (box or {}).get("rows", [])
        return rows if len(rows) > 1 and all(r.get("glyph") == g + 1 for r in rows) else None
    rows = s.wait(drawn, f"the Master Outlines window draws the rows of glyph {g}")
    return [{"text": r["text"], "selected": r["selected"], "rect": r["rect"], "at": location_of(r["text"], default),
             "aw": r["advance"] - r["origin"], "lsb": r["xmin"] - r["origin"] if "xmin" in r else None} for r in rows]


def read_font(path, spots, glyphs):
    """READ at each spot."""
    text = ";".join(",".join(f"{k}={v:g}" for k, v in at.items()) for at in spots)
    return font_query(READ, path, ",".join(map(str, glyphs)), text)


def choose_row(s, g, wanted, what, default=DEFAULT):
    """Clicks the row of glyph g whose label says wanted (tag=value pairs of the location's axes off
    their default) and waits until it is chosen."""
    rows = rows_of(s, g, default)
    row = next((r for r in rows if r["at"] == dict(default, **wanted)), None)
    s.check(row is not None, f"glyph {g} has no row at {wanted}: {[r['text'] for r in rows]}")
    s.click_rect(row["rect"])
    s.wait(lambda st: s.widget("hcb2", "hvar")["enabled"] == bool(wanted) and next(
        r for r in rows_of_state(st) if r["text"] == row["text"])["selected"], f"the row {what} is chosen")
    s.shot(f"row-{what}")


def rows_of_state(st):
    box = next((w for w in st["widgets"] if w["name"] == "hvarlist" and w["window"] == "hvar"), None)
    return (box or {}).get("rows", [])


def glyph_metrics(s, field, change):
    """Glyph > Glyph metrics on the current glyph: field (aw or lsb) changed by change, OK. Returns
    the values the dialog opened with."""
    s.activate("hwindow")
    s.choose("hmGlyph", "hmGlyphmetrics_2507")
    s.wait_dialog("the glyph metrics open", name="form_gmetrics")
    shown = {k: int(s.widget(f"D_GM{k}", "form_gmetrics")["text"]) for k in ("xmin", "p1", "p2", "lsb", "aw")}
    value = shown[field] + change
    s.set_field(f"D_GM{field}", str(value), "form_gmetrics")
    follows, want = ("p2", shown["p1"] + value) if field == "aw" else ("p1", shown["xmin"] - value)
    s.wait(lambda st: s.widget(f"D_GM{follows}", "form_gmetrics")["text"] == str(want), f"{follows} follows {field}")
    s.shot(f"metrics-{field}-{value}")
    s.click_button("OK", "form_gmetrics")
    s.wait_no_dialog("the glyph metrics close")
    return shown


def held_to(s, name, path, shown):
    """Every row of shown (glyph: rows) has the glyph's advance and side bearing at its location in
    path, as fontTools reads them."""
    for g, rows in shown.items():
        for r, seen in zip(rows, read_font(path, [r["at"] for r in rows], [g])):
            adv, lsb, hvar, at_xmin = seen[g]
            s.check(at_xmin, f"{name}: glyph {g} at {r['at']}: fontTools' lsb {lsb} is not its xMin")
            s.check((r["aw"], r["lsb"]) == (adv, lsb) and hvar == adv,
                    f"{name}: glyph {g}'s row {r['text']!r} is placed by advance {r['aw']} and side bearing "
                    f"{r['lsb']}; fontTools gives {adv} and {lsb} (through HVAR {hvar})")


def sane(s, out):
    r = subprocess.run(["ots-sanitize", out, out + ".ots"], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects {out}: {r.stdout}{r.stderr}")


def shown_metrics(s, what):
    """Glyph > Glyph metrics on the current glyph, read and cancelled: its advance and side bearing."""
    s.activate("hwindow")
    s.choose("hmGlyph", "hmGlyphmetrics_2507")
    s.wait_dialog(f"the glyph metrics of {what} open", name="form_gmetrics")
    shown = tuple(int(s.widget(f"D_GM{k}", "form_gmetrics")["text"]) for k in ("aw", "lsb"))
    s.shot(f"metrics-of-{what}")
    s.click_button("Cancel", "form_gmetrics")
    s.wait_no_dialog(f"the glyph metrics of {what} close")
    return shown


@scenario  # noqa: F821 - provided by the runner
def master_rows_show_what_the_save_writes(s):
    """A variable font of two axes whose o lends its metrics to oacute and odieresis, the Master
    Outlines window shown: every row of o, oacute and odieresis (the default outline and each
    master) is placed by the advance and side bearing fontTools gives that glyph at the row's
    location (from gvar alone and, the advance, through HVAR). Then o's side bearing made 25 units
    smaller at its row wght=700 and the font saved as .ttf; then its advance 40 units wider at the
    corner row (wght=700 wdth=125) and saved again: each time, o's rows shown right after the save,
    and every row of the three glyphs, are what fontTools reads from the font just saved. Every
    saved font passes ots-sanitize."""
    s.start()
    s.activate("hwindow")
    glyphs = (O,) + FOLLOWING

    s.open_font(BEARING)
    s.goto_glyph(O)
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window is shown")
    shown = {g: rows_of(s, g) for g in glyphs}
    s.check(all(len(rows) == 4 for rows in shown.values()),
            f"o, oacute and odieresis have not 3 master rows each: {[[r['text'] for r in v] for v in shown.values()]}")
    s.shot("rows-as-opened")
    held_to(s, "the font as opened", BEARING, shown)

    for name, field, change, at in (("master-lsb.ttf", "lsb", -25, {"wght": 700.0}),
                                    ("corner-wider.ttf", "aw", 40, {"wght": 700.0, "wdth": 125.0})):
        choose_row(s, O, at, "+".join(f"{k}{v:g}" for k, v in at.items()))
        glyph_metrics(s, field, change)
        out = os.path.join(s.tmp, name)
        s.save_as(out)
        sane(s, out)
        # o's rows as the window shows them once the save has stored the edit
        after = read_font(out, [r["at"] for r in shown[O]], glyphs)
        want = [(seen[O][0], seen[O][1]) for seen in after]
        s.wait(lambda st: [(r["advance"] - r["origin"], r["xmin"] - r["origin"]) for r in rows_of_state(st)] == want,
               f"{name}: o's rows show what the save wrote ({want})")
        s.shot(f"rows-{name}")
        shown = {g: rows_of(s, g) for g in glyphs}
        held_to(s, name, out, shown)


@scenario  # noqa: F821 - provided by the runner
def composites_left_apart_show_what_the_save_writes(s):
    """A variable font whose L lends its metrics to Lslash, Ldot and Lbar (their own hmtx pairs not
    L's; Lslash's and Ldot's advances varying apart from L's), the Master Outlines window shown: L's
    advance 40 units wider at its row wght=700 and the font saved as .ttf: a message titled
    Composites names glyphs 6 and 7, which keep metrics of their own. Then every row of L, Lslash,
    Ldot and Lbar is placed by the advance and side bearing fontTools reads from the saved font
    there (Lslash and Ldot their own, Lbar L's), and Glyph metrics shows Ldot with them at its
    default row and at its master row, and with the window closed. The font passes ots-sanitize."""
    s.start()
    s.activate("hwindow")
    glyphs = (L,) + LENT_APART + (LBAR,)
    s.open_font(LENT)
    s.goto_glyph(L)
    s.choose("hmView", "hmVariable_1524")
    s.placed("hvar", "the Master Outlines window is shown")
    choose_row(s, L, {"wght": 700.0}, "wght700", LENT_DEFAULT)
    glyph_metrics(s, "aw", 40)
    out = os.path.join(s.tmp, "master-wider.ttf")
    s.start_save_as(out)
    box = s.wait_dialog("the message naming the composites that keep their own metrics", name="messageBox")
    text = box.get("text", "")
    s.check(box["title"] == "Composites" and text.rstrip().endswith("glyphs 6, 7"),
            f"the message after the save: {box['title']!r}, {text!r}")
    s.answer_box("OK", "the message naming the composites")
    s.wait_for(lambda: os.path.exists(out), f"{out} is written", 90)
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    sane(s, out)
    shown = {g: rows_of(s, g, LENT_DEFAULT) for g in glyphs}
    s.check(all(len(rows) == 2 for rows in shown.values()),
            f"the glyphs have not one master row each: {[[r['text'] for r in v] for v in shown.values()]}")
    s.shot("rows-after-save")
    held_to(s, "master-wider.ttf", out, shown)

    ldot = LENT_APART[1]
    saved = read_font(out, [LENT_DEFAULT, {"wght": 700.0}], [ldot])
    for at, seen in zip(({}, {"wght": 700.0}), saved):
        choose_row(s, ldot, at, "ldot-" + ("default" if not at else "wght700"), LENT_DEFAULT)
        got = shown_metrics(s, "Ldot")
        s.check(got == seen[ldot][:2], f"Glyph metrics shows Ldot at {at or 'the default'} with advance and side "
                f"bearing {got}; the saved font has {seen[ldot][:2]}")
    s.choose("hmView", "hmVariable_1524")
    s.wait(lambda st: not any(w["name"] == "hvar" for w in st["windows"]), "the Master Outlines window closes")
    s.goto_glyph(ldot)
    got = shown_metrics(s, "Ldot-without-masters")
    s.check(got == saved[0][ldot][:2], f"Glyph metrics shows Ldot without the Master Outlines window with advance "
            f"and side bearing {got}; the saved font has {saved[0][ldot][:2]}")
