// Structural edits of the working outline NODES: appending and inserting points, deleting points
// and contours, the pen tool's quadratic point routines, reversing contours, moving a contour's
// start point and doubling an open path. None of them takes an undo snapshot.
//
// The routines that add points refuse an edit that would pass 16,000 points, 1000 contours or
// 200 components; they then return false and leave the record exactly as it was.
//
// The var arguments (c, k, onflag) of the quadratic pen routines are the pen tool's state: the
// current contour, the current point and whether the last point placed was on the curve.
#pragma once

#include <cstdint>

#include "model/nodesunit_record.h"

namespace NODESUNIT {

// Appends a node to contour c, or starts contour NumContours + 1 when c > NumContours.
bool ADDPOINT(int c, int16_t x, int16_t y, int16_t c1x, int16_t c1y, int16_t c2x, int16_t c2y);
// Opens n free point slots at the end of contour c (they keep whatever they held).
bool ADDSPACE(int c, int n);
// Inserts a node after point k of contour c.
bool ADDPOINTINSIDE(int c, int k, int16_t x, int16_t y, int16_t c1x, int16_t c1y, int16_t c2x,
                    int16_t c2y);
// Adds a quadratic control at the end of contour c.
void ADDNEWOFFPOINT(int c, int16_t x, int16_t y);
void ADDNEWOFFPOINTINSIDE(int& c, int& k, bool& onflag, int16_t x, int16_t y);
void ADDNEWONPOINTINSIDE(int& c, int& k, bool& onflag, int16_t x, int16_t y);
// Removes point k and closes the gap (the third argument is not used).
void REMOVEPOINT(int& c, int& k, bool unused = false);
// Quadratic outlines: deletes an on-curve point (onflag true) or a control (onflag false).
void DELETEPOINT(int& c, int& k, bool& onflag);
void CHANGEOFFONPOINT(int& c, int& k, bool& onflag, bool newflag);
void DELETESELECTPOINTS();
void DELETECONTOUR(int c);
void DELETECOMPONENT(int k);
// Removes contours of fewer than two points and closed contours of two points.
bool CLEANGLYPH();
void REVERSECONTOUR(int c);
void REVERSECONTOURB(TNODES& r, int c);
// Makes point k the first point of closed contour c.
void SETFIRSTNODEB(TNODES& r, int k, int c);
// Appends an open path back to its start: a closed contour running along it and back.
bool DOUBLECONTOUR(int c);
bool DOUBLECONTOURTTF(int c);

}  // namespace NODESUNIT
