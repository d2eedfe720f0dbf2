/*
 * Takes a picture from disk to a trace job in stages, keeping the bitmap of each stage as a
 * member. INITGRAPHIC reads the raw picture, CREATEVIEW scales it for the panel, CONVERTBW cuts,
 * flattens and thresholds it, and GETPOTRACEOUTPUT resizes the two-tone result and fills the job.
 * A null bitmap means the stage has to be made again, so changing the threshold, inversion or
 * resampling clears what depends on it and CONVERTBW rebuilds it on demand. The trace parameters
 * must be set before the job is made, because the job takes a copy.
 */
#include "colour/tracer.h"

#include <algorithm>
#include <cmath>
#include "colour/zelkmedia.h"

#include "model/pascal.h"

namespace TRACER {

using MONOFILTER::TBGRABitmap;

TRect CORRECTRECT(TRect r) {
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
  return r;
}

void Ttracer::CLEAR() {
  CLEARBW();
  CLEARVIEW();
  CLEARRAW();
  hascrop = false;
  potracebitmap.reset();
  // The job holds a bare pointer into potracebitmap, so it has to go together with that bitmap.
  output.bwbitmap = nullptr;
}

void Ttracer::CLEARCROP() {
  hascrop = false;
  CLEARBW();
  // CONVERTBW cuts out the area only when processbitmap is missing; without this the old crop
  // would stay in use.
  CLEARPROCESS();
}

// The library allocates its defaults, so they are copied and given back at once. If it returns
// null, the parameters held so far are returned.
potrace_param_t Ttracer::GETPARAMS() {
  potrace_param_t* p = ZELKMEDIA::MEDIA().potrace_param_default();
  if (p) {
    params = *p;
    ZELKMEDIA::MEDIA().potrace_param_free(p);
  }
  return params;
}

int32_t Ttracer::LOADGRAPHIC(const std::function<std::string()>& choose) {
  const std::string f = choose ? choose() : std::string();
  if (f.empty()) return 1;
  filename = f;
  viewzoom = 1.0;
  viewx = viewy = 0;
  return INITGRAPHIC(true);
}

double Ttracer::FITZOOM() const {
  const int32_t side = std::max(rawwidth, rawheight);
  // An 800 x 600 picture gives 400 / 800 = 0.5.
  return side > 399 ? 400.0 / side : 1.0;
}

int32_t Ttracer::INITGRAPHIC(bool fit) {
  if (filename.empty()) return 1;
  CLEARRAW();
  CLEARBW();
  CLEARVIEW();
  rawbitmap = MONOFILTER::LOADPICTURE(filename);
  if (!rawbitmap) {
    CLEAR();
    return 2;
  }
  rawwidth = rawbitmap->Width;
  rawheight = rawbitmap->Height;
  hascrop = false;
  if (fit) viewzoom = FITZOOM();
  if (viewzoom <= 0) viewzoom = 1.0;
  CREATEVIEW();
  return 0;
}

void Ttracer::CREATEVIEW() {
  if (!HASLOADED()) return;
  CLEARVIEW();
  viewheight = std::max<int32_t>(1, static_cast<int32_t>(zelk::pround(rawheight * viewzoom)));
  viewwidth = std::max<int32_t>(1, static_cast<int32_t>(zelk::pround(rawwidth * viewzoom)));
  viewbitmap = MONOFILTER::RESAMPLE(*rawbitmap, viewwidth, viewheight, 0);
}

namespace {
void rezoom(Ttracer& t, double nz) {
  const double old = t.viewzoom;
  t.viewzoom = nz;
  // The offset goes back to whole picture pixels at the old zoom and out again at the new one: 100
  // at zoom 1.0 becomes 125 at 1.25.
  int32_t vx = static_cast<int32_t>(zelk::pround(zelk::pround(t.viewx / old) * nz));
  int32_t vy = static_cast<int32_t>(zelk::pround(zelk::pround(t.viewy / old) * nz));
  vx = std::max(0, std::min(vx, t.viewwidth - 400));
  vy = std::max(0, std::min(vy, t.viewheight - 400));
  t.viewx = vx;
  t.viewy = vy;
  t.CREATEVIEW();
}
}  // namespace

double Ttracer::PLUSVIEW() {
  if (!HASLOADED()) return viewzoom = 1.0;
  // The limit is tested before the step, so the zoom can pass 2: from 1.0 it climbs through 1.25,
  // 1.5625 and 1.953 to 2.441 and stops.
  if (viewzoom >= 2) return viewzoom;
  rezoom(*this, viewzoom * 1.25);
  return viewzoom;
}

double Ttracer::MINUSVIEW() {
  if (!HASLOADED()) return viewzoom = 1.0;
  const double smallest = FITZOOM();
  if (viewzoom <= smallest) return viewzoom;
  rezoom(*this, std::max(viewzoom * 0.75, smallest));
  return viewzoom;
}

void Ttracer::SETVIEWPOSITION(int32_t x, int32_t y) {
  viewx = std::max(0, std::min(x, viewwidth - 200));
  viewy = std::max(0, std::min(y, viewheight - 200));
}

void Ttracer::SETCROP(TRect r) {
  if (!HASLOADED() || viewzoom <= 0) return;
  // Panel coordinates become picture pixels: with viewx 100, Left 50 and zoom 0.5 the left edge is
  // 300.
  cropleft = static_cast<int32_t>(zelk::pround((viewx + r.Left) / viewzoom));
  croptop = static_cast<int32_t>(zelk::pround((viewy + r.Top) / viewzoom));
  cropright = cropleft + static_cast<int32_t>(zelk::pround((r.Right - r.Left) / viewzoom));
  cropbottom = croptop + static_cast<int32_t>(zelk::pround((r.Bottom - r.Top) / viewzoom));
  cropright = std::min(cropright, rawwidth);
  cropbottom = std::min(cropbottom, rawheight);
  // Each side needs at least two pixels; a rectangle given right to left fails here too.
  if (cropleft + 1 < cropright && croptop + 1 < cropbottom) {
    CLEARBW();
    CLEARPROCESS();
    hascrop = true;
  } else {
    hascrop = false;
  }
}

void Ttracer::CONVERTBW() {
  if (!HASLOADED()) return;
  CLEARBW();
  // Changing only the threshold or inversion leaves processbitmap in place, so the cut and
  // resampling are not repeated.
  if (!processbitmap) {
    if (hascrop) {
      cropwidth = cropright - cropleft;
      cropheight = cropbottom - croptop;
    } else {
      cropleft = croptop = 0;
      cropright = rawwidth;
      cropbottom = rawheight;
      cropwidth = rawwidth;
      cropheight = rawheight;
    }
    // The area is laid over white, so transparent parts of the picture count as white.
    auto area = std::make_unique<TBGRABitmap>(cropwidth, cropheight, 255);
    for (int32_t y = 0; y < cropheight; ++y)
      for (int32_t x = 0; x < cropwidth; ++x) {
        const int32_t sx = x + cropleft, sy = y + croptop;
        if (sx < 0 || sy < 0 || sx >= rawwidth || sy >= rawheight) continue;
        const uint8_t* s = rawbitmap->px(sx, sy);
        uint8_t* d = area->px(x, y);
        const int a = s[3];
        // Adding 127 rounds to the nearest value: black at alpha 128 gives (32385 + 127) / 255 =
        // 127.
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((s[k] * a + 255 * (255 - a) + 127) / 255);
        d[3] = 255;
      }
    // A 3000 x 1500 area is worked on as 800 x 400.
    if (resample || cropheight > 1000) {
      bwwidth = std::max<int32_t>(1, static_cast<int32_t>(zelk::pround(double(cropwidth) / cropheight * 400)));
      bwheight = 400;
      processbitmap = MONOFILTER::RESAMPLE(*area, bwwidth, bwheight, 1);
    } else {
      processbitmap = std::move(area);
      bwwidth = cropwidth;
      bwheight = cropheight;
    }
    if (!processbitmap) return;
  }
  bwbitmap = MONOFILTER::FilterMono(*processbitmap, threshold, 0, invert);
}

POTRACE::POTRACE_OUTPUT Ttracer::GETPOTRACEOUTPUT(double factor) {
  if (!bwbitmap) CONVERTBW();
  if (!bwbitmap) return output;
  // Rounded down to a multiple of 8: width 500 at factor 1.3 gives 650, then 648.
  output.pixwidth = (zelk::pround(bwwidth * factor) / 8) * 8;
  output.pixheight = (zelk::pround(bwheight * factor) / 8) * 8;
  // The longer side is capped and the other recomputed from the proportions: 3200 x 1600 becomes
  // 2000 x 1000.
  if (output.pixwidth > 2000) {
    output.pixwidth = 2000;
    output.pixheight = zelk::pround(double(bwheight) / bwwidth * 2000);
  }
  if (output.pixheight > 2000) {
    output.pixheight = 2000;
    output.pixwidth = zelk::pround(double(bwwidth) / bwheight * 2000);
  }
  output.pixwidth = std::max<int64_t>(output.pixwidth, 8);
  output.pixheight = std::max<int64_t>(output.pixheight, 8);
  pixelfactor = cropheight > 0 ? double(output.pixheight) / cropheight : 1.0;
  potracebitmap = MONOFILTER::RESAMPLE(*bwbitmap, static_cast<int32_t>(output.pixwidth),
                                       static_cast<int32_t>(output.pixheight), 0);
  output.targetheight = static_cast<int32_t>(output.pixheight);
  output.bwbitmap = potracebitmap.get();
  output.params = params;
  output.scale = 0;
  output.pixelfactor = pixelfactor;
  output.advancemargin = 0;
  return output;
}

}  // namespace TRACER
