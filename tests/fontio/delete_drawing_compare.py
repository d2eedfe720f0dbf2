"""Compares a TrueType font saved after glyphs FIRST..LAST were deleted with its source, by fontTools:
every glyph kept draws what the source drew, its components placed through every level (the same
contours, each point within 1 unit of where the source puts it), its header box is the box of its
points (a simple glyph's), and it keeps its advance width. Prints one line per glyph kept that differs, then
"composites:" and each composite of the saved font with its components' names.

    delete_drawing_compare.py SOURCE SAVED FIRST LAST
"""

import sys

from fontTools.ttLib import TTFont


def points(font, name):
    glyf = font["glyf"]
    g = glyf[name]
    if g.numberOfContours == 0:
        return [], [], []
    coords, ends, flags = g.getCoordinates(glyf)
    return list(coords), list(ends), [f & 1 for f in flags]


def main():
    source, saved, first, last = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    a, b = TTFont(source), TTFont(saved)
    order = a.getGlyphOrder()
    kept = order[:first] + order[last + 1:]
    names = b.getGlyphOrder()
    if len(names) != len(kept):
        print("%d glyphs saved, %d kept" % (len(names), len(kept)))
    for na, nb in zip(kept, names):
        pa, ea, fa = points(a, na)
        pb, eb, fb = points(b, nb)
        if (ea, fa) != (eb, fb):
            print("%s: contours %r, source %r" % (na, eb, ea))
            continue
        far = [(p, q) for p, q in zip(pa, pb) if max(abs(p[0] - q[0]), abs(p[1] - q[1])) > 1]
        if far:
            print("%s: point at %r, source %r" % (na, far[0][1], far[0][0]))
        g = b["glyf"][nb]
        if pb and not g.isComposite() and (g.xMin, g.yMin, g.xMax, g.yMax) != (min(p[0] for p in pb), min(p[1] for p in pb),
                                                          max(p[0] for p in pb), max(p[1] for p in pb)):
            print("%s: box %r is not that of its points" % (na, (g.xMin, g.yMin, g.xMax, g.yMax)))
        if a["hmtx"][na][0] != b["hmtx"][nb][0]:
            print("%s: advance %d, source %d" % (na, b["hmtx"][nb][0], a["hmtx"][na][0]))
    glyf = b["glyf"]
    print("composites: " + " ".join(n + "=" + "+".join(c.glyphName for c in glyf[n].components)
                                    for n in names if glyf[n].isComposite()))


if __name__ == "__main__":
    main()
