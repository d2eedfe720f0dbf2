// The "Metrics Offsets" dialog: the regions of the font's metric variations (MVAR), each a
// location or intermediate region at which font-wide metrics take offsets. Add and Edit set a
// region's location through the location dialog, Delete removes a region without offsets, and
// Metrics opens the font's metrics dialog at the region: its changes become the region's offsets.
#pragma once

#include <cstdint>

#include "variation/ui/dlg_varlist.h"

class QPushButton;

namespace DLG_VARMETRICS {

class TForm_varmetrics : public VARDIA::TVarListForm {
 public:
  explicit TForm_varmetrics(QWidget* owner);
  QPushButton* d_vmetrics = nullptr;
  void FillRows();
  void Select() override;
  void AddClick() override;
  void EditClick() override;
  void DeleteClick() override;
  void MetricsClick();
};

int32_t VARMETRICS_DLG(QWidget* owner);
int32_t INSERTMETRICSREGIONS(TForm_varmetrics& form);
// Appends a region at the location in VARDIA.TUPLEBUFFER; returns its index (0-based).
uint16_t ADDMETRICSREGION();
// Removes region e (0-based) when it carries no offset; false (nothing changed) otherwise.
bool DELETEMETRICSREGION(uint16_t e);

}  // namespace DLG_VARMETRICS
