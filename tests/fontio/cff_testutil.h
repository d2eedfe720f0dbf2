// Helpers of the CFF tests: finding tables in an sfnt file, reading its CFF table into the glyph
// store, and the outlines fontTools draws for the same charstrings, in the editor's cubic form.
#pragma once

#include <stdexcept>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/seams.h"
#include "support/scripted.h"

namespace cfftest {

struct Table {
  uint32_t offset = 0, length = 0;
};

inline std::map<std::string, Table> tableDirectory(const std::vector<uint8_t>& file) {
  std::map<std::string, Table> dir;
  zelk::ByteReader r(file);
  r.seek(4);
  const uint16_t n = r.u16be();
  r.seek(12);
  for (int k = 0; k < n && r.ok(); ++k) {
    uint8_t tag[4];
    r.bytes(tag, 4);
    r.u32be();
    Table t;
    t.offset = r.u32be();
    t.length = r.u32be();
    dir[std::string(reinterpret_cast<char*>(tag), 4)] = t;
  }
  return dir;
}

inline std::vector<uint8_t> fileBytes(const std::filesystem::path& p) {
  auto b = zelk::readWholeFile(p);
  if (!b) throw std::runtime_error("cannot read " + p.string());
  return *b;
}

inline uint16_t numGlyphs(const std::vector<uint8_t>& file) {
  auto dir = tableDirectory(file);
  const auto maxp = dir.find("maxp");
  if (maxp == dir.end() || uint64_t(maxp->second.offset) + 6 > file.size()) throw std::runtime_error("no maxp table");
  return zelk::getBE16(file.data() + maxp->second.offset + 4);
}

// One node: position, incoming control, outgoing control (offsets from the node).
struct Node {
  int32_t x, y, c1x, c1y, c2x, c2y;
  bool operator==(const Node&) const = default;
};
inline void PrintTo(const Node& n, std::ostream* os) {
  *os << "(" << n.x << "," << n.y << " in " << n.c1x << "," << n.c1y << " out " << n.c2x << "," << n.c2y << ")";
}
using Contour = std::vector<Node>;

// The outgoing control of a contour's closing copy is not drawn; a contour read back from a
// charstring gives it the first node's, as when a contour is closed onto its first node.
inline std::vector<Contour> closedForm(std::vector<Contour> glyph) {
  for (Contour& c : glyph)
    if (c.size() >= 2 && c.back().x == c.front().x && c.back().y == c.front().y) {
      c.back().c2x = c.front().c2x;
      c.back().c2y = c.front().c2y;
    }
  return glyph;
}
struct Glyph {
  std::vector<Contour> contours;
  bool composite = false;  // drawn from components (an accented endchar), given decomposed
};

// The glyphs fontTools draws for a CFF font, turned into nodes the way the editor keeps them:
// nodes rounded halves to even, controls as offsets from the unrounded node, contours closed
// onto their first node when the last one lies within 1 unit, else with an added copy.
inline const char* kDrawScript = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
if sys.argv[2] == 'raw':
    import io
    from fontTools.cffLib import CFFFontSet
    cff = CFFFontSet()
    cff.decompile(io.BytesIO(open(sys.argv[1], 'rb').read()), None)
    td = cff[cff.fontNames[0]]
    order = list(td.charset)
    def draw(name, pen):
        td.CharStrings[name].draw(pen)
else:
    from fontTools.pens.recordingPen import DecomposingRecordingPen
    f = TTFont(sys.argv[1])
    gs = f.getGlyphSet()
    order = f.getGlyphOrder()
    def draw(name, pen):
        gs[name].draw(pen)
out = []
for name in order:
    probe = RecordingPen()
    draw(name, probe)
    comp = any(op == 'addComponent' for op, _ in probe.value)
    pen = DecomposingRecordingPen(gs) if sys.argv[2] != 'raw' else RecordingPen()
    draw(name, pen)
    contours = []
    cur = None
    pos = None
    for op, args in pen.value:
        if op == 'moveTo':
            pos = args[0]
            cur = [[round(pos[0]), round(pos[1]), 0, 0, 0, 0]]
            contours.append(cur)
        elif op == 'lineTo':
            pos = args[0]
            cur.append([round(pos[0]), round(pos[1]), 0, 0, 0, 0])
        elif op == 'curveTo':
            c1, c2, p = args
            cur[-1][4] = round(c1[0] - pos[0]); cur[-1][5] = round(c1[1] - pos[1])
            cur.append([round(p[0]), round(p[1]), round(c2[0] - p[0]), round(c2[1] - p[1]), 0, 0])
            pos = p
        elif op == 'closePath':
            if len(cur) >= 2:
                a, b = cur[0], cur[-1]
                if abs(a[0] - b[0]) <= 1 and abs(a[1] - b[1]) <= 1:
                    b[0], b[1] = a[0], a[1]
                    a[2], a[3] = b[2], b[3]
                    b[4], b[5] = a[4], a[5]
                else:
                    cur.append([a[0], a[1], 0, 0, 0, 0])
    out.append('G %d %d' % (len(contours), 1 if comp else 0))
    for c in contours:
        out.append('C %d' % len(c))
        for n in c:
            out.append(' '.join(str(v) for v in n))
print('\n'.join(out))
)PY";

// mode "font": an sfnt file; "raw": a CFF table alone.
inline std::vector<Glyph> drawnGlyphs(const std::filesystem::path& font, const std::string& mode, bool* ok) {
  const std::string text = zelktest::runPython(kDrawScript, {font.string(), mode}, ok);
  std::vector<Glyph> glyphs;
  std::istringstream in(text);
  std::string tag;
  while (in >> tag) {
    if (tag == "G") {
      Glyph g;
      int n, comp;
      in >> n >> comp;
      g.composite = comp != 0;
      glyphs.push_back(g);
    } else if (tag == "C") {
      int n;
      in >> n;
      Contour c(static_cast<size_t>(n));
      for (Node& node : c) in >> node.x >> node.y >> node.c1x >> node.c1y >> node.c2x >> node.c2y;
      glyphs.back().contours.push_back(c);
    }
  }
  return glyphs;
}

inline std::vector<Glyph> fontToolsGlyphs(const std::filesystem::path& font, bool* ok) {
  return drawnGlyphs(font, "font", ok);
}
inline std::vector<Glyph> fontToolsCffGlyphs(const std::filesystem::path& raw, bool* ok) {
  return drawnGlyphs(raw, "raw", ok);
}

}  // namespace cfftest
