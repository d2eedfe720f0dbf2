"""Compares the layout of a font saved by the program with the same base font compiled by
fontTools feaLib from a feature file: hb-shape output over a word list must be identical; the
saved font must pass ots-sanitize and validate_layout.py. Prints "ok" or the differences.

usage: compare_shaping.py BASE SAVED TWIN.fea WORDS [HB-OPTION...]
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def shape(font, words, options):
    # Glyph ids, not names: the program may name glyphs from their characters when saving.
    r = subprocess.run(["hb-shape", font, "--no-glyph-names", "--text-file", words] + options, capture_output=True, text=True)
    if r.returncode != 0:
        return None, r.stderr
    return r.stdout.splitlines(), ""


def main():
    base, saved, twin, words = sys.argv[1:5]
    options = sys.argv[5:]
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        ref = os.path.join(tmp, "twin.ttf")
        r = subprocess.run([sys.executable, "-m", "fontTools.feaLib", "-o", ref, twin, base],
                           capture_output=True, text=True)
        if r.returncode != 0:
            print("feaLib failed: " + r.stderr)
            sys.exit(1)
        ours, err1 = shape(saved, words, options)
        theirs, err2 = shape(ref, words, options)
        if ours is None or theirs is None:
            problems.append("hb-shape failed: " + err1 + err2)
        else:
            for i, (a, b) in enumerate(zip(ours, theirs)):
                if a != b:
                    problems.append("line %d: saved %s, feaLib %s" % (i + 1, a, b))
            if len(ours) != len(theirs):
                problems.append("line counts differ")
    r = subprocess.run(["ots-sanitize", saved], capture_output=True, text=True)
    if r.returncode != 0:
        problems.append("ots-sanitize: " + (r.stdout + r.stderr).strip())
    r = subprocess.run([sys.executable, os.path.join(HERE, "validate_layout.py"), saved], capture_output=True, text=True)
    if r.returncode != 0:
        problems.append("validator: " + (r.stdout + r.stderr).strip())
    print("\n".join(problems) if problems else "ok")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
