#!/usr/bin/python3
"""instance_outlines_compare.py SOURCE INSTANCE AXIS=VALUE...: every glyph of a static instance of a
variable font drawn out (components drawn in) against the same glyph of fontTools' instancer's
instance at the location, drawn out alike.

Prints "OK" or one problem per line (at most 20): a glyph with another number of contours or
points, or a point more than TOLERANCE (default 1) units from the instancer's in either
coordinate. Points are compared contour by contour in drawing order.
"""

import io
import logging
import os
import sys

from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

TOLERANCE = int(os.environ.get("TOLERANCE", "1"))


def contours(font, name):
    """The glyph's contours drawn out, each the list of its points."""
    glyphs = font.getGlyphSet()
    pen = DecomposingRecordingPen(glyphs)
    glyphs[name].draw(pen)
    out, current = [], []
    for op, args in pen.value:
        if op in ("closePath", "endPath"):
            out.append(current)
            current = []
        else:
            current.extend(p for p in args if p is not None)
    if current:
        out.append(current)
    return out


def main(source, got_path, coords):
    loc = {}
    for c in coords:
        tag, value = c.split("=")
        loc[tag] = float(value)
    logging.disable(logging.WARNING)
    ref = instancer.instantiateVariableFont(TTFont(source), loc)
    buf = io.BytesIO()
    ref.save(buf)
    buf.seek(0)
    ref = TTFont(buf)
    got = TTFont(got_path)
    problems = []
    order = ref.getGlyphOrder()
    if got.getGlyphOrder() != order:
        problems.append("glyph order %s, fontTools' instancer %s" % (got.getGlyphOrder(), order))
    for name in order:
        if name not in got.getGlyphOrder():
            continue
        a, b = contours(ref, name), contours(got, name)
        if len(a) != len(b):
            problems.append("%s: %d contours, fontTools' instancer %d" % (name, len(b), len(a)))
            continue
        far = 0
        for ca, cb in zip(a, b):
            if len(ca) != len(cb):
                problems.append("%s: a contour of %d points, fontTools' instancer %d" % (name, len(cb), len(ca)))
                break
            far += sum(1 for p, q in zip(ca, cb)
                       if abs(p[0] - q[0]) > TOLERANCE or abs(p[1] - q[1]) > TOLERANCE)
        if far:
            problems.append("%s: %d points more than %d units from fontTools' instancer's" % (name, far, TOLERANCE))
    print("\n".join(problems[:20]) if problems else "OK")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.stderr.write(__doc__)
        sys.exit(2)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
