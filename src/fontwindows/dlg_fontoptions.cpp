/*
 * Shows the include bytes of ZELK3H::METRICS as tick boxes and writes them back on OK. Create goes
 * through showByte for the plain bytes and handles kerning, OpenType and colour by their own
 * rules; IDOkClick mirrors it with readByte and the matching masks. Cancel leaves METRICS as
 * Create left it, since the boxes are read nowhere but in IDOkClick.
 */
#include "fontwindows/dlg_fontoptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "app/diabase.h"
#include "model/zelk3h_records.h"

namespace DLG_FONTOPTIONS {

namespace {
// A plain include byte: 0 leaves the box disabled, 3 ticks it.
void showByte(QCheckBox* box, uint8_t byte) {
  // A byte of 2 gives an enabled box without a tick: the data is there but is left out of the
  // saved font.
  box->setEnabled(byte != 0);
  box->setChecked(byte == 3);
}
// Clearing the tick drops bit 0 and keeps bit 1, so the dialog can offer the data again: 3 becomes
// 2. A byte of 0 has a disabled, unticked box and stays 0.
uint8_t readByte(const QCheckBox* box, uint8_t byte) { return box->isChecked() ? uint8_t(3) : uint8_t(byte & 2); }
}  // namespace

Tform_fontoptions::Tform_fontoptions(QWidget* parent)
    : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_fontoptions"));
  setWindowTitle(QStringLiteral("Font options"));
  auto box = [this](const char* name) {
    auto* b = new QCheckBox(this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  d_Rhmet = box("d_Rhmet");
  d_Rhint = box("d_Rhint");
  d_Rgasp = box("d_Rgasp");
  d_Rbits = box("d_Rbits");
  d_Rkern = box("d_Rkern");
  d_Rpcl = box("d_Rpcl");
  d_Rvdmx = box("d_Rvdmx");
  d_Rvert = box("d_Rvert");
  d_Ropen = box("d_Ropen");
  d_Rvariable = box("d_Rvariable");
  d_Rcolour = box("d_Rcolour");
  d_Rcompile = box("d_Rcompile");
  d_RcolourLabel = new QLabel(QStringLiteral("Colour font"), this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Include"), this), 0, 0, 1, 2);
  int row = 1;
  // Takes the label as a plain QWidget and counts row by reference, so each call fills the next
  // grid line. The order of the calls below is the order on screen.
  auto add = [&](QCheckBox* b, QWidget* label) {
    grid->addWidget(b, row, 0);
    grid->addWidget(label, row, 1);
    ++row;
  };
  auto text = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
  add(d_Rhmet, text("Horizontal metrics"));
  add(d_Rhint, text("Hinting"));
  add(d_Rgasp, text("GASP table"));
  add(d_Rbits, text("Bitmaps"));
  add(d_Rkern, text("Kerning"));
  add(d_Rpcl, text("PCL table"));
  add(d_Rvdmx, text("VDMX table"));
  add(d_Rvert, text("Vertical metrics"));
  add(d_Ropen, text("OpenType"));
  add(d_Rvariable, text("Variable font"));
  add(d_Rcolour, d_RcolourLabel);
  add(d_Rcompile, text("Recompile images"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  // The clicked signal comes from the user's clicks and not from setChecked, so Create can fill
  // the boxes without running this handler.
  connect(d_Rcolour, &QCheckBox::clicked, this, [this] { d_RcolourClick(); });
  connect(d_Rvariable, &QCheckBox::clicked, this, [this] { d_RcolourClick(); });
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(grid);
  lay->addLayout(buttons);
  // wide enough for the whole title; the labels take the extra width, beside their boxes
  grid->setColumnStretch(1, 1);
  lay->addItem(new QSpacerItem(DIABASE::TITLEWIDTH(windowTitle()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
  lay->setSizeConstraint(QLayout::SetFixedSize);
  Create();
}

void Tform_fontoptions::Create() {
  auto& m = ZELK3H::METRICS;
  // No box shows this byte; a value above 3 is put back to 0 as the dialog opens.
  if (m.CFFSTATE > 3) m.CFFSTATE = 0;
  showByte(d_Rhint, m.HINTSTATE);
  showByte(d_Rgasp, m.GASPSTATE);
  showByte(d_Rbits, m.BITMAPSTATE);
  showByte(d_Rpcl, m.PCLTSTATE);
  showByte(d_Rvdmx, m.VDMXSTATE);
  showByte(d_Rvert, m.VERTSTATE);
  showByte(d_Rhmet, m.HDMXSTATE);
  showByte(d_Rvariable, m.VARSTATE);
  d_Rkern->setEnabled(m.KERNSTATE != 0);
  // Both low bits must be set for a tick. The byte may carry bit 2 as well, so it is masked
  // instead of going through showByte: 7 is ticked, 6 is not.
  d_Rkern->setChecked((m.KERNSTATE & 3) == 3);
  // OpenType: the font's own layout tables, or the feature files listed for it
  bool open = m.LAYOUTSTATE != 0;
  // When feature files are in use, their count alone decides whether the box can be used, whatever
  // LAYOUTSTATE says. The tick still comes from bit 0 of LAYOUTSTATE.
  if (m.FEATUREFILES != 0) open = ZELK3H::OTRECORD.COUNT > 0;
  d_Ropen->setEnabled(open);
  d_Ropen->setChecked((m.LAYOUTSTATE & 1) != 0);
  if (m.COLOURKIND == ZELK3H::COLOUR_NONE) {
    d_Rcolour->setEnabled(false);
    d_RcolourLabel->setText(QStringLiteral("Colour font"));
  } else {
    static const char* const kinds[] = {"", "Colour Font [LAYERS]", "Colour Font [APPLE]", "Colour Font [SVG]"};
    // The bound keeps a kind above 3 from reading past the end of the array; it gets the bare
    // label.
    d_RcolourLabel->setText(QString::fromLatin1(m.COLOURKIND <= 3 ? kinds[m.COLOURKIND] : "Colour Font "));
    d_Rcolour->setEnabled(true);
    d_Rcolour->setChecked((m.COLOURFLAGS & ZELK3H::COLOURFLAG_FONT) != 0);
  }
  // Ticked and locked, so IDOkClick finds it ticked and sets COLOURFLAG_RECOMPILE.
  d_Rcompile->setChecked(true);
  d_Rcompile->setEnabled(false);
}

void Tform_fontoptions::d_RcolourClick() { d_Rcompile->setEnabled(false); }

void Tform_fontoptions::IDOkClick() {
  auto& m = ZELK3H::METRICS;
  m.LAYOUTSTATE = d_Ropen->isChecked() ? uint8_t(m.LAYOUTSTATE | 1) : uint8_t(m.LAYOUTSTATE & 2);
  // Unticking clears bit 0 and keeps bits 1 and 2, so 7 becomes 6; ticking again turns 6 back into
  // 7. readByte would lose bit 2.
  m.KERNSTATE = d_Rkern->isChecked() ? uint8_t(m.KERNSTATE | 3) : uint8_t(m.KERNSTATE & 6);
  m.HDMXSTATE = readByte(d_Rhmet, m.HDMXSTATE);
  m.GASPSTATE = readByte(d_Rgasp, m.GASPSTATE);
  m.HINTSTATE = readByte(d_Rhint, m.HINTSTATE);
  m.BITMAPSTATE = readByte(d_Rbits, m.BITMAPSTATE);
  m.PCLTSTATE = readByte(d_Rpcl, m.PCLTSTATE);
  m.VDMXSTATE = readByte(d_Rvdmx, m.VDMXSTATE);
  m.VERTSTATE = readByte(d_Rvert, m.VERTSTATE);
  m.VARSTATE = readByte(d_Rvariable, m.VARSTATE);
  // The byte is built afresh from the two boxes, not merged with its old value.
  m.COLOURFLAGS = uint8_t((d_Rcolour->isChecked() ? ZELK3H::COLOURFLAG_FONT : 0) |
                          (d_Rcompile->isChecked() ? ZELK3H::COLOURFLAG_RECOMPILE : 0));
  accept();
}

void Tform_fontoptions::IDCancelClick() { reject(); }

}  // namespace DLG_FONTOPTIONS
