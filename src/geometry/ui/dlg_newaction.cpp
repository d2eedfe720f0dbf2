/*
 * Asks for a name, creates an empty action file under it and reports the result through FFLAG and
 * DIABASE::ACTIONDATA.EDITNAME. The caller reads FFLAG after the dialog closes: 1 means the file
 * exists and EDITNAME holds its name, 0 that nothing was created.
 */
#include "geometry/ui/dlg_newaction.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

#include "app/diabase.h"
#include "geometry/mathev.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace DLG_NEWACTION {

uint8_t FFLAG = 0;

TForm_newaction::TForm_newaction(QWidget* parent) : QDialog(parent, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_newaction"));
  setWindowTitle(QStringLiteral("New Action"));
  d_Aname = new QLineEdit(this);
  d_Aname->setObjectName(QStringLiteral("d_Aname"));
  d_Aname->setMinimumWidth(220);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDCancel->setObjectName(QStringLiteral("IDCancel"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Action name:"), d_Aname);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addLayout(DIABASE::BUTTONROW({IDCancel, IDOk}));
  Create();
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
}

void TForm_newaction::Create() {
  d_Aname->clear();
  FFLAG = 0;
}

void TForm_newaction::IDOkClick() {
  // Reset on each attempt, so a refused name or a declined overwrite leaves 0 and the dialog stays
  // open for another try.
  FFLAG = 0;
  const std::string name = MATHEV::TRIM(d_Aname->text().toStdString());
  // a name is one file of the actions folder: no folder separators
  if (name.empty() || name.find_first_of("/\\") != std::string::npos) {
    WINDOWS2::MESSAGEBOX("Invalid name", "Error", WINDOWS2::MB_WARNING);
    return;
  }
  const std::string folder = ZELK3H::TRANSPATH + "/" + "actions";
  const std::string path = folder + "/" + name + ".atn";
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    if (WINDOWS2::MESSAGEBOX("Action already exists.\n\rOverwrite?", "Attention", WINDOWS2::MB_YESNO_QUESTION) ==
        WINDOWS2::IDNO)
      return;
    std::filesystem::remove(path, ec);
  }
  // Its error is not checked here, because a folder that could not be made shows up as a failure
  // to open the file below.
  std::filesystem::create_directories(folder, ec);
  // Opening the stream is what creates the file; nothing is written, so the new action starts
  // empty.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    WINDOWS2::MESSAGEBOX("Invalid name", "Error", WINDOWS2::MB_WARNING);
    return;
  }
  // Set only once the file is open, so a failed attempt leaves the remembered action as it was.
  DIABASE::ACTIONDATA.EDITNAME = name;
  FFLAG = 1;
  accept();
}

void TForm_newaction::IDCancelClick() {
  FFLAG = 0;
  reject();
}

}  // namespace DLG_NEWACTION
