// CFF reading primitives: INDEXes, tokens, the operand stack, number lists, the DICT interpreter
// and the subroutine INDEXes with their return stack.
#include "fontio/cff.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/pascal.h"

namespace CFF {

TCCD CCD;
TDELTA DELTA;
int32_t NTRACKER = 0;

// Each READCFFINDEX replaces CURINDEX, so the two subroutine INDEXes are kept as copies that
// outlast later reads.
TINDEX CURINDEX;
TINDEX LSUBINDEX;
TINDEX GSUBINDEX;

TSTACK STACK;

namespace {

struct TRETURN {
  uint32_t pos = 0, endpos = 0;
};
// Local and global calls share this one stack. Slot 0 stays unused, as gLevels is raised before an
// entry is stored.
std::array<TRETURN, MAXRETURN + 1> gReturn{};
int32_t gLevels = 0;

}  // namespace

void CLEARCCD() { CCD = TCCD{}; }

// ---- INDEX reading ---------------------------------------------------------------------------------

bool READCFFHEADER(zelk::ByteReader& f) {
  const size_t start = f.pos();
  uint8_t h[4];
  if (!f.bytes(h, 4)) return false;
  // The third byte is the header's own size, counted from its start, so a longer header is stepped
  // over too.
  return f.seek(start + h[2]);
}

bool READCFFINDEX(zelk::ByteReader& f) {
  CURINDEX = TINDEX{};
  const uint16_t count = f.u16be();
  if (!f.ok()) return false;
  CURINDEX.count = count;
  if (count == 0) {
    // An empty INDEX is its count alone.
    CURINDEX.base = static_cast<uint32_t>(f.pos()) - 1;
    // With offsets[1] at 1, base + offsets[1] is the byte right after the count.
    CURINDEX.offsets.assign(2, 1);
    return true;
  }
  const uint8_t offSize = f.u8();
  if (!f.ok() || offSize < 1 || offSize > 4) { f.fail(); return false; }
  CURINDEX.offSize = offSize;
  // count objects need count + 1 offsets, the last marking the end of the data. The array has one
  // slot more, so that offsets[k] belongs to object k counted from 1.
  const size_t n = static_cast<size_t>(count) + 1;
  // Checked before the array is allocated and filled, so a table cut short fails here.
  if (!f.has(n * offSize)) { f.fail(); return false; }
  CURINDEX.offsets.assign(n + 1, 0);
  for (size_t k = 1; k <= n; ++k) {
    uint32_t v = 0;
    // The most significant byte comes first: 01 2C gives 300.
    for (int b = 0; b < offSize; ++b) v = (v << 8) | f.u8();
    CURINDEX.offsets[k] = v;
    // Offsets start at 1 and never decrease.
    if ((k == 1 && v != 1) || (k > 1 && v < CURINDEX.offsets[k - 1])) { f.fail(); return false; }
  }
  // Offsets count from 1, so base is the byte before the data: with data at 200, base is 199 and
  // offset 1 leads to 200.
  CURINDEX.base = static_cast<uint32_t>(f.pos()) - 1;
  // The data must lie inside the table.
  if (!f.inRange(static_cast<size_t>(CURINDEX.base) + 1, CURINDEX.offsets[n] - 1)) { f.fail(); return false; }
  return true;
}

uint32_t SEEKCFFINDEX(zelk::ByteReader& f, uint32_t k) { return SEEKINDEX(f, CURINDEX, k); }

// Moves to object k, counted from 1, and returns its length. With offsets 1, 5, 5 the first object
// has 4 bytes and the second none, so a result of 0 does not by itself mean failure.
uint32_t SEEKINDEX(zelk::ByteReader& f, const TINDEX& index, uint32_t k) {
  if (k < 1 || k > index.count) { f.fail(); return 0; }
  if (!f.seek(static_cast<size_t>(index.base) + index.offsets[k])) return 0;
  return index.offsets[k + 1] - index.offsets[k];
}

// Works from CURINDEX, so it must run before another INDEX is read.
bool SKIPCFFINDEX(zelk::ByteReader& f) {
  if (CURINDEX.count == 0) return f.seek(static_cast<size_t>(CURINDEX.base) + 1);
  return f.seek(static_cast<size_t>(CURINDEX.base) + CURINDEX.offsets[CURINDEX.count + 1u]);
}

uint16_t SIZECFFINDEX() { return CURINDEX.count; }

bool READSUBINDEX(zelk::ByteReader& f) {
  LSUBINDEX = TINDEX{};
  if (!READCFFINDEX(f)) return false;
  LSUBINDEX = CURINDEX;
  return true;
}

bool READGLOBALINDEX(zelk::ByteReader& f) {
  // The local subroutines are dropped as well, so none from an earlier font can be called with the
  // new global ones.
  LSUBINDEX = TINDEX{};
  GSUBINDEX = TINDEX{};
  if (!READCFFINDEX(f)) return false;
  GSUBINDEX = CURINDEX;
  return true;
}

// ---- tokens ------------------------------------------------------------------------------------------

int32_t READDICTNUMBER(zelk::ByteReader& f, uint8_t b0, int32_t& i, double& d) {
  // 29 starts a four-byte integer; any other b0 is read as a real packed two digits to a byte.
  if (b0 == 29) {
    i = f.s32be();
    return f.ok() ? 5 : TK_OPERATOR + 255;
  }
  // Each half byte adds its text; 13 adds nothing and 15 ends the number. Bytes E1 A5 FF read as
  // -1.5.
  static const char* const kNibble[16] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                          "8", "9", ".", "E", "E-", "", "-", ""};
  std::string text;
  for (;;) {
    const uint8_t b = f.u8();
    if (!f.ok()) return TK_OPERATOR + 255;
    const uint8_t hi = b >> 4, lo = b & 15;
    if (hi == 15) break;
    text += kNibble[hi];
    if (lo == 15) break;
    text += kNibble[lo];
    if (text.size() > 64) break;  // no real needs more digits; the rest is skipped below
  }
  if (text.size() > 64) {
    for (;;) {
      const uint8_t b = f.u8();
      if (!f.ok()) return TK_OPERATOR + 255;
      if ((b >> 4) == 15 || (b & 15) == 15) break;
    }
    return TK_BADREAL;
  }
  if (text.empty()) return TK_BADREAL;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must parse to a finite value: 1.2.3 and 1E999 are both refused, and d is left
  // as it was.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return TK_BADREAL;
  d = v;
  return TK_REAL;
}

// ---- number lists and DICTs ----------------------------------------------------------------------------

void READDELTA(TDELTA& d) {
  d = TDELTA{};
  std::array<int32_t, ZELK3H::MAXDELTA + 1> popped{};
  int n = 0;
  int32_t i;
  double x;
  // Popping yields the last operand first; the loop below reads popped backwards to restore file
  // order.
  while (STACK.count > 0 && n < ZELK3H::MAXDELTA) {
    CPOP(i, x);
    popped[++n] = i;
  }
  // Drops operands beyond MAXDELTA, so they cannot pass to the next operator.
  STACK.count = 0;
  STACK.readPos = 0;
  d.COUNT = static_cast<uint16_t>(n);
  int64_t sum = 0;
  // Each operand is a difference from the value before: -10 10 470 20 becomes -10, 0, 470, 490.
  // The sum is held in 64 bits, and only its low 32 bits are stored.
  for (int k = 1; k <= n; ++k) {
    sum += popped[n - k + 1];
    d.VALUE[k] = static_cast<int32_t>(static_cast<uint32_t>(sum));
  }
}

// Takes an operator's operands off the stack, storing those the reader uses in CCD. Numbers from
// 100 up are two-byte operators, 100 plus the second byte. An unlisted operator returns false and
// leaves the stack alone.
bool SETDICT(int32_t op) {
  int32_t i, t;
  double d;
  auto drop = [&](int n) { for (int k = 0; k < n; ++k) CPOP(i, d); };
  auto popInt = [&]() { CPOP(i, d); return i; };
  switch (op) {
    case 0: case 1: case 2: case 3: case 4: drop(1); return true;
    case 5: drop(4); return true;
    case 6: READDELTA(CCD.BlueValues); CCLEAR(); return true;
    case 7: READDELTA(CCD.OtherBlues); CCLEAR(); return true;
    case 8: READDELTA(CCD.FamilyBlues); CCLEAR(); return true;
    case 9: READDELTA(CCD.FamilyOtherBlues); CCLEAR(); return true;
    case 10: CCD.StdHW = popInt(); return true;
    case 11: CCD.StdVW = popInt(); return true;
    case 13: case 16: drop(1); return true;
    case 14: CCLEAR(); return true;
    case 15: CCD.CharsetOffset = popInt(); return true;
    case 17: CCD.CharStringsOffset = popInt(); return true;
    case 18:
      // The file gives size, then offset, so the offset is popped first.
      CCD.PrivateOffset = popInt();
      CCD.PrivateSize = popInt();
      return true;
    case 19:
      CCD.SubrsOffset = popInt();
      drop(1);
      return true;
    case 20: CCD.DefaultWidthX = popInt(); return true;
    case 21: CCD.NominalWidthX = popInt(); return true;
    case 100: case 101: case 102: case 103: case 104: case 105: case 106: case 121: case 122:
      drop(1);
      return true;
    case 107: drop(6); return true;
    case 108: case 117: case 118: case 119: drop(1); return true;
    case 109:
      t = CPOP(i, d);
      CCD.BlueScale = t == ST_REAL ? d : 0;
      return true;
    case 110: CCD.BlueShift = popInt(); return true;
    case 111: CCD.BlueFuzz = popInt(); return true;
    case 114: CCD.ForceBold = popInt(); return true;
    case 112: READDELTA(CCD.StemSnapH); CCLEAR(); return true;
    case 113: READDELTA(CCD.StemSnapV); CCLEAR(); return true;
    case 120: drop(2); return true;
    case 123: return true;
    case 130:
      drop(1);
      // The operator's presence alone marks the font as CID-keyed.
      CCD.IsCID = 1;
      return true;
    default: return false;
  }
}

// Numbers gather on the stack until an operator arrives and SETDICT consumes them. The stack is
// cleared first, so operands left by earlier work cannot reach this DICT. A token that runs past
// len fails the read.
bool READCFFDICTS(zelk::ByteReader& f, uint32_t len) {
  CCLEAR();
  const size_t start = f.pos();
  if (!f.inRange(start, len)) { f.fail(); return false; }
  const size_t end = start + len;
  while (f.pos() < end) {
    int32_t i;
    double d;
    const int32_t kind = READDICTVALUE(f, i, d, false);
    if (!f.ok() || f.pos() > end) return false;
    if (kind >= TK_OPERATOR) {
      int32_t op = kind - TK_OPERATOR;
      // 12 announces a second operator byte: 12 followed by 7 becomes 107.
      if (op == 12) {
        const uint8_t e = f.u8();
        if (!f.ok() || f.pos() > end) return false;
        op = 100 + e;
      }
      SETDICT(op);
    } else if (kind == TK_REAL) {
      if (!CPUSHFLOAT(d)) return false;
    } else {
      if (!CPUSHINT(i)) return false;
    }
  }
  return true;
}

// ---- subroutines ---------------------------------------------------------------------------------------

int32_t SUBRBIAS(uint32_t count) {
  // Subroutine numbers are stored less this bias, so that small negative numbers are used as well:
  // with 300 subroutines the valid range is -107 to 192.
  if (count < 1240) return 107;
  if (count < 33900) return 1131;
  return 32768;
}

bool SUBEXISTS(const TINDEX& index, int32_t n) {
  // The 16-bit wrap turns a number below the range into a large one: with 300 subroutines, -108
  // becomes 65535 and fails the test against count.
  const uint16_t k = zelk::wrapu16(static_cast<int64_t>(n) + SUBRBIAS(index.count));
  return k < index.count && static_cast<size_t>(k) + 2 < index.offsets.size();
}

// Enters subroutine n by replacing pos and endpos with its byte range, endpos being one past its
// last byte. On failure both stay unchanged.
bool GETSUB(const TINDEX& index, uint32_t& pos, uint32_t& endpos, int32_t n) {
  if (gLevels >= MAXRETURN || !SUBEXISTS(index, n)) return false;
  const uint16_t k = zelk::wrapu16(static_cast<int64_t>(n) + SUBRBIAS(index.count));
  // The caller's position must be stored before the next lines overwrite it; RETURNSUB hands it
  // back.
  gReturn[++gLevels] = {pos, endpos};
  pos = index.base + index.offsets[k + 1u];
  endpos = index.base + index.offsets[k + 2u];
  return true;
}

bool GETLSUB(uint32_t& pos, uint32_t& endpos, int32_t n) { return GETSUB(LSUBINDEX, pos, endpos, n); }
bool GETGSUB(uint32_t& pos, uint32_t& endpos, int32_t n) { return GETSUB(GSUBINDEX, pos, endpos, n); }

bool RETURNSUB(uint32_t& pos, uint32_t& endpos) {
  // With no call open there is nothing to return to, and pos and endpos stay as they were.
  if (gLevels < 1) return false;
  pos = gReturn[gLevels].pos;
  endpos = gReturn[gLevels].endpos;
  --gLevels;
  return true;
}

bool CLEARRSTACK() {
  // Resetting the level is enough; old entries are overwritten by later calls.
  gLevels = 0;
  return true;
}

int32_t RETURNLEVELS() { return gLevels; }

}  // namespace CFF
