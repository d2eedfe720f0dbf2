// The variation subsystem's hooks into the font engine.
#include "variation/varimod_install.h"

#include <algorithm>

#include "fontio/colourvar_seams.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_tabledir.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "variation/interpolate.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_gvar.h"
#include "variation/varimod_model.h"
#include "variation/varimod_tables.h"

namespace VARIMOD {

bool TABLEBYTES(zelk::ByteReader& file, const char (&tag)[5], zelk::ByteReader& table) {
  const int32_t i = TTHMOD::TABLEINDEX(TTHMOD::TAG(tag));
  if (i == 0) return false;
  const size_t offset = TTHMOD::TABLEDIR[i].offset();
  if (offset > file.size()) {
    table = zelk::ByteReader();
    return true;
  }
  const size_t length = std::min<size_t>(TTHMOD::TABLEDIR[i].length(), file.size() - offset);
  table = zelk::ByteReader(file.data() + offset, length);
  return true;
}

namespace {

template <typename Reader>
TTHMOD::TTABLEREADERHOOK tableHook(const char (&tag)[5], Reader read) {
  return [&tag, read](zelk::ByteReader& file, const std::vector<uint8_t>&) {
    zelk::ByteReader table;
    if (!TABLEBYTES(file, tag, table)) return false;
    return read(table);
  };
}

}  // namespace

void INSTALLVARIATIONHOOKS() {
  auto& h = TTHMOD::COLOURVARHOOKS();
  h.CLEAR_VARS = [] { CLEAR_VARS(); };
  h.READAVAR = tableHook("avar", [](zelk::ByteReader& t) { return READAVAR(t); });
  h.READMVAR = tableHook("MVAR", [](zelk::ByteReader& t) { return READMVAR(t); });
  h.READFVAR = tableHook("fvar", [](zelk::ByteReader& t) { return READFVAR(t); });
  h.READGVAR = tableHook("gvar", [](zelk::ByteReader& t) { return READGVAR(t, TTHMOD::NUMGLYPHS); });
  h.CHECKFORSHAREDINSTANCES = [] { CHECKFORSHAREDINSTANCES(); };
  h.SETGLYPHVAR = [](uint16_t g, uint16_t points, bool composite) { SETGLYPHVAR(g, points, composite); };
  h.SETVARNAME = [](uint16_t id, const std::string& text) { SETVARNAME(id, text); };

  TTHMOD::INTERPOLATESEAM = [](NODESUNIT::TNODES& nodes, uint16_t skip, uint16_t g, const TTHMOD::TTUPLES& tuple) {
    INTERPOLATE::INTERPOLATE_TUPLE(nodes, skip, g, tuple);
    return true;
  };
  TTHMOD::HASMASTERSEAM = [](uint16_t g) { return GLYPHHASMASTER(g); };

  auto& gi = TTHMOD::GINSTANCEHOOKS();
  gi.VAR_NUM_INSTANCES = [] { return VAR_NUM_INSTANCES; };
  gi.INSTANCETUPLE = [](uint16_t instance, TTHMOD::TTUPLES& tuple) {
    tuple.fill(0);
    if (instance < 1 || instance > VAR_NUM_INSTANCES) return false;
    NORMALISECOORDINATES(VAR_INSTANCE_RECORDS[instance].coordinates, tuple, true);
    return true;
  };
  // An instance holds the font at one location: its metrics are final, whether or not MVAR
  // moves them.
  gi.INTERPOLATE_METRICS = [](const TTHMOD::TTUPLES& tuple, ZELK3H::TMETRICS& metrics) {
    if (VAR_NUM_AXIS_RECORDS == 0) return false;
    return INTERPOLATE::INTERPOLATE_METRICS(metrics, tuple);
  };
}

}  // namespace VARIMOD
