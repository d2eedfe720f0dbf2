// Opening and saving a font without an edit, each tool a process of its own started afresh and
// measured by the system (processor time, user and system; wall time from its start to its end;
// peak resident size):
//   zelk_roundtrip IN OUT                     this program's headless round trip (its save ends
//                                             with fsync: the file is on disk when it reports it
//                                             written; the peers do not wait for the disk)
//   fontTools  TTFont(IN).save(OUT)            (bench/roundtrip_peer.py)
//   FontForge  fontforge.open(IN).generate(OUT)
// Both peers count the start of the Python interpreter and the import of their library, as this
// program's row counts its own start.
// The tools take turns round by round (this program, fontTools, FontForge, then again), so that a
// change in the machine's load over the run falls on all of them alike. One row per font, on
// DejaVu Sans (tests/fonts, 6,253 glyphs, 0.7 MB), the same saved as .otf (every composite
// assembled into its CFF outline; no peer), and, when fonts-hanazono is installed, HanaMinB
// (about 60,000 glyphs, 30.7 MB). The row's time is this program's wall time (mean of the rounds);
// its counters, per tool (zelk, ft fontTools, ff FontForge): <tool>_cpu_ms and <tool>_wall_ms
// (means), <tool>_peak_MB (largest), and for each peer <peer>_x_cpu and <peer>_x_wall: the peer's
// time over this program's. A peer that does not run (python3-fontforge not installed) is left out.
// One more row on HanaMinB takes turns with a plain copy of the file (cp IN OUT), the floor any
// open-and-save stands on: over 9 rounds, medians of each one's processor time (<tool>_cpu_ms,
// of it <tool>_user_ms and <tool>_sys_ms) and wall time, and zelk_x_cp_cpu and zelk_x_cp_wall,
// this program's median over the copy's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_child.h"
#include "model/seams.h"

namespace {

namespace fs = std::filesystem;

const std::string kDejaVu = std::string(ZELK_FONTS_DIR) + "/DejaVuSans.ttf";
const std::string kHanaMinB = "/usr/share/fonts/truetype/hanazono/HanaMinB.ttf";
const std::string kTool = ZELK_TOOL_DIR "/zelk_roundtrip";
const std::string kPeer = ZELK_SOURCE_DIR "/bench/roundtrip_peer.py";
struct Tool {
  std::string key;  // counter prefix
  std::vector<std::string> command;
  double cpu = 0, wall = 0, peak = 0;
  int runs = 0;
  bool failed = false;
};

// Rounds of the tools in turn on one font; the first tool is this program, which must run.
// Returns this program's mean processor time (0 when it did not run).
double alternate(benchmark::State& state, const std::string& font, const std::string& ext, std::vector<Tool> tools) {
  if (!fs::exists(font)) {
    state.SkipWithError(("no " + font).c_str());
    return 0;
  }
  const std::string out = zelk::privateTempFile("bench-rt-out").string() + ext;
  for (auto _ : state) {
    for (Tool& t : tools) {
      if (t.failed) continue;
      std::vector<std::string> args = t.command;
      args.push_back(font);
      args.push_back(out);
      const benchchild::Usage u = benchchild::run(args);
      if (u.cpu < 0) {
        t.failed = true;
        continue;
      }
      t.cpu += u.cpu;
      t.wall += u.wall;
      t.peak = std::max(t.peak, u.peakMB);
      ++t.runs;
      if (&t == &tools.front()) state.SetIterationTime(u.wall);
    }
    if (tools.front().failed) {
      state.SkipWithError((kTool + " failed").c_str());
      break;
    }
  }
  fs::remove(out);
  const Tool& zelk = tools.front();
  if (zelk.runs == 0) return 0;
  const double zcpu = zelk.cpu / zelk.runs, zwall = zelk.wall / zelk.runs;
  for (const Tool& t : tools) {
    if (t.runs == 0) continue;
    const double cpu = t.cpu / t.runs, wall = t.wall / t.runs;
    state.counters[t.key + "_cpu_ms"] = cpu * 1000.0;
    state.counters[t.key + "_wall_ms"] = wall * 1000.0;
    state.counters[t.key + "_peak_MB"] = t.peak;
    if (&t != &zelk) {
      if (zcpu > 0) state.counters[t.key + "_x_cpu"] = cpu / zcpu;
      if (zwall > 0) state.counters[t.key + "_x_wall"] = wall / zwall;
    }
  }
  return zcpu;
}

std::vector<Tool> withPeers() {
  return {{"zelk", {kTool}},
          {"ft", {"/usr/bin/python3", kPeer, "fonttools"}},
          {"ff", {"/usr/bin/python3", kPeer, "fontforge"}}};
}

double dejavuTtfCpu = 0;
void BM_RoundTripPeersDejaVu(benchmark::State& s) { dejavuTtfCpu = alternate(s, kDejaVu, ".ttf", withPeers()); }
// "x_of_ttf": the processor time of the .otf save over the .ttf save's in the row above
void BM_RoundTripPeersDejaVuToOtf(benchmark::State& s) {
  const double cpu = alternate(s, kDejaVu, ".otf", {{"zelk", {kTool}}});
  if (cpu > 0 && dejavuTtfCpu > 0) s.counters["x_of_ttf"] = cpu / dejavuTtfCpu;
}
void BM_RoundTripPeersHanaMinB(benchmark::State& s) { alternate(s, kHanaMinB, ".ttf", withPeers()); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// HanaMinB saved by this program and copied by cp, in turns.
void BM_RoundTripPeersHanaMinBCopy(benchmark::State& state) {
  if (!fs::exists(kHanaMinB)) {
    state.SkipWithError(("no " + kHanaMinB).c_str());
    return;
  }
  const std::string out = zelk::privateTempFile("bench-rt-out").string() + ".ttf";
  struct Runs {
    const char* key;
    std::vector<std::string> command;
    std::vector<double> cpu, user, sys, wall;
  } tools[] = {{"zelk", {kTool, kHanaMinB, out}, {}, {}, {}, {}}, {"cp", {"/bin/cp", kHanaMinB, out}, {}, {}, {}, {}}};
  for (auto _ : state) {
    for (Runs& t : tools) {
      fs::remove(out);  // each writes a new file, as the first save of a font does
      const benchchild::Usage u = benchchild::run(t.command);
      if (u.cpu < 0) {
        state.SkipWithError((t.command.front() + " failed").c_str());
        fs::remove(out);
        return;
      }
      t.cpu.push_back(u.cpu);
      t.user.push_back(u.cpu - u.system);
      t.sys.push_back(u.system);
      t.wall.push_back(u.wall);
      if (&t == &tools[0]) state.SetIterationTime(u.wall);
    }
  }
  fs::remove(out);
  for (const Runs& t : tools) {
    const std::string k = t.key;
    state.counters[k + "_cpu_ms"] = median(t.cpu) * 1000.0;
    state.counters[k + "_user_ms"] = median(t.user) * 1000.0;
    state.counters[k + "_sys_ms"] = median(t.sys) * 1000.0;
    state.counters[k + "_wall_ms"] = median(t.wall) * 1000.0;
  }
  if (median(tools[1].cpu) > 0) state.counters["zelk_x_cp_cpu"] = median(tools[0].cpu) / median(tools[1].cpu);
  if (median(tools[1].wall) > 0) state.counters["zelk_x_cp_wall"] = median(tools[0].wall) / median(tools[1].wall);
}

BENCHMARK(BM_RoundTripPeersDejaVu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_RoundTripPeersDejaVuToOtf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_RoundTripPeersHanaMinB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_RoundTripPeersHanaMinBCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

}  // namespace
