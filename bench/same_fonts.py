"""Compares the fonts of two folders byte for byte, apart from the save time.

usage: same_fonts.py DIR_A DIR_B. Every .ttf/.otf of DIR_A must have a namesake in DIR_B with
the same bytes once head's modified date, head's checkSumAdjustment and the head entry's
checksum in the table directory are blanked in both (they change with the time of the save).
Prints one line per font and exits 1 when any differs or is missing.
"""
import pathlib
import struct
import sys


def blank_save_time(data):
    b = bytearray(data)
    if len(b) < 12:
        return bytes(b)
    tables = struct.unpack_from(">H", b, 4)[0]
    for i in range(tables):
        rec = 12 + 16 * i
        if rec + 16 > len(b):
            break
        tag, _, offset, length = struct.unpack_from(">4sIII", b, rec)
        if tag != b"head" or offset + 44 > len(b):
            continue
        b[rec + 4:rec + 8] = bytes(4)  # the entry's checksum
        b[offset + 8:offset + 12] = bytes(4)  # checkSumAdjustment
        b[offset + 28:offset + 36] = bytes(8)  # modified
    return bytes(b)


def main():
    a, b = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    bad = 0
    fonts = sorted(p for p in a.iterdir() if p.suffix in (".ttf", ".otf"))
    for p in fonts:
        q = b / p.name
        if not q.exists():
            print("%-20s missing in %s" % (p.name, b))
            bad += 1
            continue
        x, y = p.read_bytes(), q.read_bytes()
        if blank_save_time(x) == blank_save_time(y):
            print("%-20s same (%d bytes)" % (p.name, len(x)))
        else:
            first = next((i for i, (u, v) in enumerate(zip(x, y)) if u != v), min(len(x), len(y)))
            print("%-20s DIFFERS (%d vs %d bytes, first at %d)" % (p.name, len(x), len(y), first))
            bad += 1
    if not fonts:
        print("no fonts in %s" % a)
        bad = 1
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
