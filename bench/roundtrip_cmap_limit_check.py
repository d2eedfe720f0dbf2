"""Checks that zelk_roundtrip keeps every code of a character map whose basic plane fills a format 4
subtable. Fonts are built here with fontTools: lone codes (every other code, one glyph each in
order), runs (pairs of codes on consecutive glyphs) and consecutive codes on shuffled glyphs, at,
just past and far past what one format 4 subtable can hold (its length is a 16-bit field). A source
whose map does not fit holds a format 4 subtable of what fontTools fits and a format 12 subtable of
every code, as fonts with more codes do.

Each is saved unedited as .ttf (and a CFF one as .otf), with a glyph deleted (--delete), through
a glyph data file (.gfs, then .ttf), and some as the named instance of a variable font
(--instance into a glyph data file, then .ttf). Every saved font must pass ots-sanitize, and as
fontTools reads it: every code the source mapped is mapped to the same glyph name (the deleted
glyph's codes gone), every Unicode subtable maps only those, a format 4 subtable that does not hold
them all holds every code below the first it leaves out, a format 12 subtable beside it holds them
all, and the tool says so on standard error. A map that fits gets no format 12 subtable its source
lacked, and its format 4 subtable is no longer than the one fontTools wrote.

    roundtrip_cmap_limit_check.py TOOL"""

import os
import random
import subprocess
import sys
import tempfile

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import cmap_classes
from fontTools.ttLib.tables._g_l_y_f import Glyph

tool = sys.argv[1]
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
NOTICE = "format 4 subtable"
LIMIT_LONE = 8188  # lone codes one format 4 subtable holds (16 + 8 x 8,189 bytes)
LIMIT_SHUFFLED = 32751  # consecutive codes on shuffled glyphs it holds (one glyph array)
failures = []


def lone(n):
    return {0x3000 + 2 * i: i + 1 for i in range(n)}, n + 1


def runs(pairs):
    return {0x3000 + 3 * p + k: 2 * p + k + 1 for p in range(pairs) for k in (0, 1)}, 2 * pairs + 1


def shuffled(n):
    glyphs = list(range(1, n + 1))
    random.Random(5).shuffle(glyphs)
    return {0x4E00 + i: glyphs[i] for i in range(n)}, n + 1


def subtable(fmt, platform, encoding, mapping):
    t = cmap_classes[fmt](fmt)
    t.platformID, t.platEncID, t.language = platform, encoding, 0
    t.cmap = mapping
    return t


def build(path, codes, count, cff, variable=False):
    names = [".notdef"] + ["g%05d" % g for g in range(1, count)]
    fb = FontBuilder(1000, isTTF=not cff)
    fb.setupGlyphOrder(names)
    named = {c: names[g] for c, g in codes.items()}
    fb.setupCharacterMap({0x20: names[1]})
    if cff:
        blank = T2CharString(program=["endchar"])
        fb.setupCFF("Limit", {"FullName": "Limit"}, {n: blank for n in names}, {})
    else:
        fb.setupGlyf({n: Glyph() for n in names})
    fb.setupHorizontalMetrics({n: (500, 0) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Limit", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    if variable:
        fb.setupFvar([("wght", 100, 400, 900, "Weight")], [{"location": {"wght": 700}, "stylename": "Bold"}])
        fb.setupGvar({n: [] for n in names})
    font = fb.font
    # the whole map in format 4 where fontTools fits it; else the codes it fits there and every
    # code in format 12
    cmap = font["cmap"]
    try:
        t = subtable(4, 3, 1, named)
        t.compile(font)
        cmap.tables = [t]
    except Exception:
        ordered = sorted(named)
        lo, hi = 0, len(ordered)
        while lo < hi:
            mid = (lo + hi + 1) // 2
            try:
                subtable(4, 3, 1, {c: named[c] for c in ordered[:mid]}).compile(font)
                lo = mid
            except Exception:
                hi = mid - 1
        cmap.tables = [subtable(4, 3, 1, {c: named[c] for c in ordered[:lo]}), subtable(12, 3, 10, named)]
    font.save(path)


def run(*args):
    return subprocess.run([tool, *args], env=env, capture_output=True, text=True)


def check(what, source, out, told, deleted=None):
    r = subprocess.run(["ots-sanitize", out, os.devnull], capture_output=True, text=True)
    if r.returncode != 0:
        failures.append(f"{what}: ots-sanitize refuses it: {(r.stdout + r.stderr).strip()[:200]}")
    s, o = TTFont(source), TTFont(out)
    want = {c: g for t in s["cmap"].tables if t.format == 12 or not any(u.format == 12 for u in s["cmap"].tables)
            for c, g in t.cmap.items() if g != deleted}
    unicode = [t for t in o["cmap"].tables if t.platformID in (0, 3) and t.format in (4, 12)]
    kept = {}
    for t in unicode:
        kept.update(t.cmap)
        wrong = {c: g for c, g in t.cmap.items() if want.get(c) != g}
        if wrong:
            c = sorted(wrong)[0]
            failures.append(f"{what}: ({t.platformID}, {t.platEncID}, {t.format}) maps {len(wrong)} codes wrongly, "
                            f"e.g. U+{c:04X} to {wrong[c]} where the source has {want.get(c)}")
    missing = sorted(set(want) - set(kept))
    if missing:
        failures.append(f"{what}: {len(missing)} of {len(want)} codes lost, from U+{missing[0]:04X}")
    fours = [t for t in unicode if t.format == 4]
    twelves = [t for t in unicode if t.format == 12]
    if not fours:
        failures.append(f"{what}: no format 4 subtable")
        return
    four = fours[0].cmap
    short = sorted(set(want) - set(four))
    if short:
        below = [c for c in want if c < short[0] and c not in four]
        if below:
            failures.append(f"{what}: the format 4 subtable leaves out U+{below[0]:04X} below U+{short[0]:04X}")
        if not twelves or any(t.cmap != want for t in twelves):
            failures.append(f"{what}: the format 4 subtable leaves out {len(short)} codes, and no format 12 holds them")
        if NOTICE not in told:
            failures.append(f"{what}: {len(short)} codes left out of the format 4 subtable without a word "
                            f"(told {told.strip()[:200]!r})")
    else:
        if twelves and not any(t.format == 12 for t in s["cmap"].tables):
            failures.append(f"{what}: a format 12 subtable added though the format 4 holds every code")
        if NOTICE in told:
            failures.append(f"{what}: told of codes left out though the format 4 subtable holds them all")
        source4 = [t for t in s["cmap"].tables if t.format == 4][0]
        if deleted is None and len(source4.cmap) == len(want):
            size = lambda f, t: len(t.compile(f))  # noqa: E731
            if size(o, fours[0]) > size(s, source4):
                failures.append(f"{what}: format 4 subtable of {size(o, fours[0])} bytes where fontTools "
                                f"wrote {size(s, source4)}")


cases = [
    ("lone codes (7,000)", lone(7000), True),
    ("lone codes at the limit", lone(LIMIT_LONE), False),
    ("lone codes just past the limit", lone(LIMIT_LONE + 1), True),
    ("lone codes far past the limit", lone(20000), False),
    ("runs at the limit", runs(LIMIT_LONE), False),
    ("runs far past the limit", runs(15000), False),
    ("shuffled glyphs", shuffled(20000), False),
    ("shuffled glyphs just past the limit", shuffled(LIMIT_SHUFFLED + 1), False),
]

with tempfile.TemporaryDirectory() as tmp:
    for name, (codes, count), otf_too in cases:
        for cff in (False, True) if otf_too else (False,):
            ext = ".otf" if cff else ".ttf"
            what = name + (" (CFF)" if cff else "")
            src = os.path.join(tmp, "source" + ext)
            build(src, codes, count, cff)
            out = os.path.join(tmp, "out" + ext)
            r = run(src, out)
            if r.returncode != 0:
                failures.append(f"{what}: exit {r.returncode}: {r.stderr.strip()[:200]}")
                continue
            check(what, src, out, r.stderr)
            if cff:
                continue
            # a glyph deleted: the rest keep their codes
            gone = count // 2
            r = run(src, out, "--delete", f"{gone}-{gone}")
            if r.returncode != 0:
                failures.append(f"{what}, glyph {gone} deleted: exit {r.returncode}: {r.stderr.strip()[:200]}")
            else:
                check(f"{what}, glyph {gone} deleted", src, out, r.stderr, deleted="g%05d" % gone)
            # a named instance of the font made variable
            if otf_too:
                var = os.path.join(tmp, "variable.ttf")
                build(var, codes, count, False, variable=True)
                inst = os.path.join(tmp, "instance.gfs")
                r = run(var, inst, "--instance", "1")
                r = run(inst, out) if r.returncode == 0 else r
                if r.returncode != 0:
                    failures.append(f"{what}, instance: exit {r.returncode}: {r.stderr.strip()[:200]}")
                else:
                    check(f"{what}, instance", var, out, r.stderr)
            # through a glyph data file
            gfs = os.path.join(tmp, "font.gfs")
            r = run(src, gfs)
            r2 = run(gfs, out) if r.returncode == 0 else r
            if r2.returncode != 0:
                failures.append(f"{what}, through .gfs: exit {r2.returncode}: {r2.stderr.strip()[:200]}")
            else:
                check(f"{what}, through .gfs", src, out, r2.stderr)

print("\n".join(failures) if failures else "OK")
sys.exit(1 if failures else 0)
