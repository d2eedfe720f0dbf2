// TTHMOD: the glyph codec between glyph-store entries and the editable outline TNODES.
//
// Store entry forms (byte 0 is the type):
//   1     TrueType, decoded form: type, L instruction bytes, then per contour its point count
//         (16-bit LE) and one flag byte per point (bit 0 = on-curve), then x, y of every point as
//         32-bit LE; or, for a composite, 18-byte component records.  1 + L + 2n + 9P bytes.
//   0x80  raw glyf data of a simple glyph: type, L instruction bytes, n big-endian end points,
//         then the glyf flag and coordinate bytes. Opening the glyph decodes it without changing
//         the entry; it becomes type 1 when the glyph is stored back (CLOSEGLYPH).
//   7     cubic: type, H hint-block bytes, n contour starts, n counts (16-bit LE), then e points,
//         e incoming and e outgoing control offsets (x, y as 32-bit LE each).  1 + H + 4n + 24e.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "model/nodesunit_record.h"
#include "model/tthmod_glyphs.h"

namespace TTHMOD {

enum : uint8_t { ENTRY_TRUETYPE = 1, ENTRY_CUBIC = 7, ENTRY_RAW = 0x80 };

// Decoding limits: stored counts above them read as none.
constexpr int MAXDECODECONTOURS = 1000;
constexpr int MAXDECODECOMPONENTS = NODESUNIT::MAXCOMPONENTS;

// Decodes glyph g (0-based) into nodes and temp, with its PostScript hints when hints is set.
// A glyph number beyond the font only clears nodes. The outline shows the advance and origin of
// SHOWNMETRICSGLYPH; the glyph's hmtx pair is left as it is. nodesClear: the caller guarantees that nodes
// is already all zero (a reused work record), so the decoder does not clear it again.
void OPENGLYPH(NODESUNIT::TNODES& nodes, TEMPGLYPH& temp, int32_t g, bool hints, bool nodesClear = false);
// Zeroes a record written only by the decoder, the composite assembly and the transformations
// since it was last all zero: those reach no slot beyond its contours and its point count, no
// contour entry beyond its contours and no component beyond its count, so only that far is
// cleared.
void CLEARDECODED(NODESUNIT::TNODES& nodes);
// The component records of glyph g (0-based) as opening it gives them (none for a simple glyph),
// read with the decoder's side effects on the glyph's records but without keeping an outline.
std::vector<NODESUNIT::TCOMP> GLYPHCOMPONENTS(int32_t g);
// Glyphs first..last (0-based) are deleted: composite g, whose stored components are stored and
// which uses none of them, has the numbers of its components past last lowered by their count
// where it is stored (one naming no glyph of the font keeps its number), keeping its flags (the
// component that lends it its metrics among them), offsets and instructions. False, with nothing changed, when it uses one of them or its entry is
// too short to hold its components.
bool RENUMBERSTOREDCOMPONENTS(uint16_t g, const std::vector<NODESUNIT::TCOMP>& stored, uint16_t first,
                              uint16_t last);
// The glyph whose metrics a composite takes when its component c (0-based) is flagged
// USE_MY_METRICS: c, or, while that glyph is itself a composite with such a component, the
// component it takes them from in turn (the last one flagged, as renderers take it), to a glyph
// with metrics of its own. Reads only the component blocks, with no side effects.
int32_t METRICSLENDER(int32_t c);
// The glyph whose advance and origin opening glyph g (decoded into temp) shows: the lender of its
// last component flagged USE_MY_METRICS (METRICSLENDER), else g itself. Its own hmtx pair is not
// changed by opening it.
int32_t SHOWNMETRICSGLYPH(const TEMPGLYPH& temp, int32_t g);
// The decoder proper for store entry number entry (glyph entry - 1). True for a cubic entry.
bool GETALLGLYPHS(NODESUNIT::TNODES& nodes, TEMPGLYPH& temp, uint16_t entry, bool hints, bool nodesClear = false);
// Builds the nodes of TrueType contours 1..n (pts[k] and onBits[k], bit 0 = on-curve; entry 0
// unused) into nodes starting at node 1, with the quadratic controls and derived handles. The
// caller makes sure the contours fit the record (a contour that does not fit is cut short).
void BUILDQUADCONTOURS(NODESUNIT::TNODES& nodes, const std::vector<std::vector<NODESUNIT::TPOINT>>& pts,
                       const std::vector<std::vector<uint8_t>>& onBits);
// Reads the cubic part of a type 7 entry at the store cursor (an inconsistent part leaves the
// outline empty).
bool GETPSGLYPH(NODESUNIT::TNODES& nodes, const TEMPGLYPH& temp);
// Links the hint records of OHINT to the outline's points (PointHint).
bool PLACEOHINTS(NODESUNIT::TNODES& nodes);
// Encodes nodes back as glyph g (0-based) and updates its record and metrics. flag is not used.
void CLOSEGLYPH(NODESUNIT::TNODES& nodes, uint16_t g, bool flag = false);
// Drops the contours an outline cannot be stored with: those of fewer than two points and closed
// ones of two. True when it dropped any.
bool DROPUNSTORED(NODESUNIT::TNODES& nodes);
// Whether storing nodes as simple glyph g (0-based) would give back what the glyph holds: less
// what DROPUNSTORED drops, the outline is the one its entry holds, point for point, and the origin
// and advance are those opening the glyph shows. Such an outline need not be stored: its entry
// keeps its bytes, its instructions or hint block with them. False for a composite, and in a
// colour font of images (whose outlines storing makes anew from the images).
bool STORESASITCAME(const NODESUNIT::TNODES& nodes, uint16_t g);
// Encodes a TrueType outline at the store cursor (write) or only measures it. Returns the
// outline part's length with the type byte. A cubic outline goes to WRITEPSTOMEM.
uint32_t WRITENODES2(const NODESUNIT::TNODES& nodes, TGLYPHDATA& data, bool write);
// Encodes a cubic outline; returns 1 + 4n + 24e.
uint32_t WRITEPSTOMEM(const NODESUNIT::TNODES& nodes, TGLYPHDATA& data, bool write);
// True when every slot a cubic outline stores (through one past its last node) fits the store's
// slot limit, so that the entry reads back.
bool CUBICSLOTSFIT(const NODESUNIT::TNODES& nodes);
// The TrueType form written straight to an open file: the closing node is dropped only when it
// repeats the first node, and every contour's first node is written on-curve. Returns the
// outline part's length plus 1; 0 when the file could not be written.
uint32_t WRITENODES2FILE(std::FILE* f, const NODESUNIT::TNODES& nodes, TGLYPHDATA& data);

// The points of the raw part `part` of a simple glyph (n big-endian end points, then the glyf
// flags and coordinates of P points) as opening reads them: each point's flag byte as it came,
// and its position summed in 16 bits. False when the end points do not rise to P - 1 or the
// bytes run short.
bool RAWPOINTS(const uint8_t* part, size_t size, int n, uint32_t P, std::vector<uint8_t>& flags,
               std::vector<NODESUNIT::TPOINT>& points);

// The type 1 entry that the raw entry e (size bytes, type byte first) of a glyph with record rec
// decodes to: the same instructions, then its contours with their flag bytes as they came. False
// (out empty) when e is not a raw simple glyph or does not hold what rec says.
bool RAWTODECODED(const uint8_t* e, size_t size, const TGLYPHDATA& rec, std::vector<uint8_t>& out);
// A digest of store entry number entry (glyph entry - 1) by what it holds: a raw entry has the
// digest of the type 1 entry it decodes to, any other entry that of its bytes (TStore::entryDigest).
uint64_t ENTRYDIGEST(uint16_t entry);
// The digest ENTRYDIGEST gives an entry holding bytes b of a glyph with record rec.
uint64_t ENTRYDIGESTOF(std::string_view b, const TGLYPHDATA& rec);

// Seams to the variation and colour subsystems (empty: no masters, no sbix images).
// True when glyph g (0-based) has variation masters.
extern std::function<bool(uint16_t g)> HASMASTERSEAM;
// The bounds of glyph g's sbix images at unitsPerEm, when it has one image per strike.
extern std::function<bool(uint16_t g, uint16_t unitsPerEm, NODESUNIT::TRECT& bounds)> SBIXBOUNDSSEAM;

}  // namespace TTHMOD
