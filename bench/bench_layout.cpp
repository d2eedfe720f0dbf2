// Compiling the feature files of a 60,000-glyph font: 150 left and 150 right kerning classes of
// two glyphs each, 40,000 glyph pair rules in ten lookups of 4,000 and 22,500 class pair rules
// (every left class with every right class).
//
// BM_LayoutCompileBigKern/{compile,compile_and_write}: the same feature text on both sides.
//   Zelk compiles bigkern_text.feax through its feature-file compiler as a save does: the group
//   pass (the class definitions), the compile and the link step of GSUB and GPOS; with _and_write
//   also the table writers (the GSUB and GPOS images with every subtable).
//   fontTools feaLib (bench/fealib_compile.py, run once before the first iteration, best of three)
//   parses bigkern.fea and builds it: the same classes and the same rules in the same twenty
//   lookups (ten of 4,000 glyph pairs, ten of 2,250 class pairs, fifteen left classes each),
//   written in feaLib's syntax: named "lookup" blocks where the .feax ends a lookup with "}".
//   Counters, milliseconds: fealib_parse_ms (parsing), fealib_build_ms (that plus Builder.build,
//   the GPOS objects) and fealib_compile_ms (that plus compiling GPOS to binary). "ratio" is
//   fealib_build_ms (with the writers: fealib_compile_ms) over this benchmark's wall time per
//   iteration (both wall clock).
//
// BM_LayoutCompileBigKernFromMemory/{compile,compile_and_write}: Zelk alone, no peer. The same
//   glyph pair rules, with the class kerning taken from the kerning pairs in memory ("include
//   (features.classkerning)" in bigkern.feax, the classes marked "# KERN_CLASS"), as a font
//   whose class kerning was made in the kerning window saves it: nothing of the 22,500 class
//   pairs is parsed.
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
constexpr int CLASSBLOCK = 15;  // left classes per lookup of class pairs

std::string glyphName(int g) {
  char b[16];
  std::snprintf(b, sizeof b, "gl%05d", g);
  return g == 0 ? ".notdef" : b;
}
int leftLeader(int i) { return 10 + 2 * i; }
int rightLeader(int j) { return 1000 + 2 * j; }
int kernValue(int i, int j) { return -((i * 7 + j * 3) % 90) - 1; }

// Writes into dir/opentype bigkern.feax (class kerning from memory) and bigkern_text.feax (class
// pair rules), and dir/bigkern.fea, the text of the second in feaLib's syntax; fills the font
// model.
void prepare(const std::filesystem::path& dir) {
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::NUMGLYPHS = GLYPHS;
  for (int g = 0; g < GLYPHS; ++g) ZELK3H::OTPSW().setName(g, glyphName(g));
  ZELK3H::TRANSPATH = dir.string();
  std::filesystem::create_directories(dir / "opentype");

  std::ostringstream feax, text, fea;
  fea << "languagesystem DFLT dflt;\n";
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < CLASSES; ++i) {
      const int lead = side == 0 ? leftLeader(i) : rightLeader(i);
      char name[8];
      std::snprintf(name, sizeof name, "%c%d", side == 0 ? 'L' : 'R', i + 1);
      feax << "@" << name << " = [\n# KERN_CLASS\n" << glyphName(lead) << " " << glyphName(lead + 1) << "\n];\n";
      text << "@" << name << " = [" << glyphName(lead) << " " << glyphName(lead + 1) << "];\n";
      fea << "@" << name << " = [" << glyphName(lead) << " " << glyphName(lead + 1) << "];\n";
    }
  feax << "languagesystem DFLT dflt;\nfeature kern {\n";
  text << "languagesystem DFLT dflt;\nfeature kern {\n";
  fea << "feature kern {\n";
  for (int p = 0; p < PAIRS; ++p) {
    if (p % BLOCK == 0) {
      if (p > 0) feax << "}\n", text << "}\n", fea << "} pairs" << p / BLOCK << ";\n";
      fea << "lookup pairs" << p / BLOCK + 1 << " {\n";
    }
    const std::string rule =
        "pos " + glyphName(2000 + p / 200) + " " + glyphName(3000 + p % 200) + " " + std::to_string(-(p % 97) - 1) + ";\n";
    feax << rule;
    text << rule;
    fea << rule;
  }
  feax << "}\ninclude (features.classkerning);\n} kern;\n";
  fea << "} pairs" << PAIRS / BLOCK << ";\n";
  TTHMOD::KERNCLEAR();
  uint32_t n = 0;
  for (int i = 0; i < CLASSES; ++i) {
    if (i % CLASSBLOCK == 0) {
      if (i > 0) fea << "} classes" << i / CLASSBLOCK << ";\n";
      text << "}\n";
      fea << "lookup classes" << i / CLASSBLOCK + 1 << " {\n";
    }
    for (int j = 0; j < CLASSES; ++j) {
      KERNST::KERNDATAW()[++n].set({uint16_t(leftLeader(i)), uint16_t(rightLeader(j)), int16_t(kernValue(i, j))});
      const std::string rule =
          "pos @L" + std::to_string(i + 1) + " @R" + std::to_string(j + 1) + " " + std::to_string(kernValue(i, j)) + ";\n";
      text << rule;
      fea << rule;
    }
  }
  KERNST::NUMKERNS = uint16_t(n);
  text << "} kern;\n";
  fea << "} classes" << CLASSES / CLASSBLOCK << ";\n} kern;\n";
  std::ofstream(dir / "opentype" / "bigkern.feax") << feax.str();
  std::ofstream(dir / "opentype" / "bigkern_text.feax") << text.str();
  std::ofstream(dir / "bigkern.fea") << fea.str();
  ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
  ZELK3H::OTRECORD.COUNT = 1;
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

// One compile of the selected file as a save runs it; false with the compiler's text when its
// result is not the one expected.
bool compileOnce(bool fromMemory, bool write, const int32_t internalGroups) {
  GROUPS::NUMINTERNALGROUPS = internalGroups;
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
  const int lookups = fromMemory ? PAIRS / BLOCK + 1 : PAIRS / BLOCK + CLASSES / CLASSBLOCK;
  return errors == 0 && KERNST::NUMCLASSKERNS == (fromMemory ? CLASSES * CLASSES : 0) &&
         OTDRES::TYPELOOKUP[2].count() == lookups;
}

void compileBigKern(benchmark::State& state, bool fromMemory, bool write) {
  const std::filesystem::path dir = zelk::privateTempDir() / "bench_layout";
  prepare(dir);
  ZELK3H::OTRECORD.setName(1, fromMemory ? "bigkern" : "bigkern_text");
  double fealib[3] = {0, 0, 0};
  const bool peer = !fromMemory && timeFeaLib(dir / "bigkern.fea", fealib);
  const int32_t internal = GROUPS::NUMGROUPS;
  for (auto _ : state) {
    if (!compileOnce(fromMemory, write, internal)) {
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

void BM_LayoutCompileBigKern(benchmark::State& state, bool write) { compileBigKern(state, false, write); }
void BM_LayoutCompileBigKernFromMemory(benchmark::State& state, bool write) { compileBigKern(state, true, write); }

BENCHMARK_CAPTURE(BM_LayoutCompileBigKern, compile, false)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_LayoutCompileBigKern, compile_and_write, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LayoutCompileBigKernFromMemory, compile, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LayoutCompileBigKernFromMemory, compile_and_write, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace
