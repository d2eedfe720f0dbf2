"""Checks what zelk_roundtrip tells after opening and after saving fonts whose data it cannot keep
whole, as the program tells it, and that what it saves is sound: a post table one string short
(every name before its end kept), a damaged LTSH (left out of .ttf and .otf saves alike) and a
kern table in the Apple form with a class subtable (its pairs kept, the class subtable named).

Then glyph data files written from fonts and damaged in one field of their header or chunk
directory (the character map's place and segment count, a chunk's directory record, a checksum,
the header's count of chunks, a character map segment, the name count, a chunk record carrying a
neighbour's tag, two neighbouring records whose tags are exchanged, the glyph counts, the metrics
offset (0 among its values), a glyph record's check value, the side bearing and advance behind a
glyph record, a plane word of the supplementary-plane map (its sum as written and mended), the
partial mark, a chunk tag one bit off (alone and with its checksum), the glyph names under
another chunk's tag, two pairs of neighbouring records exchanged, no chunks in the header with a
record's offset off, include states and unitsPerEm one bit off, a map segment's first glyph one
off), each done to the file as written and as versions before the header's check values wrote
it: each is refused with its reason, or opened and saved into a font that passes ots-sanitize and
keeps the codes, named instances, variations, tables and names of the font the undamaged file
gives, unless what it lost is named; no table of the saved font holds bytes other than the table
of that tag in the font the undamaged file gives, and it holds no table under a tag that font
lacks. Then every bit of a glyph record with instructions or a hint block (its counts, box,
instruction or hint length, code, outline length, component count, check value), of some bytes of its
instructions or hints and its points, and of the side bearing and advance behind it, changed on its
own, and a few records damaged in more bits: a refused file fails, and so does a save that differs
from the undamaged file's where the notice does not name the glyph's record with what was lost, or
names it as read as written. Then the record of the first, a middle and the last glyph wiped whole
(zeros, ones, random bytes) or given another length (0, over the next record), in files as written
and as versions before the header's check values wrote them: each file opens and saves a font in
which every other glyph draws as the undamaged file's font draws it, with its advance, and every
code maps as there; the notice names that glyph's record and no other's. Every save here is also held to
the damage oracle (damage_oracle.py): one that tells nothing loses nothing; the oracle itself must
catch a save that lost a code, or holds an advance far outside the font, without a word."""

import concurrent.futures
import hashlib
import logging
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from damage_oracle import facts, glyphs_apart, silent_losses  # noqa: E402

tool, fonts = sys.argv[1], sys.argv[2]
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
failures = []

POST_NOTICE = ("The font's glyph names (post table) are damaged: the table ends before the name of one glyph.\n\n"
               "The names read before the damage are kept; that glyph is named after its character or number (such "
               "as uni0122 or glyph12), and saving writes these names.\n")
LTSH_NOTICES = ("A table of the font is damaged:\nLTSH: it lists 20 glyphs where the font has 34.\n\nThe font works "
                "without it (it only spares old rasterizers some work): saving leaves it out.\n"
                "A damaged table named after opening is left out: the font works without it.\n"
                "NOTE: These tables will be lost: LTSH\n")
KERN_NOTICE = ("This kern subtable was left out: format 2 (class kerning).\nOf a kern table in the Apple form "
               "(version 1) the program keeps the horizontal pairs (format 0) only; the kerning the other subtables "
               "held is lost.\n")


def fixture(name):
    return os.path.join(fonts, "fixtures", name)


def roundtrip(name, out, told):
    """Runs the tool; the saved font when it exits 0 telling `told`, else None (a failure noted)."""
    r = subprocess.run([tool, fixture(name), out], env=env, capture_output=True, text=True)
    if r.returncode != 0 or r.stderr != told:
        failures.append(f"{name} -> {os.path.basename(out)}: exit {r.returncode}, told {r.stderr!r}")
        return None
    ots = subprocess.run(["ots-sanitize", out], capture_output=True, text=True)
    if ots.returncode != 0:
        failures.append(f"{name} -> {os.path.basename(out)}: ots-sanitize: {ots.stdout}{ots.stderr}")
    for loss in silent_losses(fixture(name), out, r.returncode, r.stderr):
        failures.append(f"{name} -> {os.path.basename(out)}: saved without a word, but {loss}")
    return TTFont(out)


def run(src, out):
    r = subprocess.run([tool, src, out], env=env, capture_output=True, text=True)
    return r.returncode, r.stderr


def gfs_directory(data):
    """Header fields of a glyph data file: (cmap offset, segments, chunk count, {tag: record offset})."""
    cmap_at, segs = struct.unpack("<IH", data[34:40])
    count = struct.unpack("<H", data[42:44])[0]
    records = {}
    for i in range(count):
        at = 44 + 16 * i
        records[data[at:at + 4].decode("latin-1")] = at
    return cmap_at, segs, count, records


# The tables and chunks the program writes or knows in a glyph data file.
KNOWN = {"name", "kern", "gasp", "COLR", "CPAL", "SVG ", "sbix", "cvt ", "cvar", "EBDT", "EBLC", "EBSC", "fpgm",
         "HVAR", "LTSH", "prep", "PCLT", "VDMX", "vhea", "vmtx", "VVAR", "OS/2", "cmap", "BASE", "GDEF", "GPOS",
         "GSUB", "JSTF", "DSIG", "CFF ", "VORG", "hdmx", "avar", "fvar", "gvar", "STAT", "MVAR", "MATH", "meta",
         "FFTM", "glyf", "loca", "head", "hhea", "hmtx", "maxp", "post"}


def earlier(data):
    """The file as versions before the header's check values wrote it: the 16 bytes behind the
    848-byte header taken out, and the offsets the header gives moved to match."""
    if struct.unpack("<I", data[0:4])[0] != 864:
        return data
    b = bytearray(data[:848] + data[864:])
    struct.pack_into("<I", b, 0, 848)
    for at in (26, 34):
        value = struct.unpack("<I", b[at:at + 4])[0]
        if value:
            struct.pack_into("<I", b, at, value - 16)
    for i in range(struct.unpack("<H", b[42:44])[0]):
        at = 44 + 16 * i + 8
        struct.pack_into(">I", b, at, struct.unpack(">I", b[at:at + 4])[0] - 16)
    return bytes(b)


def damage_kinds(data):
    """(what, damaged bytes) for each damage kind of a glyph data file."""
    cmap_at, segs, count, records = gfs_directory(data)

    def put(fmt, at, value):
        b = bytearray(data)
        struct.pack_into(fmt, b, at, value)
        return bytes(b)

    def be32(at):
        return struct.unpack(">I", data[at:at + 4])[0]

    kinds = []
    for k in (-6, -2, -1, 1, 2, 6):
        kinds.append((f"character map offset {k:+d}", put("<I", 34, cmap_at + k)))
    for k in (-2, -1, 1, 2):
        kinds.append((f"segment count {k:+d}", put("<H", 38, segs + k)))
    for tag in ("VYKd", "VYKv", "fvar", "gvar"):
        if tag not in records:
            continue
        at = records[tag]
        kinds.append((f"{tag} tag", put("B", at + 3, 0)))
        kinds.append((f"{tag} checksum", put(">I", at + 4, be32(at + 4) ^ 0x100)))
        kinds.append((f"{tag} offset +4", put(">I", at + 8, be32(at + 8) + 4)))
        kinds.append((f"{tag} length -1", put(">I", at + 12, be32(at + 12) - 1)))
    for tag, at in records.items():
        kinds.append((f"checksum of {tag.strip()}", put(">I", at + 4, be32(at + 4) ^ 1)))
    kinds.append(("one chunk more in the header", put("<H", 42, count + 1)))
    kinds.append(("one chunk fewer in the header", put("<H", 42, count - 1)))
    # character map segments (start codes, end codes, start glyphs): a start past its end, an end
    # before its start, a glyph past the count; and a header giving none
    nrec, source = struct.unpack("<HH", data[16:20])
    for k in sorted({1, 2, 3, segs - 2, segs - 1} & set(range(1, segs))):
        start, end, glyph = (struct.unpack("<H", data[cmap_at + 2 * (j * segs + k):][:2])[0] for j in range(3))
        kinds.append((f"segment {k + 1} start past its end", put("<H", cmap_at + 2 * k, end + 1)))
        if start > 1:
            kinds.append((f"segment {k + 1} end before its start", put("<H", cmap_at + 2 * (segs + k), start - 1)))
        kinds.append((f"segment {k + 1} glyph past the count", put("<H", cmap_at + 2 * (2 * segs + k), nrec + 3)))
    kinds.append(("no segments in the header", put("<H", 38, 0)))
    names = struct.unpack("<H", data[40:42])[0]
    for n in (names - 1, names + 1, 0):
        kinds.append((f"name count {n} for {names}", put("<H", 40, n)))
    # a chunk record carrying a neighbour's tag, in the directory, and two neighbours whose tags
    # are exchanged
    order = sorted((at, data[at:at + 4]) for at in records.values())
    for (a, ta), (b, tb) in zip(order, order[1:]):
        kinds.append((f"{tb.decode('latin-1')} tagged {ta.decode('latin-1')}", put("4s", b, ta)))
        kinds.append((f"{ta.decode('latin-1')} tagged {tb.decode('latin-1')}", put("4s", a, tb)))
        exchanged = bytearray(data)
        exchanged[a:a + 4], exchanged[b:b + 4] = tb, ta
        kinds.append((f"{ta.decode('latin-1')} and {tb.decode('latin-1')} exchanged", bytes(exchanged)))
    for k in (-1, 1):
        kinds.append((f"glyph record count {k:+d}", put("<H", 16, nrec + k)))
        kinds.append((f"source glyph count {k:+d}", put("<H", 18, source + k)))
    metrics_at = struct.unpack("<I", data[26:30])[0]
    for k in (-4, -1, 1, 4):
        kinds.append((f"metrics offset {k:+d}", put("<I", 26, metrics_at + k)))
    kinds.append(("metrics offset 0", put("<I", 26, 0)))
    # check values: the last word of a glyph record (the records follow each other with their
    # store entry, its length at byte 18, and 4 bytes of metrics)
    at = struct.unpack("<I", data[0:4])[0]
    for g in range(nrec):
        if g in (1, nrec - 1):
            kinds.append((f"check value of glyph {g}", put("<I", at + 28, struct.unpack("<I", data[at + 28:at + 32])[0] ^ 1)))
        at += 32 + struct.unpack("<I", data[at + 18:at + 22])[0] + 4
    # the side bearing and advance behind a glyph record (outside its check value), far outside
    # any font
    at = struct.unpack("<I", data[0:4])[0]
    for g in range(nrec):
        metric = at + 32 + struct.unpack("<I", data[at + 18:at + 22])[0]
        if g in (1, nrec - 1):
            b = bytearray(data)
            struct.pack_into(">hH", b, metric, -32768, 60000)
            kinds.append((f"side bearing and advance of glyph {g}", bytes(b)))
        at = metric + 4
    # the plane word of the first and last segment of the supplementary-plane map past the last
    # plane of Unicode, the chunk's sum as written and mended over the damage
    if "VYKd" in records:
        rec = records["VYKd"]
        chunk, length = be32(rec + 8), be32(rec + 12)
        n = struct.unpack("<H", data[chunk:chunk + 2])[0]
        for k in sorted({0, n - 1} & set(range(n))):
            for plane in (17, 0xFFFF):
                b = bytearray(data)
                struct.pack_into("<H", b, chunk + 2 + 6 * n + 2 * k, plane)
                kinds.append((f"plane word {plane} of supplementary segment {k + 1}", bytes(b)))
                padded = bytes(b[chunk:chunk + length]) + bytes(-length % 4)
                struct.pack_into(">I", b, rec + 4, sum(struct.unpack(f">{len(padded) // 4}I", padded)) & 0xFFFFFFFF)
                kinds.append((f"plane word {plane} of supplementary segment {k + 1}, its sum mended", bytes(b)))
    kinds.append(("marked as a partial file", put("<i", 22, -1)))
    # a tag one bit off (its last character's lowest bit), alone and with its checksum
    for tag, at in records.items():
        bit = put("B", at + 3, data[at + 3] ^ 1)
        own = " (a table of the font's own)" if tag not in KNOWN and not tag.startswith("VYK") else ""
        kinds.append((f"{tag} tag one bit off{own}", bit))
        b = bytearray(bit)
        b[at + 7] ^= 0x10
        kinds.append((f"{tag} tag one bit off, its checksum too", bytes(b)))
    # the glyph names under another chunk's tag
    for other in ("cvar", "VYKg"):
        if "VYKb" in records and other not in records:
            kinds.append((f"glyph names tagged {other}", put("4s", records["VYKb"], other.encode())))
    # two pairs of neighbouring records exchanged at once
    order = sorted((at, data[at:at + 4]) for at in records.values())
    if len(order) >= 4:
        b = bytearray(data)
        for (a, ta), (c, tc) in (order[-4:-2], order[-2:]):
            b[a:a + 4], b[c:c + 4] = tc, ta
        kinds.append(("two pairs of neighbouring records exchanged", bytes(b)))
    # no chunks in the header, and a record's offset off
    last = order[-1][0]
    b = bytearray(put("<H", 42, 0))
    struct.pack_into(">I", b, last + 8, be32(last + 8) + 2)
    kinds.append(("no chunks in the header, the last record's offset off", bytes(b)))
    # the metrics record: include states no version writes, one bit of unitsPerEm
    for field, words in ((0, "hinting"), (229, "layout"), (251, "variation")):
        kinds.append((f"{words} include state one bit off", put("B", metrics_at + field, data[metrics_at + field] ^ 0x10)))
    kinds.append(("unitsPerEm one bit off", put("B", metrics_at + 51, data[metrics_at + 51] ^ 0x04)))
    # a map segment's first glyph one off
    for k in sorted({1, segs // 2, segs - 1} & set(range(1, segs))):
        at = cmap_at + 2 * (2 * segs + k)
        kinds.append((f"segment {k + 1} first glyph one off", put("B", at, data[at] ^ 1)))
    return kinds


def kept_facts(path):
    """The tables of a font, its names (ID, text) and its code map, as fontTools reads them."""
    font = TTFont(path)
    return {"tables": sorted(t for t in font.keys() if t != "GlyphOrder"),
            "names": sorted((n.platformID, n.nameID, n.toUnicode()) for n in font["name"].names),
            "map": sorted(font.getBestCmap().items())}


def table_bytes(path):
    """Each table of a font by its tag, as the file holds it."""
    font = TTFont(path, lazy=True)
    return {t: font.reader[t] for t in font.reader.keys()}


_read = {}


def once(read, path):
    """read(path), worked out once for each content: most damaged files are mended or read around
    and save the very font the undamaged file gives, whose facts are then known."""
    with open(path, "rb") as f:
        key = (read.__name__, hashlib.sha256(f.read()).digest())
    if key not in _read:
        _read[key] = read(path)
    return _read[key]


def gfs_damage(font, tmp):
    """Every damage kind of a glyph data file written from the font: refused with a reason, or
    named and saved with everything the undamaged file gives."""
    ref_gfs, ref_ttf = os.path.join(tmp, "ref.gfs"), os.path.join(tmp, "ref.ttf")
    for src, out in ((font, ref_gfs), (ref_gfs, ref_ttf)):
        code, told = run(src, out)
        if code != 0 or told:
            failures.append(f"{os.path.basename(font)} -> {os.path.basename(out)}: exit {code}, told {told!r}")
            return
    want = once(facts, ref_ttf)
    kept_want = once(kept_facts, ref_ttf)
    tables_want = once(table_bytes, ref_ttf)
    if want["ots"] or not want["codes"]:
        failures.append(f"{os.path.basename(font)}: the reference font is not sound: {want}")
        return
    with open(ref_gfs, "rb") as f:
        data = f.read()
    kinds = damage_kinds(data) + [("written before the check values, " + what, bad)
                                  for what, bad in damage_kinds(earlier(data))]
    for what, bad in kinds:
        name = f"{os.path.basename(font)} .gfs, {what}"
        src, out = os.path.join(tmp, "bad.gfs"), os.path.join(tmp, "bad.ttf")
        with open(src, "wb") as f:
            f.write(bad)
        if os.path.exists(out):
            os.unlink(out)
        code, told = run(src, out)
        if code != 0:
            if "open failed" not in told or told.rstrip().endswith(":"):
                failures.append(f"{name}: exit {code} without a reason: {told!r}")
            continue
        # what the undamaged file gives is kept, or its loss is named (the part that was damaged,
        # as lost, or the tables that no longer fit)
        got = once(facts, out)
        kept = once(kept_facts, out)
        differs = [f"{key} {got[key]} where the file gives {want[key]}"
                   for key in ("codes", "sequences", "instances", "varglyphs") if got[key] != want[key]]
        differs += [f"{key} {kept[key]} where the file gives {value}" for key, value in kept_want.items()
                    if kept[key] != value]
        # (without check values, a table of the font's own, one the program does not know, whose
        # tag is one character off cannot be told from a table of that name: it keeps that name)
        blind = what.startswith("written before") and "table of the font's own" in what
        if blind:
            differs = [d for d in differs if not d.startswith("tables ")]
        if differs and not ("damaged" in told and ("lost" in told or "no longer fit" in told)):
            failures.extend(f"{name}: {d}, and the loss is not named: {told!r}" for d in differs)
        if got["ots"]:
            failures.append(f"{name}: ots-sanitize refuses {sorted(got['ots'])}")
        # a chunk is never written under a tag that is not its own, nor under one the undamaged
        # file's font lacks
        strange = sorted(set(once(table_bytes, out)) - set(tables_want))
        if strange and not blind:
            failures.append(f"{name}: tables {strange} that the undamaged file's font lacks")
        if what.endswith("exchanged") or " tagged " in what or " tag " in what:
            moved = [t for t, b in once(table_bytes, out).items() if t != "head" and t in tables_want and b != tables_want[t]]
            if moved:
                failures.append(f"{name}: {moved} written with other bytes than the file's table of that tag")
        for loss in silent_losses(want, got, code, told):
            failures.append(f"{name}: saved without a word, but {loss}")


def glyph_record_bits(font, tmp):
    """Every bit of the record of a glyph with instructions or hints, and of some of its outline
    data and metrics, changed on its own, and a few records damaged in more bits: each file opens,
    and its save equals the undamaged file's unless the notice names what the glyph lost."""
    ext = ".otf" if font.endswith(".otf") else ".ttf"
    ref_gfs, ref_out = os.path.join(tmp, "bits-ref.gfs"), os.path.join(tmp, "bits-ref" + ext)
    for src, out in ((font, ref_gfs), (ref_gfs, ref_out)):
        code, told = run(src, out)
        if code != 0 or told:
            failures.append(f"{os.path.basename(font)} -> {os.path.basename(out)}: exit {code}, told {told!r}")
            return
    with open(ref_gfs, "rb") as f:
        data = f.read()
    with open(ref_out, "rb") as f:
        want = f.read()
    at, records = struct.unpack("<I", data[0:4])[0], []
    for _ in range(struct.unpack("<H", data[16:18])[0]):
        records.append(at)
        at += 32 + struct.unpack("<I", data[at + 18:at + 22])[0] + 4
    glyph = next((g for g, p in enumerate(records) if struct.unpack(">H", data[p + 10:p + 12])[0]), None)
    if glyph is None:
        failures.append(f"{os.path.basename(font)}: no glyph with instructions or hints")
        return
    rec = records[glyph]
    hints, length = struct.unpack(">H", data[rec + 10:rec + 12])[0], struct.unpack("<I", data[rec + 18:rec + 22])[0]
    places = list(range(32)) + [33, 32 + hints, 32 + hints + 9, 32 + length - 3] + [32 + length + k for k in range(4)]
    kinds = [(f"byte {b} bit {bit}", b, bytes([data[rec + b] ^ (1 << bit)])) for b in places for bit in range(8)]
    kinds += [("its contour count 32767", 0, b"\x7f\xff"), ("its type byte 0x33", 32, b"\x33"),
              ("its outline length far past the end", 18, struct.pack("<I", 0x7FFFFFF0)),
              ("its box and instruction length", 6, b"\x40\x00\x00\x00\x01\x00")]

    def one(kind):
        what, byte, put = kind
        name = f"{os.path.basename(font)} .gfs, glyph {glyph}'s record, {what}"
        folder = tempfile.mkdtemp(dir=tmp)
        src, out = os.path.join(folder, "bad.gfs"), os.path.join(folder, "bad" + ext)
        bad = bytearray(data)
        bad[rec + byte:rec + byte + len(put)] = put
        with open(src, "wb") as f:
            f.write(bad)
        code, told = run(src, out)
        if code != 0:
            return [f"{name}: refused: {told!r}"]
        with open(out, "rb") as f:
            got = f.read()
        record = f"glyph record of glyph {glyph} "
        if got == want:
            return [] if record in told else [f"{name}: read as written without naming the record: {told!r}"]
        named = [line for line in told.splitlines() if record in line]
        if not named or not any("lost" in line or "check it" in line for line in named):
            return [f"{name}: the saved font differs from the undamaged file's, and the notice does not say what "
                    f"was lost: {told!r}"]
        return []

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        for found in pool.map(one, kinds):
            failures.extend(found)


def wiped_records(font, tmp):
    """The record of the first, a middle and the last glyph wiped whole or given another length, in
    the file as written and as earlier versions wrote it: the save differs from the undamaged file's
    in that glyph alone, which the notice names, and in no code."""
    ext = ".otf" if font.endswith(".otf") else ".ttf"
    ref_gfs, ref_out = os.path.join(tmp, "wiped-ref.gfs"), os.path.join(tmp, "wiped-ref" + ext)
    for src, out in ((font, ref_gfs), (ref_gfs, ref_out)):
        code, told = run(src, out)
        if code != 0 or told:
            failures.append(f"{os.path.basename(font)} -> {os.path.basename(out)}: exit {code}, told {told!r}")
            return
    with open(ref_gfs, "rb") as f:
        written = f.read()
    rng = random.Random(110)
    kinds = []
    for form, data in (("as written", written), ("as earlier versions wrote it", earlier(written))):
        at, records = struct.unpack("<I", data[0:4])[0], []
        for _ in range(struct.unpack("<H", data[16:18])[0]):
            records.append(at)
            at += 32 + struct.unpack("<I", data[at + 18:at + 22])[0] + 4
        for glyph in (0, len(records) // 2, len(records) - 1):
            rec = records[glyph]
            puts = [("zeros", 0, bytes(32)), ("ones", 0, b"\xff" * 32),
                    ("random bytes", 0, bytes(rng.randrange(256) for _ in range(32))),
                    ("its length 0", 18, struct.pack("<I", 0))]
            if glyph + 2 < len(records):
                puts.append(("its length over the next record", 18, struct.pack("<I", records[glyph + 2] - rec - 36)))
            for what, byte, put in puts:
                bad = bytearray(data)
                bad[rec + byte:rec + byte + len(put)] = put
                if bad != data:
                    kinds.append((f"{form}, glyph {glyph}'s record, {what}", glyph, bytes(bad)))

    def one(kind):
        what, glyph, bad = kind
        name = f"{os.path.basename(font)} .gfs {what}"
        folder = tempfile.mkdtemp(dir=tmp)
        src, out = os.path.join(folder, "bad.gfs"), os.path.join(folder, "bad" + ext)
        with open(src, "wb") as f:
            f.write(bad)
        code, told = run(src, out)
        if code != 0:
            return [f"{name}: refused: {told!r}"]
        found = []
        names, codes = glyphs_apart(ref_out, out)
        wanted = TTFont(ref_out).getGlyphOrder()[glyph]
        if [n for n in names if n != wanted]:
            found.append(f"{name}: glyphs {names[:5]} ({len(names)}) differ from the undamaged file's")
        if codes:
            found.append(f"{name}: codes {[hex(c) for c in codes[:5]]} ({len(codes)}) map otherwise")
        named = sorted(set(re.findall(r"glyph record of glyph (\d+)", told)))
        if named != [str(glyph)]:
            found.append(f"{name}: the notice names the records of glyphs {named}: {told!r}")
        if "character map" in told:
            found.append(f"{name}: the notice names the character map: {told!r}")
        return found

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        for found in pool.map(one, kinds):
            failures.extend(found)


def oracle_catches(tmp):
    """The oracle flags a silent save that lost a code, and passes one that named its loss."""
    src = os.path.join(fonts, "NotoSansLycian-Regular.ttf")
    lost = os.path.join(tmp, "lost.ttf")
    font = TTFont(src)
    for table in font["cmap"].tables:
        if table.cmap:
            table.cmap.pop(max(table.cmap))
    font.save(lost)
    if not silent_losses(src, lost, 0, ""):
        failures.append("the damage oracle let a save that lost a code without a word pass")
    if silent_losses(src, lost, 0, "A code was left out.\n"):
        failures.append("the damage oracle flagged a save that named its loss")
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # (it warns of the advance made here)
    wild = os.path.join(tmp, "wild.ttf")
    font = TTFont(src)
    name = font.getGlyphOrder()[4]
    font["hmtx"][name] = (60000, font["hmtx"][name][1])
    font.save(wild)
    if not silent_losses(src, wild, 0, ""):
        failures.append("the damage oracle let a save with an advance far outside the font pass without a word")


with tempfile.TemporaryDirectory() as tmp:
    saved = roundtrip("post-short.ttf", os.path.join(tmp, "post.ttf"), POST_NOTICE)
    if saved:
        want = TTFont(os.path.join(fonts, "NotoSansLycian-Regular.ttf")).getGlyphOrder()
        got = saved.getGlyphOrder()
        if got[:-1] != want[:-1] or got[-1] != "nonbreakingspace":
            failures.append(f"post-short.ttf: names {[(a, b) for a, b in zip(want, got) if a != b][:5]}")

    for out in ("ltsh.ttf", "ltsh.otf"):
        saved = roundtrip("ltsh-damaged.ttf", os.path.join(tmp, out), LTSH_NOTICES)
        if saved and "LTSH" in saved:
            failures.append(f"ltsh-damaged.ttf -> {out}: LTSH written")

    saved = roundtrip("kern-apple-classes.ttf", os.path.join(tmp, "kern.ttf"), KERN_NOTICE)
    if saved:
        pairs = [dict(t.kernTable) for t in saved["kern"].kernTables]
        if pairs != [{("g000", "g001"): -40, ("g002", "g003"): -20}]:
            failures.append(f"kern-apple-classes.ttf: kern {pairs}")

with tempfile.TemporaryDirectory() as tmp:
    oracle_catches(tmp)
    for font in os.environ.get("GFS_DAMAGE_FONTS", "NotoSansLycian-Regular.ttf var-2axes.ttf fixtures/gfs-layout.ttf "
                               "fixtures/gfs-hinted.ttf fixtures/var-layout.ttf").split():
        gfs_damage(os.path.join(fonts, font), tmp)
    for font in ("fixtures/composite-hinted.ttf", "fixtures/cff-stems.otf"):
        glyph_record_bits(os.path.join(fonts, font), tmp)
        wiped_records(os.path.join(fonts, font), tmp)

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
