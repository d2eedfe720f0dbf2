// The variation subsystem's hooks into the font engine.
#include "variation/varimod_install.h"

#include <algorithm>
#include <cctype>

#include "fontio/colourvar_seams.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_glyfread.h"
#include "fontio/tthmod_glyfwrite.h"
#include "fontio/tthmod_names.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tabledir.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "variation/interpolate.h"
#include "variation/varimod_chunk.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_cvar.h"
#include "variation/varimod_gvar.h"
#include "variation/varimod_layout.h"
#include "variation/varimod_model.h"
#include "variation/varimod_tables.h"
#include "variation/varimod_write.h"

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

void INSTANCESTYLE(const std::string& style, ZELK3H::TMETRICS& m,
                   const std::function<bool(const char (&tag)[5], double& value)>& axis) {
  double v = 0;
  if (axis("wght", v)) m.usWeightClass = uint16_t(std::clamp<int64_t>(zelk::pround(v), 1, 1000));
  if (axis("wdth", v)) {
    // The width classes' percentages of the normal width; between two, the class in proportion.
    static constexpr double percent[] = {50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200};
    double cls = v <= percent[0] ? 1 : 9;
    for (int k = 0; k < 8; ++k)
      if (v > percent[k] && v <= percent[k + 1]) cls = k + 1 + (v - percent[k]) / (percent[k + 1] - percent[k]);
    m.usWidthClass = uint16_t(zelk::pround(cls));
  }
  // The italic angle is the slant at the instance (within -90..90 degrees).
  if (axis("slnt", v)) m.italicAngle = int32_t(zelk::pround(std::clamp(v, -90.0, 90.0) * 65536.0));
  // Bold, italic and regular follow a style of the four basic ones; another style (Thin, Black,
  // Condensed...) is not regular, bold when it names Bold ("Condensed Bold"; SemiBold is a word of
  // its own), and italic when it names Italic ("Thin Italic"), else as the font is.
  std::string lower;
  for (char c : style) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  const bool basic = lower == "regular" || lower == "bold" || lower == "italic" || lower == "bold italic";
  bool bold = false, namesItalic = false;
  for (size_t at = 0; at < lower.size();) {
    const size_t end = std::min(lower.find(' ', at), lower.size());
    bold = bold || lower.compare(at, end - at, "bold") == 0;
    namesItalic = namesItalic || lower.compare(at, end - at, "italic") == 0;
    at = end + 1;
  }
  const bool italic = basic || namesItalic ? namesItalic : (m.fsSelection & 0x01) != 0;
  m.fsSelection = uint16_t((m.fsSelection & ~0x0061) | (bold ? 0x20 : 0) | (italic ? 0x01 : 0) | (lower == "regular" ? 0x40 : 0));
  m.macStyle = uint16_t((m.macStyle & ~0x0003) | (bold ? 0x01 : 0) | (italic ? 0x02 : 0));
}

namespace {

// Every table taken notes the model as the opened font's tables describe it; the last one read
// leaves the complete record.
template <typename Reader>
TTHMOD::TTABLEREADERHOOK tableHook(const char (&tag)[5], Reader read) {
  return [&tag, read](zelk::ByteReader& file, const std::vector<uint8_t>&) {
    zelk::ByteReader table;
    if (!TABLEBYTES(file, tag, table)) return false;
    if (!read(table)) return false;
    NOTEVARSOURCE();
    return true;
  };
}

// A table of the opened font is copied while its data are unchanged; WRITE makes it anew.
void tableWriter(const char (&tag)[5], std::function<bool()> wanted, std::function<bool()> keep,
                 std::function<uint32_t(zelk::ByteWriter&, uint16_t)> write) {
  auto& h = TTHMOD::TABLEHOOK(TTHMOD::TAG(tag));
  h.WANTED = std::move(wanted);
  h.KEEP = std::move(keep);
  h.WRITE = std::move(write);
}

}  // namespace

void INSTALLVARIATIONHOOKS() {
  auto& h = TTHMOD::COLOURVARHOOKS();
  h.CLEAR_VARS = [] {
    CLEAR_VARS();
    FORGETVARSOURCE();
    GVARDAMAGED.clear();
    GVAREMPTIED.clear();
  };
  h.READAVAR = tableHook("avar", [](zelk::ByteReader& t) { return READAVAR(t); });
  h.READMVAR = tableHook("MVAR", [](zelk::ByteReader& t) { return READMVAR(t); });
  h.READFVAR = tableHook("fvar", [](zelk::ByteReader& t) { return READFVAR(t); });
  // A glyph the glyph reader kept empty keeps only its phantom points' moves: as HVAR gives them,
  // or else as its own data do where they tell its old point count (see READGVAR).
  h.READGVAR = [](zelk::ByteReader& file, const std::vector<uint8_t>&) {
    zelk::ByteReader table;
    if (!TABLEBYTES(file, "gvar", table)) return false;
    std::vector<uint16_t> emptied;
    for (const TTHMOD::TGLYFDAMAGE& d : TTHMOD::GLYFDAMAGE) emptied.push_back(d.glyph);
    if (!READGVAR(table, TTHMOD::NUMGLYPHS, emptied)) return false;
    // (HVAR, where the font has it, gives the advances HarfBuzz and FreeType use)
    if (!GVAREMPTIED.empty()) {
      std::vector<uint8_t> hvar;
      if (zelk::ByteReader h; TABLEBYTES(file, "HVAR", h)) hvar.assign(h.data(), h.data() + h.size());
      for (uint16_t g : GVAREMPTIED) PHANTOMSFROMHVAR(g, hvar);
    }
    NOTEVARSOURCE();
    return true;
  };
  h.CHECKFORSHAREDINSTANCES = [] { CHECKFORSHAREDINSTANCES(); };
  h.VARGLYPHDAMAGE = [] {
    std::vector<std::pair<uint16_t, std::string>> list;
    for (const TGVARDAMAGE& d : GVARDAMAGED) list.push_back({d.glyph, d.what});
    return list;
  };
  h.SETGLYPHVAR = [](uint16_t g, uint16_t points, bool composite) { SETGLYPHVAR(g, points, composite); };
  h.SETVARNAME = [](uint16_t id, const std::string& text) { SETVARNAME(id, text); };
  h.WRITEVARSDATA = [](zelk::ByteWriter& f, uint16_t n) { return WRITEVARSDATA(f, n); };
  h.READVARSDATA = [](zelk::ByteReader& r, uint16_t n) { return READVARSDATA(r, n); };
  h.KEEPPHANTOMVARIATIONS = [](uint16_t g) { KEEPPHANTOMVARIATIONS(g); };

  const auto axes = [] { return VAR_NUM_AXIS_RECORDS > 0; };
  tableWriter("fvar", axes, [] { return VARUNCHANGED(VT_FVAR); }, [](zelk::ByteWriter& f, uint16_t) { return WRITEFVAR(f); });
  tableWriter("avar", [] { return VAR_NUM_AXIS_RECORDS > 0 && VALID_AVAR_AXES(); },
              [] { return VARUNCHANGED(VT_AVAR); }, [](zelk::ByteWriter& f, uint16_t) { return WRITEAVAR(f); });
  // The opened font's STAT (with its axis values) stays while the axes are the ones it describes.
  tableWriter("STAT", axes, [] { return VARUNCHANGED(VT_STAT); }, [](zelk::ByteWriter& f, uint16_t) { return WRITESTAT(f); });
  tableWriter("MVAR", [] { return VAR_NUM_AXIS_RECORDS > 0 && VAR_NUM_MVAR_TAGS_USED > 0; },
              [] { return VARUNCHANGED(VT_MVAR); }, [](zelk::ByteWriter& f, uint16_t) { return WRITEMVAR(f); });
  // A gvar some of whose glyphs could not be read is written anew: the saved font gives those
  // glyphs no variations, as the program shows them.
  tableWriter("gvar", [] { return VAR_NUM_AXIS_RECORDS > 0 && VAR_GLYPHCOUNT != 0; },
              [] {
                return VARUNCHANGED(VT_GVAR) && TTHMOD::NUMGLYPHS == TTHMOD::ORIGINALGLYPHCOUNT() &&
                       GVARDAMAGED.empty() && GVAREMPTIED.empty();
              },
              [](zelk::ByteWriter& f, uint16_t n) { return WRITEGVAR(f, n); });
  TTHMOD::METRICVARIATIONSKEPT = [] { return VARUNCHANGED(VT_HVAR); };
  TTHMOD::ADVANCESVARYAPART = [](uint16_t composite, uint16_t component) { return ADVANCESVARYAPART(composite, component); };
  TTHMOD::MASTERADVANCESAPART = [](uint16_t composite, uint16_t component) {
    return MASTERADVANCESAPART(composite, component);
  };
  TTHMOD::LENDERMASTERS = [](uint16_t composite, uint16_t lender) { return int(LENDERMASTERS(composite, lender)); };
  TTHMOD::LENDMASTERS = [](uint16_t composite, uint16_t lender) { LENDMASTERS(composite, lender); };
  TTHMOD::LENDMASTERSBACK = [] { LENDMASTERSBACK(); };
  TTHMOD::REBUILDHVAR = [](const std::vector<uint8_t>& source, uint16_t glyphs) { return REBUILDHVAR(source, glyphs); };
  TTHMOD::REBUILDVVAR = [](const std::vector<uint8_t>& source, uint16_t glyphs) { return REBUILDVVAR(source, glyphs); };

  TTHMOD::INTERPOLATESEAM = [](NODESUNIT::TNODES& nodes, uint16_t skip, uint16_t g, const TTHMOD::TTUPLES& tuple) {
    INTERPOLATE::INTERPOLATE_TUPLE(nodes, skip, g, tuple);
    return true;
  };
  TTHMOD::HASMASTERSEAM = [](uint16_t g) { return GLYPHHASMASTER(g); };

  // The name table carries the names of IDs 256 and up from the model (axis and instance names,
  // typed ones included), and a named instance's own names when an instance file is written.
  TTHMOD::VARNAMESHOOK = [] {
    std::vector<std::pair<uint16_t, std::string>> names;
    for (uint32_t id = 256; id <= 255u + VAR_MAX_NAMES && id <= uint32_t(MAXNAMEID) && id < VAR_NAMES.size(); ++id)
      names.push_back({uint16_t(id), VAR_NAMES[id]});
    return names;
  };
  TTHMOD::INSTANCENAMESHOOK = [](uint16_t instance, uint16_t& subfamilyID, uint16_t& psNameID) {
    if (instance < 1 || instance > VAR_NUM_INSTANCES) return false;
    subfamilyID = VAR_INSTANCE_RECORDS[instance].subfamilyNameIDHost();
    psNameID = VAR_INSTANCE_RECORDS[instance].postScriptNameIDHost();
    return true;
  };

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
  // A location in file byte order as host-order coordinates, one per axis.
  static const auto coordinates = [](const TTHMOD::TTUPLES& tuple) {
    std::vector<int16_t> coords;
    for (uint16_t a = 0; a < VAR_NUM_AXIS_RECORDS && a < tuple.size(); ++a) coords.push_back(SWAPWORDSN(tuple[a]));
    return coords;
  };
  gi.INSTANCESTYLE = [](uint16_t instance, ZELK3H::TMETRICS& m) {
    if (instance < 1 || instance > VAR_NUM_INSTANCES) return;
    const auto& rec = VAR_INSTANCE_RECORDS[instance];
    std::string style = GETNAMESTRING(rec.subfamilyNameIDHost());
    style.erase(0, style.find_first_not_of(' '));
    style.erase(style.find_last_not_of(' ') + 1);
    INSTANCESTYLE(style, m, [&](const char (&tag)[5], double& value) {
      for (uint16_t a = 1; a <= VAR_NUM_AXIS_RECORDS; ++a) {
        const auto t = VAR_AXIS_RECORDS[a].tag();
        if (std::equal(t.begin(), t.end(), tag)) {
          value = double(rec.coordinateHost(a)) / 65536.0;
          return true;
        }
      }
      return false;
    });
  };
  gi.INSTANCELAYOUT = [](const TTHMOD::TTUPLES& tuple, std::vector<uint8_t>& gdef, std::vector<uint8_t>& gpos) {
    return INSTANCELAYOUT(gdef, gpos, coordinates(tuple));
  };
  gi.INSTANCEFEATURES = [](const TTHMOD::TTUPLES& tuple, std::vector<uint8_t>& table) {
    return RESOLVEFEATUREVARIATIONS(table, coordinates(tuple));
  };
  gi.INSTANCEMETRICDELTAS = [](const TTHMOD::TTUPLES& tuple, const std::vector<uint8_t>& table, uint8_t map,
                               uint16_t glyphs, std::vector<int32_t>& deltas) {
    return METRICSVARDELTAS(table, map, glyphs, coordinates(tuple), deltas);
  };
  gi.INSTANCECVT = [](const TTHMOD::TTUPLES& tuple, const std::vector<uint8_t>& cvar, std::vector<uint8_t>& cvt) {
    return INSTANCECVT(cvt, cvar, coordinates(tuple));
  };
  gi.INSTANCEPHANTOMS = [](const TTHMOD::TTUPLES& tuple, uint16_t g, double& top, double& bottom) {
    INTERPOLATE::VERTICALPHANTOMDELTAS(g, tuple, top, bottom);
  };
  gi.INSTANCEMVAR = [](const TTHMOD::TTUPLES& tuple, const char (&tag)[5]) {
    return INTERPOLATE::MVARTAGDELTA({tag[0], tag[1], tag[2], tag[3]}, tuple);
  };
}

}  // namespace VARIMOD
