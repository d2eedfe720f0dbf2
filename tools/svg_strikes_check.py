#!/usr/bin/python3
"""Converts SVG colour fonts to bitmap strikes in the program and counts what the saved fonts hold.

    tools/svg_strikes_check.py [--zelk PROGRAM] [--strikes "64 128"] [--out DIR] FONT...
    tools/svg_strikes_check.py --make-sample OUT.ttf

For every font, the real program (driven as the end-to-end tests drive it: tests/e2e/zelkdriver.py,
on a private X server) opens it, runs Global > Colour font conversion to bitmap strikes with the
strike list given, answers Yes, and saves the result as .ttf (OK to every notice). The saved font is
then checked:
- every glyph that the source's SVG table gives a document (each glyph of each record's range) has
  a PNG image in every strike, and no other glyph has one;
- images with no visible pixel are counted;
- ots-sanitize accepts the saved font.
Prints one line per font with the figures and exits 1 when some font falls short.

--make-sample OUT.ttf writes a small SVG colour font for the check, made from the project's
DejaVuSans with fontTools: glyphs 1-4 share one document through one record for the range (their
elements "glyph1".."glyph4", a gradient whose stops name palette colours as CSS variables);
glyphs 5 and 7 share one document through two records of one glyph each (the table stores the
document once); glyphs 8-9 share a compressed document; glyphs 6 and 10 have none. The images of
glyphs 5 and 7 must each show the glyph's own drawing only (each 200 units wide, 500 together),
which is checked as well.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(HERE, "tests", "e2e"))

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


def convert(zelk, font, out, strikes, artifacts):
    """Opens font in the program, converts it to bitmap strikes and saves it as out; the notices
    the save shows, in order."""
    import zelkdriver

    s = zelkdriver.Session(zelk, artifacts, os.path.basename(font).rsplit(".", 1)[0])
    told = []
    try:
        s.start()
        s.activate("hwindow")
        s.open_font(font)
        s.choose("hmGlobal", "hmConversion_4306")
        s.wait_dialog("the conversion dialog opens", name="form_colconvert")
        s.click_rect(s.widget("d_capple")["rect"])
        def widget(st, name):
            return next(w for w in st["widgets"] if w["name"] == name)
        s.wait(lambda st: widget(st, "d_capple").get("checked"), "bitmap strikes chosen")
        s.wait(lambda st: widget(st, "d_cstrikes")["enabled"], "the strike list is on")
        s.click_rect(s.widget("d_cstrikes")["rect"], double=True)
        s.key("ctrl+a")
        s.type(strikes)
        s.wait(lambda st: next(w for w in st["widgets"] if w["name"] == "d_cstrikes").get("text") == strikes,
               "the strikes are typed")
        s.click_button("OK", "form_colconvert")
        s.answer_box("Yes", "the conversion cannot be undone")
        s.wait(lambda st: not s.dialogs(st) and "idle_since" in st
               and not any(w["name"] == "progressWindow" for w in st["windows"]), "the conversion ends", 1200)
        s.shot("converted")
        s.start_save_as(out)
        while True:
            st = s.wait(lambda st: st if any(w["name"] == "messageBox" for w in st["windows"]) or (
                os.path.exists(out) and not s.dialogs(st)
                and not any(w["name"] == "progressWindow" for w in st["windows"])) else None, "the save ends", 1200)
            if not any(w["name"] == "messageBox" for w in st["windows"]):
                break
            told.append(s.wait_dialog("a notice", name="messageBox").get("text", ""))
            s.answer_box("OK", "the notice")
        s.shot("saved")
    finally:
        s.stop()
    return told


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


def check(source, saved):
    """(figures text, problems) of a saved font against its SVG source."""
    a, b = TTFont(source), TTFont(saved)
    order = a.getGlyphOrder()
    with_docs = {g for d in a["SVG "].docList for g in range(d.startGlyphID, d.endGlyphID + 1) if g < len(order)}
    problems = []
    r = subprocess.run(["ots-sanitize", saved], capture_output=True, text=True)
    ots = "accepted" if r.returncode == 0 else "refused: " + (r.stdout + r.stderr).strip().replace("\n", " | ")[:200]
    if r.returncode != 0:
        problems.append("ots-sanitize " + ots)
    if "sbix" not in b:
        figures = "glyphs with documents %d, no sbix table; ots-sanitize %s" % (len(with_docs), ots)
        return figures, problems + ["no sbix"]
    names_b = b.getGlyphOrder()
    figures = ["glyphs with documents %d" % len(with_docs)]
    sample = "SVG " in a and len(order) == 11 and order[5] == "E" and order[7] == "G"
    for ppem, strike in sorted(b["sbix"].strikes.items()):
        images = {names_b.index(n): g.imageData for n, g in strike.glyphs.items()
                  if g.graphicType == "png " and g.imageData}
        missing, extra = with_docs - set(images), set(images) - with_docs
        blank = blank_images(list(images.values()))
        figures.append("strike %d: %d with images, %d blank" % (ppem, len(images), blank))
        if missing:
            problems.append("strike %d: %d glyphs with documents have no image, e.g. %s" % (
                ppem, len(missing), ", ".join(order[g] for g in sorted(missing)[:5])))
        if extra:
            problems.append("strike %d: %d glyphs without documents have images" % (ppem, len(extra)))
        if blank:
            problems.append("strike %d: %d images blank" % (ppem, blank))
        if sample:
            # each drawing is 200 units wide; the two together span 500
            want = max(1, round(200 * ppem / a["head"].unitsPerEm))
            for g in (5, 7):
                if g in images and image_width(images[g]) != want:
                    problems.append("strike %d: glyph %d's image is %d pixels wide, not %d: it shows more than its own "
                                    "drawing" % (ppem, g, image_width(images[g]), want))
    return "; ".join(figures) + "; ots-sanitize " + ots, problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zelk", default=os.path.join(HERE, "build-test", "zelk"))
    ap.add_argument("--strikes", default="64 128")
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
        saved = os.path.join(a.out, os.path.basename(font).rsplit(".", 1)[0] + "-strikes.ttf")
        if os.path.exists(saved):
            os.remove(saved)
        try:
            convert(a.zelk, font, saved, a.strikes, a.out)
            figures, problems = check(font, saved)
        except Exception as e:  # noqa: BLE001 - a run that fails is reported with the others
            figures, problems = "", ["FAILED: %s" % e]
        bad += bool(problems)
        print("%s: %s%s" % (os.path.basename(font), figures, "".join("\n  " + p for p in problems)), flush=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
