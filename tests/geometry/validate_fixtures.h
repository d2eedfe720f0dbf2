// Fixtures shared by the validator tests: shapes drawn in a 1000-unit em, and runs over the glyphs
// of a font. Each leaves the default options and no findings behind.
#pragma once

#include <gtest/gtest.h>

#include "geometry/validate.h"
#include "model/nodesunit_core.h"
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

}  // namespace geomtest
