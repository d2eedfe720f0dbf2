// The variation model and its numeric layer: conversions, normalisation with and without avar,
// display values, regions, tags, names and axes.
#include <gtest/gtest.h>

#include <cstring>

#include "variation/varimod_coords.h"
#include "variation/varimod_model.h"
#include "variation/varimod_tables.h"

namespace {

using namespace VARIMOD;

// Checks conversions and lookups on a variation model that lives in global tables and counters
// rather than in an object. Helpers write axis and instance records in the big-endian form of font
// data, tests set the matching counts by hand, and the model functions then read that shared
// state. Record and axis numbers start at 1, while tuple coordinates start at 0, so axis 1 is
// element 0. Coordinates stored in tuples are byte-swapped, whereas NORMALISE and DENORMALISE use
// host order.
int32_t fx(double v) { return FLOATTOFIXED(v); }

// Axis record a (1-based) with tag and min/default/max in user units.
void setAxis(int a, const char* tag, double mn, double def, double mx) {
  TAxisRecord& r = VAR_AXIS_RECORDS[a];
  // Clears the whole record first, so bytes after the three values hold nothing from an earlier
  // axis.
  r = TAxisRecord{};
  std::memcpy(r.raw.data(), tag, 4);
  zelk::putBE32(r.raw.data() + 4, uint32_t(fx(mn)));
  zelk::putBE32(r.raw.data() + 8, uint32_t(fx(def)));
  zelk::putBE32(r.raw.data() + 12, uint32_t(fx(mx)));
}

// The model outlives each test, so it is cleared on both sides; otherwise axes, names or deltas
// would leak into the next one.
class VarModel : public ::testing::Test {
 protected:
  void SetUp() override {
    CLEAR_VARS();
    setAxis(1, "wght", 100, 400, 900);
    // Writing a record does not make the axis count; the counter has to be raised separately.
    VAR_NUM_AXIS_RECORDS = 1;
  }
  void TearDown() override { CLEAR_VARS(); }
};

TEST(VarConversions, FixedPointRounding) {
  // Four Fixed units make one F2Dot14 unit and halves go up: 2 gives (2 + 2) >> 2 = 1, while -1
  // gives (-1 + 2) >> 2 = 0.
  const struct {
    uint32_t fixed;
    uint16_t fdot;
  } cases[] = {{0x00010000, 0x4000}, {0xFFFF0000, 0xC000}, {0x00008000, 0x2000}, {0x0000FFFF, 0x4000},
               {0xFFFFFFFF, 0x0000}, {0x00000001, 0x0000}, {0x00000002, 0x0001}};
  for (const auto& c : cases) EXPECT_EQ(uint16_t(FIXEDTOFDOT(int32_t(c.fixed))), c.fdot) << std::hex << c.fixed;
  // Halves go towards positive infinity, not away from zero, so -1.5 becomes -1.
  EXPECT_EQ(OTROUND(0.5), 1);
  EXPECT_EQ(OTROUND(-0.5), 0);
  EXPECT_EQ(OTROUND(-1.5), -1);
  EXPECT_EQ(OTROUND(2.5), 3);
  EXPECT_EQ(FDOTTOFLOAT(int16_t(0xC000)), -1.0L);
  EXPECT_EQ(FDOTTOFLOAT(0x2000), 0.5L);
  EXPECT_EQ(FIXED_DIV_16(1, 0), 0);
  // A tie at one decimal goes down here: 0.25 gives 0.2, not 0.3.
  EXPECT_EQ(ROUND2(1, 0.25L), 0.2L);
}

TEST_F(VarModel, NormalisesWithoutAvar) {
  // Each side of the default has its own scale: 650 is 250/500 = 0.5, 250 is -150/300 = -0.5.
  // Values outside the axis are clamped. 399.99 is about -2.18 Fixed units, and -2 then rounds to
  // 0 in F2Dot14; rounding -0.546 directly would give -1.
  const struct {
    double user;
    uint16_t norm;
  } cases[] = {{400, 0}, {100, 0xC000}, {900, 0x4000}, {650, 0x2000}, {250, 0xE000},
               {50, 0xC000}, {1000, 0x4000}, {399.99, 0}};
  for (const auto& c : cases) EXPECT_EQ(uint16_t(NORMALISE(fx(c.user), 1, true)), c.norm) << c.user;
}

TEST_F(VarModel, NormalisesThroughTheAvarMap) {
  // Values between pairs are interpolated: 775 normalises to 0x3000, halfway from 0x2000 to
  // 0x4000, so it maps to (13107 + 16384) / 2 = 14745.5, rounded to 0x399A.
  VAR_AXIS_VALUE_MAP = {{{-16384, -16384}, {0, 0}, {0x2000, 0x3333}, {0x4000, 0x4000}}};
  const struct {
    double user;
    uint16_t norm;
  } cases[] = {{650, 0x3333}, {775, 0x399A}, {525, 0x199A}, {250, 0xE000}};
  for (const auto& c : cases) EXPECT_EQ(uint16_t(NORMALISE(fx(c.user), 1, true)), c.norm) << c.user;
  EXPECT_EQ(NORMALISE(fx(650), 1, false), 0x2000);
  // Two F2Dot14 units above the default.
  EXPECT_EQ(NORMALISE(fx(400) + 4000, 1, true), 0x0003);
  // A map of 3 pairs is never applied.
  VAR_AXIS_VALUE_MAP = {{{-16384, -16384}, {0, 0x1000}, {0x4000, 0x4000}}};
  // Had the map been applied, the result would be 0x2800, halfway between 0x1000 and 0x4000.
  EXPECT_EQ(NORMALISE(fx(650), 1, true), 0x2000);
  EXPECT_FALSE(VALID_AVAR_AXES());
}

TEST_F(VarModel, DenormalisesForDisplay) {
  EXPECT_DOUBLE_EQ(DENORMALISE(0x2000, 1), 650);
  EXPECT_DOUBLE_EQ(DENORMALISE(int16_t(0xC000), 1), 100);
  setAxis(2, "ital", 0, 0, 1);
  VAR_NUM_AXIS_RECORDS = 2;
  EXPECT_DOUBLE_EQ(DENORMALISE(0x2000, 2), 0.5);
  EXPECT_DOUBLE_EQ(DENORMALISE(0x4000, 2), 1);
  Ttuples t{};
  EXPECT_EQ(GENERATENORMALISEDTUPLESTRING(t, 0), "default");
  // Only axes away from their default are listed, each with a leading space.
  t[0] = SWAPWORDSN(0x4000);
  EXPECT_EQ(GENERATENORMALISEDTUPLESTRING(t, 0), " wght=900");
  t[1] = SWAPWORDSN(0x2000);
  EXPECT_EQ(GENERATENORMALISEDTUPLESTRING(t, 0), " wght=900 ital=0.5");
}

TEST_F(VarModel, ImpliedRegionRunsFromTheDefaultToThePeak) {
  setAxis(2, "wdth", 75, 100, 125);
  VAR_NUM_AXIS_RECORDS = 2;
  auto& r = GLYPHVAR()[3];
  r.VarPoints = 2;
  r.MasterCount = 1;
  r.CoordSetData = {{0, CS_EMBEDDEDPEAK}};
  // Two outline points plus four phantom points.
  r.MasterDeltas = {std::vector<Tpointdelta>(6)};
  Ttuples peak{};
  peak[0] = SWAPWORDSN(0x2000);  // +0.5 on axis 1, 0 on axis 2
  r.MasterTuples = {{peak}};
  VAR_GLYPHCOUNT = 4;
  Ttuples p{}, s{}, e{};
  EXPECT_EQ(GETTUPLEREGION(3, 0, p, s, e), 1);
  EXPECT_EQ(SWAPWORDSN(s[0]), 0);
  EXPECT_EQ(SWAPWORDSN(e[0]), 0x2000);
  EXPECT_EQ(s[1], 0);
  EXPECT_EQ(e[1], 0);
  EXPECT_EQ(GETTUPLEREGION(3, 1, p, s, e), 0);  // no such master

  // These tuples are in host order, since the sign of the peak decides which end is 0: 0xE000 is
  // negative, so the region runs from the peak up to 0.
  Ttuples hp{}, hs{}, he{};
  hp[0] = 0;
  hp[1] = 0x4000;
  hp[2] = int16_t(0xE000);
  GENERATENOINTERMEDIATEREGION(hp, hs, he);
  EXPECT_EQ(hs[0], 0);
  EXPECT_EQ(he[0], 0);
  EXPECT_EQ(hs[1], 0);
  EXPECT_EQ(he[1], 0x4000);
  EXPECT_EQ(hs[2], int16_t(0xE000));
  EXPECT_EQ(he[2], 0);
  VAR_NUM_AXIS_RECORDS = 3;
  EXPECT_FALSE(HASINTERMEDIATEREGION(hp, hs, he));
  // An end below the peak of 0x4000 no longer matches the implied region, so it has to be stored
  // explicitly.
  he[1] = 0x3000;
  EXPECT_TRUE(HASINTERMEDIATEREGION(hp, hs, he));
}

TEST_F(VarModel, NamesTagsAndClearing) {
  SETVARNAME(256, "Weight");
  SETVARNAME(258, "Bold");
  // Counts slots from ID 256 up to the highest one set, including the unset 257.
  EXPECT_EQ(VAR_MAX_NAMES, 3);
  EXPECT_EQ(GETNAMESTRING(258), "Bold");
  // An ID without a name gives one space, not an empty string.
  EXPECT_EQ(GETNAMESTRING(259), " ");
  EXPECT_EQ(GETNAMESTRING(0xFFFF), " ");
  EXPECT_EQ(GETNAMESTRING(100), " ");
  EXPECT_EQ(TAGTOSTRING(STRINGTOTAG("wd")), "wd  ");
  EXPECT_TRUE(ISTAG(STRINGTOTAG("wd"), "wd"));

  GLYPHVAR()[5].MasterCount = 1;
  GLYPHVAR()[5].VarPoints = 10;
  VAR_GLYPHCOUNT = 6;
  EXPECT_TRUE(GLYPHHASMASTER(5));
  CLEAR_VARS();
  EXPECT_FALSE(GLYPHHASMASTER(5));
  EXPECT_EQ(GLYPHVAR()[5].VarPoints, 0);
  EXPECT_EQ(VAR_MAX_NAMES, 0);
  EXPECT_EQ(GETNAMESTRING(256), " ");
}

TEST_F(VarModel, AddingAndRemovingAxes) {
  VAR_NUM_INSTANCES = 2;
  // The record must be filled before the axis is added, because its default, 100, is copied into
  // the new coordinate of both instances.
  setAxis(2, "wdth", 75, 100, 125);
  ASSERT_TRUE(VAR_ADD_AXIS_RECORD());
  EXPECT_EQ(VAR_NUM_AXIS_RECORDS, 2);
  EXPECT_EQ(NUM_AVAR_AXES(), 2);
  for (int k = 1; k <= 2; ++k) EXPECT_EQ(VAR_INSTANCE_RECORDS[k].coordinateHost(2), fx(100));
  VAR_SHAREDTUPLELIST.assign(1, Ttuples{});
  VAR_SHAREDTUPLELIST[0][1] = SWAPWORDSN(0x4000);
  // Zeroes the removed axis in the shared tuples, so they do not keep a peak on it.
  REMOVE_LAST_AXIS();
  EXPECT_EQ(VAR_NUM_AXIS_RECORDS, 1);
  EXPECT_EQ(VAR_SHAREDTUPLELIST[0][1], 0);
  EXPECT_EQ(VAR_INSTANCE_RECORDS[1].coordinateHost(2), fx(100));  // left in place
  VAR_NUM_AXIS_RECORDS = 256;
  EXPECT_FALSE(VAR_ADD_AXIS_RECORD());
}

TEST_F(VarModel, MetricSlots) {
  ZELK3H::TMETRICS base{}, edited{};
  // Only differences from the base take a slot, so equal metrics leave the list empty.
  VAR_SAVE_METRICS(edited, base, 0);
  EXPECT_EQ(VAR_NUM_MVAR_TAGS_USED, 0);
  edited.sxHeight = 20;
  VAR_SAVE_METRICS(edited, base, 0);
  ASSERT_EQ(VAR_NUM_MVAR_TAGS_USED, 1);
  EXPECT_EQ(TAGTOSTRING(MVAR_DELTAS[1].ValueTag), "xhgt");
  EXPECT_EQ(GETMVARDELTA("xhgt", 0), 20);
  EXPECT_TRUE(SETMVARDELTA("xhgt", 0, 0));
  EXPECT_EQ(MVAR_DELTAS[1].RegionDeltas.size(), 1u);  // kept with 0
  ZELK3H::TMETRICS m{};
  m.sCapHeight = 700;
  SETMVARDELTA("cpht", 1, -5);
  VAR_MODIFY_METRICS(m, 1);
  EXPECT_EQ(m.sCapHeight, 695);
  // xhgt and cpht already hold two slots, so counting from 3 fills the rest exactly and the next
  // new tag is refused.
  for (int k = 3; k <= MAXMVARSLOTS; ++k) SETMVARDELTA("t" + std::to_string(k), 0, 1);
  EXPECT_EQ(VAR_NUM_MVAR_TAGS_USED, MAXMVARSLOTS);
  EXPECT_FALSE(SETMVARDELTA("more", 0, 1));
}

}  // namespace

namespace {

// Instance k (1-based) at wght `user` named by name ID `name`.
void setInstance(int k, double user, uint16_t name) {
  TInstanceRecord& r = VAR_INSTANCE_RECORDS[k];
  r.subfamilyNameID = zelk::swap16(name);
  r.coordinates[0] = SWAPFIXED(FLOATTOFIXED(user));
}

TEST_F(VarModel, SharedTuplesTakeTheNamesOfTheirInstances) {
  SETVARNAME(256, "Regular");
  SETVARNAME(257, "Bold");
  setInstance(1, 400, 256);
  setInstance(2, 900, 257);
  VAR_NUM_INSTANCES = 2;
  // Normalised, these are the default, +1 (wght 900) and -0.5 (wght 250). The last matches no
  // instance, so it is named by its axis value and gets reference 0.
  VAR_SHAREDTUPLELIST = {Ttuples{}, Ttuples{}, Ttuples{}};
  VAR_SHAREDTUPLELIST[1][0] = SWAPWORDSN(FDOT_ONE);
  VAR_SHAREDTUPLELIST[2][0] = SWAPWORDSN(int16_t(0xE000));
  VAR_SHAREDTUPLENAMES.assign(3, "");
  VAR_SHAREDTUPLEREFS.assign(3, 0);
  MVAR_REGIONLIST.assign(2, {});
  // Region peaks are in host order, unlike the shared tuples above.
  MVAR_REGIONLIST[0][1][0] = FDOT_ONE;
  MVAR_REGIONLIST[1][1][0] = FDOT_NEGONE;
  CHECKFORSHAREDINSTANCES();
  EXPECT_EQ(VAR_SHAREDTUPLENAMES[0], "Regular (Default)");
  EXPECT_EQ(VAR_SHAREDTUPLENAMES[1], "Bold");
  EXPECT_EQ(VAR_SHAREDTUPLENAMES[2], "wght=250");
  EXPECT_EQ(VAR_SHAREDTUPLEREFS, (std::vector<uint16_t>{1, 2, 0}));
  EXPECT_EQ(ISSHAREDTUPLE(2), 2);
  EXPECT_EQ(MVAR_REGIONLISTREFS, (std::vector<uint16_t>{2, 0}));
  // With only the default tuple left, region 0 has no shared tuple to refer to, so it refers to
  // instance 2 instead, marked by the 0x8000 bit.
  VAR_SHAREDTUPLELIST.pop_back();
  VAR_SHAREDTUPLELIST.pop_back();
  CHECKFORSHAREDINSTANCES();
  EXPECT_EQ(MVAR_REGIONLISTREFS[0], 0x8002);
}

}  // namespace
