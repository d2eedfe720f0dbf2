/*
 * Holds the program's shared font records and turns them into fixed little-endian layouts and
 * back. One visit function per record names each stored field with its offset; run with Writer it
 * fills a buffer, run with Reader it fills the record, so both directions share one layout.
 * Reading goes through overlay(), which starts from the record's present values, after which
 * counts that index fixed arrays are capped. The name tables are reached through bounds-checked
 * accessors, and the PostScript glyph names live in a zeroed block made on first use.
 */
#include "model/zelk3h_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "model/tablewrites.h"

namespace ZELK3H {

TMETRICS METRICS;
TMETRICS TEMPMETRICS;
TGUIDELINES GUIDELINES;
TCCDSTORE CCDSTORE;
TOTRECORD OTRECORD;
TGASP GASP;
tntable NTABLE;
Tttcdata TTCDATA;
TTOOLOPTIONS TTOOLBOX;
std::array<Tbookmark, MAXBOOKMARKS + 1> BOOKMARKS;

std::string THISPATH;
std::string TRANSPATH;
std::string TEMPORY;
uint16_t VARSEL = 0;
uint16_t EDITLEVEL = 0;
uint16_t MAPVIEW = 0;
uint16_t NUMGSUB = 0, NUMGPOS = 0;
int32_t GOTGDEF = 0;
bool VARON = false, VALIDATEON = false;
int32_t FINDVIEW = 0;
int64_t C = 0;
int32_t NUMRANGES = 0;
// ADDLANG raises this before filling the new slot, so languages occupy 1 to NUMLCID, and it stops
// at MAXLANG.
int32_t NUMLCID = 0;
// Indexed by language number, so slot 0 is spare. GETLANGUAGE sets an entry when an id matches
// exactly, and its search by primary language then passes that entry over.
std::array<uint8_t, MAXLANG + 1> HAVELANG{};
int32_t NUMBOOKMARKS = 0;
bool DELETING = false;

namespace {

// ---- little-endian field codec shared by every stored record ---------------------------------
// A Field visitor is called as f(offset, member) for every member of a record in layout order;
// the writer and the reader below are the two visitors.
struct Writer {
  // The buffer must hold the whole record, as no offset is checked here. Signed values pass
  // through the unsigned type of the same width, which keeps their bit pattern.
  uint8_t* out;
  void operator()(size_t off, uint8_t v) const { out[off] = v; }
  void operator()(size_t off, char v) const { out[off] = static_cast<uint8_t>(v); }
  void operator()(size_t off, uint16_t v) const { zelk::putLE16(out + off, v); }
  void operator()(size_t off, int16_t v) const { zelk::putLE16(out + off, static_cast<uint16_t>(v)); }
  void operator()(size_t off, uint32_t v) const { zelk::putLE32(out + off, v); }
  void operator()(size_t off, int32_t v) const { zelk::putLE32(out + off, static_cast<uint32_t>(v)); }
  void operator()(size_t off, int64_t v) const { zelk::putLE64(out + off, static_cast<uint64_t>(v)); }
  void operator()(size_t off, double v) const {
    // The double's eight bytes are carried as an integer, so its exact bits are stored in the same
    // byte order as the other fields.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    zelk::putLE64(out + off, bits);
  }
};

struct Reader {
  const uint8_t* in;
  void operator()(size_t off, uint8_t& v) const { v = in[off]; }
  void operator()(size_t off, char& v) const { v = static_cast<char>(in[off]); }
  void operator()(size_t off, uint16_t& v) const { v = zelk::getLE16(in + off); }
  void operator()(size_t off, int16_t& v) const { v = static_cast<int16_t>(zelk::getLE16(in + off)); }
  void operator()(size_t off, uint32_t& v) const { v = zelk::getLE32(in + off); }
  void operator()(size_t off, int32_t& v) const { v = static_cast<int32_t>(zelk::getLE32(in + off)); }
  void operator()(size_t off, int64_t& v) const { v = static_cast<int64_t>(zelk::getLE64(in + off)); }
  void operator()(size_t off, double& v) const {
    uint64_t bits = zelk::getLE64(in + off);
    std::memcpy(&v, &bits, 8);
  }
};

// Visits the elements [first..last] of an array as consecutive fields starting at off.
template <typename A, typename F>
void visitArray(F& f, size_t off, A& a, size_t first, size_t last) {
  using E = std::remove_cv_t<std::remove_reference_t<decltype(a[0])>>;
  // The element at index first lands at off itself, whatever its index. For the X guides, X[1] is
  // at 4, X[2] at 6 and X[100] at 202, so Y can start at 204.
  for (size_t i = first; i <= last; ++i) f(off + (i - first) * sizeof(E), a[i]);
}

// The offsets are the stored format and do not follow the compiler's padding: italicAngle, for
// one, sits at 186. The member's type picks the overload and so the width, which means that
// changing a type alters the bytes written while the next offset stays put. Reserved members are
// visited too, so their values survive a read followed by a write.
template <typename M, typename F>
void visitMetrics(M& m, F& f) {
  f(0, m.HINTSTATE); f(1, m.GASPSTATE); f(2, m.BITMAPSTATE); f(3, m.KERNSTATE);
  f(4, m.PCLTSTATE); f(5, m.VDMXSTATE); f(6, m.VERTSTATE); f(7, m.COLRSTATE);
  f(8, m.HASHDMX); f(12, m.RESERVED12); f(16, m.GASPREAD); f(20, m.GASPREAD2);
  f(24, m.RESERVED24); f(28, m.OPENSAVED); f(32, m.SYMBOL); f(36, m.FIXEDPITCH); f(40, m.RESERVED40);
  f(44, m.fontRevision); f(48, m.headFlags); f(50, m.unitsPerEm); f(52, m.created); f(60, m.modified);
  f(68, m.macStyle); f(70, m.lowestRecPPEM); f(72, m.fontDirectionHint);
  f(74, m.xMin); f(76, m.yMin); f(78, m.xMax); f(80, m.yMax);
  f(82, m.indexToLocFormat); f(84, m.glyphDataFormat);
  f(86, m.ascender); f(88, m.descender); f(90, m.lineGap); f(92, m.caretSlopeRise); f(94, m.caretSlopeRun);
  f(96, m.usWeightClass); f(98, m.usWidthClass); f(100, m.usFirstCharIndex); f(102, m.usLastCharIndex);
  f(104, m.ySubscriptXSize); f(106, m.ySubscriptYSize); f(108, m.ySubscriptXOffset); f(110, m.ySubscriptYOffset);
  f(112, m.ySuperscriptXSize); f(114, m.ySuperscriptYSize); f(116, m.ySuperscriptXOffset);
  f(118, m.ySuperscriptYOffset); f(120, m.yStrikeoutSize); f(122, m.yStrikeoutPosition);
  f(124, m.sFamilyClass);
  visitArray(f, 126, m.panose, 0, 9);
  visitArray(f, 136, m.ulUnicodeRange, 0, 3);
  visitArray(f, 152, m.achVendID, 0, 3);
  f(156, m.fsSelection); f(158, m.sTypoAscender); f(160, m.sTypoDescender); f(162, m.sTypoLineGap);
  f(164, m.usWinAscent); f(166, m.usWinDescent);
  visitArray(f, 168, m.ulCodePageRange, 0, 1);
  f(176, m.sxHeight); f(178, m.sCapHeight);
  visitArray(f, 180, m.RESERVED180, 0, 5);
  f(186, m.italicAngle); f(190, m.underlinePosition); f(192, m.underlineThickness); f(194, m.isFixedPitch);
  f(198, m.maxPoints); f(200, m.maxContours); f(202, m.maxCompositePoints); f(204, m.maxCompositeContours);
  f(206, m.maxComponentDepth); f(208, m.maxComponentElements); f(210, m.maxSizeOfInstructions);
  f(212, m.maxZones); f(214, m.maxTwilightPoints); f(216, m.maxStorage); f(218, m.maxFunctionDefs);
  f(220, m.maxInstructionDefs); f(222, m.maxStackElements);
  f(224, m.caretOffset); f(226, m.fsType);
  f(228, m.HDMXSTATE); f(229, m.LAYOUTSTATE); f(230, m.NAMEVERSION); f(231, m.RESERVED231);
  f(232, m.usDefaultChar); f(234, m.usBreakChar); f(236, m.usMaxContext);
  f(238, m.CFFREVERSE); f(239, m.CFFSCALE); f(240, m.SAVEEXT); f(241, m.CFFSTATE);
  f(242, m.RESERVED242); f(244, m.MONOWIDTH);
  f(246, m.FEATUREFILES); f(247, m.LINKEDMETRICS); f(248, m.COLOURTARGET); f(249, m.COLOURKIND);
  f(250, m.COLOURFLAGS); f(251, m.VARSTATE);
  visitArray(f, 252, m.RESERVED252, 0, 11);
}

// The lists are 1-based in memory; slot 0 is not stored.
template <typename G, typename F>
void visitGuides(G& g, F& f) {
  f(0, g.NUMX); f(2, g.NUMY);
  visitArray(f, 4, g.X, 1, MAXGUIDES);
  visitArray(f, 204, g.Y, 1, MAXGUIDES);
  f(404, g.SHOWN); f(405, g.SNAPMETRICS); f(406, g.SNAPGUIDES);
}

// One block takes 54 bytes: the count in 2, then TOP and BOTTOM in 26 each. That is why visitCCD
// places its four blocks at 4, 58, 112 and 166 and goes on at 220.
template <typename B, typename F>
void visitBlue(B& b, F& f, size_t off) {
  f(off, b.COUNT);
  visitArray(f, off + 2, b.TOP, 1, MAXBLUES);
  visitArray(f, off + 28, b.BOTTOM, 1, MAXBLUES);
}

// A block takes 204 bytes, 4 for the count and the reserved field and 200 for the values, so the
// one at 336 ends where the one at 540 begins.
template <typename D, typename F>
void visitDelta(D& d, F& f, size_t off) {
  f(off, d.COUNT);
  f(off + 2, d.RESERVED);
  visitArray(f, off + 4, d.VALUE, 1, MAXDELTA);
}

template <typename C, typename F>
void visitCCD(C& c, F& f) {
  f(0, c.LENGTH);
  visitBlue(c.BLUEVALUES, f, 4);
  visitBlue(c.OTHERBLUES, f, 58);
  visitBlue(c.FAMILYBLUES, f, 112);
  visitBlue(c.FAMILYOTHERBLUES, f, 166);
  f(220, c.NUMZONES);
  visitArray(f, 222, c.ZONETOP, 1, MAXBLUES);
  visitArray(f, 248, c.ZONEBOTTOM, 1, MAXBLUES);
  visitArray(f, 274, c.RESERVED274, 0, 53);
  f(328, c.STDHW); f(332, c.STDVW);
  visitDelta(c.STEMSNAPV, f, 336);
  visitDelta(c.STEMSNAPH, f, 540);
  f(744, c.BLUESCALE); f(752, c.BLUESHIFT); f(756, c.BLUEFUZZ); f(760, c.FORCEBOLD); f(764, c.RESERVED764);
}

// Reading a stored record over an existing one: the stored form of the record with the first n
// bytes replaced, decoded again, so a short block leaves the later fields as they were.
template <size_t N, typename R, typename Ser, typename Vis>
void overlay(R& rec, const uint8_t* in, size_t n, Ser ser, Vis vis) {
  // The current record is written out first, and only then do the incoming bytes cover its start.
  // A block of 50 metrics bytes thus replaces everything up to headFlags and leaves unitsPerEm, at
  // 50, as it was. Input beyond N bytes is ignored, and a null or empty input changes nothing. The
  // cut is by bytes, so a block ending inside a field mixes new low bytes with old high ones.
  std::array<uint8_t, N> buf{};
  ser(rec, buf.data());
  if (in && n) std::memcpy(buf.data(), in, std::min(n, N));
  Reader r{buf.data()};
  vis(rec, r);
}

template <typename T>
void capCount(T& count, int cap) {
  // Only the upper end is limited here; a count within the cap is kept.
  if (count > static_cast<T>(cap)) count = static_cast<T>(cap);
}

// The length is bounded by n as well as by the first zero, so a field filled to its last byte is
// still read without running past it.
std::string fixedText(const char* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::string(p, len);
}

void storeFixedText(char* p, size_t n, std::string_view s) {
  // Clearing the whole field first leaves no tail of a longer earlier text, and copying at most n
  // - 1 bytes keeps a closing zero. The text must not point into the same field, since it would be
  // wiped before the copy.
  std::memset(p, 0, n);
  std::memcpy(p, s.data(), std::min(s.size(), n - 1));
}

}  // namespace

// ---- TMETRICS ---------------------------------------------------------------------------------
void serialiseMetrics(const TMETRICS& m, uint8_t* out) {
  // Bytes that no field covers become zero, so the output depends on the record's fields alone and
  // not on what the buffer held.
  std::memset(out, 0, METRICS_SIZE);
  Writer w{out};
  visitMetrics(m, w);
}

std::array<uint8_t, METRICS_SIZE> serialiseMetrics(const TMETRICS& m) {
  std::array<uint8_t, METRICS_SIZE> a{};
  serialiseMetrics(m, a.data());
  return a;
}

void deserialiseMetrics(TMETRICS& m, const uint8_t* in, size_t n) {
  overlay<METRICS_SIZE>(m, in, n, [](const TMETRICS& x, uint8_t* o) { serialiseMetrics(x, o); },
                        [](TMETRICS& x, Reader& r) { visitMetrics(x, r); });
}

// ---- GUIDELINES -------------------------------------------------------------------------------
void serialiseGuides(const TGUIDELINES& g, uint8_t* out) {
  std::memset(out, 0, GUIDELINES_FILESIZE);
  Writer w{out};
  visitGuides(g, w);
}

std::array<uint8_t, GUIDELINES_FILESIZE> serialiseGuides(const TGUIDELINES& g) {
  std::array<uint8_t, GUIDELINES_FILESIZE> a{};
  serialiseGuides(g, a.data());
  return a;
}

void deserialiseGuides(TGUIDELINES& g, const uint8_t* in, size_t n) {
  overlay<GUIDELINES_FILESIZE>(g, in, n, [](const TGUIDELINES& x, uint8_t* o) { serialiseGuides(x, o); },
                               [](TGUIDELINES& x, Reader& r) { visitGuides(x, r); });
  // A stored count may exceed the list it describes, so both are cut to the MAXGUIDES slots that
  // exist.
  capCount(g.NUMX, MAXGUIDES);
  capCount(g.NUMY, MAXGUIDES);
}

// ---- CCDSTORE ---------------------------------------------------------------------------------
void serialiseCCDStore(const TCCDSTORE& c, uint8_t* out) {
  std::memset(out, 0, CCDSTORE_SIZE);
  Writer w{out};
  visitCCD(c, w);
}

std::array<uint8_t, CCDSTORE_SIZE> serialiseCCDStore(const TCCDSTORE& c) {
  std::array<uint8_t, CCDSTORE_SIZE> a{};
  serialiseCCDStore(c, a.data());
  return a;
}

void deserialiseCCDStore(TCCDSTORE& c, const uint8_t* in, size_t n) {
  overlay<CCDSTORE_SIZE>(c, in, n, [](const TCCDSTORE& x, uint8_t* o) { serialiseCCDStore(x, o); },
                         [](TCCDSTORE& x, Reader& r) { visitCCD(x, r); });
  // Each count is cut to the size of its own arrays: the four blue blocks and the zones share
  // MAXBLUES, the two stem lists use MAXDELTA.
  for (TBLUEVALUE* b : {&c.BLUEVALUES, &c.OTHERBLUES, &c.FAMILYBLUES, &c.FAMILYOTHERBLUES}) capCount(b->COUNT, MAXBLUES);
  capCount(c.NUMZONES, MAXBLUES);
  capCount(c.STEMSNAPV.COUNT, MAXDELTA);
  capCount(c.STEMSNAPH.COUNT, MAXDELTA);
}

bool readCCDStoreChunk(TCCDSTORE& c, zelk::ByteReader& r) {
  int32_t len = r.s32le();
  if (!r.ok()) return false;
  // The stored length includes its own four bytes. It is capped before the body is measured, so no
  // more than the record's size is read into the buffer; LENGTH keeps the capped value.
  if (len > static_cast<int32_t>(CCDSTORE_SIZE)) len = static_cast<int32_t>(CCDSTORE_SIZE);
  c.LENGTH = len;
  // Nothing follows the length itself: the chunk is accepted and the other fields keep their
  // values.
  if (len <= 4) return true;
  size_t body = static_cast<size_t>(len) - 4;
  if (!r.has(body)) {
    r.fail();
    return false;
  }
  // The buffer starts as the present record, with the new LENGTH already in bytes 0 to 3, and the
  // body goes in behind it. With a length of 220 the 216 body bytes fill offsets 4 to 219, the
  // four blue blocks, while NUMZONES and all after it stay unchanged.
  auto buf = serialiseCCDStore(c);
  r.bytes(buf.data() + 4, body);
  deserialiseCCDStore(c, buf.data(), buf.size());
  return true;
}

void resetCCDStore(TCCDSTORE& c) {
  c = TCCDSTORE{};
  // These two are the defaults that the CFF format gives BlueShift and BlueFuzz.
  c.BLUESHIFT = 7;
  c.BLUEFUZZ = 1;
}

// ---- OTRECORD ---------------------------------------------------------------------------------
std::string TOTRECORD::name(int k) const {
  if (k < 1 || k > MAXOTFILES) return {};
  return fixedText(NAMES[k].data(), OTNAMELEN);
}

void TOTRECORD::setName(int k, const std::string& s) {
  if (k < 1 || k > MAXOTFILES) return;
  storeFixedText(NAMES[k].data(), OTNAMELEN, s);
}

// Writes eight bytes, the two counters only; the file names are not part of this head.
void serialiseOTHead(const TOTRECORD& o, uint8_t* out) {
  zelk::putLE32(out, static_cast<uint32_t>(o.COUNT));
  zelk::putLE32(out + 4, static_cast<uint32_t>(o.WRITTEN));
}

void deserialiseOTHead(TOTRECORD& o, const uint8_t* in) {
  // The value is signed, so both ends are limited: stored bytes of all ones read as -1 and give 0.
  o.COUNT = std::clamp(static_cast<int32_t>(zelk::getLE32(in)), 0, MAXOTFILES);
  o.WRITTEN = static_cast<int32_t>(zelk::getLE32(in + 4));
}

// ---- NTABLE -----------------------------------------------------------------------------------
const std::u16string& tntable::name(int lang, int id) const {
  // Returned by reference for a bad language or id, so it has to outlive the call. Ids count from
  // 0 but their slots from 1, hence id + 1 below.
  static const std::u16string empty;
  if (lang < 1 || lang > MAXLANG || id < 0 || id >= NUMNAMEIDS) return empty;
  return LNAME[lang].NAMES[id + 1];
}

void tntable::setName(int lang, int id, const std::u16string& s) {
  if (lang < 1 || lang > MAXLANG || id < 0 || id >= NUMNAMEIDS) return;
  LNAME[lang].NAMES[id + 1] = s;
}

// ---- OTPS -------------------------------------------------------------------------------------
std::string TOTPS::name(int g) const {
  if (g < 0 || g >= MAXPSGLYPHS) return {};
  return fixedText(NAMES[g + 1].data(), PSNAMELEN);
}

void TOTPS::setName(int g, std::string_view s) {
  if (g < 0 || g >= MAXPSGLYPHS) return;
  // no name: the slot is emptied where one may hold something (those beyond are empty)
  if (s.empty()) {
    // Glyph g uses slot g + 1, and slots from USED on are already empty. Leaving those alone
    // avoids touching memory pages that no name has needed yet.
    if (uint32_t(g + 1) < USED) clearName(g);
    return;
  }
  use(g);
  storeFixedText(NAMES[g + 1].data(), PSNAMELEN, s);
}

void TOTPS::clearName(int g) {
  if (g < 0 || g >= MAXPSGLYPHS) return;
  NAMES[g + 1].fill(0);
}

namespace {
// Allocated zeroed: an aggregate of plain values comes into being from calloc's zero bytes, whose
// name slots are all empty (USED 0), and its pages take memory only once a name is written.
TOTPS& otps() {
  // No constructor or destructor ever runs for this record, so it must stay a plain aggregate with
  // nothing to destroy. A member such as std::string would stop the build here.
  static_assert(std::is_aggregate_v<TOTPS> && std::is_trivially_destructible_v<TOTPS>);
  // The allocation runs once, on the first call, and the block is kept until the program ends. If
  // it throws, the pointer stays unset and the next call tries again.
  static TOTPS* record = [] {
    void* p = std::calloc(1, sizeof(TOTPS));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<TOTPS*>(p);
  }();
  return *record;
}
}  // namespace

const TOTPS& OTPS() { return otps(); }

TOTPS& OTPSW() {
  // The write is reported before the caller gets a reference it can change. Code that only reads
  // should take OTPS(), which reports nothing.
  TABLEWRITES::WRITING(TABLEWRITES::PSNAMES);
  return otps();
}

}  // namespace ZELK3H
