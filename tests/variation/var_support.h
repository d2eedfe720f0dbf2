// Helpers of the variation tests: opening fonts with the variation readers installed, outlines
// at a location as the instance export makes them, and the reference files of varoracle.py.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/nodesunit_curves.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "variation/interpolate.h"
#include "variation/interpolate_walk.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_install.h"
#include "variation/varimod_model.h"

namespace vartest {

namespace fs = std::filesystem;

inline void initProgram() { zelktest::initFontProgram(VARIMOD::INSTALLVARIATIONHOOKS); }

inline bool openFont(const fs::path& path) {
  initProgram();
  return TTHMOD::LOADFONT(path.string(), 0);
}

inline std::string oracleScript() {
  std::ifstream in(ZELK_SOURCE_DIR "/tests/variation/varoracle.py");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of a script beside these tests.
inline std::string testScript(const char* name) {
  std::ifstream in(fs::path(ZELK_SOURCE_DIR) / "tests" / "variation" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Named instance k (1-based) of the open font as hb-shape's --variations option: "wght=900".
inline std::string instanceVariations(uint16_t k) {
  const auto& rec = VARIMOD::VAR_INSTANCE_RECORDS[k];
  std::ostringstream s;
  for (uint16_t a = 1; a <= VARIMOD::VAR_NUM_AXIS_RECORDS; ++a) {
    if (a > 1) s << ",";
    const auto tag = VARIMOD::VAR_AXIS_RECORDS[a].tag();
    s << std::string(tag.begin(), tag.end()) << "=" << double(rec.coordinateHost(a)) / 65536.0;
  }
  return s.str();
}

// Named instance k of the open font exported as an instance glyph data file, opened and saved
// as `ttf`.
inline void saveInstance(uint16_t k, const zelktest::TempDir& dir, const fs::path& ttf) {
  const fs::path gfs = dir / "instance.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), k, 0, true));
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ);
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, ttf.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN)
      << "stage " << TTHMOD::ETRACK;
}

// A location in file byte order from host F2Dot14 values.
inline VARIMOD::Ttuples fileTuple(const std::vector<int16_t>& host) {
  VARIMOD::Ttuples t{};
  for (size_t i = 0; i < host.size(); ++i) t[i] = VARIMOD::SWAPWORDSN(host[i]);
  return t;
}

struct TOutline {
  int advance = 0;
  std::vector<std::pair<int, int>> points;  // the glyf points, components decomposed
};

// Glyph g at a location (file order) as an instance is made: composites assembled at the location.
inline TOutline outlineAt(uint16_t g, const VARIMOD::Ttuples& tuple) {
  static std::unique_ptr<NODESUNIT::TNODES> nodes = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*nodes, temp, g, false);
  if (nodes->NumComponents > 0) TTHMOD::COMPOSEVAR(temp, *nodes, int32_t(g) + 1, 0, 9999, 1, &tuple);
  else TTHMOD::INTERPOLATESEAM(*nodes, 0, g, tuple);
  NODESUNIT::ADDALLCONTROLSN(*nodes);
  nodes->NumComponents = 0;
  TOutline o;
  o.advance = nodes->AdvanceX - nodes->OriginX;
  for (const auto& item : INTERPOLATE::VARITEMS(*nodes)) {
    const auto& p = INTERPOLATE::ITEMPOINT(*nodes, item);
    o.points.push_back({p.x, p.y});
  }
  return o;
}

// A reference file of varoracle.py.
struct TRefGlyph {
  double advance = 0;
  std::vector<std::pair<double, double>> points;
};
struct TRefLocation {
  std::vector<double> values;  // after "I n": the rest of the line
  std::map<std::string, double> metrics;
  std::vector<TRefGlyph> glyphs;  // by glyph id
};

inline std::vector<TRefLocation> readReference(const fs::path& file) {
  std::vector<TRefLocation> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    if (kind == "I") {
      out.emplace_back();
      int n;
      s >> n;
      double v;
      while (s >> v) out.back().values.push_back(v);
    } else if (kind == "M") {
      std::string tag;
      double v;
      s >> tag >> v;
      out.back().metrics[tag] = v;
    } else if (kind == "G") {
      size_t gid, n;
      TRefGlyph g;
      s >> gid >> g.advance >> n;
      for (size_t k = 0; k < n; ++k) {
        double x, y;
        s >> x >> y;
        g.points.push_back({x, y});
      }
      if (out.back().glyphs.size() <= gid) out.back().glyphs.resize(gid + 1);
      out.back().glyphs[gid] = g;
    }
  }
  return out;
}

// The largest distance, per coordinate, between an outline and its reference; 1e9 when the
// point counts differ.
inline double worstDeviation(const TOutline& o, const TRefGlyph& r) {
  if (o.points.size() != r.points.size()) return 1e9;
  double worst = std::abs(o.advance - r.advance);
  for (size_t k = 0; k < o.points.size(); ++k) {
    worst = std::max(worst, std::abs(o.points[k].first - r.points[k].first));
    worst = std::max(worst, std::abs(o.points[k].second - r.points[k].second));
  }
  return worst;
}

}  // namespace vartest
