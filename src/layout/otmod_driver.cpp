// The compile driver: the group pass, the compile pass and the compiler's installation.
#include "layout/otmod_driver.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "fontio/groups_files.h"
#include "fontio/layout_seam.h"
#include "layout/otmod_classify.h"
#include "layout/otmod_compile.h"
#include "layout/otmod_state.h"
#include "layout/otmod_tables.h"
#include "layout/tthmod_otlink.h"
#include "model/seams.h"
#include "model/zelk3h_records.h"

namespace OTMOD {

namespace {

int32_t selectedFiles() { return std::clamp(ZELK3H::OTRECORD.COUNT, 0, ZELK3H::MAXOTFILES); }

void addBlock(const std::string& name, const std::string& messages) {
  OTERROR += name + ":\r" + messages + "\r";
}

}  // namespace

std::string READCLASSES(const std::string& folder, const std::string& name) {
  // read whole through the check every file the user names goes through (no FIFO, no device)
  const auto text = zelk::readWholeText(OTDRES::FEATUREPATH(folder, name));
  if (!text) return "Open Error";
  std::istringstream f(*text);
  try {
    return GROUPS::READGROUPSTEXT(f, false);
  } catch (const std::exception&) {
    return "";
  }
}

int32_t CREATEOT_CLASSES(uint16_t /*glyphcount*/) {
  OTERROR.clear();
  int32_t n = 0;
  for (int32_t k = 1; k <= selectedFiles(); ++k) {
    const std::string name = ZELK3H::OTRECORD.name(k);
    const std::string r = READCLASSES(ZELK3H::TRANSPATH, name);
    if (r.empty()) continue;
    addBlock(name, r);
    ++n;
  }
  return n;
}

int32_t CREATEOT_1(uint16_t glyphcount) {
  COMPILESTATE.glyphCount = glyphcount;
  RESETNAMEINDEX();
  CLEARSTATE();
  int32_t n = 0;
  for (int32_t k = 1; k <= selectedFiles(); ++k) {
    const std::string name = ZELK3H::OTRECORD.name(k);
    std::array<size_t, 3> before{};
    for (size_t t = 1; t <= 2; ++t) before[t] = OTDRES::TYPELOOKUP[t].lookups.size();
    const std::string r = READFEATURE(ZELK3H::TRANSPATH, name);
    // The later stages name the file in what they report about its lookups.
    for (size_t t = 1; t <= 2; ++t) {
      auto& lookups = OTDRES::TYPELOOKUP[t].lookups;
      for (size_t j = before[t]; j < lookups.size(); ++j) lookups[j].file = name;
    }
    if (r.empty()) continue;
    addBlock(name, r);
    ++n;
  }
  const auto& tl = OTDRES::TYPELOOKUP;
  ZELK3H::NUMGSUB = tl[1].count() > 0 ? tl[1][1].count() : 0;
  ZELK3H::NUMGPOS = tl[2].count() > 0 ? tl[2][1].count() : 0;
  return n;
}

void INSTALLLAYOUTCOMPILER() {
  TLAYOUTCOMPILER& lc = LAYOUTCOMPILER();
  lc.CREATEOT_CLASSES = [](uint16_t n) { return CREATEOT_CLASSES(n); };
  lc.CREATEOT_1 = [](uint16_t n) { return CREATEOT_1(n); };
  // The link step, then the table built from the linked lookups, so that what the writer has
  // to leave out is in the error text before the save goes on.
  lc.CREATEOT_2 = [](int32_t table, uint16_t) {
    int32_t r = TTHMOD::CREATEOT_2(table);
    if (BUILDOTTABLE(table)) r |= 2;
    return r;
  };
  lc.CREATEOT_GDEF = [](uint16_t n) { TTHMOD::CREATEOT_GDEF(n); };
  lc.OTERROR = [] { return OTERROR; };
  lc.WRITEGDEF = [](zelk::ByteWriter& f, uint32_t& length, uint16_t n) { return WRITEGDEF(f, length, n); };
  lc.WRITEOTTABLE = [](zelk::ByteWriter& f, int32_t table, uint32_t& length, uint16_t) {
    return WRITEOTTABLE(f, table, length);
  };
}

}  // namespace OTMOD
