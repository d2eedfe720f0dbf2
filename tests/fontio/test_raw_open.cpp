// Opening a simple glyph kept as its glyf bytes gives the outline and glyph state its decoded form
// gives; when the bytes do not hold up (short, garbled, counts that disagree with the record) it
// gives an empty outline, as it always did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "support/glyph_entries.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "test_load_util.h"

namespace {

// Opens a glyph twice, once from its raw store entry and once from the decoded entry that
// RAWTODECODED makes of it, and requires the same nodes, glyph state, record and metric from both.
// Where the conversion refuses the bytes, the second opening uses an entry cut down to its
// instructions, which stands for the empty outline. One test does this for the raw glyphs of whole
// fonts, the other for a single glyph damaged in many ways. Store entries and GLYPHDATA are
// global, so each comparison puts back what it replaced.
struct Opened {
  std::unique_ptr<NODESUNIT::TNODES> nodes = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  std::array<uint8_t, sizeof(TTHMOD::TGLYPHDATA::raw)> record{};
  TTHMOD::THMETRIC metric{};
};

Opened open(int g) {
  Opened o;
  TTHMOD::OPENGLYPH(*o.nodes, o.temp, g, false);
  // Record and metric are copied after the call, so that changes made to them by the opening are
  // compared as well.
  o.record = TTHMOD::GLYPHDATA[g].raw;
  o.metric = TTHMOD::HMTX[g + 1];
  return o;
}

// Glyph g holds `raw` (a raw entry) under `rec`: opening it gives what opening its decoded form
// gives, or the empty outline of an entry holding only its instructions when there is none.
// Leaves glyph g as it found it.
void expectSameBothWays(int g, const std::vector<uint8_t>& raw, const TTHMOD::TGLYPHDATA& rec,
                        const std::string& what) {
  // Both the entry and the record are kept, since they have to agree with each other when the next
  // comparison opens a glyph.
  const TTHMOD::TGLYPHDATA kept = TTHMOD::GLYPHDATA[g];
  const std::vector<uint8_t> keptEntry = zelktest::entryBytes(g);
  zelktest::putEntry(g, raw);
  TTHMOD::GLYPHDATA[g] = rec;
  const Opened got = open(g);
  // Opening must leave the store alone: the entry is still raw afterwards, not replaced by its
  // decoded form.
  EXPECT_EQ(zelktest::entryBytes(g), raw) << what;

  std::vector<uint8_t> decoded;
  // The conversion gets rec rather than GLYPHDATA[g], which the first opening may have changed.
  const bool converts = TTHMOD::RAWTODECODED(raw.data(), raw.size(), rec, decoded);
  if (!converts) {
    // The type byte and the instructions are what remains of a refused entry. The minimum keeps
    // the copy within the entry when the record claims more instruction bytes than there are.
    const size_t head = std::min(raw.size(), size_t(1) + rec.instructionLength());
    decoded.assign(raw.begin(), raw.begin() + head);
    if (!decoded.empty()) decoded[0] = TTHMOD::ENTRY_TRUETYPE;
  }
  zelktest::putEntry(g, decoded);
  // The record is set again so that the second opening starts from the same state as the first.
  TTHMOD::GLYPHDATA[g] = rec;
  Opened want = open(g);
  // The record still gives the contour count of the damaged glyph, while a refused raw entry must
  // open with none.
  if (!converts) want.temp.NUMCONTOURS = 0;

  EXPECT_TRUE(NODESUNIT::SAMENODES(*got.nodes, *want.nodes)) << what;
  EXPECT_TRUE(got.temp == want.temp) << what;
  EXPECT_EQ(got.record, want.record) << what;
  EXPECT_EQ(got.metric.raw, want.metric.raw) << what;
  if (converts) EXPECT_EQ(got.nodes->NumContours, rec.numberOfContours()) << what;
  else EXPECT_EQ(got.nodes->NumPoints, 0) << what;
  zelktest::putEntry(g, keptEntry);
  TTHMOD::GLYPHDATA[g] = kept;
}

class RawOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::initFontProgram();
    loadtest::initReferenceData();
  }
  void load(const std::string& font) {
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << font << " stage " << TTHMOD::ETRACK;
  }
};

TEST_F(RawOpen, EveryGlyphOpensAsItsDecodedForm) {
  for (const char* font : {"DejaVuSans.ttf", "LiberationSans-Regular.ttf", "quad-tricky.ttf", "marks-fixture.ttf"}) {
    load(font);
    int raw = 0;
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
      const std::vector<uint8_t> e = zelktest::entryBytes(g);
      // Glyphs without data, and those whose entry is of another type, have no raw form to
      // compare.
      if (e.empty() || e[0] != TTHMOD::ENTRY_RAW) continue;
      ++raw;
      // This has to be a copy: the comparison overwrites GLYPHDATA[g] and opens the glyph, and a
      // reference would follow those changes.
      const TTHMOD::TGLYPHDATA rec = TTHMOD::GLYPHDATA[g];
      expectSameBothWays(g, e, rec, std::string(font) + " glyph " + std::to_string(g));
    }
    // A font without raw entries would skip the whole loop and pass without comparing anything.
    EXPECT_GT(raw, 0) << font;
  }
}

// One glyph's raw entry and record, changed.
struct Garble {
  const char* what;
  void (*change)(std::vector<uint8_t>& entry, TTHMOD::TGLYPHDATA& rec, size_t at);
  bool everyByte;  // applied once for each byte after the instructions (at), else once
};

TEST_F(RawOpen, GarbledEntriesOpenAsTheirDecodedFormOrEmpty) {
  load("DejaVuSans.ttf");
  // a glyph of several contours with instructions
  int g = -1;
  // The first glyph that fits is taken. Three contours or more leave room to take one away, and
  // instructions make the data start past byte 1.
  for (int i = 0; i < TTHMOD::NUMGLYPHS && g < 0; ++i) {
    const std::vector<uint8_t> e = zelktest::entryBytes(i);
    const TTHMOD::TGLYPHDATA& r = TTHMOD::GLYPHDATA[i];
    if (!e.empty() && e[0] == TTHMOD::ENTRY_RAW && r.numberOfContours() >= 3 && r.instructionLength() > 0 && r.points() >= 30)
      g = i;
  }
  ASSERT_GE(g, 0);
  const std::vector<uint8_t> entry = zelktest::entryBytes(g);
  const TTHMOD::TGLYPHDATA rec = TTHMOD::GLYPHDATA[g];
  const size_t head = 1 + size_t(rec.instructionLength());
  // Where the byte hit is a point flag, 0x08 says that a repeat count follows, and 0x12 flips the
  // short-x bit (0x02) together with the bit for its sign or an unchanged x (0x10), so the
  // coordinates after it are read with other lengths.
  const Garble garbles[] = {
      {"cut short", [](std::vector<uint8_t>& e, TTHMOD::TGLYPHDATA&, size_t at) { e.resize(at); }, true},
      {"byte zero", [](std::vector<uint8_t>& e, TTHMOD::TGLYPHDATA&, size_t at) { e[at] = 0; }, true},
      {"byte 0xFF", [](std::vector<uint8_t>& e, TTHMOD::TGLYPHDATA&, size_t at) { e[at] = 0xFF; }, true},
      {"repeat flag", [](std::vector<uint8_t>& e, TTHMOD::TGLYPHDATA&, size_t at) { e[at] |= 0x08; }, true},
      {"short x", [](std::vector<uint8_t>& e, TTHMOD::TGLYPHDATA&, size_t at) { e[at] ^= 0x12; }, true},
      {"one point fewer", [](std::vector<uint8_t>&, TTHMOD::TGLYPHDATA& r, size_t) { r.setPoints(uint16_t(r.points() - 1)); }, false},
      {"one point more", [](std::vector<uint8_t>&, TTHMOD::TGLYPHDATA& r, size_t) { r.setPoints(uint16_t(r.points() + 1)); }, false},
      {"no points", [](std::vector<uint8_t>&, TTHMOD::TGLYPHDATA& r, size_t) { r.setPoints(0); }, false},
      {"one contour fewer", [](std::vector<uint8_t>&, TTHMOD::TGLYPHDATA& r, size_t) {
         r.setNumberOfContours(int16_t(r.numberOfContours() - 1)); }, false},
      {"one contour more", [](std::vector<uint8_t>&, TTHMOD::TGLYPHDATA& r, size_t) {
         r.setNumberOfContours(int16_t(r.numberOfContours() + 1)); }, false},
      {"longer instructions", [](std::vector<uint8_t>&, TTHMOD::TGLYPHDATA& r, size_t) {
         // The bytes stay as they are, so the outline data is looked for three bytes too late.
         r.setInstructionLength(uint16_t(r.instructionLength() + 3)); }, false},
      {"only the instructions", [](std::vector<uint8_t>& e, TTHMOD::TGLYPHDATA& r, size_t) {
         e.resize(1 + size_t(r.instructionLength())); }, false},
  };
  int converted = 0, refused = 0;
  for (const Garble& c : garbles) {
    // Other garbles run once, with at = head. With 20 instruction bytes and an entry of 100 bytes,
    // head is 21, and an everyByte garble runs 79 times, for at = 21 to 99.
    const size_t last = c.everyByte ? entry.size() : head + 1;
    for (size_t at = head; at < last; ++at) {
      std::vector<uint8_t> e = entry;
      TTHMOD::TGLYPHDATA r = rec;
      c.change(e, r, at);
      // This conversion only counts the outcome; expectSameBothWays does its own.
      std::vector<uint8_t> d;
      (TTHMOD::RAWTODECODED(e.data(), e.size(), r, d) ? converted : refused) += 1;
      expectSameBothWays(g, e, r, std::string(c.what) + " at " + std::to_string(at));
    }
  }
  // Both outcomes have to occur, or one of the two branches of expectSameBothWays would go
  // untested here.
  EXPECT_GT(converted, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
