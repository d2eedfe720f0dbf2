// Helpers the QZDRAW sources share; not for callers of the drawing layer.
#pragma once

#include <QPainterPath>
#include <QPen>

#include "draw/qzdraw.h"

namespace QZDRAW {

// The context behind a handle (the null handle: the offscreen buffer, or nullptr without one).
TQTCONTEXT* CTX(HDC dc);
// The context's stroke colour, width and caps as a pen.
QPen STROKEPEN(const TQTCONTEXT& c, double alpha = 1.0);
void STROKEPATH(TQTCONTEXT& c, const QPainterPath& path, double alpha = 1.0);
void FILLPATH(TQTCONTEXT& c, const QPainterPath& path);
void SETAA(TQTCONTEXT& c, bool on);
QPainterPath LINEPATH(double x1, double y1, double x2, double y2);

}  // namespace QZDRAW
