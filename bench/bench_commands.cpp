// Whole-font commands of the main window on DejaVu Sans (6,253 glyphs, 2,607 composites), run
// through the menu handlers as the user starts them (questions answered Yes, the progress
// window shown off screen), each beside FontForge doing the same to the same font in the same
// run (bench/fontforge_commands.py: only the command is timed, not FontForge's start or open).
// Each command has two rows: this program alone (its wall time, for bench/user_wait.py), and
// this program and FontForge taking turns round by round, with wall and processor times of both
// and FontForge's over this program's ("x_faster" by wall, "x_faster_cpu" by processor time).
// With ZELK_COMMANDS_SAVE=DIR the font after each command is also saved (untimed) as
// DIR/<command>.otf and, without cubic outlines, DIR/<command>.ttf, so that two builds can be compared byte for byte.
// ZELK_COMMANDS_FONT=FILE runs the commands on another font, ZELK_COMMANDS_MOVE=TEXT makes TEXT the
// action of the "move" row (for such comparisons).
//
//   Delete glyphs, the last glyph       FontForge: removeGlyph of the last glyph
//   Convert to PS curves                layer "Fore" made cubic
//   Convert to TT curves (after PS)     layer "Fore" made quadratic (after cubic)
//   Action "removeoverlap", all glyphs  removeOverlap on every glyph
//   Action "move 10 0", all glyphs      translate every glyph by 10 units
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/diabase.h"
#include "app/thwindow.h"
#include "app/zelk3_batch.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_globals.h"
#include "app/zelkcross.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kDejaVu = std::string(ZELK_FONTS_DIR) + "/DejaVuSans.ttf";
// another font from ZELK_COMMANDS_FONT when it names one
std::string commandsFont() {
  const char* f = std::getenv("ZELK_COMMANDS_FONT");
  return f && *f ? std::string(f) : kDejaVu;
}
const std::string kFont = commandsFont();

uint32_t nextAnswer = WINDOWS2::IDYES;

fs::path workDir() {
  static const fs::path dir = [] {
    const fs::path d = zelk::privateTempFile("bench-commands");
    fs::create_directories(d / "data" / "actions");
    return d;
  }();
  return dir;
}

ZELK3::Thwindow& mainWindow() {
  static ZELK3::Thwindow* window = [] {
    static int argc = 1;
    static char name[] = "zelk_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QApplication::instance()) new QApplication(argc, argv);
    ZELKCROSS::PREPARE();
    WINDOWS2::SETMESSAGEBOXHOOK([](const std::string&, const std::string&, uint32_t) { return nextAnswer; });
    auto* w = new ZELK3::Thwindow();
    DIABASE::HWINDOW = w;
    ZELK3H::TRANSPATH = (workDir() / "data").string();
    return w;
  }();
  return *window;
}

// Opens a fresh copy of DejaVu Sans through the Open command, closing the font before without
// saving it. False when it did not open.
bool openFresh() {
  ZELK3::Thwindow& w = mainWindow();
  if (ZELK3::FOPEN) {
    nextAnswer = WINDOWS2::IDNO;
    ZELKMAIN::CloseClicked();
  }
  nextAnswer = WINDOWS2::IDYES;
  const fs::path copy = workDir() / fs::path(kFont).filename();
  fs::copy_file(kFont, copy, fs::copy_options::overwrite_existing);
  ZELK3::OPENDIALOG = [copy](ZELK3::TFILEDIALOG&) { return copy.string(); };
  w.DISPATCH("OpenClicked");
  return ZELK3::FOPEN && TTHMOD::NUMGLYPHS > (kFont == kDejaVu ? 6000 : 1);
}

// Presses OK in the next modal dialog once it shows.
void pressOkWhenModal(int tries = 2000) {
  QTimer::singleShot(1, [tries] {
    if (QWidget* d = QApplication::activeModalWidget()) {
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == "OK") {
          b->click();
          return;
        }
    } else if (tries > 0) {
      pressOkWhenModal(tries - 1);
    }
  });
}

void writeAction(const std::string& name, const std::string& text) {
  std::ofstream(workDir() / "data" / "actions" / (name + ".atn"), std::ios::binary) << text;
}

struct Timing {
  double wall = -1;  // seconds; < 0 when the font did not open (or the peer failed)
  double cpu = 0;    // seconds of processor time, user and system
};

double processCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// One command on a freshly opened font; prepare runs untimed before it.
Timing timeCommand(const std::function<void()>& prepare, const std::function<void()>& command) {
  if (!openFresh()) return {};
  if (prepare) prepare();
  const auto t0 = Clock::now();
  const double c0 = processCpu();
  command();
  return {std::chrono::duration<double>(Clock::now() - t0).count(), processCpu() - c0};
}

// Times one command on a freshly opened font; prepare runs untimed before it.
void runCommand(benchmark::State& state, const std::string& key, const std::function<void()>& prepare,
                const std::function<void()>& command) {
  for (auto _ : state) {
    const Timing t = timeCommand(prepare, command);
    if (t.wall < 0) {
      state.SkipWithError((kFont + " did not open").c_str());
      return;
    }
    state.SetIterationTime(t.wall);
  }
  state.counters["glyphs_after"] = TTHMOD::NUMGLYPHS;
  if (const char* dir = std::getenv("ZELK_COMMANDS_SAVE"); dir && *dir) {
    fs::create_directories(dir);
    for (const int otf : {0, 1}) {
      if (!otf && TTHMOD::CONTAINSPS()) continue;  // cubic outlines go only into a ".otf"
      TTHMOD::OUTPUTTYPE = otf;
      if (!ZELK3::SAVEFONTHERE((fs::path(dir) / (key + (otf ? ".otf" : ".ttf"))).string()))
        state.SkipWithError("the font could not be saved after the command");
    }
    TTHMOD::OUTPUTTYPE = 0;
  }
}

void runAction(const std::string& name) {
  auto& a = DIABASE::ACTIONDATA;
  a.LASTACTION = name;
  a.MODE = 0;
  a.FIRST = 0;
  a.LAST = TTHMOD::NUMGLYPHS - 1;
  ZELK3::DOGLOBAL(12, "Running " + name + "...");
}

// FontForge doing the same: its own timing of the command (wall and processor seconds, on
// standard output).
Timing fontForgeRun(const std::string& op) {
  const std::string cmd = "/usr/bin/python3 " ZELK_SOURCE_DIR "/bench/fontforge_commands.py " + op + " '" + kFont +
                          "' 2>/dev/null";
  Timing t;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    if (std::fscanf(p, "%lf %lf", &t.wall, &t.cpu) != 2) t.wall = -1;
    pclose(p);
  }
  return t;
}

// This program and FontForge on the same command, taking turns round by round (the one going
// first alternating), so that a change in the machine's load falls on both. The row's time is
// FontForge's wall time; counters: the mean wall and processor milliseconds of each side, and
// FontForge's over this program's ("x_faster" by wall time, "x_faster_cpu" by processor time).
void againstFontForge(benchmark::State& state, const std::string& op, const std::function<void()>& prepare,
                      const std::function<void()>& command) {
  Timing zelk{0, 0}, peer{0, 0};
  int round = 0;
  for (auto _ : state) {
    Timing z, f;
    if (round++ % 2 == 0) {
      z = timeCommand(prepare, command);
      f = fontForgeRun(op);
    } else {
      f = fontForgeRun(op);
      z = timeCommand(prepare, command);
    }
    if (z.wall < 0 || f.wall < 0) {
      state.SkipWithError(z.wall < 0 ? (kFont + " did not open").c_str()
                                     : "fontforge_commands.py failed (python3-fontforge installed?)");
      return;
    }
    state.SetIterationTime(f.wall);
    zelk.wall += z.wall;
    zelk.cpu += z.cpu;
    peer.wall += f.wall;
    peer.cpu += f.cpu;
  }
  const double n = double(state.iterations());
  state.counters["zelk_ms"] = 1000 * zelk.wall / n;
  state.counters["zelk_cpu_ms"] = 1000 * zelk.cpu / n;
  state.counters["fontforge_ms"] = 1000 * peer.wall / n;
  state.counters["fontforge_cpu_ms"] = 1000 * peer.cpu / n;
  if (zelk.wall > 0) state.counters["x_faster"] = peer.wall / zelk.wall;
  if (zelk.cpu > 0) state.counters["x_faster_cpu"] = peer.cpu / zelk.cpu;
}

void deleteLastGlyph() {
  pressOkWhenModal();
  mainWindow().DISPATCH("hmDelete_2505Click");
}
void convertToPS() { mainWindow().DISPATCH("hmConvertps_4301Click"); }
void convertToTT() { mainWindow().DISPATCH("hmConverttt_4300Click"); }
void removeOverlap() {
  static const bool written = (writeAction("benchoverlap", "removeoverlap\n"), true);
  (void)written;
  runAction("benchoverlap");
}
void moveAll() {
  static const bool written = [] {
    const char* text = std::getenv("ZELK_COMMANDS_MOVE");
    writeAction("benchmove", text && *text ? text : "move 10 0\n");
    return true;
  }();
  (void)written;
  runAction("benchmove");
}

void BM_DeleteLastGlyph(benchmark::State& s) { runCommand(s, "delete", nullptr, deleteLastGlyph); }
void BM_ConvertToPS(benchmark::State& s) { runCommand(s, "ps", nullptr, convertToPS); }
void BM_ConvertToTT(benchmark::State& s) { runCommand(s, "tt", convertToPS, convertToTT); }
void BM_ActionRemoveOverlap(benchmark::State& s) { runCommand(s, "overlap", nullptr, removeOverlap); }
void BM_ActionMove(benchmark::State& s) { runCommand(s, "move", nullptr, moveAll); }

void BM_FontForgeDeleteLastGlyph(benchmark::State& s) { againstFontForge(s, "delete", nullptr, deleteLastGlyph); }
void BM_FontForgeConvertToPS(benchmark::State& s) { againstFontForge(s, "ps", nullptr, convertToPS); }
void BM_FontForgeConvertToTT(benchmark::State& s) { againstFontForge(s, "tt", convertToPS, convertToTT); }
void BM_FontForgeRemoveOverlap(benchmark::State& s) { againstFontForge(s, "overlap", nullptr, removeOverlap); }
void BM_FontForgeMove(benchmark::State& s) { againstFontForge(s, "move", nullptr, moveAll); }

#define COMMAND_PAIR(zelk, peer)                                                             \
  BENCHMARK(zelk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);          \
  BENCHMARK(peer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)

COMMAND_PAIR(BM_DeleteLastGlyph, BM_FontForgeDeleteLastGlyph);
COMMAND_PAIR(BM_ConvertToPS, BM_FontForgeConvertToPS);
COMMAND_PAIR(BM_ConvertToTT, BM_FontForgeConvertToTT);
COMMAND_PAIR(BM_ActionRemoveOverlap, BM_FontForgeRemoveOverlap);
COMMAND_PAIR(BM_ActionMove, BM_FontForgeMove);

}  // namespace
