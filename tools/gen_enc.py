#!/usr/bin/python3
"""Builds the reference data of Zelk's "enc" folder (resources/enc).

Run with Debian's Python, which has fontTools:   /usr/bin/python3 tools/gen_enc.py [outdir]
The output is deterministic for a given set of inputs; re-running replaces the folder's files.

Where each fact comes from:
  * Unicode blocks and their names ....... /usr/share/unicode/Blocks.txt (Debian package unicode-data)
  * assigned characters ................... /usr/share/unicode/UnicodeData.txt (unicode-data)
  * script of each block (display font) ... /usr/share/unicode/Scripts.txt (unicode-data)
  * OS/2 Unicode-range bit of a block ..... fontTools.ttLib.tables.O_S_2f_2.OS2_UNICODE_RANGES
                                            (the OS/2 table's ulUnicodeRange bit list)
  * glyph names of characters ............. fontTools.agl: AGL2UV/UV2AGL (the Adobe Glyph List for
                                            New Fonts); other characters get "uniXXXX"
  * glyph name to Unicode list ............ fontTools.agl.LEGACY_AGL2UV (the full Adobe Glyph List;
                                            names of several code points are left out)
  * code pages ............................ Python's codecs (cp1252, mac_roman, cp932, ...); their
                                            OS/2 ulCodePageRange bits are the OS/2 table's bit list
  * display fonts ......................... font families packaged by Debian (fonts-dejavu-core,
                                            fonts-noto-core, fonts-noto-cjk)

Files written (line formats are those the program's readers take; fixed columns from 0):
  UENC.dat     bit(3, "999" = none) code(3) first(4 hex) last(4 hex) name "."
  PAGE.dat     bit(3, "999" = none) code(3) name "."
  ufonts.dat   "nn" size(3) name "." second name "."
  glyphlist.dat  unicode(4 hex) name "."
  <code>.spt   block table: first line default display font (2 digits); then
               font(3) unicode(4 hex) name "."
  <code>.spt   code-page table: first line as above; then font(3) byte(3 decimal) unicode(4 hex) name "."
  tbp/<code><lead as 2 hex>.spt   one lead byte of a double-byte code page, same form.

Limits kept by the readers: a block table holds at most 1300 positions (codes beyond them are not
written), a code-page table at most 260 entries, a line at most 254 characters.
"""

import codecs
import os
import re
import shutil
import sys

from fontTools import agl
from fontTools.ttLib.tables.O_S_2f_2 import OS2_UNICODE_RANGES

UNICODE_DIR = "/usr/share/unicode"
MAX_BLOCK_POSITIONS = 1300
MAX_PAGE_ENTRIES = 260
MAX_BLOCKS = 200
MAX_PAGES = 50

# ---- display fonts ------------------------------------------------------------------------------
# (family, point size, second name = the family used when the first is missing). Number k of the
# list is display font k in the tables.
FONTS = [
    ("DejaVu Sans", 90, "DejaVu Sans"),            # 1: Latin, Greek, Cyrillic, symbols (fonts-dejavu-core)
    ("DejaVu Serif", 90, "DejaVu Sans"),           # 2
    ("Noto Sans CJK SC", 90, "DejaVu Sans"),       # 3: Han, kana, Hangul, Bopomofo, Yi (fonts-noto-cjk)
    ("Noto Sans", 90, "DejaVu Sans"),              # 4 (fonts-noto-core)
    ("Noto Sans Symbols", 90, "DejaVu Sans"),      # 5
    ("Noto Sans Symbols2", 54, "DejaVu Sans"),     # 6: drawn small by the map window
    ("Noto Sans Math", 90, "DejaVu Sans"),         # 7
]
# Script (Scripts.txt value) -> Noto family of fonts-noto-core.
SCRIPT_FONTS = {
    "Arabic": "Noto Sans Arabic", "Hebrew": "Noto Sans Hebrew", "Armenian": "Noto Sans Armenian",
    "Georgian": "Noto Sans Georgian", "Devanagari": "Noto Sans Devanagari",
    "Bengali": "Noto Sans Bengali", "Gurmukhi": "Noto Sans Gurmukhi", "Gujarati": "Noto Sans Gujarati",
    "Oriya": "Noto Sans Oriya", "Tamil": "Noto Sans Tamil", "Telugu": "Noto Sans Telugu",
    "Kannada": "Noto Sans Kannada", "Malayalam": "Noto Sans Malayalam", "Sinhala": "Noto Sans Sinhala",
    "Thai": "Noto Sans Thai", "Lao": "Noto Sans Lao", "Tibetan": "Noto Serif Tibetan",
    "Myanmar": "Noto Sans Myanmar", "Ethiopic": "Noto Sans Ethiopic", "Cherokee": "Noto Sans Cherokee",
    "Canadian_Aboriginal": "Noto Sans Canadian Aboriginal", "Ogham": "Noto Sans Ogham",
    "Runic": "Noto Sans Runic", "Khmer": "Noto Sans Khmer", "Mongolian": "Noto Sans Mongolian",
    "Syriac": "Noto Sans Syriac", "Thaana": "Noto Sans Thaana", "Nko": "Noto Sans NKo",
    "Tifinagh": "Noto Sans Tifinagh", "Javanese": "Noto Sans Javanese", "Balinese": "Noto Sans Balinese",
    "Coptic": "Noto Sans Coptic", "Glagolitic": "Noto Sans Glagolitic", "Vai": "Noto Sans Vai",
}
CJK_SCRIPTS = {"Han", "Hiragana", "Katakana", "Hangul", "Bopomofo", "Yi"}


def font_number(name):
    for k, (family, _, _) in enumerate(FONTS, start=1):
        if family == name:
            return k
    FONTS.append((name, 90, "DejaVu Sans"))
    return len(FONTS)


# ---- Unicode data ---------------------------------------------------------------------------------
def read_blocks():
    blocks = []
    for line in open(os.path.join(UNICODE_DIR, "Blocks.txt"), encoding="utf-8"):
        m = re.match(r"^([0-9A-F]+)\.\.([0-9A-F]+);\s*(.+?)\s*$", line)
        if m and int(m.group(2), 16) <= 0xFFFF:
            blocks.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3)))
    return blocks


def read_assigned():
    """Assigned code points of the basic plane (ranges given as First/Last pairs are expanded)."""
    assigned = set()
    first = None
    for line in open(os.path.join(UNICODE_DIR, "UnicodeData.txt"), encoding="utf-8"):
        f = line.split(";")
        cp = int(f[0], 16)
        if cp > 0xFFFF:
            break
        if f[1].endswith(", First>"):
            first = cp
        elif f[1].endswith(", Last>"):
            assigned.update(range(first, cp + 1))
        elif f[2] != "Cc":
            assigned.add(cp)
    # Private use and surrogates have no characters to show.
    return {c for c in assigned if not (0xD800 <= c <= 0xF8FF)}


def read_scripts():
    scripts = {}
    for line in open(os.path.join(UNICODE_DIR, "Scripts.txt"), encoding="utf-8"):
        m = re.match(r"^([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*(\w+)", line)
        if m:
            lo = int(m.group(1), 16)
            hi = int(m.group(2) or m.group(1), 16)
            for c in range(lo, min(hi, 0xFFFF) + 1):
                scripts[c] = m.group(3)
    return scripts


def unicode_range_bits():
    bits = {}
    for bit, ranges in enumerate(OS2_UNICODE_RANGES):
        for name, (lo, hi) in ranges:
            if hi <= 0xFFFF:
                bits[lo] = bit
    return bits


def glyph_name(c):
    return agl.UV2AGL.get(c) or "uni%04X" % c


def default_font(codes, scripts):
    """Display font of a table: by the most frequent script of its characters."""
    counts = {}
    for c in codes:
        s = scripts.get(c, "Common")
        if s not in ("Common", "Inherited", "Unknown"):
            counts[s] = counts.get(s, 0) + 1
    if not counts:
        return 1
    script = max(sorted(counts), key=lambda s: counts[s])
    if script in CJK_SCRIPTS:
        return 3
    if script in SCRIPT_FONTS:
        return font_number(SCRIPT_FONTS[script])
    return 1


# ---- code pages -------------------------------------------------------------------------------
# (codec, OS/2 ulCodePageRange bit or None, name, double-byte). Page 4 is Macintosh Roman: the
# program builds its Macintosh byte encoding from it; page 1 is the one new fonts claim.
PAGES = [
    ("cp1252", 0, "Latin 1 (Windows 1252)", False),
    ("cp1250", 1, "Latin 2 Eastern Europe (Windows 1250)", False),
    ("cp1251", 2, "Cyrillic (Windows 1251)", False),
    ("mac_roman", 29, "Macintosh Roman", False),
    ("cp1253", 3, "Greek (Windows 1253)", False),
    ("cp1254", 4, "Turkish (Windows 1254)", False),
    ("cp1255", 5, "Hebrew (Windows 1255)", False),
    ("cp1256", 6, "Arabic (Windows 1256)", False),
    ("cp1257", 7, "Baltic (Windows 1257)", False),
    ("cp1258", 8, "Vietnamese (Windows 1258)", False),
    ("cp874", 16, "Thai (Windows 874)", False),
    ("cp932", 17, "Japanese Shift-JIS (932)", True),
    ("cp936", 18, "Chinese Simplified GBK (936)", True),
    ("cp949", 19, "Korean Wansung (949)", True),
    ("cp950", 20, "Chinese Traditional Big5 (950)", True),
    ("cp1361", 21, "Korean Johab (1361)", True),
    ("cp869", 48, "IBM Greek (869)", False),
    ("cp866", 49, "MS-DOS Russian (866)", False),
    ("cp865", 50, "MS-DOS Nordic (865)", False),
    ("cp864", 51, "Arabic (864)", False),
    ("cp863", 52, "MS-DOS Canadian French (863)", False),
    ("cp862", 53, "Hebrew (862)", False),
    ("cp861", 54, "MS-DOS Icelandic (861)", False),
    ("cp860", 55, "MS-DOS Portuguese (860)", False),
    ("cp857", 56, "IBM Turkish (857)", False),
    ("cp855", 57, "IBM Cyrillic (855)", False),
    ("cp852", 58, "Latin 2 (852)", False),
    ("cp775", 59, "MS-DOS Baltic (775)", False),
    ("cp737", 60, "Greek (737)", False),
    ("cp850", 62, "Western European Latin 1 (850)", False),
    ("cp437", 63, "US (437)", False),
    ("iso8859_1", None, "ISO 8859-1 Latin 1", False),
    ("iso8859_2", None, "ISO 8859-2 Latin 2", False),
    ("iso8859_3", None, "ISO 8859-3 Latin 3", False),
    ("iso8859_4", None, "ISO 8859-4 Latin 4", False),
    ("iso8859_5", None, "ISO 8859-5 Cyrillic", False),
    ("iso8859_6", None, "ISO 8859-6 Arabic", False),
    ("iso8859_7", None, "ISO 8859-7 Greek", False),
    ("iso8859_8", None, "ISO 8859-8 Hebrew", False),
    ("iso8859_9", None, "ISO 8859-9 Latin 5", False),
    ("iso8859_10", None, "ISO 8859-10 Latin 6", False),
    ("iso8859_13", None, "ISO 8859-13 Latin 7", False),
    ("iso8859_14", None, "ISO 8859-14 Latin 8", False),
    ("iso8859_15", None, "ISO 8859-15 Latin 9", False),
    ("iso8859_16", None, "ISO 8859-16 Latin 10", False),
    ("koi8_r", None, "KOI8-R Russian", False),
    ("koi8_u", None, "KOI8-U Ukrainian", False),
    ("mac_cyrillic", None, "Macintosh Cyrillic", False),
    ("mac_greek", None, "Macintosh Greek", False),
    ("mac_latin2", None, "Macintosh Central European", False),
]


def decode(codec, raw):
    try:
        s = raw.decode(codec)
    except UnicodeDecodeError:
        return None
    if len(s) != 1:
        return None
    c = ord(s)
    if c > 0xFFFF or c < 0x20 or 0x7F <= c <= 0x9F or 0xD800 <= c <= 0xDFFF:
        return None
    return c


def lead_bytes(codec):
    """Bytes that start a two-byte sequence: they decode to nothing alone but do with a trail byte."""
    leads = []
    for b in range(0x80, 0x100):
        if decode(codec, bytes([b])) is None and any(decode(codec, bytes([b, t])) is not None
                                                      for t in range(0x40, 0x100)):
            leads.append(b)
    return leads


# ---- writers ------------------------------------------------------------------------------------
def put_lines(path, lines):
    for ln in lines:
        assert len(ln) <= 254, (path, ln)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def page_table(entries, scripts):
    """entries: list of (byte, unicode). Returns the lines of one code-page table."""
    entries = entries[:MAX_PAGE_ENTRIES]
    font = default_font([u for _, u in entries], scripts)
    lines = ["%02d" % font]
    for b, u in entries:
        lines.append("%3d%3d%04X%s." % (font, b, u, glyph_name(u)))
    return lines


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "enc")
    out = os.path.abspath(out)
    if os.path.isdir(out):
        # Only a folder this script made before (or an empty one) is replaced.
        if os.listdir(out) and not os.path.isfile(os.path.join(out, "UENC.dat")):
            sys.exit("%s is not an enc folder; refusing to replace it" % out)
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "tbp"))

    assigned = read_assigned()
    scripts = read_scripts()
    bits = unicode_range_bits()

    # Unicode blocks: file code = the first code divided by 16, as 3 hex digits (blocks start on
    # multiples of 16, so the codes are unique).
    blocks = read_blocks()
    assert len(blocks) <= MAX_BLOCKS
    uenc = []
    for first, last, name in blocks:
        assert "." not in name
        code = "%03X" % (first >> 4)
        bit = bits.get(first, 999)
        uenc.append("%03d%s%04X%04X%s." % (bit, code, first, last, name))
        chars = [c for c in range(first, last + 1)
                 if c in assigned and c - first + 1 <= MAX_BLOCK_POSITIONS]
        font = default_font(chars, scripts)
        lines = ["%02d" % font] + ["%3d%04X%s." % (font, c, glyph_name(c)) for c in chars]
        put_lines(os.path.join(out, code + ".spt"), lines)
    put_lines(os.path.join(out, "UENC.dat"), uenc)

    # Code pages: file code "P" + two-digit page number (never a hexadecimal block code).
    assert len(PAGES) <= MAX_PAGES
    page_lines = []
    for n, (codec, bit, name, double) in enumerate(PAGES, start=1):
        codecs.lookup(codec)
        code = "P%02d" % n
        page_lines.append("%03d%s%s." % (999 if bit is None else bit, code, name))
        single = [(b, u) for b in range(256) for u in [decode(codec, bytes([b]))] if u is not None]
        put_lines(os.path.join(out, code + ".spt"), page_table(single, scripts))
        if double:
            for lead in lead_bytes(codec):
                trail = [(t, u) for t in range(256) for u in [decode(codec, bytes([lead, t]))]
                         if u is not None]
                put_lines(os.path.join(out, "tbp", "%s%02X.spt" % (code, lead)),
                          page_table(trail, scripts))
    put_lines(os.path.join(out, "PAGE.dat"), page_lines)

    # Glyph-name list: the full Adobe Glyph List, names of one basic-plane code point, by name.
    glist = ["%04X%s." % (uv[0], name) for name, uv in sorted(agl.LEGACY_AGL2UV.items())
             if len(uv) == 1 and uv[0] <= 0xFFFF]
    put_lines(os.path.join(out, "glyphlist.dat"), glist)

    # Display fonts (written last: the tables above may have added script families).
    assert len(FONTS) <= 99
    put_lines(os.path.join(out, "ufonts.dat"),
              ["%02d%3d%s.%s." % (k, size, family, second)
               for k, (family, size, second) in enumerate(FONTS, start=1)])


if __name__ == "__main__":
    main()
