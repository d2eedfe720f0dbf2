/*
 * Builds the list-and-buttons frame and forwards its signals to the virtual Select, AddClick,
 * EditClick and DeleteClick, so that a derived dialog supplies the behaviour by overriding them.
 * The derived form calls setColumns once the base constructor has made the widgets, then fills the
 * list with appendRow. selectedRow and selectRow translate between tree items and 0-based row
 * numbers. Edit and Delete start disabled, and it is up to the derived form to enable them when a
 * row is selected.
 */
#include "variation/ui/dlg_varlist.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace VARDIA {

TVarListForm::TVarListForm(QWidget* owner, const char* objectName, const char* caption)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint) {
  setObjectName(QString::fromLatin1(objectName));
  setWindowTitle(QString::fromLatin1(caption));
  resize(576, 381);
  setMinimumSize(500, 300);
  list = new QTreeWidget(this);
  list->setObjectName(QStringLiteral("d_list"));
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSortingEnabled(false);
  list->header()->setStretchLastSection(true);
  // grid lines between the cells; a selected row keeps its text readable
  list->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"
                                     "QTreeView::item:selected { background: #3874d8; color: white; }"));
  const auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter pressed in the list would otherwise
    // trigger one of them.
    b->setAutoDefault(false);
    return b;
  };
  d_vadd = button("d_vadd", "Add");
  d_vedit = button("d_vedit", "Edit");
  d_vdelete = button("d_vdelete", "Delete");
  IDOk = button("IDOk", "OK");
  auto* row = new QHBoxLayout;
  row->setObjectName(QStringLiteral("buttonrow"));
  row->addWidget(d_vadd);
  row->addWidget(d_vedit);
  row->addWidget(d_vdelete);
  row->addStretch(1);
  row->addWidget(IDOk);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(list, 1);
  lay->addSpacing(24);
  lay->addLayout(row);
  d_vedit->setEnabled(false);
  d_vdelete->setEnabled(false);
  // The lambdas call the virtual methods when the signal arrives, so the derived override runs. A
  // signal sent while this constructor is still running would reach the empty base versions.
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { Select(); });
  connect(d_vadd, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(d_vedit, &QPushButton::clicked, this, [this] { EditClick(); });
  connect(d_vdelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { accept(); });
}

int TVarListForm::selectedRow() const {
  const QList<QTreeWidgetItem*> sel = list->selectedItems();
  if (sel.isEmpty()) return -1;
  return list->indexOfTopLevelItem(sel.first());
}

void TVarListForm::selectRow(int row) {
  // An index outside the list, including the -1 that selectedRow gives for no selection, clears
  // the selection.
  if (row < 0 || row >= list->topLevelItemCount()) {
    list->clearSelection();
    return;
  }
  list->setCurrentItem(list->topLevelItem(row));
  list->topLevelItem(row)->setSelected(true);
}

void TVarListForm::setColumns(const std::vector<std::pair<std::string, int>>& columns) {
  QStringList labels;
  for (const auto& c : columns) labels << QString::fromStdString(c.first);
  list->setColumnCount(int(columns.size()));
  list->setHeaderLabels(labels);
  // The last section stretches, so the width given for the last column gives way to the space left
  // over.
  for (size_t i = 0; i < columns.size(); ++i) list->setColumnWidth(int(i), columns[i].second);
}

QTreeWidgetItem* TVarListForm::appendRow(const std::vector<std::string>& texts) {
  // Constructing the item with the tree as parent appends it as the last row and gives the tree
  // ownership, so the returned pointer is good until the list is cleared.
  auto* item = new QTreeWidgetItem(list);
  for (size_t i = 0; i < texts.size(); ++i) item->setText(int(i), NAMETEXT(texts[i]));
  return item;
}

QPushButton* TVarListForm::addButton(const char* objectName, const char* text) {
  auto* b = new QPushButton(QString::fromLatin1(text), this);
  b->setObjectName(QString::fromLatin1(objectName));
  b->setAutoDefault(false);
  auto* row = findChild<QHBoxLayout*>(QStringLiteral("buttonrow"));
  // Position 3 lies behind Add, Edit and Delete and before the stretch. A second added button
  // would go in at 3 as well and so stand to the left of the first.
  if (row) row->insertWidget(3, b);
  b->setEnabled(false);
  return b;
}

}  // namespace VARDIA
