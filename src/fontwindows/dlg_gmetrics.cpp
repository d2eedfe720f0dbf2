/*
 * Keeps six linked glyph measurements consistent while the user types in any one of them. A
 * keystroke reaches FIELDCHANGE, which parses the box, has CHANGEGLYPHMETRIC work out the
 * dependent values in GLYPHMETRICS[2], and writes these to the other boxes. GLYPHMETRICS[1] is
 * read but not changed here, so Reset and Cancel can start again from it. The flag filling_ keeps
 * the dialog's own writes from being taken for typing.
 */
#include "fontwindows/dlg_gmetrics.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/diabase.h"

namespace DLG_GMETRICS {

namespace {
// a dependent value that leaves the 16-bit range stops at its end instead of wrapping round
int16_t add(int16_t a, int32_t d) { return int16_t(std::clamp<int32_t>(int32_t(a) + d, -32768, 32767)); }
int16_t valueOf(const DIABASE::TGMETRICS& m, uint16_t field) {
  switch (field) {
    case F_XMIN: return m.XMIN;
    case F_P1: return m.P1;
    case F_P2: return m.P2;
    case F_LSB: return m.LSB;
    case F_RSB: return m.RSB;
    default: return m.AW;
  }
}
// Returns a reference, so the caller can write the field that a number stands for; valueOf is its
// reading twin, and the two must map the numbers alike.
int16_t& slot(DIABASE::TGMETRICS& m, uint16_t field) {
  switch (field) {
    case F_XMIN: return m.XMIN;
    case F_P1: return m.P1;
    case F_P2: return m.P2;
    case F_LSB: return m.LSB;
    case F_RSB: return m.RSB;
    default: return m.AW;
  }
}
}  // namespace

void CHANGEGLYPHMETRIC(const DIABASE::TGMETRICS& old, DIABASE::TGMETRICS& edited, uint16_t field) {
  if (field < F_XMIN || field > F_AW) return;
  // Worked out in 32 bits, as the difference of two 16-bit values can exceed 16 bits.
  const int32_t d = int32_t(valueOf(edited, field)) - valueOf(old, field);
  const int16_t keep = valueOf(edited, field);
  const int16_t state = edited.STATE;
  // Starts again from the old record, so the edited field and STATE are all that survive of the
  // new one. Each dependent value is then its old value plus or minus d, and those not named in
  // the case stay as they were.
  edited = old;
  slot(edited, field) = keep;
  edited.STATE = state;
  switch (field) {
    case F_XMIN:  // outline and metric points move together
      edited.XMAX = add(old.XMAX, d);
      edited.P1 = add(old.P1, d);
      edited.P2 = add(old.P2, d);
      break;
    // The origin moves and the outline stays, with the width unchanged. From P1 0, P2 500, LSB 50,
    // RSB 50, a P1 of 10 gives P2 510, LSB 40, RSB 60.
    case F_P1:
      edited.P2 = add(old.P2, d);
      edited.LSB = add(old.LSB, -d);
      edited.RSB = add(old.RSB, d);
      break;
    case F_P2:
      edited.RSB = add(old.RSB, d);
      edited.AW = add(old.AW, d);
      break;
    // The outline stays, so a larger left bearing pushes the origin left: LSB from 50 to 60 moves
    // P1 from 0 to -10 and widens AW from 500 to 510.
    case F_LSB:
      edited.P1 = add(old.P1, -d);
      edited.AW = add(old.AW, d);
      break;
    case F_RSB:
      edited.P2 = add(old.P2, d);
      edited.AW = add(old.AW, d);
      break;
    // P1 and the outline stay, so all of the change goes to the right: AW from 500 to 520 adds 20
    // to both P2 and RSB.
    case F_AW:
      edited.P2 = add(old.P2, d);
      edited.RSB = add(old.RSB, d);
      break;
  }
}

Tform_gmetrics::Tform_gmetrics(QWidget* parent)
    : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_gmetrics"));
  setWindowTitle(QStringLiteral("Glyph metrics"));
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
  };
  D_GMxmin = edit("D_GMxmin");
  D_GMp1 = edit("D_GMp1");
  D_GMp2 = edit("D_GMp2");
  D_GMlsb = edit("D_GMlsb");
  D_GMrsb = edit("D_GMrsb");
  D_GMaw = edit("D_GMaw");
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Xmin:"), D_GMxmin);
  form->addRow(QStringLiteral("p1 at x="), D_GMp1);
  form->addRow(QStringLiteral("p2 at x="), D_GMp2);
  form->addRow(QStringLiteral("LSB:"), D_GMlsb);
  form->addRow(QStringLiteral("RSB:"), D_GMrsb);
  form->addRow(QStringLiteral("AW:"), D_GMaw);
  // what the numbers mean: LSB between p1 and the outline, RSB between the outline and p2
  auto* picture = new QLabel(QStringLiteral("p1 |<- LSB ->[ outline ]<- RSB ->| p2\n     |<-------------- AW -------------->|"), this);
  picture->setAlignment(Qt::AlignCenter);
  d_reset = new QPushButton(QStringLiteral("Reset"), this);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(d_reset, &QPushButton::clicked, this, [this] { d_resetClick(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  for (uint16_t f = F_XMIN; f <= F_AW; ++f) {
    // f is captured by value, so each box keeps its own field number after the loop. Having the
    // focus is what marks a change as the user's.
    connect(box(f), &QLineEdit::textChanged, this, [this, f] { FIELDCHANGE(f, box(f)->hasFocus()); });
  }
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk}, {d_reset});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addWidget(picture);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  FormCreate();
}

QLineEdit* Tform_gmetrics::box(uint16_t field) const {
  switch (field) {
    case F_XMIN: return D_GMxmin;
    case F_P1: return D_GMp1;
    case F_P2: return D_GMp2;
    case F_LSB: return D_GMlsb;
    case F_RSB: return D_GMrsb;
    default: return D_GMaw;
  }
}

void Tform_gmetrics::FormCreate() {
  DIABASE::GLYPHMETRICS[2] = DIABASE::GLYPHMETRICS[1];
  DISPLAYGLYPHMETRICS(DIABASE::GLYPHMETRICS[2]);
}

void Tform_gmetrics::DISPLAYGLYPHMETRICS(const DIABASE::TGMETRICS& m) {
  // Setting a box's text emits textChanged at once, so without the flag each write here would
  // start a recalculation from half-filled boxes.
  filling_ = true;
  DIABASE::PUTNUMBER(D_GMxmin, m.XMIN);
  DIABASE::PUTNUMBER(D_GMp1, m.P1);
  DIABASE::PUTNUMBER(D_GMp2, m.P2);
  DIABASE::PUTNUMBER(D_GMlsb, m.LSB);
  DIABASE::PUTNUMBER(D_GMrsb, m.RSB);
  DIABASE::PUTNUMBER(D_GMaw, m.AW);
  filling_ = false;
}

void Tform_gmetrics::FIELDCHANGE(uint16_t field, bool user) {
  QLineEdit* e = box(field);
  // changes made by the dialog itself, and a number still being typed ("-"), wait
  if (filling_ || !user || DIABASE::NUMBERUNFINISHED(e)) return;
  DIABASE::TGMETRICS& edited = DIABASE::GLYPHMETRICS[2];
  // A copy and not a reference, because edited is the same record and is changed before the
  // difference is taken.
  const DIABASE::TGMETRICS old = edited;
  bool ok = true;
  int16_t v = 0;
  if (field == F_AW) {
    // An advance width cannot be negative, so its lower bound is 0; positions and bearings may be.
    DIABASE::GETNUMBER(e, int16_t(0), int16_t(32767), v, ok);
  } else {
    DIABASE::GETNUMBER(e, int16_t(-32766), int16_t(32767), v, ok);
  }
  // a text that is no number in range counts as the glyph's own value
  slot(edited, field) = ok ? v : valueOf(DIABASE::GLYPHMETRICS[1], field);
  CHANGEGLYPHMETRIC(old, edited, field);
  filling_ = true;
  for (uint16_t f = F_XMIN; f <= F_AW; ++f) {
    // The box being typed in is left alone, so its text and cursor are not disturbed.
    if (f != field) DIABASE::PUTNUMBER(box(f), valueOf(edited, f));
  }
  filling_ = false;
}

void Tform_gmetrics::d_resetClick() { FormCreate(); }

void Tform_gmetrics::IDOkClick() { accept(); }

void Tform_gmetrics::IDCancelClick() { reject(); }

void Tform_gmetrics::reject() {
  // The order matters: copying the record also copies STATE, so the cancel mark of 2 has to be set
  // afterwards. IDCancelClick arrives here too, through the virtual reject.
  DIABASE::GLYPHMETRICS[2] = DIABASE::GLYPHMETRICS[1];
  DIABASE::GLYPHMETRICS[2].STATE = 2;
  QDialog::reject();
}

}  // namespace DLG_GMETRICS
