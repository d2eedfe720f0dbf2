#!/usr/bin/python3
"""instance_compare.py SOURCE INSTANCE VARIATIONS WORDS: a static instance of a variable font
against the variable font itself at the instance's location.

VARIATIONS is the location as hb-shape takes it ("wght=900"); WORDS a text file, one word or
phrase a line. Prints "OK" or one problem per line (at most 30):
- ots-sanitize must accept the instance;
- it holds no variation tables (fvar, gvar, avar, cvar, HVAR, VVAR, MVAR), GDEF has no variation
  store, GSUB and GPOS have no feature variations, and no value or anchor of GPOS or caret of
  GDEF refers to a variation index device table;
- hb-shape gives the instance the same glyphs and positions for every line of WORDS as it gives
  the variable font at VARIATIONS.
"""

import subprocess
import sys

from fontTools.ttLib import TTFont

VARIATION_TABLES = ("fvar", "gvar", "avar", "cvar", "HVAR", "VVAR", "MVAR")


def shape(font, words, options):
    r = subprocess.run(["hb-shape", font, "--no-glyph-names", "--text-file", words] + options,
                       capture_output=True, text=True)
    if r.returncode != 0:
        return None, r.stderr.strip()
    return r.stdout.splitlines(), ""


def variation_devices(obj, path, seen, out):
    """Every VariationIndex device table reachable from obj (an otTables object)."""
    if id(obj) in seen or len(out) > 10:
        return
    seen.add(id(obj))
    if type(obj).__name__ == "Device" and getattr(obj, "DeltaFormat", 0) == 0x8000:
        out.append(path)
        return
    if isinstance(obj, list):
        for k, v in enumerate(obj):
            variation_devices(v, "%s[%d]" % (path, k), seen, out)
        return
    if not hasattr(obj, "__dict__") or not type(obj).__module__.startswith("fontTools.ttLib.tables.ot"):
        return
    for k, v in vars(obj).items():
        if v is not None and not isinstance(v, (int, float, str, bytes, dict)):
            variation_devices(v, path + "." + k, seen, out)


def main(source, instance, variations, words):
    problems = []
    r = subprocess.run(["ots-sanitize", instance], capture_output=True, text=True)
    if r.returncode != 0:
        problems.append("ots-sanitize: " + " | ".join((r.stdout + r.stderr).strip().splitlines()[:5]))
    f = TTFont(instance)
    for t in VARIATION_TABLES:
        if t in f:
            problems.append("the instance keeps " + t)
    if "GDEF" in f:
        gdef = f["GDEF"].table
        if gdef.Version >= 0x00010003 and getattr(gdef, "VarStore", None) is not None:
            problems.append("GDEF keeps its variation store (version %#x)" % gdef.Version)
    for t in ("GSUB", "GPOS"):
        if t in f and getattr(f[t].table, "FeatureVariations", None) is not None:
            problems.append(t + " keeps its feature variations")
    for t in ("GDEF", "GPOS"):
        if t in f:
            found = []
            variation_devices(f[t].table, t, set(), found)
            for p in found[:5]:
                problems.append("variation device table left at " + p)
    a, err_a = shape(source, words, ["--variations=" + variations])
    b, err_b = shape(instance, words, [])
    if a is None or b is None:
        problems.append("hb-shape failed: " + err_a + err_b)
    else:
        texts = open(words, encoding="utf-8").read().splitlines()
        if len(a) != len(b):
            problems.append("hb-shape gives %d lines against %d" % (len(b), len(a)))
        for k, (x, y) in enumerate(zip(a, b)):
            if x != y:
                word = texts[k] if k < len(texts) else "?"
                problems.append("%r: %s (variable font %s)" % (word, y, x))
    print("\n".join(problems[:30]) if problems else "OK")


if __name__ == "__main__":
    main(*sys.argv[1:5])
