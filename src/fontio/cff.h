// CFF: the low-level pieces of CFF reading and writing shared by the CFF reader and writer: the
// record of Top DICT and Private DICT values, INDEX reading and writing, the DICT and charstring
// operand decoder, the operand encoders, the operator-name tables, the operand stack, number
// lists, the DICT interpreter and the subroutine INDEXes with their return stack.
//
// Reading works on a zelk::ByteReader that covers the CFF table only: every position is an offset
// from the table start, and every offset read from the table is checked against its length.
// Writing appends to a zelk::ByteWriter; positions are offsets in its buffer.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/pascal.h"
#include "model/zelk3h_records.h"

namespace CFF {

using TDELTA = ZELK3H::TDELTA;

// The DICT values of the font being read or written.
struct TCCD {
  std::string FontName;    // the Name INDEX entry
  std::string Version;     // Top DICT "version"
  std::string Unused1, Unused2;
  std::string FullName, FamilyName, Weight;
  int32_t IsFixedPitch = 0;
  int32_t ItalicAngle = 0;  // 16.16 fixed as the font keeps it; written in degrees
  int32_t UnderlinePosition = 0;
  int32_t UnderlineThickness = 0;
  int32_t CharstringType = 0;
  std::array<int32_t, 4> FontBBox{};  // xMin, yMin, xMax, yMax
  int32_t CharsetOffset = 0;
  int32_t CharStringsOffset = 0;
  int32_t PrivateOffset = 0;
  int32_t PrivateSize = 0;
  int32_t SubrsOffset = 0;   // Local Subr INDEX, from the Private DICT
  int32_t IsCID = 0;         // 1 when the Top DICT had "ROS"
  int32_t StringBytes = 0;   // running total of string lengths (writer)
  int32_t DefaultWidthX = 0;
  int32_t NominalWidthX = 0;
  TDELTA BlueValues, OtherBlues, FamilyBlues, FamilyOtherBlues;  // absolute values
  int32_t StdHW = 0, StdVW = 0;
  TDELTA StemSnapV, StemSnapH;  // absolute values
  double BlueScale = 0;
  int32_t BlueShift = 0, BlueFuzz = 0, ForceBold = 0;
};

extern TCCD CCD;
extern TDELTA DELTA;      // scratch number list of the writer
extern int32_t NTRACKER;  // 0-based glyph interpreted last; 101234 after a CID refusal

void CLEARCCD();

inline uint16_t SWAPWORD(uint16_t w) { return zelk::swap16(w); }
inline uint32_t SWAPLONG(uint32_t v) { return zelk::swap32(v); }

// ---- INDEX reading ---------------------------------------------------------------------------
// One INDEX as read: element k (1-based) lies at base + offsets[k] .. base + offsets[k + 1].
struct TINDEX {
  uint16_t count = 0;
  uint8_t offSize = 0;
  std::vector<uint32_t> offsets;  // [1 .. count + 1]; slot 0 unused
  uint32_t base = 0;              // position of the byte before the data
  uint32_t offset(uint32_t k) const { return k < offsets.size() ? offsets[k] : 0; }
};

extern TINDEX CURINDEX;   // every INDEX read goes here
extern TINDEX LSUBINDEX;  // Local Subr INDEX (copy)
extern TINDEX GSUBINDEX;  // Global Subr INDEX (copy)

// Reads the 4-byte header and moves to header start + hdrSize; true when 4 bytes were read.
bool READCFFHEADER(zelk::ByteReader& f);
// Reads an INDEX into CURINDEX. An empty INDEX is its 2-byte count. False for an offSize outside
// 1..4, a first offset other than 1, offsets out of order, or data running past the table.
bool READCFFINDEX(zelk::ByteReader& f);
// Moves to element k (1-based) of CURINDEX and returns its length; 0 and a failed reader for a
// k outside 1..count.
uint32_t SEEKCFFINDEX(zelk::ByteReader& f, uint32_t k);
// The same on an INDEX kept by the caller.
uint32_t SEEKINDEX(zelk::ByteReader& f, const TINDEX& index, uint32_t k);
// Moves to the end of the data of CURINDEX.
bool SKIPCFFINDEX(zelk::ByteReader& f);
uint16_t SIZECFFINDEX();
// Reads an INDEX into the Local Subr INDEX; the Global one also empties the Local one.
bool READSUBINDEX(zelk::ByteReader& f);
bool READGLOBALINDEX(zelk::ByteReader& f);

// ---- DICT and charstring tokens ----------------------------------------------------------------
// Token kinds returned by READDICTVALUE.
enum : int32_t { TK_BADREAL = 0, TK_REAL = 6, TK_OPERATOR = 100 };
// The DICT numbers of READDICTVALUE that a charstring does not have: b0 29 (32-bit integer) and
// 30 (real).
int32_t READDICTNUMBER(zelk::ByteReader& f, uint8_t b0, int32_t& i, double& d);
// The integer operand of 1, 2 or 3 bytes (first byte 32 to 254, or 28) at p, when its bytes lie
// within the avail there: its value in v and its length; 0 for anything else.
inline uint8_t INTOPERAND(const uint8_t* p, size_t avail, int32_t& v) {
  if (avail < 1) return 0;
  const uint8_t b0 = p[0];
  if (b0 >= 32 && b0 <= 246) {
    v = b0 - 139;
    return 1;
  }
  if (b0 >= 247 && b0 <= 254) {
    if (avail < 2) return 0;
    v = b0 <= 250 ? (b0 - 247) * 256 + p[1] + 108 : -(b0 - 251) * 256 - p[1] - 108;
    return 2;
  }
  if (b0 == 28) {
    if (avail < 3) return 0;
    v = static_cast<int16_t>(zelk::getBE16(p + 1));
    return 3;
  }
  return 0;
}
// Reads one token: 1, 2, 3, 5 an integer of that many bytes in i (5 also a 16.16 fixed number in
// d with i = d rounded); 6 a real in d; 0 a real that does not parse; 100 + b an operator byte b.
// A token cut off by the end of the data gives operator 100 + 255 and a failed reader. Inline:
// the charstring interpreter reads every operand through it.
inline int32_t READDICTVALUE(zelk::ByteReader& f, int32_t& i, double& d, bool charstring) {
  i = 0;
  d = 0;
  if (f.ok()) {
    if (const uint8_t n = INTOPERAND(f.data() + f.pos(), f.remaining(), i)) {
      f.skip(n);
      return n;
    }
  }
  // what is left: operators, the other numbers, and integers cut off by the end
  const uint8_t b0 = f.u8();
  if (!f.ok()) return TK_OPERATOR + 255;
  if ((b0 >= 247 && b0 <= 254) || b0 == 28) {  // an integer cut off by the end
    f.fail();
    return TK_OPERATOR + 255;
  }
  if ((b0 == 29 || b0 == 30) && !charstring) return READDICTNUMBER(f, b0, i, d);
  if (b0 == 255) {
    const int32_t raw = f.s32be();
    if (!f.ok()) return TK_OPERATOR + 255;
    d = static_cast<double>(raw >> 16) + static_cast<double>(raw & 0xFFFF) / 65536.0;
    i = static_cast<int32_t>(zelk::pround(d));
    return 5;
  }
  return TK_OPERATOR + b0;
}
// Interprets len bytes of DICT data at the position; false when the stack overflows or the data
// runs past the table.
bool READCFFDICTS(zelk::ByteReader& f, uint32_t len);
// Applies one DICT operator (b, or 100 + e after the escape byte) to CCD.
bool SETDICT(int32_t op);
// Turns the whole operand stack into a number list of absolute values.
void READDELTA(TDELTA& d);

// ---- operand stack -------------------------------------------------------------------------------
// Inline: the charstring interpreter pushes and pops every operand.
constexpr int MAXSTACK = 255;
enum : uint8_t { ST_INT = 1, ST_REAL = 6 };
struct TSTACKENTRY {
  int32_t i = 0;
  int32_t type = 0;  // ST_INT or ST_REAL (not a byte: a byte store could alias anything)
  double d = 0;
};
// Entries 1..count; top is the highest entry pushed since the stack was last cleared (those above
// it are clear); readPos the entry GPOPN_F reads next, 0 before GRESETN.
struct TSTACK {
  std::array<TSTACKENTRY, MAXSTACK + 1> entries{};
  int32_t count = 0;
  int32_t top = 0;
  int32_t readPos = 0;
};
extern TSTACK STACK;

inline void CCLEAR() {
  std::fill(STACK.entries.begin() + 1, STACK.entries.begin() + STACK.top + 1, TSTACKENTRY{});
  STACK.top = 0;
  STACK.count = 0;
  STACK.readPos = 0;
}
inline bool CPUSHINT(int32_t v) {
  const int32_t n = STACK.count + 1;
  if (n > MAXSTACK) return false;
  STACK.entries[n] = {v, ST_INT, 0};
  STACK.count = n;
  STACK.top = std::max(STACK.top, n);
  return true;
}
inline bool GPUSH(int32_t v) { return CPUSHINT(v); }
inline bool CPUSHFLOAT(double d) {
  const int32_t n = STACK.count + 1;
  if (n > MAXSTACK) return false;
  STACK.entries[n] = {0, ST_REAL, d};
  STACK.count = n;
  STACK.top = std::max(STACK.top, n);
  return true;
}
// Pops the top: its type (ST_INT or ST_REAL), or 0 on an empty stack.
inline int32_t CPOP(int32_t& i, double& d) {
  i = 0;
  d = 0;
  if (STACK.count < 1) return 0;
  const TSTACKENTRY e = STACK.entries[STACK.count--];
  if (e.type == ST_REAL) d = e.d; else i = e.i;
  return e.type;
}
inline int16_t ENTRYAS16(const TSTACKENTRY& e) {
  if (e.type == ST_REAL) {
    if (!std::isfinite(e.d) || std::fabs(e.d) > 1e9) return 0;
    return zelk::wrap16(zelk::pround(e.d));
  }
  return zelk::wrap16(e.i);
}
inline double ENTRYASDOUBLE(const TSTACKENTRY& e) {
  if (e.type == ST_REAL) return e.d;
  return e.i < 32768 ? static_cast<double>(e.i) : static_cast<double>(e.i) - 65536.0;
}
inline bool GPOP(int16_t& v) {
  v = 0;
  if (STACK.count < 1) return false;
  v = ENTRYAS16(STACK.entries[STACK.count--]);
  return true;
}
inline bool VPOP(int16_t& v, uint16_t k) {
  v = 0;
  const int32_t at = STACK.count + k;
  if (at < 1 || at > MAXSTACK) return false;
  v = ENTRYAS16(STACK.entries[at]);
  return true;
}
inline bool GPOP_F(double& d) {
  d = 0;
  if (STACK.count < 1) return false;
  d = ENTRYASDOUBLE(STACK.entries[STACK.count--]);
  return true;
}
inline bool GPOPN_F(double& d) {
  d = 0;
  if (STACK.readPos < 1 || STACK.readPos > STACK.count) return false;
  d = ENTRYASDOUBLE(STACK.entries[STACK.readPos++]);
  return true;
}
inline int32_t GRESETN() {
  STACK.readPos = 1;
  return STACK.count;
}
inline int32_t GMULTI() { return STACK.readPos == 0 ? 0 : STACK.count - STACK.readPos + 1; }
inline int32_t GSTACKNUM() { return STACK.count; }
inline bool GSTACKOVER() { return STACK.count > 250; }
inline int32_t GREADPOS() { return STACK.readPos; }

// ---- subroutines -----------------------------------------------------------------------------------
constexpr int MAXRETURN = 255;
// The bias of a subroutine INDEX of count entries.
int32_t SUBRBIAS(uint32_t count);
// True when subroutine n of index exists after the bias.
bool SUBEXISTS(const TINDEX& index, int32_t n);
// Pushes (pos, endpos) and makes subroutine n current. False (nothing changed) when 255 levels are
// held or the subroutine does not exist.
bool GETSUB(const TINDEX& index, uint32_t& pos, uint32_t& endpos, int32_t n);
bool GETLSUB(uint32_t& pos, uint32_t& endpos, int32_t n);
bool GETGSUB(uint32_t& pos, uint32_t& endpos, int32_t n);
bool RETURNSUB(uint32_t& pos, uint32_t& endpos);
bool CLEARRSTACK();
int32_t RETURNLEVELS();

// ---- writing ------------------------------------------------------------------------------------------
uint32_t WRITECFFHEADER(zelk::ByteWriter& f, uint8_t offSize);
// Starts an INDEX of count elements; an empty INDEX is its 2-byte count alone.
uint32_t WRITENEWINDEX(zelk::ByteWriter& f, uint32_t count, uint8_t offSize);
uint32_t WRITEINDEXSTR(zelk::ByteWriter& f, const std::string& s);
uint32_t WRITESTART(zelk::ByteWriter& f);
uint32_t WRITEINDEXEND(zelk::ByteWriter& f);
// n bytes of the data of the INDEX being written were taken out of the writer (handed to the file
// the table is written to): the offsets of the elements after them still count them.
void INDEXDATAHANDEDON(uint64_t n);
uint32_t WRITEOFFSET(zelk::ByteWriter& f, uint32_t v, uint8_t size);
uint8_t MAXSTSIZE(uint32_t n);
// The bytes of an integer operand in its shortest form at out (room for 5); returns their
// number (1, 2, 3 or 5). Inline: the charstring writer encodes every coordinate through it.
inline uint8_t OPERANDBYTES(uint8_t* out, int32_t v) {
  if (v >= -107 && v <= 107) {
    out[0] = static_cast<uint8_t>(v + 139);
    return 1;
  }
  if (v >= 108 && v <= 1131) {
    const int32_t w = v - 108;
    out[0] = static_cast<uint8_t>(w / 256 + 247);
    out[1] = static_cast<uint8_t>(w % 256);
    return 2;
  }
  if (v >= -1131 && v <= -108) {
    const int32_t w = -v - 108;
    out[0] = static_cast<uint8_t>(w / 256 + 251);
    out[1] = static_cast<uint8_t>(w % 256);
    return 2;
  }
  if (v >= -32768 && v <= 32767) {
    out[0] = 28;
    out[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    out[2] = static_cast<uint8_t>(v & 0xFF);
    return 3;
  }
  out[0] = 29;
  zelk::putBE32(out + 1, static_cast<uint32_t>(v));
  return 5;
}
// Encodes an integer operand in its shortest form; returns the length (1, 2, 3 or 5).
uint8_t GETDICTVALUE(int32_t v, std::array<uint8_t, 5>& bytes);
// Writes GETDICTVALUE's bytes for v and adds their number to count; returns it.
inline uint32_t WRITEVALUE(zelk::ByteWriter& f, uint32_t& count, int32_t v) {
  uint8_t bytes[5];
  const uint8_t n = OPERANDBYTES(bytes, v);
  f.append(bytes, n);
  count += n;
  return n;
}
// Writes v in the 5-byte form (29 and 32 bits); PATCHINDEXOFFSET overwrites such a placeholder
// at position at.
uint32_t WRITEINDEXOFFSET(zelk::ByteWriter& f, uint32_t v);
void PATCHINDEXOFFSET(zelk::ByteWriter& f, size_t at, uint32_t v);
uint32_t WRITEREAL(zelk::ByteWriter& f, uint32_t& count, const std::string& text);
uint32_t WRITEDICTOP(zelk::ByteWriter& f, uint32_t& count, const std::string& name);
uint32_t WRITEPSOP(zelk::ByteWriter& f, uint32_t& count, const std::string& name);
// Operator bytes of a name: 1 or 2 (op = 12 * 256 + e), 0 for an unknown name after "error".
uint8_t GETDICTOP(const std::string& name, uint16_t& op);
uint8_t GETPSOP(const std::string& name, uint16_t& op);
// The Type 2 charstring operator name of op (12 * 256 + e for an escaped one); "" when none.
std::string PSOPNAME(uint16_t op);

}  // namespace CFF
