// POTRACE: the bridge to the potrace library: packs a two-tone bitmap into potrace's bitmap,
// traces it, turns potrace's curves into cubic contours of the working outline NODESUNIT.NODES,
// scales and places them, and tidies traced outlines (merged handles, duplicate and collinear
// points).
#pragma once

#include <potracelib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "colour/monofilter.h"
#include "model/nodesunit_record.h"

namespace POTRACE {

// Limits of one conversion.
constexpr int32_t MAXTRACEPOINTS = 10000;
constexpr int32_t MAXTRACECONTOURS = 1000;
constexpr int32_t MAXTRACESEGMENTS = 10000;

// potrace's bitmap with its own storage.
struct TPOTRACEBITMAP {
  potrace_bitmap_t bm{};
  std::vector<potrace_word> words;
};

struct POTRACE_OUTPUT {
  TPOTRACEBITMAP bitmap;
  const MONOFILTER::TBGRABitmap* bwbitmap = nullptr;  // the prepared two-tone bitmap (not owned)
  int64_t pixwidth = 0, pixheight = 0;
  int32_t targetheight = 0;  // font units; the trace is scaled only when it differs from pixheight
  double scale = 0;          // font units per traced pixel; 0: derived from targetheight
  double pixelfactor = 1;    // traced pixels per pixel of the cropped picture
  uint16_t advancemargin = 0;
  potrace_param_t params{};
};

extern std::string ERRSTRING;
extern double tracescale;

// Runs the whole trace into NODES (left as it was when potrace gives no result). Always 0.
int32_t DOTRACE(POTRACE_OUTPUT& out);
void BM_NEW3(TPOTRACEBITMAP& bm, const MONOFILTER::TBGRABitmap& src);
// 0 complete; 1 a curve was cut to 10,000 segments; 2 the point limit; 3 the contour limit;
// 255 no path.
int32_t CONVERTGFS(const potrace_state_t* state, int16_t targetheight, int16_t pixheight, uint16_t advancemargin,
                   double& scale);
int32_t SCALE(double v);
void SETCONTROL1(uint16_t point, int16_t x, int16_t y);
void SETCONTROL2(uint16_t point, int16_t x, int16_t y);
bool NOCON1(const NODESUNIT::TNODES& nodes, uint16_t point);
bool NOCON2(const NODESUNIT::TNODES& nodes, uint16_t point);
// Tidies a traced outline; components, colour layers and the rest of the record are kept.
int32_t OPTIMISE(NODESUNIT::TNODES& nodes);
bool POTRACE_TYPEINIT();
std::string GET_POTRACE_VERSION();

}  // namespace POTRACE
