#!/usr/bin/python3
"""instance_tables_compare.py TOOLS SOURCE INSTANCE LOCATION: the control values and vertical
metrics of a static instance against fontTools' instancer making the same instance of the
variable font, with the checks of TOOLS/instance_check.py.

LOCATION is the instance's location as hb-shape takes it ("wght=525"). Prints "OK" or one problem
per line:
- ots-sanitize passes the instance;
- cvt is the one fontTools' instancer gives (the same rounding of the same sums);
- vmtx, vhea and VORG are within 1 unit of fontTools' instancer's (vertical origins that VVAR
  moves as shapers move them, where fontTools' instancer leaves VORG as it was);
- hb-shape gives every mapped character of the instance, in horizontal and in vertical text, the
  glyph, advances and offsets it gives the variable font at LOCATION.
"""

import subprocess
import sys

sys.path.insert(0, sys.argv[1])
import instance_check as check  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402


def main(source, instance, location):
    check.CVT_TOLERANCE = 0
    loc = {tag: float(value) for tag, value in (part.split("=") for part in location.split(","))}
    problems = []
    r = subprocess.run(["ots-sanitize", instance], capture_output=True, text=True)
    if r.returncode != 0:
        problems.append("ots-sanitize: " + (r.stderr.strip() or r.stdout.strip()).replace("\n", "; ")[:300])
    src, got = TTFont(source), TTFont(instance)
    ref, _ = check.reference(source, loc)
    problems += check.shape_problems(source, src, instance, loc)
    problems += check.compare_hinting_vertical(src, ref, got, ref.getGlyphOrder(), got.getGlyphOrder(), loc, set())
    print("\n".join(problems) if problems else "OK")


if __name__ == "__main__":
    main(*sys.argv[2:5])
