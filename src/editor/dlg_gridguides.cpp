/*
 * Runs two modal-style dialogs that edit shared settings: the grid spacing in DIABASE::GRIDTRANS
 * and the guide lists in ZELK3H::GUIDELINES. Both fill their fields from those globals at the end
 * of the constructor, once the widgets exist, and write back when OK is clicked. Guide lists
 * travel as text: GUIDESTEXT turns a list into numbers separated by spaces, and GUIDESFROMTEXT
 * parses them back into the caller's list as it reads. The guidelines dialog therefore keeps a
 * copy to restore when either list is refused.
 */
#include "editor/dlg_gridguides.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/diabase.h"
#include "model/windows2.h"

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// The cast matters where char is signed: bytes of 128 and above, as in UTF-8 text, would be
// negative and pass for blanks. Control characters such as tab do count as blank.
bool blank(char ch) { return static_cast<unsigned char>(ch) <= ' '; }

std::string trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

}  // namespace

// ---- Grid ------------------------------------------------------------------------------------------

namespace DLG_GRID {

Tform_grid::Tform_grid(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_grid"));
  setWindowTitle(QStringLiteral("Grid"));
  D_grid = new QLineEdit(this);
  D_grid->setObjectName(QStringLiteral("D_grid"));
  IDCancel = button(this, "IDCancel", "Cancel");
  IDOk = button(this, "IDOk", "OK");
  IDOk->setDefault(true);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Grid Size:"), D_grid);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}));
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  Create();
  setFixedSize(194, 121);
  D_grid->setFocus();
}

void Tform_grid::Create() {
  DIABASE::PUTNUMBER(D_grid, DIABASE::GRIDTRANS);
  D_grid->selectAll();
}

void Tform_grid::IDOkClick() {
  // Cleared before the field is read, and Cancel does not put the old value back: a refused OK
  // followed by Cancel still leaves 0.
  DIABASE::GRIDTRANS = 0;
  bool ok = true;
  uint16_t v = 0;
  DIABASE::GETNUMBER(D_grid, uint16_t(1), ZELK3H::METRICS.unitsPerEm, v, ok);
  if (!ok) return;
  // the exchange value is 16-bit signed; a larger em square is not a grid anyone types
  DIABASE::GRIDTRANS = static_cast<int16_t>(std::min<int32_t>(v, 32767));
  accept();
}

void Tform_grid::CancelClick() { reject(); }

}  // namespace DLG_GRID

// ---- Guidelines ------------------------------------------------------------------------------------

namespace DLG_GUIDES {

std::string GUIDESTEXT(uint16_t count, const ZELK3H::TGUIDELIST& list) {
  std::string s;
  // List entries are numbered from 1, and the count is limited to the array's capacity. Entries 3,
  // -5 and 10 give "3 -5 10".
  const int n = std::min<int>(count, ZELK3H::MAXGUIDES);
  for (int k = 1; k <= n; ++k) {
    if (k > 1) s += ' ';
    s += std::to_string(list[k]);
  }
  return s;
}

int32_t GUIDESFROMTEXT(const std::string& text, uint16_t& count, ZELK3H::TGUIDELIST& list) {
  count = 0;
  list.fill(0);
  const std::string t = trimmed(text);
  if (t.empty()) return 1;
  int seen = 0;
  std::string entry;
  // Converts the collected characters into one guide and makes room for the next. The first bad
  // number ends the whole parse, so entries before it are already in the list.
  auto endEntry = [&]() -> bool {
    ++seen;
    int32_t n = 0;
    if (!DIABASE::TEXTTOINT(trimmed(entry), n) || n < -32767 || n > 32766) return false;
    ++count;
    list[count] = static_cast<int16_t>(n);
    entry.clear();
    return true;
  };
  for (char ch : t) {
    // The text has no trailing blanks, so any character still to come after the last permitted
    // entry means there is one too many.
    if (seen >= ZELK3H::MAXGUIDES) return 0;  // more than 100 entries
    // Only a space ends an entry. A tab between two numbers stays inside the entry and is not
    // treated as a separator.
    if (ch == ' ') {
      if (trimmed(entry).empty()) continue;  // runs of spaces separate as one
      if (!endEntry()) return 0;
    } else {
      entry += ch;
    }
  }
  // No space follows the last entry, so it is closed here. The trimmed text ends in a nonblank
  // character, so there is always something to convert.
  return endEntry() ? 1 : 0;
}

void PUTGUIDES(QLineEdit* edit, uint16_t count, const ZELK3H::TGUIDELIST& list) {
  edit->setText(QString::fromStdString(GUIDESTEXT(count, list)));
}

int32_t GETGUIDES(QLineEdit* edit, uint16_t& count, ZELK3H::TGUIDELIST& list) {
  return GUIDESFROMTEXT(edit->text().toStdString(), count, list);
}

TForm_guides::TForm_guides(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_guides"));
  setWindowTitle(QStringLiteral("Guidelines"));
  d_hguides = new QLineEdit(this);
  d_hguides->setObjectName(QStringLiteral("d_hguides"));
  d_vguides = new QLineEdit(this);
  d_vguides->setObjectName(QStringLiteral("d_vguides"));
  d_includeguides = new QCheckBox(QStringLiteral("Include baseline, x height and caps height"), this);
  d_includeguides->setObjectName(QStringLiteral("d_includeguides"));
  IDOk = button(this, "IDOk", "OK");
  IDOk->setDefault(true);
  IDCancel = button(this, "IDCancel", "Cancel");
  auto* form = new QFormLayout;
  form->addRow(new QLabel(QStringLiteral("Place spaces between entries. "), this));
  form->addRow(QStringLiteral("Horizontal:"), d_hguides);
  form->addRow(QStringLiteral("Vertical:"), d_vguides);
  form->addRow(d_includeguides);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}));
  setTabOrder(IDOk, IDCancel);
  setTabOrder(IDCancel, d_hguides);
  setTabOrder(d_hguides, d_vguides);
  setTabOrder(d_vguides, d_includeguides);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  FormCreate();
  setFixedSize(414, 211);
}

void TForm_guides::FormCreate() {
  const auto& g = ZELK3H::GUIDELINES;
  // Horizontal guides are y positions, hence the Y list belongs to the first field.
  PUTGUIDES(d_hguides, g.NUMY, g.Y);
  PUTGUIDES(d_vguides, g.NUMX, g.X);
  if (g.SNAPMETRICS) d_includeguides->setChecked(true);
}

void TForm_guides::IDOkClick() {
  auto& g = ZELK3H::GUIDELINES;
  // GETGUIDES writes straight into g, even when it fails halfway, so the copy is the only way back
  // to the old guides. It is taken before the first field is read.
  const ZELK3H::TGUIDELINES before = g;
  if (GETGUIDES(d_hguides, g.NUMY, g.Y) == 0 || GETGUIDES(d_vguides, g.NUMX, g.X) == 0) {
    WINDOWS2::MESSAGEBOX("Invalid entry.", "Error", WINDOWS2::MB_WARNING);
    g = before;
    return;
  }
  // Stored only once both lists have passed, so a refused entry leaves the flag alone too.
  g.SNAPMETRICS = d_includeguides->isChecked() ? 1 : 0;
  accept();
}

void TForm_guides::IDCancelClick() { reject(); }

}  // namespace DLG_GUIDES
