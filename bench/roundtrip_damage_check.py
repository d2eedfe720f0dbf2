"""Checks what zelk_roundtrip tells after opening and after saving fonts whose data it cannot keep
whole, as the program tells it, and that what it saves is sound: a post table one string short
(every name before its end kept), a damaged LTSH (left out of .ttf and .otf saves alike) and a
kern table in the Apple form with a class subtable (its pairs kept, the class subtable named)."""

import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

tool, fonts = sys.argv[1], sys.argv[2]
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
failures = []

POST_NOTICE = ("The font's glyph names (post table) are damaged: the table ends before the name of one glyph.\n\n"
               "The names read before the damage are kept; that glyph is named after its character or number (such "
               "as uni0122 or glyph12), and saving writes these names.\n")
LTSH_NOTICES = ("A table of the font is damaged:\nLTSH: it lists 20 glyphs where the font has 34.\n\nThe font works "
                "without it (it only spares old rasterizers some work): saving leaves it out.\n"
                "A damaged table named after opening is left out: the font works without it.\n"
                "NOTE: These tables will be lost: LTSH\n")
KERN_NOTICE = ("This kern subtable was left out: format 2 (class kerning).\nOf a kern table in the Apple form "
               "(version 1) the program keeps the horizontal pairs (format 0) only; the kerning the other subtables "
               "held is lost.\n")


def fixture(name):
    return os.path.join(fonts, "fixtures", name)


def roundtrip(name, out, told):
    """Runs the tool; the saved font when it exits 0 telling `told`, else None (a failure noted)."""
    r = subprocess.run([tool, fixture(name), out], env=env, capture_output=True, text=True)
    if r.returncode != 0 or r.stderr != told:
        failures.append(f"{name} -> {os.path.basename(out)}: exit {r.returncode}, told {r.stderr!r}")
        return None
    ots = subprocess.run(["ots-sanitize", out], capture_output=True, text=True)
    if ots.returncode != 0:
        failures.append(f"{name} -> {os.path.basename(out)}: ots-sanitize: {ots.stdout}{ots.stderr}")
    return TTFont(out)


with tempfile.TemporaryDirectory() as tmp:
    saved = roundtrip("post-short.ttf", os.path.join(tmp, "post.ttf"), POST_NOTICE)
    if saved:
        want = TTFont(os.path.join(fonts, "NotoSansLycian-Regular.ttf")).getGlyphOrder()
        got = saved.getGlyphOrder()
        if got[:-1] != want[:-1] or got[-1] != "nonbreakingspace":
            failures.append(f"post-short.ttf: names {[(a, b) for a, b in zip(want, got) if a != b][:5]}")

    for out in ("ltsh.ttf", "ltsh.otf"):
        saved = roundtrip("ltsh-damaged.ttf", os.path.join(tmp, out), LTSH_NOTICES)
        if saved and "LTSH" in saved:
            failures.append(f"ltsh-damaged.ttf -> {out}: LTSH written")

    saved = roundtrip("kern-apple-classes.ttf", os.path.join(tmp, "kern.ttf"), KERN_NOTICE)
    if saved:
        pairs = [dict(t.kernTable) for t in saved["kern"].kernTables]
        if pairs != [{("g000", "g001"): -40, ("g002", "g003"): -20}]:
            failures.append(f"kern-apple-classes.ttf: kern {pairs}")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
