"""roundtrip_masks_check.py TOOL FONT...: every font (CFF outlines) opened and saved unedited as
".otf" by zelk_roundtrip keeps its hint masks and counter masks: each glyph's sequence of movetos,
masks (with their bits) and flexes, read by fontTools, is the source's
(tests/fontio/cff_masks_compare.py); and its stems: each edge within half a unit of the source's,
a whole one where it was (tests/fontio/cff_stems_compare.py). Prints the counts of each font and
the glyphs that differ; exits 1 when a save fails or a glyph differs."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "fontio"))
from cff_masks_compare import compare  # noqa: E402
from cff_stems_compare import compare as compare_stems  # noqa: E402

tool, fonts = sys.argv[1], sys.argv[2:]
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
failures = []
with tempfile.TemporaryDirectory() as tmp:
    for font in fonts:
        name = os.path.basename(font)
        out = os.path.join(tmp, name.rsplit(".", 1)[0] + ".otf")
        r = subprocess.run([tool, font, out], env=env, capture_output=True, text=True)
        if r.returncode != 0:
            failures.append("%s: not saved (exit %d): %s" % (name, r.returncode, (r.stdout + r.stderr).strip()[:200]))
            continue
        problems, (glyphs, before, after, differ, accented) = compare(font, out)
        print("%s: %d glyphs, %d masks in the source, %d saved, %d glyphs differ, %d accented left out"
              % (name, glyphs, before, after, differ, accented))
        failures += ["%s: %s" % (name, p) for p in problems[:10]]
        problems, (glyphs, before, after, fractional, differ) = compare_stems(font, out)
        print("%s: %d stems in the source, %d saved, %d with a fractional edge, %d glyphs differ"
              % (name, before, after, fractional, differ))
        failures += ["%s: stems %s" % (name, p) for p in problems[:10]]
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
