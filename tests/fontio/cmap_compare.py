#!/usr/bin/python3
"""Compares every cmap subtable of a saved font with the font it was opened from, through fontTools.

    cmap_compare.py SOURCE SAVED [FIRST LAST]

FIRST..LAST are the glyphs deleted before the save (none when left out). Every subtable of the
source must be in the saved font with every code (control codes included) mapped to the glyph
the source maps it to, by name, less the codes of deleted glyphs: a variation sequence shown by a
deleted glyph goes, and so does a default one whose character was mapped to a deleted glyph; a
selector left with no sequence goes, and the subtable with it once it has none. A byte of the
Macintosh subtable whose glyph was deleted maps to no glyph. Every Unicode subtable of the saved
font maps each code it shares with another alike. Prints "OK" or one problem per line.
"""

import sys

from fontTools.ttLib import TTFont

source, saved = TTFont(sys.argv[1]), TTFont(sys.argv[2])
first, last = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (1, 0)
order = source.getGlyphOrder()
deleted = set(order[first:last + 1])
problems = []


def entries(table):
    """The mappings of a subtable; glyph 0 stands for no glyph in a Macintosh byte subtable."""
    if table.format == 14:
        return {(sel, code): glyph for sel, pairs in table.uvsDict.items() for code, glyph in pairs}
    skip = ".notdef" if table.platformID == 1 else None
    return {code: glyph for code, glyph in table.cmap.items() if glyph != skip}


def expected(table):
    m = entries(table)
    if table.format != 14:
        return {code: glyph for code, glyph in m.items() if glyph not in deleted}
    best = source.getBestCmap() or {}
    return {key: glyph for key, glyph in m.items()
            if glyph not in deleted and (glyph is not None or best.get(key[1]) not in deleted)}


def key(table):
    return (table.platformID, table.platEncID, table.format == 14)


written = {key(t): t for t in saved["cmap"].tables}
for t in source["cmap"].tables:
    want = expected(t)
    got = entries(written[key(t)]) if key(t) in written else None
    if got is None and want:
        problems.append("subtable %r dropped" % (key(t)[:2],))
    elif got is not None and got != want:
        diff = sorted(k for k in set(want) | set(got) if want.get(k) != got.get(k))
        problems.append("subtable %r differs at %d codes: %s" % (
            key(t)[:2], len(diff), ", ".join("%r %r -> %r" % (k, want.get(k), got.get(k)) for k in diff[:6])))

unicode = [t for t in saved["cmap"].tables if t.isUnicode() and t.format != 14]
for i, a in enumerate(unicode):
    for b in unicode[i + 1:]:
        codes = set(a.cmap) | set(b.cmap)
        if a.format != 12 or b.format != 12:
            codes = {c for c in codes if c <= 0xFFFF}  # a format 4 subtable holds the basic plane
        apart = sorted(c for c in codes if a.cmap.get(c) != b.cmap.get(c))
        if apart:
            problems.append("subtables %r and %r map %d codes apart: %s" % (
                (a.platformID, a.platEncID), (b.platformID, b.platEncID), len(apart),
                ", ".join("U+%04X %r %r" % (c, a.cmap.get(c), b.cmap.get(c)) for c in apart[:6])))

print("\n".join(problems[:30]) if problems else "OK")
