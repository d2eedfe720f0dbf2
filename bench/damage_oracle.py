"""What a save of a damaged input lost without a word: a save that exits 0 and says nothing must
keep what the input had. Compared with fontTools and ots-sanitize, never with the program's own
reader: the codes and the variation sequences (cmap format 14) the output maps, the codes each of
its cmap subtables maps, the named instances and the glyphs with variations (gvar) it lists, the
glyphs its outlines hold (a CFF font's CharStrings, whatever maxp counts; loca's glyphs), whether
the output's maxp counts the glyphs its outlines hold, whether more of its glyphs have a side
bearing or advance far outside the font than the input's, and whether it holds a table
ots-sanitize refuses that the input did not hold. The input is read as fontTools and ots-sanitize read it: a
tag its directory lists twice is the table of the last record.

As a module: facts(path) and silent_losses(before, after, exit_code, told); glyphs_apart(before,
after), for damage that must cost one glyph at most: the glyphs drawn or advanced otherwise and the
codes mapped otherwise.
As a command: damage_oracle.py TOOL INPUT... saves every input through the tool (as .ttf, and as
.otf for inputs with CFF outlines) and prints a line for each silent loss; exit 1 when there is one.
"""

import os
import re
import subprocess
import sys
import tempfile

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont


def ots_refusals(path):
    """The tables ots-sanitize names when it refuses the font (a set; '*' when it names none);
    empty when it passes."""
    with tempfile.TemporaryDirectory() as tmp:
        r = subprocess.run(["ots-sanitize", path, os.path.join(tmp, "o")], capture_output=True, text=True)
    if r.returncode == 0:
        return set()
    tags = set(re.findall(r"^(?:ERROR|WARNING): ([^:\n]{1,4}):", r.stdout + r.stderr, re.M))
    return tags or {"*"}


def subtable_codes(font):
    """The codes each cmap subtable maps to a glyph other than glyph 0, by (platform, encoding);
    variation sequences (format 14) are counted apart."""
    notdef = font.getGlyphOrder()[0]
    return {(t.platformID, t.platEncID): sum(1 for g in t.cmap.values() if g != notdef)
            for t in font["cmap"].tables if t.format != 14}


def outline_glyphs(font):
    """The glyphs the outlines hold: a CFF font's CharStrings count, a TrueType font's loca entries
    less one."""
    if "CFF " in font:
        return len(font["CFF "].cff.topDictIndex[0].CharStrings.charStringsIndex)
    loca = font.reader["loca"]
    return len(loca) // (4 if font["head"].indexToLocFormat else 2) - 1


def wild_metrics(font):
    """The glyphs whose left side bearing puts their origin far from their outline, or whose advance
    reaches far past it: further than twice the font's reach (its em, its box, its widest glyph)."""
    glyf = font["glyf"] if "glyf" in font else None
    head = font["head"]
    boxes = {}
    for name in font.getGlyphOrder():
        g = glyf[name] if glyf is not None else None
        if g is not None and g.numberOfContours != 0 and hasattr(g, "xMin"):
            boxes[name] = (g.xMin, g.xMax)
    reach = max([head.unitsPerEm, abs(head.xMin), abs(head.xMax)] + [b - a for a, b in boxes.values()])
    wild = 0
    for name, (advance, lsb) in font["hmtx"].metrics.items():
        a, b = boxes.get(name, (0, 0))
        if lsb < -((b - a) + 2 * reach) or lsb > 2 * reach or advance > max(lsb + (b - a), 0) + 2 * reach:
            wild += 1
    return wild


def facts(path):
    """Codes mapped, named instances, glyphs with variations and glyphs of the outlines as fontTools
    reads them, and maxp's count (None where it cannot read them), and the tables ots-sanitize
    refuses."""
    out = {"codes": None, "subtables": None, "sequences": None, "instances": None, "varglyphs": None,
           "glyphs": None, "maxp": None, "wild": None, "ots": ots_refusals(path)}
    try:
        font = TTFont(path, lazy=True)
    except Exception:
        return out
    for key, get in (("codes", lambda: len(font.getBestCmap() or {})),
                     ("subtables", lambda: subtable_codes(font)),
                     ("sequences", lambda: sum(len(v) for t in font["cmap"].tables if t.format == 14
                                               for v in t.uvsDict.values())),
                     ("instances", lambda: len(font["fvar"].instances) if "fvar" in font else 0),
                     ("varglyphs", lambda: sum(1 for v in font["gvar"].variations.values() if v)
                      if "gvar" in font else 0),
                     ("glyphs", lambda: outline_glyphs(font)),
                     ("maxp", lambda: font["maxp"].numGlyphs),
                     ("wild", lambda: wild_metrics(font))):
        try:
            out[key] = get()
        except Exception:
            pass
    return out


def silent_losses(before, after, exit_code, told):
    """What the output `after` lost against the input `before` (paths, or facts already taken) when
    the save exited 0 telling nothing; empty when it told something or failed."""
    if exit_code != 0 or told.strip():
        return []
    b = before if isinstance(before, dict) else facts(before)
    a = after if isinstance(after, dict) else facts(after)
    losses = []
    for key, words in (("codes", "maps {a} codes where the input mapped {b}"),
                       ("sequences", "maps {a} variation sequences where the input mapped {b}"),
                       ("instances", "lists {a} named instances where the input listed {b}"),
                       ("varglyphs", "holds variations for {a} glyphs where the input held {b}"),
                       ("glyphs", "holds {a} glyphs where the input's outlines held {b}")):
        if b[key] is not None and (a[key] is None or a[key] < b[key]):
            losses.append(words.format(a="no" if a[key] is None else a[key], b=b[key]))
    # every subtable the output keeps maps as many codes as the input's
    for sub, n in sorted((b.get("subtables") or {}).items()):
        m = (a.get("subtables") or {}).get(sub)
        if m is not None and m < n:
            losses.append(f"its cmap subtable {sub} maps {m} codes where the input's mapped {n}")
    if a.get("maxp") is not None and a.get("glyphs") is not None and a["maxp"] != a["glyphs"]:
        losses.append(f"its maxp counts {a['maxp']} glyphs where its outlines hold {a['glyphs']}")
    if a.get("wild") and a["wild"] > (b.get("wild") or 0):
        losses.append(f"holds {a['wild']} glyphs whose side bearing or advance lie far outside the font where the input "
                      f"held {b.get('wild') or 0}")
    new = a["ots"] - b["ots"] if b["ots"] else a["ots"]
    if new:
        losses.append("holds tables ots-sanitize refuses: " + ", ".join(sorted(new)))
    return losses


def glyphs_apart(before, after):
    """The glyphs of `after` (a path) that draw otherwise than those of the same number in `before`
    (their pen calls, components by name) or have another advance, and the codes the two map to
    different glyph numbers (or that one of them does not map); ([names], [codes])."""
    def drawn(path):
        font = TTFont(path)
        order, glyphs, hmtx = font.getGlyphOrder(), font.getGlyphSet(), font["hmtx"]
        out = []
        for name in order:
            pen = RecordingPen()
            glyphs[name].draw(pen)
            out.append((repr(pen.value), hmtx[name][0]))
        index = {name: k for k, name in enumerate(order)}
        return order, out, {c: index[g] for c, g in (font.getBestCmap() or {}).items()}
    order_b, drawn_b, map_b = drawn(before)
    order_a, drawn_a, map_a = drawn(after)
    names = [order_a[k] if k < len(order_a) else order_b[k] for k in range(max(len(drawn_a), len(drawn_b)))
             if k >= len(drawn_a) or k >= len(drawn_b) or drawn_a[k] != drawn_b[k]]
    codes = sorted(c for c in set(map_a) | set(map_b) if map_a.get(c) != map_b.get(c))
    return names, codes


def roundtrip(tool, src, out, env=None):
    """Runs the tool; (exit code, what it told on standard error)."""
    env = env or dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    r = subprocess.run([tool, src, out], env=env, capture_output=True, text=True)
    return r.returncode, r.stderr


def main():
    tool, inputs = sys.argv[1], sys.argv[2:]
    flagged = 0
    with tempfile.TemporaryDirectory() as tmp:
        for src in inputs:
            before = facts(src)
            kinds = [".ttf"]
            try:
                if "CFF " in TTFont(src, lazy=True):
                    kinds.append(".otf")
            except Exception:
                pass
            for kind in kinds:
                out = os.path.join(tmp, "out" + kind)
                if os.path.exists(out):
                    os.unlink(out)
                code, told = roundtrip(tool, src, out)
                if code != 0:
                    continue
                for loss in silent_losses(before, out, code, told):
                    print(f"{os.path.relpath(src)} -> {kind}: saved without a word, but {loss}")
                    flagged += 1
    return 1 if flagged else 0


if __name__ == "__main__":
    sys.exit(main())
