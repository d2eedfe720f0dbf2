/*
 * Shows the font's colour palettes, lets the user edit them and returns a chosen colour and
 * palette. COLSEL and dialogpalette hold the state: both count from 1, live outside the form and
 * outlast it, so PALETTE_DLG can read the result after the form is gone. Sliders, text fields and
 * swatch each write straight into COLOURMOD, and DISPLAY_SAMPLER then reads the stored colour back
 * into the other controls. Edits therefore take effect at once, and closing the dialog does not
 * undo them.
 */
#include "colour/ui/dlg_palette.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/diabase.h"
#include "colour/ui/colourwidgets.h"
#include "model/pascal.h"
#include "model/windows2.h"

namespace COLOURDIA {

// The selected row of the list, counted from 1: 0 is no selection, 1 to NUMCOLOURS are palette
// entries and NUMCOLOURS + 1 is the Foreground row. Row 3 is the entry shown as "Index 2".
int32_t COLSEL = 0;
// The add-layer dialog's answer: 0 nothing, 1 a blank glyph, 2 a copy of the base glyph, 3 the
// existing glyph in LAYERGLYPH.
int32_t LAYEROPTION = 0;
uint16_t LAYERGLYPH = 0;
// The open palette form, or null; the constructor and destructor maintain it.
Tform_palette* FORM_PALETTE = nullptr;

namespace {

// Height of a list row in pixels; painting, hit testing and scrolling all depend on it.
constexpr int ROW = 30;
int32_t dialogpalette = 1;
// Whether Select and double click may return a colour. It is fixed when the form opens, from
// whether COLSEL was set, and picking a row later does not change it.
uint8_t canselect = 0;

using COLOURMOD::TCOLORRECORD;

// Needs COLSEL of at least 1, because 0 would wrap round to index 65535; the callers test for that
// first.
TCOLORRECORD selectedColour() { return COLOURMOD::GETCOLOUR(uint16_t(COLSEL - 1), uint16_t(dialogpalette)); }

// Hue runs from left to right and lightness falls from 224 at the top. SwatchMouseDown repeats
// this formula, so the two must change together or a click would pick another colour than the one
// under the pointer.
QImage swatchImage(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TCOLORRECORD c = HSLTORGB2(int32_t(zelk::pround(double(x) / w * 240)), 240,
                                       224 - int32_t(zelk::pround(double(y) / h * 191)));
      img.setPixel(x, y, qRgb(c.red, c.green, c.blue));
    }
  return img;
}

}  // namespace

// Takes all three values on a 0 to 255 scale and turns them into degrees and percent: hue 240
// becomes 339 degrees, lightness 224 becomes 88 percent. The pure hue is found first, then
// saturation and lightness are applied to each channel. The alpha of the result stays 0, so
// callers supply their own.
TCOLORRECORD HSLTORGB2(int32_t hue, int32_t saturation, int32_t lightness) {
  const int32_t H = int32_t(zelk::pround(float(hue) / 255.0f * 360.0f));
  const int32_t S = int32_t(zelk::pround(float(saturation) / 255.0f * 100.0f));
  const int32_t L = int32_t(zelk::pround(float(lightness) / 255.0f * 100.0f));
  TCOLORRECORD out{};
  // Input out of range gives an all-zero record. Hue 255 is such a case, since it becomes 360
  // degrees.
  if (H < 0 || H > 359 || S < 0 || S > 100 || L < 0 || L > 100) return out;
  // 255 / 60: within each sixth of the colour circle one channel runs its full range over 60
  // degrees while the other two stand still.
  const double k = 4.25;
  double r = 0, g = 0, b = 0;
  if (H <= 60) {
    r = 255, g = zelk::pround(H * k), b = 0;
  } else if (H <= 120) {
    r = zelk::pround(255 - (H - 60) * k), g = 255, b = 0;
  } else if (H <= 180) {
    r = 0, g = 255, b = zelk::pround((H - 120) * k);
  } else if (H <= 240) {
    r = 0, g = zelk::pround(255 - (H - 180) * k), b = 255;
  } else if (H <= 300) {
    r = zelk::pround((H - 240) * k), g = 0, b = 255;
  } else {
    r = 255, g = 0, b = zelk::pround(255 - (H - 300) * k);
  }
  // The share of grey to mix in, and the lightness as -1 for black through 0 for unchanged to 1
  // for white.
  const double t = (100.0 - S) / 100.0, gl = (L - 50) / 50.0;
  const auto channel = [&](double c) {
    // Saturation pulls the channel towards 128, then lightness moves it towards 255 or 0. With 94
    // percent saturation and 88 percent lightness, 255 becomes 247 and then 253, while 0 becomes 8
    // and then 196.
    c = double(zelk::pround(c - (c - 128) * t));
    if (gl > 0) c = double(zelk::pround(c + (255 - c) * gl));
    if (gl < 0) c = double(zelk::pround(c + c * gl));
    return uint8_t(std::clamp(c, 0.0, 255.0));
  };
  out.red = channel(r);
  out.green = channel(g);
  out.blue = channel(b);
  return out;
}

// COLSEL goes in as the colour to show and comes out as the choice, 0 when the dialog was closed
// without one. The palette goes in counted from 1 but is returned counted from 0.
int32_t PALETTE_DLG(QWidget* owner, int32_t palette) {
  dialogpalette = palette;
  // A selection past the table moves to the Foreground row: with 8 colours, 12 becomes 9.
  if (COLSEL > COLOURMOD::NUMCOLOURS) COLSEL = COLOURMOD::NUMCOLOURS + 1;
  // the owner (a window kept on top) lets the dialog come in front while it is shown
  const bool onTop = owner && (owner->windowFlags() & Qt::WindowStaysOnTopHint);
  if (onTop) {
    owner->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    owner->show();  // changing the flag hides the window
  }
  {
    // The inner block destroys the form before the owner is put back on top.
    Tform_palette form(DIABASE::HWINDOW);
    form.setWindowModality(Qt::ApplicationModal);
    form.exec();
  }
  if (onTop) {
    owner->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    owner->show();
  }
  return dialogpalette - 1;
}

Tform_palette::Tform_palette(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  FORM_PALETTE = this;
  setObjectName(QStringLiteral("form_palette"));
  setWindowTitle(QStringLiteral("Colour palettes"));
  setFixedSize(385, 357);
  Label1 = new QLabel(QStringLiteral("Palette #"), this);
  hcpalette = new QComboBox(this);
  hcpalette->setObjectName(QStringLiteral("hcpalette"));
  auto* list = new COLOURGUI::TPaintBox(this);
  h_palettelist = list;
  h_palettelist->setObjectName(QStringLiteral("h_palettelist"));
  h_palettelist->setFixedSize(144, 278);
  hScrollBar = new QScrollBar(Qt::Vertical, this);
  hScrollBar->setObjectName(QStringLiteral("hScrollBar"));
  auto* sample = new COLOURGUI::TPaintBox(this);
  h_colsample = sample;
  h_colsample->setFixedSize(35, 35);
  auto* swatch = new COLOURGUI::TPaintBox(this);
  hSwatch = swatch;
  hSwatch->setObjectName(QStringLiteral("hSwatch"));
  hSwatch->setFixedSize(112, 42);
  // Drawn once here, since the picture does not depend on the selected colour.
  const QImage swatchPicture = swatchImage(112, 42);
  auto slider = [this](const char* name) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 255);
    return s;
  };
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(44);
    return e;
  };
  dc_sred = slider("dc_sred"), dc_sgreen = slider("dc_sgreen"), dc_sblue = slider("dc_sblue");
  dc_salpha = slider("dc_salpha");
  dc_ered = edit("dc_ered"), dc_egreen = edit("dc_egreen"), dc_eblue = edit("dc_eblue"), dc_ealpha = edit("dc_ealpha");
  dc_newcol = new QPushButton(QStringLiteral("Add colour"), this);
  dc_newpal = new QPushButton(QStringLiteral("Add palette"), this);
  dc_delpal = new QPushButton(QStringLiteral("Delete palette"), this);
  IDOK = new QPushButton(QStringLiteral("Select"), this);
  IDOK->setDefault(true);
  IDCANCEL = new QPushButton(QStringLiteral("Close"), this);

  auto* top = new QHBoxLayout;
  top->addWidget(Label1);
  top->addWidget(hcpalette, 1);
  auto* listRow = new QHBoxLayout;
  listRow->setSpacing(0);
  listRow->addWidget(h_palettelist);
  listRow->addWidget(hScrollBar);
  auto* left = new QVBoxLayout;
  left->addLayout(top);
  left->addLayout(listRow);
  auto* grid = new QGridLayout;
  const char* names[4] = {"Red", "Green", "Blue", "Alpha"};
  QSlider* sliders[4] = {dc_sred, dc_sgreen, dc_sblue, dc_salpha};
  QLineEdit* edits[4] = {dc_ered, dc_egreen, dc_eblue, dc_ealpha};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(QString::fromLatin1(names[i]), this), i, 0);
    grid->addWidget(sliders[i], i, 1);
    grid->addWidget(edits[i], i, 2);
  }
  auto* sampleRow = new QHBoxLayout;
  sampleRow->addWidget(h_colsample);
  sampleRow->addWidget(hSwatch);
  sampleRow->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addLayout(sampleRow);
  right->addLayout(grid);
  right->addWidget(dc_newcol);
  right->addWidget(dc_newpal);
  right->addWidget(dc_delpal);
  right->addStretch(1);
  auto* body = new QHBoxLayout;
  body->addLayout(left);
  body->addLayout(right, 1);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(body);
  lay->addLayout(DIABASE::BUTTONROW({IDCANCEL, IDOK}));

  // Paints the list and also brings the scroll bar's range up to date, so a changed number of
  // colours shows at the next repaint.
  list->onPaint = [this](QZDRAW::HDC dc) {
    using namespace QZDRAW;
    const int w = h_palettelist->width(), h = h_palettelist->height();
    QT_FILLRECT(dc, 0, 0, w, h, QTWHITE);
    const int32_t max = scrollMaximum();
    hScrollBar->setRange(0, max);
    hScrollBar->setPageStep(h);
    const int32_t pos = std::min(hScrollBar->value(), max);
    QVariantList probe;
    // Runs one step past the last colour for the Foreground row.
    for (int i = 0; i <= COLOURMOD::NUMCOLOURS; ++i) {
      const int y = i * ROW - pos;
      probe.append(COLOURGUI::TPaintBox::row(
          i < COLOURMOD::NUMCOLOURS ? QStringLiteral("Index %1").arg(i) : QStringLiteral("Foreground"), COLSEL == i + 1,
          QRect(0, y, w, ROW)));
      // Rows out of sight are not drawn, but they have already been added to the probe list, which
      // covers the whole palette.
      if (y + ROW < 0 || y > h) continue;
      if (COLSEL == i + 1) QT_FILLRECT(dc, 0, y, w, y + ROW, QTPANELCOLOR);
      // The Foreground row is looked up under index 0xFFFF instead of its row number.
      const TCOLORRECORD c = COLOURMOD::GETCOLOUR(i == COLOURMOD::NUMCOLOURS ? 0xFFFF : uint16_t(i), uint16_t(dialogpalette));
      QT_FILLRECT(dc, 5, y + 5, 25, y + 25, QT_COLOUR(c.red, c.green, c.blue));
      QT_FRAMERECT(dc, 5, y + 5, 25, y + 25, QTBLACK);
      QT_SETFILL(dc, QTBLACK);
      if (i < COLOURMOD::NUMCOLOURS) {
        QT_SETFONT(dc, "Arial", 11);
        QT_DRAWTEXT(dc, 42, int16_t(y + 9), "Index " + std::to_string(i));
        QT_SETFONT(dc, "Arial", 9);
        QT_DRAWTEXT(dc, 42, int16_t(y + 20),
                    "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
                        std::to_string(c.alpha) + ")");
      } else {
        QT_SETFONT(dc, "Arial", 11);
        QT_DRAWTEXT(dc, 42, int16_t(y + 13), "Foreground");
      }
      QT_DRAWLINE(dc, 0, y + ROW, w, y + ROW, QTBLACK);
    }
    QT_DRAWLINE(dc, 0, 0, 0, h - 1, QTGREYPEN);
    QT_DRAWLINE(dc, 0, h - 1, w - 1, h - 1, QTGREYPEN);
    QT_DRAWLINE(dc, w - 1, 0, w - 1, h - 1, QTGREYPEN);
    static_cast<COLOURGUI::TPaintBox*>(h_palettelist)->setRows(probe);
  };
  list->onPress = [this](QMouseEvent* e) { h_palettelistMouseDown(int(e->position().y())); };
  list->onDoubleClick = [this] { h_palettelistDblClick(); };
  list->onWheel = [this](int d) { hScrollBar->setValue(hScrollBar->value() + d * ROW); };
  sample->onPaint = [](QZDRAW::HDC dc) {
    if (COLSEL == 0) return;
    const TCOLORRECORD c = selectedColour();
    QZDRAW::QT_FILLRECT(dc, 0, 0, 35, 35, QZDRAW::QT_COLOUR(c.red, c.green, c.blue));
  };
  // The picture is captured by value because the local variable ends with the constructor while
  // the handler lives on.
  swatch->onPaint = [swatchPicture](QZDRAW::HDC dc) { QZDRAW::QT_GETGCCONTEXTREF(dc)->drawImage(0, 0, swatchPicture); };
  swatch->onPress = [this](QMouseEvent* e) { SwatchMouseDown(int(e->position().x()), int(e->position().y())); };

  // The activated signal is sent for the user's choice only, so setCurrentIndex in the code below
  // does not run hcpaletteChange.
  connect(hcpalette, &QComboBox::activated, this, [this] { hcpaletteChange(); });
  connect(hScrollBar, &QScrollBar::valueChanged, h_palettelist, qOverload<>(&QWidget::update));
  for (QSlider* s : sliders)
    connect(s, &QSlider::valueChanged, this, [this] {
      // DISPLAY_SAMPLER moves the sliders one by one and each move sends this signal. Without the
      // test, the first would store the new red with the old green, blue and alpha.
      if (updating_) return;
      GETCOLOURFROMSLIDERS();
      // Refreshes only the text fields, as the sliders already show the value.
      DISPLAY_SAMPLER(false, true);
    });
  for (QLineEdit* e : edits)
    connect(e, &QLineEdit::textEdited, this, [this] {
      // The textEdited signal is not sent by setText, so this path needs no guard. Only the
      // sliders are refreshed afterwards, which leaves the text and the cursor alone while the
      // user types.
      GETCOLOURFROMTEXT();
      DISPLAY_SAMPLER(true, false);
    });
  connect(dc_newcol, &QPushButton::clicked, this, [this] { AddColClick(); });
  connect(dc_newpal, &QPushButton::clicked, this, [this] { AddPalClick(); });
  connect(dc_delpal, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(IDOK, &QPushButton::clicked, this, [this] { SelectClick(); });
  connect(IDCANCEL, &QPushButton::clicked, this, [this] { CloseClick(); });

  // Create
  CREATETABS();
  // The entries must be in the box before one can be made current.
  hcpalette->setCurrentIndex(dialogpalette - 1);
  canselect = COLSEL != 0 ? 1 : 0;
  IDOK->setEnabled(canselect != 0);
  DISPLAY_SAMPLER(true, true);
  SHOWSELECTED();
  // With nothing selected there is no colour to edit, so the controls stay off until a row is
  // clicked or a colour is added.
  if (COLSEL == 0) ENABLECOLOUR(false);
}

Tform_palette::~Tform_palette() {
  // Clears the pointer only if it still refers to this form, so that a form opened later keeps its
  // entry.
  if (FORM_PALETTE == this) FORM_PALETTE = nullptr;
}

int32_t Tform_palette::scrollMaximum() const {
  // The height of all rows, Foreground included, less the visible 276 pixels: 20 colours give 600
  // - 276 + 30 = 354, and 8 colours give -6, which becomes 0.
  return std::max(0, int32_t(COLOURMOD::NUMCOLOURS) * ROW - (h_palettelist->height() - 2) + ROW);
}

void Tform_palette::CREATETABS() {
  hcpalette->clear();
  for (int32_t i = 1; i <= COLOURMOD::GETNUMPALETTES(); ++i) hcpalette->addItem(QString::number(i));
}

// Copies the stored colour into the chosen controls. The caller leaves out the group the user is
// working in.
void Tform_palette::DISPLAY_SAMPLER(bool sliders, bool edits) {
  if (COLSEL == 0) return;
  const TCOLORRECORD c = selectedColour();
  updating_ = true;
  if (sliders) {
    dc_sred->setValue(c.red);
    dc_sgreen->setValue(c.green);
    dc_sblue->setValue(c.blue);
    dc_salpha->setValue(c.alpha);
  }
  if (edits) {
    dc_ered->setText(QString::number(c.red));
    dc_egreen->setText(QString::number(c.green));
    dc_eblue->setText(QString::number(c.blue));
    dc_ealpha->setText(QString::number(c.alpha));
  }
  updating_ = false;
  h_colsample->update();
  h_palettelist->update();
}

void Tform_palette::SHOWSELECTED() {
  // Places the selected row one row below the top: row 12 starts at 330 and the position is 300.
  // Positions under 248 are replaced by the start of the list.
  int32_t pos = COLSEL * ROW - 60;
  if (pos < h_palettelist->height() - ROW) pos = 0;
  // The range has to be set first, because setValue limits the position to the current range.
  hScrollBar->setRange(0, scrollMaximum());
  hScrollBar->setValue(std::min(pos, scrollMaximum()));
}

void Tform_palette::ENABLECOLOUR(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{dc_sred, dc_sgreen, dc_sblue, dc_salpha, dc_ered, dc_egreen,
                                                    dc_eblue, dc_ealpha})
    w->setEnabled(on);
}

void Tform_palette::GETCOLOURFROMSLIDERS() {
  if (COLSEL <= 0) return;
  const TCOLORRECORD c = COLOURMOD::MAKECOLOUR(uint8_t(dc_sred->value()), uint8_t(dc_sgreen->value()),
                                               uint8_t(dc_sblue->value()), uint8_t(dc_salpha->value()));
  COLOURMOD::SETCOLOUR(uint16_t(COLSEL - 1), uint16_t(dialogpalette), c);
}

// Stores a colour only when all four fields hold a number from 0 to 255. A field emptied to type a
// new value therefore leaves the stored colour as it was.
void Tform_palette::GETCOLOURFROMTEXT() {
  int32_t v[4];
  QLineEdit* edits[4] = {dc_ered, dc_egreen, dc_eblue, dc_ealpha};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = edits[i]->text().trimmed().toInt(&ok);
    if (!ok || v[i] < 0 || v[i] > 255) return;
  }
  if (COLSEL <= 0) return;
  COLOURMOD::SETCOLOUR(uint16_t(COLSEL - 1), uint16_t(dialogpalette),
                       COLOURMOD::MAKECOLOUR(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(v[3])));
}

void Tform_palette::h_palettelistMouseDown(int y) {
  // Turns the pointer's place into a row counted from 1: at y 45 without scrolling, 45 / 30 + 0.5
  // = 2 is the second row. A click below the Foreground row is ignored.
  const int32_t row = int32_t(zelk::pround((y + hScrollBar->value()) / double(ROW) + 0.5));
  if (row >= 1 && row <= COLOURMOD::NUMCOLOURS + 1) {
    ENABLECOLOUR(true);
    COLSEL = row;
    DISPLAY_SAMPLER(true, true);
  }
}

void Tform_palette::h_palettelistDblClick() {
  // The press that begins the double click has already set COLSEL, so accepting is enough.
  if (canselect) accept();
}

void Tform_palette::hcpaletteChange() {
  // COLSEL is kept, so the same entry is shown in the newly chosen palette.
  dialogpalette = hcpalette->currentIndex() + 1;
  DISPLAY_SAMPLER(true, true);
  h_palettelist->update();
  hScrollBar->update();
}

void Tform_palette::SwatchMouseDown(int x, int y) {
  if (COLSEL == 0) return;
  // Fetched for its alpha, since the swatch supplies only red, green and blue.
  const TCOLORRECORD old = selectedColour();
  const int w = hSwatch->width(), h = hSwatch->height();
  const TCOLORRECORD c = HSLTORGB2(int32_t(zelk::pround(double(x) / w * 240)), 240,
                                   224 - int32_t(zelk::pround(double(y) / h * 191)));
  COLOURMOD::SETCOLOUR(uint16_t(COLSEL - 1), uint16_t(dialogpalette),
                       COLOURMOD::MAKECOLOUR(c.red, c.green, c.blue, old.alpha));
  DISPLAY_SAMPLER(true, true);
}

void Tform_palette::AddColClick() {
  // The limit keeps real colours clear of index 0xFFFF, which the list uses for the foreground,
  // and lets the new count fit 16 bits.
  if (COLOURMOD::NUMCOLOURS >= 65534) return;
  const uint16_t n = uint16_t(COLOURMOD::NUMCOLOURS + 1);
  COLOURMOD::SETNUMCOLOURS(n);
  // The new colour has index n - 1, which is row n, so it becomes the selected one.
  COLSEL = n;
  // The palettes share one number of colours, so the new entry is set to opaque black in each of
  // them.
  for (int32_t p = 1; p <= COLOURMOD::GETNUMPALETTES(); ++p)
    COLOURMOD::SETCOLOUR(uint16_t(n - 1), uint16_t(p), COLOURMOD::MAKECOLOUR(0, 0, 0, 255));
  ENABLECOLOUR(true);
  DISPLAY_SAMPLER(true, true);
  h_palettelist->update();
  hScrollBar->setRange(0, scrollMaximum());
}

void Tform_palette::AddPalClick() {
  if (WINDOWS2::MESSAGEBOX("A copy of palette #1 will be used to create a new palette.\n\rPress Yes to continue or No to cancel.",
                           "Attention", 36) != WINDOWS2::IDYES)
    return;
  COLOURMOD::ADDPALETTE();
  // Goes to the last palette in the list after adding one.
  dialogpalette = COLOURMOD::GETNUMPALETTES();
  // The box is filled again from scratch, which loses its current entry; the next line restores
  // it.
  CREATETABS();
  hcpalette->setCurrentIndex(dialogpalette - 1);
  DISPLAY_SAMPLER(true, true);
  h_palettelist->update();
}

void Tform_palette::DeleteClick() {
  // At least one palette has to remain.
  if (COLOURMOD::GETNUMPALETTES() <= 1) {
    WINDOWS2::MESSAGEBOX("Cannot delete all palettes.", "Attention", 48);
    return;
  }
  if (WINDOWS2::MESSAGEBOX("Delete palette #" + std::to_string(dialogpalette) +
                               "?\n\rPress Yes to continue or No to cancel.",
                           "Attention", 36) != WINDOWS2::IDYES)
    return;
  COLOURMOD::DELETEPALETTE(dialogpalette);
  // Moves to the palette before the deleted one: after 3 comes 2. After 1 the number stays, and
  // now names the palette that took its place.
  dialogpalette = dialogpalette == 1 ? 1 : dialogpalette - 1;
  CREATETABS();
  hcpalette->setCurrentIndex(dialogpalette - 1);
  DISPLAY_SAMPLER(true, true);
  h_palettelist->update();
}

// COLSEL is left as it is, which tells the caller that a colour was chosen.
void Tform_palette::SelectClick() {
  dialogpalette = hcpalette->currentIndex() + 1;
  accept();
}

void Tform_palette::CloseClick() { reject(); }

// Clears the colour choice but still reports the palette on view, so the caller can go on with
// that one. The lower limit of 1 covers a box without a current entry, whose index is -1.
void Tform_palette::reject() {
  COLSEL = 0;
  dialogpalette = std::max(1, hcpalette->currentIndex() + 1);
  QDialog::reject();
}

}  // namespace COLOURDIA
