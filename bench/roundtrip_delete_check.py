"""Checks zelk_roundtrip --delete as the Delete glyphs command deletes. A font with variations is
refused as the command is not offered for it: exit 1, the reason on standard error, the file
chosen left as it was. Deleting glyph 20 of CMAP_FONT (tests/fonts/fixtures/cmap-kept.ttf) keeps
every cmap subtable's entries of the glyphs that stay (tests/fontio/cmap_compare.py). Deleting a
composite of composites from NESTED_FONT (tests/fonts/fixtures/delete-nested.ttf) leaves every
glyph drawing what it drew (tests/fontio/delete_drawing_compare.py). Deleting the glyph of U+0000
(also mapped from control codes), in the middle of CODES_FONT (tests/fonts/fixtures/delete-codes.ttf)
and at the end of CODES_END_FONT (delete-codes-end.ttf), or their glyph of 202 codes, some in ranges
through it, keeps every other code of every subtable on its glyph. A range past the font's glyphs,
numbers past 65535 or 32 bits included, or one not written as two plain numbers, is refused
(exit 2) and nothing is written.

    roundtrip_delete_check.py TOOL VARIABLE_FONT CMAP_FONT NESTED_FONT CODES_FONT CODES_END_FONT"""

import os
import subprocess
import sys
import tempfile

tool, variable, cmap_font, nested_font, codes_font, codes_end_font = sys.argv[1:7]
fontio = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fontio")
compare = os.path.join(fontio, "cmap_compare.py")
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
failures = []

VARIABLE_REFUSAL = ("--delete 3-4: Glyphs cannot be deleted from a font with variations: its glyph variations "
                    "refer to the glyphs by their numbers.\n")


def run(*args):
    return subprocess.run([tool, *args], env=env, capture_output=True, text=True)


with tempfile.TemporaryDirectory() as tmp:
    old = os.path.join(tmp, "old.ttf")
    with open(old, "w") as f:
        f.write("the old file")
    r = run(variable, old, "--delete", "3-4")
    with open(old, "rb") as f:
        kept = f.read()
    if r.returncode != 1 or r.stderr != VARIABLE_REFUSAL or kept != b"the old file":
        failures.append(f"variable font: exit {r.returncode}, told {r.stderr!r}, file {kept[:20]!r}")

    # a range the font's glyphs do not reach, however it is written, is refused and nothing written
    # (numbers past 32 bits are not cut down to a range the font has)
    from fontTools.ttLib import TTFont
    count = len(TTFont(cmap_font).getGlyphOrder())
    for rng in ("4294967299-4294967300", "65539-65540", "3-65539", "%d-%d" % (count, count), "-3-4", "3-+4", " 3-4",
                "4-3", "3"):
        out = os.path.join(tmp, "refused.ttf")
        r = run(cmap_font, out, "--delete", rng)
        if r.returncode != 2 or os.path.exists(out) or "--delete" not in r.stderr:
            failures.append(f"--delete {rng!r}: exit {r.returncode}, told {r.stderr!r}, written {os.path.exists(out)}")

    out = os.path.join(tmp, "deleted.ttf")
    r = run(cmap_font, out, "--delete", "20-20")
    if r.returncode != 0:
        failures.append(f"cmap font: exit {r.returncode}, told {r.stderr!r}")
    else:
        report = subprocess.run([sys.executable, compare, cmap_font, out, "20", "20"], capture_output=True, text=True)
        if report.stdout != "OK\n":
            failures.append(f"cmap font: {report.stdout}{report.stderr}")

    # NULL (U+0000, U+0008, U+001D) and "many" (202 codes), in the middle and at the end
    for font, first in ((codes_font, 4), (codes_font, 7), (codes_end_font, 10), (codes_end_font, 6)):
        out = os.path.join(tmp, "codes-%d.ttf" % first)
        r = run(font, out, "--delete", "%d-%d" % (first, first))
        if r.returncode != 0:
            failures.append(f"{os.path.basename(font)} {first}: exit {r.returncode}, told {r.stderr!r}")
            continue
        report = subprocess.run([sys.executable, compare, font, out, str(first), str(first)], capture_output=True,
                                text=True)
        if report.stdout != "OK\n":
            failures.append(f"{os.path.basename(font)} {first}: {report.stdout}{report.stderr}")

    # turned (7), two levels above a square: pair and squeezed become simple, drawing it
    out = os.path.join(tmp, "nested.ttf")
    r = run(nested_font, out, "--delete", "7-7")
    if r.returncode != 0:
        failures.append(f"nested font: exit {r.returncode}, told {r.stderr!r}")
    else:
        report = subprocess.run([sys.executable, os.path.join(fontio, "delete_drawing_compare.py"), nested_font, out,
                                 "7", "7"], capture_output=True, text=True)
        want = ("composites: commamoved=comma quoteleft=commamoved quotedblleft=quoteleft+quoteleft moved=square "
                "small=square tailed=tail+moved\n")
        if report.stdout != want:
            failures.append(f"nested font: {report.stdout}{report.stderr}")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
