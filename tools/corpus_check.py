#!/usr/bin/python3
"""Opens and saves unedited every font face under a folder and checks each result against its source.

    tools/corpus_check.py [-j JOBS] [--keep DIR] [--otf | --to-tt | --delete | --gfs | --masks] [FOLDER...]  (default FOLDER: /usr/share/fonts)
    tools/corpus_check.py ... --packages FILE ROOT...

--packages: the packages FILE lists (one a line) are unpacked under each ROOT (dpkg-deb -x DEB ROOT,
not installed), whose usr/share/fonts, usr/share/texmf and usr/share/wine are checked; the counts
name the packages. To check the same fonts again: apt-get download $(cat FILE), then dpkg-deb -x
each into ROOT.

Every face of every .ttf, .otf, .ttc and .otc file (each face of a collection on its own) is
opened and saved with zelk_roundtrip (as .otf when the face has CFF outlines, else as .ttf), and
tests/fontio/lossless_compare.py compares the result with its source: ots-sanitize warnings the
result has and the source has not, and what fontTools and hb-shape see differently. Prints one
line per face that is not clean, then the counts: faces, clean, failed to open or save, refused
(by the tool, for deletions from a variable font), refused by ots-sanitize, with added warnings
(by warning), differing (by kind of difference).

--otf saves every face with TrueType outlines as ".otf" instead (faces with CFF outlines are left
out): their outlines change kind, so the result is checked only for ots-sanitize warnings its
source lacks and for composites that no longer land where the source draws them
(tools/composite_check.py).

--to-tt converts every face with CFF outlines to TrueType curves, as Convert to TT curves does, and
saves it as ".ttf" (faces with TrueType outlines and faces of collections are left out); the
result is checked for ots-sanitize warnings its source lacks, for glyphs that no longer land where
the source draws them (within 2 units: the quadratic curves stand that close to the cubic ones)
and for glyph boxes that are not the box of their points.

--delete deletes the middle glyph (number numGlyphs // 2) of every face, as Delete glyphs does
(zelk_roundtrip IN OUT --delete N-N), and saves it in its own format (faces of collections are
left out: the tool opens their first face only); the result is checked for ots-sanitize warnings
its source lacks, for tables of the source it lacks that the save's notice does not name, for
vertical metrics (vhea, vmtx) left out or not those of the source less the deleted glyph, and for
glyph boxes of a .ttf that are not the box of their points (where the source's are); the counts
give the faces that kept their vertical metrics. A variable font the tool refuses to delete from
is counted as refused, not as failed.

--gfs saves every face as a glyph data file (the whole font), opens that file and saves it in the
face's own format, and compares the result with the face saved directly: the file must open
without a notice of mended glyph records, and every glyph must be drawn exactly where the direct
save draws it (tools/composite_check.py --limit 0, which places each glyph as FreeType and HarfBuzz
do: a TrueType glyph by its glyf header's xMin less its lsb, so a box or an lsb that changed on the
way shows; its check of a CFF glyph's lsb against its curves, a matter of the save, is left to the
default road); the result is checked for ots-sanitize warnings its source lacks too. The counts give
the faces whose glyph data file told of mended records. The glyph names and cmap subtables are
compared with the direct save's on this road.

--masks saves every face with CFF outlines unedited as ".otf" (faces with TrueType outlines are left
out) and compares only its hint masks and counter masks with the source's
(tests/fontio/cff_masks_compare.py): each glyph's sequence of movetos, masks (with their bits) and
flexes must be the source's; and its stems (tests/fontio/cff_stems_compare.py): each edge within
half a unit of the source's. The counts give the glyphs and the masks of the sources and of the
saved fonts, and the glyphs whose sequence differs.

On every road but --masks the glyph names (post table or CFF charset) and every cmap subtable are
compared too (lossless_compare.py --names-cmaps): each (platform, encoding, format) subtable of the
source is kept and each of its entries maps to the glyph of the same name; after a deletion the
names are the source's less the deleted one, and the deleted glyph's entries are gone.
On the default, --delete and --gfs roads the codes every cmap subtable maps (glyph 0 aside) are
counted too, in the source and in the saved font: a subtable the saved font keeps that maps fewer
codes is a problem, and the counts give the codes of all subtables and the faces with such a one.

Faces saved as ".ttf" are also checked by tools/composite_check.py in the first mode: every glyph
drawn where the source draws it, every glyph box the box of its points.

ZELK_ROUNDTRIP names the tool (default: build-rel, else build-test of this tree). --keep DIR keeps
the saved fonts there. Exits 1 when some face is not clean. A tool for checking by hand, not a test.
"""

import argparse
import collections
import concurrent.futures
import os
import re
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COMPARE = os.path.join(HERE, "tests", "fontio", "lossless_compare.py")
COMPOSITES = os.path.join(HERE, "tools", "composite_check.py")
CURVES = os.path.join(HERE, "tools", "curve_distance_check.py")
MASKS = os.path.join(HERE, "tests", "fontio", "cff_masks_compare.py")
STEMS = os.path.join(HERE, "tests", "fontio", "cff_stems_compare.py")
EXTENSIONS = (".ttf", ".otf", ".ttc", ".otc")


def roundtrip_tool():
    tool = os.environ.get("ZELK_ROUNDTRIP")
    if tool:
        return tool
    for build in ("build-rel", "build-test"):
        path = os.path.join(HERE, build, "bench", "zelk_roundtrip")
        if os.access(path, os.X_OK):
            return path
    sys.exit("zelk_roundtrip not built")


def faces(path):
    """(face index from 0, whether it is a collection, whether the face has CFF outlines) per face."""
    with open(path, "rb") as f:
        head = f.read(12)
        if head[:4] != b"ttcf" or len(head) < 12:
            return [(0, False, head[:4] == b"OTTO")]
        count = struct.unpack(">I", head[8:12])[0]
        table = f.read(4 * count)
        if len(table) < 4 * count:
            return [(0, True, False)]  # a collection cut short: its first face fails to open
        offsets = struct.unpack(">%dI" % count, table)
        out = []
        for k, offset in enumerate(offsets):
            f.seek(offset)
            out.append((k, True, f.read(4) == b"OTTO"))
        return out


def ots_warnings(path, face=0):
    """Whether ots-sanitize passes one face, what it said, and its warnings with numbers blanked."""
    with tempfile.TemporaryDirectory() as d:
        r = subprocess.run(["ots-sanitize", path, os.path.join(d, "x"), str(face)], capture_output=True, text=True)
    warnings = {re.sub(r"\d+", "N", l) for l in r.stderr.splitlines() if l.startswith("WARNING")}
    return r.returncode == 0, (r.stdout + r.stderr).strip(), warnings


def check_ots(path, face, out):
    """ots-sanitize on a saved face: a refusal its source does not share, warnings it adds."""
    problems = []
    passed, said, warnings = ots_warnings(out)
    src_passed, src_said, src_warnings = ots_warnings(path, face)
    # a refusal counts unless the source is refused for the same reasons
    if not passed and (src_passed or re.sub(r"\d+", "N", said) != re.sub(r"\d+", "N", src_said)):
        problems.append("ots-sanitize: " + said.replace("\n", " | ")[:300])
    return problems + ["ots-sanitize adds " + w for w in sorted(warnings - src_warnings)]


def check_converted(path, face, out, converted):
    """The problems of a face whose outlines changed kind: ots-sanitize, glyphs that moved, boxes."""
    return check_ots(path, face, out) + drawn_apart(path, face, out, converted)


def drawn_apart(path, face, out, converted=False):
    """What tools/composite_check.py finds: glyphs that moved or changed shape, lsb and boxes off."""
    c = subprocess.run([sys.executable, COMPOSITES, "%s#%d" % (path, face), out] + (["--converted", "--limit", "2"] if converted else []),
                       capture_output=True, text=True)
    if c.returncode not in (0, 1):
        return ["COMPARER FAILED: " + (c.stderr.strip().splitlines() or [""])[-1][:200]]
    return [l for l in c.stdout.splitlines() if l.strip() and c.returncode == 1]


# What the deletions kept, by face: {face: set of notes}, notes "vertical metrics kept" (the
# source had vhea and vmtx and so has the result).
DELETION_NOTES = {}


def named_tables(said):
    """The tables a save's notice names: the tags after "NOTE: These tables will be lost: "."""
    tags = set()
    for line in said.splitlines():
        if "These tables will be lost: " in line:
            tags.update(t.strip() for t in line.split("These tables will be lost: ", 1)[1].split(","))
    return tags


def check_deletion(path, face, out, deleted, said):
    """What a deletion of glyph `deleted` must keep beyond ots-sanitize, names and cmaps: every table
    of the source the result lacks is named by the save's notice; vhea and vmtx are kept, each glyph
    with its own entry of the source's vmtx; every glyph box of a .ttf is the box of its points,
    unless the source's is not either."""
    import copy
    from fontTools.ttLib import TTFont
    problems = []
    src, res = TTFont(path, fontNumber=face, lazy=True), TTFont(out, lazy=True)
    # (tags compared without their trailing spaces, as the notice writes them)
    lost = sorted(set(t.strip() for t in src.keys() if t != "GlyphOrder") - set(t.strip() for t in res.keys())
                  - named_tables(said))
    if lost:
        problems.append("tables left out unnamed: " + ", ".join(lost))
    order = src.getGlyphOrder()
    kept = order[:deleted] + order[deleted + 1:]
    if "vhea" in src and "vmtx" in src:
        if "vhea" not in res or "vmtx" not in res:
            problems.append("vertical metrics left out")
        else:
            DELETION_NOTES.setdefault(out, set()).add("vertical metrics kept")
            want = [src["vmtx"][n] for n in kept]
            got = [res["vmtx"][n] for n in res.getGlyphOrder()]
            wrong = [n for n, a, b in zip(kept, want, got) if a != b]
            if len(want) != len(got) or wrong:
                problems.append("vertical metrics differ from the source's less the deleted glyph, e.g. %s" % wrong[:3])
    if "glyf" in res and "glyf" in src:
        def off(font, name):
            g = font["glyf"][name]
            if g.numberOfContours == 0:
                return False
            c = copy.deepcopy(g)
            try:
                c.recalcBounds(font["glyf"])
            except (IndexError, KeyError):  # a component matched by points fontTools cannot place
                return False
            return (g.xMin, g.yMin, g.xMax, g.yMax) != (c.xMin, c.yMin, c.xMax, c.yMax)
        # each saved glyph against the source glyph it was (names made from glyph numbers move)
        boxes = [n for n, was in zip(res.getGlyphOrder(), kept) if off(res, n) and not off(src, was)]
        if boxes:
            problems.append("%d glyph boxes not the box of their points, e.g. %s" % (len(boxes), ", ".join(boxes[:3])))
    return problems


# face -> (glyphs compared, farther than 1 unit, farther than 2 units, greatest distance, the glyph
# lines of those farther than 2) of the faces converted to TrueType curves
STRAYING = {}


def curves_apart(path, face, out, name):
    """What tools/curve_distance_check.py finds: glyphs whose curves stray more than 2 units."""
    c = subprocess.run([sys.executable, CURVES, "%s#%d" % (path, face), out], capture_output=True, text=True)
    lines = c.stdout.splitlines()
    m = re.match(r"(\d+) glyphs compared, (\d+) farther than 1 unit, (\d+) farther than \S+ units, greatest distance (\S+)",
                 lines[-1] if lines else "")
    if c.returncode not in (0, 1) or not m:
        return ["COMPARER FAILED: " + ((c.stdout + c.stderr).strip().splitlines() or [""])[-1][:200]]
    STRAYING[name] = (int(m.group(1)), int(m.group(2)), int(m.group(3)), float(m.group(4)), lines[:-1])
    return ["curves: %s glyphs farther than 2 units from the source's" % m.group(3)] if int(m.group(3)) else []


def compare(source, out, *options):
    """What lossless_compare.py finds: [] when it says OK."""
    c = subprocess.run([sys.executable, COMPARE] + list(options) + [source, out], capture_output=True, text=True)
    lines = [l for l in c.stdout.splitlines() if l.strip()]
    if c.returncode != 0:
        return ["COMPARER FAILED: " + c.stderr.strip().splitlines()[-1][:200] if c.stderr.strip() else "COMPARER FAILED"]
    return [] if lines == ["OK"] else lines


def glyph_count(path, face):
    """The face's glyph count (maxp) and whether it is a variable font (fvar); the count is None,
    with why, when the face's directory lists no maxp table or the file ends before its count."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        start = struct.unpack(">I", data[12 + 4 * face:16 + 4 * face])[0] if data[:4] == b"ttcf" else 0
        tables = {data[start + 12 + 16 * k:start + 16 + 16 * k]: struct.unpack(">I", data[start + 20 + 16 * k:start + 24 + 16 * k])[0]
                  for k in range(struct.unpack(">H", data[start + 4:start + 6])[0])}
    except struct.error:
        return None, "its table directory is cut short", False
    if not tables:
        return None, "it holds no font tables", False
    if b"maxp" not in tables:
        return None, "it has no maxp table", b"fvar" in tables
    count = data[tables[b"maxp"] + 4:tables[b"maxp"] + 6]
    if len(count) < 2:
        return None, "its maxp table lies past the end of the file", b"fvar" in tables
    return struct.unpack(">H", count)[0], "", b"fvar" in tables


# The faces whose glyph data file told of mended glyph records when it was opened (--gfs).
MENDED = set()


def check_gfs(tool, path, face, collection, cff, outdir, base):
    """The face saved as a glyph data file, that file opened and saved in the face's own format, against
    the face saved directly: a notice of mended records, glyphs not drawn exactly alike, ots-sanitize."""
    ext = ".otf" if cff else ".ttf"
    gfs, direct, through = (os.path.join(outdir, base + t) for t in (".gfs", "-direct" + ext, "-gfs" + ext))
    face_arg = [str(face)] if collection else []
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    said = ""
    for args in ([tool, path, direct] + face_arg, [tool, path, gfs] + face_arg, [tool, gfs, through]):
        try:
            r = subprocess.run(args, capture_output=True, text=True, env=env, timeout=1800)
        except subprocess.TimeoutExpired:
            return ["FAILED: no result after 30 minutes: " + " ".join(args[1:])]
        if r.returncode != 0:
            return ["FAILED: %s: %s" % (os.path.basename(args[2]), (r.stdout + r.stderr).strip().replace("\n", " ")[:200])]
        said = r.stdout + r.stderr
    problems = []
    m = re.search(r"The glyph records? of glyphs? [^(]*", said)
    if m:
        MENDED.add(path + ("#%d" % face if collection else ""))
        problems.append("the glyph data file told of mended records: " + m.group(0).strip()[:120])
    # (a CFF glyph's lsb against its curves' extremes is a matter of the save, not of the road: the
    # default road checks it within a unit; here only where the glyphs are drawn is compared)
    c = subprocess.run([sys.executable, COMPOSITES, "--limit", "0", direct, through], capture_output=True, text=True)
    lines = [l for l in c.stdout.splitlines() if not re.search(r": lsb -?\d+, outline from x = ", l)]
    counts = re.match(r"(\d+) glyphs compared, (\d+) moved, (\d+) reshaped, \d+ lsb off, (\d+) box off$", lines[-1] if lines else "")
    if c.returncode not in (0, 1) or not counts:
        problems.append("COMPARER FAILED: " + ((c.stdout + c.stderr).strip().splitlines() or [""])[-1][:200])
    elif len(lines) > 1:
        problems += ["through the glyph data file: " + l for l in lines[:-1][:5]]
        problems.append("through the glyph data file: %s glyphs compared, %s moved, %s reshaped, %s box off" % counts.groups())
    # the glyph names and cmap subtables, against the direct save too
    return (check_ots(path, face, through) + problems + compare(direct, through, "--names-cmaps")
            + count_codes(path + ("#%d" % face if collection else ""), path, face, through))


# face -> (glyphs, masks in the source, masks saved, glyphs differing, accented glyphs left out) of
# the faces whose masks were compared (--masks)
MASKCOUNTS = {}


def masks_apart(source, out):
    """What tests/fontio/cff_masks_compare.py finds: glyphs whose masks, movetos or flexes differ."""
    c = subprocess.run([sys.executable, MASKS, source, out], capture_output=True, text=True)
    lines = c.stdout.splitlines()
    m = re.match(r"(\d+) glyphs, (\d+) masks in the source, (\d+) in the saved font, (\d+) glyphs differ, (\d+) accented",
                 lines[-1] if lines else "")
    if c.returncode not in (0, 1) or not m:
        return ["COMPARER FAILED: " + ((c.stdout + c.stderr).strip().splitlines() or [""])[-1][:200]]
    MASKCOUNTS[source] = tuple(int(v) for v in m.groups())
    if not int(m.group(4)):
        return []
    return ["masks: %s glyphs differ (%s masks saved of %s), e.g. %s" % (m.group(4), m.group(3), m.group(2), lines[0][:160])]


def stems_apart(source, out):
    """What tests/fontio/cff_stems_compare.py finds: glyphs whose stem edges moved by more than half a
    unit."""
    c = subprocess.run([sys.executable, STEMS, source, out], capture_output=True, text=True)
    lines = c.stdout.splitlines()
    m = re.match(r"(\d+) glyphs, (\d+) stems in the source, (\d+) in the saved font, (\d+) with a fractional edge, "
                 r"(\d+) glyphs differ", lines[-1] if lines else "")
    if c.returncode not in (0, 1) or not m:
        return ["COMPARER FAILED: " + ((c.stdout + c.stderr).strip().splitlines() or [""])[-1][:200]]
    if not int(m.group(5)):
        return []
    return ["stems: %s glyphs differ (%s stems saved of %s), e.g. %s" % (m.group(5), m.group(3), m.group(2), lines[0][:160])]


# face -> (codes its cmap subtables map, the saved font's, [subtables that map fewer]) of the faces
# saved on the default, --delete and --gfs roads
CODECOUNTS = {}


def count_codes(name, source, face, out, deleted=None):
    """Counts the codes every cmap subtable maps to a glyph other than glyph 0, by (platform,
    encoding), in the source (less the deleted glyph's) and in the saved font; a subtable the saved
    font keeps that maps fewer is a problem, which the save's notice must name."""
    from fontTools.ttLib import TTFont

    def counts(font, gone):
        order = font.getGlyphOrder()
        skip = {order[0]} | ({order[gone]} if gone is not None and gone < len(order) else set())
        return {(t.platformID, t.platEncID): sum(1 for g in t.cmap.values() if g not in skip)
                for t in font["cmap"].tables if t.format != 14}
    try:
        s = counts(TTFont(source, fontNumber=face, lazy=True), deleted)
        o = counts(TTFont(out, lazy=True), None)
    except Exception as e:  # noqa: BLE001 (what fontTools cannot read the comparers report)
        return ["COMPARER FAILED: counting codes: %s" % str(e)[:120]]
    short = ["%r maps %d codes where the source maps %d" % (k, o[k], n) for k, n in sorted(s.items())
             if k in o and o[k] < n]
    CODECOUNTS[name] = (sum(s.values()), sum(o.values()), short)
    return ["cmap subtable " + x for x in short]


def check(tool, path, face, collection, cff, outdir, mode="same"):
    """The problems of one face: [] when clean."""
    base = "%s%s" % (os.path.basename(path).rsplit(".", 1)[0], "-%d" % face if collection else "")
    if mode == "gfs":
        return check_gfs(tool, path, face, collection, cff, outdir, base)
    otf = mode == "otf"
    out = os.path.join(outdir, base + (".otf" if (cff and mode in ("same", "delete", "masks")) or otf else ".ttf"))
    args = [tool, path, out] + ([str(face)] if collection else []) + (["--to-tt"] if mode == "tt" else [])
    deleted, variable = None, False
    if mode == "delete":
        count, why, variable = glyph_count(path, face)
        if count is None:
            # failed, as opening it on the other roads fails
            return ["FAILED: the glyph count is unknown: " + why]
        deleted = count // 2
        if deleted < 3:
            return ["FAILED: too few glyphs (%d) to delete the middle one" % count]
        args += ["--delete", "%d-%d" % (deleted, deleted)]
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    try:
        r = subprocess.run(args, capture_output=True, text=True, env=env, timeout=1800)
    except subprocess.TimeoutExpired:
        return ["FAILED: no result after 30 minutes"]
    said = (r.stdout + r.stderr).strip().replace("\n", " ")[:200]
    if r.returncode != 0:
        return [("REFUSED: " if variable and mode == "delete" else "FAILED: ") + said]
    # a variable font whose glyph is deleted without a word: what it comes to is checked too
    unrefused = ["deleted from a variable font without a refusal"] if mode == "delete" and variable else []
    source = path + ("#%d" % face if collection else "")
    if mode == "masks":
        return masks_apart(source, out) + stems_apart(source, out)
    names = compare(source, out, "--names-cmaps", *(["--deleted", str(deleted)] if deleted is not None else []))
    if mode in ("same", "delete"):
        names += count_codes(source, path, face, out, deleted)
    if mode == "delete":
        return unrefused + check_ots(path, face, out) + names + check_deletion(path, face, out, deleted, r.stdout + r.stderr)
    if mode != "same":
        return (check_converted(path, face, out, mode == "tt") + names
                + (curves_apart(path, face, out, source) if mode == "tt" else []))
    return compare(source, out) + names + ([] if cff else drawn_apart(path, face, out))


def kind(problem):
    """The problem with its numbers and quoted samples left out, to count alike problems together."""
    p = re.sub(r"(e\.g\.|for) .*$", "", problem)
    p = re.sub(r"'[^']*'|\"[^\"]*\"", "'…'", p)
    # a cmap subtable keeps its platform, encoding and format
    keys = re.findall(r"\(\d+, \d+(?:, \d+)?\)", p)
    p = re.sub(r"-?\d+(\.\d+)?", "N", re.sub(r"\(\d+, \d+(?:, \d+)?\)", "@", p)).strip()
    for k in keys:
        p = p.replace("@", k, 1)
    return p


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("-j", "--jobs", type=int, default=3)
    ap.add_argument("--keep", help="folder for the saved fonts")
    modes = ap.add_mutually_exclusive_group()
    modes.add_argument("--otf", action="store_true", help="save TrueType faces as .otf (CFF faces are left out)")
    modes.add_argument("--to-tt", action="store_true",
                       help="convert CFF faces to TrueType curves and save them as .ttf (TrueType faces are left out)")
    modes.add_argument("--delete", action="store_true",
                       help="delete the middle glyph of every face and save it in its own format (collections are left out)")
    modes.add_argument("--gfs", action="store_true",
                       help="save every face as a glyph data file, open it, save it in the face's own format and compare "
                            "it with the face saved directly, drawn glyph by glyph")
    modes.add_argument("--masks", action="store_true",
                       help="save CFF faces unedited as .otf and compare only their hint masks and counter masks (TrueType "
                            "faces are left out)")
    ap.add_argument("--packages", metavar="FILE", help="the folders are package roots: check the fonts of the packages FILE lists")
    ap.add_argument("folders", nargs="*", default=["/usr/share/fonts"])
    a = ap.parse_args()
    if a.packages:
        a.folders = [os.path.join(root, "usr", "share", d) for root in a.folders for d in ("fonts", "texmf", "wine")]
    tool = roundtrip_tool()
    paths = sorted(os.path.join(d, n) for folder in a.folders for d, _, names in os.walk(folder)
                   for n in names if n.lower().endswith(EXTENSIONS) and not os.path.islink(os.path.join(d, n)))
    work = [(p,) + f for p in paths for f in faces(p)]
    mode = "otf" if a.otf else "tt" if a.to_tt else "delete" if a.delete else "gfs" if a.gfs else "masks" if a.masks else "same"
    if mode == "masks":
        work = [w for w in work if w[3]]
    elif mode in ("otf", "tt"):
        work = [w for w in work if w[3] == (mode == "tt") and not (mode == "tt" and w[2])]
    elif mode == "delete":
        work = [w for w in work if not w[2]]
    outdir = a.keep or tempfile.mkdtemp(prefix="corpus-")
    os.makedirs(outdir, exist_ok=True)
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        jobs = {pool.submit(check, tool, p, k, coll, cff, outdir, mode): (p, k, coll) for p, k, coll, cff in work}
        for done in concurrent.futures.as_completed(jobs):
            p, k, coll = jobs[done]
            name = p + ("#%d" % k if coll else "")
            results[name] = done.result()
            if results[name]:
                print("%s: %s" % (name, " | ".join(results[name])), flush=True)
    if not a.keep:
        for n in os.listdir(outdir):
            os.remove(os.path.join(outdir, n))
        os.rmdir(outdir)

    failed = [n for n, r in results.items() if r and r[0].startswith(("FAILED", "COMPARER FAILED"))]
    refused_by_tool = [n for n, r in results.items() if r and r[0].startswith("REFUSED: ")]
    refused = [n for n, r in results.items() if any(l.startswith("ots-sanitize: ") for l in r)]
    warned = collections.Counter()
    differ = collections.Counter()
    warned_faces, differ_faces = set(), set()
    for n, r in results.items():
        if n in failed or n in refused_by_tool:
            continue
        for l in r:
            if l.startswith("ots-sanitize adds "):
                warned[kind(l[len("ots-sanitize adds "):])] += 1
                warned_faces.add(n)
            elif not l.startswith("ots-sanitize: "):
                differ[kind(l)] += 1
                differ_faces.add(n)
    clean = sum(1 for r in results.values() if not r)
    print()
    if a.packages:
        with open(a.packages) as f:
            packages = [l.strip() for l in f if l.strip()]
        print("%d packages (%s): %s" % (len(packages), a.packages, " ".join(packages)))
    print("%d faces in %d files%s: %d clean, %d failed to open or save, %d refused by the tool, %d refused by "
          "ots-sanitize, %d with warnings their source lacks, %d differing" %
          (len(results), len(paths), {"otf": " (TrueType faces saved as .otf)", "tt": " (CFF faces converted to TrueType curves)",
                                      "delete": " (the middle glyph deleted)",
                                      "gfs": " (through a glyph data file, against the direct save)",
                                      "masks": " (CFF faces, hint masks and counter masks compared)"}.get(mode, ""),
           clean, len(failed), len(refused_by_tool), len(refused), len(warned_faces), len(differ_faces)))
    if mode == "delete":
        vertical = sum(1 for notes in DELETION_NOTES.values() if "vertical metrics kept" in notes)
        print("%d faces kept their vertical metrics (vhea, vmtx) after the deletion; %d left out tables "
              "the save did not name; %d with glyph boxes not the box of their points" %
              (vertical, sum(1 for r in results.values() if any(l.startswith("tables left out unnamed") for l in r)),
               sum(1 for r in results.values() if any("glyph boxes not the box" in l for l in r))))
    if mode == "gfs":
        print("%d faces whose glyph data file told of mended glyph records" % len(MENDED))
    for title, counts in (("added ots-sanitize warnings", warned), ("differences", differ)):
        if counts:
            print("%s (faces):" % title)
            for k, v in counts.most_common():
                print("  %4d  %s" % (v, k))
    if CODECOUNTS:
        v = list(CODECOUNTS.values())
        print("codes mapped by every cmap subtable of %d faces: %d in the sources, %d in the saved fonts; %d faces "
              "with a subtable that maps fewer" % (len(v), sum(x[0] for x in v), sum(x[1] for x in v),
                                                   sum(1 for x in v if x[2])))
    if MASKCOUNTS:
        v = list(MASKCOUNTS.values())
        print("hint masks and counter masks of %d glyphs in %d faces: %d in the sources, %d in the saved fonts; %d glyphs "
              "differ (in %d faces); %d glyphs drawn as accented characters left out" %
              (sum(x[0] for x in v), len(v), sum(x[1] for x in v), sum(x[2] for x in v), sum(x[3] for x in v),
               sum(1 for x in v if x[3]), sum(x[4] for x in v)))
    if STRAYING:
        v = list(STRAYING.values())
        print("curves of %d glyphs in %d faces: %d farther than 1 unit from the source's (in %d faces), %d farther than "
              "2 units (in %d faces), greatest distance %.2f" %
              (sum(x[0] for x in v), len(v), sum(x[1] for x in v), sum(1 for x in v if x[1]), sum(x[2] for x in v),
               sum(1 for x in v if x[2]), max(x[3] for x in v)))
        far = sorted(((float(re.search(r": (\S+) units apart", l).group(1)), n, l) for n, x in STRAYING.items() for l in x[4]
                      if re.search(r": (\S+) units apart", l)), reverse=True)
        for d, n, l in far[:10]:
            print("  %s %s" % (os.path.basename(n), l))
    sys.exit(0 if clean + len(refused_by_tool) == len(results) else 1)


if __name__ == "__main__":
    main()
