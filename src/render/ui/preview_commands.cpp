// Commands of the glyph preview strip.
#include "render/ui/preview_commands.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_links.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "editor/editor_seams.h"
#include "render/ui/previewpanel.h"

namespace PREVIEW {

using ZELK3::GPREVIEW;

namespace {

QAction* item(const char* name) {
  QMenu* m = ZELK3::GLOBAL_HPREVIEWMENU;
  return m ? m->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
}

void check(const char* name, bool on) {
  if (QAction* a = item(name)) a->setChecked(on);
}

void setMode(int32_t mode) {
  SETPREVIEWMODE(mode);
  check("hpvWaterfall", mode == 0);
  check("hpvString", mode == 1);
  ZELK3::PV_REFRESHTEXT();
}

void repaintMain() {
  if (ZELK3::GLOBAL_HWINDOW) ZELK3::GLOBAL_HWINDOW->update();
  if (ZELK3::GLOBAL_HPANELMAIN) ZELK3::GLOBAL_HPANELMAIN->update();
}

}  // namespace

void hmGlyphPreview_1510Click() {
  ZELK3::BACKOFF();
  const bool shown = !ZELK3::PREVIEWSHOWN();
  ZELK3LINKS::SETNUM(ZELK3LINKS::NUM::PREVIEWON, shown ? 1 : 0);
  GPREVIEW.shown = shown ? 1 : 0;
  if (PREVIEWPANEL) PREVIEWPANEL->setVisible(shown);
  ZELK3::CMENUGLYPH();
  GPREVIEW.parsed = 0;
  ZELK3::PV_REFRESH(false);
  if (ZELK3::GLOBAL_HWINDOW) ZELK3::GLOBAL_HWINDOW->activateWindow();
  // the strip just asked for comes in front of the other floating windows
  if (shown && PREVIEWPANEL && PREVIEWPANEL->isWindow()) PREVIEWPANEL->raise();
  repaintMain();
}

void hpvWaterfallClick() { setMode(0); }
void hpvStringClick() { setMode(1); }

void hpvSelectClick() {
  TTHDIA::PREDIALOG();
  TTHDIA::PREVIEWTEXT_DLG(ZELK3::GLOBAL_HWINDOW);
  TTHDIA::POSTDIALOG();
  ZELK3::PV_REFRESHTEXT();
}

void hpvKernClick() {
  GPREVIEW.kerning = GPREVIEW.kerning ? 0 : 1;
  check("hpvKern", GPREVIEW.kerning != 0);
  GPREVIEW.rendered = 0;
  ZELK3::PV_REFRESH(true);
}

void hpvMetricsClick() {
  GPREVIEW.showMetrics = GPREVIEW.showMetrics ? 0 : 1;
  check("hpvMetrics", GPREVIEW.showMetrics != 0);
  ZELK3::PV_REFRESH(true);
}

void hpvVariationClick() {
  GPREVIEW.atLocation = GPREVIEW.atLocation ? 0 : 1;
  check("hpvVariation", GPREVIEW.atLocation != 0);
  GPREVIEW.rendered = 0;
  ZELK3::PV_REFRESH(true);
}

void hmUndockClick() {
  check("hmUndock", PREVIEWPANEL && PREVIEWPANEL->docked());
  DOCKUNDOCKPREVIEW();
}

void REGISTERPREVIEWCOMMANDS(std::map<std::string, std::function<void()>>& handlers) {
  handlers["hmGlyphPreview_1510Click"] = hmGlyphPreview_1510Click;
  handlers["hpvWaterfallClick"] = hpvWaterfallClick;
  handlers["hpvStringClick"] = hpvStringClick;
  handlers["hpvSelectClick"] = hpvSelectClick;
  handlers["hpvKernClick"] = hpvKernClick;
  handlers["hpvMetricsClick"] = hpvMetricsClick;
  handlers["hpvVariationClick"] = hpvVariationClick;
  handlers["hmUndockClick"] = hmUndockClick;
  // the kerning window hands the pair's right glyph to the strip, whose metrics follow the pair
  ZELK3SEAMS::SETKERNGLYPH = [](uint16_t partner) {
    SETKERNGLYPH(partner);
    GPREVIEW.rendered = 0;
    ZELK3::PV_REFRESH(true);
  };
  // the edit panel's paint shows the strip exactly while its shown flag is set and a font is open
  EDITSEAMS::SYNCPREVIEWPANEL = [] {
    if (!PREVIEWPANEL) return;
    const bool want = ZELK3::PREVIEWSHOWN() && ZELK3::FOPEN;
    if (PREVIEWPANEL->isVisible() == want) return;
    // not from inside the paint event: the window changes after it
    QTimer::singleShot(0, PREVIEWPANEL, [] {
      const bool now = ZELK3::PREVIEWSHOWN() && ZELK3::FOPEN;
      if (PREVIEWPANEL && PREVIEWPANEL->isVisible() != now) PREVIEWPANEL->setVisible(now);
    });
  };
}

}  // namespace PREVIEW
