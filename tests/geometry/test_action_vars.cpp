// Values of action and composite-script items, and the assignment of the variables.
#include <gtest/gtest.h>

#include <memory>

#include "geometry/action_vars.h"
#include "geometry/mathev.h"
#include "model/nodesunit_record.h"
#include "model/zelk3h_records.h"

namespace {

// Sets the global MATHEV::VS, from which ITEMVALUE reads its names and SETVAR works out its moves.
// The numbers describe a glyph with ink from 120 to 480 between metric lines at 0 and 600, so both
// side bearings are 120 and the advance width is 600.
void setVariables() {
  MATHEV::VS = {};
  MATHEV::VS.xmin = 120;
  MATHEV::VS.xmax = 480;
  MATHEV::VS.p1 = 0;
  MATHEV::VS.p2 = 600;
  MATHEV::VS.gap = 50;
}

// Only zero or non-zero matters in the result column. Quotients keep their fraction until the end,
// so [7/2*2] is 7, and halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The value is
// cut to 16 bits, so 40000 comes back as 40000 - 65536 = -25536.
TEST(ActionValues, ItemsGiveTheirValuesOrAreRefused) {
  struct Case {
    const char* item;
    int32_t result;
    int16_t value;
  } cases[] = {
      {"[xmax-xmin]", 0, 360}, {"[ xmax + gap ]", 0, 530}, {"[xmin * 2]", 1, -1},   {"[xmin*2]", 0, 240},
      {"[2 * 3]", 0, 6},       {"[10/4]", 0, 2},           {"[14/4]", 0, 4},        {"[7/2*2]", 0, 7},
      {"[10/0]", 0, 0},        {"[-5+3]", 0, -2},          {"[+5]", 1, -1},         {"[2--3]", 1, -1},
      {"[5*-3]", 0, 2},        {"XMin", 0, 120},           {"f10", 1, 0},           {"RANDx", 1, 0},
      {"RAND", 1, 0},          {"40000", 0, -25536},       {"$10", 0, 16},          {"0x1F", 0, 31},
      {"-7", 0, -7},           {"", 1, -1},                {"lsb", 0, 120},         {"rsb", 0, 120},
      {"aw", 0, 600},          {"RAND1", 0, 0},            {"99999999999", 1, 0},
  };
  for (const Case& c : cases) {
    setVariables();
    // Starting at -1 shows whether a refused item left the value alone or stored 0.
    int16_t value = -1;
    EXPECT_EQ(ACTION::ITEMVALUE(c.item, value) != 0, c.result != 0) << c.item;
    EXPECT_EQ(value, c.value) << c.item;
  }
  // RAND6 draws from 0 to 5, so repeated draws check the range and not one value.
  for (int k = 0; k < 50; ++k) {
    int16_t value = -1;
    ASSERT_EQ(ACTION::ITEMVALUE("RAND6", value), 0);
    EXPECT_TRUE(value >= 0 && value <= 5) << value;
  }
}

TEST(ActionValues, AssignmentsMoveMetricLinesOrTheOutline) {
  auto outline = std::make_unique<NODESUNIT::TNODES>();
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
  setVariables();
  outline->OriginX = 0;
  outline->AdvanceX = 600;
  // The origin goes to xmin - 50 = 70, and the advance line moves by the same 70, which keeps the
  // width at 600.
  EXPECT_EQ(ACTION::SETVAR(*outline, "Lsb", 50), 0);
  EXPECT_EQ(outline->OriginX, 70);
  EXPECT_EQ(outline->AdvanceX, 670);
  // The advance line goes to xmax + 30 = 510; the origin stays.
  EXPECT_EQ(ACTION::SETVAR(*outline, "rsb", 30), 0);
  EXPECT_EQ(outline->AdvanceX, 510);
  EXPECT_EQ(ACTION::SETVAR(*outline, " f3 ", 9), 0);
  EXPECT_EQ(MATHEV::VS.f[3], 9);
  // These names can be read but not assigned, or, like f10, do not exist; both give 2.
  for (const char* name : {"glyph", "em", "xheight", "caps", "f10"}) EXPECT_EQ(ACTION::SETVAR(*outline, name, 1), 2) << name;

  outline->NumContours = 1;
  outline->NumPoints = 1;
  outline->ContourStart[1] = 1;
  outline->ContourCount[1] = 1;
  outline->Points[1] = {120, 10};
  // Here the outline itself moves, by 0 - 120, which the result 1 reports.
  EXPECT_EQ(ACTION::SETVAR(*outline, "xmin", 0), 1);
  EXPECT_EQ(outline->Points[1].x, 0);

  // a fixed-pitch font keeps its advance width
  ZELK3H::METRICS.FIXEDPITCH = -1;
  ZELK3H::METRICS.MONOWIDTH = 500;
  // Moving the left line to 10 puts the advance line at 10 + 500 = 510, and the aw assignment
  // below cannot change that.
  EXPECT_EQ(ACTION::SETVAR(*outline, "p1", 10), 0);
  EXPECT_EQ(outline->AdvanceX, 510);
  EXPECT_EQ(ACTION::SETVAR(*outline, "aw", 900), 0);
  EXPECT_EQ(outline->AdvanceX, 510);
  // The metrics are global, so they are cleared for the tests that follow.
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
}

TEST(ActionValues, SetGapClearsTheVariablesAndTakesTheFontsMeasures) {
  // A leftover value that SETGAP has to clear.
  MATHEV::VS.f[2] = 4;
  ZELK3H::METRICS.unitsPerEm = 2048;
  ZELK3H::METRICS.sxHeight = 1100;
  ZELK3H::METRICS.sCapHeight = 1400;
  EXPECT_TRUE(ACTION::SETGAP(102));
  EXPECT_EQ(MATHEV::VS.f[2], 0);
  EXPECT_EQ(MATHEV::VS.gap, 102);
  EXPECT_EQ(MATHEV::VS.em, 2048);
  EXPECT_EQ(MATHEV::VS.xheight, 1100);
  EXPECT_EQ(MATHEV::VS.caps, 1400);
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
}

}  // namespace
