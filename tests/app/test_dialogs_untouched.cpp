// A dialog confirmed with OK marks the open font changed only when it can change the font: the
// dialogs that find a glyph or set up the session (grid, preview text, preferences, About) leave
// "Save before closing?" unasked.
#include "test_session_support.h"

#include <QDialog>
#include <functional>

#include "app/tthdia.h"
#include "editor/dialog_script.h"

namespace {

struct TDialogCase {
  const char* name;
  std::function<int32_t()> run;
  bool marks;
};

TEST(ConfirmedDialogs, OnlyDialogsThatEditMarkTheFont) {
  const TDialogCase cases[] = {
      {"Find glyph", [] { return TTHDIA::CMAP_DLG(nullptr); }, false},
      {"Grid size", [] { return TTHDIA::GRID_DLG(nullptr); }, false},
      {"Preview text", [] { return TTHDIA::PREVIEWTEXT_DLG(nullptr); }, false},
      {"About", [] { return TTHDIA::ABOUT_DLG(nullptr); }, false},
      {"Gasp", [] { return TTHDIA::GASP_DLG(nullptr); }, true},
      {"Font information", [] { return TTHDIA::DESCRIPTION_DLG(nullptr); }, true},
  };
  for (const TDialogCase& c : cases) {
    sessiontest::resetSession();
    ZELK3::FOPEN = true;
    ZELK3::FONTEDITED = false;
    editortest::whenModal([](QDialog* d) { d->accept(); });
    EXPECT_EQ(c.run(), TTHDIA::MROK) << c.name;
    EXPECT_EQ(ZELK3::FONTEDITED, c.marks) << c.name;
    ZELK3::FOPEN = false;
  }
}

}  // namespace
