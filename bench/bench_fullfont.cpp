// The full-font preview's grid on a 60,000-glyph font (tools/make_big_font.py): the first frame
// (the font loaded into the preview's cache, every group laid out, the view rasterised and
// painted with its headings, frames and glyph-name captions) and scrolling one page at a time
// through the whole font, each step a complete frame. "max_frame_ms" is the slowest frame met.
//
// The peer is FreeType drawing the same view: opening the face and walking its character map,
// then loading and rendering as many glyphs as the preview's view holds, at the same pixel size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "bench_fonts.h"
#include "fontio/tthmod_loadfont.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "render/freetypeint.h"
#include "render/freetypeman.h"
#include "render/freetypetext.h"
#include "render/ui/ffoptions.h"
#include "render/ui/ffpreviewwindow.h"

namespace {

namespace FTT = FREETYPETEXT;
constexpr int GLYPHS = 60000;
constexpr int VIEW_W = 1000, VIEW_H = 700;
constexpr double GRID_POINTS = 16;

void ensureApplication() {
  static int argc = 1;
  static char name[] = "zelk_bench";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
}

// The big font open in the editor, once per run; empty after SkipWithError.
std::string openBigFont(benchmark::State& state) {
  static bool opened = false;
  const std::string& font = benchfonts::bigFont(GLYPHS);
  if (font.empty()) {
    state.SkipWithError("could not generate the font (/usr/bin/python3 with fontTools)");
    return {};
  }
  if (!opened) {
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
    TTHMOD::MEMINIT();
    if (!TTHMOD::LOADFONT(font, 0)) {
      state.SkipWithError("open failed");
      return {};
    }
    opened = true;
  }
  return font;
}

// A preview window of the benchmark's view size, not shown; its frames are painted off screen.
FFPREVIEWWINDOW::Tffpreview_form& form() {
  ensureApplication();
  static FFPREVIEWWINDOW::Tffpreview_form* f = [] {
    auto* w = new FFPREVIEWWINDOW::Tffpreview_form(nullptr);
    w->resize(VIEW_W, VIEW_H);
    w->placeControls();
    return w;
  }();
  FFPREVIEWWINDOW::HFFPREVIEW = f;
  FFOPTIONS::TFFPARAMS.gridSize = GRID_POINTS;
  FFOPTIONS::TFFPARAMS.gridView = true;
  FFOPTIONS::TFFPARAMS.captionNames = 1;
  FTT::DISPLAYMODE = 0;
  return *f;
}

double frame(FFPREVIEWWINDOW::Tffpreview_form& f, const std::function<void()>& layout) {
  const auto t0 = std::chrono::steady_clock::now();
  layout();
  const QImage img = f.hffpreviewpanel->grab().toImage();
  benchmark::DoNotOptimize(img.constBits());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FullFontGridOpen(benchmark::State& state) {
  if (openBigFont(state).empty()) return;
  FFPREVIEWWINDOW::Tffpreview_form& f = form();
  double slowest = 0;
  for (auto _ : state) {
    slowest = std::max(slowest, frame(f, [] {
                         FREETYPEMAN::CF_LOAD("");
                         FTT::YSCROLL = 0;
                         FFPREVIEWWINDOW::CREATEDISPLAY(true, true);
                       }));
  }
  state.counters["max_frame_ms"] = slowest;
  state.counters["cells"] = FTT::gridCellCount;
  state.counters["groups"] = double(FTT::blockGroups.size());
}
BENCHMARK(BM_FullFontGridOpen)->Unit(benchmark::kMillisecond);

void BM_FullFontGridScroll(benchmark::State& state) {
  if (openBigFont(state).empty()) return;
  FFPREVIEWWINDOW::Tffpreview_form& f = form();
  FREETYPEMAN::CF_LOAD("");
  FTT::YSCROLL = 0;
  FFPREVIEWWINDOW::CREATEDISPLAY(true, true);
  QScrollBar* bar = f.hffpreviewScroll;
  double slowest = 0;
  int slowestAt = 0;
  std::vector<double> times;
  for (auto _ : state) {
    const int next = bar->value() >= bar->maximum() ? 0 : std::min(bar->value() + bar->pageStep(), bar->maximum());
    const double ms = frame(f, [&] { bar->setValue(next); });
    times.push_back(ms);
    if (ms > slowest) slowest = ms, slowestAt = next;
  }
  std::sort(times.begin(), times.end());
  state.counters["max_frame_ms"] = slowest;
  state.counters["p99_frame_ms"] = times.empty() ? 0 : times[times.size() * 99 / 100];
  state.counters["pages"] = double(bar->maximum() / std::max(bar->pageStep(), 1) + 1);
  state.counters["frames"] = double(times.size());
  // The slowest page drawn again from an empty cache, the best of five: a slow frame of the page
  // itself, not a pause of a loaded machine.
  double again = 1e9;
  for (int k = 0; k < 5; ++k) {
    FREETYPEMAN::CF_CLEAR_ARRAY();
    bar->setValue(0);
    again = std::min(again, frame(f, [&] { bar->setValue(slowestAt); }));
  }
  state.counters["slowest_page_again_ms"] = again;
}
BENCHMARK(BM_FullFontGridScroll)->Unit(benchmark::kMillisecond)->MinTime(5.0);

// ---- the peer: FreeType drawing a view of as many glyphs ------------------------------------------

constexpr int PEER_CELLS = 95;  // the cells of the preview's 1000 x 700 view at 16 points

void renderView(FT_Face face, FT_UInt& next, int cells) {
  for (int i = 0; i < cells; ++i) {
    FT_Load_Glyph(face, next, FT_LOAD_RENDER);
    benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    next = (next + 1) % FT_UInt(face->num_glyphs);
  }
}

void BM_FreeTypeGridOpen(benchmark::State& state) {
  const std::string font = openBigFont(state);
  if (font.empty()) return;
  FT_Library lib = FREETYPEINT::FTLIBRARY();
  for (auto _ : state) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, font.c_str(), 0, &face) != 0) {
      state.SkipWithError("FreeType cannot open the font");
      return;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(GRID_POINTS * 96 / 72));
    FT_UInt glyph = 0;
    int64_t codes = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph)) ++codes;
    benchmark::DoNotOptimize(codes);
    FT_UInt next = 1;
    renderView(face, next, PEER_CELLS);
    FT_Done_Face(face);
  }
}
BENCHMARK(BM_FreeTypeGridOpen)->Unit(benchmark::kMillisecond);

void BM_FreeTypeGridScroll(benchmark::State& state) {
  const std::string font = openBigFont(state);
  if (font.empty()) return;
  FT_Face face = nullptr;
  if (FT_New_Face(FREETYPEINT::FTLIBRARY(), font.c_str(), 0, &face) != 0) {
    state.SkipWithError("FreeType cannot open the font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(GRID_POINTS * 96 / 72));
  FT_UInt next = 1;
  for (auto _ : state) renderView(face, next, PEER_CELLS);
  FT_Done_Face(face);
}
BENCHMARK(BM_FreeTypeGridScroll)->Unit(benchmark::kMillisecond);

}  // namespace
