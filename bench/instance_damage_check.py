"""Checks instances of damaged variable fonts: every font is changed in one byte of its glyf or gvar
table at a time (COUNT changes a font, the bytes and values drawn with a fixed seed), and named
instance 1 of it is written (zelk_roundtrip IN OUT.gfs --instance 1) and saved as .ttf. Neither
step may crash or let the sanitizers report (exit 0, or 1 with a reason); every instance written
from a font ots-sanitize passes must pass it too.

Then the gvar data offsets of every font are damaged, one glyph at a time (the glyphs in the middle
of those with data): an offset into the next glyph's data, an offset two bytes before the glyph's
data (its data and the glyph's before it overlap), and an offset past the table. The font must stay
variable, naming the glyphs that lost their variations: opening it and writing its last named
instance (or, without named instances, the whole font as a glyph data file) exits 0 and names a glyph ("Glyph '...' (N)"), and a .ttf save exits 0 and lists every
named instance and every glyph with variations the input had but those named. A save that exits 0
without a word while its output lists fewer named instances or glyphs with variations is a failure.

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


def gvar_offsets(data, where):
    """(long offsets, glyph count, offsets in bytes from the glyph data) of the font's gvar."""
    off, _ = where["gvar"]
    count, flags = struct.unpack(">HH", data[off + 12:off + 16])
    wide = flags & 1
    size = 4 if wide else 2
    raw = data[off + 20:off + 20 + size * (count + 1)]
    offsets = [v * (1 if wide else 2) for v in struct.unpack(">%d%s" % (count + 1, "L" if wide else "H"), raw)]
    return wide, count, offsets


def with_offset(data, where, glyph, value):
    """The font with gvar data offset `glyph` set to `value` bytes (halved for short offsets)."""
    off, _ = where["gvar"]
    wide, _, _ = gvar_offsets(data, where)
    out = bytearray(data)
    at = off + 20 + (4 if wide else 2) * glyph
    out[at:at + (4 if wide else 2)] = struct.pack(">L", value) if wide else struct.pack(">H", min(value // 2, 0xFFFF))
    return bytes(out)


def variation_counts(data):
    """(named instances of fvar, glyphs with gvar data) of a font's bytes; (0, 0) without them."""
    where = tables(data)
    if "fvar" not in where or "gvar" not in where:
        return 0, 0
    off, _ = where["fvar"]
    instances = struct.unpack(">H", data[off + 12:off + 14])[0]
    _, count, offsets = gvar_offsets(data, where)
    glyphs = sum(1 for g in range(count) if offsets[g + 1] > offsets[g])
    return instances, glyphs


damage_totals = {"damaged offsets": 0, "kept variable": 0}
with tempfile.TemporaryDirectory() as tmp:
    for font in fonts:
        data = open(font, "rb").read()
        where = tables(data)
        if "gvar" not in where:
            continue
        instances, var_glyphs = variation_counts(data)
        _, count, offsets = gvar_offsets(data, where)
        with_data = [g for g in range(1, count - 1) if offsets[g - 1] < offsets[g] < offsets[g + 1] < offsets[g + 2]]
        _, length = where["gvar"]
        data_at = struct.unpack(">L", data[where["gvar"][0] + 16:where["gvar"][0] + 20])[0]
        for g in with_data[len(with_data) // 3:len(with_data) // 3 + 3]:
            for kind, value in (("an offset into the next glyph's data", offsets[g + 1] + 2),
                                ("data overlapping the glyph's before", offsets[g] - 2),
                                ("an offset past the table", length - data_at + 64)):
                damaged = with_offset(data, where, g, value)
                what = f"{os.path.basename(font)} glyph {g}: {kind}"
                src = os.path.join(tmp, "damaged.ttf")
                with open(src, "wb") as f:
                    f.write(damaged)
                damage_totals["damaged offsets"] += 1
                gfs, ttf = os.path.join(tmp, "instance.gfs"), os.path.join(tmp, "saved.ttf")
                for p in (gfs, ttf):
                    if os.path.exists(p):
                        os.remove(p)
                # (a font without named instances is saved as a whole-font glyph data file instead)
                instance = ["--instance", str(instances)] if instances else []
                r = subprocess.run([tool, src, gfs, *instance], env=env, capture_output=True, text=True, timeout=300)
                if r.returncode != 0:
                    failures.append(f"{what}: {' '.join(instance) or '.gfs'} exits {r.returncode}: "
                                    f"{r.stderr.strip()[-300:]}")
                    continue
                if "Glyph '" not in r.stderr or "variations could not be read" not in r.stderr:
                    failures.append(f"{what}: no glyph named on opening: {r.stderr.strip()[-300:]}")
                r = subprocess.run([tool, src, ttf], env=env, capture_output=True, text=True, timeout=300)
                if r.returncode != 0:
                    failures.append(f"{what}: the save exits {r.returncode}: {r.stderr.strip()[-300:]}")
                    continue
                named = r.stderr.count("Glyph '")
                out_instances, out_glyphs = variation_counts(open(ttf, "rb").read())
                if out_instances < instances or out_glyphs < var_glyphs - named:
                    failures.append(f"{what}: the saved font lists {out_instances} named instances and "
                                    f"{out_glyphs} glyphs with variations of {instances} and {var_glyphs}, "
                                    f"{named} glyphs named: {r.stderr.strip()[-300:]}")
                    continue
                damage_totals["kept variable"] += 1

print(", ".join("%s %d" % kv for kv in totals.items()))
print(", ".join("%s %d" % kv for kv in damage_totals.items()))
for f in failures[:30]:
    print(f)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
