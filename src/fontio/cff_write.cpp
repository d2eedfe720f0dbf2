// CFF writing primitives: the header, INDEXes written element by element with their offsets
// patched in place, integer and real operands, and the DICT and charstring operator names.
#include <string_view>
#include <utility>

#include "fontio/cff.h"
#include "model/windows2.h"

namespace CFF {

namespace {

// The INDEX being written.
struct TINDEXWRITER {
  uint32_t count = 0;
  uint8_t offSize = 0;
  size_t offsetPos = 0;  // position of the offset array
  // Doubles as the 1-based offset slot of the element started last.
  uint32_t element = 0;  // elements started so far
  // Offsets count from here, so the first data byte has offset 1, not 0.
  size_t base = 0;       // position of the byte before the data
  uint64_t handed = 0;   // bytes of the data taken out of the writer since (INDEXDATAHANDEDON)
};
// Shared by the INDEX functions below, so only one INDEX can be in progress: starting a second
// before the first is ended would redirect the remaining offsets of the first.
TINDEXWRITER gIndex;

// Overwrites size bytes in place, high byte first: 0x1234 with size 2 stores 0x12, 0x34. A value
// too wide for size loses its high bytes, so offSize must be chosen large enough beforehand.
void putOffset(zelk::ByteWriter& f, size_t at, uint32_t v, uint8_t size) {
  std::vector<uint8_t>& b = f.buffer();
  if (at + size > b.size()) return;
  for (int k = size - 1; k >= 0; --k) {
    b[at + k] = static_cast<uint8_t>(v);
    v >>= 8;
  }
}

// Writes position - base into offset slot k (1-based) of the INDEX being written.
void patchSlot(zelk::ByteWriter& f, uint32_t k) {
  if (gIndex.count == 0 || k < 1 || k > gIndex.count + 1) return;
  // Bytes handed on no longer count in f.size(), so they are added back: with base 100, size 151
  // and 1000 bytes handed on, the offset is 1051.
  putOffset(f, gIndex.offsetPos + static_cast<size_t>(k - 1) * gIndex.offSize,
            static_cast<uint32_t>(f.size() + gIndex.handed - gIndex.base), gIndex.offSize);
}

struct TOPNAME {
  std::string_view name;
  uint16_t op;  // b, or 12 * 256 + e
};

// Each escaped code is at least 3072, which lets lookup tell it from a one-byte operator by
// comparing with 256.
constexpr uint16_t ESC(uint8_t e) { return static_cast<uint16_t>(12 * 256 + e); }

// Kept apart from kPsOps because the same byte means different things in the two places: 10 is
// StdHW here and callsubr in a charstring.
constexpr TOPNAME kDictOps[] = {
    {"version", 0}, {"Notice", 1}, {"FullName", 2}, {"FamilyName", 3}, {"Weight", 4},
    {"FontBBox", 5}, {"BlueValues", 6}, {"OtherBlues", 7}, {"FamilyBlues", 8},
    {"FamilyOtherBlues", 9}, {"StdHW", 10}, {"StdVW", 11}, {"escape", 12}, {"UniqueID", 13},
    {"XUID", 14}, {"charset", 15}, {"Encoding", 16}, {"CharStrings", 17}, {"Private", 18},
    {"Subrs", 19}, {"defaultWidthX", 20}, {"nominalWidthX", 21}, {"shortint", 28},
    {"longint", 29}, {"BCD", 30},
    {"Copyright", ESC(0)}, {"isFixedPitch", ESC(1)}, {"ItalicAngle", ESC(2)},
    {"UnderlinePosition", ESC(3)}, {"UnderlineThickness", ESC(4)}, {"PaintType", ESC(5)},
    {"CharstringType", ESC(6)}, {"FontMatrix", ESC(7)}, {"StrokeWidth", ESC(8)},
    {"BlueScale", ESC(9)}, {"BlueShift", ESC(10)}, {"BlueFuzz", ESC(11)}, {"StemSnapH", ESC(12)},
    {"StemSnapV", ESC(13)}, {"ForceBold", ESC(14)}, {"LanguageGroup", ESC(17)},
    {"ExpansionFactor", ESC(18)}, {"initialRandomSeed", ESC(19)}, {"SyntheticBase", ESC(20)},
    {"PostScript", ESC(21)}, {"BaseFontName", ESC(22)}, {"BaseFontBlend", ESC(23)},
    {"ROS", ESC(30)}, {"CIDFontVersion", ESC(31)}, {"CIDFontRevision", ESC(32)},
    {"CIDFontType", ESC(33)}, {"CIDCount", ESC(34)}, {"UIDBase", ESC(35)}, {"FDArray", ESC(36)},
    {"FDSelect", ESC(37)}, {"FontName", ESC(38)},
};

constexpr TOPNAME kPsOps[] = {
    {"hstem", 1}, {"vstem", 3}, {"vmoveto", 4}, {"rlineto", 5}, {"hlineto", 6}, {"vlineto", 7},
    {"rrcurveto", 8}, {"callsubr", 10}, {"return", 11}, {"escape", 12}, {"endchar", 14},
    {"hstemhm", 18}, {"hintmask", 19}, {"cntrmask", 20}, {"rmoveto", 21}, {"hmoveto", 22},
    {"vstemhm", 23}, {"rcurveline", 24}, {"rlinecurve", 25}, {"vvcurveto", 26},
    {"hhcurveto", 27}, {"shortint", 28}, {"callgsubr", 29}, {"vhcurveto", 30},
    {"hvcurveto", 31},
    {"dotsection", ESC(0)}, {"and", ESC(3)}, {"or", ESC(4)}, {"not", ESC(5)}, {"abs", ESC(9)}, {"add", ESC(10)},
    {"sub", ESC(11)}, {"div", ESC(12)}, {"neg", ESC(14)}, {"eq", ESC(15)}, {"drop", ESC(18)},
    {"put", ESC(20)}, {"get", ESC(21)}, {"ifelse", ESC(22)}, {"random", ESC(23)},
    {"mul", ESC(24)}, {"sqrt", ESC(26)}, {"dup", ESC(27)}, {"exch", ESC(28)},
    {"index", ESC(29)}, {"roll", ESC(30)}, {"hflex", ESC(34)}, {"flex", ESC(35)},
    {"hflex1", ESC(36)}, {"flex1", ESC(37)},
};

template <size_t N>
uint8_t lookup(const TOPNAME (&table)[N], const std::string& name, uint16_t& op) {
  for (const TOPNAME& t : table)
    if (t.name == name) {
      op = t.op;
      return t.op >= 256 ? 2 : 1;
    }
  // 0 is also the code of "version", so only the returned length tells an unknown name from a
  // found one.
  op = 0;
  return 0;
}

// With n = 0, an unknown name, nothing is written and count stays as it was. For BlueScale, 3081,
// the bytes are 12 and 9.
uint32_t writeOp(zelk::ByteWriter& f, uint32_t& count, uint8_t n, uint16_t op) {
  if (n == 1) f.u8(static_cast<uint8_t>(op));
  if (n == 2) {
    f.u8(12);
    f.u8(static_cast<uint8_t>(op & 0xFF));
  }
  count += n;
  return n;
}

}  // namespace

uint32_t WRITECFFHEADER(zelk::ByteWriter& f, uint8_t offSize) {
  f.u8(1);
  f.u8(0);
  f.u8(4);
  f.u8(offSize);
  return 4;
}

// Reserves count + 1 offset slots to be patched as elements arrive. Two elements with offSize 1
// give 00 02 01 01 00 00, and 6 is returned. Call WRITESTART before the bytes of each element and
// WRITEINDEXEND after the last.
uint32_t WRITENEWINDEX(zelk::ByteWriter& f, uint32_t count, uint8_t offSize) {
  const size_t start = f.size();
  gIndex = TINDEXWRITER{};
  gIndex.count = count;
  gIndex.offSize = offSize;
  f.u16be(static_cast<uint16_t>(count));
  if (count == 0) {
    // An empty INDEX is its count alone.
    gIndex.base = f.size() - 1;
    return static_cast<uint32_t>(f.size() - start);
  }
  f.u8(offSize);
  gIndex.offsetPos = f.size();
  // The first offset is always 1, stored big-endian in offSize bytes; the other slots start as
  // zeros.
  for (uint8_t k = 0; k < offSize; ++k) f.u8(k + 1 == offSize ? 1 : 0);
  f.zeros(static_cast<size_t>(count) * offSize);
  gIndex.base = f.size() - 1;
  return static_cast<uint32_t>(f.size() - start);
}

// Slot k is both the start of element k and the end of element k - 1, so one patch serves both. It
// returns 0 because nothing is appended.
uint32_t WRITESTART(zelk::ByteWriter& f) {
  ++gIndex.element;
  patchSlot(f, gIndex.element);
  return 0;
}

uint32_t WRITEINDEXSTR(zelk::ByteWriter& f, const std::string& s) {
  WRITESTART(f);
  // An empty string is stored as one space, so the returned length is 1, not 0.
  const std::string& data = s.empty() ? std::string(" ") : s;
  f.append(data.data(), data.size());
  return static_cast<uint32_t>(data.size());
}

void INDEXDATAHANDEDON(uint64_t n) { gIndex.handed += n; }

uint32_t WRITEINDEXEND(zelk::ByteWriter& f) {
  if (gIndex.count == 0) return 0;
  // The extra slot marks the end of the last element's data.
  patchSlot(f, gIndex.count + 1);
  return 0;
}

uint32_t WRITEOFFSET(zelk::ByteWriter& f, uint32_t v, uint8_t size) {
  if (size > 4) size = 4;
  for (int k = size - 1; k >= 0; --k) f.u8(static_cast<uint8_t>(v >> (8 * k)));
  return size;
}

// The closing offset is n + 1, hence the limits one below the powers: 254 data bytes end at offset
// 255 and fit one byte, 255 end at 256 and need two.
uint8_t MAXSTSIZE(uint32_t n) {
  if (n < 255) return 1;
  if (n < 65535) return 2;
  if (n <= 16777214) return 3;
  return 4;
}

uint8_t GETDICTVALUE(int32_t v, std::array<uint8_t, 5>& b) {
  b = {};
  return OPERANDBYTES(b.data(), v);
}

// The fixed length lets PATCHINDEXOFFSET change the value later without moving what follows, which
// the shortest form could not promise.
uint32_t WRITEINDEXOFFSET(zelk::ByteWriter& f, uint32_t v) {
  f.u8(29);
  f.u32be(v);
  return 5;
}

void PATCHINDEXOFFSET(zelk::ByteWriter& f, size_t at, uint32_t v) {
  std::vector<uint8_t>& b = f.buffer();
  if (at + 5 > b.size()) return;
  b[at] = 29;
  zelk::putBE32(&b[at + 1], v);
}

// Packs the text into 4-bit codes, two to a byte after the prefix 30. "0.5" gives the codes 10, 5,
// 15, 15 and so the bytes 30, 0xA5, 0xFF, length 3. Characters without a code, such as "+", are
// skipped.
uint32_t WRITEREAL(zelk::ByteWriter& f, uint32_t& count, const std::string& text) {
  std::vector<uint8_t> nib;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (k == 0 && c == '0') continue;
    if (c >= '0' && c <= '9') {
      nib.push_back(static_cast<uint8_t>(c - '0'));
    } else if (c == '.' || c == ',') {
      nib.push_back(10);
    } else if (c == 'e' || c == 'E') {
      // "e-" has a code of its own, so the minus is consumed here and not emitted again as 14.
      if (k + 1 < text.size() && text[k + 1] == '-') {
        nib.push_back(12);
        ++k;
      } else {
        nib.push_back(11);
      }
    } else if (c == '-') {
      nib.push_back(14);
    }
  }
  nib.push_back(15);
  // 15 ends the number; a second one fills the last byte when the count is odd.
  if (nib.size() % 2) nib.push_back(15);
  f.u8(30);
  for (size_t k = 0; k < nib.size(); k += 2) f.u8(static_cast<uint8_t>(nib[k] << 4 | nib[k + 1]));
  const uint32_t n = static_cast<uint32_t>(1 + nib.size() / 2);
  count += n;
  return n;
}

uint8_t GETDICTOP(const std::string& name, uint16_t& op) {
  const uint8_t n = lookup(kDictOps, name, op);
  if (n == 0) WINDOWS2::MESSAGEBOX("error", "", 0);
  return n;
}

uint8_t GETPSOP(const std::string& name, uint16_t& op) {
  const uint8_t n = lookup(kPsOps, name, op);
  if (n == 0) WINDOWS2::MESSAGEBOX("error", name, 0);
  return n;
}

// The first entry with the code wins, and escaped operators must be passed as 12 * 256 + e, not as
// the bare second byte.
std::string PSOPNAME(uint16_t op) {
  for (const TOPNAME& t : kPsOps)
    if (t.op == op) return std::string(t.name);
  return {};
}

uint32_t WRITEDICTOP(zelk::ByteWriter& f, uint32_t& count, const std::string& name) {
  uint16_t op;
  const uint8_t n = GETDICTOP(name, op);
  return writeOp(f, count, n, op);
}

uint32_t WRITEPSOP(zelk::ByteWriter& f, uint32_t& count, const std::string& name) {
  uint16_t op;
  const uint8_t n = GETPSOP(name, op);
  return writeOp(f, count, n, op);
}

}  // namespace CFF
