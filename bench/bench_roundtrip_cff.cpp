// Opening and saving CFF (.otf) fonts without an edit: this program's headless round trip
// (zelk_roundtrip IN OUT) against fontTools' plain TTFont(IN).save(OUT) (bench/roundtrip_peer.py).
// Every round runs both, each a process of its own measured by the system, the one going first
// taking turns from round to round. The fonts:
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
// "peak_MB" (this program's peak resident size). FontForge's open and generate, slow, has rows
// of its own of one round ("x_faster" over this program's last mean on the same font).
// ZELK_ROUNDTRIP names another zelk_roundtrip to time (an older build, say) in place of this one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "model/seams.h"
#include "bench_child.h"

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

std::map<std::string, double>& zelkSeconds() {
  static std::map<std::string, double> m;
  return m;
}

void skipWithout(benchmark::State& state, const std::string& what) {
  state.SkipWithError(("no " + what + " (or it could not be made)").c_str());
}

// This program against fontTools on font, the rounds alternating which of the two goes first.
void againstFontTools(benchmark::State& state, const std::string& font, const std::string& key) {
  if (font.empty() || !fs::exists(font)) return skipWithout(state, key);
  const std::string out = zelk::privateTempFile("bench-cff-out-" + key).string() + ".otf";
  const std::vector<std::string> zelk = {tool(), font, out};
  const std::vector<std::string> peer = {kPython, kPeer, "fonttools", font, out};
  double zelkCpu = 0, zelkSystem = 0, zelkWall = 0, peerCpu = 0, peerWall = 0, peak = 0;
  int round = 0;
  for (auto _ : state) {
    benchchild::Usage z, p;
    if (round++ % 2 == 0) {
      z = benchchild::run(zelk);
      p = benchchild::run(peer);
    } else {
      p = benchchild::run(peer);
      z = benchchild::run(zelk);
    }
    if (z.cpu < 0 || p.cpu < 0) {
      state.SkipWithError(z.cpu < 0 ? "zelk_roundtrip failed" : "fontTools failed");
      fs::remove(out);
      return;
    }
    state.SetIterationTime(z.cpu);
    zelkCpu += z.cpu;
    zelkSystem += z.system;
    zelkWall += z.wall;
    peerCpu += p.cpu;
    peerWall += p.wall;
    peak = std::max(peak, z.peakMB);
  }
  fs::remove(out);
  const double rounds = double(state.iterations());
  const int glyphs = glyphCount(font);
  zelkSeconds()[key] = zelkCpu / rounds;
  state.counters["zelk_ms"] = 1000 * zelkCpu / rounds;
  state.counters["fonttools_ms"] = 1000 * peerCpu / rounds;
  state.counters["x_faster"] = zelkCpu > 0 ? peerCpu / zelkCpu : 0;
  state.counters["x_faster_wall"] = zelkWall > 0 ? peerWall / zelkWall : 0;
  state.counters["glyphs"] = glyphs;
  if (glyphs > 0) {
    state.counters["us_per_glyph"] = 1e6 * zelkCpu / rounds / glyphs;
    state.counters["us_per_glyph_user"] = 1e6 * (zelkCpu - zelkSystem) / rounds / glyphs;
  }
  state.counters["peak_MB"] = peak;
}

void againstFontForge(benchmark::State& state, const std::string& font, const std::string& key) {
  if (font.empty() || !fs::exists(font)) return skipWithout(state, key);
  const std::string out = zelk::privateTempFile("bench-cff-ff-" + key).string() + ".otf";
  double total = 0;
  for (auto _ : state) {
    const benchchild::Usage u = benchchild::run({kPython, kPeer, "fontforge", font, out});
    if (u.cpu < 0) {
      state.SkipWithError("FontForge failed");
      fs::remove(out);
      return;
    }
    state.SetIterationTime(u.cpu);
    total += u.cpu;
  }
  fs::remove(out);
  const double mean = total / double(state.iterations());
  if (zelkSeconds().count(key) && zelkSeconds()[key] > 0) state.counters["x_faster"] = mean / zelkSeconds()[key];
}

void BM_CffRoundTripHanaSubset(benchmark::State& s) {
  const int glyphs = int(s.range(0));
  againstFontTools(s, hanaSubset(glyphs), "hana-" + std::to_string(glyphs));
}
void BM_CffRoundTripHanaMinA(benchmark::State& s) { againstFontTools(s, hanaOtf(), "hana"); }
void BM_CffRoundTripHanaMinAFontForge(benchmark::State& s) { againstFontForge(s, hanaOtf(), "hana"); }
void BM_CffRoundTripFreeSerif(benchmark::State& s) { againstFontTools(s, kFreeSerif, "freeserif"); }
void BM_CffRoundTripFreeSerifFontForge(benchmark::State& s) { againstFontForge(s, kFreeSerif, "freeserif"); }

BENCHMARK(BM_CffRoundTripHanaSubset)->Arg(1000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CffRoundTripHanaSubset)->Arg(10000)->Iterations(6)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CffRoundTripHanaSubset)->Arg(50000)->Iterations(4)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CffRoundTripHanaMinA)->Iterations(4)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CffRoundTripHanaMinAFontForge)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CffRoundTripFreeSerif)->Iterations(6)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CffRoundTripFreeSerifFontForge)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
