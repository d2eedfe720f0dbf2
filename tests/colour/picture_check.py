#!/usr/bin/python3
"""Pictures of colour glyphs drawn by independent tools, and their comparison.

Shared by the colour tests (colour_oracle.py) and the corpus tools (tools/svg_strikes_check.py,
tools/colr_conversion_check.py):

- rsvg_picture(document, upm, ppem): rsvg-convert's drawing of an OpenType SVG glyph document
  at ppem pixels per em, its palette variables resolved and its text colour black as the program
  draws them; the document is laid into one em as the SVG table lays it (its viewBox, if any,
  filling the em, nothing clipped).
- FreeTypeFont(font).picture(glyph, ppem): FreeType's colour drawing of a glyph (COLR layers,
  sbix images), unhinted, at the default location of a variable font.
- png_picture(data): a PNG image.
- same_picture(a, b): whether two drawings show the same thing, each cut to its painted pixels
  (so that where each tool places the drawing does not matter) and laid over the other.

A picture is (width, height, pixels): pixels a numpy array of height x width x 4 premultiplied
RGBA values (0..255, floats).
"""

import ctypes
import ctypes.util
import gzip
import os
import re
import subprocess
import tempfile

import numpy

# pixels with less alpha than this are the antialiased fringe: left out when a drawing is cut
FRINGE = 24
# a pixel differs when a premultiplied channel differs by more than this, both drawings softened
# first (each pixel the mean of its 3 x 3 neighbourhood): two tools place a drawing at other
# fractions of a pixel, which changes its edges by up to half a pixel
PIXEL_TOLERANCE = 48
# two drawings are the same when at most this share of their painted pixels differ, and their
# ink (summed alpha) differs by at most INK_TOLERANCE
SHARE_TOLERANCE = 0.03
INK_TOLERANCE = 0.06
# nor are drawings whose painted areas differ by more pixels than this across or down
SIZE_TOLERANCE = 3


def blank(w=0, h=0):
    return (w, h, numpy.zeros((h, w, 4)))


def _premultiplied(rgba):
    out = rgba.astype(float)
    a = out[:, :, 3:4] / 255.0
    out[:, :, :3] *= a
    return out


def pam_picture(data):
    """A PAM file (RGB_ALPHA, 8 bits) as a picture."""
    head, _, body = data.partition(b"ENDHDR\n")
    fields = dict(line.split(b" ", 1) for line in head.splitlines()[1:] if b" " in line)
    w, h, depth = int(fields[b"WIDTH"]), int(fields[b"HEIGHT"]), int(fields[b"DEPTH"])
    rgba = numpy.frombuffer(body[:w * h * depth], dtype=numpy.uint8).reshape(h, w, depth)
    if depth == 2:  # grey and alpha
        rgba = numpy.concatenate([rgba[:, :, :1]] * 3 + [rgba[:, :, 1:2]], axis=2)
    elif depth == 3:
        rgba = numpy.concatenate([rgba, numpy.full((h, w, 1), 255, numpy.uint8)], axis=2)
    return (w, h, _premultiplied(rgba))


def png_picture(data):
    """A PNG (or any picture ImageMagick reads) as a picture."""
    r = subprocess.run(["convert", "-", "-alpha", "on", "-depth", "8", "pam:-"], input=data,
                       capture_output=True, check=True)
    return pam_picture(r.stdout)


def unpacked(data):
    """A document's text, gzip-compressed or not."""
    if isinstance(data, str):
        return data
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    return data.decode("utf-8")


_VARIABLE = re.compile(r"var\(\s*--[^,()\"<>]*,\s*([^()\"<>]*(?:\([^()\"<>]*\))?[^()\"<>]*?)\s*\)")


def prepared(text):
    """The document as the program hands it to the rasteriser: the text colour black, a CSS
    variable with a fallback replaced by the fallback."""
    for key in ("context-fill", "context-stroke"):
        text = text.replace(key, "#000000")
    for _ in range(16):
        new = _VARIABLE.sub(r"\1", text)
        if new == text:
            break
        text = new
    return text


_ROOT = re.compile(r"<svg\b[^>]*>", re.S)
_PLACE = re.compile(r"\s(?:x|y|width|height|overflow)\s*=\s*(\"[^\"]*\"|'[^']*')", re.S)


def in_em(text, upm, ppem, span=3, element=None):
    """The document inside one of span x span em laid out around its em (from -1 em to 2 em
    across, -2 em to 1 em down), rendered at ppem: the outer document's text and its size. With an
    element id ("glyph7"), the other elements whose ids name glyphs are not drawn."""
    m = _ROOT.search(text)
    if not m:
        return None, 0
    tag = _PLACE.sub("", m.group(0)[:-1].rstrip("/"))
    inner = '%s x="0" y="0" width="%d" height="%d" overflow="visible">' % (tag, upm, upm)
    size = span * ppem
    outer = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%d %d %d %d">'
             % (size, size, -upm, -2 * upm, span * upm, span * upm))
    if element:
        outer += '<style>[id^="glyph"]:not(svg):not(#%s) { display: none }</style>' % element
    body = text[:m.start()] + inner + text[m.end():]
    # a prolog (declaration, doctype, comments) stays in front of the outer element
    prolog_end = m.start()
    prolog, rest = body[:prolog_end], body[prolog_end:]
    return prolog + outer + rest + "</svg>", size


def own_element(text, glyph):
    """ "glyph<id>" when the document holds the glyph's own element below its root (a document
    that draws several glyphs), else None."""
    m = _ROOT.search(text)
    own = re.compile(r"""\sid\s*=\s*["']glyph%d["']""" % glyph)
    if not m or own.search(m.group(0)) or not own.search(text, m.end()):
        return None
    return "glyph%d" % glyph


def rsvg_picture(document, upm, ppem, glyph=None):
    """rsvg-convert's drawing of a glyph document (bytes or text), or None when it fails; with a
    glyph id, only that glyph's own element when the document holds one below its root."""
    text = prepared(unpacked(document))
    text, size = in_em(text, upm, ppem, element=own_element(text, glyph) if glyph is not None else None)
    if text is None:
        return None
    r = subprocess.run(["rsvg-convert", "-f", "png"], input=text.encode("utf-8"), capture_output=True)
    if r.returncode != 0 or not r.stdout:
        return None
    return png_picture(r.stdout)


def cut(picture):
    """The picture cut to the pixels that are painted beyond the fringe."""
    w, h, px = picture
    ys, xs = numpy.nonzero(px[:, :, 3] >= FRINGE)
    if len(xs) == 0:
        return blank()
    x0, x1, y0, y1 = xs.min(), xs.max() + 1, ys.min(), ys.max() + 1
    return (int(x1 - x0), int(y1 - y0), px[y0:y1, x0:x1])


def painted(picture):
    return int(numpy.count_nonzero(picture[2][:, :, 3] >= FRINGE)) if picture[0] and picture[1] else 0


def _soft(px):
    """Each pixel the mean of its 3 x 3 neighbourhood (outside the picture: nothing)."""
    h, w = px.shape[:2]
    padded = numpy.zeros((h + 2, w + 2, 4))
    padded[1:-1, 1:-1] = px
    return sum(padded[y:y + h, x:x + w] for y in range(3) for x in range(3)) / 9.0


def same_picture(a, b):
    """(same, share of differing pixels, ink ratio) of two drawings."""
    a, b = cut(a), cut(b)
    if a[0] == 0 or b[0] == 0:
        same = a[0] == b[0]
        return same, 0.0 if same else 1.0, 1.0 if same else 0.0
    ink_a, ink_b = a[2][:, :, 3].sum(), b[2][:, :, 3].sum()
    ink = ink_b / ink_a
    if abs(a[0] - b[0]) > SIZE_TOLERANCE or abs(a[1] - b[1]) > SIZE_TOLERANCE:
        return False, 1.0, float(ink)
    best = 1.0
    # the cut drawings laid over each other from their left edges to their right edges, top to
    # bottom, and a pixel beyond (a softer drawing has a wider fringe)
    for dx in range(min(0, a[0] - b[0]) - 1, max(0, a[0] - b[0]) + 2):
        for dy in range(min(0, a[1] - b[1]) - 1, max(0, a[1] - b[1]) + 2):
            x0, y0 = min(0, dx), min(0, dy)
            w = max(a[0], dx + b[0]) - x0
            h = max(a[1], dy + b[1]) - y0
            pa, pb = numpy.zeros((h, w, 4)), numpy.zeros((h, w, 4))
            pa[-y0:-y0 + a[1], -x0:-x0 + a[0]] = a[2]
            pb[dy - y0:dy - y0 + b[1], dx - x0:dx - x0 + b[0]] = b[2]
            ink_pixels = (pa[:, :, 3] >= FRINGE) | (pb[:, :, 3] >= FRINGE)
            differ = (numpy.abs(_soft(pa) - _soft(pb)).max(axis=2) > PIXEL_TOLERANCE) & ink_pixels
            best = min(best, differ.sum() / max(1, ink_pixels.sum()))
    return best <= SHARE_TOLERANCE and abs(ink - 1) <= INK_TOLERANCE, float(best), float(ink)


# ---- FreeType ---------------------------------------------------------------------------------
class _Bitmap(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_uint), ("width", ctypes.c_uint), ("pitch", ctypes.c_int),
                ("buffer", ctypes.POINTER(ctypes.c_ubyte)), ("num_grays", ctypes.c_ushort),
                ("pixel_mode", ctypes.c_ubyte), ("palette_mode", ctypes.c_ubyte), ("palette", ctypes.c_void_p)]


class _Slot(ctypes.Structure):
    _fields_ = [("library", ctypes.c_void_p), ("face", ctypes.c_void_p), ("next", ctypes.c_void_p),
                ("glyph_index", ctypes.c_uint), ("generic", ctypes.c_void_p * 2), ("metrics", ctypes.c_long * 8),
                ("linear", ctypes.c_long * 2), ("advance", ctypes.c_long * 2), ("format", ctypes.c_uint),
                ("bitmap", _Bitmap), ("bitmap_left", ctypes.c_int), ("bitmap_top", ctypes.c_int)]


class _Face(ctypes.Structure):
    _fields_ = [("longs", ctypes.c_long * 5), ("names", ctypes.c_char_p * 2), ("num_fixed_sizes", ctypes.c_int),
                ("available_sizes", ctypes.c_void_p), ("num_charmaps", ctypes.c_int), ("charmaps", ctypes.c_void_p),
                ("generic", ctypes.c_void_p * 2), ("bbox", ctypes.c_long * 4), ("shorts", ctypes.c_short * 8),
                ("glyph", ctypes.POINTER(_Slot))]


class FreeTypeFont:
    """One face opened by FreeType; picture(glyph, ppem) is its colour drawing (None when FreeType
    gives no colour drawing of the glyph)."""

    def __init__(self, path):
        self.ft = ctypes.CDLL(ctypes.util.find_library("freetype"))
        self.lib, self.face = ctypes.c_void_p(), ctypes.POINTER(_Face)()
        self.ft.FT_Init_FreeType(ctypes.byref(self.lib))
        if self.ft.FT_New_Face(self.lib, os.fsencode(path), 0, ctypes.byref(self.face)):
            raise OSError("FreeType cannot open %s" % path)

    def picture(self, glyph, ppem):
        self.ft.FT_Set_Pixel_Sizes(self.face, 0, ppem)
        if self.ft.FT_Load_Glyph(self.face, glyph, (1 << 20) | (1 << 1)):  # FT_LOAD_COLOR, FT_LOAD_NO_HINTING
            return None
        slot = self.face.contents.glyph
        if slot.contents.format != 0x62697473:  # an outline still: drawn into a bitmap
            self.ft.FT_Render_Glyph(slot, 0)
        b = slot.contents.bitmap
        if b.pixel_mode != 7 or b.rows == 0 or b.width == 0:  # not BGRA
            return None
        raw = ctypes.string_at(b.buffer, b.rows * abs(b.pitch))
        bgra = numpy.frombuffer(raw, dtype=numpy.uint8).reshape(b.rows, abs(b.pitch))[:, :b.width * 4]
        bgra = bgra.reshape(b.rows, b.width, 4).astype(float)
        return (b.width, b.rows, bgra[:, :, [2, 1, 0, 3]])  # FreeType's are premultiplied already

    def advance(self, glyph):
        """The glyph's advance width in font units, unhinted (None when FreeType cannot load it)."""
        if self.ft.FT_Load_Glyph(self.face, glyph, 1 | (1 << 1)):  # FT_LOAD_NO_SCALE, FT_LOAD_NO_HINTING
            return None
        return self.face.contents.glyph.contents.advance[0]

    def close(self):
        self.ft.FT_Done_Face(self.face)
        self.ft.FT_Done_FreeType(self.lib)


# ---- whole fonts -------------------------------------------------------------------------------
def _documents(font):
    """glyph id -> (document, whether it draws that glyph alone or holds the glyph's element)"""
    out = {}
    if "SVG " not in font:
        return out
    n = len(font.getGlyphOrder())
    for doc in font["SVG "].docList:
        for g in range(doc.startGlyphID, min(doc.endGlyphID, n - 1) + 1):
            alone = doc.startGlyphID == doc.endGlyphID
            out[g] = (doc.data, alone or own_element(unpacked(doc.data), g) is not None)
    return out


def colour_glyphs(font):
    """The glyph ids that the font draws in colour (COLR version 0 base glyphs, glyphs with an SVG
    document, glyphs with an sbix image)."""
    order = font.getGlyphOrder()
    ids = {name: k for k, name in enumerate(order)}
    if "COLR" in font and font["COLR"].version == 0:
        return sorted(ids[b] for b in font["COLR"].ColorLayers if b in ids)
    if "SVG " in font:
        return sorted(_documents(font))
    if "sbix" in font:
        return sorted({ids[n] for s in font["sbix"].strikes.values() for n, g in s.glyphs.items()
                       if g.graphicType and g.imageData and n in ids})
    return []


def drawing(path, font, glyph, ppem, freetype=None):
    """The font's colour drawing of a glyph at ppem: its SVG document by rsvg-convert (the glyph's
    own element of a document that holds one), its sbix image of that strike, its COLR layers by
    FreeType. None when it has none or it cannot be drawn; the string "shared" for a document of
    several glyphs without an element of the glyph's own (not compared)."""
    upm = font["head"].unitsPerEm
    if "SVG " in font:
        doc = _documents(font).get(glyph)
        if doc is None:
            return None
        return rsvg_picture(doc[0], upm, ppem, glyph) if doc[1] else "shared"
    if "sbix" in font:
        strike = font["sbix"].strikes.get(ppem)
        name = font.getGlyphOrder()[glyph]
        g = strike.glyphs.get(name) if strike else None
        if g is None or g.graphicType != "png " or not g.imageData:
            return None
        return png_picture(g.imageData)
    if "COLR" in font and freetype is not None:
        return freetype.picture(glyph, ppem)
    return None


def compare_fonts(source, converted, ppem):
    """Each colour glyph of the source font, its drawing (SVG documents by rsvg-convert, COLR
    layers by FreeType) against the converted font's drawing of the same glyph at ppem: a list of
    (glyph id, glyph name, verdict); verdict is "same", "differs", "blank" (a drawing with no
    visible pixel where the source has some), "missing" (the converted font has no colour
    drawing of the glyph) or "not compared" (a document that draws several glyphs)."""
    from fontTools.ttLib import TTFont

    a, b = TTFont(source), TTFont(converted)
    ft = FreeTypeFont(source) if "COLR" in a else None
    out = []
    try:
        for g in colour_glyphs(a):
            name = a.getGlyphOrder()[g]
            want = drawing(source, a, g, ppem, ft)
            got = drawing(converted, b, g, ppem)
            if isinstance(want, str) or isinstance(got, str):
                out.append((g, name, "not compared"))
                continue
            nothing = want is None or painted(want) == 0
            if got is None:
                verdict = "same" if nothing else "missing"
            elif painted(got) == 0 and not nothing:
                verdict = "blank"
            else:
                verdict = "same" if same_picture(want or blank(), got)[0] else "differs"
            out.append((g, name, verdict))
    finally:
        if ft:
            ft.close()
    return out


def save_png(picture, path):
    """Writes a picture as a PNG (for looking at a difference)."""
    w, h, px = picture
    a = px[:, :, 3:4]
    straight = numpy.where(a > 0, px[:, :, :3] * 255.0 / numpy.maximum(a, 1), 0)
    rgba = numpy.concatenate([straight, a], axis=2).clip(0, 255).astype(numpy.uint8)
    head = b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (w, h)
    with tempfile.NamedTemporaryFile(suffix=".pam") as f:
        f.write(head + rgba.tobytes())
        f.flush()
        subprocess.run(["convert", f.name, path], check=True)
