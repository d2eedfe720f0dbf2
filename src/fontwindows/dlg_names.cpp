/*
 * Edits the font's name strings, held in the shared NTABLE by language and name id. The main
 * dialog shows four names of one language: SHOWLAN fills the rows and SAVELAN writes them back
 * before another language, the advanced dialog or closing takes over. The advanced dialog edits
 * further names of the language in DIABASE::LANSELECT. Language 1 is the English one, from which
 * others can copy through a flag per name. Typed text is written first and then measured by
 * NAMESFIT, with a saved copy put back if it is too long. The rename dialog only collects three
 * names and a choice for its caller.
 */
#include "fontwindows/dlg_names.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "app/diabase.h"
#include "fontio/tthmod_names.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace {

using ZELK3H::NTABLE;

// Flags sit one place above their name id, so id 1 is COPYFLAG[2]. The result is a reference, so
// callers both test and set through it.
uint8_t& copyFlag(int lang, int id) { return NTABLE.LNAME[size_t(lang)].COPYFLAG[size_t(id + 1)]; }
// Language 1 counts as in use whatever its flag says, since the others copy from it.
bool inUse(int lang) { return lang == 1 || NTABLE.LANGFLAG[size_t(lang)] != 0; }
QString qs(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string wide(const QString& s) { return s.toStdU16String(); }
std::u16string trimmed(const std::u16string& s) { return wide(qs(s).trimmed()); }

// The names of a language, to put back when a change does not fit the table.
struct TSAVED {
  ZELK3H::lname names;
  uint8_t flag;
};
// Takes the language's names, its copy flags and its in-use flag together, so restore undoes a
// refused save in one step however many rows had been written.
TSAVED keep(int lang) { return {NTABLE.LNAME[size_t(lang)], NTABLE.LANGFLAG[size_t(lang)]}; }
void restore(int lang, const TSAVED& s) {
  NTABLE.LNAME[size_t(lang)] = s.names;
  NTABLE.LANGFLAG[size_t(lang)] = s.flag;
}

// Two leading blanks set the unused languages apart in the list.
QString listText(int lang) {
  const QString name = QString::fromStdString(NTABLE.LANGNAME[size_t(lang)]);
  return inUse(lang) ? name : QStringLiteral("  ") + name;
}

// The original names of the font, for a first-language row left empty.
std::array<std::u16string, 3> fontNames;

}  // namespace

namespace DLG_NAMES {

// Measures the table as it stands now, so callers write their changes first, ask, and undo them on
// false. The message is shown here; callers need none of their own.
bool NAMESFIT() {
  if (TTHMOD::NAMESTORAGESIZE() <= TTHMOD::MAXNAMESTORAGE) return true;
  WINDOWS2::MESSAGEBOX("The names are too long: a font's name table holds at most 65,535 bytes of text.", "Error",
                       WINDOWS2::MB_WARNING);
  return false;
}

Tform_names::Tform_names(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_names"));
  setWindowTitle(QStringLiteral("Font names"));
  D_name1 = new QLineEdit(this);
  D_name1->setObjectName(QStringLiteral("D_name1"));
  D_name2 = new QLineEdit(this);
  D_name2->setObjectName(QStringLiteral("D_name2"));
  D_name3 = new QLineEdit(this);
  D_name3->setObjectName(QStringLiteral("D_name3"));
  d_namecr = new QPlainTextEdit(this);
  d_namecr->setObjectName(QStringLiteral("d_namecr"));
  d_namecr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  d_namecr->setFixedHeight(70);
  d_namelist = new QComboBox(this);
  d_namelist->setObjectName(QStringLiteral("d_namelist"));
  d_namelist->setMaxVisibleItems(20);
  d_len = new QCheckBox(this);
  d_len->setObjectName(QStringLiteral("d_len"));
  n_adv = new QPushButton(QStringLiteral("Advanced"), this);
  n_adv->setObjectName(QStringLiteral("n_adv"));
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  auto* grid = new QGridLayout;
  const char* labels[] = {"Family name:", "Sub family:", "Full name:", "Copyright:"};
  // Rows count from 1 and d_n is indexed the same way, while labels and ROWIDS start at 0, hence
  // the k - 1.
  for (int k = 1; k <= 4; ++k) {
    d_n[size_t(k)] = new QCheckBox(QStringLiteral("English (US)"), this);
    d_n[size_t(k)]->setObjectName(QStringLiteral("d_n%1").arg(k));
    grid->addWidget(new QLabel(QString::fromLatin1(labels[k - 1]), this), k, 0, Qt::AlignTop);
    grid->addWidget(row(k), k, 1);
    grid->addWidget(new QLabel(QStringLiteral("[%1]").arg(ROWIDS[size_t(k - 1)]), this), k, 2, Qt::AlignTop);
    grid->addWidget(d_n[size_t(k)], k, 3, Qt::AlignTop);
    // k is captured by value, so each box reports its own row. showing_ filters out the toggles
    // that SHOWLAN causes when it sets the boxes itself.
    connect(d_n[size_t(k)], &QCheckBox::toggled, this, [this, k] {
      if (!showing_) d_nChange(k);
    });
  }
  auto* top = new QHBoxLayout;
  top->addWidget(d_len);
  top->addWidget(d_namelist, 1);
  top->addWidget(n_adv);
  // activated comes from a choice by the user, not from setCurrentIndex, so Create and Change can
  // move the selection without starting another save.
  connect(d_namelist, &QComboBox::activated, this, [this](int item) { Change(item); });
  connect(d_len, &QCheckBox::toggled, this, [this] {
    if (!showing_) d_lenChange();
  });
  connect(n_adv, &QPushButton::clicked, this, [this] { n_advClick(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  auto* buttons = DIABASE::BUTTONROW({IDOk});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top);
  lay->addLayout(grid);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(520);
  Create();
}

// Lets the loops treat the three line edits and the text area alike; row 4 is the text area.
QWidget* Tform_names::row(int k) const {
  switch (k) {
    case 1: return D_name1;
    case 2: return D_name2;
    case 3: return D_name3;
    default: return d_namecr;
  }
}

QString Tform_names::rowText(int k) const {
  if (k < 4) return static_cast<QLineEdit*>(row(k))->text();
  // the text area ends its lines with a line feed alone: make each break CR LF, so it becomes one blank
  QString cr = d_namecr->toPlainText();
  // Existing CR LF pairs are reduced to LF first, otherwise the second replacement would turn them
  // into CR CR LF. "a\r\nb\nc" ends as "a\r\nb\r\nc".
  cr.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  cr.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return cr;
}

void Tform_names::Create() {
  showing_ = true;
  // Taken before the first save can overwrite them. SAVELAN falls back on these when an English
  // row has been emptied.
  fontNames = {NTABLE.name(1, 1), NTABLE.name(1, 2), NTABLE.name(1, 4)};
  d_namelist->clear();
  // Languages are added in order from 1, so language L is list item L - 1; Change and d_lenChange
  // count on that.
  for (int L = 1; L <= ZELK3H::MAXLANG; ++L) d_namelist->addItem(listText(L));
  DIABASE::LANSELECT = 1;
  d_namelist->setCurrentIndex(0);
  showing_ = false;
  SHOWLAN();
}

void Tform_names::SHOWLAN() {
  showing_ = true;
  const int L = DIABASE::LANSELECT;
  // Records whose names the rows hold, so that SAVELAN writes them back to the right language.
  shown_ = L;
  const QPalette normal = palette();
  ownText_ = {};
  if (inUse(L)) {
    d_len->setChecked(true);
    // Languages 1 and 2 can't be switched off.
    d_len->setEnabled(L != 1 && L != 2);
    for (int k = 1; k <= 4; ++k) {
      const int id = ROWIDS[size_t(k - 1)];
      // Language 1 can't copy from itself, so its flags are disregarded and its copy boxes are
      // locked.
      const bool copying = L != 1 && copyFlag(L, id) != 0;
      d_n[size_t(k)]->setEnabled(L != 1);
      d_n[size_t(k)]->setChecked(copying);
      DIABASE::SETFIELDTEXT(row(k), qs(copying ? NTABLE.name(1, id) : NTABLE.name(L, id)));
      // Read back from the widget and not taken from the table, because the widget may change line
      // breaks. Comparing like with like lets SAVELAN tell an untouched row from an edited one.
      if (!copying) ownText_[size_t(k)] = rowText(k);
      if (k < 4) {
        row(k)->setEnabled(!copying);
      } else {
        // A read-only area can still be scrolled, which a disabled one could not. Read-only does
        // not grey the text by itself, so the colour is set by hand, and set back to black for a
        // language with its own text.
        d_namecr->setReadOnly(copying);
        QPalette p = d_namecr->palette();
        p.setColor(QPalette::Text, copying ? QColor(160, 160, 164) : QColor(0, 0, 0));
        d_namecr->setPalette(p);
      }
    }
  } else {
    // A language not in use shows empty, locked rows. SAVELAN returns early for it, so these
    // blanks are not written.
    d_len->setChecked(false);
    d_len->setEnabled(L != 1 && L != 2);
    for (int k = 1; k <= 4; ++k) {
      DIABASE::SETFIELDTEXT(row(k), QString());
      d_n[size_t(k)]->setChecked(false);
      d_n[size_t(k)]->setEnabled(false);
      if (k < 4) row(k)->setEnabled(false);
    }
    d_namecr->setReadOnly(true);
    QPalette p = d_namecr->palette();
    p.setColor(QPalette::Text, QColor(160, 160, 164));
    d_namecr->setPalette(p);
  }
  n_adv->setEnabled(inUse(L));
  showing_ = false;
}

// Returns false only when the names do not fit; callers must then stay on this language. The typed
// text remains in the rows, while the table is back as it was.
bool Tform_names::SAVELAN() {
  const int L = shown_;
  if (!inUse(L)) return true;
  const TSAVED before = keep(L);
  for (int k = 1; k <= 4; ++k) {
    const int id = ROWIDS[size_t(k - 1)];
    // A copying row shows the English text. Storing it would give the language a string of its
    // own.
    if (L != 1 && copyFlag(L, id)) continue;
    const QString shown = rowText(k);
    // a row left as it was shown keeps its string (an empty English one is still filled in below)
    if (ownText_[size_t(k)] == shown && !(L == 1 && shown.trimmed().isEmpty())) continue;
    std::u16string text = wide(shown);
    if (k == 4) text = DIABASE::TRIMCRWIDESTRING(text);
    // An English name may not be left blank, as other languages copy it. The names in DIABASE come
    // first, then those the font had when the dialog opened. Other languages may keep blank names.
    if (L == 1 && trimmed(text).empty()) {
      // Chosen by name id, not by row: the full name is row 3 but id 4, and its fallback is
      // fontNames[2].
      switch (id) {
        case 1: text = !DIABASE::FAMILY.empty() ? wide(QString::fromStdString(DIABASE::FAMILY)) : fontNames[0]; break;
        case 2:
          text = !DIABASE::SUBFAMILY.empty() ? wide(QString::fromStdString(DIABASE::SUBFAMILY)) : fontNames[1];
          break;
        case 4:
          text = !DIABASE::FULLNAME.empty() ? wide(QString::fromStdString(DIABASE::FULLNAME)) : fontNames[2];
          break;
        default: text = u" - Created with Zelk 3.2"; break;
      }
    }
    NTABLE.setName(L, id, text);
  }
  // Tested once after the four rows, so lengthening one name and shortening another in the same
  // edit is judged by the total.
  if (NAMESFIT()) return true;
  restore(L, before);
  return false;
}

void Tform_names::Change(int item) {
  if (!SAVELAN()) {
    // The list has already moved to the new item when this runs, so a refused save has to move it
    // back to the language still shown.
    showing_ = true;
    d_namelist->setCurrentIndex(shown_ - 1);
    showing_ = false;
    return;
  }
  DIABASE::LANSELECT = uint16_t(item + 1);
  SHOWLAN();
}

// Switching a language on or off both start it from nothing: its names are emptied and its copy
// flags cleared, including those of the advanced dialog. The flag is set first because listText
// and SHOWLAN read it through inUse.
void Tform_names::d_lenChange() {
  const int L = shown_;
  NTABLE.LANGFLAG[size_t(L)] = d_len->isChecked() ? 1 : 0;
  d_namelist->setItemText(L - 1, listText(L));
  for (int id = 0; id < ZELK3H::NUMNAMEIDS; ++id) {
    NTABLE.setName(L, id, u"");
    copyFlag(L, id) = 0;
  }
  SHOWLAN();
}

// SAVELAN runs while the copy flag still has its old value. Switching copying on therefore saves
// the row's own text before it is cleared below, and switching it off skips the row, which holds
// English text.
void Tform_names::d_nChange(int k) {
  const int L = shown_;
  // what was typed in the other rows is kept before the rows are shown again
  if (!SAVELAN()) {
    // The flag has not changed yet, so showing the language again also puts the box the user
    // clicked back.
    SHOWLAN();
    return;
  }
  const int id = ROWIDS[size_t(k - 1)];
  const bool on = d_n[size_t(k)]->isChecked();
  copyFlag(L, id) = on ? 1 : 0;
  // A copying name keeps no string of its own. When copying ends, the name starts as the English
  // text, ready to be edited.
  NTABLE.setName(L, id, on ? std::u16string() : NTABLE.name(1, id));
  SHOWLAN();
}

void Tform_names::n_advClick() {
  // Saved first, so the advanced dialog measures its names together with what was typed here.
  if (!inUse(shown_) || !SAVELAN()) return;
  WINDOWS2::SDIALOGCOUNT = 1;  // one showing that stays
  DLG_ADVNAME::Tform_advname form(this);
  form.setWindowModality(Qt::ApplicationModal);
  form.exec();
}

void Tform_names::IDOkClick() {
  if (SAVELAN()) accept();
}

// The close box saves as well; this dialog has no way to discard edits. An accepted dialog has
// already been saved by IDOkClick. Names that do not fit keep the window open.
void Tform_names::closeEvent(QCloseEvent* e) {
  if (result() == QDialog::Accepted || SAVELAN()) {
    e->accept();
  } else {
    e->ignore();
  }
}

// Escape arrives here and saves too, and the dialog stays open if the names do not fit.
void Tform_names::reject() {
  if (SAVELAN()) QDialog::reject();
}

}  // namespace DLG_NAMES

namespace DLG_ADVNAME {

// Name ids as in the OpenType name table, in display order. 1, 2 and 4 belong to the main dialog,
// and 15 is reserved there. Row k of the dialog is ROWS[k - 1], so a change in length must be
// carried into the loops that run to 18.
const std::array<TROW, 18> ROWS = {{{3, "Unique ID:"},
                                    {5, "Version:"},
                                    {6, "PS name:"},
                                    {7, "Trademark:"},
                                    {8, "Manufacturer:"},
                                    {9, "Designer:"},
                                    {10, "Description:"},
                                    {11, "URL vendor:"},
                                    {12, "URL designer:"},
                                    {13, "License:"},
                                    {14, "License URL:"},
                                    {16, "Preferred family:"},
                                    {17, "Preferred subfamily:"},
                                    {18, "Mac name:"},
                                    {19, "Sample text:"},
                                    {20, "PS findfont name::"},
                                    {21, "WWS family:"},
                                    {22, "WWS subfamily:"}}};

Tform_advname::Tform_advname(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_advname"));
  setWindowTitle(QStringLiteral("Font names - advanced"));
  d_anlan = new QLineEdit(this);
  d_anlan->setObjectName(QStringLiteral("d_anlan"));
  d_anlan->setEnabled(false);
  d_na = new QCheckBox(QStringLiteral("Copy English (US)"), this);
  d_na->setObjectName(QStringLiteral("d_na"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Language:"), d_anlan);
  for (int k = 1; k <= 18; ++k) {
    D_aname[size_t(k)] = new QLineEdit(this);
    D_aname[size_t(k)]->setObjectName(QStringLiteral("D_aname%1").arg(k));
    D_aname[size_t(k)]->setMinimumWidth(320);
    form->addRow(QString::fromLatin1(ROWS[size_t(k - 1)].label), D_aname[size_t(k)]);
  }
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setDefault(true);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(d_na, &QCheckBox::toggled, this, [this] {
    if (!showing_) d_naChange();
  });
  auto* buttons = DIABASE::BUTTONROW({IDOk}, {d_na});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  Create();
}

void Tform_advname::Create() {
  WINDOWS2::SDIALOGCOUNT += 1;
  const int L = DIABASE::LANSELECT;
  d_anlan->setText(QString::fromStdString(NTABLE.LANGNAME[size_t(L)]));
  // One box stands for the 18 flags, so it is on only if each of them is set. If even one is
  // clear, the loop below clears the rest, so that box and table agree.
  bool all = copyFlag(L, 3) != 0;
  for (const TROW& r : ROWS) all = all && copyFlag(L, r.id) != 0;
  COPYSTATE = all;
  for (const TROW& r : ROWS) copyFlag(L, r.id) = COPYSTATE ? 1 : 0;
  SHOWNADV();
  if (L == 1) d_na->setEnabled(false);
}

// While copying, the rows show the English names and are locked. showing_ keeps setChecked from
// calling d_naChange, which would rewrite the names.
void Tform_advname::SHOWNADV() {
  showing_ = true;
  const int L = DIABASE::LANSELECT;
  d_na->setChecked(COPYSTATE);
  for (int k = 1; k <= 18; ++k) {
    const int id = ROWS[size_t(k - 1)].id;
    D_aname[size_t(k)]->setText(qs(COPYSTATE ? NTABLE.name(1, id) : NTABLE.name(L, id)));
    D_aname[size_t(k)]->setEnabled(!COPYSTATE);
  }
  showing_ = false;
}

// Acts on the table at once, before OK. Switching copying on empties the language's own strings;
// switching it off gives it the English ones to edit.
void Tform_advname::d_naChange() {
  const int L = DIABASE::LANSELECT;
  COPYSTATE = d_na->isChecked();
  for (const TROW& r : ROWS) {
    copyFlag(L, r.id) = COPYSTATE ? 1 : 0;
    NTABLE.setName(L, r.id, COPYSTATE ? std::u16string() : NTABLE.name(1, r.id));
  }
  SHOWNADV();
}

// Writes the rows, then measures the whole table. If it is too long, the language gets its former
// names back and the dialog stays open with the typed text.
bool Tform_advname::SAVENADV() {
  const int L = DIABASE::LANSELECT;
  const TSAVED before = keep(L);
  for (int k = 1; k <= 18; ++k) NTABLE.setName(L, ROWS[size_t(k - 1)].id, wide(D_aname[size_t(k)]->text()));
  if (DLG_NAMES::NAMESFIT()) return true;
  restore(L, before);
  return false;
}

void Tform_advname::IDOkClick() {
  if (SAVENADV()) accept();
}

void Tform_advname::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  FormPaint();
}

void Tform_advname::FormPaint() {
  DIABASE::CLOSEATFIRSTPAINT(this, WINDOWS2::SDIALOGCOUNT);
}

}  // namespace DLG_ADVNAME

namespace DLG_RENAME {

Tform_rename::Tform_rename(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("form_rename"));
  setWindowTitle(QStringLiteral("Rename font"));
  D_name1 = new QLineEdit(this);
  D_name1->setObjectName(QStringLiteral("D_name1"));
  D_name1->setPlaceholderText(QStringLiteral("(eg Arial)"));
  D_name2 = new QLineEdit(this);
  D_name2->setObjectName(QStringLiteral("D_name2"));
  D_name2->setPlaceholderText(QStringLiteral("(Bold)"));
  D_name3 = new QLineEdit(this);
  D_name3->setObjectName(QStringLiteral("D_name3"));
  D_name3->setPlaceholderText(QStringLiteral("(Arial Bold)"));
  // Both radio buttons share a parent, so Qt lets just one of them be on; Create picks the first.
  dt_neremove = new QRadioButton(QStringLiteral("Remove all non-english entries"), this);
  dt_nerename = new QRadioButton(QStringLiteral("Apply changes to non-english entries"), this);
  IDOk = new QPushButton(QStringLiteral("Rename"), this);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Family name:"), D_name1);
  form->addRow(QStringLiteral("Sub family:"), D_name2);
  form->addRow(QStringLiteral("Full name:"), D_name3);
  auto* buttons = DIABASE::BUTTONROW({IDCancel, IDOk});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addWidget(dt_neremove);
  lay->addWidget(dt_nerename);
  lay->addLayout(buttons);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(380);
  Create();
}

void Tform_rename::Create() {
  dt_neremove->setChecked(true);
  // -1 stands for no rename. It changes to 0 or 1 only at the end of IDOkClick, so the caller can
  // tell the outcome from this one value.
  DIABASE::RENAMEFLAG = -1;
  DIABASE::FAMILYW = NTABLE.name(1, 1);
  DIABASE::SUBFAMILYW = NTABLE.name(1, 2);
  DIABASE::FULLNAMEW = NTABLE.name(1, 4);
  D_name1->setText(qs(DIABASE::FAMILYW));
  D_name2->setText(qs(DIABASE::SUBFAMILYW));
  D_name3->setText(qs(DIABASE::FULLNAMEW));
}

void Tform_rename::IDOkClick() {
  const QString n1 = D_name1->text(), n2 = D_name2->text(), n3 = D_name3->text();
  // Blanks alone count as empty, but text that passes is handed on as typed, untrimmed.
  if (n1.trimmed().isEmpty() || n2.trimmed().isEmpty() || n3.trimmed().isEmpty()) {
    WINDOWS2::MESSAGEBOX("Fill Blank Fields", "Error", WINDOWS2::MB_WARNING);
    return;
  }
  // 0 removes the non-English entries, 1 applies the new names to them.
  const int32_t flag = dt_neremove->isChecked() ? 0 : 1;
  // names that would not fit the name table are refused before anything is renamed
  const auto before = std::make_unique<ZELK3H::tntable>(NTABLE);
  // RENAMEFONT changes the shared table and may change this flag, so the trial saves both
  // beforehand. The table's copy is held on the heap rather than the stack.
  const bool othersKept = TTHMOD::OTHERNAMESKEPT;
  TTHMOD::RENAMEFONT(wide(n1), wide(n2), wide(n3), flag);
  // Has to come between the trial rename and the restore, since it measures the table as it
  // stands.
  const bool fits = DLG_NAMES::NAMESFIT();
  NTABLE = *before;
  TTHMOD::OTHERNAMESKEPT = othersKept;  // the font is renamed by the command, after its question
  // By now the table is restored, so a refusal leaves the font's names unchanged and the dialog
  // open for shorter ones.
  if (!fits) return;
  DIABASE::RENAMEFLAG = flag;
  DIABASE::FAMILYW = wide(n1);
  DIABASE::SUBFAMILYW = wide(n2);
  DIABASE::FULLNAMEW = wide(n3);
  accept();
}

void Tform_rename::IDCancelClick() { reject(); }

// The Cancel button and Escape both end here, so the caller finds -1 after either.
void Tform_rename::reject() {
  DIABASE::RENAMEFLAG = -1;
  QDialog::reject();
}

}  // namespace DLG_RENAME
