#!/usr/bin/python3
"""Compares a font saved unedited with the font it was opened from, through independent tools.

    lossless_compare.py SOURCE SAVED [TEXT]

Prints "OK" or one problem per line (at most 30). Checks: ots-sanitize on the saved font, and
every warning it gives that it does not give for the source (numbers aside); the glyph count;
every cmap subtable of the source (glyph indices, variation sequences included; control codes
below U+0020 are left out, the program maps them its own way); advance widths; outlines point
for point (a CFF position within half a unit: the program rounds fractional ones); the kern pairs
a renderer applies; the OS/2 fields (the supplementary-planes bit and usLastCharIndex as the saved
font's character map calls for them); vhea and vmtx; the maxp counts of a TrueType font
against those fontTools makes; the Windows English family and style names; every name record
with ID 256 and up (the names layout features, STAT and palettes refer to); hb-shape output of
TEXT (or a default sample).

SOURCE may name a face of a collection as PATH#N (N from 0); SAVED is then that face saved.

    lossless_compare.py --names-cmaps [--deleted N] SOURCE SAVED

compares only the glyph names (post table or CFF charset) and every cmap subtable by its
(platform, encoding, format): each subtable of the source is there, and each of its entries maps
to the glyph of the same name (variation sequences included; control codes below U+0020 are
named apart). With --deleted N, SAVED is SOURCE with glyph N deleted: its names are the source's
less that one, and the entries of the deleted glyph are gone. Used on fonts whose outlines changed
kind (their other checks are tools/composite_check.py's) and after deletions.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen

args = sys.argv[1:]
names_cmaps_only = "--names-cmaps" in args
if names_cmaps_only:
    args.remove("--names-cmaps")
deleted = None
if "--deleted" in args:
    k = args.index("--deleted")
    deleted = int(args[k + 1])
    del args[k:k + 2]
src_path, out_path = args[0], args[1]
text = args[2] if len(args) > 2 else None
face = 0
if re.search(r"#\d+$", src_path):
    src_path, face = src_path.rsplit("#", 1)
    face = int(face)
problems = []


def problem(what):
    problems.append(what)


def ots(path, index=0):
    """ots-sanitize on one face: whether it passes, what it said, its warnings with numbers blanked."""
    with tempfile.TemporaryDirectory() as d:
        r = subprocess.run(["ots-sanitize", path, os.path.join(d, "x"), str(index)], capture_output=True, text=True)
    said = (r.stdout + r.stderr).strip()
    return r.returncode == 0, said, {re.sub(r"\d+", "N", l) for l in r.stderr.splitlines() if l.startswith("WARNING")}


if shutil.which("ots-sanitize") and not names_cmaps_only:
    passed, said, warnings = ots(out_path)
    src_passed, src_said, src_warnings = ots(src_path, face)
    # a refusal counts unless the source is refused for the same reasons
    if not passed and (src_passed or re.sub(r"\d+", "N", said) != re.sub(r"\d+", "N", src_said)):
        problem("ots-sanitize: " + said.replace("\n", " | ")[:300])
    for w in sorted(warnings - src_warnings):
        problem("ots-sanitize adds " + w)
lazy = None if names_cmaps_only else False  # the names and cmaps alone need no glyph decoded
s, o = TTFont(src_path, lazy=lazy, fontNumber=face), TTFont(out_path, lazy=lazy)
so, oo = s.getGlyphOrder(), o.getGlyphOrder()


# ---- glyph names, and cmap subtables by glyph
def glyph_subtables(f):
    """{(platform, encoding, format): {code or (selector, code): glyph index}} of every subtable;
    a variation sequence that takes the default glyph maps to None."""
    ids = {g: i for i, g in enumerate(f.getGlyphOrder())}
    out = {}
    for t in f["cmap"].tables:
        key = (t.platformID, t.platEncID, t.format)
        if t.format == 14:
            out.setdefault(key, {}).update({(sel, code): None if name is None else ids.get(name)
                                            for sel, pairs in t.uvsDict.items() for code, name in pairs})
        else:
            out.setdefault(key, {}).update({c: ids.get(g) for c, g in t.cmap.items()})
    return out


def compare_names_and_cmaps():
    """Glyph names as the source has them (a font without names in its post table and without CFF
    outlines has none to keep), and each cmap subtable's entries by the glyph they reach."""
    gone = deleted if deleted is not None and deleted < len(so) else None
    want = so[:gone] + so[gone + 1:] if gone is not None else so
    named = "CFF " in s or "CFF2" in s or ("post" in s and s["post"].formatType != 3)
    if named and want != oo:
        # a name the source leaves empty, which fontTools calls glyphNNNNN, is the program's to give;
        # so is a new one for a name the source has twice (fontTools adds "#1" to the second)
        bad = [i for i in range(min(len(want), len(oo)))
               if want[i] != oo[i] and want[i] != "glyph%05d" % (i + (1 if gone is not None and i >= gone else 0))
               and not re.fullmatch(r".+#\d+", want[i])]
        if len(want) != len(oo):
            problem("glyph names: %d in the source%s, %d saved" % (len(want), " less the deleted one" if gone else "",
                                                                   len(oo)))
        if bad:
            problem("glyph names differ at %d glyphs, e.g. %d: %r saved as %r" % (len(bad), bad[0], want[bad[0]],
                                                                                  oo[bad[0]]))
    # a source glyph's number once the deleted one is gone
    moved = (lambda i: i) if gone is None else (lambda i: i if i is None or i < gone else i - 1)
    sc, oc = glyph_subtables(s), glyph_subtables(o)
    name = lambda names, i: None if i is None else names[i] if i < len(names) else "#%d" % i  # noqa: E731
    for key, m in sorted(sc.items()):
        if key not in oc:
            # the same map in another format of its platform and encoding
            other = [k for k in oc if k[:2] == key[:2] and k not in sc and k[2] != 14 and key[2] != 14]
            if other and {c: moved(g) for c, g in m.items() if g != gone} == oc[other[0]]:
                problem("cmap subtable %r written as format %d" % (key, other[0][2]))
                sc_done.add(other[0])
            else:
                problem("cmap subtable %r dropped" % (key,))
            continue
        want_map = {c: moved(g) for c, g in m.items() if gone is None or g != gone}
        saved = oc[key]
        diff = sorted((k for k in set(want_map) | set(saved) if want_map.get(k, -1) != saved.get(k, -1)), key=str)
        control = [k for k in diff if isinstance(k, int) and k < 0x20]
        other = [k for k in diff if k not in control]
        for codes, what in ((other, ""), (control, " at control codes")):
            if codes:
                c = codes[0]
                problem("cmap subtable %r differs%s at %d codes, e.g. %r: %r saved as %r"
                        % (key, what, len(codes), c, name(so, m.get(c)), name(oo, saved.get(c))))
    for key in sorted(set(oc) - set(sc) - sc_done):
        problem("cmap subtable %r added" % (key,))


sc_done = set()  # saved subtables that stand for a source subtable in another format


if names_cmaps_only:
    compare_names_and_cmaps()
    print("\n".join(problems[:30]) if problems else "OK")
    sys.exit(0)
if len(so) != len(oo):
    problem("glyph count %d %d" % (len(so), len(oo)))
sid = {g: i for i, g in enumerate(so)}
oid = {g: i for i, g in enumerate(oo)}

# ---- cmap: every subtable the source has, by glyph index
def subtables(f, ids):
    out = {}
    for t in f["cmap"].tables:
        key = (t.platformID, t.platEncID)
        if t.format == 14:
            uvs = {}
            for sel, pairs in t.uvsDict.items():
                for code, name in pairs:
                    uvs[(sel, code)] = None if name is None else ids.get(name)
            out[key + (14,)] = uvs
        else:
            out.setdefault(key, {}).update({c: ids.get(g) for c, g in t.cmap.items() if c >= 0x20})
    return out


sc, oc = subtables(s, sid), subtables(o, oid)
for key, m in sc.items():
    if key not in oc:
        problem("cmap subtable %r dropped" % (key,))
    elif oc[key] != m:
        diff = [k for k in set(m) | set(oc[key]) if m.get(k) != oc[key].get(k)]
        problem("cmap subtable %r differs at %d codes, e.g. %r" % (key, len(diff), sorted(diff)[:3]))

# ---- advances
sm, om = s["hmtx"].metrics, o["hmtx"].metrics
bad = [i for i, n in enumerate(so) if i < len(oo) and sm[n][0] != om[oo[i]][0]]
if bad:
    problem("advance widths differ at %d glyphs, e.g. %d: %r %r" % (len(bad), bad[0], sm[so[bad[0]]], om[oo[bad[0]]]))

# ---- outlines
def outline(f, name):
    if "glyf" in f:
        g = f["glyf"][name]
        if g.isComposite():
            return ("composite", [(f.getGlyphID(c.glyphName), getattr(c, "x", None), getattr(c, "y", None),
                                   getattr(c, "transform", None)) for c in g.components])
        if g.numberOfContours <= 0:
            return ("empty",)
        return ("simple", list(g.coordinates), list(g.endPtsOfContours), [fl & 1 for fl in g.flags])
    gs = f.getGlyphSet()
    pen = DecomposingRecordingPen(gs)  # an accented glyph built by its charstring is drawn whole
    gs[name].draw(pen)
    # contours as segment lists; a closing line back to the start point is the implied one
    contours, cur, last = [], [], None
    for op, args in pen.value:
        pts = tuple((round(x, 3), round(y, 3)) for x, y in args)
        if op == "moveTo":
            if cur:
                contours.append(cur)
            cur = [(op, pts)]
        elif op in ("closePath", "endPath"):
            continue
        elif op == "curveTo" and cur and pts[0] == last and pts[1] == pts[2]:
            cur.append(("lineTo", pts[2:]))  # a curve whose handles lie on its ends is a line
        else:
            cur.append((op, pts))
        if pts:
            last = pts[-1]
    if cur:
        contours.append(cur)
    for c in contours:
        if len(c) > 2 and c[-1][0] == "lineTo" and c[-1][1][0] == c[0][1][0]:
            c.pop()
    return ("cff", contours)


def same_outline(a, b):
    """Equal, or CFF contours of the same segments whose every point lies within half a unit of the
    source's (the program keeps whole units: a fractional charstring position is rounded)."""
    if a == b:
        return True
    if a[0] != "cff" or b[0] != "cff" or len(a[1]) != len(b[1]):
        return False
    for ca, cb in zip(a[1], b[1]):
        if len(ca) != len(cb):
            return False
        for (opa, pa), (opb, pb) in zip(ca, cb):
            if opa != opb or len(pa) != len(pb):
                return False
            if any(abs(x - u) > 0.501 or abs(y - v) > 0.501 for (x, y), (u, v) in zip(pa, pb)):
                return False
    return True


bad = []
for i, n in enumerate(so):
    if i >= len(oo):
        break
    if not same_outline(outline(s, n), outline(o, oo[i])):
        bad.append(i)
if bad:
    problem("outlines differ at %d glyphs, e.g. glyph %d (%s)" % (len(bad), bad[0], so[bad[0]]))

# ---- CFF: the font matrix and every glyph's stem hints
if "CFF " in s and "CFF " in o:
    from fontTools.misc.psCharStrings import SimpleT2Decompiler

    def cff(f):
        top = f["CFF "].cff.topDictIndex[0]
        return top, top.CharStrings

    (st, scs), (ot, ocs) = cff(s), cff(o)
    if list(st.FontMatrix) != list(ot.FontMatrix):
        problem("FontMatrix %r %r" % (st.FontMatrix, ot.FontMatrix))

    def stems(cs):
        cs.decompile()
        d = SimpleT2Decompiler(getattr(cs.private, "Subrs", []), cs.globalSubrs, cs.private)
        d.execute(cs)
        return d.hintCount

    bad = [i for i, n in enumerate(so) if i < len(oo) and stems(scs[n]) != stems(ocs[oo[i]])]
    if bad:
        problem("stem hints differ at %d glyphs, e.g. glyph %d" % (len(bad), bad[0]))

# ---- kern pairs as a renderer applies them: horizontal format-0 pair subtables in order
def kerns(f, ids):
    """A pair met again in a later subtable adds to the earlier value, or replaces it when that
    subtable has the override bit."""
    out = {}
    if "kern" not in f:
        return out
    for t in f["kern"].kernTables:
        if getattr(t, "format", 0) != 0 or not hasattr(t, "kernTable"):
            continue
        cov = t.coverage
        if f["kern"].version == 0 and (cov & 0x7) != 1:  # vertical, minimum or cross-stream
            continue
        if f["kern"].version != 0 and (cov & 0xE0):
            continue
        override = f["kern"].version == 0 and (cov & 0x8)
        for (a, b), v in t.kernTable.items():
            k = (ids.get(a), ids.get(b))
            out[k] = v if override or k not in out else out[k] + v
    return out


sk, ok_ = kerns(s, sid), kerns(o, oid)
if sk != ok_:
    diff = [k for k in set(sk) | set(ok_) if sk.get(k) != ok_.get(k)]
    problem("kern pairs: %d in source, %d saved, %d differ" % (len(sk), len(ok_), len(diff)))


# the other subtables of a Windows-form table (vertical, minimum, cross-stream, other formats), in
# order: coverage, format and their pairs by glyph index or their bytes
def other_kern_subtables(f, ids):
    out = []
    if "kern" not in f or f["kern"].version != 0:
        return out
    for t in f["kern"].kernTables:
        fmt = getattr(t, "format", 0)
        if fmt == 0 and hasattr(t, "kernTable"):
            if (t.coverage & 0x7) == 1:
                continue
            out.append((t.coverage, 0, sorted(((ids.get(a), ids.get(b)), v) for (a, b), v in t.kernTable.items())))
        else:
            out.append((getattr(t, "coverage", None), fmt, bytes(getattr(t, "data", b""))))
    return out


so_k, oo_k = other_kern_subtables(s, sid), other_kern_subtables(o, oid)
if so_k != oo_k:
    problem("kern subtables other than horizontal pairs: %d in source, %d saved (coverage %r, saved %r)"
            % (len(so_k), len(oo_k), [k[0] for k in so_k], [k[0] for k in oo_k]))

# ---- OS/2
OS2_FIELDS = ["version", "usWeightClass", "usWidthClass", "fsType", "ySubscriptXSize", "ySubscriptYSize",
              "ySubscriptXOffset", "ySubscriptYOffset", "ySuperscriptXSize", "ySuperscriptYSize",
              "ySuperscriptXOffset", "ySuperscriptYOffset", "yStrikeoutSize", "yStrikeoutPosition",
              "sFamilyClass", "ulUnicodeRange1", "ulUnicodeRange2", "ulUnicodeRange3", "ulUnicodeRange4",
              "achVendID", "fsSelection", "sTypoAscender", "sTypoDescender", "sTypoLineGap", "usWinAscent",
              "usWinDescent", "ulCodePageRange1", "ulCodePageRange2", "sxHeight", "sCapHeight",
              "usDefaultChar", "usBreakChar", "usMaxContext", "usLowerOpticalPointSize",
              "usUpperOpticalPointSize"]
if "OS/2" in s:
    a, b = s["OS/2"], o["OS/2"]
    # bit 57 (supplementary planes) says whether the font maps a code beyond U+FFFF: the save sets
    # it from its character map, also where the source left it out
    beyond = any(c > 0xFFFF for t in o["cmap"].tables if t.format != 14 for c in t.cmap)
    if bool(b.ulUnicodeRange2 & 0x02000000) != beyond:
        problem("OS/2 ulUnicodeRange2 bit 57 %s for a font that %s codes beyond U+FFFF"
                % ("set" if not beyond else "clear", "maps no" if not beyond else "maps"))
    # usLastCharIndex: the largest value the field holds for a font that maps codes beyond U+FFFF
    if beyond and b.usLastCharIndex != 0xFFFF:
        problem("OS/2 usLastCharIndex 0x%04X for a font that maps codes beyond U+FFFF" % b.usLastCharIndex)
    for field in OS2_FIELDS:
        va, vb = getattr(a, field, None), getattr(b, field, None)
        if field == "ulUnicodeRange2" and va is not None:
            va, vb = va & ~0x02000000, vb & ~0x02000000
        if va is not None and va != vb:
            problem("OS/2 %s %r %r" % (field, va, vb))
    pa, pb = a.panose, b.panose
    if pa.__dict__ != pb.__dict__:
        problem("OS/2 panose %r %r" % (sorted(pa.__dict__.items()), sorted(pb.__dict__.items())))

# ---- vertical metrics
if "vhea" in s:
    if "vhea" not in o:
        problem("vhea dropped")
    else:
        for field in ["tableVersion", "ascent", "descent", "lineGap", "advanceHeightMax", "numberOfVMetrics"]:
            if getattr(s["vhea"], field) != getattr(o["vhea"], field):
                problem("vhea %s %r %r" % (field, getattr(s["vhea"], field), getattr(o["vhea"], field)))
if "vmtx" in s:
    if "vmtx" not in o:
        problem("vmtx dropped")
    else:
        try:
            sv, ov = s["vmtx"].metrics, o["vmtx"].metrics
            bad = [i for i, n in enumerate(so) if i < len(oo) and sv[n] != ov[oo[i]]]
            if bad:
                problem("vmtx differs at %d glyphs" % len(bad))
        except Exception as e:  # a vmtx that its vhea does not describe
            problem("vmtx unreadable: %r" % e)

# ---- names a Unicode lookup finds
for nid in (1, 2, 4, 6):
    a = s["name"].getName(nid, 3, 1, 0x409)
    b = o["name"].getName(nid, 3, 1, 0x409)
    if (a is None) != (b is None) or (a is not None and a.toUnicode() != b.toUnicode()):
        problem("name %d (3,1,0x409) %r %r" % (nid, a and a.toUnicode(), b and b.toUnicode()))

# ---- maxp of a TrueType font: the counts as fontTools makes them from the saved glyphs (composites
# flattened to any depth), and one or two zones
if "glyf" in o:
    m = o["maxp"]
    fields = ["maxPoints", "maxContours", "maxCompositePoints", "maxCompositeContours", "maxComponentElements"]
    saved = [getattr(m, f) for f in fields]
    m.recalc(o)
    for f, v in zip(fields, saved):
        if getattr(m, f) != v:
            problem("maxp %s %d, the glyphs make %d" % (f, v, getattr(m, f)))
    if m.maxZones not in (1, 2):
        problem("maxp maxZones %d" % m.maxZones)

# ---- names from ID 256 on, as the font has them
def high_names(f):
    return {(n.platformID, n.platEncID, n.langID, n.nameID, n.string) for n in f["name"].names if n.nameID >= 256}


lost = sorted(high_names(s) - high_names(o))
if lost:
    problem("%d name records from ID 256 on lost, e.g. %r" % (len(lost), lost[0][:4]))

# ---- shaping
if shutil.which("hb-shape"):
    sample = text
    if sample is None:
        cm = s.getBestCmap() or {}
        codes = sorted(c for c in cm if c >= 0x21 and not 0xD800 <= c < 0xE000)
        step = max(1, len(codes) // 60)
        sample = "".join(chr(c) for c in codes[::step][:60])
    if sample:
        def shape(path):
            r = subprocess.run(["hb-shape", "--no-glyph-names", "--face-index=%d" % (face if path == src_path else 0),
                                path, sample], capture_output=True, text=True)
            return r.stdout
        if shape(src_path) != shape(out_path):
            problem("hb-shape output differs for %r" % sample[:20])

print("\n".join(problems[:30]) if problems else "OK")
