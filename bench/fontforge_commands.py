"""FontForge doing one whole-font command, the peer of bench_commands.cpp.

usage: fontforge_commands.py OP FONT, OP one of delete, ps, tt, overlap, move. Opens FONT,
runs the command over the whole font and prints the seconds the command took, wall and
processor time (the start of the interpreter and the opening of the font are not timed).
"""
import sys
import time

import fontforge
import psMat


def main():
    op, path = sys.argv[1], sys.argv[2]
    font = fontforge.open(path)
    layer = font.layers["Fore"]
    if op == "tt":
        layer.is_quadratic = False  # the conversion back is what is timed
    t0, c0 = time.perf_counter(), time.process_time()
    if op == "delete":
        last = max(font.glyphs(), key=lambda g: g.originalgid)
        font.removeGlyph(last)
    elif op == "ps":
        layer.is_quadratic = False
    elif op == "tt":
        layer.is_quadratic = True
    elif op == "overlap":
        font.selection.all()
        font.removeOverlap()
    elif op == "move":
        font.selection.all()
        font.transform(psMat.translate(10, 0))
    else:
        sys.exit(2)
    print("%.6f %.6f" % (time.perf_counter() - t0, time.process_time() - c0))


if __name__ == "__main__":
    main()
