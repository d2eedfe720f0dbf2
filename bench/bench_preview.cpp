// The preview strip's text line: a 100-character text of LiberationSans Regular set with its
// pair kerning and rendered at five sizes (12, 24, 48, 96 and 160 pixels per em), one set of five
// per iteration. The peer is hb-view rendering the same text at the same sizes (one process per
// size; bench/preview_vs_hbview.sh times both).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "render/freetypeint_preview.h"

namespace {

// 100 characters of running text.
const char* const kText =
    "The quick brown fox jumps over the lazy dog. AVATAR To Yo WAVE, 0123456789 Typography kerns pairs!!.";

bool openFont() {
  static const bool ok = [] {
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
    return TTHMOD::LOADFONT(ZELK_FONTS_DIR "/LiberationSans-Regular.ttf", 0);
  }();
  return ok;
}

void BM_PreviewStripFiveSizes(benchmark::State& state) {
  if (!openFont()) {
    state.SkipWithError("cannot open the font");
    return;
  }
  auto p = std::make_unique<FREETYPEINT::TPreview>();
  p->requestedWidth = 9000;  // the whole line at 160 ppem
  p->requestedHeight = 240;
  FREETYPEINT::PV_CREATEBITMAP(*p);
  p->unitsPerEm = ZELK3H::METRICS.unitsPerEm;
  p->kerning = 1;
  FREETYPEINT::PV_PARSEPREVIEW(*p, kText);
  for (auto _ : state) {
    for (uint16_t size : {12, 24, 48, 96, 160}) {
      p->textSize = size;
      FREETYPEINT::PV_CREATEPREVIEWSTRING(*p, 0xFFFF, 0);
      benchmark::DoNotOptimize(p->bitmap.buffer);
    }
  }
  state.counters["slots"] = p->slotCount;
}
BENCHMARK(BM_PreviewStripFiveSizes)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
