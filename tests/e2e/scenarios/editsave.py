"""Edits that must keep what they do not touch: a glyph added and the font saved shapes as before
(and tables that work only together go together, named beforehand); dialogs confirmed without a
change leave the font unchanged, so Close asks nothing."""

import os
import re
import subprocess
import tempfile

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts")
DEJAVU = os.path.normpath(os.path.join(FONTS, "DejaVuSans.ttf"))
PYTHON = "/usr/bin/python3"
WORDS = ["AV", "To", "Wa", "ffi", "fi", "office", "Yes", "\u00c0\u00e9", "a\u0301", "\u0410\u0411\u0412",
         "Hamburgefonstiv", "1/2", "\u03b1\u03b2\u03b3"]
LAYOUT = ["GDEF", "GPOS", "GSUB", "MATH", "FFTM"]
GRAPHITE_FONT = os.path.normpath(os.path.join(FONTS, "fixtures", "graphite.ttf"))
GRAPHITE = ["Feat", "Glat", "Gloc", "Silf", "Sill"]


def shape(path, word):
    r = subprocess.run(["hb-shape", "--no-clusters", path, word], capture_output=True, text=True, check=True)
    return r.stdout.strip()


def tables(path, tags=LAYOUT):
    """The raw bytes of the given tables of a font file."""
    code = ("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
            "print({t: f.reader[t].hex() for t in sys.argv[2:] if t in f.reader})")
    r = subprocess.run([PYTHON, "-c", code, path, *tags], capture_output=True, text=True, check=True)
    return eval(r.stdout)  # noqa: S307 - our own output


def ots(path):
    """What ots-sanitize says of a font (numbers blanked), with "refused" when it refuses it."""
    with tempfile.TemporaryDirectory() as d:
        r = subprocess.run(["ots-sanitize", path, os.path.join(d, "x")], capture_output=True, text=True)
    said = {re.sub(r"\d+", "N", line) for line in (r.stdout + r.stderr).splitlines()}
    return said | ({"refused"} if r.returncode else set())


@scenario  # noqa: F821 - provided by the runner
def new_glyph_keeps_layout(s):
    """Glyph > New glyph, then Save as .ttf: the layout tables come back byte for byte and hb-shape
    gives the source's glyphs and positions for every word (ligatures and kerning included)."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.choose("hmGlyph", "hmNewglyph_2500")
    s.wait(lambda st: st["editor"]["glyph"] == 6254 and not s.dialogs(st), "the new glyph 6254 becomes current")
    s.shot("new-glyph")
    out = os.path.join(s.tmp, "added.ttf")
    s.save_as(out)
    before, after = tables(DEJAVU), tables(out)
    s.check(sorted(after) == sorted(before), f"layout tables saved: {sorted(after)}, source: {sorted(before)}")
    for t in before:
        s.check(after.get(t) == before[t], f"the saved {t} differs from the source's")
    for word in WORDS:
        s.check(shape(out, word) == shape(DEJAVU, word), f"hb-shape of {word!r} differs from the source's")


@scenario  # noqa: F821
def new_glyph_drops_graphite_whole(s):
    """A font with Graphite tables: Glyph > New glyph, then Save as .ttf. The save first names every
    Graphite table it leaves out (Gloc holds an entry per glyph, and the others work only with it);
    OK saves without any of them. ots-sanitize says nothing of the saved font that it does not say
    of the source, and hb-shape gives the source's glyphs and positions for untouched text."""
    s.start()
    s.activate("hwindow")
    s.open_font(GRAPHITE_FONT)
    s.choose("hmGlyph", "hmNewglyph_2500")
    s.wait(lambda st: st["editor"]["glyph"] == 6 and not s.dialogs(st), "the new glyph 6 becomes current")
    s.shot("new-glyph")
    out = os.path.join(s.tmp, "added.ttf")
    s.start_save_as(out)
    box = s.wait_dialog("the notice of the tables that go", name="messageBox")
    text = box.get("text", "")
    s.check("These tables will be lost: Feat, Glat, Gloc, Silf, Sill" in text, f"the notice says {text!r}")
    s.answer_box("OK", "the notice of the tables that go")
    s.wait_for(lambda: os.path.exists(out), f"{out} is written", 90)
    s.wait(lambda st: not s.dialogs(st) and not any(w["name"] == "progressWindow" for w in st["windows"]),
           "the save finishes")
    s.shot("saved")
    kept = sorted(tables(out, GRAPHITE))
    s.check(kept == [], f"Graphite tables saved without the rest of the set: {kept}")
    added = sorted(ots(out) - ots(GRAPHITE_FONT))
    s.check(not added, f"ots-sanitize says of the saved font: {added}")
    for word in ["a", "b", "ab", "ba a", "aab b"]:
        s.check(shape(out, word) == shape(GRAPHITE_FONT, word), f"hb-shape of {word!r} differs from the source's")


@scenario  # noqa: F821
def untouched_dialogs_then_close(s):
    """Grid size, and the font's Metrics and Font options (dialogs that can edit the font), confirmed
    with OK as they were shown change nothing of the font: File > Close closes it without asking
    "Save before closing?"."""
    s.start()
    s.activate("hwindow")
    s.open_font(DEJAVU)
    s.goto_glyph(36)
    s.choose("hmView", "hmGridoption", "hmGridsize_1504")
    s.wait_dialog("Grid size opens", name="form_grid")
    s.shot("grid-size")
    s.click_button("OK", "form_grid")
    s.wait_no_dialog("Grid size closes")
    for item, name in (("hmMetrics_2002", "form_metrics"), ("hmOptions_2007", "form_fontoptions")):
        s.activate("hwindow")
        s.choose("hmFont", item)
        s.wait_dialog(f"{name} opens", name=name)
        s.shot(name)
        s.click_button("OK", name)
        s.wait_no_dialog(f"{name} closes")
        st = s.wait(lambda st: st, "the program's description")
        s.check(not st["editor"]["fontedited"], f"OK on {name} left as shown marks the font changed")
    s.activate("hwindow")
    s.choose("hmFile", "hmClose_1003")
    st = s.wait(lambda st: st if not st["editor"]["fopen"] or s.dialogs(st) else None,
                "the font closes (or a question comes)")
    s.check(not s.dialogs(st), "Close of a font only browsed asks: " +
            " / ".join(w.get("title", "") for w in s.dialogs(st)))
    s.wait(lambda st: not st["editor"]["fopen"], "the font closes")
    s.shot("closed")
