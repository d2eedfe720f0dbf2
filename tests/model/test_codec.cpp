// The glyph codec: store entries decode into outlines and encode back unchanged.
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "model/ohint.h"
#include "glyphstore_fixture.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/seams.h"
#include "model/tthmod_codec.h"
#include "support/quad_outline.h"
#include "support/scripted.h"

namespace {

using namespace codectest;
using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

class Codec : public GlyphStoreTest {};

// Opens, re-encodes (as an edited glyph) and reopens glyph g; the two outlines must agree.
void expectStableRoundTrip(int g, TNODES& first) {
  auto second = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(first, temp, g, false);
  first.Changed = 1;
  TTHMOD::CLOSEGLYPH(first, static_cast<uint16_t>(g));
  first.Changed = 0;
  TTHMOD::OPENGLYPH(*second, temp, g, false);
  EXPECT_TRUE(first == *second) << "glyph " << g;
}

TEST_F(Codec, ContourStartingWithTwoControlsDecodesToImpliedNodes) {
  const Contour c = {{100, 0, false}, {200, 100, true}, {100, 200, false}, {0, 100, false}};
  putSimple(2, {c});
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, 2, false);
  ASSERT_EQ(n->NumContours, 1);
  ASSERT_EQ(n->ContourCount[1], 4);
  EXPECT_EQ(n->Points[1], (TPOINT{50, 50}));   // implied between p4 and p1
  EXPECT_EQ(n->QControl[1], (TPOINT{100, 0}));
  EXPECT_EQ(n->PointFlags[1], 0x40);
  EXPECT_EQ(n->Points[2], (TPOINT{200, 100}));
  EXPECT_EQ(n->QControl[2], (TPOINT{100, 200}));
  EXPECT_EQ(n->PointFlags[2], 0xC0);
  EXPECT_EQ(n->Points[3], (TPOINT{50, 150}));  // implied between p3 and p4
  EXPECT_EQ(n->QControl[3], (TPOINT{0, 100}));
  EXPECT_EQ(n->Points[4], n->Points[1]);        // the closing copy
  EXPECT_EQ(temp.CONTOURPOINTS[1], 4);

  n->Changed = 1;
  TTHMOD::CLOSEGLYPH(*n, 2);
  EXPECT_EQ(storedContours(2), std::vector<Contour>{c});
}

// An implied node lies at (b - a) div 2 + a: the division truncates toward zero, so a falling
// odd difference rounds up, not down.
TEST_F(Codec, ImpliedNodesUseTruncatedHalfDifferences) {
  putSimple(2, {{{0, 0, true}, {301, 3, false}, {0, 300, false}}});
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, 2, false);
  ASSERT_EQ(n->ContourCount[1], 3);
  EXPECT_EQ(n->Points[2], (TPOINT{151, 151}));
  EXPECT_EQ(n->PointFlags[2], 0x40);
}

// A contour that starts on an off-curve point and ends on an on-curve one opens with that last
// point as its first node: a real node (a corner, as every real node of a TrueType outline) with
// the curve to the first point leaving it and its own incoming side (a line has no handle), marked
// to be stored last. Stored again, unedited or edited, the contour keeps its points and its start;
// edits that give it another start (a new first node, a reversal) drop the mark, and clearing the
// selection keeps it.
TEST_F(Codec, ContourStartingOffCurveOpensWithARealFirstNodeAndKeepsItsStart) {
  const std::vector<std::vector<Contour>> glyphs = {
      {{{100, 0, false}, {200, 100, true}, {100, 200, false}, {0, 100, true}}},  // a curve comes in
      {{{100, 0, false}, {200, 100, true}, {0, 100, true}}},                     // a line comes in
      // after an implied node
      {{{100, 0, false}, {200, 100, true}, {101, 200, false}, {-1, 150, false}, {0, 100, true}}},
  };
  // a handle offset as the codec derives it: 2c / 3 in single precision, a half added, rounded
  auto handle = [](int32_t dx, int32_t dy) {
    auto third = [](int32_t v) { return int32_t(std::nearbyint(float(2 * v) / 3.0f + 0.5f)); };
    return TPOINT{third(dx), third(dy)};
  };
  for (size_t i = 0; i < glyphs.size(); ++i) {
    SCOPED_TRACE(i);
    const Contour& c = glyphs[i][0];
    putSimple(2, glyphs[i]);
    auto n = NODESUNIT::newNodes();
    TTHMOD::TEMPGLYPH temp;
    TTHMOD::OPENGLYPH(*n, temp, 2, false);
    const int first = n->ContourStart[1], closing = first + n->ContourCount[1] - 1;
    EXPECT_EQ(n->PointFlags[first], NODESUNIT::PF_ONCURVE | NODESUNIT::PF_CURVE | NODESUNIT::PF_STOREDLAST);
    EXPECT_EQ(n->PointFlags[closing], NODESUNIT::PF_ONCURVE);
    EXPECT_EQ(n->Points[first], (TPOINT{0, 100}));
    EXPECT_EQ(n->Points[closing], (TPOINT{0, 100}));
    EXPECT_EQ(n->QControl[first], (TPOINT{100, 0}));
    EXPECT_EQ(n->Control2[first], handle(100, -100));
    // the incoming handle: two thirds of the way to the off-curve point before, none after a line
    const Pt& before = c[c.size() - 2];
    const TPOINT in = before.on ? TPOINT{} : handle(before.x, before.y - 100);
    EXPECT_EQ(n->Control1[first], in);
    EXPECT_EQ(n->Control1[closing], in);
    EXPECT_TRUE(NODESUNIT::STOREDFROMCONTROL(*n, 1));
    EXPECT_EQ(zelktest::storedPoints(*n, 1), c);

    // stored again as opened, and as an edit leaves it
    n->Changed = 1;
    TTHMOD::CLOSEGLYPH(*n, 2);
    EXPECT_EQ(storedContours(2), glyphs[i]);
    TTHMOD::OPENGLYPH(*n, temp, 2, false);
    NODESUNIT::ZEROFLAGS(*n);
    n->PointFlags[closing] |= NODESUNIT::PF_CURVE;
    n->QControl[closing] = n->QControl[first];
    n->Changed = 1;
    TTHMOD::CLOSEGLYPH(*n, 2);
    EXPECT_EQ(storedContours(2), glyphs[i]) << "edited";

    // another start
    if (c.size() < 4) continue;
    TTHMOD::OPENGLYPH(*n, temp, 2, false);
    NODESUNIT::SETFIRSTNODEB(*n, 2, 1);
    EXPECT_FALSE(NODESUNIT::STOREDFROMCONTROL(*n, 1));
    EXPECT_EQ(zelktest::storedPoints(*n, 1).front(), (Pt{200, 100, true}));
    TTHMOD::OPENGLYPH(*n, temp, 2, false);
    NODESUNIT::REVERSECONTOURB(*n, 1);
    EXPECT_FALSE(NODESUNIT::STOREDFROMCONTROL(*n, 1));
    EXPECT_EQ(zelktest::storedPoints(*n, 1).front(), (Pt{0, 100, true}));
  }
}

// Every on/off pattern comes back point for point, and the reopened outline equals the first.
TEST_F(Codec, TrueTypeContoursRoundTrip) {
  const std::vector<std::vector<Contour>> glyphs = {
      {{{0, 0, true}, {500, 0, true}, {500, 700, true}, {0, 700, true}}},
      {{{0, 0, true}, {250, -99, false}, {500, 0, true}, {501, 351, false}}},
      {{{-7, 3, false}, {200, 0, true}, {400, 400, true}}},
      {{{0, 0, false}, {301, 3, false}, {151, 277, false}}},
      {{{1, 1, false}, {4, 8, false}, {100, 9, true}, {33, 75, false}, {-5, 40, false}},
       {{600, 0, true}, {700, 50, false}, {650, 150, false}, {600, 100, true}}},
  };
  auto n = NODESUNIT::newNodes();
  for (size_t i = 0; i < glyphs.size(); ++i) {
    putSimple(3, glyphs[i]);
    expectStableRoundTrip(3, *n);
    EXPECT_EQ(storedContours(3), glyphs[i]) << "glyph set " << i;
  }
  // An all-on contour of P points decodes to P + 1 nodes.
  putSimple(3, {glyphs[0]});
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(NODESUNIT::NODES, temp, 3, false);
  EXPECT_EQ(NODESUNIT::NODES.ContourCount[1], 5);
  EXPECT_EQ(NODESUNIT::NODES.Points[5], NODESUNIT::NODES.Points[1]);
  NODESUNIT::NODES.Changed = 1;
  TTHMOD::CLOSEGLYPH(NODESUNIT::NODES, 3);
  EXPECT_EQ(storedContours(3), glyphs[0]);
}

TEST_F(Codec, RandomTrueTypeGlyphsRoundTrip) {
  std::mt19937 rng(7);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto n = NODESUNIT::newNodes();
  for (int run = 0; run < 150; ++run) {
    std::vector<Contour> glyph(rnd(1, 4));
    for (auto& c : glyph) {
      c.resize(rnd(3, 12));
      for (auto& p : c) p = {rnd(-2000, 2000), rnd(-2000, 2000), rnd(0, 2) != 0};
    }
    putSimple(run % 8, glyph);
    expectStableRoundTrip(run % 8, *n);
    ASSERT_EQ(storedContours(run % 8), glyph) << "run " << run;
  }
}

TEST_F(Codec, NodesStopAtTheOutlineLimit) {
  std::vector<Contour> glyph(3);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 6000; ++i) glyph[k].push_back({i, k * 10 + (i % 7), true});
  putSimple(2, glyph);
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, 2, false);
  EXPECT_EQ(n->NumContours, 3);
  EXPECT_LT(n->NumPoints, NODESUNIT::MAXPOINTS);
  EXPECT_EQ(n->ContourCount[1], 6001);
  EXPECT_EQ(n->ContourStart[3] + n->ContourCount[3] - 1, n->NumPoints);
  n->Changed = 1;
  TTHMOD::CLOSEGLYPH(*n, 2);  // writes what the outline holds
  EXPECT_EQ(storedContours(2)[0], glyph[0]);
}

TEST_F(Codec, HandlesAreTwoThirdsRoundedHalvesToEven) {
  // round(2c / 3 + 0.5): 2 -> 2, -1 -> 0 and 5 -> 4 tell the added half apart
  struct { int32_t c, handle; } cases[] = {{3, 2}, {6, 4}, {4, 3}, {-3, -2}, {0, 0}, {300, 200},
                                           {2, 2}, {-1, 0}, {5, 4}};
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  for (auto cs : cases) {
    putSimple(1, {{{0, 0, true}, {cs.c, 0, false}, {0, 1000, true}}});
    TTHMOD::OPENGLYPH(*n, temp, 1, false);
    EXPECT_EQ(n->Control2[1].x, cs.handle) << cs.c;
  }
}

TEST_F(Codec, RawEntryOpensUnchangedAndIsConvertedWhenStoredBack) {
  // Two contours as raw glyf data: 0,0 on; 100,0 on; 100,100 off; 0,100 on | 200,0; 300,0; 400,0
  // with short vectors, a repeated flag and three instruction bytes.
  const std::vector<uint8_t> instr = {0xB0, 0x01, 0x02};
  std::vector<uint8_t> e = {0x80, 0xB0, 0x01, 0x02, 0, 3, 0, 6,
                            0x31, 0x33, 0x34, 0x23, 0x17, 0x3B, 1,
                            100, 100, 200, 100, 100,
                            100, 100};
  auto& r = TTHMOD::GLYPHDATA[2];
  r.setNumberOfContours(2);
  r.setInstructionLength(3);
  r.setPoints(7);
  putEntry(2, e);
  putSimple(3, {{{5, 5, true}, {9, 5, true}, {9, 9, true}}});
  const auto after = entryBytes(3);

  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, 2, false);
  EXPECT_EQ(n->NumContours, 2);
  EXPECT_EQ(n->Points[2], (TPOINT{100, 0}));
  EXPECT_EQ(n->QControl[2], (TPOINT{100, 100}));
  EXPECT_EQ(n->PointFlags[2], 0xC0);
  EXPECT_EQ(entryBytes(2), e);  // opening leaves the entry as it was

  TTHMOD::CLOSEGLYPH(*n, 2);
  const auto stored = entryBytes(2);
  ASSERT_EQ(stored.size(), 1u + 3 + 2 * 2 + 9 * 7);
  EXPECT_EQ(stored[0], 1);
  EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 1, stored.begin() + 4), instr);
  const std::vector<Contour> want = {{{0, 0, true}, {100, 0, true}, {100, 100, false}, {0, 100, true}},
                                     {{200, 0, true}, {300, 0, true}, {400, 0, true}}};
  EXPECT_EQ(storedContours(2), want);
  EXPECT_EQ(entryBytes(3), after);
}

// A raw entry has the digest of the type 1 entry it decodes to, asked once or again, and a raw
// entry with other bytes in the same place has the digest of its own decoded form.
TEST_F(Codec, RawEntryDigestIsThatOfItsDecodedForm) {
  const std::vector<std::vector<uint8_t>> raws = {
      {0x80, 0xB0, 0x01, 0x02, 0, 3, 0, 6, 0x31, 0x33, 0x34, 0x23, 0x17, 0x3B, 1, 100, 100, 200, 100, 100, 100, 100},
      {0x80, 0xB0, 0x01, 0x02, 0, 3, 0, 6, 0x31, 0x33, 0x34, 0x23, 0x17, 0x3B, 1, 100, 100, 200, 100, 100, 100, 101},
      {0x80, 0xB0, 0x01, 0x02, 0, 3, 0, 6, 0x31, 0x33, 0x34, 0x23, 0x17, 0x3B, 1, 100, 100, 200, 100, 100, 100, 100},
  };
  auto& r = TTHMOD::GLYPHDATA[2];
  r.setNumberOfContours(2);
  r.setInstructionLength(3);
  r.setPoints(7);
  std::vector<uint64_t> digests;
  for (const auto& raw : raws) {
    putEntry(2, raw);
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(TTHMOD::RAWTODECODED(raw.data(), raw.size(), r, decoded));
    const uint64_t want = UNISTORE::TStore::digestOf(std::string_view(reinterpret_cast<const char*>(decoded.data()), decoded.size()));
    EXPECT_EQ(TTHMOD::ENTRYDIGEST(3), want);
    EXPECT_EQ(TTHMOD::ENTRYDIGEST(3), want);
    putEntry(4, decoded);
    EXPECT_EQ(TTHMOD::ENTRYDIGEST(5), want);
    digests.push_back(want);
  }
  EXPECT_NE(digests[0], digests[1]);
  EXPECT_EQ(digests[0], digests[2]);
}

// Storing a glyph back: an edited outline that differs from the stored one loses the glyph's
// instructions, and any outline that differs loses its contours too short to stay; an outline
// stored again as its entry holds it keeps both, whatever happened to its metrics, whether the
// entry is held raw (as the font reader leaves it) or decoded.
TEST_F(Codec, OnlyAChangedOutlineLosesInstructionsAndShortContours) {
  const std::vector<uint8_t> instr = {0xB0, 0x00, 0x2F};
  const std::vector<Contour> glyph = {{{102, 262, true}},
                                      {{0, 0, true}, {100, 0, true}, {100, 100, false}, {0, 100, true}}};
  // the same glyph as raw glyf data: end points 0 and 4, five flags, then x and y as 16-bit changes
  const std::vector<uint8_t> raw = {0x80, 0xB0, 0x00, 0x2F, 0, 0, 0, 4, 1, 1, 1, 0, 1,
                                    0, 102, 0xFF, 0x9A, 0, 100, 0, 0, 0xFF, 0x9C,
                                    1, 6, 0xFE, 0xFA, 0, 0, 0, 100, 0, 0};
  enum Edit { NONE, ADVANCE, ORIGIN, MOVED, CONTOURGONE };
  struct Case { const char* name; bool raw; Edit edit; uint8_t changed; bool instructionsKept, contoursKept; };
  const Case cases[] = {
      {"stored again as opened", false, NONE, 0, true, true},
      {"held raw, stored again as opened", true, NONE, 0, true, true},
      {"marked changed, nothing changed", true, NONE, 1, true, true},
      {"only the advance changed", false, ADVANCE, 1, true, true},
      {"held raw, only the advance changed", true, ADVANCE, 1, true, true},
      {"only the left side bearing changed", true, ORIGIN, 1, true, true},
      {"a point moved", false, MOVED, 1, false, false},
      {"held raw, a point moved", true, MOVED, 1, false, false},
      {"a point moved, not marked changed (a repair)", true, MOVED, 0, true, false},
      {"the contour of one point deleted", true, CONTOURGONE, 1, false, false},
  };
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.raw) {
      putEntry(2, raw);
      auto& r = TTHMOD::GLYPHDATA[2];
      r.setNumberOfContours(2);
      r.setInstructionLength(3);
      r.setPoints(5);
      r.setComponents(0);
      setBox(2, glyph);
    } else {
      putSimple(2, glyph, instr);
    }
    TTHMOD::HMTXW()[3].setAdvance(600);
    TTHMOD::HMTXW()[3].setLsb(0);
    TTHMOD::OPENGLYPH(*n, temp, 2, false);
    ASSERT_EQ(n->NumContours, 2);
    ASSERT_EQ(n->Points[5], (TPOINT{0, 100}));  // nodes 1, 2: the lone point and its closing copy
    switch (c.edit) {
      case ADVANCE: n->AdvanceX = static_cast<int16_t>(n->AdvanceX + 100); break;
      case ORIGIN: n->OriginX = static_cast<int16_t>(n->OriginX - 30); break;  // the advance line stays
      case MOVED: n->Points[5].x += 10; n->QControl[5].x += 10; break;
      case CONTOURGONE: NODESUNIT::NODES = *n; NODESUNIT::DELETECONTOUR(1); *n = NODESUNIT::NODES; break;
      case NONE: break;
    }
    n->Changed = c.changed;
    TTHMOD::CLOSEGLYPH(*n, 2);
    const auto stored = entryBytes(2);
    EXPECT_EQ(TTHMOD::GLYPHDATA[2].instructionLength(), c.instructionsKept ? 3 : 0);
    if (c.instructionsKept) EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 1, stored.begin() + 4), instr);
    const auto contours = storedContours(2);
    if (c.contoursKept) EXPECT_EQ(contours, glyph);
    else EXPECT_EQ(contours.size(), 1u);
    EXPECT_EQ(TTHMOD::HMTX[3].advance(), c.edit == ADVANCE ? 700 : c.edit == ORIGIN ? 630 : 600);
    EXPECT_EQ(TTHMOD::HMTX[3].lsb(), c.edit == ORIGIN ? 30 : 0);
  }
}

TEST_F(Codec, CompositeFlagsAndUseMyMetrics) {
  TTHMOD::HMTXW()[4].setAdvance(500); TTHMOD::HMTXW()[4].setLsb(20);  // glyph 3
  TTHMOD::HMTXW()[5].setAdvance(600); TTHMOD::HMTXW()[5].setLsb(30);  // glyph 4
  auto first = component(3, 10, 0, NODESUNIT::ARGS_ARE_XY_VALUES | 0x0400 | NODESUNIT::USE_MY_METRICS);
  putComposite(5, {first, component(4, 0, 0), component(4, 0, 100)});
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, 5, false);
  ASSERT_EQ(n->NumComponents, 3);
  EXPECT_EQ(temp.COMPONENTS[2], n->Components[2]);
  n->Bounds.xMin = 30;
  n->OriginX = 0;
  n->AdvanceX = 600;
  TTHMOD::CLOSEGLYPH(*n, 5);
  EXPECT_EQ(TTHMOD::HMTX[6].lsb(), 30);
  EXPECT_EQ(TTHMOD::HMTX[6].advance(), 600);
  const auto e = entryBytes(5);
  ASSERT_EQ(e.size(), 1u + 3 * 18);
  EXPECT_EQ(zelk::getBE16(e.data() + 1), 0x0422);        // bit 9 worked out again, OVERLAP_COMPOUND kept, more follow
  EXPECT_EQ(zelk::getBE16(e.data() + 1 + 18), 0x0222);   // the first matching component
  EXPECT_EQ(zelk::getBE16(e.data() + 1 + 36), 0x0002);   // the last: no MORE_COMPONENTS
  EXPECT_EQ(TTHMOD::GLYPHDATA[5].numberOfContours(), -1);
  EXPECT_EQ(TTHMOD::GLYPHDATA[5].components(), 3);

  // Opening it again takes the metrics of the USE_MY_METRICS component.
  TTHMOD::OPENGLYPH(*n, temp, 5, false);
  EXPECT_EQ(n->AdvanceX - n->OriginX, 600);
}

TEST_F(Codec, AnOffsetUseMyMetricsComponentLendsItsOwnOrigin) {
  // glyph 3: advance 500, lsb 20, xMin 20; glyph 5 places it 15 units right and takes its metrics
  TTHMOD::HMTXW()[4].setAdvance(500); TTHMOD::HMTXW()[4].setLsb(20);
  TTHMOD::GLYPHDATA[3].setBox({700, 0, 420, 20});
  putComposite(5, {component(3, 15, 0, NODESUNIT::ARGS_ARE_XY_VALUES | NODESUNIT::USE_MY_METRICS)});
  TTHMOD::GLYPHDATA[5].setBox({700, 0, 435, 35});
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, 5, false);
  EXPECT_EQ(n->OriginX, 0);  // FreeType and HarfBuzz draw the outline where it is stored
  EXPECT_EQ(n->AdvanceX, 500);
  // stored again unchanged: the lsb is the glyph's xMin and the component keeps the flag
  n->Bounds.xMin = 35;
  TTHMOD::CLOSEGLYPH(*n, 5);
  EXPECT_EQ(TTHMOD::HMTX[6].lsb(), 35);
  EXPECT_EQ(TTHMOD::HMTX[6].advance(), 500);
  EXPECT_EQ(zelk::getBE16(entryBytes(5).data() + 1) & NODESUNIT::USE_MY_METRICS, NODESUNIT::USE_MY_METRICS);
}

TEST_F(Codec, CubicOutlineAndHintsRoundTrip) {
  NODESUNIT::FPOSTSCRIPT = 1;
  auto n = NODESUNIT::newNodes();
  TNODES& o = *n;
  o.IsCubic = 1;
  const TPOINT pts[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {300, 0}, {400, 80}, {350, 200}, {300, 0}};
  for (int i = 1; i <= 9; ++i) o.Points[i] = pts[i - 1];
  o.Control2[1] = {30, 0}; o.Control1[2] = {-30, 0}; o.Control2[2] = {0, 40}; o.Control1[3] = {0, -40};
  o.Control1[5] = {0, -20}; o.Control1[1] = {0, -20}; o.Control2[7] = {-5, 50}; o.Control1[8] = {40, 0};
  o.NumContours = 2;
  o.ContourStart[1] = 1; o.ContourCount[1] = 5; o.ContourStart[2] = 6; o.ContourCount[2] = 4;
  o.NumPoints = 9;
  NODESUNIT::SETPSFLAGS(o);
  o.Bounds = {200, 0, 400, 0};
  o.OriginX = -10;
  o.AdvanceX = 490;
  const auto original = NODESUNIT::newNodes();
  *original = o;

  // The font reader's form: type 7, hint block, cubic part.
  OHINT::OH_CLEAR();
  OHINT::OH_ADDHSTEM(0, 20, true);
  const uint8_t mask = 0x80;
  OHINT::OH_ADDMASK(&mask, 1);
  OHINT::OH_ADDHINT({1, 2, OHINT::K_HINTMASK, 1, 0, 0});
  OHINT::OH_ADDHINT({1, 2, OHINT::K_CNTRMASK, 2, 0, 0});
  OHINT::OH_ADDHINT({2, 1, OHINT::K_FLEX, 50, 0, 0});
  const uint16_t H = OHINT::OH_GETLENGTH();
  auto& rec = TTHMOD::GLYPHDATA[4];
  rec.setInstructionLength(H);
  const uint32_t len = H + TTHMOD::WRITEPSTOMEM(o, rec, false);
  UNISTORE::USSELECT(5);
  UNISTORE::USRESIZE(len);
  UNISTORE::USSELECT(5);
  UNISTORE::USWRITE("\x07", 1);
  OHINT::OH_WRITE();
  TTHMOD::WRITEPSTOMEM(o, rec, true);
  rec.setStoreLength(len);
  TTHMOD::HMTXW()[5].setLsb(10);  // xMin 0 - origin -10
  TTHMOD::HMTXW()[5].setAdvance(500);
  const auto entry = entryBytes(4);

  OHINT::OH_CLEAR();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(o, temp, 4, true);
  EXPECT_EQ(o.IsCubic, 1);
  EXPECT_EQ(o.NumContours, 2);
  EXPECT_EQ(o.NumPoints, 11);  // two slots after the last node are stored with the outline
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(o.Points[i], original->Points[i]) << i;
    EXPECT_EQ(o.Control1[i], original->Control1[i]) << i;
    EXPECT_EQ(o.Control2[i], original->Control2[i]) << i;
    EXPECT_EQ(o.PointFlags[i], original->PointFlags[i]) << i;
  }
  EXPECT_EQ(o.ContourStart, original->ContourStart);
  EXPECT_EQ(o.ContourCount, original->ContourCount);
  EXPECT_EQ(o.Bounds, original->Bounds);
  EXPECT_EQ(o.OriginX, -10);
  EXPECT_EQ(o.AdvanceX, 490);
  // Two records on one point are merged into record 4; the flex record stays on its own point.
  EXPECT_EQ(o.PointHint[2], 4);
  EXPECT_EQ(OHINT::OHINTS[4].KIND, OHINT::K_HINTMASK | OHINT::K_CNTRMASK);
  EXPECT_EQ(OHINT::OHINTS[4].HINTMASK, 1);
  EXPECT_EQ(OHINT::OHINTS[4].CNTRMASK, 2);
  EXPECT_EQ(o.PointHint[6], 3);

  TTHMOD::CLOSEGLYPH(o, 4);  // unedited: the hint block stays
  EXPECT_EQ(entryBytes(4), entry);
  o.AdvanceX = 520;  // a new advance alone does not change the outline
  o.Changed = 1;
  TTHMOD::CLOSEGLYPH(o, 4);
  EXPECT_EQ(entryBytes(4), entry);
  EXPECT_EQ(TTHMOD::HMTX[5].advance(), 530);
  o.Points[7].x += 5;
  TTHMOD::CLOSEGLYPH(o, 4);
  EXPECT_EQ(rec.instructionLength(), 0);
  EXPECT_EQ(entryBytes(4).size(), 1u + 4 * 2 + 24 * 11);
  EXPECT_EQ(entryBytes(4)[0], 7);
}

TEST_F(Codec, DamagedEntriesDecodeEmpty) {
  struct Case { const char* name; int16_t contours; uint16_t comps, instr, points; std::vector<uint8_t> bytes; };
  const Case cases[] = {
      {"second contour missing", 2, 0, 0, 3, {1, 3, 0, 1, 1, 1}},
      {"points cut short", 1, 0, 0, 3, {1, 3, 0, 1, 1, 1, 0, 0, 0, 0}},
      {"count beyond the entry", 1, 0, 0, 0, {1, 0xFF, 0xFF, 1}},
      {"instructions longer than the entry", 1, 0, 200, 0, {1, 1, 2}},
      {"components beyond the entry", -1, 3, 0, 0, {1, 0, 2, 0, 1}},
      {"too many contours", 1001, 0, 0, 0, {1}},
      {"cubic starts beyond the points", 1, 0, 0, 0, {7, 0x10, 0x27, 4, 0}},
      {"cubic part cut short", 1, 0, 0, 0, {7, 1, 0, 4, 0, 1, 2, 3}},
      {"raw end points fall", 2, 0, 0, 4, {0x80, 0, 3, 0, 1, 1, 1, 1, 1}},
      {"raw coordinates missing", 1, 0, 0, 2, {0x80, 0, 1, 0x01, 0x01}},
  };
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  for (const auto& c : cases) {
    auto& r = TTHMOD::GLYPHDATA[6];
    r.setNumberOfContours(c.contours);
    r.setComponents(c.comps);
    r.setInstructionLength(c.instr);
    r.setPoints(c.points);
    putEntry(6, c.bytes);
    TTHMOD::OPENGLYPH(*n, temp, 6, true);
    EXPECT_EQ(n->NumContours, 0) << c.name;
    EXPECT_EQ(n->NumPoints, 0) << c.name;
    EXPECT_EQ(n->NumComponents, 0) << c.name;
  }
}

// The component list of a glyph is what opening the glyph finds, and reading it leaves the glyph's
// record and the metrics as opening leaves them, whatever the entry holds.
TEST_F(Codec, ComponentListIsWhatOpeningFinds) {
  constexpr uint16_t mine = NODESUNIT::ARGS_ARE_XY_VALUES | NODESUNIT::USE_MY_METRICS;
  struct Case { const char* name; int g; std::function<void()> put; };
  const Case cases[] = {
      {"empty entry", 6, [] {}},
      {"simple outline", 6, [] { putSimple(6, {{{0, 0, true}, {100, 0, true}, {0, 100, true}}}); }},
      {"simple outline with instructions", 6,
       [] { putSimple(6, {{{0, 0, true}, {100, 0, true}, {0, 100, true}}}, {1, 2, 3}); }},
      {"composite", 6, [] { putComposite(6, {component(3, 10, 0), component(4, 0, 20)}); }},
      {"composite lending metrics", 6,
       [] { putComposite(6, {component(3, 10, 0), component(4, 0, 20, mine)}); }},
      {"component beyond the font lending metrics", 6, [] { putComposite(6, {component(65534, 0, 0, mine)}); }},
      {"components beyond the entry", 6,
       [] {
         putComposite(6, {component(3, 0, 0)});
         TTHMOD::GLYPHDATA[6].setComponents(3);
       }},
      {"more components than a record holds", 6,
       [] {
         putComposite(6, std::vector<NODESUNIT::TCOMP>(NODESUNIT::MAXCOMPONENTS + 1, component(3, 0, 0, mine)));
       }},
      {"instructions longer than the entry", 6,
       [] {
         putComposite(6, {component(3, 0, 0)});
         TTHMOD::GLYPHDATA[6].setInstructionLength(200);
       }},
      {"glyph beyond the font", 9, [] {}},
  };
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  for (const auto& c : cases) {
    makeFont(8);
    TTHMOD::HMTXW()[4].setAdvance(500);
    TTHMOD::HMTXW()[5].setAdvance(600);
    TTHMOD::HMTXW()[5].setLsb(30);
    c.put();
    // only the glyph's own record and metrics can change
    const auto record = TTHMOD::GLYPHDATA[c.g];
    const auto metrics = TTHMOD::HMTX[c.g + 1];
    const std::vector<NODESUNIT::TCOMP> got = TTHMOD::GLYPHCOMPONENTS(c.g);
    const auto recordAfter = TTHMOD::GLYPHDATA[c.g];
    const auto metricsAfter = TTHMOD::HMTX[c.g + 1];
    TTHMOD::GLYPHDATA[c.g] = record;
    TTHMOD::HMTXW()[c.g + 1] = metrics;
    NODESUNIT::ZERONODES(*n);
    TTHMOD::OPENGLYPH(*n, temp, c.g, false);
    const std::vector<NODESUNIT::TCOMP> want(n->Components.begin() + 1, n->Components.begin() + 1 + n->NumComponents);
    EXPECT_EQ(got, want) << c.name;
    EXPECT_TRUE(recordAfter == TTHMOD::GLYPHDATA[c.g]) << c.name;
    EXPECT_TRUE(metricsAfter == TTHMOD::HMTX[c.g + 1]) << c.name;
  }
}

TEST_F(Codec, FileFormWritesEveryFirstNodeOnCurve) {
  putSimple(2, {{{100, 0, false}, {200, 100, true}, {100, 200, false}, {0, 100, false}}});
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, 2, false);
  zelktest::TempDir dir;
  std::FILE* f = std::fopen((dir / "g.bin").c_str(), "wb");
  ASSERT_TRUE(f);
  TTHMOD::TGLYPHDATA rec;
  const uint32_t written = TTHMOD::WRITENODES2FILE(f, *n, rec);
  std::fclose(f);
  auto bytes = zelk::readWholeFile(dir / "g.bin");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(written, bytes->size() + 1);
  zelk::ByteReader r(*bytes);
  ASSERT_EQ(r.u16le(), 5);
  const std::vector<uint8_t> flags = r.vec(5);
  EXPECT_EQ(flags, (std::vector<uint8_t>{1, 0, 1, 0, 0}));
  const TPOINT want[] = {{50, 50}, {100, 0}, {200, 100}, {100, 200}, {0, 100}};
  for (const auto& w : want) {
    const int32_t x = r.s32le();
    EXPECT_EQ((TPOINT{x, r.s32le()}), w);
  }
  EXPECT_EQ(rec.points(), 5);
}

TEST_F(Codec, CleaningFollowsMastersAndSbixImages) {
  const std::vector<Contour> glyph = {{{0, 0, true}, {100, 0, true}, {50, 80, true}}, {{7, 7, true}}};
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  struct Case { const char* name; bool master; uint8_t colourKind; size_t contoursKept; };
  const Case cases[] = {
      {"plain glyph: the one-point contour goes", false, 0, 1},
      {"glyph with masters: nothing is cleaned", true, 0, 2},
      {"sbix glyph: cleaned, then the image corners", false, ZELK3H::COLOUR_SBIX, 3},
  };
  for (const auto& c : cases) {
    TTHMOD::HASMASTERSEAM = [&](uint16_t g) { return c.master && g == 2; };
    TTHMOD::SBIXBOUNDSSEAM = [](uint16_t, uint16_t upm, NODESUNIT::TRECT& r) {
      r = {-20, -30, 400, 500 + upm / 1000};
      return true;
    };
    ZELK3H::METRICS.COLOURKIND = c.colourKind;
    putSimple(2, glyph);
    TTHMOD::OPENGLYPH(*n, temp, 2, false);
    n->Points[2].x += 1;  // an edited outline (one stored again unchanged is not cleaned)
    n->Changed = 1;
    TTHMOD::CLOSEGLYPH(*n, 2);
    EXPECT_EQ(storedContours(2).size(), c.contoursKept) << c.name;
    if (c.colourKind == ZELK3H::COLOUR_SBIX) {
      EXPECT_EQ(storedContours(2)[1], (Contour{{-20, 501, true}})) << c.name;
      EXPECT_EQ(storedContours(2)[2], (Contour{{400, -30, true}})) << c.name;
      EXPECT_EQ(TTHMOD::GLYPHDATA[2].box(), (NODESUNIT::TBOUND{501, -30, 400, -20})) << c.name;
    }
  }
  TTHMOD::HASMASTERSEAM = nullptr;
  TTHMOD::SBIXBOUNDSSEAM = nullptr;
}

TEST_F(Codec, GlyphOutsideTheFontOnlyClearsTheOutline) {
  auto n = NODESUNIT::newNodes();
  n->NumContours = 3;
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, TTHMOD::NUMGLYPHS, false);
  EXPECT_EQ(n->NumContours, 0);
}

TEST(GScale, RescalesToThousandUnits) {
  struct Case { uint16_t upm; uint8_t option; int32_t output; int16_t v, gscale, gscales; };
  const Case cases[] = {
      {2048, 1, 0, 500, 245, 500},  {2048, 1, 1, 500, 245, 245}, {2048, 0, 1, 500, 500, 500},
      {1000, 1, 1, 500, 500, 500},  {2048, 1, 1, -500, -244, -244}, {0, 1, 1, 500, 500, 500},
  };
  for (const auto& c : cases) {
    ZELK3H::METRICS.unitsPerEm = c.upm;
    ZELK3H::METRICS.CFFSCALE = c.option;
    TTHMOD::OUTPUTTYPE = c.output;
    EXPECT_EQ(TTHMOD::GSCALE(c.v), c.gscale) << c.upm << " " << int(c.option) << " " << c.v;
    EXPECT_EQ(TTHMOD::GSCALES(c.v), c.gscales) << c.upm << " " << int(c.option) << " " << c.v;
  }
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
  TTHMOD::OUTPUTTYPE = 0;
}

TEST(GlyphRecord, FieldsKeepTheirByteOrders) {
  TTHMOD::TGLYPHDATA r;
  r.setNumberOfContours(-1);
  r.setBox({0x0102, -2, 0x0304, 5});
  r.setInstructionLength(0x0A0B);
  r.setCodeHigh(0x0001);
  r.setCodeLow(0xF00D);
  r.setPoints(0x1234);
  r.setStoreLength(0x01020304);
  r.setComponents(2);
  r.setDecodedMark(-1);
  const std::vector<uint8_t> want = {0xFF, 0xFF, 0x00, 0x05, 0xFF, 0xFE, 0x03, 0x04, 0x01, 0x02, 0x0A, 0x0B,
                                     0x01, 0x00, 0x0D, 0xF0, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0x02, 0x00,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(r.raw.begin(), r.raw.end()), want);
  EXPECT_EQ(r.box(), (NODESUNIT::TBOUND{0x0102, -2, 0x0304, 5}));
}

}  // namespace

namespace {

// The slots a cubic outline stores run one past its last node; the store reads back at most
// MAXPOINTS of them, so an outline that would need more is refused and the stored glyph stays.
TEST_F(Codec, CubicOutlineNeedingMoreSlotsThanTheStoreReadsIsRefused) {
  NODESUNIT::FPOSTSCRIPT = 1;
  auto n = NODESUNIT::newNodes();
  auto make = [&](int count) {
    *n = TNODES{};
    n->IsCubic = 1;
    n->NumContours = 1;
    n->ContourStart[1] = 1;
    n->ContourCount[1] = static_cast<uint16_t>(count);
    for (int i = 1; i <= count; ++i) n->Points[i] = {i % 500, (i / 500) * 3};
    n->Points[count] = n->Points[1];
    n->NumPoints = static_cast<uint16_t>(count);
    n->Bounds = {0, 0, 499, 96};
    n->Changed = 1;
  };
  struct { int count; bool kept; } cases[] = {{15998, true}, {15999, false}, {16000, false}};
  for (auto cs : cases) {
    make(4);
    TTHMOD::CLOSEGLYPH(*n, 3);
    const auto before = entryBytes(3);
    zelktest::clearMessages();
    make(cs.count);
    TTHMOD::CLOSEGLYPH(*n, 3);
    EXPECT_EQ(zelktest::quietMessages().empty(), cs.kept) << cs.count;
    if (!cs.kept) EXPECT_EQ(entryBytes(3), before) << cs.count;
    TTHMOD::TEMPGLYPH temp;
    TTHMOD::OPENGLYPH(*n, temp, 3, false);
    ASSERT_EQ(n->NumContours, 1) << cs.count;
    EXPECT_EQ(n->ContourCount[1], cs.kept ? cs.count : 4) << cs.count;
  }
}

// A composite with more components than an outline holds opens without them; closing it (edited
// or not) keeps the stored components instead of emptying the glyph.
TEST_F(Codec, CompositeBeyondTheComponentLimitIsKeptAsStored) {
  putSimple(1, {{{0, 0, true}, {20, 0, true}, {20, 20, true}}});
  std::vector<NODESUNIT::TCOMP> comps;
  for (int k = 0; k < NODESUNIT::MAXCOMPONENTS + 30; ++k) comps.push_back(component(1, int16_t(30 * k), 0));
  putComposite(4, comps);
  const auto before = entryBytes(4);
  auto n = NODESUNIT::newNodes();
  for (int changed : {0, 1}) {
    TTHMOD::TEMPGLYPH temp;
    TTHMOD::OPENGLYPH(*n, temp, 4, false);
    n->Changed = uint8_t(changed);
    TTHMOD::CLOSEGLYPH(*n, 4);
    EXPECT_EQ(entryBytes(4), before) << changed;
    EXPECT_EQ(TTHMOD::GLYPHDATA[4].components(), NODESUNIT::MAXCOMPONENTS + 30);
  }
}

}  // namespace
