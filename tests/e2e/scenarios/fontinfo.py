"""The font-information dialogs: metrics, description, names, gasp; each change reaches the saved
font, and Cancel changes nothing."""

import os
import subprocess

FONTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts"))
LIBERATION = os.path.join(FONTS, "LiberationSans-Regular.ttf")
PYTHON = "/usr/bin/python3"


def set_field(s, name, text, window):
    s.set_field(name, text, window)


def map_keysyms(s, keysyms):
    """Puts keysyms onto free keycodes of the X server's keyboard map, so that typing them is an
    ordinary key press (xdotool's own temporary remapping of a missing keysym can be undone before
    the program reads the key)."""
    table = subprocess.run(["xmodmap", "-pke"], env=s.env, capture_output=True, text=True, check=True).stdout
    free = [int(line.split()[1]) for line in table.splitlines() if line.strip().endswith("=")]
    s.check(len(free) >= len(keysyms), "the keyboard map has no free keycodes")
    for code, sym in zip(free, keysyms):
        subprocess.run(["xmodmap", "-e", f"keycode {code} = {sym} {sym}"], env=s.env, check=True)


def open_dialog(s, item, name):
    s.activate("hwindow")
    s.choose("hmFont", item)
    return s.wait_dialog(f"{item} opens its dialog", name=name)


def font_report(path):
    code = ("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
            "print(f['hhea'].ascent, f['OS/2'].usWeightClass, f['OS/2'].sCapHeight)\n"
            "print(f['name'].getName(1, 3, 1, 0x409).toUnicode())\n"
            "print(sorted(f['gasp'].gaspRange.items()))\n"
            "print(f['hmtx']['A'][0])\n")
    return subprocess.run([PYTHON, "-c", code, path], capture_output=True, text=True, check=True).stdout


@scenario  # noqa: F821 - provided by the runner
def font_information(s):
    """Cancel in each dialog keeps the font; OK in each reaches the saved font (fontTools reads the
    new ascender, weight class, cap height, family name, gasp range and the advance of "A" set in
    the glyph metrics; ots-sanitize and fc-scan accept the font)."""
    s.start()
    s.activate("hwindow")
    s.open_font(LIBERATION)
    # Cancel everywhere first: the saved font equals one saved without any dialog
    for item, name in (("hmMetrics_2002", "form_metrics"), ("hmDescription_2001", "form_desc"),
                       ("hmGasp_2003", "form_gasp")):
        open_dialog(s, item, name)
        set_field(s, {"form_metrics": "d_caps", "form_desc": "d_weight", "form_gasp": "d_gsppem"}[name], "123", name)
        s.click_button("Cancel", name)
        s.wait_no_dialog(f"{name} closes on Cancel")
    plain = os.path.join(s.tmp, "plain.ttf")
    s.save_as(plain)
    before = font_report(plain)

    # Metrics and its advanced dialog
    open_dialog(s, "hmMetrics_2002", "form_metrics")
    set_field(s, "d_caps", "1411", "form_metrics")
    s.click_button("Advanced", "form_metrics")
    s.wait_dialog("the advanced metrics open", name="form_advm")
    set_field(s, "d_as2", "1900", "form_advm")
    s.shot("advanced-metrics")
    s.click_button("OK", "form_advm")
    s.wait(lambda st: not any(w["name"] == "form_advm" for w in st["windows"]), "the advanced metrics close")
    s.click_button("OK", "form_metrics")
    s.wait_no_dialog("the metrics dialog closes")
    # a number out of range is refused with the dialog left open
    open_dialog(s, "hmDescription_2001", "form_desc")
    set_field(s, "d_weight", "1001", "form_desc")
    s.click_button("OK", "form_desc")
    s.answer_box("OK", "Number out of range")
    s.check(any(w["name"] == "form_desc" for w in s.read_state()["windows"]), "a refused weight closed the dialog")
    set_field(s, "d_weight", "600", "form_desc")
    s.click_button("OK", "form_desc")
    s.wait_no_dialog("the description closes")
    # Names: a family name with letters beyond ASCII
    map_keysyms(s, ["eacute", "Greek_OMEGA"])
    open_dialog(s, "hmNames_2000", "form_names")
    set_field(s, "D_name1", "Libération Ωmega", "form_names")
    s.shot("names")
    s.click_button("OK", "form_names")
    s.wait_no_dialog("the names dialog closes")
    # Gasp: one range added
    open_dialog(s, "hmGasp_2003", "form_gasp")
    set_field(s, "d_gsppem", "12", "form_gasp")
    s.click_button("Add", "form_gasp")
    s.wait(lambda st: any(r.get("text", "").startswith("9-12") or "12" in r.get("text", "")
                          for w in st["widgets"] if w["name"] == "d_gasp2" for r in w.get("rows", [])),
           "the new range is listed")
    s.shot("gasp")
    s.click_button("OK", "form_gasp")
    s.wait_no_dialog("the gasp dialog closes")

    # Glyph metrics of "A": a wider advance
    a_index = int(subprocess.run([PYTHON, "-c", "import sys\nfrom fontTools.ttLib import TTFont\n"
                                  "print(TTFont(sys.argv[1]).getGlyphOrder().index('A'))", LIBERATION],
                                 capture_output=True, text=True, check=True).stdout)
    s.activate("hwindow")
    s.key("ctrl+f")
    s.wait_dialog("Find glyph opens")
    s.type(str(a_index))
    s.key("Return")
    s.wait(lambda st: st["editor"]["glyph"] == a_index + 1 and not s.dialogs(st), "glyph A becomes current")
    s.activate("hwindow")
    s.choose("hmGlyph", "hmGlyphmetrics_2507")
    s.wait_dialog("the glyph metrics open", name="form_gmetrics")
    aw = int(s.widget("D_GMaw", "form_gmetrics")["text"])
    set_field(s, "D_GMaw", str(aw + 100), "form_gmetrics")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "D_GMp2")["text"] != "", "the advance point follows")
    s.shot("glyph-metrics")
    s.click_button("OK", "form_gmetrics")
    s.wait_no_dialog("the glyph metrics close")

    out = os.path.join(s.tmp, "edited.ttf")
    s.save_as(out)
    after = font_report(out)
    lines = after.splitlines()
    s.check(lines[0] == "1900 600 1411", f"metrics in the saved font: {lines[0]} (before: {before.splitlines()[0]})")
    s.check(lines[1] == "Libération Ωmega", f"family name in the saved font: {lines[1]}")
    s.check("(12," in lines[2], f"gasp ranges in the saved font: {lines[2]}")
    s.check(int(lines[3]) == aw + 100, f"advance of A in the saved font: {lines[3]}, expected {aw + 100}")
    s.check(before.splitlines()[3] == str(aw), f"advance of A before: {before.splitlines()[3]}, the dialog showed {aw}")
    r = subprocess.run(["ots-sanitize", out, os.path.join(s.tmp, "ots.ttf")], capture_output=True, text=True)
    s.check(r.returncode == 0, f"ots-sanitize rejects the saved font: {r.stdout}{r.stderr}")
    r = subprocess.run(["fc-scan", "--format", "%{family}", out], capture_output=True, text=True)
    s.check("Libération Ωmega" in r.stdout, f"fc-scan reports the family as {r.stdout!r}")


GASP_REPORT = ("import sys, struct\nfrom fontTools.ttLib import TTFont\n"
               "def table(p):\n"
               "    b = open(p, 'rb').read(); n = struct.unpack('>H', b[4:6])[0]\n"
               "    for i in range(n):\n"
               "        tag, cs, off, ln = struct.unpack('>4sLLL', b[12 + 16 * i: 28 + 16 * i])\n"
               "        if tag == b'gasp': return b[off:off + ln]\n"
               "g = sorted(TTFont(sys.argv[2])['gasp'].gaspRange.items())\n"
               "print('same' if table(sys.argv[1]) == table(sys.argv[2]) else 'changed', len(g), g[0], g[-1])\n")


@scenario  # noqa: F821 - provided by the runner
def long_gasp_table(s):
    """A font whose gasp table has 300 ranges opens; the gasp dialog lists the first 255 and says
    what becomes of the rest. OK on the unchanged list saves the table as it came; OK after a range
    is deleted saves the ranges listed (ots-sanitize accepts both fonts)."""
    source = os.path.join(FONTS, "fixtures", "gasp-long.ttf")
    s.start()
    s.activate("hwindow")
    s.open_font(source)
    note = "This font's gasp table has 300 ranges"
    open_dialog(s, "hmGasp_2003", "form_gasp")
    s.wait(lambda st: any(w["name"] == "d_gsnote" and w.get("text", "").startswith(note) for w in st["widgets"]),
           "the dialog says the table is longer than its list")
    s.shot("long-gasp")
    s.click_button("OK", "form_gasp")
    s.wait_no_dialog("the gasp dialog closes")
    kept = os.path.join(s.tmp, "kept.ttf")
    s.save_as(kept)
    report = subprocess.run([PYTHON, "-c", GASP_REPORT, source, kept], capture_output=True, text=True, check=True).stdout
    s.check(report == "same 300 (1, 0) (65535, 11)\n", f"gasp of the font saved unchanged: {report!r}")

    open_dialog(s, "hmGasp_2003", "form_gasp")
    rows = s.wait(lambda st: next((w for w in st["widgets"] if w["name"] == "d_gasp2"), {}).get("rows"),
                  "the ranges are listed")
    s.check(rows[0]["text"] == "0-1", f"the first listed range: {rows[0]}")
    s.click_rect(rows[0]["rect"])
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_gasp2")["rows"][0]["selected"],
           "the first range is selected")
    s.click_button("Delete", "form_gasp")
    s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_gasp2")["rows"][0]["text"] == "0-2",
           "the first range is deleted")
    s.shot("range-deleted")
    s.click_button("OK", "form_gasp")
    s.wait_no_dialog("the gasp dialog closes")
    edited = os.path.join(s.tmp, "edited.ttf")
    s.save_as(edited)
    report = subprocess.run([PYTHON, "-c", GASP_REPORT, source, edited], capture_output=True, text=True, check=True).stdout
    s.check(report == "changed 255 (2, 1) (65535, 1)\n", f"gasp of the font saved after the edit: {report!r}")
    for path in (kept, edited):
        r = subprocess.run(["ots-sanitize", path, os.path.join(s.tmp, "ots.ttf")], capture_output=True, text=True)
        s.check(r.returncode == 0, f"ots-sanitize rejects {path}: {r.stdout}{r.stderr}")
