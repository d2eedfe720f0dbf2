/*
 * Forwards cursor, folder and version requests to COCOAEX; the window calls ignore their handle.
 */
#include "app/osspec.h"

#include "app/cocoaex.h"
#include "model/pascal.h"

namespace OSSPEC {

void SETCURSOR_HAND() { COCOAEX::OSXSETCURSOR_HAND(); }
void SETCURSOR_ARROW() { COCOAEX::OSXSETCURSOR_ARROW(); }
void SETCURSOR_LINEOVER() { COCOAEX::OSXSETCURSOR_LINEOVER(); }

bool VIEWFOLDER(const std::string& path) { return COCOAEX::OPENFINDER(path); }

std::string GETMACVERSION() {
  std::string result = " ";
  try {
    std::string v = COCOAEX::MACVERSION();
    // An empty version keeps the single space, as a thrown exception does, so callers get
    // non-empty text.
    if (!v.empty()) result = v.substr(0, 255);
  } catch (...) {
    result = " ";
  }
  return result;
}

void FORMINVALIDATE(QWidget* /*handle*/, const NODESUNIT::TRECT& /*rect*/) {}

void LOCALTOGLOBAL(QWidget* /*handle*/, int32_t& x, int32_t& y) {
  // For example, 40000 becomes -25536, while 300 stays 300.
  x = zelk::wrap16(x);
  y = zelk::wrap16(y);
}

}  // namespace OSSPEC
