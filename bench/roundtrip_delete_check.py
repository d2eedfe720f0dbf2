"""Checks zelk_roundtrip --delete as the Delete glyphs command deletes. A font with variations is
refused as the command is not offered for it: exit 1, the reason on standard error, the file
chosen left as it was.

    roundtrip_delete_check.py TOOL VARIABLE_FONT"""

import os
import subprocess
import sys
import tempfile

tool, variable = sys.argv[1], sys.argv[2]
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


for f in failures:
    print(f)
sys.exit(1 if failures else 0)
