/*
 * Runs the tool window that lists a glyph's default outline and its masters as rows with
 * thumbnails, and switches which of them is edited. ZELK3H::VARSEL is the shared selection: 0 is
 * the default outline, m is master m, and row r stands for VARSEL r - 1. COMMITOUTLINE has to
 * succeed before another row is chosen or a master is added or moved; when it returns false the
 * action stops. Locations travel to and from the location dialog in VARDIA::TUPLEBUFFER in host
 * byte order, while the glyph records keep them in file order. PaintList draws from the stored
 * records, so handlers change the model first and repaint last.
 */
#include "variation/ui/thvar.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QVariant>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

#include "app/zelk3_command.h"
#include "app/cocoaex.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "draw/qzdraw.h"
#include "model/diabase_parse.h"
#include "model/nodesunit.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "render/ui/ffoptions.h"
#include "render/ui/previewpanel.h"
#include "variation/interpolate.h"
#include "variation/interpolate_masters.h"
#include "variation/interpolate_walk.h"
#include "variation/ui/dlg_axis.h"
#include "variation/ui/dlg_edittuple.h"
#include "variation/ui/dlg_instance.h"
#include "variation/ui/dlg_selectcoords.h"
#include "variation/ui/dlg_varlist.h"
#include "variation/ui/dlg_varmetrics.h"
#include "variation/vardia.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_metricsat.h"
#include "variation/varimod_tables.h"

namespace VARGUI {

// Counts from 1. The glyph list is indexed with WINDOWGLYPH - 1, and windowGlyphValid has to hold
// before that.
uint16_t WINDOWGLYPH = 1;
// Enlargement of the thumbnail cell beyond 50 pixels in each direction. A row is CELLY + 51 pixels
// high, the last one being its separating line, and painting, scrolling and clicking have to agree
// on that height.
int32_t CELLX = 0, CELLY = 0;
// Set while the location dialog is open and the record is being changed; PaintList then just
// clears the box.
bool BUSY = false;

namespace {

// The edit of the default outline stored as its row was left for a master's
ZELK3::TKEPTEDIT DEFAULTEDIT;

using NODESUNIT::TNODES;
using VARIMOD::Ttuples;

const char* const kNoAxis =
    "The fist step in creating a variable font\n\ris to add one or more variation axes.\n\r"
    "Use \"Axis list\" on the drop-down menu.";

// The paint box of the rows: its events go to the window.
class TVarList : public QWidget {
 public:
  TVarList(Thvar* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QStringLiteral("hvarlist"));
    setAutoFillBackground(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override { owner_->PaintList(this); }
  void mousePressEvent(QMouseEvent* e) override { owner_->MouseDown(int(e->position().y())); }
  void wheelEvent(QWheelEvent* e) override {
    // A negative angle delta means the wheel was turned down, towards later rows.
    owner_->Wheel(e->angleDelta().y() < 0);
    e->accept();
  }

 private:
  Thvar* owner_;
};

// Makes the main window active again after a click here, so that the keyboard keeps working on the
// glyph and not on this tool window.
void focusMain() {
  if (ZELK3::GLOBAL_HWINDOW) ZELK3::GLOBAL_HWINDOW->activateWindow();
}

void repaintMap() {
  if (ZELK3::GLOBAL_HCMAPWND) ZELK3::GLOBAL_HCMAPWND->update();
}

void repaintWindow() {
  if (!HVAR) return;
  HVAR->update();
  HVAR->hvarlist->update();
}

VARIMOD::TGLYPHVARLIST& glyphvar() { return VARIMOD::GLYPHVAR(); }

bool windowGlyphValid() { return WINDOWGLYPH >= 1 && WINDOWGLYPH <= glyphvar().size(); }

void setMasterButtons() {
  if (!HVAR) return;
  // With VARSEL 0 the default outline is selected, which can be neither deleted nor given another
  // location.
  HVAR->hcb2->setEnabled(ZELK3H::VARSEL > 0);
  HVAR->hcb3->setEnabled(ZELK3H::VARSEL > 0);
}

}  // namespace

// ---- the model side ------------------------------------------------------------------------------

uint16_t GETNUMCOORDS() {
  // Without a valid glyph the answer is 1, the default row alone. Otherwise the default row is
  // added to the masters, so three masters give 4.
  if (!windowGlyphValid()) return 1;
  return uint16_t(glyphvar()[WINDOWGLYPH - 1].MasterCount + 1);
}

void ADJUSTSCROLL() {
  if (!HVAR) return;
  const int rows = GETNUMCOORDS();
  // Counts one row more than there are, so the last row can be scrolled up clear of the lower
  // edge. With CELLY 0, four rows and a list 200 pixels high this gives 5 * 51 - 200 = 55.
  const int overflow = (rows + 1) * (CELLY + 51) - HVAR->hvarlist->height();
  if (overflow > 0) HVAR->hcScrollBar->setMaximum(overflow);
  HVAR->hcScrollBar->setMinimum(0);
  HVAR->hcScrollBar->setPageStep(50);
  HVAR->hcScrollBar->setSingleStep(3);
}

void CREATEVARWINDOW(int32_t xadjust, int32_t yadjust, uint16_t glyph) {
  // The glyph comes in counted from 0 and is kept counted from 1.
  WINDOWGLYPH = uint16_t(glyph + 1);
  CELLX = xadjust;
  CELLY = yadjust;
  ADJUSTSCROLL();
}

void REFRESHVARWINDOW() { repaintWindow(); }

void LOAD_NEW_COORD_DATA(uint16_t g, uint16_t m) {
  // Both g and m count from 1 here, unlike the glyph index of ADDMASTER and DELETEMASTER, which
  // counts from 0.
  if (g < 1 || g > glyphvar().size()) return;
  VARIMOD::Tglyphcoordset& rec = glyphvar()[g - 1];
  if (m < 1 || m > rec.MasterCount || rec.CoordSetData.size() < m || rec.MasterTuples.size() < m) return;
  VARIMOD::Tcoordsetdata& cs = rec.CoordSetData[m - 1];
  std::vector<Ttuples>& tuples = rec.MasterTuples[m - 1];
  const VARDIA::Ttuplebuffer& b = VARDIA::TUPLEBUFFER;
  // Both flags are cleared first, so that what the master had before cannot linger and the buffer
  // alone decides the result.
  cs.flags &= uint8_t(~(VARIMOD::CS_EMBEDDEDPEAK | VARIMOD::CS_INTERMEDIATE));
  const auto fileOrder = [](const Ttuples& host) {
    Ttuples t = host;
    VARIMOD::SWAPTUPLE(t);
    return t;
  };
  if (b.intermediate) {
    cs.flags |= VARIMOD::CS_INTERMEDIATE;
    // The places are fixed: 0 for the peak, 1 for the start, 2 for the end. Place 0 is kept even
    // when the peak is a shared one, and a size of 3 is how PaintList and hcb3Click recognise an
    // intermediate region.
    if (tuples.size() < 3) tuples.resize(3);
    tuples[1] = fileOrder(b.start);
    tuples[2] = fileOrder(b.end);
  } else if (tuples.size() > 1) {
    tuples.resize(1);
  }
  // A shared peak is stored as a 0-based index without the embedded flag, so buffer index 3 is
  // written as 2. Unless there is an intermediate region, no tuple of the master's own remains.
  if (b.sharedindex > 0) {
    if (!b.intermediate) tuples.clear();
    cs.sharedTuple = uint16_t(b.sharedindex - 1);
    return;
  }
  cs.flags |= VARIMOD::CS_EMBEDDEDPEAK;
  if (tuples.empty()) tuples.resize(1);
  tuples[0] = fileOrder(b.peak);
}

// Returns the new number of masters, which is also the new master's number counted from 1, or 0
// when the glyph is out of range or already has MAXMASTERS.
uint16_t ADDMASTER(uint16_t g, uint16_t points) {
  if (g >= glyphvar().size()) return 0;
  VARIMOD::Tglyphcoordset& rec = glyphvar()[g];
  if (rec.MasterCount >= VARIMOD::MAXMASTERS) return 0;
  // The first master fixes the point count for the glyph; the argument is ignored for later ones.
  if (rec.MasterCount == 0) rec.VarPoints = points;
  const uint16_t n = uint16_t(rec.MasterCount + 1);
  rec.MasterCount = n;
  rec.CoordSetData.resize(n);
  rec.CoordSetData[n - 1] = VARIMOD::Tcoordsetdata{};
  rec.MasterDeltas.resize(n);
  // The four extra deltas belong to the phantom points that TrueType adds after the outline's own
  // points.
  for (auto& d : rec.MasterDeltas) d.resize(size_t(rec.VarPoints) + 4);
  // Zero deltas mean that the new master moves no point until it is edited. Its tuples stay empty
  // until LOAD_NEW_COORD_DATA gives it a location.
  std::fill(rec.MasterDeltas[n - 1].begin(), rec.MasterDeltas[n - 1].end(), VARIMOD::Tpointdelta{});
  rec.MasterTuples.resize(n);
  rec.MasterTuples[n - 1].clear();
  return n;
}

bool DELETEMASTER(uint16_t g, uint16_t m) {
  if (g >= glyphvar().size()) return false;
  VARIMOD::Tglyphcoordset& rec = glyphvar()[g];
  if (m < 1 || m > rec.MasterCount) return false;
  // The three arrays run parallel, so each has to lose the same place. The size is tested for each
  // one separately, since an array shorter than m has nothing to lose.
  const auto erase = [m](auto& v) {
    if (v.size() >= m) v.erase(v.begin() + (m - 1));
  };
  erase(rec.CoordSetData);
  erase(rec.MasterDeltas);
  erase(rec.MasterTuples);
  --rec.MasterCount;
  return true;
}

// True tells the caller that it may leave the outline, whether it was stored, discarded or had
// nothing to store. False means that the edit is still open and the caller has to stay where it
// is.
bool COMMITOUTLINE() {
  // When the window shows another glyph than the one being edited, there is nothing here to
  // commit.
  if (!ZELK3::FOPEN || !windowGlyphValid() || int32_t(WINDOWGLYPH) != ZELK3::GGG) return true;
  const uint16_t g = uint16_t(WINDOWGLYPH - 1);
  TNODES& nodes = NODESUNIT::NODES;
  // an outline only looked at has nothing to commit
  if (ZELK3::OUTLINEASOPENED()) return true;
  if (VARIMOD::GLYPHHASMASTER(g)) {
    // the default outline may gain or lose points or have contours turned round: its masters
    // follow it
    const bool matches = ZELK3H::VARSEL == 0
                             ? ZELK3::MATCHMASTERS(nodes, NODESUNIT::BASENODES, g)
                             : INTERPOLATE::CHECK_VAR_NODES_COMPATIBLE(NODESUNIT::BASENODES, nodes) == 0;
    if (!matches) {
      const uint32_t a = WINDOWS2::MESSAGEBOX(
          "The edited outline no longer matches the points and contours of the default outline,\n\r"
          "so it cannot be stored.\n\rDiscard the edit?",
          "Warning", WINDOWS2::MB_YESNO_QUESTION);
      // With Yes the Changed mark is cleared, so the edit is no longer pending and the caller goes
      // on without storing it. With No the mark stays and the outline remains open for correction.
      if (a != WINDOWS2::IDYES) return false;
      nodes.Changed = 0;
      return true;
    }
  }
  return ZELK3::SAVEGLYPH(ZELK3::GGG);
}

void AFTERAXISLIST() {
  using namespace VARIMOD;
  // State 0 with axes present means that the font has just received its first axis. The block
  // leaves the state nonzero, so later visits to the axis list skip it.
  if (ZELK3H::METRICS.VARSTATE == 0 && VAR_NUM_AXIS_RECORDS > 0) {
    ZELK3H::METRICS.VARSTATE = 3;
    ZELK3::GPREVIEW.atLocation = 1;
    VAR_GLYPHCOUNT = TTHMOD::NUMGLYPHS;
    if (VAR_NUM_INSTANCES == 0) {
      VAR_NUM_INSTANCES = 1;
      VAR_INSTANCE_RECORDS.fill(TInstanceRecord{});
      // A font without instances gets one at the default value of each axis. Records and axes
      // count from 1 but the coordinates inside a record from 0, hence i - 1, and the values are
      // stored byte-swapped.
      TInstanceRecord& r = VAR_INSTANCE_RECORDS[1];
      for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i)
        r.coordinates[i - 1] = SWAPFIXED(VAR_AXIS_RECORDS[i].defaultValue());
      // Name IDs 2 and 6 are the subfamily name and the PostScript name in the name table, so the
      // instance borrows names from there and needs no new ones.
      r.subfamilyNameID = SWAPWORD(2);
      r.postScriptNameID = SWAPWORD(6);
    }
  }
  if (VAR_NUM_AXIS_RECORDS == 0) {
    ZELK3H::METRICS.VARSTATE = 0;
    VAR_GLYPHCOUNT = 0;
  }
}

// ---- the window -------------------------------------------------------------------------------------

Thvar::Thvar(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("hvar"));
  setWindowTitle(QStringLiteral("Master Outlines"));
  setGeometry(600, 100, 249, 446);
  setMinimumSize(230, 230);
  setMaximumSize(300, 2000);

  hvaroptions = new QToolButton(this);
  hvaroptions->setObjectName(QStringLiteral("hvaroptions"));
  hvaroptions->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  hvaroptions->setToolTip(QStringLiteral("Options"));
  hvaroptions->setGeometry(6, 6, 28, 24);
  Label1 = new QLabel(QStringLiteral("Master Outlines"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(44, 8, 180, 20);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  const auto button = [this](const char* name, const char* text, int x) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 44, 70, 28);
    // Keeps a click on the button from taking the keyboard focus.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  hcb1 = button("hcb1", "Add", 8);
  hcb2 = button("hcb2", "Delete", 84);
  hcb3 = button("hcb3", "Edit", 160);
  hcb2->setEnabled(false);
  hcb3->setEnabled(false);

  hvarlist = new TVarList(this);
  hcScrollBar = new QScrollBar(Qt::Vertical, this);
  hcScrollBar->setObjectName(QStringLiteral("hcScrollBar"));
  hcScrollBar->setRange(0, 0);

  hmvaroptions = new QMenu(this);
  hmvaroptions->setObjectName(QStringLiteral("hmvaroptions"));
  const auto item = [this](const char* name, const char* text, void (Thvar::*slot)()) {
    QAction* a = hmvaroptions->addAction(QString::fromLatin1(text));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
  };
  item("hmAxis_301", "Axis list", &Thvar::hmAxis_301Click);
  item("hmInstance_302", "Named Instances", &Thvar::hmInstance_302Click);
  item("hmMetrics_303", "Metrics offsets", &Thvar::hmMetrics_303Click);
  hmvaroptions->addSeparator();
  item("hmViewer_304", "Variation viewer", &Thvar::hmViewer_304Click);

  connect(hvaroptions, &QToolButton::clicked, this, [this] { hvaroptionsClick(); });
  connect(hcb1, &QPushButton::clicked, this, [this] { hcb1Click(); });
  connect(hcb2, &QPushButton::clicked, this, [this] { hcb2Click(); });
  connect(hcb3, &QPushButton::clicked, this, [this] { hcb3Click(); });
  // PaintList reads the bar's value as its vertical offset, so a repaint is enough to scroll.
  connect(hcScrollBar, &QScrollBar::valueChanged, this, [this] { hvarlist->update(); });
}

void Thvar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int top = 86, barWidth = hcScrollBar->sizeHint().width();
  hcScrollBar->setGeometry(width() - barWidth, top, barWidth, std::max(0, height() - top - 30));
  hvarlist->setGeometry(0, top, width() - barWidth, height() - top);
  // The scroll range depends on the list's height, so it is worked out again after the new
  // geometry is set. During construction HVAR may still be null, which ADJUSTSCROLL tolerates.
  ADJUSTSCROLL();
}

void Thvar::closeEvent(QCloseEvent* e) {
  // the close box switches variable mode off
  e->ignore();
  ZELK3::CLOSEVARWINDOW();
  if (ZELK3H::VARON) return;  // the edit could not be stored: the window stays
  if (ZELK3::HM1524) ZELK3::HM1524->setChecked(false);
  ZELK3::CMENUFONT();
}

void Thvar::PaintList(QWidget* box) {
  using namespace QZDRAW;
  QPainter painter(box);
  TQTCONTEXT ctx(&painter);
  HDC dc = &ctx;
  painter.fillRect(box->rect(), Qt::white);
  if (BUSY) return;
  // A nonzero UPDATEVAR is a glyph number counted from 1 that the window is to show next. It is
  // taken up at the first repaint and zeroed, so that it takes effect once.
  if (ZELK3::UPDATEVAR > 0) {
    WINDOWGLYPH = uint16_t(ZELK3::UPDATEVAR);
    ZELK3::UPDATEVAR = 0;
    ADJUSTSCROLL();
    setMasterButtons();
  }
  if (!ZELK3::FOPEN || !windowGlyphValid() || WINDOWGLYPH > TTHMOD::NUMGLYPHS) {
    box->setProperty("probeRows", QVariantList{});
    return;
  }
  const int rows = GETNUMCOORDS();
  // The glyph now shown may have fewer masters than the one before; a selection past its last row
  // falls back to the default outline.
  if (ZELK3H::VARSEL >= rows) ZELK3H::VARSEL = 0;
  const uint16_t g = uint16_t(WINDOWGLYPH - 1);
  const VARIMOD::Tglyphcoordset& rec = glyphvar()[g];
  // local holds the default outline, opened once. Each row copies it into work and changes the
  // copy, so that one master's interpolation does not carry over into the next row.
  auto local = NODESUNIT::newNodes();
  auto work = NODESUNIT::newNodes();
  auto raw = std::make_unique<TTHMOD::TEMPGLYPH>();
  TTHMOD::OPENGLYPH(*local, *raw, g, true);
  const bool composite = raw->NUMCOMPONENTS > 0;
  const uint16_t upem = ZELK3H::METRICS.unitsPerEm ? ZELK3H::METRICS.unitsPerEm : 1000;
  // Scales the em to 50 pixels: with 1000 units per em s is 0.05, and an advance of 600 becomes 30
  // pixels. The substitute of 1000 keeps an em size of 0 from dividing by zero.
  const double s = 50.0 / upem;
  const int W = box->width();
  // Rows start above the box by the scrolled distance. Those out of view are walked as well, so
  // the description below covers the full list.
  int y = -hcScrollBar->value();
  QFont boldFont(QStringLiteral("Arial"));
  boldFont.setPixelSize(13);
  boldFont.setBold(true);
  QFont plainFont(QStringLiteral("Arial"));
  plainFont.setPixelSize(13);
  // what the rows say, one line each after the row height (read by the UI probe)
  QStringList described{QStringLiteral("rowheight=%1").arg(CELLY + 51)};
  QVariantList rowsShown;
  for (int r = 1; r <= rows; ++r) {
    if (r == ZELK3H::VARSEL + 1) QT_FILLRECT(dc, 0, y, W, y + CELLY + 50, QTPANELCOLOR);
    *work = *local;
    bool mixed = false;
    // Stays all zero for the default row, and METRICSAT below is then asked for the metrics at the
    // default location.
    Ttuples tuple{};
    uint16_t shared = 0;
    if (r > 1) {
      // Row 2 is the first master, which GETTUPLE counts as 0. Its result is the shared tuple's
      // number counted from 1, or 0 when the location is not a shared one.
      shared = VARIMOD::GETTUPLE(g, r - 2, tuple);
      if (composite) {
        auto rawCopy = std::make_unique<TTHMOD::TEMPGLYPH>(*raw);
        mixed = TTHMOD::COMPOSEVAR(*rawCopy, *work, WINDOWGLYPH, 0, 9999, 1, &tuple);
      } else {
        mixed = INTERPOLATE::INTERPOLATE_TUPLE(*work, 0, g, tuple);
      }
      NODESUNIT::ADDALLCONTROLSN(*work);
    } else if (composite) {
      auto rawCopy = std::make_unique<TTHMOD::TEMPGLYPH>(*raw);
      TTHMOD::COMPOSE(*rawCopy, *work, WINDOWGLYPH, 0, 9999);
    }
    // every row placed by the metrics the glyph has at its location (the default row's at the
    // default), those the Glyph metrics dialog shows and a save writes there: a composite
    // following the glyph lending it its metrics has that glyph's
    const VARIMOD::TMETRICSAT at = VARIMOD::METRICSAT(g, tuple);
    work->OriginX = zelk::wrap16(at.origin);
    work->AdvanceX = zelk::wrap16(at.advance);
    const int32_t y0 = (CELLY + 93) / 2;
    // Centres the advance width in the cell. With CELLX 0, origin 0, an advance of 600 and s 0.05,
    // (50 - 30) / 2 leaves 10 pixels on either side.
    const int32_t x0 = int32_t(zelk::pround(double(CELLX + 50) - double(work->AdvanceX - work->OriginX) * s)) / 2;
    QT_CREATEBUFFER(uint16_t(CELLX + 50), uint16_t(CELLY + 50), QT_PIXELRATIO(dc));
    QT_SETFILL(nullptr, QTBLACK);
    QT_DRAWGLYPH(nullptr, *work, int16_t(x0), int16_t(y0), s, true, false, true);
    QT_DRAWBUFFER(dc, 0, int16_t(y));

    painter.setPen(Qt::black);
    int t = y + 14;
    painter.setFont(boldFont);
    if (r == 1) {
      painter.drawText(CELLX + 60, t, QStringLiteral("Default outline"));
      described << QStringLiteral("Default outline");
    } else {
      const std::string label = [&] {
        std::string l = VARIMOD::GENERATENORMALISEDTUPLESTRING(tuple, 1);
        const size_t a = l.find_first_not_of(' ');
        return a == std::string::npos ? std::string() : l.substr(a, l.find_last_not_of(' ') - a + 1);
      }();
      described << QString::fromStdString((mixed ? "* " : "") + label);
      if (mixed) painter.drawText(CELLX + 53, t, QStringLiteral("*"));
      if (shared > 0 && shared <= VARIMOD::VAR_SHAREDTUPLENAMES.size()) {
        const std::string& name = VARIMOD::VAR_SHAREDTUPLENAMES[shared - 1];
        // A shared tuple's name is printed when it says something other than the location itself,
        // and it then pushes the axis texts down by one line of 12 pixels.
        if (name != label) {
          painter.drawText(CELLX + 60, t, VARDIA::NAMETEXT(name));
          t += 12;
        }
      }
      // one text per axis, as many per line as the row's height needs
      painter.setFont(plainFont);
      std::vector<std::string> texts;
      const bool three = rec.MasterTuples.size() > size_t(r - 2) && rec.MasterTuples[r - 2].size() == 3;
      for (int k = 1; k <= VARIMOD::VAR_NUM_AXIS_RECORDS; ++k) {
        std::string text = VARIMOD::GENERATESINGLENORMALISEDTUPLESTRING(tuple, k);
        if (!text.empty() && three)
          text += VARIMOD::GENERATESINGLENORMALISEDINTERMEDIATETUPLESTRING(rec.MasterTuples[r - 2][1],
                                                                            rec.MasterTuples[r - 2][2], k);
        const size_t a = text.find_first_not_of(' ');
        // Axes whose text is blank are left out, so n below counts just the axes that have
        // something to show.
        if (a != std::string::npos) texts.push_back(text.substr(a, text.find_last_not_of(' ') - a + 1));
      }
      const int n = int(texts.size());
      const int L = CELLY <= 0 ? 3 : 3 + CELLY / 12;
      // L is the number of lines the row has room for, P the number of texts put on one line. With
      // CELLY 24 L is 5, so twelve texts give P = 12 / 5 + 1 = 3 and fill four lines; up to five
      // texts get a line each.
      const int P = n > L ? n / L + 1 : 1;
      std::string line;
      int inLine = 0;
      for (int k = 0; k < n; ++k) {
        line += (inLine ? "  " : "") + texts[k];
        if (++inLine == P) {
          painter.drawText(CELLX + 60, t + 12, QString::fromStdString(line));
          t += 12;
          line.clear();
          inLine = 0;
        }
      }
      // Prints the last line when it was left with fewer than P texts.
      if (!line.empty()) painter.drawText(CELLX + 60, t + 12, QString::fromStdString(line));
    }
    QT_DRAWLINE(dc, 0, y + CELLY + 51, W, y + CELLY + 51, QTBLACK);
    // the row as drawn: its label, its glyph (1-based), and the origin, advance and left edge its thumbnail is placed by
    QVariantMap shown{{QStringLiteral("text"), described.back()},
                      {QStringLiteral("selected"), r == ZELK3H::VARSEL + 1},
                      {QStringLiteral("rect"), QRect(0, y, W, CELLY + 51)},
                      {QStringLiteral("glyph"), int(WINDOWGLYPH)},
                      {QStringLiteral("origin"), int(work->OriginX)},
                      {QStringLiteral("advance"), int(work->AdvanceX)}};
    if (work->NumPoints > 0) shown.insert(QStringLiteral("xmin"), int(NODESUNIT::BOUNDS_GLYPHN(*work).xMin));
    rowsShown.append(shown);
    y += CELLY + 51;
  }
  const QString text = described.join(QLatin1Char('\n'));
  // Both values are written only when they differ, because setting them sends a change
  // notification and this code runs at every repaint.
  if (box->accessibleDescription() != text) box->setAccessibleDescription(text);
  if (box->property("probeRows").toList() != rowsShown) box->setProperty("probeRows", rowsShown);
}

void Thvar::MouseDown(int my) {
  focusMain();
  if (!ZELK3::FOPEN) return;
  const int rows = GETNUMCOORDS();
  // Adding 0.5 before rounding turns the position into a row counted from 1. With rows of 51
  // pixels, y 10 gives 0.70 and row 1, y 60 gives 1.68 and row 2. A click below the last row
  // selects the default outline.
  int r = int(zelk::pround((double(hcScrollBar->value()) + my) / double(CELLY + 51) + 0.5));
  if (r < 1 || r > rows) r = 1;
  if (r - 1 != ZELK3H::VARSEL) {
    // the default outline's edit is stored as its row is left, yet Undo can still take it back
    // at the default outline: back there from a master left as it was shown, the glyph has its
    // mark again and the font its mark from before
    const bool fromDefault = ZELK3H::VARSEL == 0, masterAsOpened = ZELK3H::VARSEL > 0 && ZELK3::OUTLINEASOPENED();
    // Read before COMMITOUTLINE, since it describes the edit as it stands before being stored.
    const ZELK3::TKEPTEDIT kept = fromDefault ? ZELK3::KEPTEDIT() : DEFAULTEDIT;
    if (!COMMITOUTLINE()) return;
    // The remembered mark survives moves from one master to another as long as each is left as it
    // was opened. It is dropped when a master was edited, or on return to the default row, where
    // kept still holds it for KEEPEDITMARK below.
    if (fromDefault) DEFAULTEDIT = kept;
    else if (r == 1 || !masterAsOpened) DEFAULTEDIT = {};
    ZELK3H::VARSEL = uint16_t(r - 1);
    auto& label = ZELK3::GPREVIEW.locationLabel;
    if (r == 1) {
      label.clear();
    } else {
      Ttuples tuple{};
      const uint16_t shared = VARIMOD::GETTUPLE(uint16_t(WINDOWGLYPH - 1), r - 2, tuple);
      if (shared > 0 && shared <= VARIMOD::VAR_SHAREDTUPLENAMES.size()) {
        // The preview is labelled with the shared tuple's name if there is one, otherwise with the
        // location written out.
        label = VARIMOD::VAR_SHAREDTUPLENAMES[shared - 1];
      } else {
        std::string l = VARIMOD::GENERATENORMALISEDTUPLESTRING(tuple, 1);
        const size_t a = l.find_first_not_of(' ');
        label = a == std::string::npos ? std::string() : l.substr(a);
      }
    }
    // VARSEL already names the new row at this point, and the edit mark is put back after the
    // reload so that it applies to the outline just loaded.
    ZELK3::RELOADGLYPH_997();
    if (masterAsOpened) ZELK3::KEEPEDITMARK(kept);
    repaintWindow();
  }
  setMasterButtons();
}

void Thvar::Wheel(bool down) {
  // One wheel event moves by a quarter of the visible height, held within the bar's range.
  const int step = hvarlist->height() / 4;
  hcScrollBar->setValue(down ? std::min(hcScrollBar->maximum(), hcScrollBar->value() + step)
                             : std::max(0, hcScrollBar->value() - step));
  hvarlist->update();
}

void Thvar::hcb1Click() {
  focusMain();
  if (!ZELK3::FOPEN || !windowGlyphValid()) return;
  if (VARIMOD::VAR_NUM_AXIS_RECORDS == 0) {
    WINDOWS2::MESSAGEBOX(kNoAxis, "Error", WINDOWS2::MB_WARNING);
    return;
  }
  if (NODESUNIT::NODES.IsCubic) {
    WINDOWS2::MESSAGEBOX("This glyph has PostScript curves.\n\rOnly TrueType variable fonts are currently supported.",
                         "Error", WINDOWS2::MB_WARNING);
    return;
  }
  // The pending edit is stored before the glyph gains a master, so the points counted below are
  // those of a committed outline.
  if (!COMMITOUTLINE()) return;
  // ADDMASTER creates the master without a location and LOAD_NEW_COORD_DATA supplies it
  // afterwards. BUSY stops repaints from drawing that half-built record, and it has to be cleared
  // again before the final repaint.
  BUSY = true;
  VARDIA::TUPLEBUFFER = VARDIA::Ttuplebuffer{};
  const int32_t result = TTHDIA::RUNWRAPPED([this] { return DLG_EDITTUPLE::EDIT_TUPLE_DLG(this, true); });
  if (result == 1) {
    const uint16_t g = uint16_t(WINDOWGLYPH - 1);
    // Has to be asked before ADDMASTER, after which the glyph has a master in any case.
    const bool first = !VARIMOD::GLYPHHASMASTER(g);
    const uint16_t n = ADDMASTER(g, INTERPOLATE::COUNT_VAR_POINTS(NODESUNIT::NODES));
    if (n > 0) {
      if (first) {
        ZELK3H::EDITLEVEL = 2;
        ZELK3::UPDATESTUFF_996();
      }
      // Takes the glyph number counted from 1, whereas ADDMASTER was given g counted from 0.
      // VARSEL is not touched, so the outline selected before stays selected.
      LOAD_NEW_COORD_DATA(WINDOWGLYPH, n);
      ZELK3::FONTCHANGEDBESIDE();
      // The glyph map is repainted when the glyph gets its first master, and in hcb2Click when it
      // loses its last.
      if (n == 1) repaintMap();
    }
  }
  BUSY = false;
  ADJUSTSCROLL();
  repaintWindow();
}

void Thvar::hcb2Click() {
  focusMain();
  if (!ZELK3::FOPEN || ZELK3H::VARSEL == 0 || !windowGlyphValid()) return;
  if (WINDOWS2::MESSAGEBOX("This operation cannot be undone.\n\rDelete outline set?", "Warning",
                           WINDOWS2::MB_YESNO_QUESTION) != WINDOWS2::IDYES)
    return;
  const uint16_t g = uint16_t(WINDOWGLYPH - 1);
  DELETEMASTER(g, ZELK3H::VARSEL);
  // The masters behind the deleted one have moved down a place, so the old number would now mean
  // another master or none. It is reset before GETGLYPH loads the outline again.
  ZELK3H::VARSEL = 0;
  ZELK3::FONTCHANGEDBESIDE();
  // the master's edits go with it: the default outline comes back as stored
  NODESUNIT::NODES.Changed = 0;
  if (!VARIMOD::GLYPHHASMASTER(g)) ZELK3H::EDITLEVEL = 0;
  ZELK3::GETGLYPH(ZELK3::GGG);
  ZELK3SEAMS::REPAINTPANEL();
  ZELK3::CMENUGLYPH();
  setMasterButtons();
  ADJUSTSCROLL();
  repaintWindow();
  if (!VARIMOD::GLYPHHASMASTER(g)) repaintMap();
}

void Thvar::hcb3Click() {
  focusMain();
  if (!ZELK3::FOPEN || ZELK3H::VARSEL == 0 || !windowGlyphValid()) return;
  const uint16_t g = uint16_t(WINDOWGLYPH - 1);
  // the master's edits are stored against its present location before the location changes
  if (!COMMITOUTLINE()) return;
  BUSY = true;
  VARDIA::Ttuplebuffer& b = VARDIA::TUPLEBUFFER;
  b = VARDIA::Ttuplebuffer{};
  b.sharedindex = VARIMOD::GETTUPLE(g, ZELK3H::VARSEL - 1, b.peak);
  // The peak comes from the record in file order and the dialog works in host order;
  // LOAD_NEW_COORD_DATA swaps it back when the location is stored.
  VARIMOD::SWAPTUPLE(b.peak);
  const auto& tuples = glyphvar()[g].MasterTuples;
  if (tuples.size() >= ZELK3H::VARSEL && tuples[ZELK3H::VARSEL - 1].size() == 3) {
    b.start = tuples[ZELK3H::VARSEL - 1][1];
    b.end = tuples[ZELK3H::VARSEL - 1][2];
    VARIMOD::SWAPTUPLE(b.start);
    VARIMOD::SWAPTUPLE(b.end);
    b.intermediate = 1;
  }
  // The dialog marks the font itself when the location changed.
  const int32_t result = TTHDIA::RUNWRAPPED([this] {
    return DLG_EDITTUPLE::EDIT_TUPLE_DLG(this, false);
  });
  // Anything but an accepted dialog leaves the master's location as it was.
  if (result == 1) LOAD_NEW_COORD_DATA(WINDOWGLYPH, ZELK3H::VARSEL);
  BUSY = false;
  // the canvas shows the master where it now is
  if (result == 1) ZELK3::RELOADGLYPH_997();
  repaintWindow();
}

void Thvar::hvaroptionsClick() {
  if (!ZELK3::FOPEN) return;
  hmvaroptions->popup(hvaroptions->mapToGlobal(QPoint(0, hvaroptions->height())));
}

void Thvar::hmAxis_301Click() {
  if (!ZELK3::FOPEN) return;
  TTHDIA::RUNWRAPPED([this] { return DLG_VARAXIS::AXIS_DLG(this); });
  // Taken after the axis dialog has closed, so the comparison picks up just the switch between a
  // static and a variable font that AFTERAXISLIST makes.
  const uint8_t before = ZELK3H::METRICS.VARSTATE;
  AFTERAXISLIST();
  if (ZELK3H::METRICS.VARSTATE != before) VARDIA::MARKEDITED();
  // the master being edited went with the last axis: the default outline comes back
  if (ZELK3H::VARON && ZELK3H::VARSEL > 0 && ZELK3H::VARSEL >= GETNUMCOORDS()) {
    // GETNUMCOORDS includes the default row: with three rows a VARSEL of 2 still names a master,
    // with two rows it does not. Changed is cleared before the reload, as the outline it refers to
    // no longer exists.
    ZELK3H::VARSEL = 0;
    NODESUNIT::NODES.Changed = 0;
    ZELK3::RELOADGLYPH_997();
    setMasterButtons();
  }
  ADJUSTSCROLL();
  ZELK3::CMENUFONT();
  ZELK3::PV_REFRESH(true);
  repaintWindow();
}

void Thvar::hmInstance_302Click() {
  if (!ZELK3::FOPEN) return;
  if (VARIMOD::VAR_NUM_AXIS_RECORDS == 0) {
    WINDOWS2::MESSAGEBOX(kNoAxis, "Error", WINDOWS2::MB_WARNING);
    return;
  }
  TTHDIA::RUNWRAPPED([this] { return DLG_VARINSTANCE::INSTANCE_DLG(this); });
  repaintWindow();
}

void Thvar::hmMetrics_303Click() {
  if (!ZELK3::FOPEN) return;
  if (VARIMOD::VAR_NUM_AXIS_RECORDS == 0) {
    WINDOWS2::MESSAGEBOX(kNoAxis, "Error", WINDOWS2::MB_WARNING);
    return;
  }
  TTHDIA::RUNWRAPPED([this] { return DLG_VARMETRICS::VARMETRICS_DLG(this); });
  ZELK3::PV_REFRESH(true);
  repaintWindow();
}

void Thvar::hmViewer_304Click() {
  if (!ZELK3::FOPEN) return;
  // The edit has to be stored before the viewer opens; if that fails, the viewer is not shown.
  if (!ZELK3::SAVEGLYPH(ZELK3::GGG)) return;
  VARDIA::COORDINATEBUFFER.viewer = 1;
  // PREDIALOG and POSTDIALOG enclose the dialog, and DOPROGRESS is on just while it runs. Both are
  // put back before the preview is refreshed.
  ZELK3::PREDIALOG();
  ZELK3::DOPROGRESS = true;
  DLG_SELECTCOORDS::SELECT_TUPLE_DLG(this);
  ZELK3::DOPROGRESS = false;
  ZELK3::POSTDIALOG();
  ZELK3::PV_REFRESH(true);
  repaintWindow();
}

// ---- the command -------------------------------------------------------------------------------------

void hmVariable_1524Click() {
  if (!ZELK3::FOPEN || !HVAR) return;
  // A minimised window would otherwise stay minimised when variable mode is switched on.
  HVAR->setWindowState(HVAR->windowState() & ~Qt::WindowMinimized);
  if (ZELK3H::VARON) {
    ZELK3::CLOSEVARWINDOW();
  } else {
    ZELK3::BACKOFF();
    DIABASE::FILLTYPE = 0;
    static bool placed = false;
    if (!placed && ZELK3::GLOBAL_HWINDOW) {
      // the first showing goes to the right end of the main window, clear of the glyph drawn at
      // the canvas's origin
      placed = true;
      const QRect main = ZELK3::GLOBAL_HWINDOW->frameGeometry();
      // With the main window's right edge at 1400 and a width of 249, the window's left edge goes
      // to 1131. As placed is static, later showings leave the position alone.
      HVAR->move(main.right() - HVAR->width() - 20, main.top() + 150);
      COCOAEX::KEEPONSCREEN(HVAR);
    }
    // GGG counts from 1 and CREATEVARWINDOW expects a glyph counted from 0. The call precedes
    // OPENVARWINDOW so that glyph and cell size are set before the window appears.
    CREATEVARWINDOW(ZELK3::CMXADJ, ZELK3::CMYADJ, uint16_t(ZELK3::GGG - 1));
    ZELK3::OPENVARWINDOW();
    setMasterButtons();
  }
  // The menu mark is read from VARON and not simply toggled, because CLOSEVARWINDOW leaves VARON
  // set when the edit could not be stored.
  if (ZELK3::HM1524) ZELK3::HM1524->setChecked(ZELK3H::VARON);
  ZELK3::CMENUGLYPH();
  focusMain();
}

void REGISTERVARIATIONCOMMANDS(std::map<std::string, std::function<void()>>& handlers) {
  handlers["hmVariable_1524Click"] = hmVariable_1524Click;
  // the full-font preview's options choose their location with the location selector
  FFOPTIONS::SELECTLOCATION = [](QWidget* owner, FFOPTIONS::Tcoordinatebuffer& location) {
    // The preview options and the selector have separate buffer types, so the fields are copied
    // across before the dialog and back after it. A cancelled dialog returns before the copy back
    // and leaves the caller's location untouched.
    VARDIA::Tcoordinatebuffer& b = VARDIA::COORDINATEBUFFER;
    b.coordinates = location.coordinates;
    b.tuple = location.tuple;
    // A negative instance becomes 0; cast directly to 16 bits, -1 would turn into 65535. The
    // palette below is likewise held at 1 or more.
    b.instance = uint16_t(std::max(0, location.instance));
    b.name = location.name;
    b.viewer = location.viewer ? 1 : 0;
    VARDIA::TFFPARAMS_COLOURON = FFOPTIONS::TFFPARAMS.colourOn ? 1 : 0;
    VARDIA::TFFPARAMS_PALETTE = uint16_t(std::max(1, FFOPTIONS::TFFPARAMS.palette));
    if (DLG_SELECTCOORDS::SELECT_TUPLE_DLG(owner) != 1) return false;
    location.coordinates = b.coordinates;
    location.tuple = b.tuple;
    location.instance = b.instance;
    location.name = b.name;
    location.accepted = true;
    return true;
  };
}

}  // namespace VARGUI
