"""Checks zelk_roundtrip IN OUT.ttf --to-tt on fonts with CFF outlines: the saved font has TrueType
outlines, passes ots-sanitize, and tools/composite_check.py finds every glyph drawn where the source
draws it, with the glyf box of every glyph the box of its points, and tools/curve_distance_check.py
finds its curves within 2 units of the source's."""

import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

tool, fonts = sys.argv[1], sys.argv[2:]
here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
check = os.path.join(here, "tools", "composite_check.py")
curves = os.path.join(here, "tools", "curve_distance_check.py")
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
failures = []

with tempfile.TemporaryDirectory() as tmp:
    for font in fonts:
        out = os.path.join(tmp, os.path.basename(font) + ".ttf")
        r = subprocess.run([tool, font, out, "--to-tt"], env=env, capture_output=True, text=True)
        if r.returncode != 0:
            failures.append(f"{font}: exit {r.returncode}: {r.stderr.strip()}")
            continue
        if "glyf" not in TTFont(out):
            failures.append(f"{font}: saved without a glyf table")
        o = subprocess.run(["ots-sanitize", out, os.path.join(tmp, "ots.ttf")], capture_output=True, text=True)
        if o.returncode != 0:
            failures.append(f"{font}: ots-sanitize: {(o.stdout + o.stderr).strip()}")
        c = subprocess.run([sys.executable, check, "--converted", font, out], capture_output=True, text=True)
        if c.returncode != 0:
            failures.append(f"{font}:\n{c.stdout.strip()}")
        d = subprocess.run([sys.executable, curves, font, out], capture_output=True, text=True)
        if d.returncode != 0:
            failures.append(f"{font}: curves:\n{d.stdout.strip()}{d.stderr.strip()}")
    bad = subprocess.run([tool, fonts[0], os.path.join(tmp, "x.ttf"), "--to-tt", "extra"], env=env,
                         capture_output=True, text=True)
    if bad.returncode != 2 or "--to-tt" not in bad.stderr:
        failures.append(f"an extra argument: exit {bad.returncode}, usage not shown")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
