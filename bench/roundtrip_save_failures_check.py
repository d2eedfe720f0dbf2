"""Checks that zelk_roundtrip says why a save could not be written, in the words of the program's
message, and that a font whose glyphs are all empty is saved. Every failure exits 1 and leaves
what was at the chosen path as it was (a FIFO or a device made in the check's folder stays one);
a save that cannot be written says so before, and instead of, the notice of the tables it would
leave out; the empty font comes back, as .ttf and .otf, as a font ots-sanitize passes and
fontTools reads with its glyphs empty and their advances kept. Opening a FIFO fails at once,
naming it, and a file whose table directory lists no table is said to hold no font tables.

Arguments: the tool, a TrueType font, a font with CFF outlines, the font whose glyphs are all
empty, a font with hdmx."""

import os
import stat
import subprocess
import sys
import tempfile

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

tool, font, cubic, empty, hdmx = sys.argv[1:6]
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
failures = []


def run(*args):
    return subprocess.run([tool, *args], env=env, capture_output=True, text=True, timeout=120)


def listing(path):
    return sorted(os.listdir(path))


with tempfile.TemporaryDirectory() as tmp:
    plain = os.path.join(tmp, "plain")
    with open(plain, "w") as f:
        f.write("not a folder")
    os.mkdir(os.path.join(tmp, "folder.ttf"))
    readonly = os.path.join(tmp, "readonly.ttf")
    with open(readonly, "w") as f:
        f.write("old")
    os.chmod(readonly, 0o444)
    fifo = os.path.join(tmp, "fifo.ttf")
    os.mkfifo(fifo)
    os.mkfifo(fifo + ".gfs")
    device = os.path.join(tmp, "null.ttf")
    try:
        os.mknod(device, stat.S_IFCHR | 0o666, os.makedev(1, 3))  # what /dev/null is, made here
    except PermissionError:
        device = None
    no_tables = os.path.join(tmp, "no-tables.ttf")
    with open(no_tables, "wb") as f:
        f.write(bytes.fromhex("00010000 0000 0003 0060 0000") + b"GPOS and more bytes")

    # (case, source, chosen path, the message after "save failed at stage N: ")
    cases = [
        ("path under a file", font, os.path.join(plain, "font.ttf"), 0,
         "Could not save file here: a part of its path is a file, not a folder. Try a different directory.\n{}"),
        ("missing folder", font, os.path.join(tmp, "missing", "font.ttf"), 0,
         "Could not save file here: its folder does not exist. Try a different directory.\n{}"),
        ("folder as target", font, os.path.join(tmp, "folder.ttf"), 0, "Could not save file: a folder has that name.\n{}"),
        ("read-only file", font, readonly, 0, "Could not save file: it is read-only.\n{}"),
        ("FIFO as target", font, fifo, 0, "Could not save file: it is a named pipe (FIFO), not a regular file.\n{}"),
        ("FIFO as glyph data file", font, fifo + ".gfs", 0,
         "Could not save file: it is a named pipe (FIFO), not a regular file.\n{}"),
        ("hdmx left out, missing folder", hdmx, os.path.join(tmp, "missing", "font.ttf"), 0,
         "Could not save file here: its folder does not exist. Try a different directory.\n{}"),
        ("cubic curves as .ttf", cubic, os.path.join(tmp, "cubic.ttf"), 2001,
         "Could not save file: glyph 0 has PostScript (cubic) curves, which TrueType outlines cannot hold; convert it "
         "with \"Convert to TT curves\" first.\n{}"),
    ]
    if device:
        cases.append(("device as target", font, device, 0,
                      "Could not save file: it is a character device, not a regular file.\n{}"))
    before = listing(tmp)
    for name, source, chosen, stage, told in cases:
        r = run(source, chosen)
        expected = f"save failed at stage {stage}: " + told.format(chosen) + "\n"
        if r.returncode != 1 or r.stderr != expected:
            failures.append(f"{name}: exit {r.returncode}, told {r.stderr!r}, expected {expected!r}")
    if listing(tmp) != before:
        failures.append(f"the failed saves left {sorted(set(listing(tmp)) - set(before))}")
    with open(readonly) as f:
        if f.read() != "old":
            failures.append("the read-only file was replaced")
    for special, test in ((fifo, stat.S_ISFIFO), (fifo + ".gfs", stat.S_ISFIFO), (device, stat.S_ISCHR)):
        if special and not test(os.lstat(special).st_mode):
            failures.append(f"{special} was replaced")

    # opening: a FIFO no process writes fails at once, naming it; no tables at all is said so
    for name, source, told in (
            ("FIFO opened", fifo, "open failed at stage 9999: It is a named pipe (FIFO), not a font file.\n"),
            ("FIFO opened as glyph data", fifo + ".gfs",
             "open failed: result 1 at stage 1: It is a named pipe (FIFO), not a file that can be read.\n"),
            ("no tables", no_tables, "open failed at stage 0: It holds no font tables: its table directory lists none.\n")):
        try:
            r = run(source, os.path.join(tmp, "out.ttf"))
        except subprocess.TimeoutExpired:
            failures.append(f"{name}: no end after 120 s")
            continue
        if r.returncode != 1 or r.stderr != told:
            failures.append(f"{name}: exit {r.returncode}, told {r.stderr!r}, expected {told!r}")

    source = TTFont(empty)
    advances = [source["hmtx"][g][0] for g in source.getGlyphOrder()]
    for ext in ("ttf", "otf"):
        out = os.path.join(tmp, "empty." + ext)
        r = run(empty, out)
        if r.returncode != 0 or r.stderr:
            failures.append(f"empty glyphs as .{ext}: exit {r.returncode}, told {r.stderr!r}")
            continue
        ots = subprocess.run(["ots-sanitize", out, os.path.join(tmp, "sanitized")], capture_output=True, text=True)
        if ots.returncode != 0:
            failures.append(f"empty glyphs as .{ext}: ots-sanitize: {ots.stdout}{ots.stderr}")
        saved = TTFont(out)
        order = saved.getGlyphOrder()
        glyphs = saved.getGlyphSet()
        drawn = []
        for g in order:
            pen = RecordingPen()
            glyphs[g].draw(pen)
            if pen.value:
                drawn.append(g)
        got = [saved["hmtx"][g][0] for g in order]
        if len(order) != len(advances) or got != advances or drawn:
            failures.append(f"empty glyphs as .{ext}: advances {got} (source {advances}), glyphs drawn {drawn}")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
