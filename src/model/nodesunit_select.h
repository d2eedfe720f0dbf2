// Selection marks, the outline clipboard, appending contours, aligning points and the segment
// lists of the touch-up and simplify operations.
#pragma once

#include <array>
#include <cstdint>

#include "model/nodesunit_record.h"

namespace NODESUNIT {

constexpr int MAXSEGMENTS = 8000;
struct TSEGMENT {
  uint16_t first = 0;  // first point slot
  uint16_t last = 0;   // last point slot
};
extern std::array<TSEGMENT, MAXSEGMENTS + 1> SEGMENTS;
extern int32_t NUMSEGMENTS;

uint16_t SELECTCONTOUR(int c);
int32_t TOGGLESELECTPOINT(int c, int k, uint8_t mask);
int32_t SELECTCONTOURTOGGLE(int c);
uint16_t SELECTCONTOURSEGMENT(int c, int first, int last);
uint16_t COMPTOPOINTS();
uint16_t POINTSTOCOMP();
void SELECTTOCLIP(TNODES& clip);
uint16_t ADDSEQ(int c, int i, TNODES& clip, int& visited);
// Appends every contour of src to NODES; returns the points added (0 when they do not fit).
uint16_t ADDCONTOURS(const TNODES& src);
// Appends src's contours to dest when the two fit together; returns the points added, 0 refused.
uint16_t NADDCONTOURS(TNODES& dest, const TNODES& src);
void ALIGNSELECTED(int16_t x, int16_t y, bool setx, bool sety, int32_t kind);
int32_t POPULATEALLSEGMENTS();
int32_t POPULATESELECTEDSEGMENTS();
int32_t SPLITSEGMENTS();

}  // namespace NODESUNIT
