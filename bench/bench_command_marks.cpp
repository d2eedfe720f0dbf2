// What the marks cost each command: the scope every command the user gives runs in compares what
// the font holds before and after it (the font-wide records by a digest, the large tables - glyph
// names, metrics, kerning pairs, character map - only when the command wrote them, the glyph
// records, the store entries written inside). At 1,000, 15,000 and 60,000 glyphs, around a command
// that changes nothing and around one that stores a glyph (which writes the metrics); the cost
// grows with the glyph count no faster than linearly and stays well below what a user notices
// after a key or a click.
#include <benchmark/benchmark.h>

#include <string>

#include "app/zelk3_command.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_session.h"
#include "fontio/tthmod_loadfont.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "bench_fonts.h"

namespace {

bool openBig(benchmark::State& state, int glyphs) {
  static int opened = 0;
  if (opened == glyphs) return true;
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  const std::string font = benchfonts::bigFont(glyphs);
  if (font.empty() || !TTHMOD::LOADFONT(font, 0)) {
    state.SkipWithError("could not generate or open the font (/usr/bin/python3 with fontTools)");
    return false;
  }
  ZELK3::DOFOPEN(true);
  ZELK3::GGG = 2;
  ZELK3::GETGLYPH(2);
  opened = glyphs;
  return true;
}

void BM_CommandMarksNoChange(benchmark::State& state) {
  const int glyphs = int(state.range(0));
  if (!openBig(state, glyphs)) return;
  for (auto _ : state) {
    const ZELK3::TCOMMAND command;
  }
  state.SetComplexityN(glyphs);
}
BENCHMARK(BM_CommandMarksNoChange)->Arg(1000)->Arg(15000)->Arg(60000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_CommandMarksGlyphStored(benchmark::State& state) {
  const int glyphs = int(state.range(0));
  if (!openBig(state, glyphs)) return;
  int dx = 1;
  for (auto _ : state) {
    const ZELK3::TCOMMAND command;
    NODESUNIT::NODES.Points[1].x = int16_t(NODESUNIT::NODES.Points[1].x + dx);
    dx = -dx;
    NODESUNIT::NODES.Changed = 1;
    ZELK3::SAVEGLYPH(ZELK3::GGG);
  }
  state.SetComplexityN(glyphs);
}
BENCHMARK(BM_CommandMarksGlyphStored)->Arg(1000)->Arg(15000)->Arg(60000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
