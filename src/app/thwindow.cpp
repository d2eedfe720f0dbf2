#include "app/thwindow.h"

#include "app/moddia2.h"
#include "app/zelkmain_glyphcmds.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "app/cctoolbarcocoa.h"
#include "app/cocoaex.h"
#include "app/floatplace.h"
#include "app/dlg_about.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_links.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_prefs.h"
#include "app/zelk3_session.h"
#include "colour/ui/thlayers.h"
#include "editor/thpanelmain.h"
#include "editor/thtoolbox.h"
#include "fontwindows/thcmapwnd.h"
#include "fontwindows/thkern.h"
#include "geometry/ui/thvalidate.h"
#include "model/hooklist.h"
#include "model/nodedraw.h"
#include "model/windows2.h"
#include "render/ui/previewpanel.h"
#include "variation/ui/thvar.h"

// The program's resources live in the static UI library: register them explicitly.
static void initZelkResources() { Q_INIT_RESOURCE(zelk); }

namespace ZELK3 {

using ZELK3LINKS::NUM;
using ZELK3LINKS::TEXT;

Thwindow* HWINDOW = nullptr;
std::function<bool()> Thwindow::SAVEGLYPHSOUT =
    HOOKLIST::PLACEHOLDER(SAVEGLYPHSOUT, "Thwindow::SAVEGLYPHSOUT", [] { return false; });

namespace {

QSize screenSize() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().size() : QSize(0, 0);
}

}  // namespace

Thwindow::Thwindow(QWidget* parent) : QMainWindow(parent) {
  static const bool resourcesReady = (initZelkResources(), true);
  (void)resourcesReady;
  setObjectName(QStringLiteral("hwindow"));
  setWindowTitle(QStringLiteral("Zelk3.2x"));
  setMinimumWidth(520);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(220, 220, 220));
  setPalette(p);
  WINDOWS2::MBOX = true;
  FormCreate();
  WINDOWS2::MBOX = false;
}

Thwindow::~Thwindow() {
  FormDestroy();
  if (HWINDOW == this) HWINDOW = nullptr;
  if (GLOBAL_HWINDOW == this) {
    FORGETMENUS();
    GLOBAL_HWINDOW = GLOBAL_HPANELMAIN = GLOBAL_HTOOLBOX = GLOBAL_HCMAPWND = GLOBAL_HKERN = nullptr;
    GLOBAL_HLAYERS = GLOBAL_HVALIDATE = GLOBAL_HVAR = GLOBAL_PREVIEWFORM = nullptr;
    GLOBAL_HSTATUSBAR = HSTATUS = nullptr;
    GLOBAL_HMENU = nullptr;
    GLOBAL_HPREVIEWMENU = nullptr;
    GLOBAL_HPVVARIATION = HPVARIATION = nullptr;
    PANELMAIN::HPANELMAIN = nullptr;
    TOOLBOX::HTOOLBOX = nullptr;
    MAPWINDOW::HCMAPWND = nullptr;
    KERNWINDOW::HKERN = nullptr;
    COLOURGUI::HLAYERS = nullptr;
    VALIDATEGUI::HVALIDATE = nullptr;
    VARGUI::HVAR = nullptr;
    PREVIEW::PREVIEWPANEL = nullptr;
    // the error dialog's copies of the three window handles
    MODDIA2::GLOBAL2_HWINDOW = MODDIA2::GLOBAL2_HCMAPWND = MODDIA2::GLOBAL2_HTOOLBOX = nullptr;
  }
}

void Thwindow::SETSTARTVALUES() {
  CMAPON = false;
  EIN = 0;
  FOPEN = false;
  FONTEDITED = false;
  ZELK3LINKS::SETNUM(NUM::NUMGLYPHS, 0);
  MDOWN = false;
  SELTYPE = 0;
  MAG = 0.2;
  RULERMIN = 22;
  GETRULERSTEP();
  SELCONTOUR = SELPOINT = SELPOINTS = 0;
  GRID = 100;
  GRIDON = GRIDSNAP = false;
  POINTON = SHOWPOINTS = true;
  ZELK3LINKS::SETNUM(NUM::AAON, 0);
  CMAPSEL = CMAPSELLAST = 0;
  HINTON = KERNON = false;
  GGKERN = 3;
  KERNPOS = 0;
  ZELK3LINKS::SETNUM(NUM::HORIZON, 1);
  // The background picture (BMPUNIT.BACKBMP, BACKLAYER 0) is cleared here once the picture
  // handling exists.
  RULER = HOTON = false;
  HOVER = HOVER2 = 0;
  ZELK3LINKS::SETNUM(NUM::FILLTYPE, 0);
  THISPEN = 1;
  ZELK3LINKS::SETNUM(NUM::TOUCHUP, 1);
  KERNALL = true;
  ISNODEPROP = false;
  ZELK3LINKS::SETNUM(NUM::SENS, 5);
  VIEWMODE = 1;
  VIEWMODE = 2;
  EDITMODE = 1;
  SELNODE = false;
  CMXADJ = CMYADJ = 0;
  ARROWCUR = ARROWCUR1 = -2;
  HANDCUR = 65520;
}

void Thwindow::SETCOLOURS() {
  GREYPEN = {155, 155, 155};
  LLGREYPEN = {230, 230, 240};
  ORANGEPEN = {33, 35, 37};
  LGREYPEN = {155, 155, 155};
  BLUEBRUSH = {0, 0, 255};
  NODEBRUSH = {255, 255, 255};
  COMPBRUSH = {166, 182, 198};
  PANELCOL = PANELBRUSH = {0, 200, 255};
  DARKCOL = {102, 138, 133};
  COLRED = {255, 0, 0};
  BACKBRUSH = {100, 100, 100};
  RULERBACK = {248, 248, 248};
  YELLOWCOL = {255, 215, 51};
  NODEDRAW::INIT_NODEDRAW();
}

void Thwindow::CREATEWINDOWS() {
  auto* panel = new PANELMAIN::ThPanelMain(this);
  PANELMAIN::HPANELMAIN = panel;
  setCentralWidget(panel);
  panel->show();

  TOOLHORIZ = false;
  auto* tools = new TOOLBOX::Thtoolbox(this);
  TOOLBOX::HTOOLBOX = tools;
  tools->hide();
  TOOLSON = true;
  // SETVIEWMODE(VIEWMODE) acts only with a font open; the palette shows the view all the same.
  STYLEPALETTE();

  auto* map = new MAPWINDOW::Thcmapwnd(this);
  MAPWINDOW::HCMAPWND = map;
  map->hide();
  CMAPON = true;

  auto* kern = new KERNWINDOW::Thkern(this);
  KERNWINDOW::HKERN = kern;
  kern->hide();

  auto* layers = new COLOURGUI::ThLayers(this);
  COLOURGUI::HLAYERS = layers;
  layers->move(layers->x() - 270, layers->y());
  layers->hide();

  KERNON = false;
  COLOURON = false;
  VALIDATEGUI::ERRORHIGHLIGHT = true;
  ZELK3LINKS::SETNUM(NUM::VALIDATEON, 0);
  // The validation options (VALIDATE.SETVALIDATEOPTIONS) are set here once the validator exists.
  auto* validate = new VALIDATEGUI::Thvalidate(this);
  VALIDATEGUI::HVALIDATE = validate;
  validate->hide();

  auto* var = new VARGUI::Thvar(this);
  VARGUI::HVAR = var;
  var->move(var->x() - 300, var->y() + 100);
  var->hide();
  ZELK3LINKS::SETNUM(NUM::VARON, 0);
}

void Thwindow::BUILDSTATUSBAR() {
  hStatusBar = new QStatusBar(this);
  hStatusBar->setObjectName(QStringLiteral("hStatusBar"));
  hStatusBar->setSizeGripEnabled(false);
  const int widths[6] = {1, 200, 370, 200, 100, 50};
  for (int i = 0; i < 6; ++i) {
    auto* l = new QLabel(hStatusBar);
    l->setObjectName(QStringLiteral("hStatusPanel%1").arg(i));
    // Each panel has its width when the window is wide enough; in a narrower window the panels
    // share the bar in proportion to their widths, so that none is pushed out of sight.
    l->setMaximumWidth(widths[i]);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hStatusBar->addWidget(l, widths[i]);
    statusPanels[i] = l;
  }
  setStatusBar(hStatusBar);
}

void Thwindow::FormCreate() {
  // 1. The main window, guide lines, background outline and bookmarks.
  GLOBAL_HWINDOW = this;
  HWINDOW = this;
  ZELK3LINKS::CLEARSTARTSTATE();
  BACKNODES = *NODESUNIT::newNodes();
  // 2. Tracing.
  HASTRACELIBRARY = ZELK3LINKS::INIT_TRACE();
  // 3. Search mode, tool and tool options.
  ZELK3LINKS::SETNUM(NUM::DRANGE, 1);
  CURRENTTOOL = 0;
  ZELK3LINKS::SETNUM(NUM::SIMPLIFYLIMIT, 100);
  ZELK3LINKS::SETNUM(NUM::MAXERROR, 70);
  ZELK3LINKS::SETNUM(NUM::AUTOPREVIEW, 1);
  BLOCK = true;
  // 4. Menus; the current folder.
  BUILDSTATUSBAR();
  BUILDMENUS();
  ZELKMAIN::INSTALLKEYPREVIEW(this);
  BUILDPREVIEWMENU();
  CURRENTDIRECTORY = QDir::currentPath().toStdString();
  // 5.-6. Start values and colours.
  SETSTARTVALUES();
  SETCOLOURS();
  // 7. The windows, in their order.
  CREATEWINDOWS();
  // 8. Status bar, panel size, palette and map start state.
  SETMAINFORM(this, PANELMAIN::HPANELMAIN, hStatusBar);
  PANELMAIN::HPANELMAIN->GETPANELSIZE();
  if (TOOLSON) {
    HM1499->setChecked(true);
    TOOLBOX::HTOOLBOX->SELECT(1);
  }
  TOOLBOX::HTOOLBOX->hide();
  CMAPON = true;
  ZELK3LINKS::SETNUM(NUM::MAPVIEW, 2);
  ZELK3LINKS::SETNUM(NUM::RANGESEL, 1);
  (VIEWMODE == 2 ? HM1502 : HM1503)->setChecked(true);
  // 9. Window globals.
  GLOBAL_HSTATUSBAR = hStatusBar;
  GLOBAL_HCMAPWND = MAPWINDOW::HCMAPWND;
  GLOBAL_HKERN = KERNWINDOW::HKERN;
  GLOBAL_HVALIDATE = VALIDATEGUI::HVALIDATE;
  GLOBAL_HPANELMAIN = PANELMAIN::HPANELMAIN;
  GLOBAL_HTOOLBOX = TOOLBOX::HTOOLBOX;
  GLOBAL_HLAYERS = COLOURGUI::HLAYERS;
  GLOBAL_HVAR = VARGUI::HVAR;
  GLOBAL_HMENU = menuBar();
  GLOBAL_HPREVIEWMENU = PreviewMenu;
  // 10. Full-font preview defaults.
  ZELK3LINKS::INIT_FFPREVIEW();
  // 11. Preferences, in their order.
  OSSPEC::PREF_OPEN(0);
  ZELK3LINKS::CLEARACTIONDATA();
  ZELK3LINKS::INIT_FFPREVIEW();
  ZELK3LINKS::SETNUM(NUM::FF_PALETTE, 1);
  ZELK3LINKS::SETTEXT(TEXT::FF_FOLDER, ZELK3LINKS::GETTEXT(TEXT::TRANSPATH) + "/preview/");
  ZELK3PREFS::READRANGE("Rulers", "Polymode");
  TOOLBOX::HTOOLBOX->SELECTTOUCHUP(static_cast<int32_t>(ZELK3LINKS::GETNUM(NUM::TOUCHUP)));
  // the polygon and rectangle buttons show the stored options they draw with
  TOOLBOX::SETTUPTOOL_POLYSTAR();
  TOOLBOX::SETTUPTOOL_RECT();
  TOOLBOX::PRESSBUTTON(1);
  ZELK3PREFS::READRANGE("Grid", "Buttonstyle");
  TOOLBOX::HTOOLBOX->SETSIZE(TOOLHORIZ);
  // 12. Geometry and toolbar.
  move(40, 40);
  const QSize screen = screenSize();
  const bool bigScreen = screen.width() >= 836 && screen.height() >= 660;
  const int32_t defW = bigScreen ? 835 : 0, defH = bigScreen ? 620 : 0;
  if (BUTTONSTYLE != 1) BUILDTOOLBAR();
  const uint16_t w = static_cast<uint16_t>(OSSPEC::PREF_READVALUE("Winwidth", defW));
  const uint16_t h = static_cast<uint16_t>(OSSPEC::PREF_READVALUE("Winheight", defH));
  if (w <= 200 || h <= 200) {
    setWindowState(windowState() | Qt::WindowMaximized);
  } else {
    resize(w, h);
    // a size stored on a larger screen: the window is kept on this one, and the stored size
    // stays unless the user resizes the window
    storedSize_ = QSize(w, h);
    FLOATPLACE::FITMAINWINDOW(this);
  }
  // 13. Tracing settings and the map window's size.
  ZELK3PREFS::READRANGE("T_autopreview", "T_threshold");
  const uint16_t mw = static_cast<uint16_t>(OSSPEC::PREF_READVALUE("Mapwidth", 0));
  const uint16_t mh = static_cast<uint16_t>(OSSPEC::PREF_READVALUE("Mapheight", 0));
  if (mw > 10 && mh > 10) MAPWINDOW::HCMAPWND->resize(mw, mh);
  // 14. Floating windows beside the main window.
  PLACEWINDOWS();
  // 15. Grid check marks.
  HM1505->setChecked(GRIDON);
  HM1506->setChecked(GRIDSNAP);
  // 16. The About text.
  ZELK3LINKS::SETTEXT(TEXT::LEGAL, DLG_ABOUT::MAKELEGAL());
  // 17. Layout; the map window.
  setPanel();
  if (CMAPON) {
    HM1500->setChecked(true);
    MAPWINDOW::HCMAPWND->INITCMAP();
    MAPWINDOW::HCMAPWND->RESETCMAP();
  } else {
    MAPWINDOW::HCMAPWND->hide();
  }
  // 18. Floating windows stay above the main window as Qt tool windows.
  // 19. Tracing unavailable: no trace command.
  if (HASTRACELIBRARY != 2) HM2510->setVisible(false);
  // 20. Previews.
  PVDOWN = false;
  ZELK3PREFS::READRANGE("Previewon", "Previewtext");
  GLOBAL_PREVIEWFORM = PREVIEW::CREATEPREVIEWPANEL(this);
  PREVIEW::SETPREVIEWMODE(0);
  if (QAction* a = PreviewMenu->findChild<QAction*>(QStringLiteral("hpvWaterfall"))) a->setChecked(true);
  GLOBAL_PREVIEWFORM->hide();
  if (ZELK3LINKS::GETNUM(NUM::PREVIEWON) != 0 && TOOLHORIZ)
    TOOLBOX::HTOOLBOX->move(TOOLBOX::HTOOLBOX->x(), TOOLBOX::HTOOLBOX->y() + GLOBAL_PREVIEWFORM->height());
  // 21. Glyph groups.
  ZELK3LINKS::CLEARGROUPS();
  // 22. Layout again; the pop-up's undock item stays hidden.
  setPanel();
  for (const char* n : {"hmUndock", "hmUndockSep"})
    if (QAction* a = PreviewMenu->findChild<QAction*>(QString::fromLatin1(n))) a->setVisible(false);
  // 23. The windows that are attached to this one around modal boxes.
  COCOAEX::HANDLE_HTOOLBOXEX = TOOLBOX::HTOOLBOX;
  COCOAEX::HANDLE_HWINDOWXEX = this;
  COCOAEX::HANDLE_HCMAPWNDEX = MAPWINDOW::HCMAPWND;
  COCOAEX::HANDLE_HKERNEX = KERNWINDOW::HKERN;
  COCOAEX::HANDLE_HVALIDATEEX = VALIDATEGUI::HVALIDATE;
  COCOAEX::HANDLE_HLAYERSEX = COLOURGUI::HLAYERS;
  COCOAEX::HANDLE_PREVIEWFORMEX = GLOBAL_PREVIEWFORM;
  COCOAEX::HANDLE_HVAREX = VARGUI::HVAR;
  // No floating window opens over the menu bar, the toolbar, the rulers or the status bar.
  FLOATPLACE::WATCH(this, PANELMAIN::HPANELMAIN->hPanel,
                    {TOOLBOX::HTOOLBOX, MAPWINDOW::HCMAPWND, KERNWINDOW::HKERN, VALIDATEGUI::HVALIDATE,
                     COLOURGUI::HLAYERS, GLOBAL_PREVIEWFORM, VARGUI::HVAR},
                    [] { return PANELMAIN::HPANELMAIN->fontCanvasOnScreen(); });
  // 24. The Edit menu's caption.
  if (QMenu* edit = menuBar()->findChild<QMenu*>(QStringLiteral("hmEdit"))) edit->setTitle(QStringLiteral("Edit"));
  setWindowTitle(QStringLiteral("Zelk 3.2"));
  // 25. Modal dialogs run between PREDIALOG and POSTDIALOG; the menus start in the "no font" state.
  INSTALLDIALOGWRAPPERS();
  REGISTERHANDLERS();
  CMENUFONT();
}

void Thwindow::SHOWFLOATING() {
  if (TOOLBOX::HTOOLBOX) TOOLBOX::HTOOLBOX->setVisible(TOOLSON);
  if (MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->setVisible(CMAPON);
  if (GLOBAL_PREVIEWFORM) GLOBAL_PREVIEWFORM->setVisible(ZELK3LINKS::GETNUM(NUM::PREVIEWON) != 0);
}

void Thwindow::PLACEWINDOWS() {
  auto* map = MAPWINDOW::HCMAPWND;
  auto* tools = TOOLBOX::HTOOLBOX;
  const int screenW = screenSize().width();
  const int mainW = width();
  const int mapW = map->width();
  const int mapX = (screenW - mainW > mapW + 100 && !isMaximized()) ? mainW + 50 : screenW - (mapW + 90);
  map->move(mapX, map->y());
  tools->move(80, TOOLHORIZ ? map->y() - 40 : map->y() + 60);
  // Every title bar on screen, whatever the screen's size and the window manager's frame.
  COCOAEX::KEEPONSCREEN(map);
  COCOAEX::KEEPONSCREEN(tools);
  // Here the menu bar and the toolbar are part of the main window: a palette that would cover them
  // goes below the map window when the screen has room there, else onto the top of the canvas.
  constexpr int kFrame = 30;  // title bar allowance before the window manager has framed a window
  int bandBottom = y() + kFrame + (menuBar() ? menuBar()->sizeHint().height() : 0);
  if (QToolBar* bar = CCTOOLBARCOCOA::TOOLBAR()) bandBottom += bar->sizeHint().height();
  const QRect band(x(), y(), width(), bandBottom - y());
  const QRect palette(tools->x(), tools->y(), tools->width(), tools->height() + kFrame);
  if (palette.intersects(band)) {
    const QSize screenSz = screenSize();
    const int belowMap = map->y() + map->height() + kFrame + 10;
    if (belowMap + tools->height() + kFrame <= screenSz.height() && map->x() + tools->width() <= screenSz.width())
      tools->move(map->x(), belowMap);
    else
      tools->move(x() + 40, bandBottom + 10);
    COCOAEX::KEEPONSCREEN(tools);
  }
}

void Thwindow::setPanel() {
  // The edit panel is the central widget: Qt lays it into the client area less the status bar.
  if (PANELMAIN::HPANELMAIN) PANELMAIN::HPANELMAIN->GETPANELSIZE();
}

void Thwindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  setPanel();
}

bool Thwindow::CloseForm() {
  // the question only when there is something to lose
  if (FOPEN && FONTHASCHANGES()) {
    if (KERNON && KERNWINDOW::HKERN) KERNWINDOW::HKERN->CLOSEKERN();
    if (COLOURON) {
      if (COLOURGUI::HLAYERS) COLOURGUI::HLAYERS->hide();
      COLOURON = false;
    }
    const uint32_t c = WINDOWS2::MESSAGEBOX("Save before closing?", "Close", WINDOWS2::MB_YESNOCANCEL_QUESTION);
    ZELK3LINKS::SETNUM(NUM::C, c);
    if (c == WINDOWS2::IDCANCEL) return false;
    if (c == WINDOWS2::IDYES) {
      ZELK3LINKS::SETNUM(NUM::GFSFULL, 1);
      ZELK3LINKS::SETNUM(NUM::GFLAG, 1);
      if (!SAVEGLYPHSOUT || !SAVEGLYPHSOUT()) return false;
    }
  }
  // The preview strip stays owned by this window; the map and editing state are reset.
  if (MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->RESETCMAP();
  MAPWINDOW::REMOVEGBOOKMARKS();
  HINTON = false;
  // Undo (CLEARUNDO) and the background picture (BMPUNIT.CLEAR_IMAGE) are cleared here once
  // they exist.
  ZELK3PREFS::TWINDOWFACTS facts;
  facts.maximised = isMaximized();
  facts.width = width();
  facts.height = height();
  if (!facts.maximised && storedSize_.isValid() && size() == FLOATPLACE::FITTEDSIZE(this)) {
    facts.width = storedSize_.width();
    facts.height = storedSize_.height();
  }
  facts.mapShown = CMAPON && MAPWINDOW::HCMAPWND;
  if (facts.mapShown) {
    facts.mapWidth = MAPWINDOW::HCMAPWND->width();
    facts.mapHeight = MAPWINDOW::HCMAPWND->height();
  }
  if (!ZELK3PREFS::WRITEPREFERENCES(facts))
    WINDOWS2::MESSAGEBOX("Unable to save preferences. Try re-installing.", "Error", WINDOWS2::MB_WARNING);
  FOPEN = false;
  QCoreApplication::quit();
  return true;
}

void Thwindow::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->ignore();
    return;
  }
  // Commands and close requests that arrive while a message box runs are ignored.
  closing_ = true;
  const bool ok = CloseForm();
  closing_ = false;
  if (ok) {
    e->accept();
  } else {
    e->ignore();
  }
}

void Thwindow::FormDestroy() {
  if (GLOBAL_PREVIEWFORM && GLOBAL_PREVIEWFORM->parent() == this) {
    delete GLOBAL_PREVIEWFORM;
    GLOBAL_PREVIEWFORM = nullptr;
    PREVIEW::PREVIEWPANEL = nullptr;
  }
}

}  // namespace ZELK3
