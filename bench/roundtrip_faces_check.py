"""Checks the faces of zelk_roundtrip on a collection: FACE counts from 0, no FACE opens the first
face, a FACE past the last one and a FACE for a single font are refused. Each saved face is
judged by fontTools against the collection's face: its full name and its glyph order."""

import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTCollection, TTFont

tool, collection = sys.argv[1], sys.argv[2]
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
faces = TTCollection(collection).fonts
failures = []


def run(*args):
    return subprocess.run([tool, *args], env=env, capture_output=True, text=True)


def check_face(out, k, how):
    saved, face = TTFont(out), faces[k]
    if (saved["name"].getDebugName(4), saved.getGlyphOrder()) != (face["name"].getDebugName(4), face.getGlyphOrder()):
        failures.append(f"{how}: saved {saved['name'].getDebugName(4)!r}, face {k} is {face['name'].getDebugName(4)!r}")


with tempfile.TemporaryDirectory() as tmp:
    for k in range(len(faces)):
        out = os.path.join(tmp, f"face{k}.ttf")
        r = run(collection, out, str(k))
        if r.returncode != 0:
            failures.append(f"FACE {k}: exit {r.returncode}: {r.stderr.strip()}")
        else:
            check_face(out, k, f"FACE {k}")
    out = os.path.join(tmp, "default.ttf")
    r = run(collection, out)
    if r.returncode != 0:
        failures.append(f"no FACE: exit {r.returncode}: {r.stderr.strip()}")
    else:
        check_face(out, 0, "no FACE")
    for args, what in (((collection, os.path.join(tmp, "x.ttf"), str(len(faces))), "FACE past the last face"),
                       ((os.path.join(tmp, "face0.ttf"), os.path.join(tmp, "y.ttf"), "0"), "FACE of a single font")):
        r = run(*args)
        if r.returncode != 2 or "FACE" not in r.stderr:
            failures.append(f"{what}: exit {r.returncode}, {r.stderr.strip()!r}")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
