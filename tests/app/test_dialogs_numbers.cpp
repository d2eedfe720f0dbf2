// Number fields of the dialogs: the readers' range checks and their one message per submission,
// the writers' texts, and the list routines.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <fstream>

#include "app/diabase.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"

namespace {

struct ReaderCase {
  const char* name;
  const char* text;
  int kind;  // 0 SMALLINT, 1 WORD, 2 LONGINT, 3 LONGWORD, 4 tenths, 5 gasp, 6 fixed
  // Held in 64 bits so that one table serves the signed and unsigned readers. runReader casts them
  // to the type each reader takes, and the gasp reader takes no bounds, so its rows leave them at
  // 0.
  int64_t lo, hi;
  bool accepted;
  int64_t value;  // the value read when accepted
};

// Runs one reader on text with a fresh ok; returns ok and the value (as a 64-bit number).
bool runReader(const ReaderCase& c, int64_t& value) {
  // Has to start as true: the readers report an out-of-range number only while ok still holds.
  bool ok = true;
  switch (c.kind) {
    case 0: {
      int16_t v = -1;
      DIABASE::GETNUMBER(c.text, static_cast<int16_t>(c.lo), static_cast<int16_t>(c.hi), v, ok);
      value = v;
      break;
    }
    case 1: {
      uint16_t v = 1;
      DIABASE::GETNUMBER(c.text, static_cast<uint16_t>(c.lo), static_cast<uint16_t>(c.hi), v, ok);
      value = v;
      break;
    }
    case 2: {
      int32_t v = -1;
      DIABASE::GETNUMBER(c.text, static_cast<int32_t>(c.lo), static_cast<int32_t>(c.hi), v, ok);
      value = v;
      break;
    }
    case 3: {
      uint32_t v = 1;
      DIABASE::GETNUMBERLONG(c.text, static_cast<uint32_t>(c.lo), static_cast<uint32_t>(c.hi), v, ok);
      value = v;
      break;
    }
    case 4: {
      int16_t v = -1;
      // The result is in tenths: "12" gives 120, and "1.25" is 12.5 tenths, stored as the even
      // neighbour 12. "3276.8" would be 32768, one more than 16 bits hold.
      DIABASE::GETNUMBER10(c.text, static_cast<int16_t>(c.lo), static_cast<int16_t>(c.hi), v, ok);
      value = v;
      break;
    }
    case 5: {
      uint16_t v = 1;
      DIABASE::GETGASPNUMBER(c.text, v, ok);
      value = v;
      break;
    }
    default: {
      uint32_t v = 1;
      // The bounds are whole units while the result counts 65536ths: "1.5" gives 1.5 * 65536 =
      // 98304, and "91" is refused against 90.
      DIABASE::GETFIXED(c.text, static_cast<int16_t>(c.lo), static_cast<int16_t>(c.hi), v, ok);
      // Negative values come back as their unsigned bit pattern. -1.5 is 0xFFFE8000, which only
      // the cast to a signed type turns into -98304 before it is widened to 64 bits.
      value = static_cast<int32_t>(v);
      break;
    }
  }
  return ok;
}

// Several rows hold numbers that would pass if they were cut to the field's width before the
// check: 65536 cut to 16 bits is 0, which lies within 0 to 65535. The check has to come first.
const ReaderCase kReaderCases[] = {
    {"small in range", "123", 0, -32766, 32767, true, 123},
    {"small blanks around", " -45 ", 0, -32766, 32767, true, -45},
    {"small 70000 not narrowed", "70000", 0, -32766, 32767, false, 0},
    {"small below bound", "-32767", 0, -32766, 32767, false, 0},
    {"small blank", "", 0, -32766, 32767, false, 0},
    {"small only blanks", "   ", 0, -32766, 32767, false, 0},
    {"small not numeric", "12a", 0, -32766, 32767, false, 0},
    {"small decimal", "1.5", 0, -32766, 32767, false, 0},
    {"word top", "65535", 1, 0, 65535, true, 65535},
    {"word 65536 not narrowed", "65536", 1, 0, 65535, false, 0},
    {"word negative", "-1", 1, 0, 65535, false, 0},
    {"long in range", "-100000", 2, -200000, 200000, true, -100000},
    {"long beyond 32 bits", "2147483648", 2, INT32_MIN, INT32_MAX, false, 0},
    {"longword in range", "70000", 3, 0, 100000, true, 70000},
    {"longword negative below any bound", "-1", 3, 0, 4294967295LL, false, 0},
    {"tenths half to even", "1.25", 4, -1000, 1000, true, 12},
    {"tenths whole", "12", 4, -1000, 1000, true, 120},
    {"tenths beyond 16 bits", "3276.8", 4, -32768, 32767, false, 0},
    {"tenths not numeric", "x", 4, -1000, 1000, false, 0},
    {"gasp top", "65535", 5, 0, 0, true, 65535},
    {"gasp zero", "0", 5, 0, 0, false, 0},
    {"gasp 32768", "32768", 5, 0, 0, false, 0},
    {"gasp 98304 not narrowed", "98304", 5, 0, 0, false, 0},
    {"fixed 1.5", "1.5", 6, -90, 90, true, 98304},
    {"fixed -1.5", "-1.5", 6, -90, 90, true, -98304},
    {"fixed -0.5", "-0.5", 6, -90, 90, true, -32768},
    {"fixed .25", ".25", 6, -90, 90, true, 16384},
    {"fixed integer", "12", 6, 0, 100, true, 12 * 65536},
    {"fixed beyond bound", "91", 6, -90, 90, false, 0},
    {"fixed not numeric", "abc", 6, -90, 90, false, 0},
};

}  // namespace

TEST(DialogNumbers, ReadersAcceptAndRefuseAsTheTableSays) {
  for (const ReaderCase& c : kReaderCases) {
    SCOPED_TRACE(c.name);
    zelktest::ScriptedMessageBox box;
    int64_t value = 0;
    const bool ok = runReader(c, value);
    EXPECT_EQ(ok, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(value, c.value);
      EXPECT_TRUE(box.calls().empty());
    } else {
      // Asserted and not just expected, because the lines below read the first call.
      ASSERT_EQ(box.calls().size(), 1u);
      EXPECT_EQ(box.calls()[0].text, "Number out of range");
      EXPECT_EQ(box.calls()[0].caption, "Error");
      EXPECT_EQ(box.calls()[0].flags, 48u);
    }
  }
}

TEST(DialogNumbers, RefusedSmallNumberLeavesTheFieldValue) {
  zelktest::ScriptedMessageBox box;
  bool ok = true;
  int16_t v = 7;
  // Cut to 16 bits, 70000 becomes 70000 - 65536 = 4464, which is within the bounds and would be
  // accepted.
  DIABASE::GETNUMBER("70000", int16_t(-32766), int16_t(32767), v, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, 7);  // not 4464
}

TEST(DialogNumbers, EveryReaderStoresAnOutOfRangeNumberOnlyAfterAnEarlierFailure) {
  zelktest::ScriptedMessageBox box;
  // With ok already false the submission has failed anyway, and the readers then store the number
  // without checking it against the bounds and without a message.
  for (bool okBefore : {true, false}) {
    bool ok = okBefore;
    uint16_t w = 7;
    int32_t l = 7;
    uint32_t lw = 7;
    DIABASE::GETNUMBER("900", uint16_t(1), uint16_t(500), w, ok);
    // A refusal clears ok, so it is set again before each reader. Otherwise the second and third
    // readers in the first pass would run as if after a failure.
    ok = okBefore;
    DIABASE::GETNUMBER("40000", int32_t(-32766), int32_t(32767), l, ok);
    ok = okBefore;
    DIABASE::GETNUMBERLONG("900", uint32_t(1), uint32_t(500), lw, ok);
    EXPECT_EQ(w, okBefore ? 7 : 900);
    EXPECT_EQ(l, okBefore ? 7 : 40000);
    EXPECT_EQ(lw, okBefore ? 7u : 900u);
  }
  // All three come from the pass that began with ok true, one for each reader.
  EXPECT_EQ(box.calls().size(), 3u) << "messages only while ok";
}

TEST(DialogNumbers, TwoBadFieldsGiveOneMessageAndFocusTheFirst) {
  zelktest::ScriptedMessageBox box;
  bool ok = true;
  int16_t a = 0, b = 0;
  std::vector<int> focused;
  // The two fields share one ok, as the fields of one submission do. The first failure clears it,
  // shows the message and calls its focus function. The second reader then finds ok false and does
  // neither.
  DIABASE::GETNUMBER("abc", int16_t(0), int16_t(10), a, ok, [&] { focused.push_back(1); });
  DIABASE::GETNUMBER("99", int16_t(0), int16_t(10), b, ok, [&] { focused.push_back(2); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(focused, std::vector<int>{1});
  // after an earlier failure a SMALLINT field still takes a value outside its bounds
  EXPECT_EQ(b, 99);
}

TEST(DialogNumbers, GaspZeroIsReportedEvenAfterAnEarlierFailure) {
  zelktest::ScriptedMessageBox box;
  bool ok = false;
  uint16_t v = 5;
  DIABASE::GETGASPNUMBER("32768", v, ok);
  EXPECT_EQ(box.calls().size(), 0u);  // 32768 is only refused while ok
  // Zero is refused whatever ok was, unlike 32768 just above, so this adds a message to a
  // submission that had already failed.
  DIABASE::GETGASPNUMBER("0", v, ok);
  EXPECT_EQ(box.calls().size(), 1u);
  EXPECT_FALSE(ok);
}

TEST(DialogNumbers, WritersShowTenthsAndFixedValues) {
  // A zero before the point and a zero tenth are both left out: 5 gives ".5" and 120 gives "12".
  // The sign of -5 needs care, because its whole part is 0 and carries none.
  const std::pair<int16_t, const char*> tenths[] = {{0, "0"}, {125, "12.5"}, {5, ".5"}, {-5, "-.5"},
                                                    {120, "12"}, {10, "1"}, {-10, "-1"}};
  for (auto [v, text] : tenths) EXPECT_EQ(DIABASE::NUMBER10TEXT(v), text) << v;
  // 0x18000 is 98304, that is 1.5 * 65536, and three decimals are written.
  EXPECT_EQ(DIABASE::FIXEDTEXT(0x18000), "1.500");
  EXPECT_EQ(DIABASE::FIXEDTEXT(-98304), "-1.500");
  EXPECT_EQ(DIABASE::FIXEDTEXT(0), "0.000");
  EXPECT_EQ(DIABASE::FIXEDTEXT(0x18000, ','), "1,500");
}

TEST(DialogNumbers, FixedTextReadsBack) {
  // These values have fractions of 0, .5 or .25, which three decimals hold exactly. A value such
  // as 1 would be written as "0.000" and would not read back.
  for (int32_t v : {0x18000, -98304, 12 * 65536, 3 * 65536 + 16384}) {
    bool ok = true;
    uint32_t back = 0;
    DIABASE::GETFIXED(DIABASE::FIXEDTEXT(v), -100, 100, back, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(static_cast<int32_t>(back), v);
  }
}

TEST(DialogNumbers, TrimCrTurnsCrLfIntoOneBlank) {
  // The blank comes from the CR, and the LF is dropped. In the second text the lone LF therefore
  // joins a and b with nothing between them, while the CR at the end leaves a blank.
  EXPECT_EQ(DIABASE::TRIMCRWIDESTRING(u"a\r\nb"), u"a b");
  EXPECT_EQ(DIABASE::TRIMCRWIDESTRING(u"a\nb\r"), u"ab ");
}

TEST(DialogNumbers, EditFieldsRoundTripThroughQt) {
  QLineEdit e;
  DIABASE::PUTNUMBER(&e, -1234);
  EXPECT_EQ(e.text(), QStringLiteral("-1234"));
  bool ok = true;
  int16_t v = 0;
  DIABASE::GETNUMBER(&e, int16_t(-32766), int16_t(32767), v, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(v, -1234);
  DIABASE::PUTNUMBER10(&e, -5);
  EXPECT_EQ(e.text(), QStringLiteral("-.5"));
}

TEST(DialogLists, ListDirectorySkipsHiddenFilesAndCutsTheExtension) {
  zelktest::TempDir dir;
  // The hidden file has the right extension and must be skipped for its leading dot alone, which
  // leaves two of the four. Each stream closes at the end of its statement, so the files are
  // complete before they are listed.
  for (const char* name : {"bold.atn", ".hidden.atn", "notes.txt", "x.atn"}) std::ofstream(dir / name) << "x";
  QComboBox combo;
  EXPECT_EQ(DIABASE::LISTDIRECTORY(&combo, dir.path().string(), ".atn"), 2);
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  // The order in which a directory lists its files is not fixed, so the names are sorted before
  // they are compared.
  items.sort();
  EXPECT_EQ(items, (QStringList{QStringLiteral("bold"), QStringLiteral("x")}));
  QComboBox none;
  EXPECT_EQ(DIABASE::LISTDIRECTORY(&none, (dir / "missing").string(), ".atn"), 0);
}

TEST(DialogLists, LoadFeaturesAddsEachFileOnce) {
  zelktest::TempDir dir;
  const std::string saved = ZELK3H::TRANSPATH;
  // LOADFEATURES looks in the opentype folder below this global path, so it is pointed at the
  // temporary folder and put back at the end.
  ZELK3H::TRANSPATH = dir.path().string();
  QTreeWidget list;
  list.setColumnCount(4);
  // The second argument is a running count, but a missing folder gives 0 and not the 3 passed in.
  EXPECT_EQ(DIABASE::LOADFEATURES(&list, 3), 0);  // no folder
  std::filesystem::create_directories(dir / "opentype");
  std::ofstream(dir / "opentype" / "liga.feax") << "x";
  std::ofstream(dir / "opentype" / "kern.feax") << "x";
  // The two files are added to the count passed in: 3 + 2 = 5.
  EXPECT_EQ(DIABASE::LOADFEATURES(&list, 3), 5);
  EXPECT_EQ(list.topLevelItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral(" "));
  // A row index from 0 up means found and -1 means not found, so the result cannot be tested as
  // true or false.
  EXPECT_GE(DIABASE::FINDLISTITEM(&list, " liga "), 0);
  EXPECT_EQ(DIABASE::FINDLISTITEM(&list, "Liga"), -1);
  // Both files are in the list already, so the count comes back as it was passed and no row is
  // added.
  EXPECT_EQ(DIABASE::LOADFEATURES(&list, 3), 3);  // nothing new
  EXPECT_EQ(list.topLevelItemCount(), 2);
  ZELK3H::TRANSPATH = saved;
}
