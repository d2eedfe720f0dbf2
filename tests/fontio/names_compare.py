#!/usr/bin/python3
"""names_compare.py SOURCE SAVED: the name records and the glyph names of a font saved unedited,
against those of its source, read by fontTools.

Name records are compared whole: platform, encoding, language, name ID and the bytes of the text;
each one missing from the saved font, added to it or changed is printed ("name record (1, 0, 0, 19)
b'    ' missing"), then "name records: N in the source, M in the saved font, D differ".

Glyph names are read as the tables store them (the post table's version 2.0 names, repeats kept as
they are; else the CFF charset as it stores them, glyph 0 being .notdef): each glyph whose saved name is not its
source name is printed as "glyph G: 'WAS' -> 'NOW'", then "glyph names: G glyphs, R renamed, the
saved names unique: yes|no". Glyphs are matched by index. Exits 1 when a name record differs or the
saved names repeat; renamed glyphs are for the caller to judge.
"""

import struct
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder


def records(font):
    return {(n.platformID, n.platEncID, n.langID, n.nameID): n.string for n in font["name"].names}


def glyph_names(font):
    if "post" in font and font.reader["post"][:4] == b"\x00\x02\x00\x00":
        data = font.reader["post"]
        n = struct.unpack(">H", data[32:34])[0]
        index = struct.unpack(">%dH" % n, data[34:34 + 2 * n])
        strings, pos = [], 34 + 2 * n
        while pos < len(data):
            length = data[pos]
            strings.append(data[pos + 1:pos + 1 + length].decode("latin-1"))
            pos += 1 + length
        return [standardGlyphOrder[i] if i < 258 else strings[i - 258] for i in index]
    if "CFF " in font:
        return cff_charset(font)
    return list(font.getGlyphOrder())


def cff_charset(font):
    """The glyph names of the CFF charset as it stores them (fontTools makes repeats unique)."""
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    n = len(font.getGlyphOrder())
    offset = top.rawDict.get("charset", 0)
    if offset <= 2:
        return list(font.getGlyphOrder())
    data = font.reader["CFF "]
    fmt, pos, sids = data[offset], offset + 1, []
    while len(sids) < n - 1:
        if fmt == 0:
            sids.append(struct.unpack(">H", data[pos:pos + 2])[0])
            pos += 2
            continue
        first = struct.unpack(">H", data[pos:pos + 2])[0]
        left = data[pos + 2] if fmt == 1 else struct.unpack(">H", data[pos + 2:pos + 4])[0]
        pos += 3 if fmt == 1 else 4
        sids.extend(range(first, first + left + 1))
    return [".notdef"] + [cff.strings[sid] for sid in sids[:n - 1]]


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    source, saved = TTFont(argv[1], lazy=True), TTFont(argv[2], lazy=True)
    a, b = records(source), records(saved)
    differ = 0
    for key in sorted(set(a) | set(b)):
        if key not in b:
            print("name record %s %r missing" % (key, a[key]))
        elif key not in a:
            print("name record %s %r added" % (key, b[key]))
        elif a[key] != b[key]:
            print("name record %s %r saved as %r" % (key, a[key], b[key]))
        else:
            continue
        differ += 1
    print("name records: %d in the source, %d in the saved font, %d differ" % (len(a), len(b), differ))
    was, now = glyph_names(source), glyph_names(saved)
    renamed = 0
    for g, (x, y) in enumerate(zip(was, now)):
        if x != y:
            renamed += 1
            print("glyph %d: %r -> %r" % (g, x, y))
    unique = len(set(now)) == len(now)
    print("glyph names: %d glyphs, %d renamed, the saved names unique: %s" % (len(now), renamed, "yes" if unique else "no"))
    return 1 if differ or not unique or len(was) != len(now) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
