// Guide lists, caret slope, the language list of the name store and the dropped-tables notice.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "model/tthmod_removal.h"
#include "model/zelk3h_guides.h"
#include "model/zelk3h_records.h"

using namespace ZELK3H;

namespace {

std::vector<int16_t> entries(const TGUIDELIST& l, uint16_t n) {
  return std::vector<int16_t>(l.begin() + 1, l.begin() + 1 + n);
}

// Empties the language list in place (the name store is too large for the stack).
void clearLanguages() {
  ZERONAMES();
  NUMLCID = 0;
  NTABLE.LCID.fill(0);
  NTABLE.ORDER.fill(0);
  for (auto& n : NTABLE.LANGNAME) n.clear();
}

}  // namespace

TEST(Zelk3hGuides, AddStopsAt100) {
  TGUIDELIST l{};
  uint16_t n = 0;
  for (int i = 1; i <= 100; ++i) ADDGUIDE(static_cast<int16_t>(i * 10), l, n);
  ASSERT_EQ(n, 100);
  const TGUIDELIST before = l;
  ADDGUIDE(-5, l, n);
  EXPECT_EQ(n, 100);
  EXPECT_EQ(l, before);
  ADDGUIDE(10, l, n = 3);  // duplicates are not refused
  EXPECT_EQ(n, 4);
  EXPECT_EQ(l[4], 10);
}

TEST(Zelk3hGuides, HasFindsTheFirstMatchWithinCount) {
  TGUIDELIST l{};
  uint16_t n = 0;
  for (int16_t v : {5, -7, 5, 300}) ADDGUIDE(v, l, n);
  EXPECT_EQ(HASGUIDE(5, l, n), 1);
  EXPECT_EQ(HASGUIDE(-7, l, n), 2);
  EXPECT_EQ(HASGUIDE(300, l, n), 4);
  EXPECT_EQ(HASGUIDE(300, l, 3), 0);  // beyond the count
  EXPECT_EQ(HASGUIDE(1, l, n), 0);
  EXPECT_EQ(HASGUIDE(0, l, 0), 0);    // slot 0 is never searched
  EXPECT_EQ(HASGUIDE(0, l, 60000), 5);  // an oversized count stops at the list's end
}

TEST(Zelk3hGuides, Delete) {
  struct Case {
    std::vector<int16_t> list;
    int16_t remove;
    std::vector<int16_t> after;
  };
  const Case cases[] = {
      {{10, 20, 30, 40, 50}, 20, {10, 30, 40, 50}},  // index 2 of 5
      {{10, 20, 30, 40, 50}, 50, {10, 20, 30, 40}},  // the last entry only lowers the count
      {{10, 20, 10, 30}, 10, {20, 10, 30}},          // first occurrence only
      {{10, 20}, 99, {10, 20}},                      // not in the list
      {{}, 10, {}},                                  // empty
  };
  for (const auto& c : cases) {
    TGUIDELIST l{};
    uint16_t n = 0;
    for (auto v : c.list) ADDGUIDE(v, l, n);
    DELGUIDE(c.remove, l, n);
    EXPECT_EQ(entries(l, n), c.after) << c.remove;
  }
  TGUIDELIST l{};
  uint16_t n = 0;
  for (int16_t v : {1, 2, 3}) ADDGUIDE(v, l, n);
  DELGUIDE(3, l, n);
  EXPECT_EQ(l[3], 3);  // the slot past the count keeps its old value
}

TEST(Zelk3hSlope, CaretSlopeFromItalicAngle) {
  struct Case { int16_t angle; int16_t rise, run; };
  const Case cases[] = {
      {0, 1, 0},     {-120, 470, 100}, {120, -470, 100}, {896, 0, -1},   {2000, 0, -1},
      {-896, 0, 1},  {-3000, 0, 1},    {895, -1, 100},   {-895, 1, 100}, {-450, 100, 100},
      {1, -32768, 100},  // steeper than 16 bits holds: the steepest slope that fits
      {-1, 32767, 100},
  };
  for (const auto& c : cases) {
    int16_t rise = 99, run = 99;
    GETSLOPE(c.angle, rise, run);
    EXPECT_EQ(rise, c.rise) << c.angle;
    EXPECT_EQ(run, c.run) << c.angle;
  }
}

class Zelk3hLanguages : public ::testing::Test {
 protected:
  // The language list is shared by the whole program: keep what other tests built.
  std::unique_ptr<tntable> savedTable = std::make_unique<tntable>(NTABLE);
  int32_t savedCount = NUMLCID;
  std::array<uint8_t, MAXLANG + 1> savedHave = HAVELANG;

  void SetUp() override {
    clearLanguages();
    ADDLANG("English (US)", "$0409");
    ADDLANG("Macintosh (Roman)", "$0807");  // an id that only language 2 holds exactly
    ADDLANG("Apple Unicode", "$0000");
    ADDLANG("English(British)", "$0809");
    ADDLANG("Estonia", "$0425");
    ADDLANG("German(Standard)", "1031");    // decimal 1031 = $0407
  }
  void TearDown() override {
    NTABLE = *savedTable;
    NUMLCID = savedCount;
    HAVELANG = savedHave;
  }
};

TEST_F(Zelk3hLanguages, AddLangStoresIdsAndOrder) {
  EXPECT_EQ(NUMLCID, 6);
  EXPECT_EQ(NTABLE.LCID[1], 0x0409);
  EXPECT_EQ(NTABLE.LCID[6], 0x0407);
  EXPECT_EQ(NTABLE.LANGNAME[5], "Estonia");
  const std::vector<uint16_t> order(NTABLE.ORDER.begin() + 1, NTABLE.ORDER.begin() + 7);
  // Position 1 keeps the first language; later ones go before the first larger id from position 2 on.
  EXPECT_EQ(order, (std::vector<uint16_t>{1, 3, 6, 5, 2, 4}));
}

TEST_F(Zelk3hLanguages, AddLangBadIdTextGivesZero) {
  ADDLANG("Broken", "$zz");
  EXPECT_EQ(NTABLE.LCID[7], 0);
  EXPECT_EQ(NUMLCID, 7);
}

TEST_F(Zelk3hLanguages, GetLanguage) {
  EXPECT_EQ(GETLANGUAGE(0x0409), 1);
  EXPECT_EQ(HAVELANG[1], 1);
  EXPECT_EQ(GETLANGUAGE(0x0000), 3);
  // The exact match is language 2, which is skipped: the sub-language search finds German.
  EXPECT_EQ(GETLANGUAGE(0x0807), 6);
  EXPECT_EQ(HAVELANG[6], 0);  // a sub-language match does not mark the language
  EXPECT_EQ(GETLANGUAGE(0x0C07), 6);
  // Once German has names of its own, other German variants find no language.
  EXPECT_EQ(GETLANGUAGE(0x0407), 6);
  EXPECT_EQ(HAVELANG[6], 1);
  EXPECT_EQ(GETLANGUAGE(0x0C07), 0);
  EXPECT_EQ(GETLANGUAGE(0x0411), 0);
}

TEST_F(Zelk3hLanguages, ZeroNamesKeepsLanguages) {
  NTABLE.setName(1, 1, u"Family");
  NTABLE.setName(135, 22, u"x");
  NTABLE.LNAME[4].COPYFLAG[3] = 1;
  NTABLE.LANGFLAG[3] = 1;
  HAVELANG[1] = 1;
  ZERONAMES();
  EXPECT_EQ(NTABLE.name(1, 1), u"");
  EXPECT_EQ(NTABLE.name(135, 22), u"");
  EXPECT_EQ(NTABLE.LNAME[4].COPYFLAG[3], 0);
  EXPECT_EQ(NTABLE.LANGFLAG[3], 0);
  EXPECT_EQ(HAVELANG[1], 0);
  EXPECT_EQ(NTABLE.LCID[4], 0x0809);
  EXPECT_EQ(NTABLE.LANGNAME[4], "English(British)");
  EXPECT_EQ(NTABLE.ORDER[3], 6);
}

TEST(Zelk3hNames, NameIdsAreStoredOneAbove) {
  NTABLE.setName(2, 0, u"(c)");
  EXPECT_EQ(NTABLE.LNAME[2].NAMES[1], u"(c)");
  EXPECT_EQ(NTABLE.name(2, 23), u"");
  EXPECT_EQ(NTABLE.name(0, 1), u"");
  NTABLE.setName(136, 1, u"ignored");
  NTABLE.setName(2, 0, u"");
}

TEST(TthmodRemoval, NoticeText) {
  struct Case {
    uint8_t bitmaps, kern, layout, vert, hdmx, vdmx;
    bool bitmapsonly;
    std::string text;
  };
  const std::string head = "\r\nNOTE: These tables will be lost: ";
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, false, ""},
      {2, 0, 0, 0, 0, 0, false, head + "Bitmaps \r\n"},
      {3, 7, 0, 0, 0, 0, false, head + "Bitmaps , Kerning \r\n"},
      {1, 3, 1, 1, 1, 1, false, ""},  // only "present" bits count; kerning only by its bit 2
      // the vertical metrics are kept for the glyphs that stay: never named
      {2, 4, 2, 2, 2, 2, false, head + "Bitmaps , Kerning , OpenType , H-metrics , VDMX \r\n"},
      {0, 4, 3, 0, 0, 3, false, head + "Kerning , OpenType , VDMX \r\n"},
      {2, 7, 3, 3, 3, 3, true, head + "Bitmaps \r\n"},
      {0, 7, 3, 3, 3, 3, true, ""},
  };
  for (const auto& c : cases) {
    METRICS = TMETRICS{};
    METRICS.BITMAPSTATE = c.bitmaps;
    METRICS.KERNSTATE = c.kern;
    METRICS.LAYOUTSTATE = c.layout;
    METRICS.VERTSTATE = c.vert;
    METRICS.HDMXSTATE = c.hdmx;
    METRICS.VDMXSTATE = c.vdmx;
    EXPECT_EQ(TTHMOD::GETREMOVESTRING(c.bitmapsonly), c.text);
  }
  METRICS = TMETRICS{};
}

TEST(TthmodRemoval, RemoveTables) {
  auto fill = [] {
    METRICS = TMETRICS{};
    METRICS.BITMAPSTATE = METRICS.LAYOUTSTATE = METRICS.VERTSTATE = METRICS.HDMXSTATE = METRICS.VDMXSTATE = 3;
    METRICS.KERNSTATE = 7;
  };
  fill();
  TTHMOD::REMOVETABLES(false);
  EXPECT_EQ(METRICS.BITMAPSTATE, 0);
  EXPECT_EQ(METRICS.LAYOUTSTATE, 3);
  EXPECT_EQ(METRICS.VDMXSTATE, 3);
  fill();
  TTHMOD::REMOVETABLES(true);
  EXPECT_EQ(METRICS.BITMAPSTATE + METRICS.LAYOUTSTATE + METRICS.HDMXSTATE + METRICS.VDMXSTATE, 0);
  EXPECT_EQ(METRICS.VERTSTATE, 3);  // the save writes them for the glyphs kept
  EXPECT_EQ(METRICS.KERNSTATE, 7);  // kerning is not among the dropped tables
  EXPECT_EQ(TTHMOD::GETREMOVESTRING(false), "\r\nNOTE: These tables will be lost: Kerning \r\n");
  METRICS = TMETRICS{};
}
