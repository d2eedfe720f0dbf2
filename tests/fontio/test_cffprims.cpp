// CFF primitives (operand encoding and decoding, INDEXes, number lists, subroutine bias) and the
// Type 2 charstring interpreter on hand-made charstrings.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "fontio/cff.h"
#include "model/ohint.h"
#include "fontio/tthmod_cffread.h"
#include "fontio/tthmod_cffwrite.h"
#include "model/nodesunit_core.h"
#include "support/scripted.h"

namespace {

std::vector<uint8_t> encoded(int32_t v) {
  std::array<uint8_t, 5> b;
  const uint8_t n = CFF::GETDICTVALUE(v, b);
  return {b.begin(), b.begin() + n};
}

TEST(CffOperands, IntegersUseTheShortestForm) {
  const std::vector<std::pair<int32_t, std::vector<uint8_t>>> cases = {
      {107, {246}}, {108, {247, 0}}, {1131, {250, 255}}, {-1131, {254, 255}},
      {-107, {32}}, {1132, {28, 4, 108}}, {-32768, {28, 0x80, 0}},
      {32768, {29, 0, 0, 0x80, 0}}, {-200, {251, 92}},
  };
  for (const auto& [v, bytes] : cases) {
    EXPECT_EQ(encoded(v), bytes) << v;
    // Every form decodes back to the value.
    zelk::ByteReader r(bytes);
    int32_t i;
    double d;
    const int32_t kind = CFF::READDICTVALUE(r, i, d, false);
    EXPECT_EQ(kind, static_cast<int32_t>(bytes.size())) << v;
    EXPECT_EQ(i, v);
  }
}

TEST(CffOperands, WrittenOperandsAreTheEncodedBytes) {
  // Around every boundary between the forms, and the ends of the range.
  std::vector<int32_t> values = {INT32_MIN, INT32_MIN + 1, INT32_MAX, -65536, 65535};
  for (int32_t edge : {-32768, -1131, -108, -107, 0, 107, 108, 1131, 32767})
    for (int32_t d = -300; d <= 300; ++d) values.push_back(edge + d);
  for (int32_t v : values) {
    zelk::ByteWriter w;
    w.u8(0xAA);  // written after what is there
    uint32_t count = 3;
    const uint32_t n = CFF::WRITEVALUE(w, count, v);
    const std::vector<uint8_t> bytes = encoded(v);
    ASSERT_EQ(n, bytes.size()) << v;
    EXPECT_EQ(count, 3 + bytes.size()) << v;
    EXPECT_EQ(std::vector<uint8_t>(w.buffer().begin() + 1, w.buffer().end()), bytes) << v;
  }
}

TEST(CffOperands, SixteenBitOperandsAreTheEncodedBytes) {
  for (int32_t v = -32768; v <= 32767; ++v) {
    uint8_t b[3];
    const uint8_t n = TTHMOD::OPERAND16(b, static_cast<int16_t>(v));
    ASSERT_EQ(std::vector<uint8_t>(b, b + n), encoded(v)) << v;
  }
}

TEST(CffOperands, DecodesShortIntFixedAndReal) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool charstring;
    int32_t kind, i;
    double d;
  };
  const std::vector<Case> cases = {
      {{28, 255, 56}, false, 3, -200, 0},
      {{255, 255, 254, 128, 0}, true, 5, -2, -1.5},  // rounded halves to even
      {{30, 0x1F}, false, CFF::TK_REAL, 0, 1.0},
      {{30, 0xE2, 0xA2, 0x5F}, false, CFF::TK_REAL, 0, -2.25},
      {{30, 0x1C, 0x3F}, false, CFF::TK_REAL, 0, 0.001},     // 1E-3
      {{30, 0xAF}, false, CFF::TK_BADREAL, 0, 0},           // "." alone
      {{29}, true, CFF::TK_OPERATOR + 29, 0, 0},            // callgsubr in a charstring
      {{30}, true, CFF::TK_OPERATOR + 30, 0, 0},
      {{28, 1}, false, CFF::TK_OPERATOR + 255, 0, 0},       // cut off by the end
  };
  for (const Case& c : cases) {
    zelk::ByteReader r(c.bytes);
    int32_t i;
    double d;
    EXPECT_EQ(CFF::READDICTVALUE(r, i, d, c.charstring), c.kind);
    EXPECT_EQ(i, c.i);
    EXPECT_DOUBLE_EQ(d, c.d);
  }
}

TEST(CffOperands, RealsAreWrittenFromTheirText) {
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"0.5", {30, 0xA5, 0xFF}},
      {"-2.25", {30, 0xE2, 0xA2, 0x5F}},
      {"0.0004882", {30, 0xA0, 0x00, 0x48, 0x82, 0xFF}},
      {"1e-07", {30, 0x1C, 0x07, 0xFF}},
      {"2.5E+3", {30, 0x2A, 0x5B, 0x3F}},
  };
  for (const auto& [text, bytes] : cases) {
    zelk::ByteWriter w;
    uint32_t count = 0;
    CFF::WRITEREAL(w, count, text);
    EXPECT_EQ(w.buffer(), bytes) << text;
    EXPECT_EQ(count, bytes.size());
    zelk::ByteReader r(w.buffer());
    int32_t i;
    double d;
    ASSERT_EQ(CFF::READDICTVALUE(r, i, d, false), CFF::TK_REAL) << text;
    EXPECT_DOUBLE_EQ(d, std::stod(text));
  }
}

TEST(CffIndex, OffsetSizesAndElementsWrittenInPlace) {
  EXPECT_EQ(CFF::MAXSTSIZE(254), 1);
  EXPECT_EQ(CFF::MAXSTSIZE(255), 2);
  EXPECT_EQ(CFF::MAXSTSIZE(65534), 2);
  EXPECT_EQ(CFF::MAXSTSIZE(65535), 3);
  EXPECT_EQ(CFF::MAXSTSIZE(16777215), 4);

  zelk::ByteWriter w;
  CFF::WRITENEWINDEX(w, 3, 1);
  CFF::WRITEINDEXSTR(w, "a");
  CFF::WRITEINDEXSTR(w, "bc");
  CFF::WRITEINDEXSTR(w, "");  // written as one space
  CFF::WRITEINDEXEND(w);
  EXPECT_EQ(w.buffer(), (std::vector<uint8_t>{0, 3, 1, 1, 2, 4, 5, 'a', 'b', 'c', ' '}));

  // Read back, and an empty INDEX after it is its 2-byte count.
  CFF::WRITENEWINDEX(w, 0, 1);
  EXPECT_EQ(w.size(), 13u);
  w.u8(0x77);
  zelk::ByteReader r(w.buffer());
  ASSERT_TRUE(CFF::READCFFINDEX(r));
  EXPECT_EQ(CFF::SIZECFFINDEX(), 3);
  EXPECT_EQ(CFF::SEEKCFFINDEX(r, 2), 2u);
  EXPECT_EQ(r.u8(), 'b');
  ASSERT_TRUE(CFF::SKIPCFFINDEX(r));
  ASSERT_TRUE(CFF::READCFFINDEX(r));
  EXPECT_EQ(CFF::SIZECFFINDEX(), 0);
  ASSERT_TRUE(CFF::SKIPCFFINDEX(r));
  EXPECT_EQ(r.u8(), 0x77);
}

TEST(CffIndex, MalformedIndexesAreRefused) {
  const std::vector<std::vector<uint8_t>> bad = {
      {0, 1, 0},                    // offSize 0
      {0, 1, 5, 1, 2},              // offSize 5
      {0, 2, 1, 2, 1, 3, 'a', 'b'}, // offsets out of order
      {0, 1, 1, 2, 9, 'a'},         // data beyond the table
      {0, 1, 1, 1},                 // offset array cut off
      {0, 1, 1, 0, 1},              // first offset 0
      {0},                          // count cut off
  };
  for (const auto& b : bad) {
    zelk::ByteReader r(b);
    EXPECT_FALSE(CFF::READCFFINDEX(r)) << ::testing::PrintToString(b);
  }
}

TEST(CffNumberLists, DeltasBecomeAbsoluteAndKeepTheLastFifty) {
  CFF::CCLEAR();
  for (int32_t v : {-15, 15, 500, 15}) CFF::CPUSHINT(v);
  CFF::TDELTA d;
  CFF::READDELTA(d);
  EXPECT_EQ(d.COUNT, 4);
  EXPECT_EQ((std::vector<int32_t>{d.VALUE[1], d.VALUE[2], d.VALUE[3], d.VALUE[4]}), (std::vector<int32_t>{-15, 0, 500, 515}));
  EXPECT_EQ(CFF::GSTACKNUM(), 0);

  CFF::CCLEAR();
  for (int k = 1; k <= 60; ++k) CFF::CPUSHINT(k);
  CFF::READDELTA(d);
  EXPECT_EQ(d.COUNT, 50);
  EXPECT_EQ(d.VALUE[1], 11);
  EXPECT_EQ(d.VALUE[50], (11 + 60) * 50 / 2);
}

TEST(CffStack, HoldsTwoHundredFiftyFiveEntries) {
  CFF::CCLEAR();
  for (int k = 0; k < 255; ++k) EXPECT_TRUE(CFF::CPUSHINT(k));
  EXPECT_FALSE(CFF::CPUSHFLOAT(1.5));
  EXPECT_TRUE(CFF::GSTACKOVER());
  int16_t v;
  EXPECT_TRUE(CFF::GPOP(v));
  EXPECT_EQ(v, 254);
  CFF::CCLEAR();
  EXPECT_FALSE(CFF::GPOP(v));
  double d;
  EXPECT_FALSE(CFF::GPOP_F(d));
}

TEST(CffSubrs, BiasFollowsTheIndexCountAndNumbersAreChecked) {
  EXPECT_EQ(CFF::SUBRBIAS(1239), 107);
  EXPECT_EQ(CFF::SUBRBIAS(1240), 1131);
  EXPECT_EQ(CFF::SUBRBIAS(33899), 1131);
  EXPECT_EQ(CFF::SUBRBIAS(33900), 32768);
  CFF::TINDEX index;
  index.count = 3;
  index.offsets = {0, 1, 2, 3, 4};
  index.base = 100;
  CFF::CLEARRSTACK();
  uint32_t pos = 7, end = 8;
  EXPECT_FALSE(CFF::GETSUB(index, pos, end, -108));
  EXPECT_FALSE(CFF::GETSUB(index, pos, end, -104));
  EXPECT_EQ(pos, 7u);
  ASSERT_TRUE(CFF::GETSUB(index, pos, end, -105));  // the third subroutine after the bias
  EXPECT_EQ(pos, 103u);
  EXPECT_EQ(end, 104u);
  ASSERT_TRUE(CFF::RETURNSUB(pos, end));
  EXPECT_EQ(pos, 7u);
  EXPECT_FALSE(CFF::RETURNSUB(pos, end));
  for (int k = 0; k < CFF::MAXRETURN; ++k) ASSERT_TRUE(CFF::GETSUB(index, pos, end, -107));
  EXPECT_FALSE(CFF::GETSUB(index, pos, end, -107));
  CFF::CLEARRSTACK();
}

TEST(CffDict, PrivateKeysFillTheRecordAndUnknownOnesLeaveTheirOperands) {
  // BlueValues -15 15 500 15, StdVW 80, BlueScale 0.039625, an unknown key 12 99 whose operand
  // stays for nominalWidthX, Subrs 300.
  std::vector<uint8_t> dict = {124, 154, 248, 136, 154, 6, 219, 11,
                               30, 0xA0, 0x39, 0x62, 0x5F, 12, 9,
                               247, 0, 12, 99, 21, 247, 192, 19};
  CFF::CLEARCCD();
  zelk::ByteReader r(dict);
  ASSERT_TRUE(CFF::READCFFDICTS(r, static_cast<uint32_t>(dict.size())));
  const CFF::TCCD& c = CFF::CCD;
  EXPECT_EQ(c.BlueValues.COUNT, 4);
  EXPECT_EQ(c.BlueValues.VALUE[4], 515);
  EXPECT_EQ(c.StdVW, 80);
  EXPECT_DOUBLE_EQ(c.BlueScale, 0.039625);
  EXPECT_EQ(c.NominalWidthX, 108);
  EXPECT_EQ(c.SubrsOffset, 300);
  // A DICT that claims more bytes than the table holds is refused.
  zelk::ByteReader r2(dict);
  EXPECT_FALSE(CFF::READCFFDICTS(r2, static_cast<uint32_t>(dict.size() + 1)));
}

// ---- the charstring interpreter ----------------------------------------------------------------

// A charstring from numbers and operator names.
using Tok = std::variant<int, const char*>;
std::vector<uint8_t> charstring(std::initializer_list<Tok> toks) {
  zelk::ByteWriter w;
  uint32_t count = 0;
  for (const Tok& t : toks) {
    if (std::holds_alternative<int>(t)) CFF::WRITEVALUE(w, count, std::get<int>(t));
    else CFF::WRITEPSOP(w, count, std::get<const char*>(t));
  }
  return w.buffer();
}

struct Interpreted {
  bool ok = false;
  int16_t width = 0;
  bool haswidth = false;
  std::unique_ptr<NODESUNIT::TNODES> nodes = NODESUNIT::newNodes();
};

Interpreted interpret(const std::vector<uint8_t>& cs) {
  Interpreted run;
  CFF::LSUBINDEX = CFF::TINDEX{};
  CFF::GSUBINDEX = CFF::TINDEX{};
  zelk::ByteReader r(cs);
  run.ok = PSINT::READPSGLYPH(r, run.width, run.haswidth, *run.nodes, static_cast<uint32_t>(cs.size()));
  return run;
}

std::vector<NODESUNIT::TPOINT> points(const NODESUNIT::TNODES& n, int c) {
  std::vector<NODESUNIT::TPOINT> p;
  for (int s = NODESUNIT::firstSlot(n, c); s <= NODESUNIT::lastSlot(n, c); ++s) p.push_back(n.Points[s]);
  return p;
}

TEST(CffCharstrings, WidthsComeFromTheFirstStemOrMoveOperator) {
  Interpreted a = interpret(charstring({300, 10, 20, "rmoveto", "endchar"}));
  EXPECT_TRUE(a.ok && a.haswidth);
  EXPECT_EQ(a.width, 300);
  Interpreted b = interpret(charstring({10, 20, "rmoveto", "endchar"}));
  EXPECT_FALSE(b.haswidth);
  Interpreted c = interpret(charstring({444, 0, 20, "hstem", 300, 50, "rmoveto", "endchar"}));
  EXPECT_EQ(c.width, 444);
  EXPECT_TRUE(c.haswidth);
  EXPECT_EQ(OHINT::OHINTHEAD.HSTEMS, 1);
  EXPECT_EQ(points(*c.nodes, 1), (std::vector<NODESUNIT::TPOINT>{{300, 50}}));
  Interpreted d = interpret(charstring({500, "endchar"}));
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.nodes->NumContours, 0);
}

TEST(CffCharstrings, AlternatingLinesAndCurves) {
  Interpreted h = interpret(charstring({0, 0, "rmoveto", 10, 20, 30, "hlineto", "endchar"}));
  EXPECT_EQ(points(*h.nodes, 1), (std::vector<NODESUNIT::TPOINT>{{0, 0}, {10, 0}, {10, 20}, {40, 20}, {0, 0}}));
  Interpreted v = interpret(charstring({0, 0, "rmoveto", 10, 20, 30, "vlineto", "endchar"}));
  EXPECT_EQ(points(*v.nodes, 1), (std::vector<NODESUNIT::TPOINT>{{0, 0}, {0, 10}, {20, 10}, {20, 40}, {0, 0}}));
  // hvcurveto with 5 operands: one curve ending with (dxf, dy3).
  Interpreted c5 = interpret(charstring({0, 0, "rmoveto", 10, 20, 30, 40, 5, "hvcurveto", "endchar"}));
  const auto& n = *c5.nodes;
  EXPECT_EQ(n.Points[2], (NODESUNIT::TPOINT{35, 70}));
  EXPECT_EQ(n.Control2[1], (NODESUNIT::TPOINT{10, 0}));
  EXPECT_EQ(n.Control1[2], (NODESUNIT::TPOINT{-5, -40}));
  // 8 operands: two curves, the second starting vertically.
  Interpreted c8 = interpret(charstring({0, 0, "rmoveto", 10, 20, 30, 40, 50, 60, 70, 80, "hvcurveto", "endchar"}));
  const auto& m = *c8.nodes;
  EXPECT_EQ(m.Points[2], (NODESUNIT::TPOINT{30, 70}));
  EXPECT_EQ(m.Points[3], (NODESUNIT::TPOINT{170, 190}));
  EXPECT_EQ(m.Control2[2], (NODESUNIT::TPOINT{0, 50}));
  EXPECT_EQ(m.Control1[3], (NODESUNIT::TPOINT{-80, 0}));
}

// Only a last point on the start closes a contour onto it; one a unit away keeps its short
// closing line point for point.
TEST(CffCharstrings, ContoursCloseOntoTheirFirstNodeOnlyWhereTheyMeetIt) {
  Interpreted on = interpret(charstring({0, 0, "rmoveto", 100, 0, 0, 100, -100, -100, "rlineto", "endchar"}));
  EXPECT_EQ(points(*on.nodes, 1), (std::vector<NODESUNIT::TPOINT>{{0, 0}, {100, 0}, {100, 100}, {0, 0}}));
  Interpreted near = interpret(charstring({0, 0, "rmoveto", 100, 0, 0, 100, -99, -101, "rlineto", "endchar"}));
  EXPECT_EQ(points(*near.nodes, 1), (std::vector<NODESUNIT::TPOINT>{{0, 0}, {100, 0}, {100, 100}, {1, -1}, {0, 0}}));
  Interpreted far = interpret(charstring({0, 0, "rmoveto", 100, 0, 0, 100, -98, -100, "rlineto", "endchar"}));
  EXPECT_EQ(points(*far.nodes, 1), (std::vector<NODESUNIT::TPOINT>{{0, 0}, {100, 0}, {100, 100}, {2, 0}, {0, 0}}));
}

TEST(CffCharstrings, Flex1TakesTheLastValueOnTheLongerAxis) {
  // dx sum 100, dy sum 100: the last value goes to y and x returns to the start.
  Interpreted r = interpret(charstring({0, 0, "rmoveto", 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 7, "flex1", "endchar"}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.nodes->Points[3], (NODESUNIT::TPOINT{0, 107}));
  EXPECT_EQ(OHINT::OHINTHEAD.FLEXCOUNT, 1);
  EXPECT_EQ(OHINT::OHINTS[1].KIND, OHINT::K_FLEX1);
  EXPECT_EQ(OHINT::OHINTS[1].POINT, 2);  // the joint of the two curves
}

TEST(CffCharstrings, StackLimitIsTwoHundredFifty) {
  std::vector<uint8_t> cs250(250, 139), cs251(251, 139);  // operand 0
  for (auto* cs : {&cs250, &cs251}) {
    // (taken as stem pairs: endchar takes no more than five operands)
    const std::vector<uint8_t> tail = charstring({"hstem", "endchar"});
    cs->insert(cs->end(), tail.begin(), tail.end());
  }
  EXPECT_TRUE(interpret(cs250).ok);
  EXPECT_FALSE(interpret(cs251).ok);
}

// An operator the reader does not take stops the glyph with or without operands; no message box
// shows while the font is read (the loader tells about every such glyph once it is open).
TEST(CffCharstrings, UnsupportedOperatorStopsTheGlyphWithoutAMessageBox) {
  zelktest::ScriptedMessageBox box;
  for (const std::vector<uint8_t>& cs : {charstring({"add", 0, 0, "rmoveto", "endchar"}),
                                         charstring({1, 2, "add", "endchar"}), charstring({1, 2, "mul", "endchar"})}) {
    EXPECT_FALSE(interpret(cs).ok);
    EXPECT_NE(PSINT::DAMAGE.find("which this program does not read"), std::string::npos) << PSINT::DAMAGE;
  }
  EXPECT_TRUE(box.calls().empty());
}

TEST(CffCharstrings, HintmaskReadsItsBytesAndNamesThePointAfterIt) {
  // 12 stems: the first hintmask fixes 2 bytes per mask.
  Interpreted r = interpret(charstring({0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, "hstemhm", 0, 10, 10, 10, 10, 10,
                                10, 10, 10, 10, 10, 10, "hintmask"}));
  // (the mask bytes are appended below, then a moveto and a line)
  std::vector<uint8_t> cs = charstring({0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, "hstemhm", 0, 10, 10, 10,
                                        10, 10, 10, 10, 10, 10, 10, 10, "hintmask"});
  cs.push_back(0xFF);
  cs.push_back(0xF0);
  const auto tail = charstring({5, 5, "rmoveto", 50, 0, "rlineto", "endchar"});
  cs.insert(cs.end(), tail.begin(), tail.end());
  Interpreted m = interpret(cs);
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(OHINT::OHINTHEAD.HSTEMS, 6);
  EXPECT_EQ(OHINT::OHINTHEAD.VSTEMS, 6);
  EXPECT_EQ(OHINT::OHINTHEAD.MASKBYTES, 2);
  EXPECT_EQ(OHINT::OMASKDATA[1], 0xFF);
  EXPECT_EQ(OHINT::OMASKDATA[2], 0xF0);
  EXPECT_EQ(OHINT::OHINTS[1].CONTOUR, 1);
  EXPECT_EQ(OHINT::OHINTS[1].POINT, 1);
  EXPECT_EQ(points(*m.nodes, 1), (std::vector<NODESUNIT::TPOINT>{{5, 5}, {55, 5}, {5, 5}}));
  // Mask bytes cut off by the end of the charstring fail the glyph.
  EXPECT_FALSE(r.ok);
}

}  // namespace
