#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "app/zelk3_batch.h"

#include "app/cocoaprogress.h"
#include "app/diabase.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_colourconv.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "model/pascal.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace ZELK3 {

using NODESUNIT::NODES;

bool DOGLOBAL(int32_t op, const std::string& status) {
  if (op != 0 && op != 1 && op != 31) return false;
  if (!FOPEN) return false;
  if (!SAVEGLYPH(GGG)) return false;
  const int32_t first = 1, last = TTHMOD::NUMGLYPHS;
  bool done = false;
  RUNLONGJOB(op == 31 ? "Running Action . . ." : "Converting . . .", [&] {
    DISPLAYSTATUS(status);
    if (first != last) CLEARUNDO();
    for (int32_t g = first; g <= last; ++g) {
      const double share = last <= first ? 100.0 : 100.0 * (g - first) / (last - first);
      COCOAPROGRESS::UPDATEPROGRESS(static_cast<uint8_t>(zelk::pround(share)));
      GETGLYPH(g);
      GGG = g;
      bool store = false;
      if (op == 0) {
        NODES.Changed = 1;
        NODES.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(NODES);
        store = true;
      } else if (op == 31) {
        store = BATCH_COLOURCONVERSION(static_cast<uint16_t>(g - 1));
      } else if (NODES.IsCubic && NODES.NumComponents == 0) {
        NODESUNIT::PSTOTT(NODES);
        NODESUNIT::ADDALLCONTROLS();
        NODES.Changed = 1;
        store = true;
      }
      if (store) SAVEGLYPH(GGG);
    }
    done = true;
  });
  DISPLAYSTATUS(" ");
  CMENUFONT();
  GETGLYPH(GGG);
  SHOWGLYPHNUM();
  if (ZELK3H::MAPVIEW == 2) ZELK3H::GETPAGE(DIABASE::RANGESEL, DIABASE::BYTESEL);
  REPAINTEDIT();
  CMENUGLYPH();
  return done;
}

}  // namespace ZELK3
