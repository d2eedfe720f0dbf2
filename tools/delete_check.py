#!/usr/bin/python3
"""Deletes glyphs from fonts as Delete glyphs does, saves them, and checks each result against its source.

    tools/delete_check.py [-j JOBS] [--keep DIR] [--ranges FIRST-LAST,...] FONT...

For every font, and every range (by default: the first glyph the command may delete, 3; one glyph
in the middle; five glyphs in the middle; the last glyph; a composite that another composite uses,
whose own components are simple, "comp2"; one whose components are composites, "comp3"; the glyph
of U+0000, "code0"; the glyph of the most character codes, "mostcodes"),
zelk_roundtrip --delete FIRST-LAST opens the font, deletes the range and saves it (as .otf when the
font has CFF outlines, else as .ttf). A range may name its ends from the end of the font: "-1" is
the last glyph, "mid" the middle one ("mid-mid+4" five glyphs from it); "comp2" and "comp3" name the
first such glyph from glyph 3 on, "code0" and "mostcodes" such a glyph from glyph 3 on (a font without
one is a note). The result is then checked:
- ots-sanitize: a refusal, or a warning the source does not give;
- the glyph count: one less for each glyph deleted;
- every glyph kept is drawn where the source draws it (tools/composite_check.py's drawing, its
  components placed through every level: a composite that loses a component to the deletion is
  drawn from its outline, as the command makes it simple): its box within 1 unit, the same number
  of contours, each contour's on-curve points within 1 unit of the source's in turn; with the same
  advance width; the glyf header box of a simple glyph is the box of its points (where the
  source's is);
- the full Unicode map: in every Unicode subtable (formats 4 and 12, code 0 and control codes
  included) every code of a kept glyph maps to that glyph, no code to a deleted one and no code
  that the source did not map; every variation sequence (format 14) of a kept glyph is kept on it,
  a default one while its character's glyph stays;
- every glyph kept keeps its advance height and top side bearing (vmtx), its colour layers (less those drawn by a
  deleted glyph) or COLR version 1 paint (the glyphs it names followed to their new numbers) and
  its SVG document, whose element is named for its new number. A table the saved font lacks is
  a note, not a problem: the deletion's question names the tables it drops (COLR version 1 data
  when a kept glyph still draws a deleted one, say).
What the font saved without a deletion changes as well is left out of the last three checks. A font
with variations is refused, as the command is not offered for it: a note, not a problem.
Every font is also saved as a glyph data file (the whole font, zelk_roundtrip FONT FONT.gfs), and
that file opened, the same range deleted and saved (zelk_roundtrip FONT.gfs OUT --delete
FIRST-LAST): the result must be the direct deletion's, in the tables written and in every cmap
subtable entry by entry, by glyph number (the Macintosh ones, formats 0 and 6, and the variation
sequences included); the checks above find nothing in it they do not find in the direct result;
it must refuse what the direct road refuses. The range is deleted once more before the font is
saved as a glyph data file (zelk_roundtrip FONT DEL.gfs --delete FIRST-LAST), and that file opened
and saved (zelk_roundtrip DEL.gfs OUT): the result must be the direct deletion's in the same way,
and the tables the two steps name as lost must be those the direct road names.
Prints one line per font and range, with the glyph names deleted and the problems found, then the
counts. ZELK_ROUNDTRIP names the tool (default: build-rel, else build-test of this tree). A tool for
checking by hand, not a test; exits 1 when some result has a problem.
"""

import argparse
import collections
import concurrent.futures
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from composite_check import bounds, box_off, drawn, on_curve, open_face, unmatched  # noqa: E402
from corpus_check import ots_warnings, roundtrip_tool  # noqa: E402

DEFAULT_RANGES = ["3-3", "mid-mid", "mid-mid+4", "-1--1", "comp2", "comp3", "code0", "mostcodes"]


def nesting(font):
    """Glyph name -> how many levels of composites it holds (0 for a simple glyph), and the set of
    glyphs some composite uses."""
    if "glyf" not in font:
        return {}, set()
    glyf = font["glyf"]
    depth, used = {}, set()

    def level(name, seen=()):
        if name not in depth:
            g = glyf[name] if name in glyf else None
            if g is None or not g.isComposite() or name in seen or len(seen) > 16:
                depth[name] = 0
            else:
                parts = [c.glyphName for c in g.components]
                used.update(parts)
                depth[name] = 1 + max(level(p, seen + (name,)) for p in parts)
        return depth[name]
    for n in font.getGlyphOrder():
        level(n)
    return depth, used


def composite_component(font, levels):
    """A glyph from glyph 3 on that a composite uses and that holds `levels` - 1 levels of
    composites (comp2: a composite of simple glyphs; comp3: one of such composites): the first
    one of whose composites uses a glyph after it (such a composite is renumbered by the deletion,
    maybe before the users of the glyph deleted are made simple), else the first; None when the
    font has none."""
    depth, used = nesting(font)
    order = font.getGlyphOrder()
    position = {n: i for i, n in enumerate(order)}
    glyf = font["glyf"] if "glyf" in font else None

    def reaches_later(gid):
        seen, todo = set(), [order[gid]]
        while todo:
            name = todo.pop()
            g = glyf[name]
            for c in (g.components if g.isComposite() else ()):
                if name != order[gid] and position.get(c.glyphName, -1) > gid:
                    return True
                if c.glyphName not in seen and c.glyphName in glyf:
                    seen.add(c.glyphName)
                    todo.append(c.glyphName)
        return False
    found = [gid for gid in range(3, len(order)) if order[gid] in used and depth.get(order[gid]) == levels - 1]
    return next((gid for gid in found if reaches_later(gid)), found[0] if found else None)


def code_glyph(font, which):
    """code0: the glyph of U+0000; mostcodes: the glyph of the most codes (of every Unicode subtable);
    None when it is none of glyph 3 on."""
    order = font.getGlyphOrder()
    position = {n: i for i, n in enumerate(order)}
    codes = collections.defaultdict(set)
    for t in font["cmap"].tables if "cmap" in font else ():
        if t.isUnicode() and t.format != 14:
            for c, n in t.cmap.items():
                codes[n].add(c)
    if which == "code0":
        gid = next((position.get(n, -1) for n, cs in codes.items() if 0 in cs), None)
    else:
        gid = max((g for g in (position.get(n, -1) for n in codes) if g >= 3),
                  key=lambda g: (len(codes[order[g]]), -g), default=None)
    return gid if gid is not None and gid >= 3 else None


def resolve(text, count):
    """A range end: a number, a negative number counted from the end, or mid[+k]."""
    if text.startswith("mid"):
        return count // 2 + (int(text[4:]) if text[3:4] == "+" else 0)
    n = int(text)
    return count + n if n < 0 else n


def parse_range(spec, count, font=None):
    if spec in ("comp2", "comp3"):
        gid = composite_component(font, int(spec[4])) if font is not None else None
        return (gid, gid) if gid is not None else (None, None)
    if spec in ("code0", "mostcodes"):
        gid = code_glyph(font, spec) if font is not None else None
        return (gid, gid) if gid is not None else (None, None)
    # "A-B", where B may itself be negative ("-1--1")
    for k in range(1, len(spec)):
        if spec[k] == "-" and spec[k - 1] not in "-+":
            return resolve(spec[:k], count), resolve(spec[k + 1:], count)
    raise ValueError("not a range: " + spec)


def header_off(font, name):
    """box_off, None where fontTools cannot place the glyph's components (matched by points)."""
    try:
        return box_off(font, name)
    except (IndexError, KeyError):
        return None


def unmatched_in_turn(a, b, limit):
    """Whether some point of a is farther than limit (in x or y) from the point of b in its place."""
    return any(max(abs(p[0] - q[0]), abs(p[1] - q[1])) > limit for p, q in zip(a, b))


def advance(font, name):
    return font["hmtx"][name][0]


def differences(source, saved, first, last, limit=1.0):
    """What differs between a saved font and its source with glyphs first..last deleted (none when
    first > last): {(kind, glyph name or code): text}."""
    found = {}
    a, b = open_face(source), open_face(saved)
    names_a, names_b = a.getGlyphOrder(), b.getGlyphOrder()
    kept = names_a[:first] + names_a[last + 1:] if first <= last else names_a
    if len(names_b) != len(kept):
        found[("count", "")] = "%d glyphs saved, %d expected" % (len(names_b), len(kept))
    eps = limit + 1e-6
    for gid, (na, nb) in enumerate(zip(kept, names_b)):
        ca, cb = drawn(a, na), drawn(b, nb)
        ba, bb = bounds(ca), bounds(cb)
        what = None
        if (ba is None) != (bb is None):
            what = "empty" if bb is None else "an outline where the source has none"
        elif ba is not None:
            if max(abs(q - p) for p, q in zip(ba, bb)) > eps:
                what = "moved or reshaped"
            elif (unmatched(on_curve(ca), on_curve(cb), eps) is not None
                  or unmatched(on_curve(cb), on_curve(ca), eps) is not None):
                what = "reshaped"
            elif len(ca) != len(cb):
                what = "%d contours, source %d" % (len(cb), len(ca))
            elif any(len(on_curve([p])) != len(on_curve([q])) or unmatched_in_turn(on_curve([p]), on_curve([q]), eps)
                     for p, q in zip(ca, cb)):
                what = "contours drawn otherwise"
        if what is None and "glyf" in b and "glyf" in a and header_off(b, nb) and not header_off(a, na):
            what = "box %r, its points %r" % header_off(b, nb)
        if what is None and abs(advance(a, na) - advance(b, nb)) > eps:
            what = "advance %d, source %d" % (advance(b, nb), advance(a, na))
        if what:
            found[("glyph", na)] = "%d %s: %s" % (gid, na, what)
    found.update(code_differences(a, b, kept, names_b, set(names_a[first:last + 1]) if first <= last else set()))
    found.update(colour_differences(a, b, kept, names_b))
    return found


def unicode_maps(font):
    """Every Unicode subtable's map, {code: glyph name}, and the variation sequences, {(selector,
    code): glyph name or None}, by (platform, encoding, True for format 14)."""
    out = {}
    for t in font["cmap"].tables if "cmap" in font else ():
        if t.format == 14:
            out[(t.platformID, t.platEncID, True)] = {
                (sel, code): glyph for sel, pairs in t.uvsDict.items() for code, glyph in pairs}
        elif t.isUnicode():
            out[(t.platformID, t.platEncID, False)] = dict(t.cmap)
    return out


def code_differences(a, b, kept, names_b, gone):
    """What differs in the full Unicode map of the glyphs kept: {("code", (subtable, code)): text}."""
    found = {}
    new_name = {n: names_b[i] for i, n in enumerate(kept) if i < len(names_b)}
    maps_a, maps_b = unicode_maps(a), unicode_maps(b)
    best = a.getBestCmap() or {}

    def label(key, code):
        where = "(%d,%d)" % key[:2]
        return "%s U+%04X %04X" % (where, code[1], code[0]) if key[2] else "%s U+%04X" % (where, code)
    for key, m in maps_a.items():
        got = maps_b.get(key)
        if got is None:
            if any(n not in gone for n in m.values()):
                found[("code", (key, ""))] = "(%d,%d)%s left out" % (key[0], key[1], " variation sequences" if key[2] else "")
            continue
        want = {}
        for code, n in m.items():
            if n is None:  # a default variation sequence, while its character's glyph stays
                if best.get(code[1]) not in gone:
                    want[code] = None
            elif n not in gone:
                want[code] = new_name.get(n, "<lost %s>" % n)
        for code in set(want) | set(got):
            if code not in got:
                found[("code", (key, code))] = label(key, code) + " lost"
            elif code not in want:
                found[("code", (key, code))] = label(key, code) + (
                    " of a deleted glyph still mapped" if m.get(code, 0) != 0 else " gained")
            elif want[code] != got[code]:
                found[("code", (key, code))] = label(key, code) + " maps elsewhere"
    return found


def paint_tree(paint, layers, rename, depth=0):
    """A COLR version 1 paint as nested tuples, its glyphs named by rename and its layers expanded."""
    if depth > 64:
        return ("too deep",)
    if isinstance(paint, (list, tuple)):
        return tuple(paint_tree(p, layers, rename, depth + 1) for p in paint)
    if not hasattr(paint, "__dict__"):
        return paint
    items = []
    for k, v in sorted(vars(paint).items()):
        if k == "Glyph":
            v = rename(v)
        elif k == "FirstLayerIndex" and getattr(paint, "Format", None) == 1:
            v = tuple(paint_tree(layers[i], layers, rename, depth + 1)
                      for i in range(v, v + paint.NumLayers) if 0 <= i < len(layers))
        else:
            v = paint_tree(v, layers, rename, depth + 1)
        items.append((k, v))
    return (type(paint).__name__,) + tuple(items)


def colour_differences(a, b, kept, names_b):
    """What differs in the vertical metrics, COLR and SVG tables: {(kind, glyph name): text}."""
    found = {}
    new_name = {n: names_b[i] for i, n in enumerate(kept) if i < len(names_b)}
    old_of = {v: k for k, v in new_name.items()}
    same = lambda n: n  # noqa: E731
    if "vmtx" in a:
        if "vmtx" not in b:
            found[("vmtx", "")] = "vmtx left out"
        else:
            for n in kept:
                if n in new_name and a["vmtx"][n] != b["vmtx"][new_name[n]]:
                    found[("vmtx", n)] = "%s: advance height and top side bearing %r, source %r" % (
                        n, b["vmtx"][new_name[n]], a["vmtx"][n])
    if "COLR" in a:
        if "COLR" not in b:
            found[("COLR", "")] = "COLR left out"
        else:
            ca, cb = a["COLR"], b["COLR"]
            layers_a = ca.ColorLayers if ca.version == 0 else getattr(ca, "ColorLayers", {}) or {}
            layers_b = cb.ColorLayers if cb.version == 0 else getattr(cb, "ColorLayers", {}) or {}
            for base, ls in layers_a.items():
                if base not in new_name:
                    continue
                # a layer drawn by a deleted glyph goes with it
                want = [(new_name[l.name], l.colorID) for l in ls if l.name in new_name]
                got = [(l.name, l.colorID) for l in layers_b.get(new_name[base], [])]
                if want != got:
                    found[("COLR", base)] = "%s: layers differ" % base
            for base in layers_b:
                if base not in old_of:
                    found[("COLR", base)] = "%s: layers of a glyph without a source" % base
            if ca.version >= 1:
                def records(t, rename):
                    lst = t.table.LayerList.Paint if t.table.LayerList else []
                    recs = t.table.BaseGlyphList.BaseGlyphPaintRecord if t.table.BaseGlyphList else []
                    return {rename(r.BaseGlyph): paint_tree(r.Paint, lst, rename) for r in recs}
                if cb.version < 1:
                    found[("COLR", "v1")] = "COLR version 1 paints left out"
                else:
                    ra = records(ca, lambda n: new_name.get(n, "<deleted %s>" % n))
                    rb = records(cb, same)
                    ra = {k: v for k, v in ra.items() if not str(k).startswith("<deleted")}
                    for base in set(ra) | set(rb):
                        if ra.get(base) != rb.get(base):
                            found[("COLR", base)] = "%s: paint differs" % old_of.get(base, base)
    if "SVG " in a:
        if "SVG " not in b:
            found[("SVG", "")] = "SVG left out"
        else:
            def covered(f):
                out = {}
                order = f.getGlyphOrder()
                for d in f["SVG "].docList:
                    for g in range(d.startGlyphID, d.endGlyphID + 1):
                        if g < len(order):
                            out[order[g]] = (g, d.data)
                return out
            sa, sb = covered(a), covered(b)
            order_b = {n: i for i, n in enumerate(names_b)}
            order_a = {n: i for i, n in enumerate(a.getGlyphOrder())}
            for n in kept:
                m = new_name.get(n)
                if (n in sa) != (m in sb):
                    found[("SVG", n)] = "%s: %s" % (n, "document lost" if n in sa else "document gained")
                elif n in sa and ('id="glyph%d"' % order_a[n] in sa[n][1]) != ('id="glyph%d"' % order_b[m] in sb[m][1]):
                    found[("SVG", n)] = "%s: its element is not named for its new number" % n
    return found


def is_note(key):
    """A whole subtable left out is a note, as a whole table is."""
    return key[0] == "code" and isinstance(key[1], tuple) and key[1][1] == ""


def compare(source, saved, first, last, baseline):
    """The problems of a saved font with glyphs first..last deleted, leaving out the differences
    the font saved without a deletion (baseline) has too."""
    before = differences(source, baseline, 0, -1) if baseline else {}
    found = differences(source, saved, first, last)
    problems = []
    for kind, what in (("glyph", "glyphs differ"), ("code", "codes differ"), ("vmtx", "vertical metrics differ"),
                       ("COLR", "colour layers differ"), ("SVG", "SVG documents differ"), ("count", "")):
        # a whole table left out is a note: the deletion's question names the tables it drops
        texts = [text for key, text in found.items()
                 if key[0] == kind and key not in before and key[1] not in ("", "v1") and not is_note(key)]
        if texts:
            problems.append(texts[0] if kind == "count" else
                            "%d %s, e.g. %s" % (len(texts), what, "; ".join(texts[:3])))
    notes = sorted(text for key, text in found.items()
                   if key[0] != "count" and (key[1] in ("", "v1") or is_note(key)) and key not in before)
    return problems, notes


def cmap_subtables(font):
    """Every cmap subtable's entries by (platform, encoding, format), glyphs by number: {code: glyph},
    for format 14 {(selector, code): glyph or None (a default sequence)}."""
    gid = font.getReverseGlyphMap()
    out = {}
    for t in font["cmap"].tables if "cmap" in font else ():
        key = (t.platformID, t.platEncID, t.format)
        if t.format == 14:
            out[key] = {(sel, code): None if g is None else gid.get(g, g)
                        for sel, pairs in t.uvsDict.items() for code, g in pairs}
        else:
            out[key] = {code: gid.get(g, g) for code, g in t.cmap.items()}
    return out


def road_differences(direct, through):
    """Where the deletion through a glyph data file differs from the direct one: the tables written,
    and every cmap subtable entry by entry."""
    a, b = open_face(direct), open_face(through)
    found = []
    tags_a, tags_b = set(a.keys()) - {"GlyphOrder"}, set(b.keys()) - {"GlyphOrder"}
    if tags_a != tags_b:
        found.append("tables: %s" % ", ".join(
            ["%s only directly" % t.strip() for t in sorted(tags_a - tags_b)] +
            ["%s only through it" % t.strip() for t in sorted(tags_b - tags_a)]))
    maps_a, maps_b = cmap_subtables(a), cmap_subtables(b)
    for key in sorted(set(maps_a) | set(maps_b)):
        where = "(%d,%d) format %d" % key
        if key not in maps_b or key not in maps_a:
            found.append("%s %s" % (where, "left out" if key not in maps_b else "added"))
            continue
        ma, mb = maps_a[key], maps_b[key]
        diff = sorted(c for c in set(ma) | set(mb) if ma.get(c, "-") != mb.get(c, "-"))
        if diff:
            def label(c):
                if key[2] == 14:
                    return "U+%04X %04X" % (c[1], c[0])
                return "0x%02X" % c if key[0] == 1 else "U+%04X" % c
            def glyph(font, m, c):
                if c not in m:
                    return "none"
                g, order = m[c], font.getGlyphOrder()
                if g is None:
                    return "the default"
                return "%d %s" % (g, order[g]) if isinstance(g, int) and g < len(order) else str(g)
            found.append("%s: %d entries differ, e.g. %s" % (where, len(diff), "; ".join(
                "%s -> %s, directly %s" % (label(c), glyph(b, mb, c), glyph(a, ma, c)) for c in diff[:3])))
    return ["through a glyph data file: " + f for f in found]


def output(path, outdir, tail):
    base = os.path.basename(path).rsplit(".", 1)[0]
    return os.path.join(outdir, base + tail + (".otf" if "CFF " in open_face(path) else ".ttf"))


def save_baseline(tool, path, outdir):
    """The font saved without a deletion; None when that fails."""
    out = output(path, outdir, "-saved")
    r = subprocess.run([tool, path, out], capture_output=True, env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
    return out if r.returncode == 0 else None


def save_gfs(tool, path, outdir):
    """The font saved as a glyph data file (the whole font); None when that fails."""
    out = os.path.join(outdir, os.path.basename(path).rsplit(".", 1)[0] + ".gfs")
    r = subprocess.run([tool, path, out], capture_output=True, env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
    return out if r.returncode == 0 else None


def refused(notes):
    return any(n.startswith("refused: ") for n in notes)


def delete_through(tool, gfs, out, first, last, direct, path=None, baseline=None):
    """The problems of the deletion from the font's glyph data file against the direct one (direct:
    the direct road's completed process): its result against the direct result, and (with path,
    the source) what the checks of the direct road find in it, with what they find in the direct
    result left out."""
    if gfs is None:
        return ["through a glyph data file: the font could not be saved as one"]
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    through = out.rsplit(".", 1)[0] + "-gfs." + out.rsplit(".", 1)[1]
    try:
        r = subprocess.run([tool, gfs, through, "--delete", "%d-%d" % (first, last)], capture_output=True, text=True,
                           env=env, timeout=1800)
    except subprocess.TimeoutExpired:
        return ["through a glyph data file: no result after 30 minutes"]
    if (r.returncode == 0) != (direct.returncode == 0):
        said = (r.stdout + r.stderr).strip().replace("\n", " ")[:200]
        return ["through a glyph data file: %s where the direct road %s" % (
            "saved" if r.returncode == 0 else "failed (%s)" % said, "failed" if r.returncode == 0 else "saved")]
    if r.returncode != 0:
        return []
    try:
        found = road_differences(out, through)
        if path is not None:
            direct_found = compare(path, out, first, last, baseline)[0]
            found += ["through a glyph data file: " + p for p in compare(path, through, first, last, baseline)[0]
                      if p not in direct_found]
            if not ots_warnings(through)[0] and ots_warnings(out)[0]:
                found.append("through a glyph data file: ots-sanitize refuses it")
        return found
    except Exception as e:  # a font fontTools cannot read
        return ["through a glyph data file: cannot compare: %s: %s" % (type(e).__name__, e)]


def lost_tables(said):
    """The tables a zelk_roundtrip run names as lost, from what it printed."""
    mark = "These tables will be lost: "
    return sorted(t for line in said.splitlines() if mark in line for t in line.split(mark, 1)[1].split(", "))


def delete_then_gfs(tool, path, out, first, last, direct):
    """The problems of the deletion saved as a glyph data file, that file opened and saved, against
    the direct deletion (direct: the direct road's completed process)."""
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    stem, ext = out.rsplit(".", 1)
    gfs, after = stem + "-then.gfs", stem + "-then." + ext
    said = ""
    try:
        for args in ([path, gfs, "--delete", "%d-%d" % (first, last)], [gfs, after]):
            r = subprocess.run([tool] + args, capture_output=True, text=True, env=env, timeout=1800)
            said += r.stdout + r.stderr
            if r.returncode != 0:
                return ["saved as a glyph data file after the deletion: failed (%s)" %
                        said.strip().replace("\n", " ")[:200]]
    except subprocess.TimeoutExpired:
        return ["saved as a glyph data file after the deletion: no result after 30 minutes"]
    found = []
    if lost_tables(said) != lost_tables(direct.stdout + direct.stderr):
        found.append("names %s as lost where the direct road names %s" % (
            ", ".join(lost_tables(said)) or "none", ", ".join(lost_tables(direct.stdout + direct.stderr)) or "none"))
    try:
        found += [f.split(": ", 1)[1] for f in road_differences(out, after)]
    except Exception as e:  # a font fontTools cannot read
        found.append("cannot compare: %s: %s" % (type(e).__name__, e))
    return ["saved as a glyph data file after the deletion: " + f for f in found]


def check(tool, path, spec, outdir, baseline, gfs):
    """(glyph names deleted, problems) of one font and range."""
    font = open_face(path)
    count = len(font.getGlyphOrder())
    first, last = parse_range(spec, count, font)
    if first is None:
        return (None, None, []), [], ["no %s glyph" % spec]
    if not 0 <= first <= last < count:
        return (None, None, []), [], ["no glyphs %d to %d among its %d" % (first, last, count)]
    names = font.getGlyphOrder()[first:last + 1]
    out = output(path, outdir, "-del%d-%d" % (first, last))
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    try:
        r = subprocess.run([tool, path, out, "--delete", "%d-%d" % (first, last)], capture_output=True, text=True,
                           env=env, timeout=1800)
    except subprocess.TimeoutExpired:
        return (first, last, names), ["FAILED: no result after 30 minutes"], []
    if r.returncode == 1 and "Glyphs cannot be deleted" in r.stderr and "fvar" in font:
        # the command is not offered for a font with variations: refused as it is, no problem
        return (first, last, names), delete_through(tool, gfs, out, first, last, r), [
            "refused: " + r.stderr.strip().split(": ", 1)[-1]]
    if r.returncode != 0:
        return (first, last, names), ["FAILED: " + (r.stdout + r.stderr).strip().replace("\n", " ")[:200]], []
    problems = delete_through(tool, gfs, out, first, last, r, path, baseline)
    problems += delete_then_gfs(tool, path, out, first, last, r)
    passed, said, warnings = ots_warnings(out)
    src_passed, src_said, src_warnings = ots_warnings(path)
    if not passed and src_passed:
        problems.append("ots-sanitize: " + said.replace("\n", " | ")[:300])
    problems += ["ots-sanitize adds " + w for w in sorted(warnings - src_warnings)]
    notes = []
    try:
        found, notes = compare(path, out, first, last, baseline)
        problems += found
    except Exception as e:  # a font fontTools cannot read
        problems.append("cannot compare: %s: %s" % (type(e).__name__, e))
    told = "ots-sanitize accepts" if passed else "ots-sanitize refuses as the source"
    return (first, last, names), problems, [told] + notes


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("-j", "--jobs", type=int, default=3)
    ap.add_argument("--keep", help="folder for the saved fonts")
    ap.add_argument("--ranges", default=",".join(DEFAULT_RANGES), help="ranges, comma-separated")
    ap.add_argument("fonts", nargs="+")
    a = ap.parse_args()
    tool = roundtrip_tool()
    outdir = a.keep or tempfile.mkdtemp(prefix="delete-check-")
    os.makedirs(outdir, exist_ok=True)
    work = [(p, s) for p in a.fonts for s in a.ranges.split(",")]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        # each font saved without a deletion first: what the save alone changes is not the deletion's
        baselines = dict(zip(a.fonts, pool.map(lambda p: save_baseline(tool, p, outdir), a.fonts)))
        # and as a glyph data file, from which each range is deleted again
        gfs = dict(zip(a.fonts, pool.map(lambda p: save_gfs(tool, p, outdir), a.fonts)))
        jobs = {pool.submit(check, tool, p, s, outdir, baselines[p], gfs[p]): (p, s) for p, s in work}
        for done in concurrent.futures.as_completed(jobs):
            results[jobs[done]] = done.result()
    for p, s in work:
        (first, last, names), problems, notes = results[(p, s)]
        if first is None:
            print("%s: %s: %s" % (os.path.basename(p), s, "; ".join(notes)), flush=True)
            continue
        shown = names[0] if len(names) == 1 else "%s..%s" % (names[0], names[-1])
        print("%s: %d-%d (%s): %s" % (os.path.basename(p), first, last, shown,
                                      "; ".join(notes + (problems or ([] if refused(notes) else ["the rest kept"])))),
              flush=True)
    if not a.keep:
        for n in os.listdir(outdir):
            os.remove(os.path.join(outdir, n))
        os.rmdir(outdir)
    bad = sum(1 for _, problems, _ in results.values() if problems)
    done = sum(1 for (first, _, _), _, _ in results.values() if first is not None)
    nested = collections.Counter(s for (p, s), ((first, _, _), _, _) in results.items()
                                 if first is not None and s in ("comp2", "comp3"))
    print()
    print("%d deletions in %d fonts (%d of a composite component two levels up, %d three): %d clean, %d with problems" % (
        done, len(a.fonts), nested["comp2"], nested["comp3"], done - bad, bad))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
