// The OpenType features dialog and its menu command.
#include "layout/ui/dlg_opentype.h"

#include <QBrush>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/diabase.h"
#include "app/osspec.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_session.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontwindows/dlg_info.h"
#include "layout/otdres_tokens.h"
#include "model/diabase_parse.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace DLG_OPENTYPE {

namespace {

// Lets the user choose the feature files to insert when the font is saved. Create fills the list
// from OTRECORD, chosen files first and checked, then the other files; changes live only in the
// check boxes until IDOkClick writes them to OTRECORD and METRICS. REGISTEROPENTYPECOMMANDS has to
// run first, as it connects the menu command that opens the dialog and the reader for a file's
// description and script.
std::string opentypeFolder() { return ZELK3H::TRANSPATH + "/" + "opentype"; }

}  // namespace

bool READDETAILS(const std::string& name, std::string& details) {
  std::vector<std::string> lines;
  if (!OTDRES::READLINES(opentypeFolder() + "/" + name + ".feax", lines)) return false;
  // details is changed only once the file has been read; on false it keeps its old text.
  details.clear();
  for (const std::string& l : lines) details += l + "\r\n";
  return true;
}

TForm_opentype::TForm_opentype(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Form_opentype"));
  setWindowTitle(QStringLiteral("OpenType"));
  GroupBox1 = new QGroupBox(QStringLiteral("Features"), this);
  D_otretain = new QRadioButton(QStringLiteral("Retain original features"), GroupBox1);
  D_otretain->setObjectName(QStringLiteral("D_otretain"));
  D_otselected = new QRadioButton(QStringLiteral("Insert selected features"), GroupBox1);
  D_otselected->setObjectName(QStringLiteral("D_otselected"));
  auto* radios = new QVBoxLayout(GroupBox1);
  radios->addWidget(D_otretain);
  radios->addWidget(D_otselected);
  Label1 = new QLabel(QStringLiteral("Make sure that 'OpenType'"), this);
  Label2 = new QLabel(QStringLiteral("is selected in 'Font options'"), this);
  Label3 = new QLabel(QStringLiteral("before saving font."), this);
  D_features = new QTreeWidget(this);
  D_features->setObjectName(QStringLiteral("D_features"));
  D_features->setColumnCount(4);
  D_features->setHeaderLabels({QString(), QStringLiteral("Feature"), QStringLiteral("Type"), QStringLiteral("Description")});
  D_features->setRootIsDecorated(false);
  D_features->setSelectionBehavior(QAbstractItemView::SelectRows);
  D_features->setEditTriggers(QAbstractItemView::NoEditTriggers);
  D_features->header()->setSectionsClickable(false);
  D_features->setAlternatingRowColors(true);
  D_snone = new QPushButton(QStringLiteral("Select none"), this);
  D_sfiles = new QPushButton(QStringLiteral("View files"), this);
  D_sdetails = new QPushButton(QStringLiteral("Details"), this);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);
  Timer1 = new QTimer(this);
  connect(D_snone, &QPushButton::clicked, this, [this] { D_snoneClick(); });
  connect(D_sfiles, &QPushButton::clicked, this, [this] { D_sfilesClick(); });
  connect(D_sdetails, &QPushButton::clicked, this, [this] { D_sdetailsClick(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  auto* hint = new QVBoxLayout;
  hint->addWidget(Label1);
  hint->addWidget(Label2);
  hint->addWidget(Label3);
  hint->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(GroupBox1);
  top->addLayout(hint, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(D_snone);
  buttons->addWidget(D_sfiles);
  buttons->addWidget(D_sdetails);
  buttons->addStretch(1);
  buttons->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top);
  lay->addWidget(D_features, 1);
  lay->addLayout(buttons);
  resize(480, 400);
  // Comes last, since it fills the list and starts the timer created above.
  Create();
}

bool TForm_opentype::LISTGETCHECKED(int32_t row) const {
  const QTreeWidgetItem* item = D_features->topLevelItem(row);
  return item && item->checkState(0) == Qt::Checked;
}

void TForm_opentype::LISTSETCHECKED(int32_t row, bool checked) {
  QTreeWidgetItem* item = D_features->topLevelItem(row);
  if (!item) return;
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setText(0, QString());  // the box alone shows the state
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  D_features->setColumnWidth(0, 20);
  D_features->setColumnWidth(2, 50);
  D_features->viewport()->update();
}

void TForm_opentype::Create() {
  QSignalBlocker block(D_features);
  const auto& rec = ZELK3H::OTRECORD;
  int32_t n = 0;
  for (int32_t k = 1; k <= std::clamp(rec.COUNT, 0, ZELK3H::MAXOTFILES); ++k) {
    // INSERTFEATURE returns the row it used, so n becomes the next free one; when the loop ends,
    // rows 0 to n - 1 are the chosen files in their stored order.
    n = DIABASE::INSERTFEATURE(D_features, rec.name(k), n) + 1;
    LISTSETCHECKED(n - 1, true);
  }
  DIABASE::LOADFEATURES(D_features, n);
  // The other files in name order (the folder's own order is arbitrary here).
  std::vector<QTreeWidgetItem*> rest;
  while (D_features->topLevelItemCount() > n) rest.push_back(D_features->takeTopLevelItem(n));
  // Only the rows after the chosen ones are sorted. Taken items have no owner until
  // addTopLevelItem hands them back to the list.
  std::sort(rest.begin(), rest.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return a->text(1) < b->text(1); });
  for (QTreeWidgetItem* item : rest) D_features->addTopLevelItem(item);
  // Qt draws a check box only for an item that has been given a check state, so unchecked rows
  // need the call too.
  for (int32_t row = 0; row < D_features->topLevelItemCount(); ++row)
    if (!LISTGETCHECKED(row)) LISTSETCHECKED(row, false);
  const auto& m = ZELK3H::METRICS;
  // With FEATUREFILES 0 and LAYOUTSTATE 0, insertion is preselected; with FEATUREFILES 0 and
  // LAYOUTSTATE 3, the original features are, and that button stays enabled because bit 2 is set.
  if (m.FEATUREFILES != 0 || m.LAYOUTSTATE == 0) D_otselected->setChecked(true);
  else D_otretain->setChecked(true);
  if ((m.LAYOUTSTATE & 2) == 0) D_otretain->setEnabled(false);
  Timer1->stop();
  Timer1->setInterval(100);
  Timer1->start();
}

void TForm_opentype::Timer1Timer() {
  // Stopping here makes the timer fire once; the widths are thus set from the event loop, not in
  // the constructor.
  Timer1->stop();
  const int widths[4] = {20, 150, 50, 200};
  for (int c = 0; c < 4; ++c) D_features->setColumnWidth(c, widths[c]);
  D_features->viewport()->update();
}

void TForm_opentype::D_snoneClick() {
  for (int32_t row = 0; row < D_features->topLevelItemCount(); ++row) LISTSETCHECKED(row, false);
}

void TForm_opentype::D_sfilesClick() { OSSPEC::VIEWFOLDER(opentypeFolder()); }

void TForm_opentype::D_sdetailsClick() {
  D_features->setColumnWidth(0, 20);
  D_features->setColumnWidth(2, 50);
  QTreeWidgetItem* item = D_features->currentItem();
  // The current item can remain after its selection is gone, so both are tested.
  if (!item || !item->isSelected()) {
    WINDOWS2::MESSAGEBOX("No feature selected.", "Error", 48);
    return;
  }
  const std::string name = item->text(1).toStdString();
  std::string details;
  if (!READDETAILS(name, details)) {
    WINDOWS2::MESSAGEBOX("File not found.", "Error", 48);
    return;
  }
  // The text reaches the information dialog through this global, so it is set before the dialog is
  // made.
  DIABASE::SINFO = details;
  // Shown once: the information dialog comes to the front by itself here.
  WINDOWS2::SDIALOGCOUNT = 1;
  DLG_INFO::Tform_info info(this);
  info.setWindowTitle(QString::fromStdString("View details for: " + name));
  TTHDIA::SHOWMODAL(info);
}

void TForm_opentype::IDOkClick() {
  // Insertion replaces the font's own layout tables at the next save: the user hears which ones
  // first, and No leaves everything as it was (the dialog stays open).
  if (!D_otretain->isChecked()) {
    // An empty question means there is nothing to confirm. The return comes before any write to
    // OTRECORD or METRICS.
    const std::string question = TTHMOD::REPLACELAYOUTQUESTION();
    if (!question.empty() &&
        WINDOWS2::MESSAGEBOX(question, "Attention", WINDOWS2::MB_YESNO_QUESTION) != WINDOWS2::IDYES)
      return;
  }
  auto& rec = ZELK3H::OTRECORD;
  // rec refers to the global record, so the old count must be read before the next line resets it;
  // it tells a first selection from a changed one.
  const int32_t oldCount = rec.COUNT;
  rec = ZELK3H::TOTRECORD{};
  for (int32_t row = 0; row < D_features->topLevelItemCount(); ++row) {
    if (!LISTGETCHECKED(row)) continue;
    if (rec.COUNT >= ZELK3H::MAXOTFILES) break;  // the selection holds 100 names
    // Names count from 1, hence the increment before use. Rows are stored from the top, so the
    // next Create shows them in this order. The cut is at 64 bytes of UTF-8, not 64 characters.
    rec.setName(++rec.COUNT, D_features->topLevelItem(row)->text(1).toStdString().substr(0, 64));
  }
  auto& m = ZELK3H::METRICS;
  // The checked names are stored even when the original features are retained; FEATUREFILES
  // records which of the two was chosen.
  m.FEATUREFILES = D_otretain->isChecked() ? 0 : 1;
  // Insertion with nothing checked clears bit 1, so a LAYOUTSTATE of 3 becomes 2.
  if (rec.COUNT == 0 && m.FEATUREFILES != 0) m.LAYOUTSTATE &= uint8_t(~1);
  // Bit 1 is switched on only when the selection goes from none to some: 2 becomes 3. If files
  // were chosen before, a 2 stays 2 and the message below appears.
  if (rec.COUNT > 0 && oldCount == 0 && m.FEATUREFILES != 0) m.LAYOUTSTATE |= 1;
  // Files checked while OpenType is off in Font options would be passed over by every save
  // without a word: the user hears it now.
  if (rec.COUNT > 0 && m.FEATUREFILES != 0 && (m.LAYOUTSTATE & 1) == 0)
    WINDOWS2::MESSAGEBOX(OPENTYPEOFFMESSAGE, "Attention", WINDOWS2::MB_INFORMATION);
  accept();
}

namespace {

void hmOpenType_2006Click() {
  if (!ZELK3::FOPEN || ZELK3::DOPROGRESS) return;
  TTHDIA::RUNWRAPPED([] {
    try {
      return TTHDIA::OPENTYPE_DLG(ZELK3::GLOBAL_HWINDOW);
    } catch (...) {
      return TTHDIA::MRCANCEL;  // a failure inside the dialog is ignored
    }
  });
}

}  // namespace

void REGISTEROPENTYPECOMMANDS(std::map<std::string, std::function<void()>>& handlers) {
  handlers["hmOpenType_2006Click"] = hmOpenType_2006Click;
  DIABASE::SETREADINFO([](const std::string& folder, const std::string& name) {
    OTDRES::TSCRIPTTAG tag{};
    DIABASE::TFEATUREINFO info;
    // READINFO fills tag, so it must run before TAGTEXT reads it.
    info.description = OTDRES::READINFO(folder, name, tag);
    info.script = OTDRES::TAGTEXT(tag);
    return info;
  });
}

}  // namespace DLG_OPENTYPE
