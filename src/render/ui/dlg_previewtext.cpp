// The "Preview text" dialog.
#include "render/ui/dlg_previewtext.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "app/diabase.h"
#include "app/zelk3_links.h"
#include "render/freetypeint_preview.h"
#include "render/ui/previewpanel.h"

namespace DLG_PREVIEWTEXT {

// Builds the fixed-size dialog, fills the edit field from the stored preview text and centres the
// window on the primary screen. The edits stay in the field until OK stores them, so Cancel needs
// no undo. The child widgets belong to the dialog, which deletes them.
TForm_previewtext::TForm_previewtext(QWidget* owner) : QDialog(owner, DIABASE::DIALOGFLAGS) {
  setObjectName(QStringLiteral("Form_previewtext"));
  setWindowTitle(QStringLiteral("Preview text"));
  setFixedSize(491, 208);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(16, 16, 64, 64);
  Image1->setPixmap(QIcon(QStringLiteral(":/zelk/icons/previewXN8.svg")).pixmap(64, 64));
  PreviewString = new QPlainTextEdit(this);
  PreviewString->setObjectName(QStringLiteral("PreviewString"));
  PreviewString->setGeometry(96, 16, 379, 130);
  // line breaks are dropped from the text: Tab moves on to the buttons
  PreviewString->setTabChangesFocus(true);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setGeometry(379, 160, 96, 32);
  IDOk->setDefault(true);
  IDCancel = new QPushButton(QStringLiteral("Cancel"), this);
  IDCancel->setObjectName(QStringLiteral("IDCancel"));
  IDCancel->setGeometry(275, 160, 96, 32);
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(IDCancel, &QPushButton::clicked, this, [this] { IDCancelClick(); });
  // Needs PreviewString, so it can run only after the widgets exist.
  FormCreate();
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void TForm_previewtext::FormCreate() {
  PreviewString->setPlainText(QString::fromStdString(ZELK3::GPREVIEW.text));
}

void TForm_previewtext::IDOkClick() {
  const std::u16string typed = PreviewString->toPlainText().toStdU16String();
  // The converted text, not the typed one, is stored, so the next opening shows the converted
  // form.
  const std::string text = FREETYPEINT::PREVIEWTEXTFROMUTF16(typed);
  // Both the running state and the linked setting are updated before accept(), so a caller that
  // sees the dialog accepted finds the new text in place.
  ZELK3::GPREVIEW.text = text;
  ZELK3LINKS::SETTEXT(ZELK3LINKS::TEXT::PREVIEWTEXT, text);
  accept();
}

void TForm_previewtext::IDCancelClick() { reject(); }

}  // namespace DLG_PREVIEWTEXT
