// The variation dialogs' helpers: checked numbers, value texts, name strings and the axis
// remapping string.
#include <gtest/gtest.h>

#include <cstring>

#include "support/scripted.h"
#include "variation/vardia.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_model.h"

namespace {

using namespace VARIMOD;

// Axis numbers start at 1 here, while VAR_AXIS_VALUE_MAP counts from 0. The raw record is
// big-endian: the tag in bytes 0-3, which is why tag needs at least four characters, then minimum,
// default and maximum as 16.16 numbers.
void setAxis(int a, const char* tag, double mn, double def, double mx) {
  TAxisRecord& r = VAR_AXIS_RECORDS[a];
  r = TAxisRecord{};
  std::memcpy(r.raw.data(), tag, 4);
  zelk::putBE32(r.raw.data() + 4, uint32_t(FLOATTOFIXED(mn)));
  zelk::putBE32(r.raw.data() + 8, uint32_t(FLOATTOFIXED(def)));
  zelk::putBE32(r.raw.data() + 12, uint32_t(FLOATTOFIXED(mx)));
}

// The axis model is global, so it is cleared before and after each test. Clearing comes first in
// SetUp, as it would otherwise undo the axis set there.
class VarDia : public ::testing::Test {
 protected:
  void SetUp() override {
    CLEAR_VARS();
    setAxis(1, "wght", 100, 400, 900);
    VAR_NUM_AXIS_RECORDS = 1;
    VAR_AXIS_VALUE_MAP.resize(1);
  }
  void TearDown() override { CLEAR_VARS(); }
  zelktest::ScriptedMessageBox box;
};

// The flag goes in and out: the first refusal shows its message and clears it, so one flag passed
// through several fields gives one message. A refused text leaves v alone.
TEST_F(VarDia, GetFloatReportsTheFirstProblemOnly) {
  bool show = true;
  double v = 7;
  EXPECT_FALSE(VARDIA::GETFLOAT("abc", v, 100, 900, show));
  EXPECT_FALSE(VARDIA::GETFLOAT("", v, 100, 900, show));  // same flag: silent, still false
  EXPECT_EQ(v, 7);
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Invalid input");
  EXPECT_EQ(box.calls()[0].caption, "Error");
  EXPECT_EQ(box.calls()[0].flags, 48u);
  EXPECT_FALSE(show);
}

TEST_F(VarDia, GetFloatRange) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"100", true, 100}, {"900", true, 900}, {" 450.5 ", true, 450.5}, {"99.5", false, 0},
               {"900.01", false, 0}, {"1e3", false, 0}, {"0x10", false, 0}, {"inf", false, 0}, {"5,5", false, 0}};
  for (const auto& c : cases) {
    // A refusal clears the flag, and the range check goes with it, so each row needs a fresh one.
    bool show = true;
    double v = 0;
    EXPECT_EQ(VARDIA::GETFLOAT(c.text, v, 100, 900, show), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(v, c.value) << c.text;
  }
  bool show = true;
  double v = 0;
  VARDIA::GETFLOAT("99.5", v, 100, 900, show);
  EXPECT_EQ(box.calls().back().text, "Number out of range (100-900)");
  // with the flag already off an out-of-range number is taken
  show = false;
  // A caller sharing one flag between fields must keep an earlier false, since a later call can
  // return true for a number outside the limits.
  EXPECT_TRUE(VARDIA::GETFLOAT("5000", v, 100, 900, show));
  EXPECT_EQ(v, 5000);
}

TEST_F(VarDia, DisplayFixed) {
  // 0.1 has no exact 16.16 form (0.1 * 65536 = 6553.6), so the text has to be rounded to read 0.1.
  EXPECT_EQ(VARDIA::DISPLAYFIXED(FLOATTOFIXED(0.1)), "0.1");
  EXPECT_EQ(VARDIA::DISPLAYFIXED(FLOATTOFIXED(12.5)), "12.5");
  EXPECT_EQ(VARDIA::DISPLAYFIXED(FLOATTOFIXED(400)), "400");
  EXPECT_EQ(VARDIA::DISPLAYFIXED(FLOATTOFIXED(-45)), "-45");
  // A double is taken as the value itself, not as a 16.16 number.
  EXPECT_EQ(VARDIA::DISPLAYFIXED(0.5), "0.5");
  double back = 0;
  for (double d : {0.1, 12.5, 333.3333, -0.0001, 32767.0})
    EXPECT_TRUE(VARDIA::TEXTTOFLOAT(VARDIA::DISPLAYFIXED(FLOATTOFIXED(d)), back)) << d;
}

// 0xFFFF asks for a new ID. VAR_MAX_NAMES spans 256 to the highest ID used, gaps included: 300 -
// 256 + 1 = 45, so the next new ID is 256 + 45 = 301.
TEST_F(VarDia, SetNameString) {
  EXPECT_EQ(VARDIA::SETNAMESTRING(0xFFFF, "Weight"), 256);
  EXPECT_EQ(VAR_MAX_NAMES, 1);
  EXPECT_EQ(GETNAMESTRING(256), "Weight");
  EXPECT_EQ(VARDIA::SETNAMESTRING(300, "Far"), 300);
  EXPECT_EQ(VAR_MAX_NAMES, 45);
  EXPECT_EQ(VARDIA::SETNAMESTRING(256, "Wght"), 256);  // reused in place
  EXPECT_EQ(GETNAMESTRING(256), "Wght");
  EXPECT_EQ(VARDIA::SETNAMESTRING(2, ""), 301);  // the fixed names are never overwritten
  EXPECT_EQ(VARDIA::SETNAMESTRING(0, "x"), 302);
}

// Two pairs become five, as the axis ends and the default are added as fixed points. On
// 100/400/900, 600 becomes (600 - 400) / 500 = 0.4 and 200 becomes (200 - 400) / 300, about
// -0.667.
TEST_F(VarDia, RemappingStringStoresNormalisedPairs) {
  ASSERT_TRUE(VARDIA::READAVARSTRING("200:250  600:700", 0));
  const auto& map = VAR_AXIS_VALUE_MAP[0];
  ASSERT_EQ(map.size(), 5u);
  const int16_t expected[5][2] = {{FDOT_NEGONE, FDOT_NEGONE},
                                  {NORMALISE(FLOATTOFIXED(200), 1, false), NORMALISE(FLOATTOFIXED(250), 1, false)},
                                  {0, 0},
                                  {NORMALISE(FLOATTOFIXED(600), 1, false), NORMALISE(FLOATTOFIXED(700), 1, false)},
                                  {FDOT_ONE, FDOT_ONE}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(map[i].fromCoordinate, expected[i][0]) << i;
    EXPECT_EQ(map[i].toCoordinate, expected[i][1]) << i;
  }
  // The three added pairs are left out of the text, and two spaces follow each pair shown.
  EXPECT_EQ(VARDIA::MAKEAVARSTRING(0), "200:250  600:700  ");
  EXPECT_TRUE(box.calls().empty());
  // an empty text clears the map
  ASSERT_TRUE(VARDIA::READAVARSTRING("", 0));
  EXPECT_TRUE(VAR_AXIS_VALUE_MAP[0].empty());
  EXPECT_EQ(VARDIA::MAKEAVARSTRING(0), "");
}

// Pairs must ascend and stay on one side of the default: 300:500 crosses 400. Neither number of a
// pair may be the minimum, default or maximum.
TEST_F(VarDia, RemappingStringRefusals) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"600:700 200:250", "Re-mapping numbers out of range or out of order."},
      {"300:500", "Re-mapping numbers out of range or out of order."},
      {"50:150", "Re-mapping numbers out of range or out of order."},
      {"400:450", "Do not enter re-mapping for default, maximum or minimum values."},
      {"200:400", "Do not enter re-mapping for default, maximum or minimum values."},
      {"100:150", "Do not enter re-mapping for default, maximum or minimum values."},
      {"200", "Re-mapping string formatted incorrectly."},
      {"200:300:400", "Re-mapping string formatted incorrectly."},
      {"a:300", "Re-mapping string number error."},
  };
  // A known map is stored first, so that a refusal that altered it would show.
  ASSERT_TRUE(VARDIA::READAVARSTRING("300:350", 0));
  for (const auto& c : cases) {
    const size_t before = box.calls().size();
    EXPECT_FALSE(VARDIA::READAVARSTRING(c.text, 0)) << c.text;
    ASSERT_EQ(box.calls().size(), before + 1) << c.text;
    EXPECT_EQ(box.calls().back().text, c.message) << c.text;
    EXPECT_EQ(VARDIA::MAKEAVARSTRING(0), "300:350  ") << "unchanged after " << c.text;
  }
  // leading and repeated colons count as one separator
  EXPECT_TRUE(VARDIA::READAVARSTRING("::200::250", 0));
}

TEST_F(VarDia, RemappingStringKeeps254Pairs) {
  // The wide axis keeps neighbours apart once normalised: a step of 10 in 10000 is about 16 units
  // of 1/16384.
  setAxis(1, "wght", 0, 10000, 20000);
  std::string s;
  for (int i = 1; i <= 255; ++i) s += std::to_string(10000 + i * 10) + ":" + std::to_string(10000 + i * 10) + " ";
  ASSERT_TRUE(VARDIA::READAVARSTRING(s, 0));
  // The 255th pair is dropped and the call still succeeds; the 3 are the added ends and default.
  EXPECT_EQ(VAR_AXIS_VALUE_MAP[0].size(), 254u + 3u);
}

}  // namespace
