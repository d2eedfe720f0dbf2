// The editable outline of one glyph (TNODES) and the small types around it.
// Arrays count from 1: slot 0 of every array is unused, so array[k] is entry k.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/bytes.h"

namespace NODESUNIT {

constexpr int MAXCONTOURS = 1000;
constexpr int MAXPOINTS = 16000;
constexpr int MAXCOMPONENTS = 200;
constexpr int MAXLAYERS = 200;

// Point flag bits.
enum : uint8_t {
  PF_SELECTED = 0x01,         // the point is selected
  PF_QSELECTED = 0x02,        // the point's quadratic control is selected
  PF_LINKED = 0x08,           // smooth node: controls kept opposite and collinear
  PF_STOREDLAST = 0x20,       // first node of a quadratic contour the font stores starting at the
                              // off-curve point that follows the node: the node's point comes last
  PF_CURVE = 0x40,            // a curve follows (quadratic: QControl is the segment's control)
  PF_ONCURVE = 0x80,          // real on-curve point (clear on an implied quadratic node)
  PF_KEEP = 0xE8,             // bits kept when the selection is cleared
};

struct TPOINT {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const TPOINT&, const TPOINT&) = default;
};

// A box in font units: Top holds the smallest y and Bottom the largest y.
struct TRECT {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TRECT&, const TRECT&) = default;
};

// A glyph bounding box, fields in this order.
struct TBOUND {
  int16_t yMax = 0, yMin = 0, xMax = 0, xMin = 0;
  friend bool operator==(const TBOUND&, const TBOUND&) = default;
};

// A box measured in 64 bits, for positions read from a file that may lie at the far ends of the
// 32-bit range (and slack or control offsets added to them). Empty until a point is added.
struct TWIDEBOX {
  int64_t xMin = INT64_MAX, yMin = INT64_MAX, xMax = INT64_MIN, yMax = INT64_MIN;
  bool any() const { return xMin <= xMax; }
  void add(int64_t x, int64_t y) {
    xMin = x < xMin ? x : xMin;
    yMin = y < yMin ? y : yMin;
    xMax = x > xMax ? x : xMax;
    yMax = y > yMax ? y : yMax;
  }
  bool holds(const TWIDEBOX& o) const {
    return !o.any() || (xMin <= o.xMin && yMin <= o.yMin && xMax >= o.xMax && yMax >= o.yMax);
  }
};

// 2x2 matrix: x' = m11*dx + m12*dy, y' = m21*dx + m22*dy about a centre.
struct TTRANS {
  long double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
};

// Composite component: 18 bytes stored byte for byte (every field big-endian).
//   0 flags, 2 glyph index (0-based), 4 argument 1 (x), 6 argument 2 (y), 8 raw byte arguments,
//   10 m11, 12 m12 (glyf scale10), 14 m21 (glyf scale01), 16 m22, all F2Dot14.
struct TCOMP {
  std::array<uint8_t, 18> raw{};

  uint16_t get(int off) const { return zelk::getBE16(raw.data() + off); }
  void set(int off, uint16_t v) { zelk::putBE16(raw.data() + off, v); }
  uint16_t flags() const { return get(0); }
  void setFlags(uint16_t v) { set(0, v); }
  uint16_t glyph() const { return get(2); }
  void setGlyph(uint16_t v) { set(2, v); }
  int16_t arg1() const { return static_cast<int16_t>(get(4)); }
  void setArg1(int16_t v) { set(4, static_cast<uint16_t>(v)); }
  int16_t arg2() const { return static_cast<int16_t>(get(6)); }
  void setArg2(int16_t v) { set(6, static_cast<uint16_t>(v)); }
  uint16_t rawBytes() const { return get(8); }
  void setRawBytes(uint16_t v) { set(8, v); }
  int16_t m11() const { return static_cast<int16_t>(get(10)); }
  int16_t m12() const { return static_cast<int16_t>(get(12)); }
  int16_t m21() const { return static_cast<int16_t>(get(14)); }
  int16_t m22() const { return static_cast<int16_t>(get(16)); }
  void setM11(int16_t v) { set(10, static_cast<uint16_t>(v)); }
  void setM12(int16_t v) { set(12, static_cast<uint16_t>(v)); }
  void setM21(int16_t v) { set(14, static_cast<uint16_t>(v)); }
  void setM22(int16_t v) { set(16, static_cast<uint16_t>(v)); }
  friend bool operator==(const TCOMP&, const TCOMP&) = default;
};
static_assert(sizeof(TCOMP) == 18);

// composite flag bits, as in the 'glyf' composite record
enum : uint16_t {
  ARG_1_AND_2_ARE_WORDS = 0x0001,
  ARGS_ARE_XY_VALUES = 0x0002,
  WE_HAVE_A_SCALE = 0x0008,
  MORE_COMPONENTS = 0x0020,
  WE_HAVE_AN_X_AND_Y_SCALE = 0x0040,
  WE_HAVE_A_TWO_BY_TWO = 0x0080,
  USE_MY_METRICS = 0x0200,
  OVERLAP_COMPOUND = 0x0400,
  SCALED_COMPONENT_OFFSET = 0x0800,
  UNSCALED_COMPONENT_OFFSET = 0x1000,
};
// The flags a component keeps as the font gave them whatever rewrites its others: its outline
// overlaps others, and whether its offset is scaled with it (rasterizers differ in what they do
// when neither is set).
constexpr uint16_t GIVENCOMPONENTFLAGS = OVERLAP_COMPOUND | SCALED_COMPONENT_OFFSET | UNSCALED_COMPONENT_OFFSET;

struct TLAYER {
  uint16_t glyph = 0;
  int16_t palette = 0;  // -1: the foreground colour (COLR 0xFFFF)
  friend bool operator==(const TLAYER&, const TLAYER&) = default;
};

// The glyph's COLR layers while it is edited; topmost layer first.
struct TCOLOURLAYERS {
  uint8_t flags = 0;  // bit 0: the glyph has colour layers
  uint16_t baseGlyph = 0;
  uint16_t layerCount = 0;
  std::array<TLAYER, MAXLAYERS + 1> layers{};
  uint16_t currentLayer = 0;
  friend bool operator==(const TCOLOURLAYERS&, const TCOLOURLAYERS&) = default;
};

// The editable outline of one glyph. A fixed-size record: copying it is a plain copy.
// About 570 KB: never on the stack (use newNodes() or a global).
struct TNODES {
  uint16_t NumContours = 0;
  uint16_t NumComponents = 0;
  uint16_t NumPoints = 0;
  std::array<uint16_t, MAXCONTOURS + 2> ContourStart{};  // +1 scratch slot NumContours + 1
  std::array<uint16_t, MAXCONTOURS + 2> ContourCount{};
  std::array<TPOINT, MAXPOINTS + 1> Points{};
  std::array<TPOINT, MAXPOINTS + 1> Control2{};  // outgoing cubic control, offset from the node
  std::array<TPOINT, MAXPOINTS + 1> Control1{};  // incoming cubic control, offset from the node
  std::array<TPOINT, MAXPOINTS + 1> QControl{};  // absolute quadratic control of the segment starting here
  std::array<uint8_t, MAXPOINTS + 1> PointFlags{};
  std::array<uint16_t, MAXPOINTS + 1> PointHint{};
  std::array<uint16_t, MAXCONTOURS + 2> ContourTag{};
  std::array<TCOMP, MAXCOMPONENTS + 1> Components{};
  std::array<uint8_t, MAXCOMPONENTS + 1> ComponentFlags{};
  int16_t OriginX = 0;
  int16_t AdvanceX = 0;
  uint8_t Changed = 0;
  TBOUND Bounds{};
  uint8_t IsCubic = 0;
  TCOLOURLAYERS ColourLayers{};

  friend bool operator==(const TNODES&, const TNODES&) = default;

  // Records on the heap come from zeroed memory: a fresh record (about 570 KB) then costs only
  // the pages its outline touches, not a page fault for every page of it. A few records given
  // back are kept and handed out again, zeroed: a record taken for each glyph in turn maps no
  // memory anew.
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;
};

// A zeroed outline on the heap: the zeroed memory is the record, no constructor writes it again.
std::unique_ptr<TNODES> newNodes();

// The point slots an outline can reach, counted from slot 0: its points, the closing point of
// every contour, the scratch contour after the last one and the slot after them all.
int USEDSLOTS(const TNODES& r);
// Copies the outline from into to, touching only the point slots either of them uses: the point
// arrays up to from's USEDSLOTS are copied, to's own used slots beyond them are cleared; the
// contour, component and colour-layer tables (a few KB) and the fields are copied whole. Equal
// to to = from when neither holds anything beyond its used slots.
void COPYNODES(TNODES& to, const TNODES& from);
// Clears the outline, touching only its used point slots: equal to r = TNODES{} when r holds
// nothing beyond them.
void CLEARNODES(TNODES& r);
// Clears the outline, touching only what an outline can use: its used point slots, the contour
// tables up to the scratch entry after its last contour, the components it counts and the fields
// (gaps and colour layers whole). Equal to r = TNODES{} when r holds nothing beyond them, as
// decoding, composing, the conversions and storing (which clears what removed contours freed)
// leave a record; with a stale entry past those, what lies there stays.
void CLEARUSED(TNODES& r);
// Clears the whole outline without building a zeroed record first.
void ZERONODES(TNODES& r);
// a == b, found quickly for records that are the same bytes (the usual case: records begin as
// zero bytes and only their fields are written); others are compared field by field.
bool SAMENODES(const TNODES& a, const TNODES& b);

}  // namespace NODESUNIT
