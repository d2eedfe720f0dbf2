/*
 * Reopens the windows a save has locked so the error dialog can run, then locks them again for the
 * save to go on.
 */
#include "app/moddia2.h"

#include <QWidget>

#include "app/dlg_error.h"
#include "app/tthdia.h"

namespace MODDIA2 {

QWidget* GLOBAL2_HWINDOW = nullptr;
QWidget* GLOBAL2_HCMAPWND = nullptr;
QWidget* GLOBAL2_HTOOLBOX = nullptr;
std::string EDETAILS;
int32_t EERESULT = 0;

namespace {
void enableAll(bool on) {
  for (QWidget* w : {GLOBAL2_HWINDOW, GLOBAL2_HCMAPWND, GLOBAL2_HTOOLBOX})
    if (w) w->setEnabled(on);
}
}  // namespace

int32_t ERROR_DLG(int32_t /*a*/, int32_t /*b*/) {
  enableAll(true);
  // Stop is the answer until the dialog has closed and given its own.
  EERESULT = 1;
  DLG_ERROR::EDETAILS2 = EDETAILS;
  {
    DLG_ERROR::TForm_error form;
    TTHDIA::SHOWMODAL(form);
    EERESULT = form.RESULT;
  }
  enableAll(false);
  return 0;
}

}  // namespace MODDIA2
