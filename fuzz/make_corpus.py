#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/ from the test fonts
and the installation's reference data. Seeds stay small: small fonts whole, single tables of
the larger ones. The glyph-data-file seeds (fuzz_gfsread, fuzz_gfssave, fuzz_glyphlist) are
files the program itself saved (and damaged copies of them) and are kept as they are. Run from
anywhere: /usr/bin/python3 fuzz/make_corpus.py
"""
import os
import struct

from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONTS = os.path.join(ROOT, "tests", "fonts")
ENC = os.path.join(ROOT, "resources", "enc")
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
SMALL = ["NotoSansLycian-Regular.ttf", "cff2-var.otf", "cid-keyed.otf", "colr-v0.ttf", "colr-v1.ttf",
         "cubic-tricky.otf", "quad-tricky.ttf", "sbix-2strikes.ttf", "svg-docs.ttf", "var-2axes.ttf",
         "tt-collection.ttc"]
ALL = SMALL[:-1] + ["Cantarell-Regular.otf", "DejaVuSans.ttf", "LeagueSpartan-Regular.otf",
                    "LiberationSans-Regular.ttf", "StandardSymbolsPS.otf", "TwemojiMozilla.ttf"]
MAXSEED = 24 * 1024


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def table(font, tag):
    return font.reader[tag] if tag in font.reader else None


def fonts():
    for name in ALL:
        yield name, TTFont(os.path.join(FONTS, name), lazy=True)


def kern_tables():
    pairs = [(1, 2, -50), (1, 3, 20), (2, 1, -10)]
    body = b"".join(struct.pack(">HHh", *p) for p in pairs)
    sub = struct.pack(">HHHHHH", 0, 14 + len(body), 0x0001, len(pairs), 12, 1) + struct.pack(">H", 1) + body
    windows = struct.pack(">HH", 0, 1) + sub
    apple = struct.pack(">LL", 0x00010000, 1) + struct.pack(">LHH", 16 + len(body), 0x0000, 0) + \
        struct.pack(">HHHH", len(pairs), 12, 1, 6) + body
    return {"windows": windows, "apple": apple}


def glyph_list(glyphs):
    """A glyph list (".gfs") of (contours, components, entry) glyphs, as the reference-font
    reader sees it: the 848-byte header, then per glyph its record, entry, side bearing, advance."""
    out = bytearray(848)
    struct.pack_into("<L", out, 0, 848)
    out[4:15] = b"\x0aVYKzelk2.0"
    struct.pack_into("<H", out, 16, len(glyphs))
    for contours, components, entry in glyphs:
        rec = bytearray(32)
        struct.pack_into(">h", rec, 0, contours)
        struct.pack_into("<L", rec, 18, len(entry))
        struct.pack_into("<H", rec, 22, components)
        out += rec + entry + struct.pack(">hH", 0, 500)
    return bytes(out)


def composite_chain(levels, width):
    """Glyph k + 1 holds `width` copies of glyph k; glyph 0 is a square."""
    square = b"\x01" + struct.pack("<H", 4) + b"\x01" * 4 + b"".join(
        struct.pack("<ll", x, y) for x, y in ((0, 0), (0, 10), (10, 10), (10, 0)))
    glyphs = [(1, 0, square)]
    for k in range(levels):
        comp = struct.pack(">HHhhHhhhh", 3, k, 20, 0, 0, 0x4000, 0, 0, 0x4000)
        glyphs.append((-1, width, b"\x01" + comp * width))
    return glyph_list(glyphs)


# Fonts of tests/fonts/fixtures whose directory or glyph count is damaged: a tag listed twice (the
# first record another table's), CFF outlines holding more or fewer glyphs than maxp counts.
DAMAGED = ["dir-gdef-as-gpos.ttf", "dir-gsub-as-cmap.ttf", "dir-cmap-twice-last-bad.ttf", "cff-maxp-short.otf",
           "cff-maxp-short-hmtx.otf", "cff-maxp-long.otf"]


def main():
    for name in SMALL:
        with open(os.path.join(FONTS, name), "rb") as f:
            data = f.read()
        put("fuzz_ttc" if name.endswith(".ttc") else "fuzz_loadfont", name, data)
        if name.endswith(".ttc"):
            put("fuzz_loadfont", name, data)
    for name in DAMAGED:
        with open(os.path.join(FONTS, "fixtures", name), "rb") as f:
            data = f.read()
        put("fuzz_loadfont", name, data)
        if name.startswith("cff-"):
            # the table behind maxp's count, which differs from its CharStrings count
            font = TTFont(os.path.join(FONTS, "fixtures", name), lazy=True)
            put("fuzz_cffread", os.path.splitext(name)[0], struct.pack(">H", font["maxp"].numGlyphs) + table(font, "CFF "))
    for name, font in fonts():
        count = struct.pack(">H", font["maxp"].numGlyphs)
        stem = os.path.splitext(name)[0]
        for tag, target in (("cmap", "fuzz_cmap"), ("post", "fuzz_post"), ("kern", "fuzz_kern")):
            t = table(font, tag)
            if t is not None and len(t) <= MAXSEED:
                put(target, stem, count + t)
        t = table(font, "name")
        if t is not None and len(t) <= MAXSEED:
            put("fuzz_name", stem, t)
        t = table(font, "CFF ")
        if t is not None and len(t) <= MAXSEED:
            put("fuzz_cffread", stem, count + t)
        for bit, tag in enumerate(["OS/2", "gasp", "hdmx", "VDMX", "PCLT", "hhea", "vhea", "vmtx"]):
            t = table(font, tag)
            if t is not None and len(t) <= MAXSEED:
                put("fuzz_smalltables", stem + "-" + tag.replace("/", "").strip(), bytes([1 << bit]) + t)
        for tag in ("avar", "MVAR", "fvar", "gvar"):
            t = table(font, tag)
            if t is not None and len(t) <= MAXSEED:
                put("fuzz_varread", stem + "-" + tag, t)
        for which, tag in enumerate(["COLR", "CPAL", "sbix", "SVG "]):
            t = table(font, tag)
            if t is not None and len(t) <= MAXSEED:
                put("fuzz_colourtables", stem + "-" + tag.strip(), bytes([which]) + count + t)
    # A subroutine call of cubic-tricky's "grid" read as an operand (0x0A as 0x4A) before a hint
    # mask: the mask's two operands look like a vertical stem declared after the outline began.
    tricky = TTFont(os.path.join(FONTS, "cubic-tricky.otf"), lazy=True)
    cff = bytearray(table(tricky, "CFF "))
    grid = tricky["CFF "].cff.topDictIndex[0].CharStrings["grid"].bytecode
    at = bytes(cff).index(grid) + 55
    assert cff[at] == 0x0A and cff[at + 1] == 19
    cff[at] = 0x4A
    put("fuzz_cffread", "cubic-tricky-stem-after-outline", struct.pack(">H", tricky["maxp"].numGlyphs) + bytes(cff))

    # The layout tables of the variable font: GDEF length, an axis value, GDEF, GPOS (Inter's
    # GPOS is larger than the other seeds, and the one with variation device tables).
    inter = TTFont(os.path.join(FONTS, "Inter-roman.var.ttf"), lazy=True)
    gdef, gpos = table(inter, "GDEF"), table(inter, "GPOS")
    put("fuzz_varlayout", "Inter-black", struct.pack(">Hh", len(gdef), 16384) + gdef + gpos)
    put("fuzz_varlayout", "Inter-thin-gdef", struct.pack(">Hh", len(gdef), -16384) + gdef)
    for form, data in kern_tables().items():
        put("fuzz_kern", "made-" + form, struct.pack(">H", 4) + data)

    put("fuzz_glyphlist", "composite-chain", composite_chain(8, 20))
    put("fuzz_glyphlist", "composite-small", composite_chain(3, 3))

    put("fuzz_grouptext", "blocks", "@caps = [\n# KERN_CLASS\nA\nB\nC\n];\n\n@low = [ a-z.sc a.01-a.09 \\b @caps ];\n"
        "@link=[# LINK_LSB\nE F];\n")
    put("fuzz_grouptext", "feature", "languagesystem DFLT dflt;\n@fig = [ zero one two ];\n"
        "feature kern { pos @fig A -20; } kern;\n@bad = [ 9x.01-9x.03 A-C ];\n")
    put("fuzz_grouptext", "range", "@g = [ a.00000-a.00099 ];\n")

    put("fuzz_readfeature", "kern", "languagesystem DFLT dflt;\n@caps = [A B C];\n"
        "feature kern {\n  pos A V -80;\n  pos @caps o -20;\n  enum pos T [a e] -40;\n} kern;\n")
    put("fuzz_readfeature", "subst", "lookup sc { sub a by a.sc; } sc;\nfeature smcp { lookup sc; } smcp;\n"
        "feature liga { sub f i by f_i; sub [a b]' c by d; } liga;\n")

    put("fuzz_kerninglist", "pairs", "pos A V -80;\npos V A -80;\nposition T o -40;\npos uni10280 uni10281 12;\n")
    put("fuzz_kerninglist", "codes", "0041:0056.\n0056:0041.\nT   :o   .\n10280:10281.\n")

    def head(path, n):
        with open(path, "rb") as f:
            return b"".join(f.readlines()[:n])
    put("fuzz_encdata", "pages", head(os.path.join(ENC, "UENC.dat"), 6) + b"\f" + head(os.path.join(ENC, "PAGE.dat"), 3)
        + b"\f" + head(os.path.join(ENC, "P01.spt"), 40))
    put("fuzz_encdata", "fonts", head(os.path.join(ENC, "UENC.dat"), 2) + b"\f\f" + head(os.path.join(ENC, "ufonts.dat"), 6))


if __name__ == "__main__":
    main()
