// FREETYPEINT: the bridge between the outline record TNODES and FreeType. Owns the program's one
// FreeType library handle, converts outlines both ways (one font unit is one pixel, 26.6 values
// are units x 64), turns any glyph of the open font into a FreeType outline and scales outlines.
//
// Limits: an outline handed to FreeType holds at most MAXFTPOINTS points and contours (FreeType
// counts them in signed 16-bit fields); a larger one is refused before anything is written. A
// FreeType outline that would not fit TNODES is refused the same way. Coordinates stay 32-bit.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H
#include FT_BBOX_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/nodesunit_record.h"
#include "model/tthmod_compose.h"

namespace FREETYPEINT {

using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

// Room of an outline record; FreeType's own counts stop at 32,767.
constexpr int OUTLINECAPACITY = 48000;
constexpr int MAXFTPOINTS = 32767;

// FreeType point tags as the bridge writes them.
constexpr char TAG_CONIC = 0;
constexpr char TAG_ON = 1;
constexpr char TAG_CUBIC = 2;

// A FreeType outline that carries its own storage. Copies point their head at their own arrays.
// About 1 MB: keep it in static storage or on the heap.
struct TNOUTLINE {
  FT_Outline outline{};
  std::array<FT_Vector, OUTLINECAPACITY> points{};
  std::array<char, OUTLINECAPACITY> tags{};
  std::array<short, OUTLINECAPACITY> contours{};
  uint8_t cubic = 1;
  int32_t advance = 0;  // advance position x (font units)
  int32_t origin = 0;   // origin x (font units)

  TNOUTLINE() { repoint(); }
  TNOUTLINE(const TNOUTLINE& o) { *this = o; }
  TNOUTLINE& operator=(const TNOUTLINE& o);
  void repoint();
};

// A zeroed outline on the heap.
std::unique_ptr<TNOUTLINE> newOutline();

// The variation location glyphs of the open font are rendered at while FT_VARON is set.
extern TTHMOD::TTUPLES FT_TUPLE;
extern bool FT_VARON;

// Creates the library the first time; every call empties the import character cache. Returns
// the handle (never released).
FT_Library FTINIT();
// The handle alone (created the first time), the cache left as it is.
FT_Library FTLIBRARY();
// "major.minor.patch" of the library; "0.0.0" when it cannot be asked.
std::string FTVERSION();

// 26.6 conversions: v x 64, and back dividing by 64 truncating toward zero.
inline int32_t SHORTTO26DOT6(int32_t v) { return v * 64; }
inline int32_t _26DOT6TOSHORT(int64_t v) { return static_cast<int32_t>(v / 64); }
FT_Vector POINTTOFT_VECTOR(const TPOINT& p);
TPOINT FT_VECTORTOPOINT(const FT_Vector& v);
// (point + offset) x 64: a control stored as an offset becomes absolute.
FT_Vector POINTOFFTOFT_VECTOR(const TPOINT& p, const TPOINT& offset);
// v / 64 - point: an absolute control becomes an offset from its node.
TPOINT FT_VECTORTOPOINTOFF(const FT_Vector& v, const TPOINT& p);

// Empties the record, points the head at its arrays, cubic := 1.
void TNOUTLINEINIT(TNOUTLINE& o);
void TNOUTLINECOPY(TNOUTLINE& dest, const TNOUTLINE& src);

// TNODES to FreeType outline, non-zero fill: a cubic outline with every segment's two end points
// and its handles between them; a quadratic one as a TrueType file holds it (on-curve nodes and
// conic controls, implied nodes left to FreeType). 0 on success; 1 (and an empty outline) when the outline has more than
// MAXFTPOINTS points or contours.
int32_t NODESTOOUTLINE(const TNODES& nodes, TNOUTLINE& out);
// FreeType outline (one pixel per font unit) to TNODES. 0 on success; 1 when it would not fit
// TNODES, the target then left as it was.
int32_t OUTLINETONODES(const FT_Outline& outline, TNODES& nodes, bool cubic);
// A loaded glyph to TNODES with bounds, origin 0 and the slot's advance. 0 on success, 1 when
// the outline does not fit (target unchanged).
int32_t GLYPHTONODES(FT_GlyphSlot slot, TNODES& nodes, bool cubic);
// Glyph g (0-based) of the open font, composites assembled (at FT_TUPLE while FT_VARON), into
// out with its 26.6 metrics. Returns the glyph's origin x; out is empty when the glyph is too
// big for FreeType.
int32_t GLYPHTOOUTLINE(uint16_t g, TNOUTLINE& out, FT_Glyph_Metrics& metrics);

// Every point: x := (x + shift x 64) x scale, y := y x scale (16.16 fixed multiplication).
void FT_SCALE(FT_Outline& outline, double scale, int32_t shift = 0);

}  // namespace FREETYPEINT
