// The layout compiler's global state.
#include "layout/otmod_state.h"

#include "layout/otmod_tables.h"
#include "model/zelk3h_records.h"

namespace OTDRES {

std::array<t3lookuparray, 3> TYPELOOKUP;

uint16_t t3lookuparray::open(uint16_t type) {
  lookups.emplace_back();
  lookups.back().type = type;
  return count();
}

}  // namespace OTDRES

namespace OTMOD {

std::array<t3lookuparray, 3> C_TYPELOOKUP;
std::array<TTABLE, 3> OTTABLE;
std::vector<uint8_t> GCLASS(1, 0);
std::vector<std::string> GGLYPHS(1);
uint16_t GNUMCLASS = 0;
uint8_t GDEFAULT = 255;
std::array<uint8_t, 65536> GLYPHCLASS{};
std::string OTERROR;
TCOMPILESTATE COMPILESTATE;

namespace {

// The block that FILEMESSAGE wrote last: its file, where it starts and where the error text
// ended after it.
std::string lastFile;
size_t lastStart = 0, lastEnd = std::string::npos;

}  // namespace

void FILEMESSAGE(const std::string& file, const std::string& message) {
  const std::string head = file + ":\r";
  if (file.empty()) {
    OTERROR += message;
  } else if (file == lastFile && OTERROR.size() == lastEnd && lastEnd > lastStart + head.size() &&
             OTERROR.compare(lastStart, head.size(), head) == 0) {
    OTERROR.insert(lastEnd - 1, message);  // before the block's closing carriage return
  } else {
    lastStart = OTERROR.size();
    OTERROR += head + message + "\r";
  }
  lastFile = file;
  lastEnd = OTERROR.size();
}

void CLEARSTATE() {
  for (int t = 1; t <= 2; ++t) {
    OTTABLE[size_t(t)].clear();
    OTDRES::TYPELOOKUP[size_t(t)].clear();
    C_TYPELOOKUP[size_t(t)].clear();
    OTIMAGE[size_t(t)].clear();
    OTIMAGEBUILT[size_t(t)] = false;
  }
  ZELK3H::NUMGSUB = 0;
  ZELK3H::NUMGPOS = 0;
  ZELK3H::GOTGDEF = 0;
  GNUMCLASS = 0;
  GDEFAULT = 255;
  GCLASS.assign(1, 0);
  GGLYPHS.assign(1, std::string());
  GLYPHCLASS.fill(0);
  COMPILESTATE.kernIncludes = 0;
  COMPILESTATE.classKernIncludes = 0;
}

}  // namespace OTMOD
