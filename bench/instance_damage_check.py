"""Checks instances of damaged variable fonts: every font is changed in one byte of its glyf or gvar
table at a time (COUNT changes a font, the bytes and values drawn with a fixed seed), and named
instance 1 of it is written (zelk_roundtrip IN OUT.gfs --instance 1) and saved as .ttf. Neither
step may crash or let the sanitizers report (exit 0, or 1 with a reason); every instance written
from a font ots-sanitize passes must pass it too.

Arguments: the tool, then the variable fonts. Environment: INSTANCE_DAMAGE_COUNT (default 40),
INSTANCE_DAMAGE_SEED (default 87)."""

import os
import random
import struct
import subprocess
import sys
import tempfile

tool, fonts = sys.argv[1], sys.argv[2:]
count = int(os.environ.get("INSTANCE_DAMAGE_COUNT", "40"))
rng = random.Random(int(os.environ.get("INSTANCE_DAMAGE_SEED", "87")))
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:exitcode=86", UBSAN_OPTIONS="print_stacktrace=1:exitcode=87")
failures = []
totals = {"fonts": 0, "passed by ots": 0, "instances written": 0, "refused": 0}


def tables(data):
    """The (offset, length) of each table, by tag."""
    n = struct.unpack(">H", data[4:6])[0]
    out = {}
    for k in range(n):
        tag, _, off, length = struct.unpack(">4sLLL", data[12 + 16 * k:28 + 16 * k])
        out[tag.decode("latin-1")] = (off, length)
    return out


def sanitizes(path, tmp):
    return subprocess.run(["ots-sanitize", path, os.path.join(tmp, "o.ttf")], capture_output=True).returncode == 0


def run(what, *args):
    """The tool's exit code; a crash or a sanitizer's report is a failure."""
    r = subprocess.run([tool, *args], env=env, capture_output=True, text=True, timeout=300)
    if r.returncode not in (0, 1) or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        failures.append(f"{what}: exit {r.returncode}: {r.stderr.strip()[-600:]}")
        return None
    return r.returncode


with tempfile.TemporaryDirectory() as tmp:
    for font in fonts:
        data = open(font, "rb").read()
        where = tables(data)
        spans = [where[t] for t in ("glyf", "gvar") if t in where]
        for k in range(count):
            off, length = rng.choice(spans)
            at = off + rng.randrange(length)
            damaged = bytearray(data)
            damaged[at] = rng.choice([damaged[at] ^ (1 << rng.randrange(8)), 0x00, 0xFF, 0x7F, 0x80])
            what = f"{os.path.basename(font)} byte {at} = {damaged[at]:#04x}"
            src = os.path.join(tmp, "damaged.ttf")
            with open(src, "wb") as f:
                f.write(damaged)
            totals["fonts"] += 1
            clean = sanitizes(src, tmp)
            totals["passed by ots"] += clean
            gfs, ttf = os.path.join(tmp, "instance.gfs"), os.path.join(tmp, "instance.ttf")
            for p in (gfs, ttf):
                if os.path.exists(p):
                    os.remove(p)
            rc = run(what + " --instance 1", src, gfs, "--instance", "1")
            if rc != 0:
                totals["refused"] += rc == 1
                continue
            rc = run(what + " instance saved", gfs, ttf)
            if rc != 0:
                continue
            totals["instances written"] += 1
            if clean and not sanitizes(ttf, tmp):
                failures.append(f"{what}: ots-sanitize passes the font and refuses its instance")

print(", ".join("%s %d" % kv for kv in totals.items()))
for f in failures[:30]:
    print(f)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
