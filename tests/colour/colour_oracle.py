#!/usr/bin/python3
"""fontTools checks of the colour tables of a saved font (run by the colour tests).

    colour_oracle.py ttx SOURCE SAVED TAG...       the tables' ttx dumps are equal
    colour_oracle.py renumbered SOURCE SAVED G     SAVED is SOURCE with glyph G deleted
    colour_oracle.py svgdocs FONT OUTDIR           each document, unpacked, as OUTDIR/<glyph>.svg
    colour_oracle.py composites SOURCE SAVED       every composite of SOURCE is one of SAVED with the
                                                   same components, offsets and flags
    colour_oracle.py placed SOURCE SAVED PPEM      each sbix image of strike PPEM in SAVED stands where
                                                   the COLR layers of SOURCE stand (its left edge from
                                                   the side bearing, its bottom), within a pixel
    colour_oracle.py drawn SOURCE SAVED PPEM       every colour glyph of SOURCE is drawn by SAVED (a
                                                   converted font) as SOURCE draws it: SVG documents by
                                                   rsvg-convert, COLR layers by FreeType, sbix images
                                                   of the strike PPEM (picture_check.py)

Prints "OK" or one problem per line.
"""

import difflib
import io
import os
import re
import sys

from fontTools.misc.xmlWriter import XMLWriter
from fontTools.ttLib import TTFont


def dump(font, tag):
    if tag not in font:
        return None
    out = io.StringIO()
    writer = XMLWriter(out, newlinestr="\n")
    font[tag].toXML(writer, font)
    return out.getvalue()


def ttx(src, out, tags):
    s, o = TTFont(src), TTFont(out)
    problems = []
    # Glyphs are compared by id: the saved font may name them its own way.
    if len(o.getGlyphOrder()) == len(s.getGlyphOrder()):
        o.setGlyphOrder(s.getGlyphOrder())
    for tag in tags:
        a, b = dump(s, tag), dump(o, tag)
        if a == b:
            continue
        if a is None or b is None:
            problems.append("%s: present in %s only" % (tag, "source" if b is None else "saved font"))
            continue
        diff = list(difflib.unified_diff(a.splitlines(), b.splitlines(), lineterm="", n=0))
        problems.append("%s differs: %s" % (tag, " | ".join(diff[2:8])))
    return problems


def layers(font):
    if "COLR" not in font:
        return None
    return {base: [(l.name, l.colorID) for l in ls] for base, ls in font["COLR"].ColorLayers.items()}


def strikes(font):
    if "sbix" not in font:
        return None
    out = {}
    for ppem, strike in font["sbix"].strikes.items():
        out[ppem] = {name: (g.graphicType, g.originOffsetX, g.originOffsetY, g.imageData)
                     for name, g in strike.glyphs.items() if g.graphicType}
    return out


def documents(font):
    """glyph name -> (document text, the id naming that glyph in it is present)"""
    if "SVG " not in font:
        return None
    order = font.getGlyphOrder()
    out = {}
    for doc in font["SVG "].docList:
        text = doc.data if isinstance(doc.data, str) else doc.data.decode("utf-8")
        for gid in range(doc.startGlyphID, doc.endGlyphID + 1):
            out[order[gid]] = ('id="glyph%d"' % gid) in text
    return out


def renumbered(src, out, deleted):
    s, o = TTFont(src), TTFont(out)
    gone = s.getGlyphOrder()[deleted]
    problems = []
    if len(o.getGlyphOrder()) != len(s.getGlyphOrder()) - 1:
        problems.append("glyph count")
    sl, ol = layers(s), layers(o)
    if sl is not None:
        want = {}
        for base, ls in sl.items():
            if base == gone:
                continue
            kept = [l for l in ls if l[0] != gone]
            if kept:
                want[base] = kept
        if want != ol:
            problems.append("COLR %r != %r" % (sorted(want.items())[:3], sorted((ol or {}).items())[:3]))
    ss, os_ = strikes(s), strikes(o)
    if ss is not None:
        want = {ppem: {n: v for n, v in g.items() if n != gone} for ppem, g in ss.items()}
        if want != os_:
            problems.append("sbix records differ")
    sd, od = documents(s), documents(o)
    if sd is not None:
        want = {n for n in sd if n != gone}
        if od is None or set(od) != want:
            problems.append("SVG glyphs %r != %r" % (sorted(want), sorted(od or {})))
        elif not all(od.values()):
            problems.append("SVG ids %r" % od)
    return problems


def composites(src, out):
    s, o = TTFont(src), TTFont(out)
    problems = []
    for name in s.getGlyphOrder():
        a = s["glyf"][name]
        if not a.isComposite():
            continue
        b = o["glyf"][name] if name in o.getGlyphOrder() else None
        want = [(c.glyphName, c.x, c.y, c.flags) for c in a.components]
        got = [(c.glyphName, c.x, c.y, c.flags) for c in b.components] if b is not None and b.isComposite() else None
        if want != got:
            problems.append("%s: %r != %r" % (name, want, got))
    return problems


def placed(src, out, ppem):
    from fontTools.pens.boundsPen import BoundsPen

    s, o = TTFont(src), TTFont(out)
    upm = o["head"].unitsPerEm
    pixel = upm / ppem
    layers = s.getGlyphSet()
    strike = o["sbix"].strikes[ppem]
    problems = []
    for base, ls in s["COLR"].ColorLayers.items():
        pen = BoundsPen(layers)
        for l in ls:
            layers[l.name].draw(pen)
        g = strike.glyphs.get(base)
        if pen.bounds is None or g is None or not g.imageData:
            continue
        left = o["hmtx"][base][1] + g.originOffsetX * pixel
        bottom = g.originOffsetY * pixel
        if abs(left - pen.bounds[0]) > pixel or abs(bottom - pen.bounds[1]) > pixel:
            problems.append("%s: image at (%g, %g), layers from (%g, %g)" % (base, left, bottom, *pen.bounds[:2]))
    return problems


def svgdocs(font_path, outdir):
    font = TTFont(font_path)
    order = font.getGlyphOrder()
    for doc in font["SVG "].docList:
        text = doc.data if isinstance(doc.data, str) else doc.data.decode("utf-8")
        with open(os.path.join(outdir, order[doc.startGlyphID] + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)
    return []


def main(argv):
    mode = argv[1]
    if mode == "ttx":
        problems = ttx(argv[2], argv[3], argv[4:])
    elif mode == "renumbered":
        problems = renumbered(argv[2], argv[3], int(argv[4]))
    elif mode == "svgdocs":
        problems = svgdocs(argv[2], argv[3])
    elif mode == "composites":
        problems = composites(argv[2], argv[3])
    elif mode == "placed":
        problems = placed(argv[2], argv[3], int(argv[4]))
    elif mode == "drawn":
        import picture_check

        problems = ["%s (glyph %d): %s" % (name, g, verdict)
                    for g, name, verdict in picture_check.compare_fonts(argv[2], argv[3], int(argv[4]))
                    if verdict != "same"]
    else:
        problems = ["unknown mode " + mode]
    print("\n".join(problems) if problems else "OK")


if __name__ == "__main__":
    main(sys.argv)
