// TRACER: the picture being traced and every bitmap of the trace wizard: the picture as read,
// a zoomable view with a crop rectangle, the cropped (and resampled) working copy, its two-tone
// version and the bitmap handed to potrace, and the trace job made from them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "colour/monofilter.h"
#include "colour/potrace.h"

namespace TRACER {

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Left and right, top and bottom in order.
TRect CORRECTRECT(TRect r);

inline constexpr const char* PICTUREFILTER =
    "Graphic (*.bmp;*.png;*.jpg;*.jpeg;*.gif)|*.bmp;*.png;*.jpg;*.jpeg;*.gif|Bitmaps (*.bmp)|*.bmp|Portable Network "
    "Graphic (*.png)|*.png|Joint Picture Expert Group (*.jpg;*.jpeg)|*.jpg;*.jpeg|Graphics Interchange Format "
    "(*.gif)|*.gif|All files (*.*)|*.*|";

class Ttracer {
 public:
  std::string filename;
  MONOFILTER::PBITMAP viewbitmap, bwbitmap, processbitmap, potracebitmap, rawbitmap;
  int32_t rawheight = 0, rawwidth = 0;
  double viewzoom = 0;
  int32_t viewx = 0, viewy = 0, viewheight = 0, viewwidth = 0;
  int32_t bwheight = 0, bwwidth = 0;
  double pixelfactor = 1.0;
  bool hascrop = false;
  int32_t cropleft = 0, croptop = 0, cropright = 0, cropbottom = 0;
  uint8_t threshold = 128;
  bool invert = false, resample = false;
  potrace_param_t params{};
  POTRACE::POTRACE_OUTPUT output;
  int32_t cropwidth = 0, cropheight = 0;

  void CLEARBW() { bwbitmap.reset(); }
  void CLEARVIEW() { viewbitmap.reset(); }
  void CLEARPROCESS() { processbitmap.reset(); }
  void CLEARRAW() {
    rawbitmap.reset();
    CLEARPROCESS();
  }
  void CLEAR();
  void CLEARCROP();
  bool HASLOADED() const { return rawbitmap != nullptr; }
  bool HASCROP() const { return hascrop; }
  double GETSCALE() const { return viewzoom; }
  double GETVIEWSTATE(int32_t& x, int32_t& y) const {
    x = viewx;
    y = viewy;
    return viewzoom;
  }
  void SETTHRESHOLD(uint8_t v) {
    threshold = v;
    CLEARBW();
  }
  void SETINVERT(bool v) {
    invert = v;
    CLEARBW();
  }
  void SETRESAMPLE(bool v) {
    resample = v;
    CLEARBW();
    CLEARPROCESS();
  }
  potrace_param_t GETPARAMS();
  void SETPARAMS(const potrace_param_t& p) { params = p; }

  // choose runs the open-picture dialog (filter PICTUREFILTER) and returns the path, "" when
  // cancelled. 1 cancelled, 2 unreadable, 0 loaded. A newly chosen picture is shown whole.
  int32_t LOADGRAPHIC(const std::function<std::string()>& choose);
  // Reads `filename` again; with fit, the view zoom becomes FITZOOM, else it is kept.
  int32_t INITGRAPHIC(bool fit = false);
  // The zoom that shows the whole picture in the 400 x 400 panel: a larger picture scaled down
  // with its proportions, a smaller one at 1.0. Also the smallest zoom the minus step reaches.
  double FITZOOM() const;
  void CREATEVIEW();
  double PLUSVIEW();
  double MINUSVIEW();
  void SETVIEWPOSITION(int32_t x, int32_t y);
  void SETCROP(TRect r);
  void CONVERTBW();
  POTRACE::POTRACE_OUTPUT GETPOTRACEOUTPUT(double factor);
};

}  // namespace TRACER
