// Glyphs of a variable font only looked at, with or without the Master Outlines window, at the
// default outline or at a master, keep their gvar data byte for byte when the font is saved: the
// points a master leaves unlisted stay unlisted, and so do the components of composites viewed.
// An edited master lists what the edit moved, with its exact deltas, and leaves the points it did
// not move unlisted.
#include "app/test_filecmds_support.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/zelk3_hooks.h"
#include "app/zelk3_session.h"
#include "app/zelk3_undo.h"
#include "app/zelkmain_glyphcmds.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_psnames.h"
#include "variation/interpolate_walk.h"
#include "variation/ui/thvar.h"
#include "variation/varimod_model.h"

namespace {

using namespace filecmdtest;
using zelktest::ScriptedMessageBox;
namespace fs = std::filesystem;

uint32_t be16(const std::vector<uint8_t>& b, size_t at) { return at + 2 <= b.size() ? (b[at] << 8) | b[at + 1] : 0; }
uint32_t be32(const std::vector<uint8_t>& b, size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }

// Every glyph's variation data in a font file's gvar table: the bytes between its two offsets.
std::vector<std::vector<uint8_t>> gvarGlyphs(const fs::path& file) {
  const auto tables = zelktest::sfntTables(file);
  const auto it = tables.find("gvar");
  if (it == tables.end()) return {};
  const std::vector<uint8_t>& t = it->second;
  const uint32_t glyphs = be16(t, 12), longOffsets = be16(t, 14) & 1, data = be32(t, 16);
  const auto offset = [&](uint32_t g) { return data + (longOffsets ? be32(t, 20 + 4 * g) : 2 * be16(t, 20 + 2 * g)); };
  std::vector<std::vector<uint8_t>> out;
  for (uint32_t g = 0; g < glyphs; ++g) {
    const uint32_t a = offset(g), b = offset(g + 1);
    if (a > b || b > t.size()) return {};
    out.emplace_back(t.begin() + a, t.begin() + b);
  }
  return out;
}

// Glyph number n (0-based) made current with Find glyph.
void findGlyph(int n) {
  ZELK3::ZELK3_GETGLYPH(uint16_t(n));
  ASSERT_EQ(ZELK3::GGG, n + 1);
}

// A row of the Master Outlines window chosen as a click on it chooses it (0: the default outline).
void chooseRow(uint16_t row) {
  ASSERT_TRUE(VARGUI::COMMITOUTLINE());
  ZELK3H::VARSEL = row;
  ZELK3::RELOADGLYPH_997();
}

class ViewedVariations : public FileCommands {
 protected:
  // Opens a copy of a font with the Master Outlines window shown and the glyph `first` found.
  void openAt(const std::string& font, const std::string& first, ScriptedFiles& files) {
    fs::create_directories((tmp.path() / font).parent_path());
    ASSERT_TRUE(openCopy(font, files));
    source = gvarGlyphs(zelktest::fontPath(font));
    ASSERT_FALSE(source.empty());
    ZELK3::OPENVARWINDOW();
    ASSERT_TRUE(ZELK3H::VARON);
    const int n = TTHMOD::FINDDEFPSNAMES(first);
    ASSERT_GT(n, 0) << first;
    findGlyph(n);
  }
  // Saves as `name` in the test's folder; ots-sanitize passes the font.
  fs::path saveAs(const std::string& name, ScriptedFiles& files) {
    const fs::path out = tmp.path() / name;
    files.answer(out.string());
    EXPECT_TRUE(ZELKMAIN::SAVEFONT()) << "stage " << TTHMOD::ETRACK;
    std::string ots;
    EXPECT_TRUE(otsPasses(out.string(), &ots)) << ots;
    return out;
  }
  std::vector<std::vector<uint8_t>> source;
};

TEST_F(ViewedVariations, AreSavedWithTheirVariationDataByteForByte) {
  const struct {
    const char* font;
    const char* first;  // the glyph Find glyph reaches
    uint16_t row;       // the Master Outlines row chosen there (0: the default outline)
    int keys;           // Page Down presses from there
  } cases[] = {
      // a glyph whose masters leave points to be inferred, between fractions of a unit, then
      // composites of it and of other such glyphs
      {"Inter-roman.var.ttf", "uni00C5", 0, 3},
      {"Inter-roman.var.ttf", "uni00C5", 1, 3},
      {"Inter-roman.var.ttf", "uni00C5", 2, 3},
      {"Inter-roman.var.ttf", "uni00AE", 2, 4},
      {"var-2axes.ttf", "space", 0, 8},
      {"var-2axes.ttf", "space", 3, 8},
      {"fixtures/var-layout.ttf", "f_i", 1, 7},
      {"fixtures/var-nested.ttf", "tri", 1, 7},
      {"fixtures/var-colr-composite.ttf", "A", 1, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " from " + c.first + " at row " + std::to_string(c.row));
    ScriptedFiles files;
    ScriptedMessageBox box;
    openAt(c.font, c.first, files);
    if (HasFatalFailure()) return;
    chooseRow(c.row);
    if (HasFatalFailure()) return;
    const int32_t first = ZELK3::GGG;
    for (int k = 1; k <= c.keys; ++k) {
      ZELKMAIN::NEXTGLYPH();
      ASSERT_EQ(ZELK3::GGG, first + k) << "Page Down " << k;
    }
    for (const auto& call : box.calls()) ADD_FAILURE() << "message: " << call.text;
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
    const auto saved = gvarGlyphs(saveAs("viewed.ttf", files));
    ASSERT_EQ(saved.size(), source.size());
    for (size_t g = 0; g < source.size(); ++g) EXPECT_EQ(saved[g], source[g]) << "glyph " << g;
    TearDown();
    SetUp();
  }
}

// How the edited master of a glyph was saved, against the source: the master as a renderer
// applies it (its unlisted points inferred, rounded) must be the source's with point p moved by
// dx; the points it leaves unlisted must be some of the source's; the other master must be the
// source's as it came. Prints what differs, nothing when all is so.
constexpr const char* kEditedMaster = R"PY(
import sys
from fontTools.ttLib import TTFont
def masters(path, name):
    f = TTFont(path)
    coords, controls = f['glyf']._getCoordinatesAndControls(name, f['hmtx'].metrics)[:2]
    out = []
    for v in f['gvar'].variations[name]:
        listed = list(v.coordinates)
        v.calcInferredDeltas(coords, controls.endPts)
        out.append((listed, [tuple(round(c) for c in d) for d in v.coordinates]))
    return out
source, saved = masters(sys.argv[1], sys.argv[3]), masters(sys.argv[2], sys.argv[3])
p, dx = int(sys.argv[4]), int(sys.argv[5])
x, y = source[0][1][p]
source[0][1][p] = (x + dx, y)
if saved[0][1] != source[0][1]:
    print('drawn:', [(i, a, b) for i, (a, b) in enumerate(zip(saved[0][1], source[0][1])) if a != b])
unlisted = [i for i, c in enumerate(saved[0][0]) if c is None]
if not unlisted or any(source[0][0][i] is not None for i in unlisted):
    print('unlisted:', unlisted, [i for i, c in enumerate(source[0][0]) if c is None])
if saved[1][0] != source[1][0]:
    print('other master differs')
)PY";

// An edit at a master of a glyph that leaves points to be inferred: saved, the master draws as it
// was edited (the point moved by the edit, every other point where it was), keeps unlisted the
// points that still come where they were, and the rest of the font's variation data is kept
// byte for byte, the edited glyph's other master too.
TEST_F(ViewedVariations, AnEditedMasterKeepsTheUnmovedPointsInferred) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  openAt("Inter-roman.var.ttf", "uni00C5", files);
  if (HasFatalFailure()) return;
  const int n = ZELK3::GGG - 1;
  const auto& r = VARIMOD::GLYPHVAR()[n];
  ASSERT_EQ(r.MasterCount, 2);
  chooseRow(1);
  if (HasFatalFailure()) return;
  // the first point the master lists
  const auto items = INTERPOLATE::VARITEMS(NODESUNIT::NODES);
  ASSERT_EQ(items.size(), r.VarPoints);
  size_t p = 0;
  while (p < items.size() && r.MasterDeltas[0][p].dx == VARIMOD::NOTREFERENCED) ++p;
  ASSERT_LT(p, items.size());
  ZELK3::SAVEUNDO();
  NODESUNIT::NODES.Changed = 1;
  INTERPOLATE::ITEMPOINT(NODESUNIT::NODES, items[p]).x += 7;
  INTERPOLATE::CLOSECONTOURS(NODESUNIT::NODES);
  ZELKMAIN::NEXTGLYPH();
  ASSERT_EQ(ZELK3::GGG, n + 2);
  for (const auto& call : box.calls()) ADD_FAILURE() << "message: " << call.text;
  const fs::path out = saveAs("edited.ttf", files);
  const auto saved = gvarGlyphs(out);
  ASSERT_EQ(saved.size(), source.size());
  for (size_t g = 0; g < source.size(); ++g) {
    if (g != size_t(n)) EXPECT_EQ(saved[g], source[g]) << "glyph " << g;
  }
  EXPECT_NE(saved[size_t(n)], source[size_t(n)]);

  bool ok = false;
  const std::string differs = zelktest::runPython(
      kEditedMaster,
      {zelktest::fontPath("Inter-roman.var.ttf").string(), out.string(), "uni00C5", std::to_string(p), "7"}, &ok);
  ASSERT_TRUE(ok) << differs;
  EXPECT_EQ(differs, "");
}

// The information report counts the glyph's own points, as the glyph table holds them, with the
// Master Outlines window shown or not and at the default outline or a master: "Total points" and
// "Number of points" say the same. (A contour that begins with a point followed by a control, as
// the O's do, once ended with a closing point that was counted too.)
TEST_F(ViewedVariations, InformationCountsTheGlyphsOwnPoints) {
  const struct {
    const char* glyph;
    int points;  // as fontTools counts them in the glyph table
  } glyphs[] = {{"O", 20}, {"n", 14}, {"period", 4}, {"A", 11}};
  const auto line = [](const std::string& text, const std::string& label) {
    const size_t at = text.find("\r\n" + label + ": ");
    if (at == std::string::npos) return std::string("none");
    const size_t from = at + 4 + label.size();
    return text.substr(from, text.find("\r\n", from) - from);
  };
  ScriptedFiles files;
  ScriptedMessageBox box;
  openAt("var-2axes.ttf", "space", files);
  if (HasFatalFailure()) return;
  for (const bool window : {true, false}) {
    for (const uint16_t row : {uint16_t(0), uint16_t(2)}) {
      if (!window && row != 0) continue;
      for (const auto& g : glyphs) {
        SCOPED_TRACE(std::string(g.glyph) + (window ? " in the Master Outlines window at row " : " without the window") +
                     std::to_string(row));
        findGlyph(TTHMOD::FINDDEFPSNAMES(g.glyph));
        if (window) chooseRow(row);
        const std::string text = ZELKMAIN::GLYPHINFOTEXT();
        EXPECT_EQ(line(text, "Total points"), std::to_string(g.points)) << text;
        EXPECT_EQ(line(text, "Number of points"), std::to_string(g.points)) << text;
      }
    }
    if (window) ZELK3::CLOSEVARWINDOW();
    ASSERT_FALSE(ZELK3H::VARON);
  }
  for (const auto& call : box.calls()) ADD_FAILURE() << "message: " << call.text;
}

}  // namespace
