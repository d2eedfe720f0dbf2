"""Checks what zelk_roundtrip makes of composites that nest deep or contain themselves: an instance
(--instance N) of a variable font whose composite cannot be drawn out is refused, exit 1, nothing
written, with the program's message naming the glyph and the limit in the words a save of the
font gives for the same glyph; one whose composites fit keeps them all and saves as a font
ots-sanitize passes; a static font with a composite that contains itself saves as .ttf and .otf
alike, the component closing each loop left out and named.

Arguments: the tool, the folder of the test fonts."""

import os
import subprocess
import sys
import tempfile

tool, fonts = sys.argv[1], sys.argv[2]
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
failures = []

OUTLINE = (" cannot be drawn out into {}: with its components it needs more than the 16000 points (implied ones "
           "counted) or 1000 contours an outline can have")
LOOPS = ("These composite glyphs contained themselves through their components; the component that closed the loop "
         "was left out of the saved font: glyphs 4, 7\n")


def fixture(name):
    return os.path.join(fonts, "fixtures", name)


def run(*args):
    return subprocess.run([tool, *args], env=env, capture_output=True, text=True, timeout=600)


def sanitized(what, path, tmp):
    ots = subprocess.run(["ots-sanitize", path, os.path.join(tmp, "sanitized")], capture_output=True, text=True)
    if ots.returncode != 0:
        failures.append(f"{what}: ots-sanitize: {ots.stdout}{ots.stderr}")


with tempfile.TemporaryDirectory() as tmp:
    # (font, the reason an instance is refused, the reason a .ttf save is refused or None)
    for name, reason, ttf_reason in (
            ("var-nested.ttf", "glyph #7 (nest3)" + OUTLINE.format("an outline of the instance"), None),
            ("var-nested-deep.ttf", "glyph #19 (B) nests composites 17 levels deep; a composite glyph can nest at "
             "most 16", "same"),
            ("var-nested-fanout.ttf", "glyph #10 (nest2) comes to more than 65535 points with its components drawn "
             "in; a composite glyph can have at most 65535", "same")):
        gfs = os.path.join(tmp, "instance.gfs")
        r = run(fixture(name), gfs, "--instance", "2")
        told = f"saving the glyph data file failed\nCould not save file: {reason}.\n{gfs}\n"
        if r.returncode != 1 or r.stderr != told or os.path.exists(gfs):
            failures.append(f"{name} --instance 2: exit {r.returncode}, told {r.stderr!r}, expected {told!r}")
        ttf = os.path.join(tmp, "saved.ttf")
        r = run(fixture(name), ttf)
        if ttf_reason is None:
            if r.returncode != 0:
                failures.append(f"{name} as .ttf: exit {r.returncode}, told {r.stderr!r}")
            else:
                sanitized(f"{name} as .ttf", ttf, tmp)
                os.remove(ttf)
        elif r.returncode != 1 or f"Could not save file: {reason}.\n{ttf}\n" not in r.stderr:
            failures.append(f"{name} as .ttf: exit {r.returncode}, told {r.stderr!r}")
        otf = os.path.join(tmp, "saved.otf")
        r = run(fixture(name), otf)
        otf_reason = reason.replace("an outline of the instance", "a charstring")
        if r.returncode != 1 or f"Could not save file: {otf_reason}.\n{otf}\n" not in r.stderr:
            failures.append(f"{name} as .otf: exit {r.returncode}, told {r.stderr!r}")

    gfs, ttf = os.path.join(tmp, "fits.gfs"), os.path.join(tmp, "fits.ttf")
    for args in ((fixture("var-nested-fits.ttf"), gfs, "--instance", "2"), (gfs, ttf)):
        r = run(*args)
        if r.returncode != 0 or r.stderr:
            failures.append(f"{' '.join(args[1:])}: exit {r.returncode}, told {r.stderr!r}")
            break
    else:
        sanitized("the instance of var-nested-fits.ttf", ttf, tmp)

    for ext in ("ttf", "otf"):
        out = os.path.join(tmp, "selfuse." + ext)
        r = run(fixture("composite-selfuse.ttf"), out)
        if r.returncode != 0 or r.stderr != LOOPS:
            failures.append(f"composite-selfuse.ttf as .{ext}: exit {r.returncode}, told {r.stderr!r}")
        else:
            sanitized(f"composite-selfuse.ttf as .{ext}", out, tmp)

for f in failures:
    print(f)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
