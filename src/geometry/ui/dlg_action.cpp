/*
 * Edits one action file at a time, with the combo box choosing the file and currentName recording
 * which file the text belongs to. A change of selection first saves the old text under
 * currentName, then loads the newly chosen file and updates currentName. The loading flag
 * suppresses that sequence while the code itself changes the list. The chosen name is also kept in
 * DIABASE::ACTIONDATA.EDITNAME, from which Create restores the selection.
 */
#include "geometry/ui/dlg_action.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/diabase.h"
#include "app/osspec.h"
#include "app/tthdia.h"
#include "geometry/mathev.h"
#include "geometry/ui/dlg_newaction.h"
#include "geometry/ui/dlg_run.h"
#include "model/seams.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace DLG_ACTION {

namespace {

std::string actionsFolder() { return ZELK3H::TRANSPATH + "/" + "actions"; }
std::string actionPath(const std::string& name) { return actionsFolder() + "/" + name + ".atn"; }

}  // namespace

TForm_action::TForm_action(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_action"));
  setWindowTitle(QStringLiteral("Edit Actions"));
  d_Aactions = new QComboBox(this);
  d_Aactions->setObjectName(QStringLiteral("d_Aactions"));
  d_Aactions->setMinimumWidth(220);
  d_Ascript = new QPlainTextEdit(this);
  d_Ascript->setObjectName(QStringLiteral("d_Ascript"));
  d_Ascript->setLineWrapMode(QPlainTextEdit::NoWrap);
  d_Ascript->setMinimumSize(420, 320);
  d_Afiles = new QPushButton(QStringLiteral("Files"), this);
  d_Anew = new QPushButton(QStringLiteral("New"), this);
  d_Adelete = new QPushButton(QStringLiteral("Delete"), this);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  d_Afiles->setObjectName(QStringLiteral("d_Afiles"));
  d_Anew->setObjectName(QStringLiteral("d_Anew"));
  d_Adelete->setObjectName(QStringLiteral("d_Adelete"));
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);
  // Return types a new line in the text, not OK
  IDOk->setAutoDefault(false);
  for (QPushButton* b : {d_Afiles, d_Anew, d_Adelete}) b->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Action:"), this));
  top->addWidget(d_Aactions, 1);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top);
  lay->addWidget(d_Ascript, 1);
  lay->addLayout(DIABASE::BUTTONROW({IDOk}, {d_Afiles, d_Anew, d_Adelete}));

  // Runs before the signals are connected, so the first fill cannot reach the change handler.
  Create();
  connect(d_Aactions, &QComboBox::currentIndexChanged, this, [this] { d_AactionsChange(); });
  connect(d_Anew, &QPushButton::clicked, this, [this] { d_AnewClick(); });
  connect(d_Adelete, &QPushButton::clicked, this, [this] { d_AdeleteClick(); });
  connect(d_Afiles, &QPushButton::clicked, this, [this] { d_AfilesClick(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
}

void TForm_action::Create() {
  loading = true;
  QFont f = d_Ascript->font();
  f.setPointSize(12);
  d_Ascript->setFont(f);
  currentName.clear();
  d_Ascript->clear();
  LOADACTIONS();
  // If the remembered action is not in the list, the second row is chosen, or no row when there
  // are fewer than two.
  if (!DLG_RUN::SELECTACTION(d_Aactions, DIABASE::ACTIONDATA.EDITNAME))
    d_Aactions->setCurrentIndex(d_Aactions->count() > 1 ? 1 : -1);
  SHOWSCRIPT();
  loading = false;
}

void TForm_action::LOADACTIONS() {
  // The earlier value is restored rather than false, because Create calls this with loading
  // already set and still has a selection to make afterwards.
  const bool was = loading;
  loading = true;
  DLG_RUN::LOADACTIONS(d_Aactions);
  d_Aactions->setCurrentIndex(-1);
  loading = was;
}

void TForm_action::SHOWSCRIPT() {
  loadScript();
  UPDATEBUTTONS();
}

void TForm_action::UPDATEBUTTONS() {
  d_Adelete->setEnabled(d_Aactions->currentIndex() >= 0);
  d_Ascript->setEnabled(d_Aactions->currentIndex() >= 0 && !currentName.empty());
}

void TForm_action::loadScript() {
  d_Ascript->clear();
  if (d_Aactions->currentIndex() < 0) return;
  const std::string name = MATHEV::TRIM(d_Aactions->currentText().toStdString());
  // The name is cleared before the file is opened and set again only after a successful read. A
  // file that cannot be read therefore leaves the editor disabled, and SAVESCRIPT has no name to
  // write to.
  currentName.clear();
  DIABASE::ACTIONDATA.EDITNAME.clear();
  if (name.empty()) return;
  std::ifstream in(actionPath(name), std::ios::binary);
  if (!in) return;
  std::ostringstream all;
  all << in.rdbuf();
  // every line followed by LF
  std::string text, line;
  const std::string raw = all.str();
  // CR, LF and CR LF each count as one line end, and an unfinished last line gets one too:
  // "a\r\nb\rc" becomes "a\nb\nc\n".
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r' || c == '\n') {
      text += line + "\n";
      line.clear();
      if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) text += line + "\n";
  // Latin-1 maps each byte to one character and SAVESCRIPT converts back the same way, so bytes
  // above 127 survive a load and save. Typed characters outside Latin-1 cannot be stored.
  d_Ascript->setPlainText(QString::fromLatin1(text.data(), qsizetype(text.size())));
  currentName = name;
  DIABASE::ACTIONDATA.EDITNAME = name;
}

// Saves under currentName, not the combo box text: when the change handler runs, the box already
// shows the next action while the editor still holds the previous one.
void TForm_action::SAVESCRIPT() {
  const std::string name = MATHEV::TRIM(currentName);
  if (name.empty()) return;
  const QByteArray bytes = d_Ascript->toPlainText().toLatin1();
  // a file that cannot be written is skipped without a message
  zelk::writeFileAtomic(actionPath(name), bytes.constData(), size_t(bytes.size()));
}

void TForm_action::d_AactionsChange() {
  if (loading) return;
  SAVESCRIPT();
  SHOWSCRIPT();
}

void TForm_action::d_AnewClick() {
  // The current text is saved first because showing the new action replaces it.
  SAVESCRIPT();
  TTHDIA::NEWACTION_DLG(this);
  if (DLG_NEWACTION::FFLAG == 1) {
    LOADACTIONS();
    currentName = DIABASE::ACTIONDATA.EDITNAME;
    // currentName already names the new action while the editor still holds the old text. Without
    // the guard, the selection change would save that old text into the new file.
    loading = true;
    DLG_RUN::SELECTACTION(d_Aactions, currentName);
    loading = false;
    SHOWSCRIPT();
  }
}

// Works on the action chosen in the list; an empty name or a file that is already gone ends it
// before the question is asked.
void TForm_action::d_AdeleteClick() {
  const std::string name = MATHEV::TRIM(d_Aactions->currentText().toStdString());
  DIABASE::ACTIONDATA.EDITNAME = name;
  std::error_code ec;
  if (name.empty() || !std::filesystem::exists(actionPath(name), ec)) return;
  if (WINDOWS2::MESSAGEBOX("Permanently delete this Action?", "Delete", WINDOWS2::MB_YESNO_QUESTION) == WINDOWS2::IDNO)
    return;
  std::filesystem::remove(actionPath(name), ec);
  // With the name cleared, a later save cannot write the deleted action back to disk.
  currentName.clear();
  d_Ascript->clear();
  LOADACTIONS();
  loading = true;
  d_Aactions->setCurrentIndex(d_Aactions->count() > 1 ? 1 : -1);
  loading = false;
  SHOWSCRIPT();
}

void TForm_action::d_AfilesClick() { OSSPEC::VIEWFOLDER(actionsFolder()); }

void TForm_action::IDOkClick() {
  SAVESCRIPT();
  accept();
}

}  // namespace DLG_ACTION
