// Stored layouts of the font-wide records: every field at its offset, little-endian, and back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "model/bytes.h"
#include "model/zelk3h_records.h"

using namespace ZELK3H;

namespace {

// One field of a stored record: its offset, its width and how to put a value into it.
template <typename R>
struct Field {
  size_t off;
  size_t size;
  std::function<void(R&, uint64_t)> set;
  uint64_t mod = 0;  // counts: the value is kept below mod so that reading back keeps it
  uint64_t value(size_t index) const;
};

// Builds a descriptor for a plain member. The width comes from the member's declared type, so a
// member declared wider or narrower than its stored slot shows up as an overlap or a gap in
// expectTiles. mod stays 0, which means no limit.
template <typename R, typename T>
Field<R> F(size_t off, T R::*m) {
  return {off, sizeof(T), [m](R& r, uint64_t v) { r.*m = static_cast<T>(v); }};
}
// Element i of an array member.
template <typename R, typename A>
Field<R> E(size_t off, A R::*m, size_t i) {
  using T = std::remove_reference_t<decltype((std::declval<A&>())[0])>;
  // The element type is taken from operator[], so this works for built-in arrays and std::array
  // alike. off and i are independent: for lists that start at slot 1 the caller passes k as the
  // index and works out the offset from k - 1.
  return {off, sizeof(T), [m, i](R& r, uint64_t v) { (r.*m)[i] = static_cast<T>(v); }};
}

// Puts the number together byte by byte, lowest byte first, so the result does not depend on the
// host's byte order. n may be at most 8.
uint64_t readLE(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

// A value distinct for each field, filling every byte of the field with non-zero bytes.
uint64_t distinct(size_t index, size_t size) {
  // Example: index 0 with size 2 gives bytes 01 05, so 0x0501; index 1 gives 09 0B, so 0x0B09. The
  // | 0x01 keeps a byte from being zero, so one the serialiser skips stands out against the
  // zero-filled buffer.
  uint64_t v = 0;
  for (size_t b = 0; b < size; ++b) v |= static_cast<uint64_t>(((index * 7 + b * 3 + 1) & 0xFF) | 0x01) << (8 * b);
  return v;
}

template <typename R>
uint64_t Field<R>::value(size_t index) const {
  // With mod 101, index 0 and size 2 give 0x0501 = 1281, and 1281 % 101 = 69. Without the limit, a
  // count would be cut on reading and the round trip would fail.
  uint64_t v = distinct(index, size);
  return mod ? v % mod : v;
}

// Sets every field to its own value, serialises, and checks each field's bytes, that the fields
// tile the record exactly, and that reading the bytes back gives the same record.
template <typename R>
void expectTiles(const std::vector<Field<R>>& fields, size_t size) {
  // Holds the offset of each byte claimed so far; a failed insert means that two fields overlap.
  std::set<size_t> covered;
  for (const auto& f : fields)
    for (size_t b = f.off; b < f.off + f.size; ++b) {
      EXPECT_TRUE(covered.insert(b).second) << "byte " << b << " covered twice";
    }
  // The offsets in the set are distinct, so having size of them with size - 1 as the highest
  // leaves no room for a gap. The field list must not be empty, because the last element is read.
  EXPECT_EQ(covered.size(), size);
  EXPECT_EQ(*covered.rbegin(), size - 1);
}

// ser writes into a buffer of exactly size bytes, and de gets a pointer and a length. R needs a
// default constructor and operator==.
template <typename R, typename Ser, typename De>
void checkLayout(const std::vector<Field<R>>& fields, size_t size, Ser ser, De de) {
  expectTiles(fields, size);

  auto rec = std::make_unique<R>();
  // value(i) depends only on the position in the list, the width and mod, so calling it again
  // below gives the same number. Any mod must therefore be set before this function is called.
  for (size_t i = 0; i < fields.size(); ++i) fields[i].set(*rec, fields[i].value(i));
  std::vector<uint8_t> bytes(size);
  ser(*rec, bytes.data());
  for (size_t i = 0; i < fields.size(); ++i)
    EXPECT_EQ(readLE(bytes.data() + fields[i].off, fields[i].size), fields[i].value(i))
        << "field at offset " << fields[i].off;

  // The round trip alone would miss an offset that is wrong in the same way in both directions,
  // which is why the bytes are compared first. Members that are not stored keep the same initial
  // value in both records.
  auto back = std::make_unique<R>();
  de(*back, bytes.data(), bytes.size());
  EXPECT_TRUE(*back == *rec);
}

}  // namespace

TEST(Zelk3hRecords, MetricsLayout) {
  using M = TMETRICS;
  // Offsets are packed, not aligned: created is 8 bytes wide at 52 and italicAngle is 4 bytes wide
  // at 186. They are written as plain numbers so that a change in the struct's member order cannot
  // move them.
  std::vector<Field<M>> f = {
      F(0, &M::HINTSTATE), F(1, &M::GASPSTATE), F(2, &M::BITMAPSTATE), F(3, &M::KERNSTATE),
      F(4, &M::PCLTSTATE), F(5, &M::VDMXSTATE), F(6, &M::VERTSTATE), F(7, &M::COLRSTATE),
      F(8, &M::HASHDMX), F(12, &M::RESERVED12), F(16, &M::GASPREAD), F(20, &M::GASPREAD2),
      F(24, &M::RESERVED24), F(28, &M::OPENSAVED), F(32, &M::SYMBOL), F(36, &M::FIXEDPITCH),
      F(40, &M::RESERVED40), F(44, &M::fontRevision), F(48, &M::headFlags), F(50, &M::unitsPerEm),
      F(52, &M::created), F(60, &M::modified), F(68, &M::macStyle), F(70, &M::lowestRecPPEM),
      F(72, &M::fontDirectionHint), F(74, &M::xMin), F(76, &M::yMin), F(78, &M::xMax), F(80, &M::yMax),
      F(82, &M::indexToLocFormat), F(84, &M::glyphDataFormat), F(86, &M::ascender), F(88, &M::descender),
      F(90, &M::lineGap), F(92, &M::caretSlopeRise), F(94, &M::caretSlopeRun), F(96, &M::usWeightClass),
      F(98, &M::usWidthClass), F(100, &M::usFirstCharIndex), F(102, &M::usLastCharIndex),
      F(104, &M::ySubscriptXSize), F(106, &M::ySubscriptYSize), F(108, &M::ySubscriptXOffset),
      F(110, &M::ySubscriptYOffset), F(112, &M::ySuperscriptXSize), F(114, &M::ySuperscriptYSize),
      F(116, &M::ySuperscriptXOffset), F(118, &M::ySuperscriptYOffset), F(120, &M::yStrikeoutSize),
      F(122, &M::yStrikeoutPosition), F(124, &M::sFamilyClass),
      F(156, &M::fsSelection), F(158, &M::sTypoAscender), F(160, &M::sTypoDescender),
      F(162, &M::sTypoLineGap), F(164, &M::usWinAscent), F(166, &M::usWinDescent),
      F(176, &M::sxHeight), F(178, &M::sCapHeight), F(186, &M::italicAngle),
      F(190, &M::underlinePosition), F(192, &M::underlineThickness), F(194, &M::isFixedPitch),
      F(198, &M::maxPoints), F(200, &M::maxContours), F(202, &M::maxCompositePoints),
      F(204, &M::maxCompositeContours), F(206, &M::maxComponentDepth), F(208, &M::maxComponentElements),
      F(210, &M::maxSizeOfInstructions), F(212, &M::maxZones), F(214, &M::maxTwilightPoints),
      F(216, &M::maxStorage), F(218, &M::maxFunctionDefs), F(220, &M::maxInstructionDefs),
      F(222, &M::maxStackElements), F(224, &M::caretOffset), F(226, &M::fsType),
      F(228, &M::HDMXSTATE), F(229, &M::LAYOUTSTATE), F(230, &M::NAMEVERSION), F(231, &M::RESERVED231),
      F(232, &M::usDefaultChar), F(234, &M::usBreakChar), F(236, &M::usMaxContext),
      F(238, &M::CFFREVERSE), F(239, &M::CFFSCALE), F(240, &M::SAVEEXT), F(241, &M::CFFSTATE),
      F(242, &M::RESERVED242), F(244, &M::MONOWIDTH), F(246, &M::FEATUREFILES), F(247, &M::LINKEDMETRICS),
      F(248, &M::COLOURTARGET), F(249, &M::COLOURKIND), F(250, &M::COLOURFLAGS), F(251, &M::VARSTATE),
  };
  // The arrays fill the holes left in the list above: 126 to 135, 136 to 151, 152 to 155, 168 to
  // 175, 180 to 185 and 252 to 263, which brings the record to 264 bytes.
  for (size_t i = 0; i < 10; ++i) f.push_back(E(126 + i, &M::panose, i));
  for (size_t i = 0; i < 4; ++i) f.push_back(E(136 + 4 * i, &M::ulUnicodeRange, i));
  for (size_t i = 0; i < 4; ++i) f.push_back(E(152 + i, &M::achVendID, i));
  for (size_t i = 0; i < 2; ++i) f.push_back(E(168 + 4 * i, &M::ulCodePageRange, i));
  for (size_t i = 0; i < 6; ++i) f.push_back(E(180 + i, &M::RESERVED180, i));
  for (size_t i = 0; i < 12; ++i) f.push_back(E(252 + i, &M::RESERVED252, i));
  checkLayout<M>(f, METRICS_SIZE, [](const M& m, uint8_t* o) { serialiseMetrics(m, o); },
                 [](M& m, const uint8_t* in, size_t n) { deserialiseMetrics(m, in, n); });
}

TEST(Zelk3hRecords, MetricsShortBlockKeepsLaterFields) {
  TMETRICS m;
  m.unitsPerEm = 2048;
  m.VARSTATE = 3;
  TMETRICS src;
  src.HINTSTATE = 3;
  src.unitsPerEm = 1000;
  auto bytes = serialiseMetrics(src);
  // 50 bytes cover offsets 0 to 49. unitsPerEm starts at 50, so it is the first field to keep its
  // earlier value.
  deserialiseMetrics(m, bytes.data(), 50);  // only up to headFlags
  EXPECT_EQ(m.HINTSTATE, 3);
  EXPECT_EQ(m.unitsPerEm, 2048);
  EXPECT_EQ(m.VARSTATE, 3);
  // The length given is far larger than the buffer, so it has to be capped before anything is
  // read.
  deserialiseMetrics(m, bytes.data(), 10000);  // more than the record: only 264 are used
  EXPECT_EQ(m.unitsPerEm, 1000);
  EXPECT_EQ(m.VARSTATE, 0);
}

TEST(Zelk3hRecords, GuidesLayout) {
  using G = TGUIDELINES;
  std::vector<Field<G>> f = {F(0, &G::NUMX), F(2, &G::NUMY), F(404, &G::SHOWN), F(405, &G::SNAPMETRICS),
                             F(406, &G::SNAPGUIDES)};
  // Slot 0 of X and Y is not stored. X fills 4 to 203 and Y 204 to 403, right up to SHOWN at 404.
  for (size_t k = 1; k <= 100; ++k) {
    f.push_back(E(4 + 2 * (k - 1), &G::X, k));
    f.push_back(E(204 + 2 * (k - 1), &G::Y, k));
  }
  // NUMX and NUMY must stay the first two entries for this to reach them; their values become 69
  // and 98.
  f[0].mod = f[1].mod = 101;  // counts are limited to 100 when read back
  checkLayout<G>(f, GUIDELINES_FILESIZE, [](const G& g, uint8_t* o) { serialiseGuides(g, o); },
                 [](G& g, const uint8_t* in, size_t n) { deserialiseGuides(g, in, n); });
  // The byte after the stored part is never written.
  G g;
  g.RESERVED407 = 0x5A;
  EXPECT_EQ(serialiseGuides(g).size(), 407u);
}

TEST(Zelk3hRecords, GuideCountsFromAFileAreLimited) {
  uint8_t bytes[407] = {};
  zelk::putLE16(bytes, 500);
  zelk::putLE16(bytes + 2, 101);
  TGUIDELINES g;
  deserialiseGuides(g, bytes, sizeof bytes);
  EXPECT_EQ(g.NUMX, 100);
  EXPECT_EQ(g.NUMY, 100);
}

TEST(Zelk3hRecords, CCDStoreLayout) {
  using Cc = TCCDSTORE;
  // Order matters here. NUMZONES must stay second, because f[1] gets its limit below. BLUESCALE
  // lands at index 8, where its top bytes are 4F 4B, a finite number; a NaN pattern would not
  // compare equal to itself after the round trip.
  std::vector<Field<Cc>> f = {F(0, &Cc::LENGTH), F(220, &Cc::NUMZONES), F(328, &Cc::STDHW), F(332, &Cc::STDVW),
                              F(752, &Cc::BLUESHIFT), F(756, &Cc::BLUEFUZZ), F(760, &Cc::FORCEBOLD),
                              F(764, &Cc::RESERVED764)};
  f[1].mod = 14;
  // BlueScale is a double: its 8 bytes are the IEEE bits.
  f.push_back({744, 8, [](Cc& c, uint64_t v) { std::memcpy(&c.BLUESCALE, &v, 8); }});
  // Each block takes 54 bytes: a count, 13 tops from +2 and 13 bottoms from +28. So 4 leads to 58,
  // 112 and 166, and the last block ends at 220, where NUMZONES starts.
  const struct { size_t off; TBLUEVALUE Cc::*m; } blues[] = {
      {4, &Cc::BLUEVALUES}, {58, &Cc::OTHERBLUES}, {112, &Cc::FAMILYBLUES}, {166, &Cc::FAMILYOTHERBLUES}};
  for (auto b : blues) {
    // The setters run later, inside checkLayout, so they capture the member pointer by value
    // rather than refer to the loop variable.
    auto m = b.m;
    // The final 14 is mod, which keeps the count within 0 to 13.
    f.push_back({b.off, 2, [m](Cc& c, uint64_t v) { (c.*m).COUNT = static_cast<uint16_t>(v); }, 14});
    for (size_t k = 1; k <= 13; ++k) {
      f.push_back({b.off + 2 + 2 * (k - 1), 2, [m, k](Cc& c, uint64_t v) { (c.*m).TOP[k] = static_cast<int16_t>(v); }});
      f.push_back({b.off + 28 + 2 * (k - 1), 2, [m, k](Cc& c, uint64_t v) { (c.*m).BOTTOM[k] = static_cast<int16_t>(v); }});
    }
  }
  // Tops run from 222 to 247 and bottoms from 248 to 273; the 54 reserved bytes then reach STDHW
  // at 328.
  for (size_t k = 1; k <= 13; ++k) {
    f.push_back(E(222 + 2 * (k - 1), &Cc::ZONETOP, k));
    f.push_back(E(248 + 2 * (k - 1), &Cc::ZONEBOTTOM, k));
  }
  for (size_t i = 0; i < 54; ++i) f.push_back(E(274 + i, &Cc::RESERVED274, i));
  // Each block takes 204 bytes: count, reserved word and 50 four-byte values. 336 + 204 = 540, and
  // 540 + 204 = 744, where BLUESCALE starts.
  const struct { size_t off; TDELTA Cc::*m; } deltas[] = {{336, &Cc::STEMSNAPV}, {540, &Cc::STEMSNAPH}};
  for (auto d : deltas) {
    auto m = d.m;
    f.push_back({d.off, 2, [m](Cc& c, uint64_t v) { (c.*m).COUNT = static_cast<uint16_t>(v); }, 51});
    f.push_back({d.off + 2, 2, [m](Cc& c, uint64_t v) { (c.*m).RESERVED = static_cast<uint16_t>(v); }});
    for (size_t k = 1; k <= 50; ++k)
      f.push_back({d.off + 4 + 4 * (k - 1), 4, [m, k](Cc& c, uint64_t v) { (c.*m).VALUE[k] = static_cast<int32_t>(v); }});
  }
  checkLayout<Cc>(f, CCDSTORE_SIZE, [](const Cc& c, uint8_t* o) { serialiseCCDStore(c, o); },
                  [](Cc& c, const uint8_t* in, size_t n) { deserialiseCCDStore(c, in, n); });
  // Spot checks at documented offsets with readable values.
  Cc v;
  v.BLUEVALUES.COUNT = 2;
  v.BLUEVALUES.TOP[2] = -15;
  v.OTHERBLUES.BOTTOM[1] = 0x1234;
  v.STEMSNAPH.VALUE[50] = -70000;
  v.BLUESCALE = 0.039625;
  v.BLUESHIFT = 7;
  auto s = serialiseCCDStore(v);
  EXPECT_EQ(zelk::getLE16(&s[4]), 2);
  // TOP[1] is at +2 within the block, so TOP[2] is at +4, byte 8 of the record.
  EXPECT_EQ(static_cast<int16_t>(zelk::getLE16(&s[4 + 2 + 2])), -15);
  EXPECT_EQ(zelk::getLE16(&s[58 + 28]), 0x1234);
  // VALUE[50] is the last entry, at 540 + 4 + 196 = 740. Its value does not fit in 16 bits, so a
  // narrower store would show.
  EXPECT_EQ(static_cast<int32_t>(zelk::getLE32(&s[540 + 4 + 4 * 49])), -70000);
  double d;
  // The bits are copied, not calculated, so exact comparison of the doubles is right.
  uint64_t bits = zelk::getLE64(&s[744]);
  std::memcpy(&d, &bits, 8);
  EXPECT_EQ(d, 0.039625);
  EXPECT_EQ(zelk::getLE32(&s[752]), 7u);
}

TEST(Zelk3hRecords, CCDStoreChunkHonoursItsLength) {
  TCCDSTORE src;
  src.STDHW = 88;
  src.FORCEBOLD = 1;
  src.RESERVED764 = 0x11223344;
  auto body = serialiseCCDStore(src);

  struct Case { int32_t len; size_t extra; bool ok; int32_t stdhw; int32_t forcebold; int32_t reserved; };
  // The length counts its own four bytes. STDHW occupies 328 to 331, so 328 leaves it out and 332
  // takes it in; fields past the length read as zero.
  const Case cases[] = {
      {768, 0, true, 88, 1, 0x11223344},    // whole record
      {100000, 0, true, 88, 1, 0x11223344}, // above 768 counts as 768
      {328, 0, true, 0, 0, 0},              // ends just before StdHW
      {332, 0, true, 88, 0, 0},             // ends with StdHW
      {0, 0, true, 0, 0, 0},                // nothing after the length
      {-5, 0, true, 0, 0, 0},
      {768, 0, false, 0, 0, 0},             // truncated chunk (bytes cut below)
  };
  for (const auto& k : cases) {
    std::vector<uint8_t> chunk(4);
    zelk::putLE32(chunk.data(), static_cast<uint32_t>(k.len));
    // The rest of the body follows whatever the length says, so in the untruncated cases the
    // length alone decides how much is taken.
    chunk.insert(chunk.end(), body.begin() + 4, body.end());
    // The length still promises 768 bytes but only 300 are there, so the read must fail.
    if (!k.ok) chunk.resize(300);
    zelk::ByteReader r(chunk);
    TCCDSTORE c;
    EXPECT_EQ(readCCDStoreChunk(c, r), k.ok) << k.len;
    EXPECT_EQ(c.STDHW, k.stdhw) << k.len;
    EXPECT_EQ(c.FORCEBOLD, k.forcebold) << k.len;
    EXPECT_EQ(c.RESERVED764, k.reserved) << k.len;
    if (k.ok) {
      // A negative length is kept as it is: min(-5, 768) is -5.
      EXPECT_EQ(c.LENGTH, std::min(k.len, 768)) << k.len;
      // The reader stops right after the stated length. Below four, the length does not even cover
      // itself, so the position is not checked.
      if (k.len >= 4) {
        EXPECT_EQ(r.pos(), static_cast<size_t>(std::min(k.len, 768))) << k.len;
      }
    }
  }
}

TEST(Zelk3hRecords, CCDStoreCountsFromAFileAreLimited) {
  std::array<uint8_t, CCDSTORE_SIZE> b{};
  // Offsets 4, 220 and 336 hold the counts of BLUEVALUES, NUMZONES and STEMSNAPV; the caps match
  // their 13, 13 and 50 usable slots.
  zelk::putLE16(&b[4], 60);
  zelk::putLE16(&b[220], 99);
  zelk::putLE16(&b[336], 1000);
  TCCDSTORE c;
  deserialiseCCDStore(c, b.data(), b.size());
  EXPECT_EQ(c.BLUEVALUES.COUNT, 13);
  EXPECT_EQ(c.NUMZONES, 13);
  EXPECT_EQ(c.STEMSNAPV.COUNT, 50);
}

TEST(Zelk3hRecords, CCDStoreResetDefaults) {
  TCCDSTORE c;
  // A non-zero value set beforehand shows that the reset overwrites old contents as well as
  // setting the two non-zero defaults.
  c.STDVW = 5;
  resetCCDStore(c);
  EXPECT_EQ(c.STDVW, 0);
  EXPECT_EQ(c.BLUESHIFT, 7);
  EXPECT_EQ(c.BLUEFUZZ, 1);
}

TEST(Zelk3hRecords, OTRecordHeadAndNames) {
  TOTRECORD o;
  o.COUNT = 3;
  o.WRITTEN = 1;
  uint8_t head[8];
  serialiseOTHead(o, head);
  EXPECT_EQ(zelk::getLE32(head), 3u);
  EXPECT_EQ(zelk::getLE32(head + 4), 1u);
  TOTRECORD back;
  deserialiseOTHead(back, head);
  EXPECT_EQ(back.COUNT, 3);
  EXPECT_EQ(back.WRITTEN, 1);
  // As a signed 32-bit number this is -1, and a negative count becomes 0; 5000 below is cut to
  // 100, the last name slot.
  zelk::putLE32(head, 0xFFFFFFFFu);
  deserialiseOTHead(back, head);
  EXPECT_EQ(back.COUNT, 0);
  zelk::putLE32(head, 5000);
  deserialiseOTHead(back, head);
  EXPECT_EQ(back.COUNT, 100);

  o.setName(1, "kern");
  // 63 characters leave the last byte of the slot for the terminating zero, which is checked at
  // NAMES[100][63].
  o.setName(100, std::string(80, 'x'));
  EXPECT_EQ(o.name(1), "kern");
  EXPECT_EQ(o.name(100), std::string(63, 'x'));
  EXPECT_EQ(o.NAMES[100][63], 0);
  EXPECT_EQ(o.name(0), "");
  EXPECT_EQ(o.name(101), "");
}

TEST(Zelk3hRecords, GaspIsBigEndianFileForm) {
  TGASP g;
  g.setVersion(1);
  g.setNumRanges(2);
  // Ranges count from 1 and follow the four header bytes, so range 1 fills raw[4] to raw[7]: the
  // size limit first, then the behaviour, high byte first in both.
  g.setRange(1, 8, 2);
  g.setRange(256, 0xFFFF, 15);
  EXPECT_EQ(g.raw[0], 0);
  EXPECT_EQ(g.raw[1], 1);
  EXPECT_EQ(g.raw[3], 2);
  EXPECT_EQ(g.raw[5], 8);
  EXPECT_EQ(g.raw[7], 2);
  EXPECT_EQ(g.rangeMaxPPEM(256), 0xFFFF);
  EXPECT_EQ(g.rangeGaspBehavior(256), 15);
  EXPECT_EQ(g.raw.size(), 4u + 4 * 256);
}

TEST(Zelk3hRecords, PostScriptNamesAreCutTo63Characters) {
  TOTPS& p = OTPSW();
  EXPECT_EQ(&p, &OTPS());
  p.setName(0, "A");
  // 65534 is the highest glyph accepted, and it is stored in slot 65535. Glyphs outside the range
  // read as an empty name.
  p.setName(65534, std::string(70, 'n'));
  EXPECT_EQ(p.name(0), "A");
  EXPECT_EQ(p.NAMES[1][0], 'A');  // glyph g is at g + 1
  EXPECT_EQ(p.name(65534), std::string(63, 'n'));
  p.clearName(65534);
  EXPECT_EQ(p.name(65534), "");
  EXPECT_EQ(p.name(65535), "");
  EXPECT_EQ(p.name(-1), "");
  p.setName(65535, "out of range");  // ignored
  // OTPSW and OTPS return the same shared object, so the name set for glyph 0 is removed again
  // before other tests see it.
  p.clearName(0);
}
