// The outline validator: checks the outline being edited (NODESUNIT::NODES) for errors (kinds
// below 100) and warnings (kinds from 100), keeps one result record per glyph in memory, builds a
// display outline of the findings and repairs them one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "geometry/j_polybezier.h"
#include "model/nodesunit_record.h"

namespace VALIDATE {

// One finding: its kind, how the location words are read (marker), the location and a measured
// value or curve parameter.
struct TGlyphErrorEntry {
  uint8_t kind = 0;
  uint8_t marker = 0;
  uint16_t a = 0, b = 0, c = 0;
  double value = 0;
  friend bool operator==(const TGlyphErrorEntry&, const TGlyphErrorEntry&) = default;
};

constexpr int MAXENTRIES = 40;  // slots; at most 39 in use (38 findings and the "more" entry)

// The checks the options switch on and off, in the order the options dialog lists them: the
// errors, then the warnings.
inline constexpr std::array<uint8_t, 20> CHECKKINDS = {1, 2, 3, 4, 5, 7, 9, 12, 13, 14, 15,
                                                       101, 103, 104, 105, 106, 108, 109, 110, 111};

// status: 0 not validated, 1 has errors, 2 warnings only, 3 validated without findings.
struct TGlyphErrorRecord {
  uint8_t status = 0;
  uint16_t count = 0;
  uint16_t glyph = 0;
  std::array<TGlyphErrorEntry, MAXENTRIES + 1> entries{};  // entries[1..count]
  uint32_t skipped = 0;  // bit i: the check CHECKKINDS[i] did not run when the record was made
  // bit i: the check CHECKKINDS[i] was on but did not run, for a check it needs was off (the
  // direction check needs the self-intersection, open, intersection and duplicate checks); such a
  // check is in `skipped` as well
  uint32_t notRun = 0;
  friend bool operator==(const TGlyphErrorRecord&, const TGlyphErrorRecord&) = default;
};

constexpr int MAXGLYPHRECORDS = 65535;

// The record of the glyph in the editor.
extern TGlyphErrorRecord THISERROR;
// The display outline: one contour per display item, ContourTag = the entry it shows.
extern NODESUNIT::TNODES ERRNODES;
// Option bytes 1..150: byte k switches the check of kind k; byte 100 is the direction mode
// (2 outermost clockwise, 3 counter-clockwise, else automatic).
extern std::array<uint8_t, 151> VALIDATE_OPTIONS;
extern uint16_t HASVALIDATED;

// The stored record of glyph g (the records are allocated on first use).
TGlyphErrorRecord& FONTERRORS(uint16_t g);
// The status byte of glyph g's stored record, 0 when none was stored.
uint8_t STATUSOF(uint16_t g);
// True once any record has been stored since the last CLEARERRORS.
bool HASRECORDS();

// Validates the outline in NODESUNIT::NODES into THISERROR; glyph is only stored in the record.
// The outline is not changed.
int32_t VALIDATETHISGLYPH(uint16_t glyph);
// Repairs entry `entry` of THISERROR on NODESUNIT::NODES: 1 when the record is still valid (the
// entry removed and the outline validated again, so that every entry left names the place it
// named before), 0 when the caller must validate again.
// A repair that would change the area the glyph fills, or move the drawing beyond the place its
// entry names by more than the finding measured, is not made (0, outline and record kept,
// REPAIRREFUSED set); deleting a contour far off the glyph and deleting or decomposing components
// are what those repairs are for. A repair that would bring back an outline that the glyph's run
// of repairs already went through (the repairs made one after the other, each from the outline the
// last one left) is not made either (REPAIRREPEATS set): such repairs would go round without end.
int32_t REPAIRERROR(int32_t entry, int32_t mode);
// Set by REPAIRERROR when it left the outline as it was because the repair would have changed
// the area the glyph fills.
extern bool REPAIRREFUSED;
// Set with REPAIRREFUSED when the repair (turning contours round) was not made because it would
// leave as many findings of its kind as before, on other contours.
extern bool REPAIRNOGAIN;
// Set with REPAIRREFUSED when the repair was not made because its outline is one the glyph's run
// of repairs already went through. The run is forgotten with the glyph's record (CLEARERROR,
// CLEARERRORS) and starts anew when the outline was changed otherwise since the last repair.
extern bool REPAIRREPEATS;
// Set with REPAIRREFUSED when the merges of a crossing repair would draw every contour as it was:
// the contours only given back starting at other nodes, or joined where they meet at nodes (cut
// apart again by the next repair of the contour crossing itself there).
extern bool REPAIRUNMOVED;
// Set with REPAIRREFUSED when no merge of a crossing repair could be made that keeps what the
// glyph fills (or the overlap engine could make none): the contours stay as they were.
extern bool REPAIRNOMERGE;
// How much ink a repair that must leave the drawing as it is may move in one place beyond the
// edges' rounding (FILLAREA::CHANGEDAREA), in square units.
double INKSLACK();
// The area contours fill together (non-zero winding) in square units, -1 when too large to measure.
double FILLEDAREA(const J_POLYBEZIER::ArrayOfPolyBezier& contours);
// How far a repair of a kind may move the filled area: rounding to whole units for the repairs
// that must leave the drawing as it is (merging overlaps, turning a contour round, deleting a
// duplicate or empty contour), a little more for those that reshape it slightly within the
// finding's own limits (a curve made straight, a line made level, close nodes merged); never less
// than the area of the smallest contour the validator keeps.
constexpr double ROUNDINGSHARE = 0.002;
constexpr double NUDGESHARE = 0.01;
double AREASLACK(int32_t kind, double before);
// How far the drawing of one outline lies from that of another at most, in units, over the
// contours that differ (-1 when the two have different numbers of contours).
double DRAWINGMOVED(const NODESUNIT::TNODES& before, const NODESUNIT::TNODES& after);
// How far the repair of entry en may move the drawing, from what the finding measured on the
// outline before the repair; -1 for repairs of whole contours, judged by the area they fill.
double REPAIRREACH(const TGlyphErrorEntry& en, const NODESUNIT::TNODES& before);
bool KEEPSAREA(int32_t kind, double before, double after);
bool CANREPAIR(int32_t kind);
std::string GETERRORNAME(uint8_t kind);
int32_t GENERATEDISPLAYERRORS();
void CLEARTHISERROR();
// The stored record of one glyph cleared; CLEARERROR clears it and the editor's record.
void clearStoredError(uint16_t glyph);
void CLEARERROR(uint16_t glyph);
void CLEARERRORS();
void SETVALIDATEOPTIONS();
bool DOVALIDATE(int k);
// The checks of CHECKKINDS the options switch off, one bit each.
uint32_t SKIPPEDCHECKS();
// The bit of kind k in CHECKKINDS order (0 for a kind the options do not list).
uint32_t CHECKBIT(int k);
// The checks the direction check needs before it can tell inside from outside.
inline constexpr std::array<uint8_t, 4> DIRECTIONNEEDS = {2, 3, 4, 5};

// The font in hand has variation tables.
bool VARIABLEFONT();

}  // namespace VALIDATE
