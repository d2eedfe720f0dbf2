// Opening and saving CFF (.otf) fonts without an edit: this program's headless round trip
// (zelk_roundtrip IN OUT) against fontTools' plain TTFont(IN).save(OUT) (bench/roundtrip_peer.py).
// Every round runs each tool once, a process of its own measured by the system, the one going
// first taking turns from round to round. The fonts:
//   HanaMinA (fonts-hanazono, 52,008 glyphs) saved as .otf by this program, and cuts of 1,000,
//   10,000 and 50,000 of its glyphs spread evenly over it (the same mix of glyphs in each) made
//   by fontTools' subsetter (bench/cff_subset.py), all made once per run in the private
//   temporary folder (the 50,000-glyph cut takes about a minute): "us_per_glyph" stays flat
//   from 1,000 to 50,000 glyphs when no cost grows with the font;
//   FreeSerif.otf (fonts-freefont-otf, 10,500 glyphs).
// A font that is not installed skips its rows. Counters: "zelk_ms" and "fonttools_ms" (processor
// time, user and system, mean per round), "x_faster" (fontTools' processor time over this
// program's), "x_faster_wall" (the same for the time from start to end), "us_per_glyph" (this
// program's processor time per glyph; "us_per_glyph_user" its user part alone, without the
// system's time for fresh pages and file writes, which varies with the machine's memory),
// "peak_MB" (this program's peak resident size). On HanaMinA and FreeSerif, FontForge's open and
// generate (fontforge.open(IN).generate(OUT)) takes its turn in the same rounds: "fontforge_ms",
// "x_faster_fontforge" and "x_faster_fontforge_wall" as for fontTools.
// BM_CffRoundTripHanaSubsetInProcess opens and saves the same cuts inside the benchmark's own
// process ("us_per_glyph" only): what the program's work per glyph is, apart from the start and
// end of a process.
// ZELK_ROUNDTRIP names another zelk_roundtrip to time (an older build, say) in place of this one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/seams.h"
#include "bench_child.h"
#include "bench_program.h"

namespace {

namespace fs = std::filesystem;

const std::string kHanaMinA = "/usr/share/fonts/truetype/hanazono/HanaMinA.ttf";
const std::string kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const std::string kPeer = ZELK_SOURCE_DIR "/bench/roundtrip_peer.py";
const std::string kSubset = ZELK_SOURCE_DIR "/bench/cff_subset.py";
const std::string kPython = "/usr/bin/python3";

std::string tool() {
  const char* other = std::getenv("ZELK_ROUNDTRIP");
  return other && *other ? other : ZELK_TOOL_DIR "/zelk_roundtrip";
}

// The font made once per run under key by the command that writes it where its argument "OUT"
// says; empty when that failed.
const std::string& madeFont(const std::string& key, std::vector<std::string> command) {
  static std::map<std::string, std::string> made;
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  const std::string path = (zelk::privateTempDir() / ("bench-cff-" + key + ".otf")).string();
  for (std::string& arg : command)
    if (arg == "OUT") arg = path;
  const bool ok = benchchild::run(command).cpu >= 0 && fs::exists(path);
  return made[key] = ok ? path : std::string();
}

// HanaMinA saved as .otf by this program's round trip.
const std::string& hanaOtf() {
  if (!fs::exists(kHanaMinA)) {
    static const std::string none;
    return none;
  }
  return madeFont("hana", {ZELK_TOOL_DIR "/zelk_roundtrip", kHanaMinA, "OUT"});
}

// `glyphs` glyphs spread evenly over hanaOtf().
const std::string& hanaSubset(int glyphs) {
  const std::string& whole = hanaOtf();
  if (whole.empty()) return whole;
  return madeFont("hana-" + std::to_string(glyphs), {kPython, kSubset, whole, "OUT", std::to_string(glyphs)});
}

// The glyph count of the font's maxp table; 0 when it cannot be read.
int glyphCount(const std::string& font) {
  std::ifstream in(font, std::ios::binary);
  auto number = [&in](std::streamoff at, int bytes) {
    unsigned char b[4] = {};
    in.seekg(at);
    in.read(reinterpret_cast<char*>(b), bytes);
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v = v << 8 | b[k];
    return in ? v : 0;
  };
  const uint32_t tables = number(4, 2);
  for (uint32_t k = 0; k < tables; ++k) {
    const std::streamoff record = 12 + 16 * std::streamoff(k);
    if (number(record, 4) == 0x6D617870)  // 'maxp'
      return int(number(std::streamoff(number(record + 8, 4)) + 4, 2));
  }
  return 0;
}

void skipWithout(benchmark::State& state, const std::string& what) {
  state.SkipWithError(("no " + what + " (or it could not be made)").c_str());
}

// This program against fontTools (and, with fontForge set, FontForge) on font, each round running
// every tool once, the one going first taking turns from round to round.
void againstPeers(benchmark::State& state, const std::string& font, const std::string& key, bool fontForge) {
  if (font.empty() || !fs::exists(font)) return skipWithout(state, key);
  const std::string out = zelk::privateTempFile("bench-cff-out-" + key).string() + ".otf";
  struct Side {
    const char* name;
    std::vector<std::string> command;
    double cpu = 0, system = 0, wall = 0, peak = 0;
  };
  std::vector<Side> sides = {{"zelk_roundtrip", {tool(), font, out}},
                             {"fontTools", {kPython, kPeer, "fonttools", font, out}}};
  if (fontForge) sides.push_back({"FontForge", {kPython, kPeer, "fontforge", font, out}});
  size_t round = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < sides.size(); ++k) {
      Side& side = sides[(round + k) % sides.size()];
      const benchchild::Usage u = benchchild::run(side.command);
      if (u.cpu < 0) {
        state.SkipWithError((std::string(side.name) + " failed").c_str());
        fs::remove(out);
        return;
      }
      if (&side == &sides[0]) state.SetIterationTime(u.cpu);
      side.cpu += u.cpu;
      side.system += u.system;
      side.wall += u.wall;
      side.peak = std::max(side.peak, u.peakMB);
    }
    ++round;
  }
  fs::remove(out);
  const double rounds = double(state.iterations());
  const int glyphs = glyphCount(font);
  const Side& z = sides[0];
  state.counters["zelk_ms"] = 1000 * z.cpu / rounds;
  state.counters["fonttools_ms"] = 1000 * sides[1].cpu / rounds;
  state.counters["x_faster"] = z.cpu > 0 ? sides[1].cpu / z.cpu : 0;
  state.counters["x_faster_wall"] = z.wall > 0 ? sides[1].wall / z.wall : 0;
  if (fontForge) {
    state.counters["fontforge_ms"] = 1000 * sides[2].cpu / rounds;
    state.counters["x_faster_fontforge"] = z.cpu > 0 ? sides[2].cpu / z.cpu : 0;
    state.counters["x_faster_fontforge_wall"] = z.wall > 0 ? sides[2].wall / z.wall : 0;
  }
  state.counters["glyphs"] = glyphs;
  if (glyphs > 0) {
    state.counters["us_per_glyph"] = 1e6 * z.cpu / rounds / glyphs;
    state.counters["us_per_glyph_user"] = 1e6 * (z.cpu - z.system) / rounds / glyphs;
  }
  state.counters["peak_MB"] = z.peak;
}

void BM_CffRoundTripHanaSubset(benchmark::State& s) {
  const int glyphs = int(s.range(0));
  againstPeers(s, hanaSubset(glyphs), "hana-" + std::to_string(glyphs), false);
}
void BM_CffRoundTripHanaMinA(benchmark::State& s) { againstPeers(s, hanaOtf(), "hana", true); }
void BM_CffRoundTripFreeSerif(benchmark::State& s) { againstPeers(s, kFreeSerif, "freeserif", true); }

// The cuts opened and saved inside this process, round after round: the program's own work per
// glyph ("us_per_glyph", processor time), without the start and end of a process that each run
// of the rows above carries.
void BM_CffRoundTripHanaSubsetInProcess(benchmark::State& state) {
  const int cut = int(state.range(0));
  const std::string& font = hanaSubset(cut);
  if (font.empty()) return skipWithout(state, "hana-" + std::to_string(cut));
  benchprogram::init();
  const std::string out = zelk::privateTempFile("bench-cff-inprocess").string() + ".otf";
  const std::clock_t started = std::clock();
  for (auto _ : state) {
    TTHMOD::OUTPUTTYPE = 1;
    if (!TTHMOD::LOADFONT(font, 0) || TTHMOD::SAVEFONT(0, 0, out, false, false) != TTHMOD::TSAVERESULT::WRITTEN) {
      state.SkipWithError("round trip failed");
      break;
    }
  }
  const double cpu = double(std::clock() - started) / CLOCKS_PER_SEC;
  fs::remove(out);
  const int glyphs = glyphCount(font);
  state.counters["glyphs"] = glyphs;
  if (glyphs > 0 && state.iterations() > 0) state.counters["us_per_glyph"] = 1e6 * cpu / double(state.iterations()) / glyphs;
}

BENCHMARK(BM_CffRoundTripHanaSubset)->Arg(1000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CffRoundTripHanaSubset)->Arg(10000)->Iterations(6)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CffRoundTripHanaSubset)->Arg(50000)->Iterations(4)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CffRoundTripHanaSubsetInProcess)->Arg(1000)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CffRoundTripHanaSubsetInProcess)->Arg(10000)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CffRoundTripHanaSubsetInProcess)->Arg(50000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CffRoundTripHanaMinA)->Iterations(4)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CffRoundTripFreeSerif)->Iterations(6)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
