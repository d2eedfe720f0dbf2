#!/usr/bin/python3
"""Lists every difference between a font and the same font saved after one edit.

    edit_matrix_compare.py SOURCE SAVED WORDS [FIRST:LAST]

Glyphs are matched by index (FIRST..LAST: source glyphs removed, the later ones moved down) and
named by their source names. One line per difference, sorted:
  glyphs N -> M            glyph count
  glyph names N            N glyphs are saved under another name
  outline NAME             the outline (points, or components and their placement) differs
  advance NAME             the advance width differs
  cmap U+XXXX A -> B       a code maps to another glyph (or to none: "-")
  cmap +N codes            N codes are mapped that the source does not map
  name P,E,L,ID            a name record differs, is missing or is new
  kern A B V -> W          a kerning pair of the kern table
  table -TAG / +TAG        a table is missing or new
  table TAG changed        a table the program copies is not byte for byte the source's
  FIELD changed            a field of head, hhea, OS/2 or post (bounds and averages included)
  ots: MESSAGE             ots-sanitize refuses the saved font
  shaping WORD             hb-shape gives other glyph indexes or positions for a word of WORDS
"""

import subprocess
import sys

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

src_path, out_path, words_path = sys.argv[1:4]
removed = sys.argv[4] if len(sys.argv) > 4 else ""
s, o = TTFont(src_path), TTFont(out_path)
diffs = []

r = subprocess.run(["ots-sanitize", out_path, "/dev/null"], capture_output=True, text=True)
if r.returncode != 0:
    diffs.append("ots: " + (r.stderr or r.stdout).strip().splitlines()[-1][:100])

so, oo = s.getGlyphOrder(), o.getGlyphOrder()
if len(so) != len(oo):
    diffs.append("glyphs %d -> %d" % (len(so), len(oo)))
# Glyphs are matched by index; glyphs first..last of the source (REMOVED) are gone and the later
# ones moved down.
first, last = (int(v) for v in removed.split(":")) if removed else (len(so), len(so) - 1)


def moved(i):
    return i if i < first else (None if i <= last else i - (last - first + 1))


index = {}
for i, n in enumerate(so):
    j = moved(i)
    if j is not None and j < len(oo):
        index[n] = oo[j]
renamed = sum(1 for n, m in index.items() if n != m)
if renamed:
    diffs.append("glyph names %d" % renamed)


def outline(gs, name):
    """The drawing of a glyph; a closing line back to the contour's start is left out (CFF
    outlines may draw it or not, renderers close the contour either way)."""
    pen = RecordingPen()
    gs[name].draw(pen)
    out, start = [], None
    for op, args in pen.value:
        if op == "moveTo":
            start = args[0]
        if op in ("closePath", "endPath") and out and out[-1] == ("lineTo", (start,)):
            out.pop()
        out.append((op, args))
    return out


sgs, ogs = s.getGlyphSet(), o.getGlyphSet()
for n, m in index.items():
    if "glyf" in s and "glyf" in o:
        a, b = s["glyf"][n], o["glyf"][m]
        if a.isComposite() or b.isComposite():
            same = a.isComposite() == b.isComposite() and \
                [(index.get(c.glyphName), c.x, c.y) for c in a.components] == \
                [(c.glyphName, c.x, c.y) for c in b.components]
        else:
            same = outline(sgs, n) == outline(ogs, m)
    else:
        same = outline(sgs, n) == outline(ogs, m)
    if not same:
        diffs.append("outline " + n)
    if s["hmtx"][n][0] != o["hmtx"][m][0]:
        diffs.append("advance " + n)

sc, oc = s.getBestCmap(), o.getBestCmap()
back = {m: n for n, m in index.items()}
added = 0
for c in sorted(set(sc) | set(oc)):
    if c < 0x20:
        continue
    a, b = sc.get(c), back.get(oc.get(c), oc.get(c))
    if a is None:
        added += 1
    elif a != b:
        diffs.append("cmap U+%04X %s -> %s" % (c, a or "-", b or "-"))
if added:
    diffs.append("cmap +%d codes" % added)


def names(f):
    return {(n.platformID, n.platEncID, n.langID, n.nameID): n.string for n in f["name"].names}


sn, on = names(s), names(o)
for k in sorted(set(sn) | set(on)):
    if sn.get(k) != on.get(k):
        diffs.append("name %d,%d,%d,%d" % k)


def kerns(f, rename):
    out = {}
    if "kern" in f:
        for t in f["kern"].kernTables:
            if getattr(t, "coverage", 1) & 7 == 1:
                for (a, b), v in getattr(t, "kernTable", {}).items():
                    pair = (rename.get(a, a), rename.get(b, b))
                    out[pair] = out.get(pair, 0) + v
    return out


sk, ok = kerns(s, {}), kerns(o, back)
for k in sorted(set(sk) | set(ok)):
    if sk.get(k) != ok.get(k):
        diffs.append("kern %s %s %s -> %s" % (k[0], k[1], sk.get(k, "-"), ok.get(k, "-")))

own = {"head", "hhea", "maxp", "OS/2", "post", "loca", "glyf", "hmtx", "cmap", "name", "kern", "DSIG", "CFF ",
       "LTSH", "hdmx", "vhea", "vmtx", "gasp"}
sr, orr = s.reader, o.reader
for t in sorted(set(sr.keys()) | set(orr.keys())):
    if t == "GlyphOrder":
        continue
    if t not in orr:
        diffs.append("table -" + t.strip())
    elif t not in sr:
        diffs.append("table +" + t.strip())
    elif t not in own and sr[t] != orr[t]:
        diffs.append("table %s changed" % t.strip())

fields = {"head": ["unitsPerEm", "xMin", "yMin", "xMax", "yMax", "macStyle", "lowestRecPPEM", "flags"],
          "hhea": ["ascent", "descent", "lineGap", "advanceWidthMax", "minLeftSideBearing",
                   "minRightSideBearing", "xMaxExtent"],
          "OS/2": ["xAvgCharWidth", "usWeightClass", "usWidthClass", "fsType", "sTypoAscender", "sTypoDescender",
                   "usWinAscent", "usWinDescent", "ulUnicodeRange1", "ulUnicodeRange2", "ulUnicodeRange3",
                   "ulUnicodeRange4", "ulCodePageRange1", "ulCodePageRange2", "usFirstCharIndex",
                   "usLastCharIndex", "fsSelection", "sxHeight", "sCapHeight", "usMaxContext"],
          "post": ["italicAngle", "underlinePosition", "underlineThickness", "isFixedPitch"]}
for t, fs in fields.items():
    for f in fs:
        a, b = getattr(s[t], f, None), getattr(o[t], f, None)
        if a != b:
            diffs.append("%s.%s changed" % (t.strip(), f))


def shape(path, word):
    r = subprocess.run(["hb-shape", "--no-clusters", "--no-glyph-names", path, word], capture_output=True, text=True)
    return r.stdout.strip()


for word in open(words_path, encoding="utf-8").read().split():
    if shape(src_path, word) != shape(out_path, word):
        diffs.append("shaping " + word)

print("\n".join(sorted(diffs)))
