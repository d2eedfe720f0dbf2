"""Checks what zelk_roundtrip makes of fonts whose table directory carries a wrong tag, and of CFF
fonts whose maxp counts fewer glyphs than their outlines hold.

Every record of fixtures/dir-layout.ttf (GDEF, GPOS, GSUB and the tables every font has) is given,
in turn, the tag of each other table of the font and of some tables it lacks. Of each such input
that ots-sanitize accepts: a tag listed twice is named after opening (or in the reason the font is
refused); a refusal gives a reason; a saved font passes ots-sanitize and maps the codes fontTools
reads from the input (both read the last record of a tag); a save that tells nothing loses nothing
(damage_oracle.py).

The CFF fonts with maxp short of their CharStrings (fixtures/cff-maxp-short*.otf) save as .otf with
every glyph, maxp counting them, the disagreement named; one whose maxp counts more glyphs than the
outlines hold is refused naming both counts. The damage oracle itself must flag a silent save that
lost glyphs or wrote a maxp that disagrees with its outlines."""

import os
import struct
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from damage_oracle import facts, silent_losses  # noqa: E402

tool, fonts = sys.argv[1], sys.argv[2]
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
failures = []
OTHER_TAGS = ["BASE", "HVAR", "JSTF", "MATH", "kern", "fvar"]


def fixture(name):
    return os.path.join(fonts, "fixtures", name)


def run(src, out):
    if os.path.exists(out):
        os.unlink(out)
    r = subprocess.run([tool, src, out], env=env, capture_output=True, text=True)
    return r.returncode, r.stderr


def records(data):
    count = struct.unpack(">H", data[4:6])[0]
    return [data[12 + 16 * i:16 + 16 * i].decode("latin-1") for i in range(count)]


def retagged(tmp):
    """Every record of dir-layout.ttf given each other tag: (what, path, the tag if listed twice)."""
    with open(fixture("dir-layout.ttf"), "rb") as f:
        data = f.read()
    tags = records(data)
    for i, old in enumerate(tags):
        for new in tags + OTHER_TAGS:
            if new == old:
                continue
            bad = bytearray(data)
            bad[12 + 16 * i:16 + 16 * i] = new.encode("latin-1")
            path = os.path.join(tmp, "in.ttf")
            with open(path, "wb") as f:
                f.write(bad)
            yield f"{old.strip()} tagged {new.strip()}", path, new if new in tags else None


def repeated_tags(tmp):
    checked = 0
    for what, src, twice in retagged(tmp):
        before = facts(src)
        if before["ots"]:
            continue  # other programs refuse it too
        checked += 1
        named = f"lists {twice.strip()} twice" if twice else None
        code, told = run(src, os.path.join(tmp, "out.ttf"))
        if code != 0:
            reason = told.strip().split(": ", 1)[-1] if "open failed" in told else ""
            if not reason:
                failures.append(f"{what}: exit {code} without a reason: {told!r}")
            elif named and named not in told:
                failures.append(f"{what}: refused without naming the repeated tag: {told!r}")
            continue
        if named and named not in told:
            failures.append(f"{what}: opened and saved without naming the repeated tag: {told!r}")
        after = facts(os.path.join(tmp, "out.ttf"))
        if after["ots"]:
            failures.append(f"{what}: the saved font holds tables ots-sanitize refuses: {sorted(after['ots'])}")
        if after["codes"] != before["codes"]:
            failures.append(f"{what}: the saved font maps {after['codes']} codes where the input maps {before['codes']}")
        for loss in silent_losses(before, after, code, told):
            failures.append(f"{what}: saved without a word, but {loss}")
    if checked < 40:
        failures.append(f"only {checked} retagged inputs pass ots-sanitize: the fixture no longer serves")


def maxp_short(tmp):
    for name in ("cff-maxp-short.otf", "cff-maxp-short-hmtx.otf"):
        src, out = fixture(name), os.path.join(tmp, "out.otf")
        before = facts(src)
        code, told = run(src, out)
        if code != 0 or "maxp table is damaged: it counts 7 glyphs where its CFF outlines hold 10" not in told:
            failures.append(f"{name}: exit {code}, told {told!r}")
            continue
        after = facts(out)
        if after["glyphs"] != 10 or after["maxp"] != 10 or after["ots"] or after["codes"] != before["codes"]:
            failures.append(f"{name}: saved {after}")
        if TTFont(out).reader["GSUB"] != TTFont(src).reader["GSUB"]:
            failures.append(f"{name}: GSUB changed")
    code, told = run(fixture("cff-maxp-long.otf"), os.path.join(tmp, "out.otf"))
    if code == 0 or "counts 12 glyphs where its CFF outlines hold 10" not in told:
        failures.append(f"cff-maxp-long.otf: exit {code}, told {told!r}")


def oracle_catches():
    """The oracle flags a silent save that lost glyphs, or whose maxp disagrees with its outlines."""
    before = {"codes": 9, "subtables": {}, "sequences": 0, "instances": 0, "varglyphs": 0, "glyphs": 10, "maxp": 7,
              "ots": {"cmap"}}
    lost = dict(before, glyphs=7, maxp=7, ots=set())
    astray = dict(before, glyphs=10, maxp=7, ots=set())
    kept = dict(before, glyphs=10, maxp=10, ots=set())
    if not silent_losses(before, lost, 0, ""):
        failures.append("the damage oracle let a save that lost glyphs without a word pass")
    if not silent_losses(before, astray, 0, ""):
        failures.append("the damage oracle let a save whose maxp disagrees with its outlines pass")
    if silent_losses(before, kept, 0, ""):
        failures.append("the damage oracle flagged a save that kept every glyph")


with tempfile.TemporaryDirectory() as tmp:
    oracle_catches()
    maxp_short(tmp)
    repeated_tags(tmp)

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
