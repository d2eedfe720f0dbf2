// Reference data of the "enc" folder: the shipped files and the readers' column rules.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"

namespace {

// Checks the readers of the "enc" folder, first against the shipped files and then against small
// files written by each test. A test points THISPATH at a folder and loads the block and page
// lists into SCRIPTS; GETSCRIPT or GETPAGE then loads one table into buffers that all calls share,
// so expectations must follow the call they belong to. Lists, buffers and pointers count from 1,
// and 0 stands for "none". The last tests leave the files aside in part and cover glyph names,
// accent splitting and the OS/2 bits kept in METRICS.
const std::string kShipped = ZELK_SOURCE_DIR "/resources";

// Points THISPATH at a folder for one test and restores it afterwards.
class EncFolder : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = ZELK3H::THISPATH; }
  // Only the path and METRICS are put back. SCRIPTS and the buffers keep what the last test
  // loaded, so a test that needs lists must load its own.
  void TearDown() override {
    ZELK3H::THISPATH = saved_;
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
  }
  void useShipped() {
    ZELK3H::THISPATH = kShipped;
    ZELK3H::READSCRIPTS();
    ZELK3H::READPAGES();
  }
  // Uses a fresh folder holding enc/<name> files with the given lines.
  void useFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    // An ofstream does not create folders, so both levels must exist before any file is written.
    // Binary mode below keeps "\r\n" and "\n" exactly as the test spells them.
    std::filesystem::create_directories(dir_ / "enc/tbp");
    for (const auto& [name, text] : files) std::ofstream(dir_ / ("enc/" + name), std::ios::binary) << text;
    ZELK3H::THISPATH = dir_.path().string() + "/";  // a trailing separator is trimmed
    ZELK3H::READSCRIPTS();
    ZELK3H::READPAGES();
  }
  // Searches by first code, so a test does not depend on a block's place in the list. Callers must
  // rule out 0 before using the result as an index.
  int blockStarting(uint16_t first) {
    for (int k = 1; k <= ZELK3H::SCRIPTS.NUMSCRIPTS; ++k)
      if (ZELK3H::SCRIPTS.SCRIPT[k].FIRST == first) return k;
    return 0;
  }
  int pageWithBit(uint8_t bit) {
    for (int k = 1; k <= ZELK3H::SCRIPTS.NUMPAGES; ++k)
      if (ZELK3H::SCRIPTS.PAGE[k].BIT == bit) return k;
    return 0;
  }
  std::string saved_;
  zelktest::TempDir dir_;
};

// ---- the shipped data ------------------------------------------------------------------------

TEST_F(EncFolder, ShippedBlockListHasEveryBasicPlaneBlock) {
  useShipped();
  EXPECT_GT(ZELK3H::SCRIPTS.NUMSCRIPTS, 150);
  const auto& first = ZELK3H::SCRIPTS.SCRIPT[1];
  EXPECT_EQ(first.NAME, "Basic Latin");
  EXPECT_EQ(first.BIT, 0);
  int k = blockStarting(0x0100);
  ASSERT_NE(k, 0);
  const auto& s = ZELK3H::SCRIPTS.SCRIPT[k];
  EXPECT_EQ(s.NAME, "Latin Extended-A");
  EXPECT_EQ(s.LAST, 0x017F);
  EXPECT_EQ(s.COUNT, 128);
  EXPECT_EQ(s.BIT, 2);  // OS/2 ulUnicodeRange bit of Latin Extended-A
  const auto& last = ZELK3H::SCRIPTS.SCRIPT[ZELK3H::SCRIPTS.NUMSCRIPTS];
  EXPECT_EQ(last.LAST, 0xFFFF);
}

TEST_F(EncFolder, ShippedBlockTablesGiveGlyphNames) {
  useShipped();
  int k = blockStarting(0x0080);
  ASSERT_NE(k, 0);
  ZELK3H::GETSCRIPT(k);
  // Position is code - first + 1, here 0xE9 - 0x80 + 1 = 106.
  EXPECT_EQ(ZELK3H::RANGEBUFFER[0xE9 - 0x80 + 1], "eacute");
  EXPECT_EQ(ZELK3H::DEFAULTFONT, 1);
  EXPECT_EQ(ZELK3H::FONTBUFFER[0xE9 - 0x80 + 1], 1);

  // The CJK block is far longer than the buffer: only positions up to 1300 are loaded.
  int cjk = blockStarting(0x4E00);
  ASSERT_NE(cjk, 0);
  EXPECT_GT(ZELK3H::SCRIPTS.SCRIPT[cjk].COUNT, 1300);
  ZELK3H::GETSCRIPT(cjk);
  EXPECT_EQ(ZELK3H::RANGEBUFFER[1], "uni4E00");
  // Position 1300 holds 0x4E00 + 1299 = 0x5313, the last code that fits.
  EXPECT_EQ(ZELK3H::RANGEBUFFER[1300], "uni5313");
}

TEST_F(EncFolder, ShippedPagesPutMacintoshRomanFourth) {
  useShipped();
  ASSERT_GE(ZELK3H::SCRIPTS.NUMPAGES, 4);
  EXPECT_EQ(ZELK3H::SCRIPTS.PAGE[4].NAME, "Macintosh Roman");
  EXPECT_EQ(ZELK3H::SCRIPTS.PAGE[4].BIT, 29);
  EXPECT_EQ(ZELK3H::SCRIPTS.PAGE[1].BIT, 0);  // Latin 1, the page new fonts claim
  ZELK3H::GETPAGE(1, 0);
  EXPECT_EQ(ZELK3H::LASTRANGE, 1);
  // PAGEPOINTER turns a byte into the number of its entry, and the other buffers are read at that
  // number. Byte 0xE9 has to pass through it, because entries are numbered in reading order and
  // not by byte value.
  uint16_t k = ZELK3H::PAGEPOINTER[0xE9];
  ASSERT_NE(k, 0);
  EXPECT_EQ(ZELK3H::UCODEBUFFER[k], 0x00E9);
  EXPECT_EQ(ZELK3H::ASCIIBUFFER[k], 0xE9);
  EXPECT_EQ(ZELK3H::RANGEBUFFER[k], "eacute");
  EXPECT_EQ(ZELK3H::UCODEBUFFER[ZELK3H::PAGEPOINTER[0x80]], 0x20AC);
  EXPECT_EQ(ZELK3H::PAGEPOINTER[0x81], 0);  // not in the page
  EXPECT_GT(ZELK3H::SCRIPTS.PAGE[1].COUNT, 200);
}

TEST_F(EncFolder, ShippedDoubleBytePageHasLeadByteTables) {
  useShipped();
  int sjis = pageWithBit(17);
  ASSERT_NE(sjis, 0);
  EXPECT_TRUE(ZELK3H::IFPEXIST(sjis, 0x82));
  EXPECT_FALSE(ZELK3H::IFPEXIST(sjis, 0x41));
  ZELK3H::GETPAGE(sjis, 0x82);  // hiragana
  // The lead byte chose the table, so the pointer is indexed by the second byte alone: 0x82 0xA0
  // is U+3042 in Shift-JIS.
  uint16_t k = ZELK3H::PAGEPOINTER[0xA0];
  ASSERT_NE(k, 0);
  EXPECT_EQ(ZELK3H::UCODEBUFFER[k], 0x3042);
  EXPECT_EQ(ZELK3H::RANGEBUFFER[k], "uni3042");
  // A lead byte without a table falls back to the single-byte part.
  ZELK3H::GETPAGE(sjis, 0x41);
  EXPECT_EQ(ZELK3H::UCODEBUFFER[ZELK3H::PAGEPOINTER['A']], 'A');
}

TEST_F(EncFolder, ShippedGlyphListAndFonts) {
  useShipped();
  // Names must match exactly: case separates 00E9 from 00C9, and neither a trailing space nor a
  // suffix is stripped. Unknown and empty names both give 0.
  struct { const char* name; uint16_t code; } cases[] = {
      {"eacute", 0x00E9}, {"Eacute", 0x00C9}, {"eacute ", 0}, {"Eacute.sc", 0},
      {"space", 0x0020},  {"nosuchname", 0},  {"", 0},
  };
  for (auto c : cases) EXPECT_EQ(ZELK3H::GLYPHNAMETOUCODE(c.name), c.code) << c.name;
  ZELK3H::READFONTS();
  EXPECT_EQ(ZELK3H::UFONTS.NAME[1], "DejaVu Sans");
  EXPECT_EQ(ZELK3H::UFONTS.VALUE[1], 90);
}

TEST_F(EncFolder, MissingFolderGivesEmptyListsAndOneFont) {
  ZELK3H::THISPATH = (dir_ / "nowhere").string();
  ZELK3H::READSCRIPTS();
  ZELK3H::READPAGES();
  ZELK3H::READFONTS();
  EXPECT_EQ(ZELK3H::SCRIPTS.NUMSCRIPTS, 0);
  EXPECT_EQ(ZELK3H::SCRIPTS.NUMPAGES, 0);
  EXPECT_EQ(ZELK3H::UFONTS.COUNT, 1);
  EXPECT_EQ(ZELK3H::UFONTS.NAME[1], "Times New Roman");
  EXPECT_EQ(ZELK3H::UFONTS.VALUE[1], 90);
  EXPECT_EQ(ZELK3H::GLYPHNAMETOUCODE("eacute"), 0);
  // These two calls have no expectation of their own. They check that asking for entry 1 while
  // both lists are empty simply returns.
  ZELK3H::GETSCRIPT(1);
  ZELK3H::GETPAGE(1, 0x82);
  EXPECT_TRUE(ZELK3H::IFPEXIST(7, 0));  // lead 0 never looks at a file
}

// ---- column rules -----------------------------------------------------------------------------

TEST_F(EncFolder, BlockLinesAreReadByColumns) {
  // Three characters give the bit, three the file code, four each the first and last code in hex,
  // and the name runs up to the full stop. A bit of 999 becomes NOBIT and its line is kept, but
  // one that is not a number ends the reading, so two of the four lines count.
  useFiles({{"UENC.dat",
             "003abc0100017FLatin Extended-A.ignored\r\n"
             "999def0180024FNo bit.\n"
             "xyzghi02500260Stops here.\n"
             "004jkl0300036FNever read.\n"}});
  ASSERT_EQ(ZELK3H::SCRIPTS.NUMSCRIPTS, 2);
  const auto& a = ZELK3H::SCRIPTS.SCRIPT[1];
  EXPECT_EQ(a.BIT, 3);
  EXPECT_EQ(std::string(a.CODE.begin(), a.CODE.end()), "abc");
  EXPECT_EQ(a.FIRST, 0x0100);
  EXPECT_EQ(a.LAST, 0x017F);
  EXPECT_EQ(a.COUNT, 128);  // U+0100..U+017F
  EXPECT_EQ(a.NAME, "Latin Extended-A");
  EXPECT_EQ(ZELK3H::SCRIPTS.SCRIPT[2].BIT, ZELK3H::NOBIT);
  EXPECT_EQ(ZELK3H::SCRIPTS.SCRIPT[2].NAME, "No bit");
}

TEST_F(EncFolder, NameStopsAtColumn254WithoutFullStop) {
  // A page line has no code range, so the name starts right after the six characters of bit and
  // file code. Counted from 0 it fills offsets 6 to 254, which is 249 of the 300 letters.
  useFiles({{"PAGE.dat", "001P01" + std::string(300, 'x') + "\n"}});
  ASSERT_EQ(ZELK3H::SCRIPTS.NUMPAGES, 1);
  EXPECT_EQ(ZELK3H::SCRIPTS.PAGE[1].NAME.size(), 254u - 6u + 1u);
}

TEST_F(EncFolder, BlockTableKeepsPositionsUpTo1300) {
  std::ostringstream t;
  // The first line is the default font. Each later line has three characters of font, four hex
  // digits of code and a name. With the block starting at 0x1000, code 0x1513 lands on 0x513 + 1 =
  // 1300.
  t << "xx\n"                  // default font not a number: 1
    << "  20FFFbefore.\n"      // before the block: skipped
    << "  31000first.\n"
    << "abc1001second.\n"      // font not a number: 0
    << "  21513last.\n"        // position 1300
    << "  21514beyond.\n"      // position 1301: not kept
    << "  2zzzzstop.\n"
    << "  21002never.\n";
  useFiles({{"UENC.dat", "999big10001FFFBig block.\n"}, {"big.spt", t.str()}});
  // Slot 3 is where code 0x1002 would go, so this one slot shows both the clearing and the stop at
  // "zzzz".
  ZELK3H::RANGEBUFFER[3] = "stale";
  ZELK3H::GETSCRIPT(1);
  EXPECT_EQ(ZELK3H::DEFAULTFONT, 1);
  EXPECT_EQ(ZELK3H::RANGEBUFFER[1], "first");
  EXPECT_EQ(ZELK3H::FONTBUFFER[1], 3);
  EXPECT_EQ(ZELK3H::RANGEBUFFER[2], "second");
  EXPECT_EQ(ZELK3H::FONTBUFFER[2], 0);
  EXPECT_EQ(ZELK3H::RANGEBUFFER[3], "");  // cleared, and the line after the bad one is not read
  EXPECT_EQ(ZELK3H::RANGEBUFFER[1300], "last");
}

TEST_F(EncFolder, FileCodeCannotLeaveTheEncFolder) {
  useFiles({{"UENC.dat", "999../0100017FSneaky.\n"}});
  // The file code "../" between "enc/" and ".spt" would name this very file, which holds a valid
  // line for code 0x0100. Were it read, the font would become 5 and the name "outside". An empty
  // name with the font still at 9 shows that the buffer is cleared and no file is read.
  std::ofstream(dir_ / "enc/tbp/../../.spt") << "05\n  50100outside.\n";
  ZELK3H::RANGEBUFFER[1] = "kept";
  ZELK3H::DEFAULTFONT = 9;
  ZELK3H::GETSCRIPT(1);
  EXPECT_EQ(ZELK3H::RANGEBUFFER[1], "");
  EXPECT_EQ(ZELK3H::DEFAULTFONT, 9);
}

TEST_F(EncFolder, PageTableFillsPointersAndStopsAt260) {
  std::ostringstream t;
  // Page lines carry a decimal byte value between font and code: font 5, byte 65, code 0041, name
  // A. The first two entries leave room for 258 of the 300 B lines, and each of these moves the
  // pointer of byte 66 on, until it stands at 260.
  t << "04\n";
  t << "  5 650041A.\n";
  t << "  7300FFFFbig.\n";  // byte value beyond the pointer table: entry without pointer
  for (int i = 0; i < 300; ++i) t << "  1 660042B.\n";
  // The table for a lead byte lies in tbp and is named by the file code followed by the lead byte
  // in hex, here P01 and 82.
  useFiles({{"PAGE.dat", "017P01Double.\n"}, {"P01.spt", t.str()},
            {"tbp/P0182.spt", "02\n  1160304Ahiragana.\n"}});
  ZELK3H::GETPAGE(1, 0);
  EXPECT_EQ(ZELK3H::DEFAULTFONT, 4);
  EXPECT_EQ(ZELK3H::SCRIPTS.PAGE[1].COUNT, 260);
  EXPECT_EQ(ZELK3H::PAGEPOINTER[65], 1);
  EXPECT_EQ(ZELK3H::FONTBUFFER[1], 5);
  EXPECT_EQ(ZELK3H::ASCIIBUFFER[2], 300);
  EXPECT_EQ(ZELK3H::UCODEBUFFER[2], 0xFFFF);
  EXPECT_EQ(ZELK3H::PAGEPOINTER[66], 260);  // the last entry read with byte 66
  EXPECT_TRUE(ZELK3H::IFPEXIST(1, 0x82));
  EXPECT_FALSE(ZELK3H::IFPEXIST(1, 0x83));
  ZELK3H::GETPAGE(1, 0x82);
  // COUNT describes the table loaded last and not the page as a whole: it drops from 260 to 1. The
  // pointer of byte 65 and the name in slot 2 must go too, or entries of the previous table would
  // show through.
  EXPECT_EQ(ZELK3H::SCRIPTS.PAGE[1].COUNT, 1);
  EXPECT_EQ(ZELK3H::PAGEPOINTER[65], 0);
  EXPECT_EQ(ZELK3H::PAGEPOINTER[160], 1);
  EXPECT_EQ(ZELK3H::RANGEBUFFER[1], "hiragana");
  EXPECT_EQ(ZELK3H::RANGEBUFFER[2], "");
}

TEST_F(EncFolder, FontLinesTakeDefaultsAndSecondNames) {
  // Two characters are followed by three for the value and then the names. "abc" is not a number,
  // so the value falls back to 90. "Gamma" has no full stop and ends with its line, which leaves
  // the second name empty.
  useFiles({{"ufonts.dat", "01 72Alpha.Beta.\n02abcGamma\n"}});
  ZELK3H::READFONTS();
  ASSERT_EQ(ZELK3H::UFONTS.COUNT, 2);
  EXPECT_EQ(ZELK3H::UFONTS.VALUE[1], 72);
  EXPECT_EQ(ZELK3H::UFONTS.NAME[1], "Alpha");
  EXPECT_EQ(ZELK3H::UFONTS.NAME2[1], "Beta");
  EXPECT_EQ(ZELK3H::UFONTS.VALUE[2], 90);
  EXPECT_EQ(ZELK3H::UFONTS.NAME[2], "Gamma");
  EXPECT_EQ(ZELK3H::UFONTS.NAME2[2], "");
}

TEST_F(EncFolder, GlyphListRefusesBadDigitsAndFollowsChanges) {
  useFiles({{"glyphlist.dat", "00E9eacute.\nXYZWbroken.\n"}});
  EXPECT_EQ(ZELK3H::GLYPHNAMETOUCODE("eacute"), 0x00E9);
  EXPECT_EQ(ZELK3H::GLYPHNAMETOUCODE("broken"), 0);
  std::ofstream(dir_ / "enc/glyphlist.dat", std::ios::trunc) << "0041A.\n00E8eacute.\n";
  // Two writes in quick succession can get the same file time. Moving it an hour ahead makes the
  // change visible whatever the clock's resolution. The stream above is a temporary and already
  // closed, so closing it cannot reset the time.
  std::filesystem::last_write_time(dir_ / "enc/glyphlist.dat",
                                   std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  EXPECT_EQ(ZELK3H::GLYPHNAMETOUCODE("eacute"), 0x00E8);
}

// ---- names, composites and OS/2 bits ---------------------------------------------------------------

TEST_F(EncFolder, GlyphByPostScriptName) {
  auto& ps = ZELK3H::OTPSW();
  ps.setName(0, ".notdef");
  ps.setName(1, "b");
  ps.setName(2, "c");
  EXPECT_EQ(ZELK3H::GLYPHNAMETOGLYPH("b", 3), 1);
  EXPECT_EQ(ZELK3H::GLYPHNAMETOGLYPH("c", 3), 2);
  EXPECT_EQ(ZELK3H::GLYPHNAMETOGLYPH("c", 2), 0);  // beyond the count
  EXPECT_EQ(ZELK3H::GLYPHNAMETOGLYPH("B", 3), 0);  // case counts
  // The name store is shared and TearDown does not touch it, so the names are removed here.
  for (int g = 0; g < 3; ++g) ps.clearName(g);
}

TEST_F(EncFolder, AccentedNamesSplitIntoBaseAndAccent) {
  useShipped();
  // The accent records come from this call, so it has to run before CHECKCOMPOSITE.
  ZELK3H::SETPSNAMES();
  // MARK is the combining accent and MARK2 its spacing form, 0 where there is none, as for the
  // horn. The i with dieresis is built on the dotless i, U+0131. A base can be found without a
  // known accent: Scommaaccent returns S but is not valid.
  struct { const char* name; uint16_t base, mark, mark2; int pos; uint8_t valid; } cases[] = {
      {"eacute", 'e', 0x0301, 0x00B4, 1, 1},
      {"idieresis", 0x0131, 0x0308, 0x00A8, 1, 1},
      {"Ccedilla", 'C', 0x0327, 0x00B8, 2, 1},
      {"Ohorn", 'O', 0x031B, 0, 1, 1},
      {"Scommaaccent", 'S', 0, 0, 0, 0},
      {"abc", 0, 0, 0, 0, 0},
  };
  for (auto c : cases) {
    ZELK3H::TCOMPS r = ZELK3H::CHECKCOMPOSITE(c.name);
    EXPECT_EQ(r.BASE, c.base) << c.name;
    EXPECT_EQ(r.MARK, c.mark) << c.name;
    EXPECT_EQ(r.MARK2, c.mark2) << c.name;
    EXPECT_EQ(r.POSITION, c.pos) << c.name;
    EXPECT_EQ(r.VALID, c.valid) << c.name;
  }
}

TEST_F(EncFolder, RangeAndPageBitsFollowTheRecords) {
  useFiles({{"UENC.dat", "999aaa00000010None.\n029bbb1E001EFFExt Additional.\n060cccE000F8FFPrivate.\n128ddd00100020High.\n"},
            {"PAGE.dat", "029P01Mac.\n063P02US.\n064P03No bit.\n"}});
  auto& m = ZELK3H::METRICS;
  // The argument is a record number, not a bit. Record 1 has NOBIT, record 4 has bit 128, one past
  // the four 32-bit words, and record 99 does not exist, so none of them may change a word.
  ZELK3H::SETRANGEBIT(1, true);
  ZELK3H::SETRANGEBIT(4, true);
  ZELK3H::SETRANGEBIT(99, true);
  EXPECT_EQ(m.ulUnicodeRange, (std::array<uint32_t, 4>{}));
  EXPECT_FALSE(ZELK3H::GETRANGEBIT(1));
  ZELK3H::SETRANGEBIT(2, true);
  ZELK3H::SETRANGEBIT(3, true);
  // Bit 60 is bit 28 of the second word, as 60 - 32 = 28.
  EXPECT_EQ(m.ulUnicodeRange, (std::array<uint32_t, 4>{1u << 29, 1u << 28, 0, 0}));
  EXPECT_TRUE(ZELK3H::GETRANGEBIT(2));
  // Even with the whole word set, a record without a bit must read as false.
  m.ulUnicodeRange[0] = 0xFFFFFFFFu;
  EXPECT_FALSE(ZELK3H::GETRANGEBIT(1));
  ZELK3H::SETRANGEBIT(2, false);
  EXPECT_EQ(m.ulUnicodeRange[0], ~(1u << 29));

  ZELK3H::SETPAGEBIT(1, true);
  ZELK3H::SETPAGEBIT(2, true);
  ZELK3H::SETPAGEBIT(3, true);
  // Two words hold bits 0 to 63: bit 63 is the top bit of the second word, and bit 64 of page 3 is
  // ignored.
  EXPECT_EQ(m.ulCodePageRange, (std::array<uint32_t, 2>{1u << 29, 1u << 31}));
  EXPECT_TRUE(ZELK3H::GETPAGEBIT(2));
  EXPECT_FALSE(ZELK3H::GETPAGEBIT(3));
  ZELK3H::SETPAGEBIT(1, false);
  EXPECT_FALSE(ZELK3H::GETPAGEBIT(1));
}

}  // namespace
