// The axis rows of the location dialogs: one row per axis with its label (tag [default]  (min -
// max)) over one or more number fields, in a scrolled column.
#pragma once

#include <QScrollArea>

#include <vector>

class QLabel;
class QLineEdit;

namespace VARDIA {

class TAxisRows : public QScrollArea {
 public:
  // fields: the number fields of each row, their object names getting the axis number appended
  // ("d_peak" gives d_peak1, d_peak2, ...).
  // extraColumns: columns the caller fills beside the fields, under the row's label.
  TAxisRows(QWidget* parent, const std::vector<const char*>& fields, int width, int extraColumns = 0);
  std::vector<QLabel*> labels;                  // per axis
  std::vector<std::vector<QLineEdit*>> edits;   // [field][axis]
};

}  // namespace VARDIA
