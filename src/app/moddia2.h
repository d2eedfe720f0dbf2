// MODDIA2: the feature-error dialog the save driver opens when the feature compiler reports errors.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace MODDIA2 {

// The windows the save command disabled for the save (set by the save command).
extern QWidget* GLOBAL2_HWINDOW;
extern QWidget* GLOBAL2_HCMAPWND;
extern QWidget* GLOBAL2_HTOOLBOX;
// The compiler's error text, and the answer: 0 continue the save, 1 stop it.
extern std::string EDETAILS;
extern int32_t EERESULT;

// Enables the three windows, shows the error dialog, stores its answer in EERESULT, disables the
// windows again and returns 0. The arguments are not used.
int32_t ERROR_DLG(int32_t a = 0, int32_t b = 0);

}  // namespace MODDIA2
