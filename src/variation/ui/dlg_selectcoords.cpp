/*
 * Lets the user pick a point of the design space and draws the current glyph there. The number
 * fields, the sliders and the instance box meet in the shared COORDINATEBUFFER, which holds one
 * host-order fixed value per axis in user units; the picture is drawn from it. Setting a field or
 * slider from code raises the same signal as the user does, so slidersLive and fieldsLive let such
 * a refresh mute the handlers. OK adds the normalised tuple, a name and the accepted flag to the
 * buffer for the caller to read.
 */
#include "variation/ui/dlg_selectcoords.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/diabase.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_session.h"
#include "draw/qzdraw.h"
#include "model/nodesunit.h"
#include "model/nodesunit_curves.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "render/freetypeint.h"
#include "render/freetypeint_preview.h"
#include "render/freetypeman.h"
#include "render/ui/freetypeman_draw.h"
#include "variation/interpolate.h"
#include "variation/ui/dlg_axisrows.h"
#include "variation/ui/dlg_varlist.h"
#include "variation/vardia.h"
#include "variation/varimod_coords.h"

namespace DLG_SELECTCOORDS {

using namespace VARIMOD;
using VARDIA::COORDINATEBUFFER;

namespace {

constexpr int VIEWSIZE = 170;

double axisMin(int i) { return double(FIXEDTOFLOAT(VAR_AXIS_RECORDS[i].minValue())); }
double axisMax(int i) { return double(FIXEDTOFLOAT(VAR_AXIS_RECORDS[i].maxValue())); }
double axisDefault(int i) { return double(FIXEDTOFLOAT(VAR_AXIS_RECORDS[i].defaultValue())); }

// Fifteen significant digits keep the slider's value exact enough that reading the field back
// gives the same fixed value, which the rounded display text would not ensure.
std::string fullText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The selector's own preview record: a bitmap of the 170 x 170 box at the screen's resolution,
// drawn at 100 of the box's pixels per em.
FREETYPEINT::TPreview& viewRecord() {
  // Created once and kept for the life of the program, so the bitmap is reused from one repaint to
  // the next.
  static auto* p = new FREETYPEINT::TPreview;
  return *p;
}

class TView : public QWidget {
 public:
  TView(TForm_selectcoords* form) : QWidget(form), form_(form) {
    setObjectName(QStringLiteral("d_vview"));
    setFixedSize(VIEWSIZE, VIEWSIZE);
  }

 protected:
  void paintEvent(QPaintEvent*) override { form_->PaintView(this); }

 private:
  TForm_selectcoords* form_;
};

}  // namespace

// The result is always side x side bytes, left all white when the glyph number is out of range or
// the bitmap can't be created, so the caller can draw it without a check.
std::vector<uint8_t> RENDERLOCATION(uint16_t g, const std::array<int16_t, 256>& hostTuple, double ratio) {
  const int side = QZDRAW::QT_DEVICEPIXELS(VIEWSIZE, ratio);
  // When the box keeps its plain size the ratio is dropped as well, so that the glyph's scale and
  // the bitmap's size agree. PaintView makes the same choice when it draws the coverage.
  if (side == VIEWSIZE) ratio = 1.0;
  std::vector<uint8_t> coverage(size_t(side) * size_t(side), 0);
  if (g >= TTHMOD::NUMGLYPHS) return coverage;
  Ttuples tuple = hostTuple;
  // The caller passes host order; composing and interpolating get the tuple in file order. The
  // copy keeps the caller's array unchanged.
  SWAPTUPLE(tuple);
  auto outline = NODESUNIT::newNodes();
  auto raw = std::make_unique<TTHMOD::TEMPGLYPH>();
  TTHMOD::OPENGLYPH(*outline, *raw, g, true);
  FREETYPEINT::FT_VARON = false;
  // A composite gets the location handed down while its components are put together; a simple
  // glyph has its own points interpolated. COMPOSEVAR is given the glyph number counted from 1,
  // the other calls the number counted from 0.
  if (raw->NUMCOMPONENTS > 0) {
    TTHMOD::COMPOSEVAR(*raw, *outline, g + 1, 0, 9999, 1, &tuple);
  } else {
    INTERPOLATE::INTERPOLATE_TUPLE(*outline, 0, g, tuple);
  }
  NODESUNIT::ADDALLCONTROLSN(*outline);
  FREETYPEINT::TPreview& p = viewRecord();
  // The bitmap is made anew only when there is none yet or the side has changed, for instance
  // after a move to a screen with another scale.
  if (!p.bitmap.buffer || p.width != side || p.height != side) {
    FREETYPEINT::FTINIT();
    p.requestedWidth = p.requestedHeight = uint16_t(side);
    if (!FREETYPEINT::PV_CREATEBITMAP(p)) return coverage;
  }
  const uint16_t upem = ZELK3H::METRICS.unitsPerEm ? ZELK3H::METRICS.unitsPerEm : 1000;
  // The record gets half the font's units per em: 2048 gives 1024, and a font with 0 is treated as
  // 1000 and gives 500.
  p.unitsPerEm = uint16_t(zelk::pround(double(upem) * 0.5));
  p.pixelRatio = ratio;
  FREETYPEINT::PV_DRAWGLYPH(p, *outline);
  FT_Library lib = FREETYPEINT::FTLIBRARY();
  FT_Bitmap grey;
  FT_Bitmap_Init(&grey);
  if (lib && FT_Bitmap_Convert(lib, &p.bitmap, &grey, 1) == 0 && grey.pitch > 0) {
    const int h = std::min<int>(side, int(grey.rows)), w = std::min<int>(side, int(grey.width));
    // Grey values are stretched to 0..255: with 2 levels a 1 becomes 255, with 256 levels a value
    // stays as it is. The lower limit of 1 avoids dividing by zero.
    const unsigned levels = grey.num_grays > 1 ? grey.num_grays - 1 : 1;
    for (int y = 0; y < h; ++y) {
      // If the bitmap has more rows than the box, the surplus is skipped at the top: with 172 rows
      // and a side of 170, reading starts at row 2.
      const uint8_t* row = grey.buffer + size_t(int(grey.rows) - h + y) * size_t(grey.pitch);
      for (int x = 0; x < w; ++x) coverage[size_t(y) * size_t(side) + x] = uint8_t(unsigned(row[x]) * 255 / levels);
    }
  }
  if (lib) FT_Bitmap_Done(lib, &grey);
  return coverage;
}

TForm_selectcoords::TForm_selectcoords(QWidget* owner) : QDialog(owner, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_selectcoords"));
  setWindowTitle(QStringLiteral("Select Location"));
  const int axes = VAR_NUM_AXIS_RECORDS;
  // True only when there is one value map per axis, which lets refreshLabel index the maps without
  // a check of its own.
  avarLabels = axes > 0 && VAR_AXIS_VALUE_MAP.size() == size_t(axes);
  rows = new VARDIA::TAxisRows(this, {"d_vcoord"}, 264, 1);
  // the slider beside each number field
  for (int i = 1; i <= axes; ++i) {
    QLineEdit* e = rows->edits[0][i - 1];
    // Relies on TAxisRows placing its fields in a QGridLayout. The slider of axis 1 goes to grid
    // row 1, that of axis 2 to row 3.
    auto* grid = static_cast<QGridLayout*>(e->parentWidget()->layout());
    auto* s = new QSlider(Qt::Horizontal, e->parentWidget());
    s->setObjectName(QStringLiteral("d_vslider%1").arg(i));
    s->setRange(0, 1000);
    s->setFixedWidth(170);
    s->setTickPosition(QSlider::NoTicks);
    grid->addWidget(s, 2 * (i - 1) + 1, 1);
    sliders.push_back(s);
    baseLabels.push_back(VARDIA::AXISLABEL(i));
  }
  d_vselinstance = new QComboBox(this);
  d_vselinstance->setObjectName(QStringLiteral("d_vselinstance"));
  d_vselinstance->setMinimumWidth(168);
  view = new TView(this);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDCancel->setObjectName(QStringLiteral("IDCancel"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);
  auto* right = new QVBoxLayout;
  right->addSpacing(20);
  right->addWidget(d_vselinstance);
  right->addSpacing(8);
  right->addWidget(view, 0, Qt::AlignHCenter);
  right->addStretch(1);
  right->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}));
  auto* lay = new QHBoxLayout(this);
  lay->addWidget(rows);
  lay->addSpacing(24);
  lay->addLayout(right, 1);
  rows->setMinimumHeight(280);
  lay->setSizeConstraint(QLayout::SetFixedSize);

  // Create
  if (COORDINATEBUFFER.viewer) {
    setWindowTitle(QStringLiteral("Variation viewer"));
    IDCancel->hide();
    IDOk->setText(QStringLiteral("Close"));
  }
  slidersLive = fieldsLive = false;
  // An empty name marks a buffer without a location, which then starts at the axis defaults;
  // otherwise the dialog reopens at the location last kept there.
  if (COORDINATEBUFFER.name.empty()) {
    GETDEFAULTCOORDINATES(COORDINATEBUFFER.coordinates);
    COORDINATEBUFFER.name = "default";
    COORDINATEBUFFER.instance = 0;
  }
  // The number may have been kept from a time when the font had more instances.
  if (COORDINATEBUFFER.instance > VAR_NUM_INSTANCES) COORDINATEBUFFER.instance = 0;
  // The viewer opened at a named instance's location (the default one, say) names that instance.
  if (COORDINATEBUFFER.viewer && COORDINATEBUFFER.instance == 0)
    COORDINATEBUFFER.instance = NAMEDINSTANCEAT(COORDINATEBUFFER.coordinates);
  // "Custom" takes index 0, so the box's index equals the 1-based instance number, with 0 for
  // none.
  d_vselinstance->addItem(QStringLiteral("Custom"));
  for (int k = 1; k <= VAR_NUM_INSTANCES; ++k)
    d_vselinstance->addItem(VARDIA::NAMETEXT(GETNAMESTRING(VAR_INSTANCE_RECORDS[k].subfamilyNameIDHost())));
  d_vselinstance->setCurrentIndex(COORDINATEBUFFER.instance);
  // The viewer is for browsing: its fields and sliders stay usable whatever instance it names.
  for (int i = 1; i <= axes; ++i) {
    field(i)->setEnabled(COORDINATEBUFFER.instance == 0 || COORDINATEBUFFER.viewer);
    sliders[i - 1]->setEnabled(COORDINATEBUFFER.instance == 0 || COORDINATEBUFFER.viewer);
  }
  POPULATETUPLESELECT();
  // Cleared at the start, so closing the window in any way other than OK reads as not accepted.
  COORDINATEBUFFER.accepted = 0;
  slidersLive = fieldsLive = true;

  // The signals are connected only after the first fill, so setting up the controls runs no
  // handler.
  for (int i = 1; i <= axes; ++i) {
    connect(sliders[i - 1], &QSlider::valueChanged, this, [this, i] { SliderChange(i); });
    connect(field(i), &QLineEdit::textChanged, this, [this] { EditChange(); });
  }
  connect(d_vselinstance, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int k) { ComboChange(k); });
  connect(IDOk, &QPushButton::clicked, this, [this] { OKClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

QLineEdit* TForm_selectcoords::field(int axis) const { return rows->edits[0][axis - 1]; }

void TForm_selectcoords::refreshLabel(int i) {
  // Starting from the base label each time keeps the braces from piling up. They show the user
  // value after normalising and denormalising, and are left out for a map of three entries or
  // fewer.
  std::string text = baseLabels[i - 1];
  if (avarLabels && VAR_AXIS_VALUE_MAP[i - 1].size() > 3)
    text += "  {" + VARDIA::DISPLAYFIXED(DENORMALISE(NORMALISE(COORDINATEBUFFER.coordinates[i - 1], i, true), i)) + "}";
  rows->labels[i - 1]->setText(QString::fromStdString(text));
}

void TForm_selectcoords::POPULATECOORDINATEBUFFER() {
  // A named instance overwrites the coordinates with its own; for 0 the buffer's custom location
  // stays.
  const uint16_t k = COORDINATEBUFFER.instance;
  if (k > 0 && k <= VAR_NUM_INSTANCES)
    for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i)
      COORDINATEBUFFER.coordinates[i - 1] = VAR_INSTANCE_RECORDS[k].coordinateHost(i);
  // The flag is saved and restored, not simply switched on, because callers such as ComboChange
  // have already muted the fields and need them to stay so.
  const bool live = fieldsLive;
  fieldsLive = false;
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) {
    field(i)->setText(QString::fromStdString(VARDIA::DISPLAYFIXED(COORDINATEBUFFER.coordinates[i - 1])));
    refreshLabel(i);
  }
  fieldsLive = live;
}

void TForm_selectcoords::POPULATESLIDERS() {
  const bool live = slidersLive;
  slidersLive = false;
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) {
    // The slider follows the field's text, not the buffer. Unreadable text counts as the default
    // and a value out of range is clamped: 1000 typed on an axis of 100 to 900 puts the slider at
    // its end and 900 in the buffer, while the field keeps its text.
    double v = 0;
    if (!VARDIA::TEXTTOFLOAT(field(i)->text().left(29).toStdString(), v)) v = axisDefault(i);
    const double mn = axisMin(i), mx = axisMax(i);
    v = std::clamp(v, mn, mx);
    // On an axis of 100 to 900, 400 gives 300 * 1000 / 800 = 375. An axis whose limits coincide
    // would divide by zero, so its slider stays at 0.
    const int pos = mx > mn ? int(zelk::pround((v - mn) * 1000.0 / (mx - mn))) : 0;
    sliders[i - 1]->setValue(pos);
    COORDINATEBUFFER.coordinates[i - 1] = FLOATTOFIXED(v);
    refreshLabel(i);
  }
  slidersLive = live;
}

void TForm_selectcoords::POPULATETUPLESELECT() {
  // The fields must be filled first, since POPULATESLIDERS reads their text.
  POPULATECOORDINATEBUFFER();
  POPULATESLIDERS();
}

void TForm_selectcoords::UPDATESLIDER(int i) {
  const double mn = axisMin(i), mx = axisMax(i);
  // The reverse of POPULATESLIDERS: position 375 on an axis of 100 to 900 gives 400.
  const double v = mn + (mx - mn) * sliders[i - 1]->value() / 1000.0;
  COORDINATEBUFFER.coordinates[i - 1] = FLOATTOFIXED(v);
  // The fields are live here, so this runs EditChange, which reads the text back and sets the
  // slider to the position it already has; that raises no further signal.
  field(i)->setText(QString::fromStdString(fullText(v)));
  refreshLabel(i);
}

void TForm_selectcoords::SliderChange(int i) {
  if (!slidersLive) return;
  UPDATESLIDER(i);
  // EditChange, set off by the new text, gives up early if another field holds an unfinished
  // number, so the instance box and the picture are brought up to date here as well.
  followLocation();
  view->update();
}

void TForm_selectcoords::followLocation() {
  if (!COORDINATEBUFFER.viewer) return;
  const uint16_t k = NAMEDINSTANCEAT(COORDINATEBUFFER.coordinates);
  COORDINATEBUFFER.instance = k;
  // Without the blocker, changing the box would run ComboChange, which loads the instance and
  // rewrites the field the user is typing in.
  const QSignalBlocker quiet(d_vselinstance);
  d_vselinstance->setCurrentIndex(k);
}

void TForm_selectcoords::EditChange() {
  // a coordinate still being typed ("-", ".") leaves the location where it was
  if (!fieldsLive) return;
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i)
    if (DIABASE::NUMBERUNFINISHED(field(i))) return;
  slidersLive = false;
  POPULATESLIDERS();
  followLocation();
  view->update();
  slidersLive = true;
}

void TForm_selectcoords::ComboChange(int k) {
  // Qt reports -1 when the box has no current item.
  if (k < 0) return;
  slidersLive = fieldsLive = false;
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) {
    field(i)->setEnabled(k == 0 || COORDINATEBUFFER.viewer);
    sliders[i - 1]->setEnabled(k == 0 || COORDINATEBUFFER.viewer);
  }
  COORDINATEBUFFER.instance = uint16_t(k);
  // Choosing "Custom" loads nothing, so editing continues from the location shown last.
  if (k > 0) POPULATETUPLESELECT();
  slidersLive = fieldsLive = true;
  view->update();
}

void TForm_selectcoords::OKClick() {
  // Must come first: without an instance, the name is made from this tuple.
  GENERATENORMALISEDTUPLE(COORDINATEBUFFER.tuple, COORDINATEBUFFER.coordinates);
  const uint16_t k = COORDINATEBUFFER.instance;
  if (k > 0 && k <= VAR_NUM_INSTANCES)
    COORDINATEBUFFER.name = trim(GETNAMESTRING(VAR_INSTANCE_RECORDS[k].subfamilyNameIDHost()));
  else
    COORDINATEBUFFER.name = trim(GENERATENORMALISEDTUPLESTRING(COORDINATEBUFFER.tuple, 2));
  COORDINATEBUFFER.accepted = 1;
  result = 1;
  accept();
}

void TForm_selectcoords::CancelClick() {
  COORDINATEBUFFER.accepted = 0;
  result = 0;
  reject();
}

void TForm_selectcoords::PaintView(QWidget* box) {
  using namespace QZDRAW;
  QPainter painter(box);
  TQTCONTEXT ctx(&painter);
  QT_FILLRECT(&ctx, 0, 0, VIEWSIZE, VIEWSIZE, QTWHITE);
  // GGG counts glyphs from 1, the calls below from 0. With no font or glyph open, only the white
  // box and its frame are drawn.
  if (ZELK3::FOPEN && ZELK3::GGG >= 1) {
    const uint16_t g = uint16_t(ZELK3::GGG - 1);
    Ttuples tuple{};
    GENERATENORMALISEDTUPLE(tuple, COORDINATEBUFFER.coordinates);
    const FREETYPEMAN::TCOLOURRENDERHOOKS& hooks = FREETYPEMAN::COLOURHOOKS();
    // Each hook is tested before it is called, so the order of these conditions matters. The
    // viewer always takes the plain branch.
    const bool colour = FREETYPEMAN::COLOURKIND() == 1 && !COORDINATEBUFFER.viewer && VARDIA::TFFPARAMS_COLOURON &&
                        hooks.ISCOLOURGLYPH && hooks.ISCOLOURGLYPH(g) && hooks.GETCOLOURINFO && hooks.GETCOLOUR;
    if (colour) {
      // the layers, bottom first, each glyph built at the location in its palette colour
      if (!FREETYPEMAN::FTLIB) FREETYPEMAN::FTLIB = FREETYPEINT::FTINIT();
      Ttuples file = tuple;
      SWAPTUPLE(file);
      // The layers receive the location through these globals, in file order; FT_VARON is switched
      // off again after the last layer so that the setting does not outlast this drawing.
      FREETYPEINT::FT_TUPLE = file;
      FREETYPEINT::FT_VARON = true;
      auto nodes = NODESUNIT::newNodes();
      *nodes = NODESUNIT::DEFAULTNODES;
      hooks.GETCOLOURINFO(g, *nodes);
      const uint16_t upem = ZELK3H::METRICS.unitsPerEm ? ZELK3H::METRICS.unitsPerEm : 1000;
      // Centres the advance at 100 pixels per em: 600 of 1000 units make 60 pixels, (170 - 60) / 2
      // is 55, and the fixed shift of 2 gives 53.
      const int32_t x =
          int32_t(zelk::pround((VIEWSIZE - double(nodes->AdvanceX - nodes->OriginX) * 100.0 / upem) * 0.5)) - 2;
      const auto& layers = nodes->ColourLayers;
      // Layers are numbered from 1 and drawn from the highest down, so layer 1 ends on top. The
      // cap keeps the index within the array.
      for (int k = std::min<int>(layers.layerCount, NODESUNIT::MAXLAYERS); k >= 1; --k) {
        const NODESUNIT::TLAYER& layer = layers.layers[k];
        const FREETYPEMAN::TCOLORRECORD c =
            hooks.GETCOLOUR(uint16_t(layer.palette), VARDIA::TFFPARAMS_PALETTE);
        FREETYPEMAN::FT_RENDER_COLOUR_GLYPH(&ctx, layer.glyph, x, 110, 0, c, 100.0 / upem);
      }
      FREETYPEINT::FT_VARON = false;
    } else {
      // rendered at the screen's resolution: a scaled desktop shows crisp text of the same size
      const double ratio = box->devicePixelRatioF();
      const int side = QT_DEVICEPIXELS(VIEWSIZE, ratio);
      const std::vector<uint8_t> coverage = RENDERLOCATION(g, tuple, ratio);
      QT_DRAWCOVERAGE(&ctx, coverage.data(), side, side, side, 0, 0, true, side == VIEWSIZE ? 1.0 : ratio);
    }
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QT_FRAMERECT(&ctx, 0, 0, VIEWSIZE - 1, VIEWSIZE - 1, QTBLACK);
}

// Coordinates must match exactly, and the first match wins when several instances share a
// location. Without the early return, a font with no axes would match instance 1, as there would
// be nothing to compare.
uint16_t NAMEDINSTANCEAT(const std::array<int32_t, 256>& coordinates) {
  const int axes = std::clamp<int>(VAR_NUM_AXIS_RECORDS, 0, MAXAXES);
  if (axes == 0) return 0;
  for (int k = 1; k <= std::min<int>(VAR_NUM_INSTANCES, MAXINSTANCES); ++k) {
    bool same = true;
    for (int i = 1; i <= axes && same; ++i) same = VAR_INSTANCE_RECORDS[k].coordinateHost(i) == coordinates[i - 1];
    if (same) return static_cast<uint16_t>(k);
  }
  return 0;
}

int32_t SELECT_TUPLE_DLG(QWidget* owner) {
  TForm_selectcoords form(owner);
  TTHDIA::SHOWMODAL(form);
  return form.result;
}

}  // namespace DLG_SELECTCOORDS
