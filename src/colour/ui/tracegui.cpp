/*
 * Traces a picture into glyph contours through a three-page dialog, and runs the commands for SVG
 * import and export and for the background picture or outline. The dialog works on TRACERP and
 * RESULT, which outlive it: the picture is loaded and cropped, made two-tone, traced into RESULT,
 * and added to NODES only when Trace succeeds. Tracing itself writes into NODES, so the glyph is
 * saved and put back around it. The menu commands wrap these steps with undo and repainting, and
 * the background state is shared through BMPUNIT, BACKNODES and the session's BACKLAYER.
 */
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "colour/ui/tracegui.h"

#include "colour/zelkmedia.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QLinearGradient>
#include <QFrame>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>

#include "app/diabase.h"
#include "app/tthdia.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_links.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "app/zelk3_command.h"
#include "colour/bmpunit.h"
#include "colour/ui/bmpunit_view.h"
#include "colour/ui/thlayers.h"
#include "colour/potrace.h"
#include "colour/tracer.h"
#include "colour/vectorimport.h"
#include "draw/qzdraw.h"
#include "editor/editor_seams.h"
#include "geometry/action_run.h"
#include "editor/thtoolbox.h"
#include "model/cmapex.h"
#include "model/pascal.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_psnames.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace IMPORTTRACE {

using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using ZELK3LINKS::NUM;

// What ADDCONTOURS returned for the last run. IMPORT_TRACE sets it to 0 before the dialog opens,
// so 0 afterwards means that the glyph gained nothing.
int32_t POINTS_TRACED = 0;

namespace {

int32_t HEIGHTS[3] = {0, 0, 0};  // x-height, cap height, units per em
// Output scale of the last trace made to a target height, independent of the input resolution used
// for it. The choice "Same scale as last trace" reads it; it is 1.0 until such a trace has run.
double LASTSCALE = 1.0;
// This and INVERT are kept between dialogs in plain variables and reset by INIT_TRACE, while the
// other settings go through ZELK3LINKS.
int32_t SCALECHOICE = 0;
bool INVERT = false;
// Created by the first IMPORT_TRACE and kept. The form binds a reference to it, so it must exist
// before a form is constructed.
std::unique_ptr<TRACER::Ttracer> TRACERP;
std::unique_ptr<TNODES> RESULT;
QDialog* CURRENT = nullptr;

int32_t setting(NUM n) { return static_cast<int32_t>(ZELK3LINKS::GETNUM(n)); }

// The first QImage only wraps b's pixels. copy() gives the result its own memory, so it may
// outlive b or a change to it.
QImage imageOf(const MONOFILTER::TBGRABitmap& b, bool opaque) {
  QImage img(b.Data.data(), b.Width, b.Height, b.Width * 4, QImage::Format_ARGB32);
  QImage copy = img.copy();
  if (opaque)
    for (int y = 0; y < copy.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(copy.scanLine(y));
      // Sets alpha to 255 and leaves the colour bits alone, so a pixel with no opacity is still
      // painted.
      for (int x = 0; x < copy.width(); ++x) row[x] |= 0xFF000000u;
    }
  return copy;
}

// One 400 x 400 panel of the wizard; the form paints it and handles its mouse.
class TracePanel : public QWidget {
 public:
  // Callbacks that are not set are skipped, so a panel without mouse handling needs only paint.
  std::function<void(QPainter&)> paint;
  std::function<void(QMouseEvent*)> down, move, up;
  std::function<void(QWheelEvent*)> wheel;
  explicit TracePanel(const char* name) {
    setObjectName(name);
    setFixedSize(400, 400);
    // Move events arrive even with no button down, so the move callback has to check for itself
    // whether a pan or a crop is under way.
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (paint) paint(p);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (down) down(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (move) move(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (up) up(e);
  }
  void wheelEvent(QWheelEvent* e) override {
    if (wheel) wheel(e);
  }
};

// r and b are the last pixels covered, not one past them: with a one-pixel pen, 0, 0, 399, 399
// runs along the very edge of a 400 x 400 panel.
void frame(QPainter& p, const QColor& c, int l, int t, int r, int b) {
  p.setPen(c);
  p.setBrush(Qt::NoBrush);
  p.drawRect(l, t, r - l, b - t);
}

// The tracing dialog. It needs TRACERP and RESULT to be set before construction. The glyph gains
// contours only in traceClick; all other paths change just the tracer, the settings and RESULT.
class TForm_Tracer : public QDialog {
 public:
  TForm_Tracer();
  ~TForm_Tracer() override { CURRENT = nullptr; }
  // Cancel, Escape and the close box: nothing is added; the settings are kept.
  void reject() override {
    clearResult();
    T.CLEAR();
    savesettings();
    QDialog::reject();
  }

 private:
  TRACER::Ttracer& T = *TRACERP;
  QTabWidget* dt_tabs;
  QPushButton *dt_previous, *dt_next, *IDCancel, *dt_trace, *dt_load, *dt_preview;
  QComboBox* dt_scale;
  QLineEdit *dt_zoom, *dt_nodes;
  QToolButton *dt_minus, *dt_plus;
  QSlider *dt_threshold, *dt_rescale, *dt_alpha, *dt_turd;
  QCheckBox *dt_resample, *dt_invert, *dt_shownodes, *dt_autopreview;
  TracePanel *PaintBox1, *PaintBox2, *PaintBox3;
  bool panning = false, dragging = false;
  // Pointer and view position when the pan began. Each move is worked out from these, so rounding
  // or missed events do not add up.
  QPoint panStart;
  int32_t panViewX = 0, panViewY = 0;
  // The crop being dragged, in panel pixels and in the order of the drag. Right may be less than
  // Left, so it goes through CORRECTRECT before use.
  TRACER::TRect drag;

  void pages();
  // Previous is off on the first page and Next on the last, so this must run after each change of
  // page.
  void enableSteps() {
    dt_previous->setEnabled(dt_tabs->currentIndex() > 0);
    dt_next->setEnabled(dt_tabs->currentIndex() < dt_tabs->count() - 1);
  }
  // The result outline is emptied whenever the two-tone picture changes; `previewed` tells that
  // the preview of the current picture was made (it may have found nothing to trace).
  bool previewed = false;
  void clearResult() {
    *RESULT = *NODESUNIT::newNodes();
    previewed = false;
  }
  // A scale of 0.5 is shown as 50%.
  void showzoom(double z) { dt_zoom->setText(QString::number(zelk::pround(z * 100)) + "%"); }
  // Takes the last slot of the last contour as the count, and 0 when there is no contour to ask
  // about. Red above 1500 is only a warning; the limits that stop a trace are tested in
  // traceClick.
  void shownodes() {
    const TNODES& r = *RESULT;
    const int n = r.NumContours > 0 ? NODESUNIT::lastSlot(r, r.NumContours) : 0;
    dt_nodes->setText(QString::number(n));
    QPalette pal = dt_nodes->palette();
    pal.setColor(QPalette::Text, n > 1500 ? Qt::red : Qt::black);
    dt_nodes->setPalette(pal);
  }
  // Run on both ways out, cancel and a successful trace, so the next dialog starts with the same
  // controls.
  void savesettings() {
    ZELK3LINKS::SETNUM(NUM::T_AUTOPREVIEW, dt_autopreview->isChecked());
    INVERT = dt_invert->isChecked();
    ZELK3LINKS::SETNUM(NUM::T_RESAMPLE, dt_resample->isChecked());
    ZELK3LINKS::SETNUM(NUM::T_SHOWNODES, dt_shownodes->isChecked());
    SCALECHOICE = dt_scale->currentIndex();
    ZELK3LINKS::SETNUM(NUM::T_RESOLUTION, dt_rescale->value());
    ZELK3LINKS::SETNUM(NUM::T_ALPHAMAX, dt_alpha->value());
    ZELK3LINKS::SETNUM(NUM::T_TURDSIZE, dt_turd->value());
    ZELK3LINKS::SETNUM(NUM::T_THRESHOLD, dt_threshold->value());
  }
  // Starts from the tracer's present parameters so that those without a slider keep their values.
  // The curvature slider holds hundredths: 133 becomes an alphamax of 1.33.
  void GetParamControls() {
    potrace_param_t p = T.GETPARAMS();
    p.alphamax = dt_alpha->value() / 100.0;
    p.turdsize = dt_turd->value();
    ZELK3LINKS::SETNUM(NUM::T_ALPHAMAX, dt_alpha->value());
    ZELK3LINKS::SETNUM(NUM::T_TURDSIZE, dt_turd->value());
    T.SETPARAMS(p);
  }
  // Maps the slider's 10 to 100 onto 0.29 to 1.19; position 81 gives exactly the picture's own
  // size, (81 - 1) / 100 + 0.2 = 1.0.
  double GetRescale() const { return (dt_rescale->value() - 1) / 100.0 + 0.2; }
  void dopreview();
  void trace(int32_t height, double scale);
  void traceClick();
  void loadClick();
  void drawRaw(QPainter& p);
  void drawBw(QPainter& p);
  void drawPreview(QPainter& p);
};

// line is the step of an arrow key and page that of a click beside the handle. The range has to be
// set before any value is, or the value would be cut to the default range.
QSlider* slider(const char* name, int lo, int hi, int line, int page) {
  auto* s = new QSlider(Qt::Horizontal);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setSingleStep(line);
  s->setPageStep(page);
  s->setFixedWidth(250);
  return s;
}

QCheckBox* check(const char* name, const char* text) {
  auto* c = new QCheckBox(text);
  c->setObjectName(name);
  return c;
}

// Puts the slider between its caption and the labels of its two ends. The layout makes all of them
// children of the returned widget, which then owns them.
QWidget* sliderBlock(const char* caption, QSlider* s, const char* low, const char* high) {
  auto* w = new QWidget;
  auto* g = new QGridLayout(w);
  g->setContentsMargins(0, 0, 0, 0);
  g->addWidget(new QLabel(caption), 0, 0, 1, 2);
  g->addWidget(s, 1, 0, 1, 2);
  g->addWidget(new QLabel(low), 2, 0, Qt::AlignLeft);
  g->addWidget(new QLabel(high), 2, 1, Qt::AlignRight);
  return w;
}

// The small illustration at the foot of each page: a letter as a picture with a crop frame (1),
// the same letter turned two-tone (2), and its traced outline with the nodes (3).
QLabel* illustration(int page) {
  QPixmap pm(250, 96);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f("DejaVu Serif");
  f.setPixelSize(86);
  f.setBold(true);
  QPainterPath a;
  a.addText(0, 0, f, "a");
  // Text is placed by its baseline, so the letter is moved to bring the centre of its bounds to
  // 125, 48, the middle of the 250 x 96 picture.
  a.translate(125 - a.boundingRect().center().x(), 48 - a.boundingRect().center().y());
  switch (page) {
    case 1: {
      QLinearGradient shade(0, 0, 250, 96);
      shade.setColorAt(0, QColor(235, 228, 215));
      shade.setColorAt(1, QColor(190, 182, 170));
      p.fillRect(pm.rect(), shade);
      p.fillPath(a, QColor(80, 72, 64));
      p.setPen(QPen(QColor(30, 90, 200), 1, Qt::DashLine));
      p.drawRect(a.boundingRect().adjusted(-8, -6, 8, 6));
      break;
    }
    case 2:
      p.save();
      // The clip splits the picture down the middle: the grey letter is drawn in the left half and
      // the black one in the right, from the same path.
      p.setClipRect(0, 0, 125, 96);
      p.fillRect(pm.rect(), QColor(200, 196, 188));
      p.fillPath(a, QColor(95, 90, 84));
      p.restore();
      p.setClipRect(125, 0, 125, 96);
      p.fillPath(a, Qt::black);
      p.setClipping(false);
      p.setPen(QColor(160, 160, 160));
      p.drawLine(125, 0, 125, 96);
      break;
    default: {
      p.setPen(QPen(Qt::black, 1.5));
      p.drawPath(a);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(30, 90, 200));
      // Marks about six points of each flattened subpath: 60 points give a step of 10. The lower
      // bound of 1 keeps the loop moving when a polygon has fewer than six points.
      for (const QPolygonF& poly : a.toSubpathPolygons())
        for (int k = 0; k < poly.size(); k += std::max<int>(1, int(poly.size()) / 6))
          p.drawRect(QRectF(poly[k].x() - 2, poly[k].y() - 2, 4, 4));
      break;
    }
  }
  // The painter must let go of the pixmap before the label takes it.
  p.end();
  auto* l = new QLabel;
  l->setObjectName(QString("dt_image%1").arg(page));
  l->setPixmap(pm);
  l->setFrameShape(QFrame::StyledPanel);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

// The order matters: pages() creates the controls, then they get their stored values, and only
// then are the signals connected. Loading the settings therefore starts no conversion or preview,
// and the tracer is given its values by hand.
TForm_Tracer::TForm_Tracer() {
  CURRENT = this;
  setObjectName("TForm_Tracer");
  setWindowTitle("Trace graphic");
  setWindowFlags(DIABASE::DIALOGFLAGS);
  setFixedSize(709, 529);
  dt_tabs = new QTabWidget;
  dt_tabs->setObjectName("dt_tabs");
  dt_previous = new QPushButton("Previous");
  dt_previous->setObjectName("dt_previous");
  dt_next = new QPushButton("Next");
  dt_next->setObjectName("dt_next");
  IDCancel = new QPushButton("Cancel");
  IDCancel->setObjectName("IDCancel");
  dt_trace = new QPushButton("Trace");
  dt_trace->setObjectName("dt_trace");
  // Enter in the dialog starts the trace from whichever page is showing.
  dt_trace->setDefault(true);
  pages();
  auto* v = new QVBoxLayout(this);
  v->addWidget(dt_tabs);
  v->addLayout(DIABASE::BUTTONROW({dt_previous, dt_next, IDCancel, dt_trace}));

  // Create
  T.INITGRAPHIC();
  // RESULT still holds the outline of the previous dialog and is emptied before anything can be
  // painted.
  clearResult();
  // traceClick chooses by position in this list, so its switch and this order must change
  // together.
  for (const char* s : {"Uppercase height", "Lowercase height", "Same scale as last trace", "EM unit height"})
    dt_scale->addItem(s);
  dt_scale->setCurrentIndex(SCALECHOICE);
  dt_autopreview->setChecked(setting(NUM::T_AUTOPREVIEW) != 0);
  dt_resample->setChecked(setting(NUM::T_RESAMPLE) != 0);
  dt_shownodes->setChecked(setting(NUM::T_SHOWNODES) != 0);
  dt_invert->setChecked(INVERT);
  dt_threshold->setValue(setting(NUM::T_THRESHOLD));
  dt_rescale->setValue(setting(NUM::T_RESOLUTION));
  dt_alpha->setValue(setting(NUM::T_ALPHAMAX));
  dt_turd->setValue(setting(NUM::T_TURDSIZE));
  T.SETTHRESHOLD(static_cast<uint8_t>(dt_threshold->value()));
  T.SETRESAMPLE(dt_resample->isChecked());
  T.SETINVERT(dt_invert->isChecked());
  showzoom(T.GETSCALE());
  dt_preview->setEnabled(!dt_autopreview->isChecked());
  dt_tabs->setCurrentIndex(0);
  enableSteps();
  // The handlers that keep the tooltips up to date are not connected yet, so the first values are
  // set here.
  for (QSlider* s : {dt_threshold, dt_rescale, dt_alpha, dt_turd}) s->setToolTip(QString::number(s->value()));

  connect(dt_previous, &QPushButton::clicked, this, [this] {
    dt_tabs->setCurrentIndex(std::max(0, dt_tabs->currentIndex() - 1));
    enableSteps();
  });
  connect(dt_next, &QPushButton::clicked, this, [this] {
    dt_tabs->setCurrentIndex(std::min(dt_tabs->count() - 1, dt_tabs->currentIndex() + 1));
    enableSteps();
  });
  // Covers a click on a tab itself, which changes the page without Previous or Next.
  connect(dt_tabs, &QTabWidget::currentChanged, this, [this] { enableSteps(); });
  connect(dt_load, &QPushButton::clicked, this, [this] { loadClick(); });
  connect(dt_minus, &QToolButton::clicked, this, [this] {
    showzoom(T.MINUSVIEW());
    PaintBox1->update();
  });
  connect(dt_plus, &QToolButton::clicked, this, [this] {
    showzoom(T.PLUSVIEW());
    PaintBox1->update();
  });
  // A new threshold changes the two-tone picture, so any outline traced from the old one is
  // dropped. The third panel is repainted too, which makes a fresh preview when auto preview is
  // on.
  connect(dt_threshold, &QSlider::valueChanged, this, [this](int v) {
    dt_threshold->setToolTip(QString::number(v));
    T.SETTHRESHOLD(static_cast<uint8_t>(v));
    T.CONVERTBW();
    clearResult();
    PaintBox2->update();
    PaintBox3->update();
  });
  connect(dt_resample, &QCheckBox::toggled, this, [this](bool on) {
    T.SETRESAMPLE(on);
    clearResult();
    PaintBox2->update();
    PaintBox3->update();
  });
  connect(dt_invert, &QCheckBox::toggled, this, [this](bool on) {
    T.SETINVERT(on);
    clearResult();
    PaintBox2->update();
    PaintBox3->update();
  });
  // These three alter only the tracing and not the two-tone picture, so the old outline stays.
  // With auto preview off it is shown until Preview is pressed; Trace reads the sliders again in
  // any case.
  for (QSlider* s : {dt_rescale, dt_alpha, dt_turd})
    connect(s, &QSlider::valueChanged, this, [this, s](int v) {
      s->setToolTip(QString::number(v));
      if (dt_autopreview->isChecked()) {
        dopreview();
        PaintBox3->update();
      }
    });
  connect(dt_shownodes, &QCheckBox::toggled, this, [this] { PaintBox3->update(); });
  // A repaint is enough when switching on: the panel's paint callback makes the preview if the
  // current picture has none.
  connect(dt_autopreview, &QCheckBox::toggled, this, [this](bool on) {
    dt_preview->setEnabled(!on);
    PaintBox3->update();
  });
  connect(dt_preview, &QPushButton::clicked, this, [this] { dopreview(); });
  connect(dt_trace, &QPushButton::clicked, this, [this] { traceClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Builds the three pages and then sets the panels' callbacks. It only creates controls, apart from
// fixed ranges and texts; the constructor fills in the stored values afterwards.
void TForm_Tracer::pages() {
  // 1. Load and crop
  auto* p1 = new QWidget;
  p1->setObjectName("DLG_TAB1");
  auto* g1 = new QGridLayout(p1);
  PaintBox1 = new TracePanel("PaintBox1");
  dt_load = new QPushButton("Load graphic");
  dt_load->setObjectName("dt_load");
  dt_scale = new QComboBox;
  dt_scale->setObjectName("dt_scale");
  dt_zoom = new QLineEdit;
  dt_zoom->setObjectName("dt_zoom");
  dt_zoom->setReadOnly(true);
  dt_zoom->setFixedWidth(70);
  dt_minus = new QToolButton;
  dt_minus->setObjectName("dt_minus");
  dt_minus->setText("-");
  dt_plus = new QToolButton;
  dt_plus->setObjectName("dt_plus");
  dt_plus->setText("+");
  auto* side1 = new QVBoxLayout;
  side1->addWidget(dt_load);
  side1->addSpacing(12);
  side1->addWidget(new QLabel("Output size:"));
  side1->addWidget(dt_scale);
  side1->addSpacing(12);
  side1->addWidget(new QLabel("Zoom:"));
  auto* zoomRow = new QHBoxLayout;
  zoomRow->addWidget(dt_zoom);
  zoomRow->addWidget(dt_minus);
  zoomRow->addWidget(dt_plus);
  zoomRow->addStretch();
  side1->addLayout(zoomRow);
  side1->addWidget(new QLabel("Drag over the picture to crop it;\nright button or Ctrl to pan."));
  side1->addStretch();
  side1->addWidget(illustration(1));
  g1->addWidget(PaintBox1, 0, 0);
  g1->addLayout(side1, 0, 1);
  dt_tabs->addTab(p1, "Load and crop");

  // 2. Filter and resample
  auto* p2 = new QWidget;
  p2->setObjectName("DLG_TAB2");
  auto* g2 = new QGridLayout(p2);
  PaintBox2 = new TracePanel("PaintBox2");
  // Stops short of 0 and 255, and any value in the range fits the uint8_t that the tracer takes.
  dt_threshold = slider("dt_threshold", 1, 254, 5, 20);
  dt_resample = check("dt_resample", "Resample");
  dt_invert = check("dt_invert", "Invert image");
  auto* side2 = new QVBoxLayout;
  side2->addWidget(sliderBlock("Black/white threshold:", dt_threshold, "White", "Black"));
  side2->addWidget(dt_resample);
  side2->addWidget(dt_invert);
  side2->addStretch();
  side2->addWidget(illustration(2));
  g2->addWidget(PaintBox2, 0, 0);
  g2->addLayout(side2, 0, 1);
  dt_tabs->addTab(p2, "Filter and resample");

  // 3. Trace
  auto* p3 = new QWidget;
  p3->setObjectName("DLG_TAB3");
  auto* g3 = new QGridLayout(p3);
  PaintBox3 = new TracePanel("PaintBox3");
  dt_nodes = new QLineEdit;
  dt_nodes->setObjectName("dt_nodes");
  dt_nodes->setReadOnly(true);
  dt_nodes->setFixedWidth(80);
  dt_rescale = slider("dt_rescale", 10, 100, 1, 10);
  dt_alpha = slider("dt_alpha", 0, 133, 1, 10);
  dt_turd = slider("dt_turd", 1, 50, 1, 5);
  dt_shownodes = check("dt_shownodes", "Show nodes");
  dt_autopreview = check("dt_autopreview", "Auto preview");
  dt_preview = new QPushButton("Preview");
  dt_preview->setObjectName("dt_preview");
  auto* side3 = new QVBoxLayout;
  auto* nodesRow = new QHBoxLayout;
  nodesRow->addWidget(new QLabel("Node count:"));
  nodesRow->addWidget(dt_nodes);
  nodesRow->addStretch();
  side3->addLayout(nodesRow);
  side3->addWidget(sliderBlock("Input resolution:", dt_rescale, "Low", "High"));
  side3->addWidget(sliderBlock("Curvature (optional):", dt_alpha, "Lines", "Curves"));
  side3->addWidget(sliderBlock("Despeckle (optional):", dt_turd, "None", "Max"));
  side3->addWidget(dt_shownodes);
  side3->addWidget(dt_autopreview);
  side3->addWidget(dt_preview);
  side3->addStretch();
  side3->addWidget(illustration(3));
  g3->addWidget(PaintBox3, 0, 0);
  g3->addLayout(side3, 0, 1);
  dt_tabs->addTab(p3, "Trace");

  PaintBox1->paint = [this](QPainter& p) { drawRaw(p); };
  PaintBox2->paint = [this](QPainter& p) { drawBw(p); };
  // The preview is made only when the page is painted, so changes on the other pages cost no
  // tracing. dopreview sets previewed before it asks for another repaint, so this does not go
  // round for ever, even if the tracing fails.
  PaintBox3->paint = [this](QPainter& p) {
    if (dt_autopreview->isChecked() && !previewed && T.HASLOADED()) dopreview();
    drawPreview(p);
  };
  PaintBox1->down = [this](QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    // Ctrl or the right button pans; any other press drops the old crop and starts a new one.
    // Without a picture neither does anything.
    if ((e->modifiers() & Qt::ControlModifier) || e->button() == Qt::RightButton) {
      if (T.HASLOADED() && pt.x() > 0 && pt.x() < 400 && pt.y() > 0 && pt.y() < 400) {
        panning = true;
        panStart = pt;
        T.GETVIEWSTATE(panViewX, panViewY);
        PaintBox1->setCursor(Qt::ClosedHandCursor);
      }
    } else if (T.HASLOADED()) {
      T.CLEARCROP();
      PaintBox1->update();
      dragging = true;
      drag = {pt.x(), pt.y(), pt.x(), pt.y()};
    }
  };
  PaintBox1->move = [this](QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (panning) {
      // The pan also ends when the key or button is no longer held or the pointer leaves the
      // panel, as the release may then never reach this panel.
      if (!((e->modifiers() & Qt::ControlModifier) || (e->buttons() & Qt::RightButton)) || pt.x() < 0 ||
          pt.y() < 0 || pt.x() > 400 || pt.y() > 400) {
        panning = false;
        PaintBox1->unsetCursor();
        return;
      }
      // Subtracts the pointer's movement so that the picture follows the hand: 30 pixels to the
      // right lowers the view's x by 30.
      T.SETVIEWPOSITION(panViewX + panStart.x() - pt.x(), panViewY + panStart.y() - pt.y());
      PaintBox1->update();
    } else if (dragging) {
      // Keeps the moving corner inside the panel when the pointer is dragged out of it: -20
      // becomes 1 and 450 becomes 398.
      auto clip = [](int v) { return v < 1 ? 1 : v >= 400 ? 398 : v; };
      drag.Right = clip(pt.x());
      drag.Bottom = clip(pt.y());
      PaintBox1->update();
    }
  };
  PaintBox1->up = [this](QMouseEvent* e) {
    if (panning || (e->modifiers() & Qt::ControlModifier) || e->button() == Qt::RightButton) {
      panning = false;
      PaintBox1->unsetCursor();
      return;
    }
    if (dragging) {
      // The rectangle is passed in panel pixels. A new crop changes what is traced, so the result
      // is emptied and the other two panels are repainted as well.
      T.SETCROP(TRACER::CORRECTRECT(drag));
      clearResult();
      dragging = false;
      PaintBox1->update();
      PaintBox2->update();
      PaintBox3->update();
    }
  };
  PaintBox1->wheel = [this](QWheelEvent* e) {
    if (dt_tabs->currentIndex() != 0) return;
    showzoom(e->angleDelta().y() > 0 ? T.PLUSVIEW() : T.MINUSVIEW());
    PaintBox1->update();
  };
}

// Paints the scaled picture, the crop kept by the tracer and the one being dragged, in that order
// so that the frames lie on top.
void TForm_Tracer::drawRaw(QPainter& p) {
  p.fillRect(0, 0, 400, 400, Qt::white);
  if (T.HASLOADED()) {
    // The scaled view is made when first needed and reused until the tracer no longer has one.
    if (!T.viewbitmap) T.CREATEVIEW();
    if (T.viewbitmap) p.drawImage(-T.viewx, -T.viewy, imageOf(*T.viewbitmap, false));
    const QColor yellow(255, 215, 51);
    if (T.HASCROP()) {
      const double z = T.viewzoom;
      // Crop edges are in picture pixels: they are multiplied by the zoom and then shifted by the
      // view. An edge at 100 with zoom 0.5 and viewx 20 is drawn at 30.
      const int l = int(zelk::pround(T.cropleft * z)) - T.viewx, t = int(zelk::pround(T.croptop * z)) - T.viewy;
      const int r = int(zelk::pround(T.cropright * z)) - T.viewx, b = int(zelk::pround(T.cropbottom * z)) - T.viewy;
      frame(p, yellow, l, t, r, b);
      frame(p, yellow, l - 1, t - 1, r + 1, b + 1);
      frame(p, Qt::white, l - 2, t - 2, r + 2, b + 2);
    }
    if (dragging) {
      // The drag is already in panel pixels and needs no conversion.
      const TRACER::TRect r = TRACER::CORRECTRECT(drag);
      frame(p, yellow, r.Left, r.Top, r.Right, r.Bottom);
      frame(p, Qt::white, r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
    }
  }
  frame(p, QColor(107, 107, 107), 0, 0, 399, 399);
}

// Shows the picture that will be traced, converting it on demand when the tracer has no two-tone
// bitmap.
void TForm_Tracer::drawBw(QPainter& p) {
  p.fillRect(0, 0, 400, 400, Qt::white);
  if (T.HASLOADED()) {
    if (!T.bwbitmap) T.CONVERTBW();
    if (T.bwbitmap && T.bwbitmap->Width > 0 && T.bwbitmap->Height > 0) {
      const int w = T.bwbitmap->Width, h = T.bwbitmap->Height;
      // The longer side fills the 400 pixels and the other keeps the proportions: 800 x 200 is
      // drawn as 400 x 100. The size test above guards the division.
      const int dw = w >= h ? 400 : int(zelk::pround(double(w) / h * 400));
      const int dh = w >= h ? int(zelk::pround(double(h) / w * 400)) : 400;
      p.drawImage(QRect(0, 0, dw, dh), imageOf(*T.bwbitmap, true));
    }
  }
  frame(p, QColor(107, 107, 107), 0, 0, 399, 399);
}

// Fits the outline in RESULT to the panel, whatever its size in font units, so the output size
// chosen on the first page does not show here.
void TForm_Tracer::drawPreview(QPainter& p) {
  p.fillRect(0, 0, 400, 400, Qt::white);
  const TNODES& r = *RESULT;
  if (T.HASLOADED() && r.NumContours > 0) {
    // The bounds come from the nodes alone; control points are not counted.
    int xmin = INT32_MAX, xmax = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
    for (int c = 1; c <= r.NumContours; ++c)
      for (int s = NODESUNIT::firstSlot(r, c); s <= NODESUNIT::lastSlot(r, c); ++s) {
        xmin = std::min(xmin, r.Points[s].x);
        xmax = std::max(xmax, r.Points[s].x);
        ymin = std::min(ymin, r.Points[s].y);
        ymax = std::max(ymax, r.Points[s].y);
      }
    const double hgt = ymax - ymin, wid = xmax - xmin;
    // Scales by the larger extent: 1000 high and 500 wide gives 0.4. An outline with no extent
    // gets 1 instead of a division by zero.
    const double s = (hgt > wid ? (hgt > 0 ? 400 / hgt : 1) : (wid > 0 ? 400 / wid : 1));
    // Font y grows upwards and panel y downwards, so ymax goes to 0 and ymin to the foot of the
    // outline.
    auto P = [&](int32_t x, int32_t y) { return QPointF((x - xmin) * s, (hgt - (y - ymin)) * s); };
    QPainterPath path;
    // Winding fill makes the direction of a contour decide whether it is a hole, as in font
    // outlines.
    path.setFillRule(Qt::WindingFill);
    for (int c = 1; c <= r.NumContours; ++c) {
      const int a = NODESUNIT::firstSlot(r, c), b = NODESUNIT::lastSlot(r, c);
      path.moveTo(P(r.Points[a].x, r.Points[a].y));
      for (int k = a; k < b; ++k) {
        // A segment takes the second control of its first node and the first control of its next
        // one, both stored as offsets from their nodes. Four zeros mean a straight line.
        const auto& c2 = r.Control2[k];
        const auto& c1 = r.Control1[k + 1];
        if (c2.x || c2.y || c1.x || c1.y)
          path.cubicTo(P(r.Points[k].x + c2.x, r.Points[k].y + c2.y), P(r.Points[k + 1].x + c1.x, r.Points[k + 1].y + c1.y),
                       P(r.Points[k + 1].x, r.Points[k + 1].y));
        else
          path.lineTo(P(r.Points[k + 1].x, r.Points[k + 1].y));
      }
      path.closeSubpath();
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(path, Qt::black);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (dt_shownodes->isChecked()) {
      p.setPen(QColor(0, 180, 235));
      p.setBrush(Qt::NoBrush);
      for (int c = 1; c <= r.NumContours; ++c)
        for (int k = NODESUNIT::firstSlot(r, c); k <= NODESUNIT::lastSlot(r, c); ++k) {
          const QPointF q = P(r.Points[k].x, r.Points[k].y);
          p.drawRect(QRectF(q.x() - 2, q.y() - 2, 4, 4));
        }
    }
  }
  frame(p, Qt::black, 0, 0, 399, 399);
}

// The tracer calls the given function to ask for a file. A result of 0 is success and 2 comes with
// a file name and a reason; other values get the short message. The outline and all panels are
// refreshed after any result.
void TForm_Tracer::loadClick() {
  const int32_t r = T.LOADGRAPHIC([] {
    ZELK3::TFILEDIALOG d;
    d.title = "Load graphic";
    d.filter = TRACER::PICTUREFILTER;
    return ZELK3::RUNFILEDIALOG(d);
  });
  if (r == 2) WINDOWS2::MESSAGEBOX("Unable to load graphic.\n" + T.filename + "\n\n" + MONOFILTER::PICTUREREFUSAL, "Error", 48);
  else if (r != 0) WINDOWS2::MESSAGEBOX("Unable to load graphic.", "Error", 48);
  clearResult();
  showzoom(T.GETSCALE());
  PaintBox1->update();
  PaintBox2->update();
  PaintBox3->update();
  raise();
  activateWindow();
}

// Traces with the current sliders into RESULT without touching the glyph: DOTRACE leaves its
// outline in NODES, which is saved first and restored whether or not it throws. After a failure
// RESULT keeps what it held.
void TForm_Tracer::dopreview() {
  // Set before the work and even without a picture, so a failing trace is not repeated on each
  // repaint.
  previewed = true;
  if (!T.HASLOADED()) {
    shownodes();
    return;
  }
  auto saved = NODESUNIT::newNodes();
  *saved = NODES;
  try {
    GetParamControls();
    POTRACE::POTRACE_OUTPUT job = T.GETPOTRACEOUTPUT(GetRescale());
    POTRACE::DOTRACE(job);
    *RESULT = NODES;
  } catch (...) {
  }
  NODES = *saved;
  shownodes();
  PaintBox3->update();
}

// Traces for the final size. A positive height is in font units and lets the scale follow from it;
// otherwise scale is used as given. As in dopreview, NODES is only borrowed and then restored, and
// the outline ends in RESULT.
void TForm_Tracer::trace(int32_t height, double scale) {
  if (!T.HASLOADED()) return;
  auto saved = NODESUNIT::newNodes();
  *saved = NODES;
  try {
    GetParamControls();
    POTRACE::POTRACE_OUTPUT job = T.GETPOTRACEOUTPUT(GetRescale());
    if (height > 0) {
      job.targetheight = height;
    } else {
      job.targetheight = static_cast<int32_t>(job.pixheight - 1);
      // The input was resampled by pixelfactor, so the scale is divided by it to give the same
      // size at any resolution. LASTSCALE is stored multiplied by it: 2.0 at a factor of 0.5
      // becomes a job scale of 4.0, and 4.0 x 0.5 is 2.0 again.
      job.scale = job.pixelfactor != 0 ? scale / job.pixelfactor : scale;
    }
    NODES = *NODESUNIT::newNodes();
    POTRACE::DOTRACE(job);
    *RESULT = NODES;
    // Only a trace to a height sets it; one that reuses the last scale would just store the same
    // value.
    if (height > 0) LASTSCALE = job.scale * job.pixelfactor;
  } catch (const std::exception& e) {
    POTRACE::ERRSTRING += e.what();
  }
  NODES = *saved;
  PaintBox3->update();
}

// The final step: trace, tidy, check the limits, add to the glyph. A trace that does not fit
// leaves the dialog open with an empty result, so the settings can be changed and tried again.
void TForm_Tracer::traceClick() {
  int32_t height = 0;
  double scale = 0;
  // The list starts with the uppercase height while HEIGHTS starts with the x-height, hence the
  // crossed indexes of the first two cases.
  switch (dt_scale->currentIndex()) {
    case 0: height = HEIGHTS[1]; break;
    case 1: height = HEIGHTS[0]; break;
    case 3: height = HEIGHTS[2]; break;
    default: scale = LASTSCALE; break;
  }
  // A font that gives no x-height or cap height falls back to the em; the choice of the last scale
  // keeps height at 0, which is how trace tells the two apart.
  if (dt_scale->currentIndex() != 2 && height <= 0) height = HEIGHTS[2];
  if (!T.HASLOADED()) {
    // nothing to trace yet: the wizard stays open on its page so that a picture can be loaded
    WINDOWS2::MESSAGEBOX("No graphic to trace - load a graphic first.", "Error", 48);
    return;
  }
  trace(height, scale);
  TNODES& r = *RESULT;
  // The traced contours are tidied before they join the glyph; they must fit beside what the
  // glyph already has.
  if (r.Changed == 0 && r.NumContours > 0) POTRACE::OPTIMISE(r);
  // Tested after the tidying, which may alter the number of nodes, and against the glyph's
  // existing contours and points together.
  const bool fits = r.NumContours == 0 || (NODES.NumContours + r.NumContours <= NODESUNIT::MAXCONTOURS &&
                                           NODESUNIT::nextFreeSlot(NODES) + r.NumPoints <= NODESUNIT::MAXPOINTS - 1);
  if (r.Changed != 0 || !fits) {
    WINDOWS2::MESSAGEBOX("Trace contains too many nodes.", "Error", 48);
    clearResult();
    return;
  }
  NODESUNIT::SETLINKFLAGS(r);
  const uint16_t added = r.NumContours > 0 ? NODESUNIT::ADDCONTOURS(r) : 0;
  // Contours were offered but none were taken: treated like an outline that does not fit.
  if (r.NumContours > 0 && added == 0) {
    WINDOWS2::MESSAGEBOX("Trace contains too many nodes.", "Error", 48);
    clearResult();
    return;
  }
  // An empty trace comes this far too: the dialog closes, the count stays 0 and the caller leaves
  // the glyph alone.
  POINTS_TRACED = added;
  // The traced segments have two control points, so the glyph has to be treated as cubic.
  if (r.NumContours > 0) NODES.IsCubic = 1;
  T.CLEAR();
  savesettings();
  accept();
}

}  // namespace

// Resets the choices kept in plain variables and prepares the tracer. The result is 2 when it can
// be used and 0 when not; TRACE_GRAPHIC tests HASTRACELIBRARY for 2.
int32_t INIT_TRACE() {
  ZELK3LINKS::INIT_TRACE();
  SCALECHOICE = 0;
  INVERT = false;
  return POTRACE::POTRACE_TYPEINIT() ? 2 : 0;
}

QDialog* CURRENTTRACER() { return CURRENT; }

// Runs the dialog and returns POINTS_TRACED. The tracer and result must be made before the form,
// which uses them in its constructor; they are kept for the next call.
int32_t IMPORT_TRACE(int32_t xheight, int32_t capheight, int32_t unitsperem) {
  HEIGHTS[0] = xheight;
  HEIGHTS[1] = capheight;
  HEIGHTS[2] = unitsperem;
  if (!TRACERP) TRACERP = std::make_unique<TRACER::Ttracer>();
  if (!RESULT) RESULT = NODESUNIT::newNodes();
  POINTS_TRACED = 0;
  TForm_Tracer form;
  TTHDIA::SHOWMODAL(form);
  return POINTS_TRACED;
}

std::string GET_FREEIMAGE_VERSION() {
  const char* v = ZELKMEDIA::MEDIA().FreeImage_GetVersion();
  // The library may give a null pointer, from which a std::string must not be built.
  return v ? v : "";
}

std::string GET_POTRACE_VERSION() { return POTRACE::GET_POTRACE_VERSION(); }

}  // namespace IMPORTTRACE

namespace TRACEGUI {

using namespace ZELK3;
using NODESUNIT::NODES;
namespace S = ZELK3SEAMS;

namespace {

// Shared by tracing and vector import once contours have been added. Component counts are cleared
// in both the outline and the glyph record so that they agree, and the selection is counted again
// from the new points.
void afterOutlineChange(bool refreshPreview) {
  NODES.NumComponents = 0;
  ZELK3::THISGLYPH.NUMCOMPONENTS = 0;
  NODES.Changed = 1;
  SELPOINTS = NODESUNIT::COUNTSELECTPOINTS();
  CMENUOUTLINE();
  PV_REFRESH(refreshPreview);
  REPAINTEDIT();
  TOOLBOX::PRESSBUTTON(1);
}

// GGG is 1-based and glyph numbers are 0-based: if no name can be had for GGG = 37, the result is
// "glyph36".
std::string glyphName() {
  const uint16_t g = static_cast<uint16_t>(GGG - 1);
  int32_t cursor = 1, phase = 0;
  const uint32_t code = TTHMOD::GETGUCODEALL(g, cursor, phase);
  try {
    return TTHMOD::GETPSNAMEEX(g, code);
  } catch (...) {
    return "glyph" + std::to_string(g);
  }
}

}  // namespace

// Needs an open font, the tracing library, edit level 0 and a glyph for which GLYPHHASMASTER is
// false; otherwise it does nothing.
void TRACE_GRAPHIC() {
  if (!FOPEN || HASTRACELIBRARY != 2 || ZELK3H::EDITLEVEL != 0) return;
  if (S::GLYPHHASMASTER(static_cast<uint16_t>(GGG - 1))) return;
  const ZELK3::TCOMMAND command;  // a tracing that finds nothing changes nothing
  if (COLOURON) {
    // Colour mode is left before the trace, and COLOURON is cleared here as well for when there is
    // no layers window to do it.
    if (COLOURGUI::HLAYERS) COLOURGUI::HLAYERS->LAYERSCLOSE();
    COLOURON = false;
  }
  // Must come before the dialog, because the contours join NODES while it is still open.
  SAVEUNDO();
  const int16_t advance = NODES.AdvanceX;
  const auto& m = ZELK3H::METRICS;
  TTHDIA::RUNWRAPPED([&] {
    return IMPORTTRACE::IMPORT_TRACE(m.sxHeight, m.sCapHeight, m.unitsPerEm);
  });
  if (IMPORTTRACE::POINTS_TRACED <= 0) {
    REPAINTEDIT();
    return;
  }
  NODESUNIT::SETLINKFLAGS(NODES);
  // In a fixed-pitch font the advance from before the trace is put back, so that all glyphs keep
  // the same width.
  if (m.FIXEDPITCH != 0) NODES.AdvanceX = advance;
  afterOutlineChange(false);
}

// Takes the undo copy before the import changes NODES. A result of 0 or less means that nothing
// was added, and only the view is redrawn.
void IMPORTVECTORS() {
  if (!FOPEN || ZELK3H::EDITLEVEL != 0) return;
  const ZELK3::TCOMMAND command;  // a cancelled or empty import leaves no step to undo
  SAVEUNDO();
  const int32_t added = VECTORIMPORT::IMPORTVECTOR(
      [](const std::string&) {
        ZELK3::TFILEDIALOG d;
        d.title = "Import";
        d.filter = "Scalable Vector Graphics (*.svg)|*.svg";
        return ZELK3::RUNFILEDIALOG(d);
      },
      ZELK3H::METRICS.unitsPerEm, "");
  if (added <= 0) {
    REPAINTEDIT();
    return;
  }
  afterOutlineChange(true);
}

void EXPORTVECTORS() {
  if (!FOPEN) return;
  // writing the outline to a file leaves it as it was: there is nothing to undo
  const int32_t r = VECTORIMPORT::EXPORTVECTOR(
      [](const std::string& proposed) {
        ZELK3::TFILEDIALOG d;
        d.title = "Export";
        d.filter = "Scalable Vector Graphics (*.svg)|*.svg";
        d.fileName = proposed;
        d.save = true;
        return ZELK3::RUNFILEDIALOG(d);
      },
      ZELK3H::METRICS.unitsPerEm, glyphName(), "");
  if (r == 0) WINDOWS2::MESSAGEBOX("Unable to save file.", "Error", 48);
}

void INSERT_IMAGE() {
  // the variable font mode keeps the background the user had for when it ends
  if (!FOPEN || KERNON || ZELK3H::VARON) return;
  auto& B = BMPUNIT::BACKBMP;
  ZELK3::TFILEDIALOG d;
  d.title = "Insert image";
  d.filter = TRACER::PICTUREFILTER;
  const std::string chosen = ZELK3::RUNFILEDIALOG(d);
  if (chosen.empty()) {
    // cancelled: no picture was loaded, and the background shown before (a picture or an
    // outline) stays as it was
    WINDOWS2::MESSAGEBOX("Unable to load image file.", "Error", 48);
    CMENUGLYPH();
    REPAINTEDIT();
    return;
  }
  // The chosen picture is loaded into a record of its own: one that cannot be read leaves the
  // background shown before (picture or outline) as it was.
  BMPUNIT::tbmp picture;
  // Starting values for a new picture; the threshold can then be moved in steps of 5 through
  // BACKTHRESHOLD.
  picture.threshold = 128;
  picture.unitheight = 1000;
  if (!BMPUNIT::IMPORT_IMAGE(chosen, picture) || !BMPUNIT::LOAD_IMAGE(picture)) {
    // the file and why it could not be loaded
    WINDOWS2::MESSAGEBOX("Unable to load image file.\n" + chosen + "\n\n" + MONOFILTER::PICTUREREFUSAL, "Error", 48);
    REPAINTEDIT();
    return;
  }
  // Reached only when both import and load succeeded, so the old background is given up here and
  // not earlier.
  B = std::move(picture);
  // The picture's top-left corner goes to the view's top-left corner (no offset from it).
  const auto left = static_cast<int16_t>(XEMU(0)), top = static_cast<int16_t>(YEMU(0));
  B.offsetx = 0;
  B.offsety = 0;
  B.originx = left;
  B.originy = top;
  // Sized after the offsets and origin are set, and followed by SYNCSESSION, as after the other
  // changes to BACKBMP here.
  BMPUNIT::SIZE_IMAGE(MAG, left, top, B);
  S::BACKLAYER = 1;
  BMPUNIT::SYNCSESSION();
  // the picture replaces a background outline, and is shown without the fill
  BACKNODES = NODESUNIT::TNODES{};
  DIABASE::FILLTYPE = 0;
  CMENUGLYPH();
  REPAINTEDIT();
}

void INSERT_CLIPBOARD() {
  if (!FOPEN || KERNON || ZELK3H::VARON) return;
  // only copied contours make a background outline; a cleared clipboard (Clear clipboard) or one
  // with components or metrics alone has nothing to show, and leaves the background as it was
  if (COPY == 0 || NODESUNIT::NODESCLIP.NumContours <= 0) return;
  auto& B = BMPUNIT::BACKBMP;
  // the outline takes the place of a loaded picture, which is then gone: asked first
  if (B.loaded && WINDOWS2::MESSAGEBOX("The copied outline replaces the background picture, which is removed.\r\n"
                                       "Do you want to continue?",
                                       "Insert clipboard", WINDOWS2::MB_YESNO_QUESTION) != WINDOWS2::IDYES)
    return;
  // The picture is cleared and the session synchronised first, because the outline's own position
  // and size are then written to the session's BACKBMP.
  BMPUNIT::CLEAR_IMAGE(B);
  BMPUNIT::SYNCSESSION();
  BACKNODES = NODESUNIT::NODESCLIP;
  BACKNODES.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(BACKNODES);
  const NODESUNIT::TBOUND& b = BACKNODES.Bounds;
  // The corner is kept in font units, with the top at yMax as y grows upwards, while the size is
  // in pixels: 500 units at MAG 0.5 is 250.
  S::BACKBMP.LEFT = b.xMin;
  S::BACKBMP.TOP = b.yMax;
  S::BACKBMP.WIDTH = static_cast<int32_t>(zelk::pround((b.xMax - b.xMin) * MAG));
  S::BACKBMP.HEIGHT = static_cast<int32_t>(zelk::pround((b.yMax - b.yMin) * MAG));
  // BACKLAYER is 0 for no background shown, 1 for the picture and 2 for the outline.
  S::BACKLAYER = 2;
  S::BACKSELECT = 0;
  S::BACKMOVE = 0;
  DIABASE::FILLTYPE = 0;
  CMENUGLYPH();
  REPAINTEDIT();
}

// Switches between hidden and shown. Hiding keeps the picture and outline loaded; showing picks
// whichever exists and stays at 0 when there is neither.
void SHOW_BACKGROUND() {
  if (!FOPEN || KERNON) return;
  BACKOFF();
  if (S::BACKLAYER == 0) {
    if (BMPUNIT::BACKBMP.loaded) S::BACKLAYER = 1;
    if (BACKNODES.NumContours > 0) S::BACKLAYER = 2;  // the outline wins over the picture
  } else {
    S::BACKLAYER = 0;
  }
  DIABASE::FILLTYPE = 0;
  CMENUGLYPH();
  REPAINTEDIT();
}

// Turns the selection of the background on or off, and only for one that is being shown. BACKMOVE
// is reset so that no earlier drag carries on.
void REPOSITION_BACKGROUND() {
  if (!FOPEN || KERNON) return;
  const bool picture = S::BACKLAYER == 1 && BMPUNIT::BACKBMP.loaded;
  const bool outline = S::BACKLAYER == 2;
  if (!picture && !outline) return;
  S::BACKSELECT = S::BACKSELECT ? 0 : 1;
  S::BACKMOVE = 0;
  CMENUGLYPH();
  DISPLAY_POINT(0, 0, false);
  REPAINTEDIT();
}

// Gives the editor its access to the background picture through function hooks. They capture
// nothing and look up BACKBMP at each call, so they stay valid when another picture is moved into
// it.
void INSTALLPICTURESEAMS() {
  BMPUNIT::INSTALLCOLOURPICTURESEAMS();
  EDITSEAMS::BACKPICTURELOADED = [] { return BMPUNIT::BACKBMP.loaded && BMPUNIT::BACKBMP.bgrabitmap != nullptr; };
  S::SIZE_IMAGE = [](double mag, int32_t x, int32_t y) {
    auto& B = BMPUNIT::BACKBMP;
    // The session's corner may have been moved by the user, so it is copied back into the picture
    // before sizing.
    B.originx = static_cast<int16_t>(S::BACKBMP.LEFT);
    B.originy = static_cast<int16_t>(S::BACKBMP.TOP);
    if (S::BACKMOVE > 1 && mag > 0) {
      const auto& R = EDITSEAMS::BKRECT;
      // After a resize the height in font units follows from the rectangle on screen: 300 pixels
      // at mag 0.5 is 600 units. It is never below 1, and the mag test above avoids a division by
      // zero.
      B.unitheight = static_cast<uint16_t>(std::max<int64_t>(1, zelk::pround((R.Bottom - R.Top) / mag)));
    }
    BMPUNIT::SIZE_IMAGE(mag, static_cast<int16_t>(x), static_cast<int16_t>(y), B);
    BMPUNIT::SYNCSESSION();
  };
  S::BACKTHRESHOLD = [](int32_t delta) {
    auto& B = BMPUNIT::BACKBMP;
    if (S::BACKLAYER != 1 || !B.loaded || S::BACKSELECT == 0 || ZELK3H::VARON) return false;
    // The limits keep the byte from wrapping: the last step up goes from 245 to 250 and the last
    // step down from 10 to 5. Beyond them the value stays.
    if (delta > 0 && B.threshold <= 245) B.threshold = static_cast<uint8_t>(B.threshold + 5);
    else if (delta < 0 && B.threshold > 9) B.threshold = static_cast<uint8_t>(B.threshold - 5);
    // The picture is loaded again because the new threshold has to be applied to it. If that
    // fails, the background is removed and deselected, not left half changed.
    if (!BMPUNIT::LOAD_IMAGE(B)) {
      BMPUNIT::CLEAR_IMAGE(B);
      S::BACKLAYER = 0;
      S::BACKSELECT = 0;
    }
    S::BACKMOVE = 0;
    BMPUNIT::SYNCSESSION();
    CMENUGLYPH();
    DISPLAY_POINT(0, 0, false);  // the status bar's grey threshold
    REPAINTEDIT();
    return true;
  };
  EDITSEAMS::DRAWBACKPICTURE = [](QZDRAW::HDC dc) {
    const auto& B = BMPUNIT::BACKBMP;
    if (!B.loaded || !B.bgrabitmap) return;
    QPainter* p = QZDRAW::QT_GETGCCONTEXTREF(dc);
    if (!p) return;
    // The corner is in font units and is converted, but width and height are already pixels.
    const QRect target(XMETRIC(S::BACKBMP.LEFT), YMETRIC(S::BACKBMP.TOP), S::BACKBMP.WIDTH, S::BACKBMP.HEIGHT);
    p->drawImage(target, IMPORTTRACE::imageOf(*B.bgrabitmap, false));
  };
}

// Fills the table that maps command names to functions and installs the hooks. TRACE_GRAPHIC is
// entered under two names.
void REGISTERTRACECOMMANDS(std::map<std::string, std::function<void()>>& h) {
  h["hmTrace_2510Click"] = TRACE_GRAPHIC;
  h["TRACE_GRAPHIC"] = TRACE_GRAPHIC;
  h["hmImport_2509Click"] = IMPORTVECTORS;
  h["hmExport_2510BClick"] = EXPORTVECTORS;
  h["hmInsert_1700Click"] = INSERT_IMAGE;
  h["hmInsertClip_1701Click"] = INSERT_CLIPBOARD;
  h["hmShow_1701Click"] = SHOW_BACKGROUND;
  h["hmReposition_1702Click"] = REPOSITION_BACKGROUND;
  INSTALLPICTURESEAMS();
  // the action commands "savesvg" and "loadsvg"
  ACTION::HOOKS().EXPORTSVG = [](const std::string& path, uint16_t size) {
    return VECTORIMPORT::EXPORTVECTORFILE(size, path) == 1;
  };
  ACTION::HOOKS().IMPORTSVG = [](const std::string& path, uint16_t size) {
    // A path is given, so no function to ask for a file is passed.
    return VECTORIMPORT::IMPORTVECTOR(nullptr, size, path);
  };
}

}  // namespace TRACEGUI
