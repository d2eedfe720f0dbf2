// A glyph's metrics at a master of a variable font are the same wherever they are read: a
// composite taking its metrics from a component (USE_MY_METRICS) whose advance changed at that
// master shows the component's new metrics there (Glyph metrics, the editing record the status
// line reads), Copy glyph takes them and Paste metrics gives them to another glyph at the same
// master, and the saved font has, at that master, the metrics each of them was shown with, for
// HarfBuzz (both font functions), FreeType and fontTools (through HVAR and through gvar alone).
#include "app/test_filecmds_support.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/zelk3_hooks.h"
#include "app/zelk3_session.h"
#include "app/zelkmain_glyphcmds.h"
#include "fontio/tthmod_glyfwrite.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_psnames.h"
#include "support/readers_metrics.h"
#include "variation/ui/thvar.h"

namespace {

using namespace filecmdtest;
namespace fs = std::filesystem;

// Glyph number n (0-based) made current with Find glyph.
void findGlyph(int n) {
  ZELK3::ZELK3_GETGLYPH(uint16_t(n));
  ASSERT_EQ(ZELK3::GGG, n + 1);
}

int glyphNamed(const std::string& name) {
  const int n = TTHMOD::FINDDEFPSNAMES(name);
  EXPECT_GT(n, 0) << name;
  return n;
}

// The Glyph metrics dialog confirmed with the metrics it shows changed by `change`; returns the
// metrics it showed.
DIABASE::TGMETRICS glyphMetrics(const std::function<void(DIABASE::TGMETRICS&)>& change) {
  QTimer::singleShot(0, [change] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    DIABASE::TGMETRICS edited = DIABASE::GLYPHMETRICS[1];
    change(edited);
    DIABASE::GLYPHMETRICS[2] = edited;
    d->accept();
  });
  ZELKMAIN::GLYPH_METRICS();
  return DIABASE::GLYPHMETRICS[1];
}

struct TCase {
  const char* what;
  const char* font;
  const char* lender;     // the glyph whose advance changes at the master
  uint16_t row;           // the master's row in the Master Outlines window
  int grow;               // its advance grows by
  const char* composite;  // a composite following it
  const char* target;     // the glyph given the composite's metrics with Paste metrics
  const char* location;   // the master's location
  const char* text;       // shapes to the three glyphs
};

const TCase kCases[] = {
    {"wider at the bold master", "fixtures/lent-metrics-var.ttf", "L", 1, 40, "Lbar", "slash", "wght=700",
     "L\u023D/"},
    {"narrower at the bold master", "fixtures/lent-metrics-var.ttf", "L", 1, -20, "Lbar", "ring", "wght=700",
     "L\u023D\u02DA"},
};

class MetricsAtMasters : public FileCommands {};

TEST_F(MetricsAtMasters, AreTheSameShownCopiedPastedAndSaved) {
  for (const TCase& k : kCases) {
    SCOPED_TRACE(k.what);
    ScriptedFiles files;
    fs::create_directories((tmp.path() / k.font).parent_path());
    ASSERT_TRUE(openCopy(k.font, files));
    ZELK3::OPENVARWINDOW();
    ASSERT_TRUE(ZELK3H::VARON);
    const int lender = glyphNamed(k.lender), composite = glyphNamed(k.composite), target = glyphNamed(k.target);
    findGlyph(lender);
    ASSERT_TRUE(VARGUI::COMMITOUTLINE());
    ZELK3H::VARSEL = k.row;
    ZELK3::RELOADGLYPH_997();
    // the lender's advance changed at the master with Glyph metrics
    const DIABASE::TGMETRICS before = glyphMetrics([&k](DIABASE::TGMETRICS& m) {
      m.P2 = int16_t(m.P2 + k.grow);
      m.AW = int16_t(m.AW + k.grow);
      m.RSB = int16_t(m.RSB + k.grow);
    });
    const DIABASE::TGMETRICS lent = glyphMetrics([](DIABASE::TGMETRICS&) {});
    EXPECT_EQ(lent.AW, before.AW + k.grow);
    // the composite at the same master shows them
    findGlyph(composite);
    ASSERT_EQ(ZELK3H::VARSEL, k.row);
    const DIABASE::TGMETRICS shown = glyphMetrics([](DIABASE::TGMETRICS&) {});
    EXPECT_EQ(shown.P1, lent.P1);
    EXPECT_EQ(shown.P2, lent.P2);
    EXPECT_EQ(shown.AW, lent.AW);
    EXPECT_EQ(NODESUNIT::NODES.AdvanceX - NODESUNIT::NODES.OriginX, lent.AW) << "what the status line reads";
    // copied there and pasted at another glyph at the same master
    ZELKMAIN::COPYGLYPH();
    findGlyph(target);
    ASSERT_EQ(ZELK3H::VARSEL, k.row);
    ZELKMAIN::PASTEMETRICS();
    const DIABASE::TGMETRICS pasted = glyphMetrics([](DIABASE::TGMETRICS&) {});
    EXPECT_EQ(pasted.P1, shown.P1);
    EXPECT_EQ(pasted.AW, shown.AW);
    // what the save writes at the master
    const fs::path out = tmp.path() / "saved.ttf";
    files.answer(out.string());
    ASSERT_TRUE(ZELKMAIN::SAVEFONT()) << "stage " << TTHMOD::ETRACK;
    std::string ots;
    EXPECT_TRUE(otsPasses(out.string(), &ots)) << ots;
    const auto read = zelktest::readersMetrics(out, k.text, k.location);
    for (const auto& [g, m] : std::map<int, DIABASE::TGMETRICS>{{lender, lent}, {composite, shown}, {target, pasted}}) {
      SCOPED_TRACE("glyph " + std::to_string(g));
      ASSERT_TRUE(read.count(g));
      const zelktest::TReadMetrics& r = read.at(g);
      EXPECT_TRUE(r.shaped);
      EXPECT_EQ(r.hbOt, m.AW) << "HarfBuzz";
      EXPECT_EQ(r.hbFt, m.AW) << "HarfBuzz with FreeType's font functions";
      EXPECT_EQ(r.ft, m.AW) << "FreeType";
      EXPECT_EQ(r.toolsHvar, m.AW) << "fontTools through HVAR";
      EXPECT_EQ(r.toolsGvar, m.AW) << "fontTools through gvar";
      EXPECT_EQ(r.toolsOrigin, m.P1) << "fontTools' origin";
    }
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);
    ZELKMAIN::CloseClicked();
  }
}

// A composite whose advance varies apart from the glyph lending it its metrics keeps metrics of its
// own once that glyph changed at a master, and the save writes them without the flag: Glyph
// metrics shows it with them at its master, at the default outline and with the Master Outlines
// window closed, as the saved font has them there.
TEST_F(MetricsAtMasters, CompositeKeepingItsOwnIsShownWithThem) {
  ScriptedFiles files;
  fs::create_directories(tmp.path() / "fixtures");
  ASSERT_TRUE(openCopy("fixtures/lent-metrics-var.ttf", files));
  ZELK3::OPENVARWINDOW();
  ASSERT_TRUE(ZELK3H::VARON);
  const int lender = glyphNamed("L"), apart = glyphNamed("Ldot");
  findGlyph(lender);
  ASSERT_TRUE(VARGUI::COMMITOUTLINE());
  ZELK3H::VARSEL = 1;
  ZELK3::RELOADGLYPH_997();
  glyphMetrics([](DIABASE::TGMETRICS& m) {
    m.P2 = int16_t(m.P2 + 40);
    m.AW = int16_t(m.AW + 40);
    m.RSB = int16_t(m.RSB + 40);
  });
  struct TShown {
    const char* where;
    int row;  // the Master Outlines row, -1: the window closed
    const char* location;
    DIABASE::TGMETRICS metrics{};
  };
  TShown shown[] = {{"at its master", 1, "wght=700"}, {"at the default outline", 0, "wght=400"},
                    {"without the window", -1, "wght=400"}};
  for (TShown& k : shown) {
    if (k.row < 0) {
      ZELK3::CLOSEVARWINDOW();
      ASSERT_FALSE(ZELK3H::VARON);
      findGlyph(lender);
      findGlyph(apart);
    } else {
      findGlyph(apart);
      ASSERT_TRUE(VARGUI::COMMITOUTLINE());
      ZELK3H::VARSEL = uint16_t(k.row);
      ZELK3::RELOADGLYPH_997();
    }
    k.metrics = glyphMetrics([](DIABASE::TGMETRICS&) {});
  }
  const fs::path out = tmp.path() / "saved.ttf";
  files.answer(out.string());
  ASSERT_TRUE(ZELKMAIN::SAVEFONT()) << "stage " << TTHMOD::ETRACK;
  EXPECT_EQ(TTHMOD::LASTLENDERSLEFT, (std::vector<uint16_t>{6, 7}));
  for (const TShown& k : shown) {
    SCOPED_TRACE(k.where);
    const auto read = zelktest::readersMetrics(out, "\u013F", k.location);
    ASSERT_TRUE(read.count(apart));
    const zelktest::TReadMetrics& r = read.at(apart);
    EXPECT_EQ(r.hbOt, k.metrics.AW) << "HarfBuzz";
    EXPECT_EQ(r.ft, k.metrics.AW) << "FreeType";
    EXPECT_EQ(r.toolsHvar, k.metrics.AW) << "fontTools through HVAR";
    EXPECT_EQ(r.toolsGvar, k.metrics.AW) << "fontTools through gvar";
    EXPECT_EQ(r.toolsOrigin, k.metrics.P1) << "fontTools' origin";
  }
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDNO);
  ZELKMAIN::CloseClicked();
}

}  // namespace
