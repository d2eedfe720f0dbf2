// Stroking contours: a closed contour is replaced by its offset at half the stroke width; an
// open contour is first doubled into a there-and-back contour so its offset surrounds the path.
#pragma once

#include <cstdint>
#include <vector>

#include "model/nodesunit_record.h"

namespace STROKE {

using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

struct FPOINT {
  double x = 0;
  double y = 0;
};

// A point path being built: positions with outgoing and incoming handle offsets, 1-based.
struct T8PATH {
  uint16_t count = 0;
  std::vector<TPOINT> pos = std::vector<TPOINT>(NODESUNIT::MAXPOINTS + 1);
  std::vector<TPOINT> out = std::vector<TPOINT>(NODESUNIT::MAXPOINTS + 1);
  std::vector<TPOINT> in = std::vector<TPOINT>(NODESUNIT::MAXPOINTS + 1);
};

// Strokes every contour of NODES with a selected point in view mode `mode`. False (and the
// outline unchanged) when the result would not fit in the outline record.
bool STROKECONTOURS(int16_t x, int16_t y, int16_t mode);
bool STROKE2(int16_t x, int16_t y, int16_t mode, bool all);
bool STROKE2(int16_t x, int16_t mode, bool all);
bool STROKE_CONTOUR2(TNODES& n, int c, int16_t x, int16_t y, bool closed);
bool STROKE_CONTOUR2TTF(TNODES& n, int c, int16_t x, int16_t y);
bool CALC_OFFSET(const TPOINT& p1, FPOINT& a1, FPOINT& b1, const TPOINT& p2, FPOINT& a2, FPOINT& b2, int16_t xw,
                 int16_t yw);
TPOINT INTERSECTLINESF(const FPOINT& a1, const FPOINT& a2, const FPOINT& b1, const FPOINT& b2);
TPOINT EXTENDPOINT(const TPOINT& a, const TPOINT& b, int32_t d);
TPOINT RETRACTPOINT(const TPOINT& a, const TPOINT& b, double f);
int16_t CROSSPROD(const TPOINT& a, const TPOINT& b, const TPOINT& c, const TPOINT& d);
TPOINT ROUNDFPOINT(const FPOINT& p);
// Replaces the points of contour c by the path; false (record unchanged) when it does not fit.
bool PUTCONTOUR(TNODES& n, int c, const T8PATH& path);
bool REMOVEDUPS(int16_t mode);
int PREVREFL(const TNODES& n, int c, int k);
int NEXTREFL(const TNODES& n, int c, int k);
int NEXTPOINT(const TNODES& n, int c, int k);

}  // namespace STROKE
