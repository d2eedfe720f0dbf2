/*
 * Builds, once in the constructor, a label and a line of number fields for each axis the font has
 * at that moment; the fields start empty and the owner fills and reads them through edits.
 */
#include "variation/ui/dlg_axisrows.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "variation/vardia.h"
#include "variation/varimod_model.h"

namespace VARDIA {

TAxisRows::TAxisRows(QWidget* parent, const std::vector<const char*>& fields, int width, int extraColumns)
    : QScrollArea(parent) {
  setObjectName(QStringLiteral("d_axisrows"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* inner = new QWidget(this);
  auto* grid = new QGridLayout(inner);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setVerticalSpacing(2);
  edits.resize(fields.size());
  const int axes = VARIMOD::VAR_NUM_AXIS_RECORDS;
  for (int i = 1; i <= axes; ++i) {
    auto* label = new QLabel(QString::fromStdString(AXISLABEL(i)), inner);
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    labels.push_back(label);
    // Each axis takes two grid rows, so axis 3 has its label in row 4 and its fields in row 5.
    grid->addWidget(label, 2 * (i - 1), 0, 1, int(fields.size()) + extraColumns);
    for (size_t k = 0; k < fields.size(); ++k) {
      auto* e = new QLineEdit(inner);
      e->setObjectName(QString::fromLatin1(fields[k]) + QString::number(i));
      e->setFixedWidth(56);
      // Axes are added in order, so axis i is found at edits[k][i - 1].
      edits[k].push_back(e);
      grid->addWidget(e, 2 * (i - 1) + 1, int(k));
    }
  }
  // The spare column and row take up the slack, keeping the fields packed at the top left.
  grid->setColumnStretch(int(fields.size()) + extraColumns, 1);
  grid->setRowStretch(2 * axes, 1);
  setWidget(inner);
  setFixedWidth(width);
}

}  // namespace VARDIA
