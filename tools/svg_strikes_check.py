#!/usr/bin/python3
"""Converts colour fonts in the program and checks what the saved fonts draw.

    tools/svg_strikes_check.py [--zelk PROGRAM] [--to strikes|svg] [--strikes "64 128"] [--ppem N]
                               [--out DIR] FONT...
    tools/svg_strikes_check.py --make-sample OUT.ttf

For every font (SVG documents or COLR version 0 layers), the real program (driven as the
end-to-end tests drive it: tests/e2e/zelkdriver.py, on a private X server) opens it, runs Global >
Colour font conversion to bitmap strikes with the strike list given (or, --to svg, to SVG
documents), answers Yes, answers OK to every message box the run puts up (they are counted), and
saves the result (.otf for a font of PostScript outlines, else .ttf; OK to every notice). The saved font is then checked:
- every colour glyph of the source is drawn by the saved font as the source draws it
  (tests/colour/picture_check.py: the source's documents by rsvg-convert, a glyph's own element
  of a document that draws several, its layers by FreeType at the default location; the saved
  font's images of each strike, or its documents by rsvg-convert at --ppem), counted as same,
  differing, blank, missing or not compared (a document of several glyphs without an element of
  the glyph's own);
- for an SVG source, every glyph that the source's SVG table gives a document has a PNG image in
  every strike, and no other glyph has one;
- images with no visible pixel are counted;
- composites keep the component that lends them their metrics (USE_MY_METRICS), counted by name;
- ots-sanitize accepts the saved font.
Prints one line per font with the figures and exits 1 when some font falls short (message boxes
during the run count as a shortfall).

--make-sample OUT.ttf writes a small SVG colour font for the check, made from the project's
DejaVuSans with fontTools: glyphs 1-4 share one document through one record for the range (their
elements "glyph1".."glyph4", a gradient whose stops name palette colours as CSS variables);
glyphs 5 and 7 share one document through two records of one glyph each (the table stores the
document once); glyphs 8-9 share a compressed document; glyphs 6 and 10 have none. The images of
glyphs 5 and 7 must each show the glyph's own drawing only (each 200 units wide, 500 together),
which is checked as well.
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(HERE, "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "tests", "colour"))

from fontTools.ttLib import TTFont  # noqa: E402


def make_sample(out):
    from fontTools import subset
    from fontTools.ttLib import newTable
    from fontTools.ttLib.tables.S_V_G_ import SVGDocument

    options = subset.Options()
    options.glyph_names = True
    options.notdef_outline = True
    options.layout_features = []
    options.name_IDs = ["*"]
    font = TTFont(os.path.join(HERE, "tests", "fonts", "DejaVuSans.ttf"))
    s = subset.Subsetter(options)
    s.populate(text="ABCDEFGHIJ")
    s.subset(font)
    ns = 'xmlns="http://www.w3.org/2000/svg"'

    def box(g, colour, x=100, w=500):
        return '<g id="glyph%d"><rect x="%d" y="-700" width="%d" height="700" fill="%s"/></g>' % (g, x, w, colour)

    grad = ('<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="-700" gradientUnits="userSpaceOnUse">'
            '<stop offset="0" stop-color="var(--color0, #C90900)"/><stop offset="1" stop-color="var(--color1, gold)"/>'
            '</linearGradient></defs>')
    range_doc = "<svg %s>%s%s%s%s%s</svg>" % (ns, grad, box(1, "url(#g)"), box(2, "#0000FF", 150),
                                              box(3, "var(--color2, #00A000)", 200), box(4, "url(#g)", 250))
    shared_doc = "<svg %s>%s%s</svg>" % (ns, box(5, "#FF00FF", 100, 200), box(7, "#00FFFF", 400, 200))
    packed_doc = "<svg %s>%s%s</svg>" % (ns, box(8, "#808000"), box(9, "#008080", 300))
    svg = newTable("SVG ")
    svg.docList = [SVGDocument(range_doc, 1, 4), SVGDocument(shared_doc, 5, 5), SVGDocument(shared_doc, 7, 7),
                   SVGDocument(packed_doc, 8, 9, True)]
    font["SVG "] = svg
    font.save(out)


def convert(zelk, font, out, target, strikes, artifacts):
    """Opens font in the program, converts it to target ("strikes" or "svg") and saves it as out;
    (the texts of the message boxes the conversion put up, the notices the save showed)."""
    import zelkdriver

    s = zelkdriver.Session(zelk, artifacts, os.path.basename(font).rsplit(".", 1)[0])
    told, during = [], []

    def widget(st, name):
        return next(w for w in st["widgets"] if w["name"] == name)

    def message(st):
        return any(w["name"] == "messageBox" for w in st["windows"])

    try:
        s.start()
        s.activate("hwindow")
        s.open_font(font)
        s.choose("hmGlobal", "hmConversion_4306")
        s.wait_dialog("the conversion dialog opens", name="form_colconvert")
        radio = "d_capple" if target == "strikes" else "d_csvg"
        s.click_rect(s.widget(radio)["rect"])
        s.wait(lambda st: widget(st, radio).get("checked"), "the target is chosen")
        if target == "strikes":
            s.wait(lambda st: widget(st, "d_cstrikes")["enabled"], "the strike list is on")
            s.click_rect(s.widget("d_cstrikes")["rect"], double=True)
            s.key("ctrl+a")
            s.type(strikes)
            s.wait(lambda st: widget(st, "d_cstrikes").get("text") == strikes, "the strikes are typed")
        s.click_button("OK", "form_colconvert")
        s.wait_dialog("the question appears", name="messageBox")
        # the question, then each message box of the run: one may follow another at once, in the
        # same window, so a box still shown a while after its button was clicked is the next one
        button = "Yes"
        while True:
            st = s.wait(lambda st: st if message(st) or (
                not s.dialogs(st) and "idle_since" in st
                and not any(w["name"] == "progressWindow" for w in st["windows"])) else None,
                "the conversion ends", 1200)
            if not message(st):
                break
            box = next(w for w in st["windows"] if w["name"] == "messageBox")
            if button != "Yes":
                during.append(box.get("text", ""))
            serial = st["serial"]
            s.click_button(button, "messageBox")
            button = "OK"
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline and s.read_state().get("serial") == serial:
                time.sleep(0.05)
        s.shot("converted")
        s.start_save_as(out)
        while True:
            st = s.wait(lambda st: st if message(st) or (
                os.path.exists(out) and not s.dialogs(st)
                and not any(w["name"] == "progressWindow" for w in st["windows"])) else None, "the save ends", 1200)
            if not message(st):
                break
            told.append(s.wait_dialog("a notice", name="messageBox").get("text", ""))
            s.answer_box("OK", "the notice")
        s.shot("saved")
    finally:
        s.stop()
    return during, told


def blank_images(images):
    """How many of the PNG images (bytes) have no pixel that is not fully transparent."""
    blank = 0
    with tempfile.TemporaryDirectory() as d:
        paths = []
        for k, data in enumerate(images):
            p = os.path.join(d, "%05d.png" % k)
            with open(p, "wb") as f:
                f.write(data)
            paths.append(p)
        for k in range(0, len(paths), 200):
            r = subprocess.run(["convert"] + paths[k:k + 200] + ["-alpha", "extract", "-format", "%[max]\n", "info:"],
                               capture_output=True, text=True, check=True)
            blank += sum(1 for v in r.stdout.split() if float(v) == 0)
    return blank


def image_width(png):
    with tempfile.TemporaryDirectory() as d:
        p = os.path.join(d, "i.png")
        with open(p, "wb") as f:
            f.write(png)
        return int(subprocess.run(["identify", "-format", "%w", p], capture_output=True, text=True, check=True).stdout)


def metrics_components(font):
    """The names of the composites with a component that lends them their metrics."""
    glyf = font["glyf"] if "glyf" in font else None
    if glyf is None:
        return set()
    return {n for n in font.getGlyphOrder()
            if glyf[n].isComposite() and any(c.flags & 0x0200 for c in glyf[n].components)}


def drawn(source, saved, ppem):
    """(figures text, problems) of the saved font's drawings of the source's colour glyphs."""
    import picture_check

    verdicts = picture_check.compare_fonts(source, saved, ppem)
    counts = {}
    for _, _, v in verdicts:
        counts[v] = counts.get(v, 0) + 1
    figures = "%d px: drawn as the source %d of %d" % (ppem, counts.get("same", 0), len(verdicts))
    others = ", ".join("%s %d" % (v, n) for v, n in sorted(counts.items()) if v != "same")
    if others:
        figures += " (%s)" % others
    bad = [(g, n, v) for g, n, v in verdicts if v not in ("same", "not compared")]
    problems = []
    if bad:
        problems.append("%d px: %d glyphs not drawn as the source, e.g. %s" % (
            ppem, len(bad), ", ".join("%s %s" % (n, v) for _, n, v in bad[:8])))
    return figures, problems


def check(source, saved, target, ppem):
    """(figures text, problems) of a saved font against its colour source."""
    a, b = TTFont(source), TTFont(saved)
    order = a.getGlyphOrder()
    problems = []
    r = subprocess.run(["ots-sanitize", saved], capture_output=True, text=True)
    ots = "accepted" if r.returncode == 0 else "refused: " + (r.stdout + r.stderr).strip().replace("\n", " | ")[:200]
    if r.returncode != 0:
        problems.append("ots-sanitize " + ots)
    kept = metrics_components(a) & set(b.getGlyphOrder())
    lost = kept - metrics_components(b)
    metrics = "composites lending metrics %d, lost %d" % (len(kept), len(lost))
    if lost:
        problems.append("%d composites lose the component that lends them their metrics, e.g. %s" % (
            len(lost), ", ".join(sorted(lost)[:5])))
    if target == "svg":
        if "SVG " not in b:
            return "no SVG table; %s; ots-sanitize %s" % (metrics, ots), problems + ["no SVG table"]
        figures, more = drawn(source, saved, ppem)
        return "%s; %s; ots-sanitize %s" % (figures, metrics, ots), problems + more
    if "sbix" not in b:
        return "no sbix table; %s; ots-sanitize %s" % (metrics, ots), problems + ["no sbix"]
    with_docs = None
    if "SVG " in a:
        with_docs = {g for d in a["SVG "].docList for g in range(d.startGlyphID, d.endGlyphID + 1) if g < len(order)}
    names_b = b.getGlyphOrder()
    figures = ["glyphs with documents %d" % len(with_docs)] if with_docs is not None else []
    sample = "SVG " in a and len(order) == 11 and order[5] == "E" and order[7] == "G"
    for ppem_s, strike in sorted(b["sbix"].strikes.items()):
        images = {names_b.index(n): g.imageData for n, g in strike.glyphs.items()
                  if g.graphicType == "png " and g.imageData}
        blank = blank_images(list(images.values()))
        figures.append("strike %d: %d with images, %d blank" % (ppem_s, len(images), blank))
        if with_docs is not None:
            missing, extra = with_docs - set(images), set(images) - with_docs
            if missing:
                problems.append("strike %d: %d glyphs with documents have no image, e.g. %s" % (
                    ppem_s, len(missing), ", ".join(order[g] for g in sorted(missing)[:5])))
            if extra:
                problems.append("strike %d: %d glyphs without documents have images" % (ppem_s, len(extra)))
        if blank:
            problems.append("strike %d: %d images blank" % (ppem_s, blank))
        if sample:
            # each drawing is 200 units wide (its image takes in every pixel it reaches); the two
            # together span 500
            most = math.ceil(200 * ppem_s / a["head"].unitsPerEm) + 1
            for g in (5, 7):
                if g in images and image_width(images[g]) > most:
                    problems.append("strike %d: glyph %d's image is %d pixels wide, more than %d: it shows more than "
                                    "its own drawing" % (ppem_s, g, image_width(images[g]), most))
        figures_s, more = drawn(source, saved, ppem_s)
        figures.append(figures_s)
        problems += more
    return "; ".join(figures) + "; " + metrics + "; ots-sanitize " + ots, problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    ap.add_argument("--zelk", default=os.path.join(HERE, "build-test", "zelk"))
    ap.add_argument("--to", choices=("strikes", "svg"), default="strikes")
    ap.add_argument("--strikes", default="64 128")
    ap.add_argument("--ppem", type=int, default=128, help="the size SVG documents are compared at")
    ap.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "svg-strikes-check"))
    ap.add_argument("--make-sample", metavar="OUT")
    ap.add_argument("fonts", nargs="*")
    a = ap.parse_args()
    if a.make_sample:
        make_sample(a.make_sample)
        return 0
    os.makedirs(a.out, exist_ok=True)
    bad = 0
    for font in a.fonts:
        # a font of PostScript outlines is saved as one (the program saves TrueType outlines only
        # when they are all converted)
        kind = ".otf" if "CFF " in TTFont(font, lazy=True) else ".ttf"
        saved = os.path.join(a.out, os.path.basename(font).rsplit(".", 1)[0] + "-" + a.to + kind)
        if os.path.exists(saved):
            os.remove(saved)
        try:
            during, _ = convert(a.zelk, os.path.abspath(font), saved, a.to, a.strikes, a.out)
            figures, problems = check(font, saved, a.to, a.ppem)
            figures = "message boxes during the conversion %d; %s" % (len(during), figures)
            if during:
                problems.insert(0, "%d message boxes during the conversion, the first: %s" % (
                    len(during), during[0].replace("\n", " ")[:160]))
        except Exception as e:  # noqa: BLE001 - a run that fails is reported with the others
            figures, problems = "", ["FAILED: %s" % e]
        bad += bool(problems)
        print("%s: %s%s" % (os.path.basename(font), figures, "".join("\n  " + p for p in problems)), flush=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
