// Paragraph mode of the full-font preview: the sample text, its glyphs, line breaking with pair
// kerning and the colour queue.
#include "render/freetypetext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "model/pascal.h"
#include "model/seams.h"
#include "render/freetypeint.h"
#include "render/freetypeint_preview.h"
#include "render/freetypeman.h"

namespace FREETYPETEXT {

using FREETYPEMAN::CFONT;

// The preview text runs through this unit in three steps: FTT_LOADSAMPLETEXT yields UTF-16,
// FTT_CREATEGLYPHARRAY turns it into glyph ids, and FTT_PUTPARAPREVIEW sets those ids once for
// each record in paragraphs. The records carry their position from one draw to the next, so a
// scroll reuses them and a relayout recomputes them. YSCROLL is only read here, while YMAX is
// written at the end of a relayout. Colour glyphs collect in colourQueue, which each draw starts
// anew by resetting colourCount.
int32_t DISPLAYMODE = 0;
int32_t YSCROLL = 0;
int32_t YMAX = 0;
std::vector<tparapreview> paragraphs;
std::vector<tcolour> colourQueue;
int32_t colourCount = 0;

namespace {

int32_t pixels(double points) { return static_cast<int32_t>(zelk::pround(SCREENDPI * points / 72.0)); }

bool blankOrControl(char16_t c) { return c <= 0x20; }

// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string fromUtf8(const std::string& s) {
  // Decodes one sequence per round. E2 82 AC starts with 2, becomes 0x82 and then 0x20AC.
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t n = 1;
    if (b < 0x80) cp = b;
    else if ((b >> 5) == 6) n = 2, cp = b & 0x1F;
    else if ((b >> 4) == 14) n = 3, cp = b & 0x0F;
    else if ((b >> 3) == 30) n = 4, cp = b & 0x07;
    else n = 0;
    bool ok = n > 0 && i + n <= s.size();
    for (size_t k = 1; ok && k < n; ++k) {
      const auto c = static_cast<uint8_t>(s[i + k]);
      if ((c >> 6) != 2) ok = false;
      else cp = (cp << 6) | (c & 0x3F);
    }
    // Only one byte is skipped on failure, so decoding picks up again at the very next byte. A
    // text cut off after E2 82 therefore gives two U+FFFD.
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
    i += n;
  }
  return out;
}

}  // namespace

// Without a paragraph record both preview modes only clear the bitmap, so FTT_LOADSINGLEPARADATA
// has to follow before anything is drawn.
void FTT_INIT() {
  paragraphs.clear();
  FREETYPEMAN::FTLIB = FREETYPEINT::FTINIT();
}

std::u16string FTT_LOADSAMPLETEXT(const std::string& file) {
  // a regular file only: a FIFO would keep the preview waiting for a writer
  const auto text = zelk::readWholeText(file);
  // The error message is returned as if it were the sample, so it appears in the preview itself.
  if (!text) return fromUtf8("ERROR: Cannot load file: " + file);
  std::istringstream in(*text);
  std::u16string result;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // The byte order mark has to go before trimming: it decodes to U+FEFF, which blankOrControl
    // does not count as blank.
    if (first && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    first = false;
    std::u16string t = fromUtf8(line);
    // Trimming also removes the CR of a CR LF line end, which would otherwise be read as a
    // paragraph mark.
    size_t a = 0, b = t.size();
    while (a < b && blankOrControl(t[a])) ++a;
    while (b > a && blankOrControl(t[b - 1])) --b;
    t = t.substr(a, b - a);
    if (t.empty()) {
      result.push_back(u'\r');
    } else {
      // The joining blank also precedes the first line of a paragraph, where FTT_PUTGLYPHARRAY
      // drops it. The lines "Ab", "" and "cd" become " Ab", CR, " cd".
      result.push_back(u' ');
      result += t;
    }
  }
  if (in.bad()) return u"ERROR: Cannot load file.";
  return result;
}

TGLYPHARRAY FTT_CREATEGLYPHARRAY(FT_Face face, const std::u16string& text, bool hideUnmapped) {
  TGLYPHARRAY out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      out.push_back(-1);
      continue;
    }
    // -2 means not resolved yet; 0 cannot serve because it is a valid result, the missing glyph.
    int32_t glyph = -2;
    if (c == u'&' && i + 2 < text.size()) {
      int32_t used = 0;
      const uint16_t g = FREETYPEINT::GETEXTCHARWIDE(used, text.substr(i + 1));
      if (used > 0) {
        // Skips the characters after the ampersand; the loop's own step passes the ampersand.
        i += size_t(used);
        glyph = g != 0 ? g : FREETYPEMAN::CF_GET_CHAR_INDEX(face, u'&');
      }
    }
    if (glyph == -2) {
      // A surrogate pair is one character: looked up as a whole.
      uint32_t code = c;
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        code = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
        ++i;
      }
      glyph = FREETYPEMAN::CF_GET_CHAR_INDEX(face, code);
    }
    if (glyph == 0 && hideUnmapped) continue;
    out.push_back(glyph);
  }
  return out;
}

// Rounding twice keeps the bitmap size a multiple of the layout size: 10 points are 13 layout
// pixels and 26 bitmap pixels at ratio 2, where a single rounding would give 27.
int32_t FTT_PIXELSIZE(double points, double ratio) {
  const int32_t logical = pixels(points);
  if (!(ratio > 0 && ratio <= 16) || ratio == 1.0) return logical;
  return static_cast<int32_t>(zelk::pround(logical * ratio));
}

// A top of 0 marks the record as not laid out, so the next draw places it even without relayout.
void FTT_LOADSINGLEPARADATA(double size, double spacing) { paragraphs.assign(1, tparapreview{size, spacing, 0, 0}); }

void QUEUECOLOURGLYPH(double x, double y, uint16_t glyph) {
  // The queue grows ahead of need and is not shrunk, so entries from colourCount onwards are stale
  // or blank and must not be drawn.
  if (colourCount >= static_cast<int32_t>(colourQueue.size())) colourQueue.resize(size_t(colourCount) + 100);
  colourQueue[size_t(colourCount++)] = {x, y, glyph};
}

bool FTT_PUTPARAPREVIEW(FT_Bitmap& bitmap, FT_Face face, TGLYPHARRAY& glyphs, FTTEXTFLAG flags) {
  colourCount = 0;
  FREETYPEMAN::CLEARBMPBUFFER(bitmap);
  if (paragraphs.empty()) return true;
  // The first baseline follows from the line height: a height ratio of 1 at 20 points gives 27,
  // then 46 + 36 = 82.
  const int64_t h = std::max<int64_t>(zelk::pround(CFONT.heightRatio * 1.2 * paragraphs[0].size) + 3, 8);
  double y = double(zelk::pround(double(h) * 1.7) + 36);
  for (tparapreview& p : paragraphs) {
    // The bitmap's rows are divided by the ratio because p.top is in layout pixels.
    if (!flags.relayout && p.top != 0 && p.top > double(bitmap.rows) / flags.ratio() + YSCROLL) return true;
    CFONT.pixelSize = FTT_PIXELSIZE(p.size, flags.ratio());
    const int32_t spacing = pixels(p.spacing);
    FTTEXTFLAG f = flags;
    f.lineExtent = spacing;
    // A paragraph record made anew (top 0) is placed as a relayout would place it.
    if (flags.relayout || p.top == 0) p.top = y;
    else y = p.top;
    double x = flags.left;
    FTT_PUTGLYPHARRAY(bitmap, face, x, y, glyphs, f);
    // FTT_PUTGLYPHARRAY has moved y to the baseline of the last line it reached.
    y = y + 2 * std::max(spacing, 8) + 24;
    p.bottom = y;
  }
  // Without relayout the glyph run stops below the view, so y would fall short of the full height.
  if (flags.relayout) YMAX = static_cast<int32_t>(zelk::pround(y));
  return true;
}

bool FTT_PUTGLYPHARRAY(FT_Bitmap& bitmap, FT_Face face, double& x, double& y, TGLYPHARRAY& glyphs, FTTEXTFLAG flags) {
  if (glyphs.empty()) return true;
  const double L = flags.left, R = flags.right, S = flags.lineExtent;
  const int32_t space = CFONT.spaceGlyph;
  const double ratio = flags.ratio();
  const double rows = bitmap.rows / ratio;
  const bool colour = FREETYPEMAN::COLOURKIND() != 0 && flags.colourOn;
  int32_t prev = 0, line = 1;
  for (const int32_t entry : glyphs) {
    if (!(flags.maxLines < 1 || line <= flags.maxLines)) break;
    if (entry < 0) {
      // A paragraph break moves down two lines, leaving one empty, and both count towards
      // maxLines.
      x = L;
      y += 2 * S;
      prev = 0;
      line += 2;
      continue;
    }
    // prev is 0 at the start of a line, so leading blanks take no room.
    if (entry == space && prev == 0) continue;
    const auto glyph = static_cast<uint16_t>(entry);
    FT_Outline outline{};
    const bool drawable = FREETYPEMAN::CF_LOADGLYPH(face, glyph, outline);
    // Metrics are in 1/64 bitmap pixels: 1280 at ratio 2 is 20 bitmap pixels or 10 layout pixels.
    const double advance = double(CFONT.glyphs[glyph].metrics.horiAdvance) / 64.0 / ratio;
    double k = (prev != 0 && flags.kerning) ? FREETYPEMAN::CT_GET_KERNING(face, uint32_t(prev), glyph) / ratio : 0;
    const double right = double(zelk::pround(advance + x + k));
    // A blank breaks the line early, within 60 pixels of the limit, so that most breaks fall
    // between words. With R at 800 a blank ending beyond 740 breaks, while another glyph breaks
    // only beyond 800, even inside a word.
    if (right > R || (entry == space && right > R - 60)) {
      x = L;
      y += S;
      prev = 0;
      ++line;
      k = 0;  // no kerning against the last glyph of the line above
      if (entry == space) continue;
    }
    // y only grows, so nothing after this point can come into view.
    if (!flags.relayout && y - YSCROLL > S + rows) return false;
    x += k;
    const double vy = y - YSCROLL;
    // One line of margin on both sides keeps glyphs whose baseline is outside the view but which
    // reach into it.
    if (-S < vy && vy < S + rows) {
      // Queued positions stay in view pixels, whereas the bitmap needs them times the ratio.
      if (colour && FREETYPEMAN::ISCOLOURGLYPH(glyph)) QUEUECOLOURGLYPH(x, vy, glyph);
      else if (drawable) FREETYPEMAN::BMPBUFFER_PUTGLYPH(bitmap, outline, x * ratio, vy * ratio);
    }
    x += advance;
    prev = glyph;
  }
  return false;
}

std::string FORMATPOINTSIZE(double value) {
  const double v = double(zelk::pround(value * 10.0)) / 10.0;
  char buf[64];
  // Without a precision to_chars writes the shortest form that reads back the same, so no trailing
  // zeros appear.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string PARAGRAPHLABEL(const tparapreview& p) {
  return FORMATPOINTSIZE(p.size) + " ON " + FORMATPOINTSIZE(p.spacing) + " POINT";
}

int32_t PARAGRAPHLABELY(const tparapreview& p) {
  // Lifts the label by one line height above the first baseline: top 82 with a line height of 27
  // gives 55 when unscrolled.
  return static_cast<int32_t>(zelk::pround(p.top) - (zelk::pround(CFONT.heightRatio * 1.2 * p.size) + 3) - YSCROLL);
}

}  // namespace FREETYPETEXT
