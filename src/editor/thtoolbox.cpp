/*
 * Builds the palette and turns presses on it into changes of EDITMODE. A press reaches eventFilter
 * first, which either consumes it (a disabled button, or an option press on the rectangle, polygon
 * or touch-up button) or lets the button have it, so that clicked() follows. Select() moves the
 * pressed look, selected_ and CURRENTTOOL together, but sets the mode only for button 1; callers
 * set other modes after it. The free functions reach the palette through HTOOLBOX and test it for
 * null first.
 */
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "editor/thtoolbox.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_status.h"
#include "editor/editor_seams.h"
#include "editor/editor_state.h"
#include "editor/thpanelmain.h"
#include "model/zelk3h_records.h"

namespace TOOLBOX {

using namespace ZELK3;

// Entry 0 is a filler, so a button number indexes the table directly. Button, image and mode are
// three separate numberings: button 7, the freehand tool, shows image 2 and chooses mode 15.
const std::array<TBUTTONDEF, NUMBUTTONS + 1> BUTTONS = {{
    {"", "", 0, 0},
    {"ToolSelect", "Select", 1, 1},
    {"ToolDraw", "Pen", 6, 2},
    {"ToolCorner", "Corner curve", 4, 3},
    {"ToolSmooth", "Smooth curve", 5, 4},
    {"ToolStraight", "On curve", 7, 5},
    {"ToolOffcurve", "Off curve", 8, 6},
    {"ToolFreehand", "Freehand", 2, 15},
    {"ToolKnife", "Knife", 17, 16},
    {"ToolGlue", "Polygon", 9, 7},
    {"ToolLine", "Line", 10, 8},
    {"ToolRectangle", "Rectangle", 11, 9},
    {"ToolEllipse", "Ellipse", 12, 10},
    {"ToolRuler", "Ruler", 13, 11},
    {"ToolRotate", "Rotate", 14, 12},
    {"ToolStretch", "Stretch", 15, 13},
    {"ToolSkew", "Skew", 16, 14},
    {"ToolTouchup", "Touch-up: smooth", 20, 17},
    {"ToolStroke", "Stroke", 19, 18},
}};

// The image number is the index into the list, so the order of the names matters: 3 gives
// tool_roundrect.svg. A number outside 1..28 gives an empty path.
QString IMAGEPATH(int32_t i) {
  static const char* const files[] = {
      "",          "select",     "freehand",      "roundrect",     "corner",         "smooth",
      "pen",       "oncurve",    "offcurve",      "polygon",       "line",           "rectangle",
      "ellipse",   "ruler",      "rotate",        "stretch",       "skew",           "knife",
      "star",      "stroke",     "tusmooth",      "tustraighten",  "tuconnect",      "corner_pt",
      "smooth_pt", "offcurve_nodes", "turemoveoverlap", "tuextrema", "tusimplify"};
  if (i < 1 || i > 28) return {};
  return QStringLiteral(":/zelk/icons/tool_%1.svg").arg(QLatin1String(files[i]));
}

namespace {
constexpr int BUTTONSIZE = 32;

void focusMain() {
  try {
    if (GLOBAL_HWINDOW && GLOBAL_HWINDOW->isVisible()) GLOBAL_HWINDOW->setFocus();
  } catch (...) {
  }
}

struct TTOUCHUP {
  const char* item;
  const char* caption;
  int32_t image;
  const char* hint;
};
// The index is the value stored in TouchupTool, which TOUCHUPACTION switches on, so the order here
// must match its cases. The image numbers do not run in step: entry 5 shows 28 and entry 6 shows
// 27.
const std::array<TTOUCHUP, 7> TOUCHUPS = {{
    {"", "", 0, ""},
    {"TUsmooth", "Smooth", 20, "Touch-up: smooth"},
    {"TUstraighten", "Straighten", 21, "Touch-up: straighten"},
    {"TUconnect", "Connect", 22, "Touch-up: connect"},
    {"TUremoveoverlap", "Remove overlap", 26, "Touch-up: simplify remove overlap"},
    {"TUsimplifycurves", "Simplify curves", 28, "Touch-up: simplify curves"},
    {"TUinsertextrema", "Insert extrema", 27, "Touch-up: insert extrema"},
}};
}  // namespace

Thtoolbox::Thtoolbox(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setObjectName(QStringLiteral("htoolbox"));
  setWindowTitle(QStringLiteral("Tools"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(171, 171, 171));
  setPalette(pal);
  ToolBoxBar = new QWidget(this);
  ToolBoxBar->setObjectName(QStringLiteral("ToolBoxBar"));
  grid_ = new QGridLayout(ToolBoxBar);
  grid_->setContentsMargins(2, 2, 2, 2);
  grid_->setSpacing(0);
  for (int32_t n = 1; n <= NUMBUTTONS; ++n) {
    auto* b = new QToolButton(ToolBoxBar);
    b->setObjectName(QLatin1String(BUTTONS[n].name));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFixedSize(BUTTONSIZE, BUTTONSIZE);
    b->setIconSize(QSize(24, 24));
    // The filter lets the palette see a press before the button does, which the option menus and
    // dialogs depend on.
    b->installEventFilter(this);
    buttons_[n] = b;
    HTOOLS[n] = b;
    setButtonImage(n, BUTTONS[n].image);
    setButtonHint(n, BUTTONS[n].hint);
    connect(b, &QToolButton::clicked, this, [this, n] { clicked(n); });
  }
  hmTup = new QMenu(this);
  hmTup->setObjectName(QStringLiteral("hmTup"));
  for (int k = 1; k <= 6; ++k) {
    QAction* a = hmTup->addAction(QLatin1String(TOUCHUPS[k].caption));
    a->setObjectName(QLatin1String(TOUCHUPS[k].item));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, k] { SelectTouchup(k); });
    touchupItems[k] = a;
  }
  // Agrees with the image and hint that BUTTONS gives button 17 at the start.
  touchupItems[1]->setChecked(true);
  // Needs the buttons made above, since it places each of them in the grid.
  setsize(TOOLHORIZ);
  if (!HTOOLBOX) HTOOLBOX = this;
}

void Thtoolbox::setButtonImage(int32_t n, int32_t img) {
  // An unchanged image is not loaded again, unless the button has no icon yet. button(n) is null
  // for n outside 1..18, so such a call does nothing.
  if (!button(n) || (images_[n] == img && !buttons_[n]->icon().isNull())) return;
  images_[n] = img;
  buttons_[n]->setIcon(QIcon(IMAGEPATH(img)));
  // the image shown, for whoever watches the screen
  buttons_[n]->setProperty("probe", QVariantMap{{QStringLiteral("image"), img}});
}

void Thtoolbox::setButtonHint(int32_t n, const std::string& hint) {
  const QString h = QString::fromStdString(hint);
  if (button(n) && buttons_[n]->toolTip() != h) buttons_[n]->setToolTip(h);
}

void Thtoolbox::Select(int32_t n) {
  CURRENTTOOL = 0;
  selected_ = n;
  for (int32_t i = 1; i <= NUMBUTTONS; ++i) {
    if (!buttons_[i]) continue;
    buttons_[i]->setChecked(i == n);
    if (i == n) CURRENTTOOL = n;
  }
  if (n == 1) EDITMODE = 1;
  DISPLAYBUTTON();
  DISPLAY_CLEAR();
}

// Choosing an action only arms button 17; the final Select presses the former tool again, so
// nothing runs until the button is clicked. A k outside 1..6 unchecks all items and keeps
// TouchupTool.
void Thtoolbox::SelectTouchup(int32_t k) {
  for (int i = 1; i <= 6; ++i) touchupItems[i]->setChecked(false);
  if (k >= 1 && k <= 6) {
    setButtonImage(17, TOUCHUPS[k].image);
    setButtonHint(17, TOUCHUPS[k].hint);
    touchupItems[k]->setChecked(true);
    ZELK3H::TTOOLBOX.TouchupTool = k;
  }
  Select(selected_);
}

void Thtoolbox::setsize(bool horizontal) {
  const int w = BUTTONSIZE;
  for (int32_t n = 1; n <= NUMBUTTONS; ++n) {
    grid_->removeWidget(buttons_[n]);
    // Nine buttons to a line: button 10 gives a = 1 and b = 0, the start of the second row when
    // horizontal or of the second column when vertical.
    const int a = (n - 1) / 9, b = (n - 1) % 9;
    if (horizontal) grid_->addWidget(buttons_[n], a, b);
    else grid_->addWidget(buttons_[n], b, a);
  }
  // The 4 is the grid's two margins of 2 pixels, so the sides come to 292 and 68.
  const int longSide = 9 * w + 4, shortSide = 2 * w + 4;
  setFixedSize(horizontal ? longSide : shortSide, horizontal ? shortSide : longSide);
  ToolBoxBar->setGeometry(0, 0, width(), height());
}

void Thtoolbox::clicked(int32_t n) {
  if (!buttons_[n]->isEnabled()) return;
  const int32_t mode = BUTTONS[n].mode;
  if (n == 6 && NODESUNIT::NODES.IsCubic) {  // off-curve points exist only on quadratic outlines
    // The checkable button has already toggled itself when clicked arrives, so the former tool
    // must be pressed again to undo that.
    Select(selected_);
    return;
  }
  if (n != 1 && n != 17) BACKOFF();
  if (n == 17) {
    if (FOPEN) BACKOFF();
    // Button 17 is not kept as a tool: the former button shows pressed again, the action runs in
    // mode 17, and PRESSBUTTON(1) ends in the Select tool.
    Select(selected_);
    EDITMODE = 17;
    EDITSEAMS::TOUCHUPACTION();
    PRESSBUTTON(1);
    return;
  }
  Select(n);
  // Must follow Select, which leaves EDITMODE alone for every button but the first.
  EDITMODE = mode;
  switch (n) {
    case 2: case 3: case 4:
      if (VIEWMODE != 1) SETVIEWMODE(1);
      // May drop the current point: a contour is continued only if that point is its last.
      CHECKMODE(n == 4 ? 304 : 303);
      break;
    case 5:
      CHECKMODE(5);
      break;
    case 6:
      if (VIEWMODE != 2) SETVIEWMODE(2);
      CHECKMODE(6);
      break;
    case 7: case 8: case 9: case 10: case 11: case 12:
      CLEARSELECT();
      break;
    default:
      break;
  }
  if (n >= 3 && n <= 6) focusMain();
}

bool Thtoolbox::eventFilter(QObject* o, QEvent* e) {
  if (e->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(o, e);
  auto* me = static_cast<QMouseEvent*>(e);
  const bool option = me->button() == Qt::RightButton || (me->modifiers() & Qt::ControlModifier);
  int32_t n = 0;
  // Finds the button by its pointer; n stays 0 for a watched object that is not one of the
  // buttons.
  for (int32_t i = 1; i <= NUMBUTTONS; ++i)
    if (o == buttons_[i]) n = i;
  // a tool the glyph does not allow offers neither itself nor its options
  if (n != 0 && !buttons_[n]->isEnabled()) return true;
  if (n == 11 || n == 9 || n == 17) {
    BACKOFF();
    // A plain press goes on to the button, and the tool is chosen later in clicked().
    if (!option) {
      if (n == 11) focusMain();
      return QWidget::eventFilter(o, e);
    }
    auto* b = buttons_[n];
    const QPoint at = pos();
    // popup returns at once; the choice arrives later through the menu's triggered signal and
    // SelectTouchup. The dialog position is set now, beside button 9, for an action that opens
    // one.
    if (n == 17) {
      ZELK3H::TTOOLBOX.DialogLeft = at.x() + buttons_[9]->width();
      ZELK3H::TTOOLBOX.DialogTop = at.y() + buttons_[9]->y() + 28;
      hmTup->popup(me->globalPosition().toPoint());
      focusMain();
      return true;
    }
    ZELK3H::TTOOLBOX.DialogLeft = at.x() + b->width();
    ZELK3H::TTOOLBOX.DialogTop = at.y() + b->y() + 28;
    PREDIALOG();
    if (n == 11) TTHDIA::TBRECT_DLG(this);
    else TTHDIA::TBPOLY_DLG(this);
    POSTDIALOG();
    // Runs whatever the dialog answered, so the button takes the look of the current options and
    // becomes the tool even if they did not change.
    if (n == 11) SETTUPTOOL_RECT();
    else SETTUPTOOL_POLYSTAR();
    return true;
  }
  if (n != 0) focusMain();
  return QWidget::eventFilter(o, e);
}

void Thtoolbox::closeEvent(QCloseEvent* e) {
  TOOLSON = false;
  CMENUFONT();
  QWidget::closeEvent(e);
}

void PRESSBUTTON(uint16_t n) {
  if (HTOOLBOX) HTOOLBOX->Select(n);
  // Set even without a palette, so the mode can be chosen while HTOOLBOX is null.
  EDITMODE = n == 9 ? 7 : (n == 11 ? 9 : n);
}

void CHECKMODE(uint16_t seltype) {
  const auto& N = NODESUNIT::NODES;
  // validContour comes first because SELCONTOUR indexes ContourCount. SELPOINT counts within its
  // contour: with 12 points, 12 keeps the selection and 11 drops it.
  if (SELPOINT != 0 && NODESUNIT::validContour(N, SELCONTOUR) && SELPOINT == N.ContourCount[SELCONTOUR]) {
    SELTYPE = seltype;
  } else {
    SELTYPE = SELPOINT = SELCONTOUR = 0;
    CMENUPOINTS();
  }
}

void CLEARSELECT() {
  SELTYPE = 0;
  // The count, the point flags and the current point record the selection separately, so they are
  // reset together.
  SELPOINTS = 0;
  NODESUNIT::ZEROFLAGS(NODESUNIT::NODES);
  SELPOINT = SELCONTOUR = 0;
  CMENUPOINTS();
  if (PANELMAIN::HPANELMAIN) PANELMAIN::HPANELMAIN->InvalidateRect({});
}

void SETTUPTOOL_RECT() {
  const bool round = ZELK3H::TTOOLBOX.RectRadius != 0;
  if (HTOOLBOX) {
    HTOOLBOX->setButtonImage(11, round ? 3 : 11);
    HTOOLBOX->setButtonHint(11, round ? "Rounded rectangle" : "Rectangle");
  }
  PRESSBUTTON(11);
  // Select already called this, but before PRESSBUTTON had changed EDITMODE; the second call sees
  // the new mode.
  DISPLAYBUTTON();
}

void SETTUPTOOL_POLYSTAR() {
  // Star and polygon share button 9 and mode 7; PolyMode alone tells them apart.
  const bool star = ZELK3H::TTOOLBOX.PolyMode != 0;
  if (HTOOLBOX) {
    HTOOLBOX->setButtonImage(9, star ? 18 : 9);
    HTOOLBOX->setButtonHint(9, star ? "Star" : "Polygon");
  }
  PRESSBUTTON(9);
  DISPLAYBUTTON();
}

}  // namespace TOOLBOX
