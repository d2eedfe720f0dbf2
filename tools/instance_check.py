#!/usr/bin/python3
"""instance_check.py FONT...: every named instance of each variable font, exported by the program
as a static font, against fontTools' instancer making the same instance.

For named instance N of FONT the program writes the instance's glyph data file
(zelk_roundtrip FONT N.gfs --instance N) and opens that to save N.ttf (zelk_roundtrip N.gfs
N.ttf). The instance is then checked:
- ots-sanitize passes it;
- hb-shape gives a test text and every mapped character of the instance the glyph ids and
  advances it gives the variable font with --variations at the instance's coordinates (control
  codes below U+0020 left out: the program's cmap writer maps code 0 to glyph 0 and keeps other
  control codes only in some fonts, in every save alike);
- every glyph's advance (hmtx) is within 1 unit of the one fontTools' instancer gives it
  (fonts with HVAR; without HVAR shapers read the advances from gvar's phantom points, so
  hb-shape alone judges them), or is the one hmtx and HVAR give where gvar disagrees (below);
- the control values (cvt) are within 1 unit of those fontTools' instancer gives (cvar applied at
  the instance; INSTANCE_CHECK_CVT_TOLERANCE=0 asks for the same values);
- in fonts with vertical metrics: every glyph's advance height and top side bearing (vmtx), the
  vhea values and the vertical origins of VORG are within 1 unit of fontTools' instancer's, but
  for VVAR (below) (INSTANCE_CHECK_TOLERANCE sets another bound; a composite's top side bearing
  can lie 1 unit apart, since the instancer measures it from the top of the unrounded outline),
  and hb-shape in vertical text gives every mapped character the same glyph, advance and offsets
  as on the variable font;
- every glyph drawn out (components drawn in) has the contours of fontTools' instancer's glyph,
  and its box lies within 1 unit a nesting level of that glyph's (the instancer rounds every
  component's offset, the program the outline drawn out);
- OS/2.usWeightClass, usWidthClass, the style bits of OS/2.fsSelection (0 italic, 5 bold,
  6 regular), head.macStyle (bold, italic) and post.italicAngle are those fontTools' instancer
  gives when it updates the names from STAT. Instancers older than fontTools 4.41 leave the
  weight and width classes and the italic angle as they were; the check then sets them as newer
  ones do (fontTools.varLib.set_default_weight_width_slant at the instance's coordinates). When
  the instancer cannot name the instance (no STAT value for a coordinate), the style bits are
  not compared and the line says so.
Three differences are the program's rule or the font's own, and are counted apart in a note
under the font's line instead of failing the check:
- the program marks an instance Regular (fsSelection bit 6) only at weight 400 and width 5, as
  every font it saves; fontTools' instancer marks every style it names Regular (Thin, Condensed);
- a glyph whose advance gvar's phantom points and HVAR give apart in the variable font: the
  instance takes HVAR's (hmtx and the delta, within 1 unit for the rounding of the location and
  the delta), as shapers do on the variable font, where fontTools' instancer takes gvar's; the
  same for advance heights and top side bearings that gvar and VVAR give apart;
- a vertical origin that VVAR moves: the instance's VORG moves it, as shapers do on the variable
  font, where fontTools' instancer leaves VORG as it was.

An instance the program refuses, naming a glyph that cannot be drawn out (a composite nested past
what a composite glyph can have, or more points or contours drawn out than an outline holds), is
no difference: its line gives the reason.
Environment: ZELK_ROUNDTRIP, the zelk_roundtrip tool (default build-test/bench/zelk_roundtrip);
INSTANCE_CHECK_OUT, a folder that keeps the instances (default: a temporary one).
Prints one line per font with its figures and one per difference (at most 20 a font); exits 1
when there is a difference, 2 on a usage error.
"""

import inspect
import io
import json
import logging
import math
import os
import subprocess
import sys
import tempfile

from fontTools import varLib
from fontTools.ttLib import TTFont
from fontTools.misc.fixedTools import floatToFixedToFloat
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.varLib import instancer
from fontTools.varLib.models import normalizeLocation, piecewiseLinearMap
from fontTools.varLib.varStore import VarStoreInstancer

TEXT = "The quick brown fox jumps over the lazy dog. SPHINX OF BLACK QUARTZ, JUDGE MY VOW! 0123456789 AVAWAY fi ffl (x) [y] {z}"

# How far (in units) the vertical metrics and origins, and the control values, may lie from
# fontTools' instancer's. The instancer measures a composite's top side bearing from the top of its
# unrounded outline, shapers and the program from the rounded one; the control values are the same
# sums rounded alike, but may be added in another order.
TOLERANCE = int(os.environ.get("INSTANCE_CHECK_TOLERANCE", "1"))
CVT_TOLERANCE = int(os.environ.get("INSTANCE_CHECK_CVT_TOLERANCE", "1"))

INSTANCER_SETS_CLASSES = "set_default_weight_width_slant" in inspect.getsource(instancer.instantiateVariableFont)


def shape(font, args, fields=("g", "ax")):
    r = subprocess.run(["hb-shape", font, "--output-format=json", "--no-glyph-names"] + args,
                       capture_output=True, text=True)
    if r.returncode != 0:
        return None, r.stderr.strip()
    return [tuple(g[f] for f in fields) for g in json.loads(r.stdout)], ""


def var_delta(font, tag, mapping, glyph, loc):
    """The delta that HVAR or VVAR gives glyph at loc through one of its maps (rounded as HarfBuzz
    does); None without the table or the map."""
    if tag not in font:
        return None
    table = font[tag].table
    index_map = getattr(table, mapping, None)
    if index_map is None and mapping not in ("AdvWidthMap", "AdvHeightMap"):
        return None
    axes = {a.axisTag: (a.minValue, a.defaultValue, a.maxValue) for a in font["fvar"].axes}
    norm = normalizeLocation(loc, axes)
    if "avar" in font:
        for tag, segments in font["avar"].segments.items():
            if tag in norm:
                norm[tag] = piecewiseLinearMap(norm[tag], segments)
    norm = {t: floatToFixedToFloat(v, 14) for t, v in norm.items()}
    index = index_map.mapping[glyph] if index_map else font.getGlyphID(glyph)
    delta = VarStoreInstancer(table.VarStore, font["fvar"].axes, norm)[index]
    return int(math.copysign(math.floor(abs(delta) + 0.5), delta))


def hvar_advance(font, glyph, loc):
    """Glyph's advance in the variable font at loc by hmtx and HVAR; None without HVAR."""
    delta = var_delta(font, "HVAR", "AdvWidthMap", glyph, loc)
    return None if delta is None else font["hmtx"][glyph][0] + delta


def compare_hinting_vertical(src_font, ref, got, order, got_order, loc, disagree):
    """The differences of the control values, vmtx, vhea and VORG against fontTools' instancer."""
    problems = []
    if "cvt " in ref:
        a = list(ref["cvt "].values)
        b = list(got["cvt "].values) if "cvt " in got else []
        if len(a) != len(b):
            problems.append("cvt has %d values, fontTools' instancer %d" % (len(b), len(a)))
        far = ["cvt[%d] %d, fontTools' instancer %d" % (i, y, x)
               for i, (x, y) in enumerate(zip(a, b)) if abs(x - y) > CVT_TOLERANCE]
        problems += far[:5] + (["%d more control values differ" % (len(far) - 5)] if len(far) > 5 else [])
    if "vmtx" in ref:
        if "vmtx" not in got or "vhea" not in got:
            return problems + ["no vhea or vmtx, fontTools' instancer has them"]
        far = []
        for g, name in enumerate(order[:len(got_order)]):
            (a_adv, a_tsb), (b_adv, b_tsb) = ref["vmtx"].metrics[name], got["vmtx"].metrics[got_order[g]]
            if abs(a_adv - b_adv) > TOLERANCE:
                delta = var_delta(src_font, "VVAR", "AdvHeightMap", name, loc)
                if delta is not None and abs(b_adv - src_font["vmtx"][name][0] - delta) <= 1:
                    disagree.add("%s (glyph %d, advance height)" % (name, g))
                else:
                    far.append("glyph %d (%s): advance height %d, fontTools' instancer %d" % (g, name, b_adv, a_adv))
            if abs(a_tsb - b_tsb) > TOLERANCE:
                delta = var_delta(src_font, "VVAR", "TsbMap", name, loc)
                if delta is not None and abs(b_tsb - src_font["vmtx"][name][1] - delta) <= 1:
                    disagree.add("%s (glyph %d, top side bearing)" % (name, g))
                else:
                    far.append("glyph %d (%s): top side bearing %d, fontTools' instancer %d" % (g, name, b_tsb, a_tsb))
        problems += far[:5] + (["%d more vertical metrics differ" % (len(far) - 5)] if len(far) > 5 else [])
        if not far:  # vhea's extremes follow from vmtx: compared where vmtx agrees
            for field in ("ascent", "descent", "lineGap", "advanceHeightMax", "minTopSideBearing",
                          "minBottomSideBearing", "yMaxExtent", "caretSlopeRise", "caretSlopeRun", "caretOffset"):
                x, y = getattr(ref["vhea"], field), getattr(got["vhea"], field)
                if abs(x - y) > TOLERANCE and not disagree:
                    problems.append("vhea.%s %d, fontTools' instancer %d" % (field, y, x))
    if "VORG" in ref:
        a, b = ref["VORG"], got["VORG"] if "VORG" in got else None
        if b is None:
            return problems + ["no VORG, fontTools' instancer has one"]
        far = []
        for g, name in enumerate(order[:len(got_order)]):
            x = a.VOriginRecords.get(name, a.defaultVertOriginY)
            y = b.VOriginRecords.get(got_order[g], b.defaultVertOriginY)
            delta = var_delta(src_font, "VVAR", "VOrgMap", name, loc)
            if delta:
                if abs(y - x - delta) <= 1:
                    disagree.add("%s (glyph %d, vertical origin)" % (name, g))
                    continue
            if abs(x - y) > TOLERANCE:
                far.append("glyph %d (%s): vertical origin %d, fontTools' instancer %d" % (g, name, y, x))
        problems += far[:5] + (["%d more vertical origins differ" % (len(far) - 5)] if len(far) > 5 else [])
    return problems


def reference(source, loc):
    """fontTools' instancer's instance at loc, and whether it updated the names."""
    logging.disable(logging.WARNING)
    try:
        try:
            ref = instancer.instantiateVariableFont(TTFont(source), dict(loc), updateFontNames=True)
            named = True
        except Exception:  # no STAT value names a coordinate
            ref = instancer.instantiateVariableFont(TTFont(source), dict(loc))
            named = False
    finally:
        logging.disable(logging.NOTSET)
    if not INSTANCER_SETS_CLASSES:
        varLib.set_default_weight_width_slant(ref, loc)
    # as a font file holds it: vhea's extremes are recomputed when fontTools writes the font
    buf = io.BytesIO()
    ref.save(buf)
    buf.seek(0)
    return TTFont(buf), named


def shape_problems(source, src_font, ttf, loc):
    """The differences of hb-shape on the instance and on the variable font at loc: glyphs and
    advances of a test text and of every mapped character, and in fonts with vertical metrics the
    advances and offsets of every mapped character in vertical text."""
    problems = []
    variations = "--variations=" + ",".join("%s=%g" % (t, v) for t, v in loc.items())
    chars = sorted(c for c in src_font.getBestCmap() if c >= 0x20)
    unicodes = "--unicodes=" + ",".join("U+%04X" % c for c in chars)
    runs = [("text", ["--text=" + TEXT], ("g", "ax")),
            ("characters", ["--features=-kern", unicodes], ("g", "ax"))]
    if "vmtx" in src_font:
        runs.append(("characters in vertical text", ["--direction=ttb", "--features=-kern", unicodes],
                     ("g", "ay", "dx", "dy")))
    for what, args, fields in runs:
        a, err_a = shape(source, args + [variations], fields)
        b, err_b = shape(ttf, args, fields)
        if a is None or b is None:
            problems.append("hb-shape failed on the %s: %s" % (what, err_a or err_b))
            continue
        bad = [(i, x, y) for i, (x, y) in enumerate(zip(a, b)) if x != y]
        if len(a) != len(b):
            problems.append("hb-shape %s: %d glyphs, the variable font %d" % (what, len(b), len(a)))
        for i, x, y in bad[:5]:
            problems.append("hb-shape %s [%d]: glyph %d %s, the variable font glyph %d %s"
                            % (what, i, y[0], " ".join("%s %d" % kv for kv in zip(fields[1:], y[1:])),
                               x[0], " ".join("%s %d" % kv for kv in zip(fields[1:], x[1:]))))
        if len(bad) > 5:
            problems.append("hb-shape %s: %d more differences" % (what, len(bad) - 5))
    return problems


def drawn(font, name):
    """The glyph drawn out: its number of contours and its box (None when it has no points)."""
    glyphs = font.getGlyphSet()
    pen = DecomposingRecordingPen(glyphs)
    glyphs[name].draw(pen)
    bounds = BoundsPen(None)
    pen.replay(bounds)
    return sum(1 for op, _ in pen.value if op in ("closePath", "endPath")), bounds.bounds


def outline_problems(src_font, ref, got, order, got_order):
    """Glyphs drawn out with other contours than fontTools' instancer's, or a box further off than
    1 unit a nesting level."""
    far = []
    slack = TOLERANCE * (1 + getattr(src_font["maxp"], "maxComponentDepth", 0)) if "glyf" in src_font else TOLERANCE
    for g, name in enumerate(order[:len(got_order)]):
        (a, box_a), (b, box_b) = drawn(ref, name), drawn(got, got_order[g])
        if a != b:
            far.append("glyph %d (%s): %d contours drawn out, fontTools' instancer %d" % (g, name, b, a))
        elif (box_a is None) != (box_b is None) or (
                box_a is not None and max(abs(x - y) for x, y in zip(box_a, box_b)) > slack):
            far.append("glyph %d (%s): box %s drawn out, fontTools' instancer %s" % (g, name, box_b, box_a))
    return far[:5] + (["%d more glyphs drawn out otherwise" % (len(far) - 5)] if len(far) > 5 else [])


def check_instance(source, src_font, n, inst, tool, out):
    """The differences of named instance n (1-based) and what was compared."""
    loc = dict(inst.coordinates)
    problems, seen = [], {"named": True, "regular": False, "disagree": [], "refused": None}
    gfs, ttf = os.path.join(out, "%d.gfs" % n), os.path.join(out, "%d.ttf" % n)
    for args in ([source, gfs, "--instance", str(n)], [gfs, ttf]):
        r = subprocess.run([tool] + args, capture_output=True, text=True)
        refusal = "Could not save file: glyph #"
        if r.returncode == 1 and args[2:] and refusal in r.stderr and not os.path.exists(gfs):
            seen["refused"] = r.stderr[r.stderr.index(refusal) + len("Could not save file: "):].split("\n")[0]
            return [], seen
        if r.returncode != 0:
            return ["zelk_roundtrip %s failed: %s" % (" ".join(args[2:]) or "save", r.stderr.strip())], seen
    r = subprocess.run(["ots-sanitize", ttf], capture_output=True, text=True)
    if r.returncode != 0:
        problems.append("ots-sanitize: " + (r.stderr.strip() or r.stdout.strip()).replace("\n", "; ")[:300])
    got = TTFont(ttf)

    ref, seen["named"] = reference(source, loc)
    ref_order = ref.getGlyphOrder()
    disagree = set()
    problems += shape_problems(source, src_font, ttf, loc)

    order, got_order = ref_order, got.getGlyphOrder()
    if len(order) != len(got_order):
        problems.append("%d glyphs, fontTools' instancer %d" % (len(got_order), len(order)))
    if "HVAR" in src_font:
        far = []
        for g, name in enumerate(order[:len(got_order)]):
            a, b = ref["hmtx"].metrics[name][0], got["hmtx"].metrics[got_order[g]][0]
            hvar = hvar_advance(src_font, name, loc) if abs(a - b) > 1 else None
            if hvar is not None and abs(b - hvar) <= 1:
                disagree.add("%s (glyph %d)" % (name, g))
            elif abs(a - b) > 1:
                far.append("glyph %d (%s): advance %d, fontTools' instancer %d" % (g, name, b, a))
        problems += far[:5] + (["%d more advances differ" % (len(far) - 5)] if len(far) > 5 else [])
    problems += outline_problems(src_font, ref, got, order, got_order)
    problems += compare_hinting_vertical(src_font, ref, got, order, got_order, loc, disagree)
    seen["disagree"] = sorted(disagree)
    fields = [("OS/2.usWeightClass", lambda f: f["OS/2"].usWeightClass),
              ("OS/2.usWidthClass", lambda f: f["OS/2"].usWidthClass),
              ("post.italicAngle", lambda f: f["post"].italicAngle)]
    if seen["named"]:
        fields += [("OS/2.fsSelection bits 0/5/6", lambda f: "%#x" % (f["OS/2"].fsSelection & 0x61)),
                   ("head.macStyle bits 0/1", lambda f: f["head"].macStyle & 3)]
    seen["regular"] = False
    for name, value in fields:
        if value(got) != value(ref):
            # The program marks an instance Regular only at weight 400 and width 5, as every
            # saved font; fontTools' instancer marks every style it names Regular so.
            sel, ref_sel = got["OS/2"].fsSelection, ref["OS/2"].fsSelection
            if (name.startswith("OS/2.fsSelection") and (sel ^ ref_sel) & 0x61 == 0x40 and ref_sel & 0x40
                    and (got["OS/2"].usWeightClass, got["OS/2"].usWidthClass) != (400, 5)):
                seen["regular"] = True
                continue
            problems.append("%s %s, fontTools' instancer %s" % (name, value(got), value(ref)))
    return problems, seen


def instance_name(font, inst):
    name = font["name"].getDebugName(inst.subfamilyNameID)
    return name or "nameID %d" % inst.subfamilyNameID


def main(fonts):
    tool = os.environ.get("ZELK_ROUNDTRIP", "build-test/bench/zelk_roundtrip")
    if not fonts or not os.access(tool, os.X_OK):
        sys.stderr.write("usage: ZELK_ROUNDTRIP=path/zelk_roundtrip instance_check.py FONT...\n")
        return 2
    os.environ.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    keep = os.environ.get("INSTANCE_CHECK_OUT")
    totals = [0, 0, 0]  # fonts, instances, instances with differences
    for source in fonts:
        src_font = TTFont(source)
        instances = src_font["fvar"].instances if "fvar" in src_font else []
        base = os.path.splitext(os.path.basename(source))[0]
        bad, unnamed, regular, refused = 0, 0, 0, 0
        lines, disagree = [], {}
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(keep, base) if keep else tmp
            os.makedirs(out, exist_ok=True)
            for n, inst in enumerate(instances, 1):
                problems, seen = check_instance(source, src_font, n, inst, tool, out)
                if seen["refused"]:
                    refused += 1
                    lines.append("  %d %s: refused: %s" % (n, instance_name(src_font, inst), seen["refused"]))
                    continue
                unnamed += not seen["named"]
                regular += seen["regular"]
                for glyph in seen["disagree"]:
                    disagree[glyph] = disagree.get(glyph, 0) + 1
                if problems:
                    bad += 1
                    where = ",".join("%s=%g" % (t, v) for t, v in inst.coordinates.items())
                    lines += ["  %d %s (%s): %s" % (n, instance_name(src_font, inst), where, p) for p in problems]
        notes = []
        if unnamed:
            notes.append("%d not named by fontTools' instancer (style bits not compared)" % unnamed)
        if regular:
            notes.append("%d not marked Regular (weight other than 400 or width other than 5), "
                         "fontTools' instancer marks them Regular" % regular)
        origins = {k: v for k, v in disagree.items() if k.endswith("vertical origin)")}
        apart = {k: v for k, v in disagree.items() if k not in origins}
        if apart:
            notes.append("metrics that gvar and HVAR or VVAR give apart (the instance follows HVAR and VVAR "
                         "as shapers do, fontTools' instancer gvar): %s" % ", ".join(
                             "%s in %d instances" % kv for kv in sorted(apart.items())))
        if origins:
            notes.append("vertical origins that VVAR moves (the instance's VORG moves them as shapers do, "
                         "fontTools' instancer leaves VORG as it was): %s" % ", ".join(
                             "%s in %d instances" % kv for kv in sorted(origins.items())))
        print("%s: %d named instances, %d with differences%s%s" % (
            source, len(instances), bad, ", %d refused naming a glyph" % refused if refused else "",
            "".join("\n  note: " + n for n in notes)))
        for line in lines[:20]:
            print(line)
        if len(lines) > 20:
            print("  ... %d more" % (len(lines) - 20))
        totals[0] += 1
        totals[1] += len(instances)
        totals[2] += bad
        sys.stdout.flush()
    print("%d fonts, %d named instances, %d with differences" % tuple(totals))
    return 1 if totals[2] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
