// Fixtures shared by the validator tests: shapes drawn in a 1000-unit em, and runs over the glyphs
// of a font. Each leaves the default options and no findings behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"

namespace geomtest {

// A cubic outline in a 1000-unit em with the given ascent and a descent of 300.
template <int Ascent>
class ValidatorShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    NODESUNIT::NODES = NODESUNIT::TNODES{};
    NODESUNIT::NODES.IsCubic = 1;
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
    ZELK3H::METRICS.unitsPerEm = 1000;
    ZELK3H::METRICS.usWinAscent = Ascent;
    ZELK3H::METRICS.usWinDescent = 300;
    VALIDATE::SETVALIDATEOPTIONS();
    VALIDATE::CLEARERRORS();
  }
  void TearDown() override {
    VALIDATE::SETVALIDATEOPTIONS();
    VALIDATE::CLEARERRORS();
  }
};

// The glyphs of a font named by the parameter: quiet seams and the installed glyph names.
template <class Param>
class ValidatorFonts : public ::testing::TestWithParam<Param> {
 protected:
  static void SetUpTestSuite() {
    zelktest::installQuietSeams();
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
  }
  void TearDown() override {
    VALIDATE::CLEARERRORS();
    VALIDATE::SETVALIDATEOPTIONS();
  }
};

// A copy of an outline on the heap (a record is too large for the stack).
inline std::unique_ptr<NODESUNIT::TNODES> copyOf(const NODESUNIT::TNODES& r) {
  auto out = NODESUNIT::newNodes();
  *out = r;
  return out;
}

// Glyph `glyph` (from 0) of a font of tests/fonts opened into NODESUNIT::NODES, with the number of
// contours it must have, and validated.
inline void openValidatedGlyph(const std::string& font, uint16_t glyph, int contours) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << "stage " << TTHMOD::ETRACK;
  static TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(NODESUNIT::NODES, temp, glyph, false);
  ASSERT_EQ(NODESUNIT::NODES.NumContours, contours);
  VALIDATE::VALIDATETHISGLYPH(glyph);
}

// The kinds of the findings of the last validation, one entry a finding.
inline std::multiset<int> kinds() {
  std::multiset<int> s;
  for (int e = 1; e <= VALIDATE::THISERROR.count; ++e) s.insert(VALIDATE::THISERROR.entries[e].kind);
  return s;
}

inline std::string describe(const std::multiset<int>& s) {
  std::string out;
  for (int k : s) out += " " + std::to_string(k);
  return out.empty() ? " none" : out;
}

// The first finding of a kind (1-based), 0 when there is none.
inline int firstOfKind(int kind) {
  for (int e = 1; e <= VALIDATE::THISERROR.count; ++e)
    if (VALIDATE::THISERROR.entries[e].kind == kind) return e;
  return 0;
}

}  // namespace geomtest
