// The main window's table entries for the glyph commands, its key preview, and the Help items.
#include "app/zelkmain_glyphcmds.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/cocoaex.h"
#include "app/dlg_about.h"
#include "app/thwindow.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_points.h"
#include "editor/editor_pointcmds.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace ZELKMAIN {

// The opener's failure is reported once it is known (COCOAEX::OPENEXTERNAL_OR_SAY).
void MANUAL() {
  const std::string path =
      QDir::cleanPath(QString::fromStdString(ZELK3H::THISPATH + "/Zelk3help.pdf")).toStdString();
  if (QFileInfo(QString::fromStdString(path)).isFile())
    COCOAEX::OPENEXTERNAL_OR_SAY(path);
  else
    WINDOWS2::MESSAGEBOX("Unable to open " + path, "Error", 48);
}

// The program's discussion forum, on the web site the About box names.
void FORUM() { COCOAEX::OPENEXTERNAL_OR_SAY(std::string(DLG_ABOUT::WEBADDRESS) + "forum/"); }

namespace {

// Key preview of the main window: keys typed while it is the active window (and no text field of
// it has the focus) go to KEYDOWN before the focused control sees them.
class KeyPreview : public QObject {
 public:
  explicit KeyPreview(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !ZELK3::HWINDOW || w->window() != ZELK3::HWINDOW) return false;
    if (QApplication::activeModalWidget()) return false;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QPlainTextEdit*>(w) || (qobject_cast<QComboBox*>(w) && static_cast<QComboBox*>(w)->isEditable()))
      return false;
    auto* k = static_cast<QKeyEvent*>(e);
    return KEYDOWN(k->key(), k->modifiers());
  }
};

}  // namespace

void INSTALLKEYPREVIEW(QObject* owner) {
  static KeyPreview* preview = nullptr;
  if (preview) return;
  preview = new KeyPreview(owner);
  QObject::connect(preview, &QObject::destroyed, [] { preview = nullptr; });
  qApp->installEventFilter(preview);
}

void REGISTERGLYPHCOMMANDS(std::map<std::string, std::function<void()>>& h) {
  // Edit menu
  h["hmCopy_1201Click"] = COPYSELECTION;
  h["hmCopyglyph_1202Click"] = COPYGLYPH;
  h["hmPaste_1203Click"] = PASTE;
  h["hmPastemetrics_1204Click"] = PASTEMETRICS;
  h["hmClearclipboard_1205Click"] = CLEARCLIPBOARD;
  // View menu
  h["hmNodes_1502Click"] = NODESVIEW;
  h["hmTTpoints_1503Click"] = TTPOINTSVIEW;
  h["hmPreviewfill_1507Click"] = PREVIEWFILL;
  h["hmGridsize_1504Click"] = GRIDSIZE;
  h["hmShowgrid_1505Click"] = SHOWGRID;
  h["hmSnaptogrid_1506Click"] = SNAPTOGRID;
  h["hmSetguides_1560Click"] = SETGUIDES;
  h["hmShowguides_1561Click"] = SHOWGUIDES;
  h["hmSnapguides_1562Click"] = SNAPTOGUIDES;
  // Glyph menu
  h["hmNewglyph_2500Click"] = NEWGLYPH;
  h["hmSelectall_2501Click"] = SELECTALL;
  h["hmSelectnone_2502Click"] = SELECTNONE;
  h["hmClearglyph_2503Click"] = CLEARGLYPH;
  h["hmRestore_2504Click"] = RESTOREGLYPH;
  h["hmDecomp_2511Click"] = DECOMPOSE_GLYPH;
  h["hmDelete_2505Click"] = DELETEGLYPHS;
  h["hmTopostscript_2506Click"] = TOPOSTSCRIPT;
  h["hmInfo_2508Click"] = GLYPH_INFO;
  h["hmGlyphmetrics_2507Click"] = GLYPH_METRICS;
  // Contour menu
  h["hmReverse_3000Click"] = REVERSE;
  h["hm_Hflip_3001Click"] = HFLIP;
  h["hm_Vflip_3002Click"] = VFLIP;
  h["hmRemoveoverlap_3004Click"] = REMOVEOVERLAP;
  h["hmDeletecontour_3003Click"] = DELETECONTOUR;
  // Point menu
  h["hmProperties_3499Click"] = PANELMAIN::NODE_PROPERTIES;
  h["hmMakeFirstClick"] = MAKEFIRSTNODE;
  h["hmDelete_3500Click"] = [] { if (DELETESELECTED) DELETESELECTED(); };
  h["hmUnlinked_3501Click"] = ZELK3::NODE_UNLINKED;
  h["hmSmooth_3502Click"] = ZELK3::NODE_SMOOTH;
  h["hmSymmetric_3503Click"] = ZELK3::NODE_SYMMETRIC;
  h["hmSelectcontour_3504Click"] = SELECTCONTOUR;
  h["hmMove_3505Click"] = PANELMAIN::MOVEPOINTS;
  // Global menu
  h["hmConverttt_4300Click"] = CONVERTTOTT;
  h["hmConvertps_4301Click"] = CONVERTTOPS;
  // Help
  h["hmManualClick"] = MANUAL;
  h["MenuItem15Click"] = FORUM;
  // toolbar
  h["NEWGLYPH"] = NEWGLYPH;
  h["CLEARGLYPH"] = CLEARGLYPH;
  h["FIRSTGLYPH"] = FIRSTGLYPH;
  h["PREVIOUSGLYPH"] = PREVIOUSGLYPH;
  h["findglyph"] = FINDGLYPH;
  h["NEXTGLYPH"] = NEXTGLYPH;
  h["LASTGLYPH"] = LASTGLYPH;
  h["centerglyph"] = CENTERGLYPH;
  h["BUTTON_REDUCE"] = BUTTON_REDUCE;
  h["BUTTON_MAGNIFY"] = BUTTON_MAGNIFY;
  h["GLYPH_INFO"] = GLYPH_INFO;
  h["GLYPH_METRICS"] = GLYPH_METRICS;
  h["SHOW_FILL"] = SHOW_FILL;
  h["EDIT_RESTRICTED"] = EDIT_RESTRICTED;
  h["BUTTON_MAP"] = BUTTON_MAP;
  // the file commands fit a newly opened glyph into the window
  ZELK3::FILELINKS::CENTERGLYPH = CENTERGLYPH;
}

}  // namespace ZELKMAIN
