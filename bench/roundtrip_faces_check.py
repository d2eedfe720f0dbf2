"""Checks the faces of zelk_roundtrip on a collection: FACE counts from 0, no FACE opens the first
face, a FACE past the last one and a FACE for a single font are refused. Each saved face is
judged by fontTools against the collection's face: its full name and its glyph order. The face
count is numFonts whole: the last face of a collection of 300 opens, one past it is refused with
the true count, and a collection that lists 65,536 faces is refused naming them. With a variable
font (VARFONT), an --instance number the font does not have is refused however it is written:
past 16 bits, signed, or with letters after it; and an instance to any OUT but a glyph data file is
refused, nothing written."""

import os
import struct
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTCollection, TTFont

tool, collection = sys.argv[1], sys.argv[2]
varfont = sys.argv[3] if len(sys.argv) > 3 else None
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



def collection_of(listed, offsets):
    """The collection behind a header of its own listing `listed` faces, `offsets` of them given,
    naming its faces in turn; the tables of each face move with it."""
    data = open(collection, "rb").read()
    count = struct.unpack(">L", data[8:12])[0]
    own = [struct.unpack(">L", data[12 + 4 * k:16 + 4 * k])[0] for k in range(count)]
    header = 12 + 4 * offsets
    out = bytearray(data[:8] + struct.pack(">L", listed))
    out += b"".join(struct.pack(">L", header + own[k % count]) for k in range(offsets))
    out += data
    for d in own:
        d += header
        for i in range(struct.unpack(">H", out[d + 4:d + 6])[0]):
            at = d + 12 + 16 * i + 8
            out[at:at + 4] = struct.pack(">L", struct.unpack(">L", out[at:at + 4])[0] + header)
    return bytes(out)


with tempfile.TemporaryDirectory() as tmp:
    many = os.path.join(tmp, "many.ttc")
    open(many, "wb").write(collection_of(300, 300))
    out = os.path.join(tmp, "last.ttf")
    r = run(many, out, "299")
    if r.returncode != 0:
        failures.append(f"FACE 299 of 300: exit {r.returncode}: {r.stderr.strip()}")
    else:
        check_face(out, 299 % len(faces), "FACE 299 of 300")
    r = run(many, os.path.join(tmp, "x.ttf"), "300")
    if r.returncode != 2 or "the collection has 300 faces" not in r.stderr:
        failures.append(f"FACE 300 of 300: exit {r.returncode}, {r.stderr.strip()!r}")
    huge = os.path.join(tmp, "huge.ttc")
    open(huge, "wb").write(collection_of(65536, len(faces)))
    r = run(huge, os.path.join(tmp, "y.ttf"), "0")
    if r.returncode != 1 or "65,536 faces" not in r.stderr:
        failures.append(f"a collection of 65,536 faces: exit {r.returncode}, {r.stderr.strip()!r}")

    if varfont:
        has = len(TTFont(varfont)["fvar"].instances)
        for number in ("65545", "65537", "-65535", "2xyz", "0", str(has + 1), "+1", " 1", "99999999999"):
            out = os.path.join(tmp, "instance.gfs")
            r = run(varfont, out, "--instance", number)
            if r.returncode != 1 or f"the font has {has} named instances" not in r.stderr or os.path.exists(out):
                failures.append(f"--instance {number!r}: exit {r.returncode}, {r.stderr.strip()!r}")
        r = run(varfont, os.path.join(tmp, "last.gfs"), "--instance", str(has))
        if r.returncode != 0:
            failures.append(f"--instance {has}: exit {r.returncode}, {r.stderr.strip()!r}")
        # an instance is written as a glyph data file only: another OUT is refused, nothing written
        for name in ("instance.ttf", "instance.otf", "instance"):
            out = os.path.join(tmp, name)
            r = run(varfont, out, "--instance", "2")
            if r.returncode != 2 or "not a glyph data file" not in r.stderr or os.path.exists(out):
                failures.append(f"--instance 2 to {name}: exit {r.returncode}, {r.stderr.strip()!r}")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
