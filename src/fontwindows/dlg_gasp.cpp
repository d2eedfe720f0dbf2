/*
 * Edits a list of gasp ranges on a private copy of the font's table and stores it on OK if it
 * differs from the copy kept at opening. ADDRANGE and DELETERANGE change the copy and leave it
 * sorted by GASPSORT; GASPRESET then rebuilds the visible list from it through ROWTEXT. STORE adds
 * what a saved table needs, such as its terminating range. Ranges are numbered from 1 and list
 * rows from 0, so the click handlers convert between them.
 */
#include "fontwindows/dlg_gasp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/diabase.h"
#include "model/diabase_parse.h"

namespace DLG_GASP {

namespace {
constexpr int MAXENTERED = 254;  // room is left for the terminating range

// Closes the gap by moving ranges k+1 and up down one place. The last pass reads slot n+1, one
// past the count, and slot n is zeroed straight after, so nothing stale stays behind the shortened
// list.
void removeRange(ZELK3H::TGASP& t, int k) {
  const int n = t.numRanges();
  for (int j = k; j < n; ++j) t.setRange(j, t.rangeMaxPPEM(j + 1), t.rangeGaspBehavior(j + 1));
  t.setRange(n, 0, 0);
  t.setNumRanges(uint16_t(n - 1));
}
}  // namespace

// Exchanges the two bytes of a word: 0x1234 becomes 0x3412.
uint16_t SWAPWORD(uint16_t w) { return uint16_t((w >> 8) | (w << 8)); }

void GASPSORT(ZELK3H::TGASP& t) {
  const int n = t.numRanges();
  if (n < 2) return;
  // re-adding a size replaces that range's behaviour
  const uint16_t lastSize = t.rangeMaxPPEM(n), lastBehaviour = t.rangeGaspBehavior(n);
  // Lets the newest entry win over an older one of the same size. With 8 already set to behaviour
  // 2, adding 8 with behaviour 1 gives both entries 1, and the merge below leaves 1; without this
  // step it would or them to 3.
  for (int k = 1; k < n; ++k)
    if (t.rangeMaxPPEM(k) == lastSize) t.setRange(k, lastSize, lastBehaviour);
  bool changed = true;
  while (changed) {
    changed = false;
    // The count is read again at each step because a merge inside the loop shortens the list.
    for (int k = 1; k < t.numRanges(); ++k) {
      const uint16_t a = t.rangeMaxPPEM(k), b = t.rangeMaxPPEM(k + 1);
      // A size of 0 is treated as larger than any other, so it drifts to the end. The b != 0 test
      // stops the next pass from swapping it forward again.
      if ((b < a && b != 0) || a == 0) {
        const uint16_t ab = t.rangeGaspBehavior(k), bb = t.rangeGaspBehavior(k + 1);
        t.setRange(k, b, bb);
        t.setRange(k + 1, a, ab);
        changed = true;
      }
      // Neighbours of equal size become one range with both sets of bits: 8 with 1 and 8 with 2
      // give 8 with 3. The range that moves up is compared with this one on the next pass, which
      // is why changed is set.
      if (t.rangeMaxPPEM(k) == t.rangeMaxPPEM(k + 1)) {
        t.setRange(k, t.rangeMaxPPEM(k), uint16_t(t.rangeGaspBehavior(k) | t.rangeGaspBehavior(k + 1)));
        removeRange(t, k + 1);
        changed = true;
      }
    }
  }
}

bool ADDRANGE(ZELK3H::TGASP& t, uint16_t size, uint16_t behaviour) {
  const int n = t.numRanges();
  if (n >= MAXENTERED) return false;
  t.setRange(n + 1, size, behaviour);
  t.setNumRanges(uint16_t(n + 1));
  GASPSORT(t);
  return true;
}

bool DELETERANGE(ZELK3H::TGASP& t, int k) {
  // Also covers an empty list, where no k can pass.
  if (k < 1 || k > t.numRanges()) return false;
  removeRange(t, k);
  GASPSORT(t);
  return true;
}

void STORE(const ZELK3H::TGASP& table) {
  ZELK3H::TGASP t = table;
  t.setVersion(0);
  const int n = t.numRanges();
  // Counted before the terminating range is added. Ranges up to 8 and 16 give NUMRANGES 2 and a
  // stored table of three, the last being 0xFFFF with behaviour 1.
  ZELK3H::NUMRANGES = n;
  if (n > 0 && t.rangeMaxPPEM(n) != 0xFFFF) {
    t.setRange(n + 1, 0xFFFF, 1);
    t.setNumRanges(uint16_t(n + 1));
  }
  if (n > 0) {
    // Both bits set mark the table as present and included; an emptied list gives 0, so the table
    // counts as absent from then on.
    ZELK3H::METRICS.GASPSTATE = 3;
  } else {
    ZELK3H::METRICS.GASPSTATE = 0;
    t.setNumRanges(0);
  }
  t.asRead.clear();  // the edited ranges take the place of a longer table kept as it came
  ZELK3H::GASP = t;
}

std::string LONGTABLENOTE(const ZELK3H::TGASP& table, int listed) {
  const uint32_t all = table.rangesAsRead();
  // Past this line all is larger than listed, so the unsigned subtraction in the text cannot wrap:
  // 300 ranges with 250 listed reports 50 lost.
  if (table.asRead.empty() || all <= uint32_t(listed)) return {};
  return "This font's gasp table has " + std::to_string(all) + " ranges, more than this list holds: it shows the first " +
         std::to_string(listed) + ". The table is saved as it came unless you change the list; OK then stores the " +
         "ranges listed, and the other " + std::to_string(all - uint32_t(listed)) + " are lost.";
}

TROW ROWTEXT(const ZELK3H::TGASP& t, int k) {
  static const char* const smoothing[] = {"NOTHING", "GRIDFIT", "GRAYSCALE", "GRAY/GRIDFIT"};
  static const char* const cleartype[] = {"NOTHING", "GRIDFIT", "SMOOTHING", "SMOOTHING/GRIDFIT"};
  // A range starts one above the end of the one before it, which relies on the list being sorted.
  // For sizes 8 and 16 with behaviour 10 on the second, row 2 reads "9-16", GRAYSCALE (10 & 3 = 2)
  // and SMOOTHING ((10 & 12) >> 2 = 2).
  const uint32_t from = k == 1 ? 0u : uint32_t(t.rangeMaxPPEM(k - 1)) + 1;
  const uint16_t behaviour = t.rangeGaspBehavior(k);
  return {std::to_string(from) + "-" + std::to_string(t.rangeMaxPPEM(k)), smoothing[behaviour & 3],
          cleartype[(behaviour & 12) >> 2]};
}

Tform_gasp::Tform_gasp(QWidget* parent)
    : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_gasp"));
  setWindowTitle(QStringLiteral("Gasp hinting"));
  d_gasp2 = new QTreeWidget(this);
  d_gasp2->setObjectName(QStringLiteral("d_gasp2"));
  d_gasp2->setRootIsDecorated(false);
  d_gasp2->setColumnCount(3);
  d_gasp2->setHeaderLabels({QStringLiteral("PPM range"), QStringLiteral("Font smoothing"), QStringLiteral("ClearType")});
  QFont lf = d_gasp2->font();
  lf.setPointSize(10);
  d_gasp2->setFont(lf);
  d_gasp2->setColumnWidth(0, 80);
  d_gasp2->setColumnWidth(1, 120);
  d_gasp2->setColumnWidth(2, 160);
  d_gasp2->setMinimumSize(380, 200);
  d_gsnote = new QLabel(this);
  d_gsnote->setObjectName(QStringLiteral("d_gsnote"));
  d_gsnote->setWordWrap(true);
  d_gsppem = new QLineEdit(this);
  d_gsppem->setObjectName(QStringLiteral("d_gsppem"));
  d_gsentry = new QComboBox(this);
  d_gsentry->setObjectName(QStringLiteral("d_gsentry"));
  d_gsrange = new QComboBox(this);
  d_gsrange->setObjectName(QStringLiteral("d_gsrange"));
  d_gsadd = new QPushButton(QStringLiteral("Add"), this);
  d_gsdelete = new QPushButton(QStringLiteral("Delete"), this);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(d_gsadd, &QPushButton::clicked, this, [this] { d_gsaddClick(); });
  connect(d_gsdelete, &QPushButton::clicked, this, [this] { d_gsdeleteClick(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });

  auto* entry = new QGroupBox(QStringLiteral("Add entry"), this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Max PPM:"), d_gsppem);
  form->addRow(QStringLiteral("Smoothing:"), d_gsentry);
  form->addRow(QStringLiteral("ClearType:"), d_gsrange);
  auto* entryButtons = new QHBoxLayout;
  entryButtons->addWidget(d_gsadd);
  entryButtons->addWidget(d_gsdelete);
  auto* elay = new QVBoxLayout(entry);
  elay->addLayout(form);
  elay->addLayout(entryButtons);
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(d_gasp2);
  lay->addWidget(d_gsnote);
  lay->addWidget(entry);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  Create();
}

void Tform_gasp::Create() {
  TABLE = ZELK3H::GASP;
  // a table that claims more ranges than the image holds is read as far as it goes
  if (TABLE.numRanges() > ZELK3H::MAXGASPRANGES - 1) TABLE.setNumRanges(uint16_t(ZELK3H::MAXGASPRANGES - 1));
  // Taken after the count is cut back, so that the cut alone does not look like an edit. Otherwise
  // OK on an untouched long table would store the shortened one.
  OPENED = TABLE;
  const std::string note = LONGTABLENOTE(TABLE, TABLE.numRanges());
  d_gsnote->setText(QString::fromStdString(note));
  d_gsnote->setVisible(!note.empty());
  GASPCREATEENTRIES();
  d_gsppem->clear();
  DIABASE::CVTSEL = 0;
  GASPRESET();
}

void Tform_gasp::GASPCREATEENTRIES() {
  d_gsentry->clear();
  // The position in each list is the value of its two bits in the behaviour word, so the order
  // must match d_gsaddClick and the names in ROWTEXT.
  d_gsentry->addItems({QStringLiteral("DO NOTHING"), QStringLiteral("GRIDFIT"), QStringLiteral("GRAYSCALE"),
                       QStringLiteral("GRAYSCALE & GRIDFIT")});
  d_gsrange->clear();
  d_gsrange->addItems({QStringLiteral("DO NOTHING"), QStringLiteral("SYMMETRIC GRIDFIT"),
                       QStringLiteral("SYMMETRIC SMOOTHING"), QStringLiteral("SMOOTHING & GRIDFIT")});
  d_gsentry->setCurrentIndex(0);
  d_gsrange->setCurrentIndex(0);
}

void Tform_gasp::GASPRESET() {
  d_gasp2->clear();
  for (int k = 1; k <= TABLE.numRanges(); ++k) {
    const TROW row = ROWTEXT(TABLE, k);
    auto* item = new QTreeWidgetItem(d_gasp2);
    item->setText(0, QString::fromStdString(row.range));
    item->setText(1, QString::fromStdString(row.smoothing));
    item->setText(2, QString::fromStdString(row.cleartype));
  }
  // Clearing the list lost the current row, so it is set again from CVTSEL. An empty list fails
  // the test and gets no current row.
  if (DIABASE::CVTSEL < d_gasp2->topLevelItemCount())
    d_gasp2->setCurrentItem(d_gasp2->topLevelItem(DIABASE::CVTSEL));
}

void Tform_gasp::d_gsaddClick() {
  uint16_t size = 0;
  bool ok = true;
  DIABASE::GETGASPNUMBER(d_gsppem, size, ok);
  if (!ok) return;
  // A list without a selection gives -1, which is taken as 0, do nothing.
  const int entry = std::max(0, d_gsentry->currentIndex()), range = std::max(0, d_gsrange->currentIndex());
  // Smoothing fills bits 0 and 1, ClearType bits 2 and 3: GRAYSCALE (2) with SYMMETRIC GRIDFIT (1)
  // gives 2 + 4 = 6.
  if (!ADDRANGE(TABLE, size, uint16_t(entry + 4 * range))) return;
  GASPRESET();
}

void Tform_gasp::d_gsdeleteClick() {
  QTreeWidgetItem* item = d_gasp2->currentItem();
  if (!item) return;
  const int row = d_gasp2->indexOfTopLevelItem(item);
  if (!DELETERANGE(TABLE, row + 1)) return;
  // The highlight moves to the row above the deleted one, or stays on the first row, so Delete can
  // be pressed again at once.
  DIABASE::CVTSEL = uint16_t(std::max(0, row - 1));
  GASPRESET();
}

void Tform_gasp::IDOkClick() {
  // the ranges as they opened are the font's table as it came (its version, its terminating
  // range, a table longer than the list): only a changed list is stored
  if (TABLE != OPENED) STORE(TABLE);
  accept();
}

void Tform_gasp::IDCancelClick() { reject(); }

}  // namespace DLG_GASP
