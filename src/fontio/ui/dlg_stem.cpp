/*
 * Edits the horizontal and vertical stem widths of ZELK3H::CCDSTORE as two lines of text.
 * STEMSTEXT writes the standard width first and the other widths after it, and PARSESTEMS reverses
 * this, putting the standard width back into its place in the list. Create fills the form from the
 * store; IDOkClick writes to it once the entries parse.
 */
#include "fontio/ui/dlg_stem.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "model/diabase_parse.h"
#include "model/windows2.h"

namespace DLG_STEM {

// The list counts from 1, and entries equal to std are dropped because std already leads the text.
// A std of 80 with the list 70, 80, 95 gives "80 70 95".
std::string STEMSTEXT(int32_t std, const TDELTASTORE& list) {
  std::string s = std::to_string(std);
  const int n = std::min<int>(list.COUNT, ZELK3H::MAXDELTA);
  for (int k = 1; k <= n; ++k) {
    const int32_t v = list.VALUE[static_cast<size_t>(k)];
    if (v != std) s += " " + std::to_string(v);
  }
  return s;
}

// Returns false without touching std or list, since both are assigned only after the whole text
// has parsed. IDOkClick depends on this.
bool PARSESTEMS(const std::string& text, int32_t& std, TDELTASTORE& list) {
  size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  const std::string t = text.substr(a, b - a);

  std::vector<int32_t> values;
  int32_t width = 0;
  bool inserted = false;
  int32_t count = 0;
  std::string cur;
  for (size_t i = 0; i <= t.size(); ++i) {
    const bool terminator = i == t.size();
    if (!terminator && t[i] != ' ') {
      cur += t[i];
      continue;
    }
    // a space or the end closes a number, an empty one too
    if (++count > MAXSTEMS) return false;
    int32_t n = 0;
    // A tab does not separate numbers, so it can end up inside cur; the explicit search refuses
    // it.
    if (!DIABASE::TEXTTOINT(cur, n) || cur.find_first_of(" \t") != std::string::npos || n < 0 || n > MAXSTEMWIDTH)
      return false;
    cur.clear();
    if (count == 1) {
      width = n;
      continue;
    }
    // The standard width goes before the first larger entry: "80 70 95" becomes 70, 80, 95. If no
    // entry is larger, it is added after the loop. The other entries keep their typed order.
    if (!inserted && n > width) {
      values.push_back(width);
      inserted = true;
    }
    values.push_back(n);
  }
  if (!inserted) values.push_back(width);
  // A lone 0 stands for no widths: std becomes 0 and the list is empty.
  if (values.size() == 1 && values[0] == 0) values.clear();

  std = width;
  list.COUNT = static_cast<uint16_t>(values.size());
  // Clears entries left from a longer earlier list; slot 0 stays unused.
  list.VALUE.fill(0);
  for (size_t k = 0; k < values.size(); ++k) list.VALUE[k + 1] = values[k];
  return true;
}

TForm_stem::TForm_stem(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("Stem widths"));
  setObjectName(QStringLiteral("Form_stem"));
  Label3 = new QLabel(QStringLiteral("Place spaces between entries. Put StdHW and StdVW first."), this);
  d_hstem = new QLineEdit(this);
  d_vstem = new QLineEdit(this);
  d_forcebold = new QCheckBox(QStringLiteral("Force bold"), this);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Horizontal:"), d_hstem);
  form->addRow(QStringLiteral("Vertical:"), d_vstem);
  form->addRow(QString(), d_forcebold);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(IDCancel);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(Label3);
  lay->addLayout(form);
  lay->addLayout(buttons);
  setFixedSize(413, 201);
  Create();
}

int32_t TForm_stem::PUTSTEMS(QLineEdit* edit, int32_t std, const TDELTASTORE& list) {
  edit->setText(QString::fromStdString(STEMSTEXT(std, list)));
  return 1;
}

int32_t TForm_stem::GETSTEMS(QLineEdit* edit, int32_t& std, TDELTASTORE& list) {
  return PARSESTEMS(edit->text().toStdString(), std, list) ? 1 : 0;
}

void TForm_stem::Create() {
  const ZELK3H::TCCDSTORE& c = ZELK3H::CCDSTORE;
  PUTSTEMS(d_hstem, c.STDHW, c.STEMSNAPH);
  PUTSTEMS(d_vstem, c.STDVW, c.STEMSNAPV);
  d_forcebold->setChecked(c.FORCEBOLD != 0);
}

void TForm_stem::IDOkClick() {
  ZELK3H::TCCDSTORE& c = ZELK3H::CCDSTORE;
  // The horizontal result waits in copies, because the vertical field may still be refused. The
  // vertical one can go straight into the store: it is parsed last and changes nothing on failure.
  int32_t hw = c.STDHW;
  TDELTASTORE hlist = c.STEMSNAPH;
  bool valid = GETSTEMS(d_hstem, hw, hlist) == 1;
  if (valid) valid = GETSTEMS(d_vstem, c.STDVW, c.STEMSNAPV) == 1;
  if (!valid) {
    WINDOWS2::MESSAGEBOX("Invalid entry.", "Error", WINDOWS2::MB_WARNING);
    return;
  }
  c.STDHW = hw;
  c.STEMSNAPH = hlist;
  c.FORCEBOLD = d_forcebold->isChecked() ? 1 : 0;
  accept();
}

void TForm_stem::IDCancelClick() { reject(); }

}  // namespace DLG_STEM
