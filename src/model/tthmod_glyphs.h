// TTHMOD: the font engine's per-glyph state (glyph count, the 32-byte per-glyph records, the
// horizontal metrics), the decoded glyph record TEMPGLYPH, and the small helpers around them:
// byte swapping, component flag tests, metric accessors and the 1000-unit scaling of CFF output.
#pragma once

#include <array>
#include <cstdint>

#include "model/bytes.h"
#include "model/nodesunit_record.h"

namespace TTHMOD {

constexpr int MAXGLYPHS = 65534;

// ---- per-glyph record (32 bytes, written byte for byte into glyph data files) -------------------
//   0 numberOfContours  BE   (-1 for a composite)
//   2 xMin, 4 yMin, 6 xMax, 8 yMax  BE
//  10 instruction / hint block length  BE
//  12 high 16 bits of the character code  LE     14 low 16 bits  LE
//  16 points stored  LE      18 store entry length (32-bit)  LE
//  22 components  LE         24 decoded mark (32-bit, -1 once decoded)  LE
//  28 reserved (32-bit)
struct TGLYPHDATA {
  std::array<uint8_t, 32> raw{};

  int16_t numberOfContours() const { return static_cast<int16_t>(zelk::getBE16(raw.data())); }
  void setNumberOfContours(int16_t v) { zelk::putBE16(raw.data(), static_cast<uint16_t>(v)); }
  int16_t xMin() const { return static_cast<int16_t>(zelk::getBE16(raw.data() + 2)); }
  int16_t yMin() const { return static_cast<int16_t>(zelk::getBE16(raw.data() + 4)); }
  int16_t xMax() const { return static_cast<int16_t>(zelk::getBE16(raw.data() + 6)); }
  int16_t yMax() const { return static_cast<int16_t>(zelk::getBE16(raw.data() + 8)); }
  void setBox(const NODESUNIT::TBOUND& b) {
    zelk::putBE16(raw.data() + 2, static_cast<uint16_t>(b.xMin));
    zelk::putBE16(raw.data() + 4, static_cast<uint16_t>(b.yMin));
    zelk::putBE16(raw.data() + 6, static_cast<uint16_t>(b.xMax));
    zelk::putBE16(raw.data() + 8, static_cast<uint16_t>(b.yMax));
  }
  NODESUNIT::TBOUND box() const { return {yMax(), yMin(), xMax(), xMin()}; }
  uint16_t instructionLength() const { return zelk::getBE16(raw.data() + 10); }
  void setInstructionLength(uint16_t v) { zelk::putBE16(raw.data() + 10, v); }
  uint16_t codeHigh() const { return zelk::getLE16(raw.data() + 12); }
  void setCodeHigh(uint16_t v) { zelk::putLE16(raw.data() + 12, v); }
  uint16_t codeLow() const { return zelk::getLE16(raw.data() + 14); }
  void setCodeLow(uint16_t v) { zelk::putLE16(raw.data() + 14, v); }
  uint16_t points() const { return zelk::getLE16(raw.data() + 16); }
  void setPoints(uint16_t v) { zelk::putLE16(raw.data() + 16, v); }
  uint32_t storeLength() const { return zelk::getLE32(raw.data() + 18); }
  void setStoreLength(uint32_t v) { zelk::putLE32(raw.data() + 18, v); }
  uint16_t components() const { return zelk::getLE16(raw.data() + 22); }
  void setComponents(uint16_t v) { zelk::putLE16(raw.data() + 22, v); }
  int32_t decodedMark() const { return static_cast<int32_t>(zelk::getLE32(raw.data() + 24)); }
  void setDecodedMark(int32_t v) { zelk::putLE32(raw.data() + 24, static_cast<uint32_t>(v)); }
  uint32_t reserved() const { return zelk::getLE32(raw.data() + 28); }
  void setReserved(uint32_t v) { zelk::putLE32(raw.data() + 28, v); }

  friend bool operator==(const TGLYPHDATA&, const TGLYPHDATA&) = default;
};
static_assert(sizeof(TGLYPHDATA) == 32);

// ---- one hmtx pair (advance, lsb), big-endian as in the table ---------------------------------------
struct THMETRIC {
  std::array<uint8_t, 4> raw{};
  uint16_t advance() const { return zelk::getBE16(raw.data()); }
  int16_t lsb() const { return static_cast<int16_t>(zelk::getBE16(raw.data() + 2)); }
  void setAdvance(uint16_t v) { zelk::putBE16(raw.data(), v); }
  void setLsb(int16_t v) { zelk::putBE16(raw.data() + 2, static_cast<uint16_t>(v)); }
  friend bool operator==(const THMETRIC&, const THMETRIC&) = default;
};

// ---- the decoded glyph record that travels with TNODES ----------------------------------------------
struct TEMPGLYPH {
  int16_t NUMCONTOURS = 0;
  uint16_t NUMCOMPONENTS = 0;
  uint16_t INSTLENGTH = 0;  // instruction or hint block length
  std::array<uint16_t, NODESUNIT::MAXCONTOURS + 1> CONTOURPOINTS{};  // point count per contour
  std::array<NODESUNIT::TCOMP, NODESUNIT::MAXCOMPONENTS + 1> COMPONENTS{};
  uint8_t HASDATA = 0;  // the glyph's decoded mark was nonzero when it was opened
  friend bool operator==(const TEMPGLYPH&, const TEMPGLYPH&) = default;
};

// ---- state of the font engine -------------------------------------------------------------------------
extern uint16_t NUMGLYPHS;  // glyphs of the open font
// The glyph slots the stores indexed by glyph may hold something in: the largest glyph count since
// the loader last cleared them (everything at first). Whatever lowers the glyph count notes the
// count it had first (NOTEGLYPHSLOTS), so that the next load clears that far.
extern uint32_t GLYPHSLOTSUSED;
void NOTEGLYPHSLOTS();
extern std::array<TGLYPHDATA, MAXGLYPHS> GLYPHDATA;   // glyph g (0-based) at index g
// glyph g (0-based) at g + 1; read-only: written through HMTXW alone (model/tablewrites.h)
extern const std::array<THMETRIC, MAXGLYPHS + 1>& HMTX;
std::array<THMETRIC, MAXGLYPHS + 1>& HMTXW();
extern uint16_t MONOSPACE;  // common advance of a fixed-pitch font
extern int32_t OUTPUTTYPE;  // nonzero: the next save writes CFF outlines
extern uint64_t STTOP, STLENGTH, STTHIS;  // copies of the glyph store's status values

// Byte order and integer helpers.
inline uint16_t SWAPWORD(uint16_t w) { return zelk::swap16(w); }
inline uint32_t SWAPLONG(uint32_t v) { return zelk::swap32(v); }
inline int32_t INT2(int16_t v) { return v; }
inline int32_t SINT(uint16_t w) { return static_cast<int16_t>(w); }
inline int16_t UABS(int16_t v) { return v == INT16_MIN ? v : static_cast<int16_t>(v < 0 ? -v : v); }

// Component flag tests: true when every bit of mask is set in the flags of component k.
bool CFLAG(const TEMPGLYPH& temp, int32_t k, uint16_t mask);
bool CFLAGN(const NODESUNIT::TNODES& nodes, int32_t k, uint16_t mask);
bool CFLAG2(const NODESUNIT::TCOMP& comp, int32_t k, uint16_t mask);
inline bool GFLAGR(uint8_t flags, uint8_t mask) { return (flags & mask) == mask; }
inline bool ONNODE(const NODESUNIT::TNODES& n, int i) { return (n.PointFlags[i] & NODESUNIT::PF_ONCURVE) != 0; }
inline bool OFFPOINT(const NODESUNIT::TNODES& n, int i) { return (n.PointFlags[i] & NODESUNIT::PF_CURVE) != 0; }
// Turn an absolute control into an offset from its node.
void CALCNODE1(NODESUNIT::TNODES& n, int i);
void CALCNODE2(NODESUNIT::TNODES& n, int i);

// Metric accessors (g 0-based).
void MSETMETRICS(NODESUNIT::TNODES& nodes, uint16_t g);
NODESUNIT::TBOUND MGLYPHBOUND(uint16_t g);
int16_t GETLEFTMETRIC(int32_t g);
void SETLEFTMETRIC(int32_t g, int16_t originX, uint16_t advanceX);
bool ISCOMPOSITE(uint16_t g);
uint16_t GCOMPS(uint16_t g);

// Rescaling of a font-unit value to 1000 units per em for CFF output.
int16_t GSCALE(int16_t v);
int16_t GSCALES(int16_t v);
uint16_t GSCALEU(int16_t v);

}  // namespace TTHMOD

namespace ZELK3 {
// The decoded record of the glyph being edited.
extern TTHMOD::TEMPGLYPH THISGLYPH;
}  // namespace ZELK3
