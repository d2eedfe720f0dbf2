// Compiling the feature files of a 60,000-glyph font: 40,000 glyph pair rules in ten pair
// lookups, and class kerning between 150 left and 150 right kerning classes of two glyphs each
// (22,500 kerning pairs on the class leaders, included with "include (features.classkerning)").
// One iteration runs what a save runs before writing: the group pass, the compile and the link
// step of both tables (the class kerning records included). The second benchmark adds the table
// writers (the GSUB and GPOS images with every subtable), as a save does.
//
// The peer is fontTools feaLib on the equivalent .fea: the same 150 + 150 classes, the same
// 40,000 glyph pairs in ten named lookups and 22,500 explicit class pair rules. It runs once,
// before the first iteration, through bench/fealib_compile.py and is reported as counters
// (best of three, milliseconds): fealib_parse_ms, fealib_build_ms (parse + Builder.build, the
// GPOS objects) and fealib_compile_ms (that plus compiling GPOS to binary). "ratio" is
// fealib_build_ms (with the writers: fealib_compile_ms) divided by this benchmark's wall time per
// iteration (both wall clock).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "layout/otmod_driver.h"
#include "layout/otmod_state.h"
#include "layout/otmod_tables.h"
#include "layout/tthmod_otlink.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

extern char** environ;

namespace {

constexpr int GLYPHS = 60000;
constexpr int CLASSES = 150;
constexpr int PAIRS = 40000;
constexpr int BLOCK = 4000;

std::string glyphName(int g) {
  char b[16];
  std::snprintf(b, sizeof b, "gl%05d", g);
  return g == 0 ? ".notdef" : b;
}
int leftLeader(int i) { return 10 + 2 * i; }
int rightLeader(int j) { return 1000 + 2 * j; }
int kernValue(int i, int j) { return -((i * 7 + j * 3) % 90) - 1; }

// Writes the .feax into dir/opentype and the equivalent .fea; fills the font model.
void prepare(const std::filesystem::path& dir) {
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::NUMGLYPHS = GLYPHS;
  for (int g = 0; g < GLYPHS; ++g) ZELK3H::OTPS().setName(g, glyphName(g));
  ZELK3H::TRANSPATH = dir.string();
  std::filesystem::create_directories(dir / "opentype");

  std::ostringstream feax, fea, groups, classRules;
  fea << "languagesystem DFLT dflt;\n";
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < CLASSES; ++i) {
      const int lead = side == 0 ? leftLeader(i) : rightLeader(i);
      char name[8];
      std::snprintf(name, sizeof name, "%c%d", side == 0 ? 'L' : 'R', i + 1);
      feax << "@" << name << " = [\n# KERN_CLASS\n" << glyphName(lead) << " " << glyphName(lead + 1) << "\n];\n";
      fea << "@" << name << " = [" << glyphName(lead) << " " << glyphName(lead + 1) << "];\n";
    }
  feax << "languagesystem DFLT dflt;\nfeature kern {\n";
  fea << "feature kern {\n";
  for (int p = 0; p < PAIRS; ++p) {
    if (p % BLOCK == 0) {
      if (p > 0) feax << "}\n", fea << "} pairs" << p / BLOCK << ";\n";
      fea << "lookup pairs" << p / BLOCK + 1 << " {\n";
    }
    const std::string rule =
        "pos " + glyphName(2000 + p / 200) + " " + glyphName(3000 + p % 200) + " " + std::to_string(-(p % 97) - 1) + ";\n";
    feax << rule;
    fea << rule;
  }
  feax << "}\ninclude (features.classkerning);\n} kern;\n";
  fea << "} pairs" << PAIRS / BLOCK << ";\nlookup classes {\n";
  TTHMOD::KERNCLEAR();
  uint32_t n = 0;
  for (int i = 0; i < CLASSES; ++i)
    for (int j = 0; j < CLASSES; ++j) {
      KERNST::KERNDATA[++n].set({uint16_t(leftLeader(i)), uint16_t(rightLeader(j)), int16_t(kernValue(i, j))});
      fea << "pos @L" << i + 1 << " @R" << j + 1 << " " << kernValue(i, j) << ";\n";
    }
  KERNST::NUMKERNS = uint16_t(n);
  fea << "} classes;\n} kern;\n";
  std::ofstream(dir / "opentype" / "bigkern.feax") << feax.str();
  std::ofstream(dir / "bigkern.fea") << fea.str();
  ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
  ZELK3H::OTRECORD.COUNT = 1;
  ZELK3H::OTRECORD.setName(1, "bigkern");
}

// Runs the feaLib timing script; its three times in milliseconds, or false.
bool timeFeaLib(const std::filesystem::path& fea, double out[3]) {
  const std::string python = "/usr/bin/python3", script = ZELK_SOURCE_DIR "/bench/fealib_compile.py";
  const std::filesystem::path result = fea.parent_path() / "fealib.txt";
  const std::string cmd = python + " '" + script + "' '" + fea.string() + "' " + std::to_string(GLYPHS) + " > '" +
                          result.string() + "'";
  const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::ifstream in(result);
  for (int k = 0; k < 3; ++k)
    if (!(in >> out[k])) return false;
  for (int k = 0; k < 3; ++k) out[k] *= 1000.0;
  return true;
}

void BM_LayoutCompileBigKern(benchmark::State& state, bool write) {
  const std::filesystem::path dir = zelk::privateTempDir() / "bench_layout";
  prepare(dir);
  double fealib[3] = {0, 0, 0};
  const bool peer = timeFeaLib(dir / "bigkern.fea", fealib);
  const int32_t internal = GROUPS::NUMGROUPS;
  for (auto _ : state) {
    GROUPS::NUMINTERNALGROUPS = internal;
    KERNST::KERNCLASSFLAG.fill(0);
    KERNST::NUMCLASSKERNS = 0;
    GROUPS::GROUP_CLEARGLYPHS();
    int32_t errors = OTMOD::CREATEOT_CLASSES(GLYPHS);
    errors += OTMOD::CREATEOT_1(GLYPHS);
    errors += TTHMOD::CREATEOT_2(1) | TTHMOD::CREATEOT_2(2);
    if (write) {
      errors += OTMOD::BUILDOTTABLE(1) ? 1 : 0;
      errors += OTMOD::BUILDOTTABLE(2) ? 1 : 0;
      benchmark::DoNotOptimize(OTMOD::OTIMAGE[2].data());
    }
    GROUPS::GROUP_CLEAREXTERNALGROUPS();
    if (errors != 0 || KERNST::NUMCLASSKERNS != CLASSES * CLASSES || OTDRES::TYPELOOKUP[2].count() != PAIRS / BLOCK + 1) {
      state.SkipWithError(("unexpected compile result: " + OTMOD::OTERROR.substr(0, 200)).c_str());
      break;
    }
  }
  if (peer) {
    state.counters["fealib_parse_ms"] = fealib[0];
    state.counters["fealib_build_ms"] = fealib[1];
    state.counters["fealib_compile_ms"] = fealib[2];
    state.counters["ratio"] = benchmark::Counter(fealib[write ? 2 : 1] / 1000.0 * double(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_LayoutCompileBigKern, compile, false)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_LayoutCompileBigKern, compile_and_write, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace
