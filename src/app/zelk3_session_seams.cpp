#include "app/zelk3_session_seams.h"

#include <QWidget>

#include "app/zelk3_globals.h"
#include "fontio/tthmod_newfont.h"
#include "model/groups_linked.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/unistore.h"
#include "variation/interpolate.h"
#include "variation/interpolate_walk.h"
#include "variation/interpolate_masters.h"
#include "variation/varimod_coords.h"

namespace ZELK3SEAMS {

std::function<bool(uint16_t)> GLYPHHASMASTER;
std::function<int32_t(const TNODES&, const TNODES&)> CHECK_VAR_NODES_COMPATIBLE;
std::function<void(const TNODES&, const TNODES&, uint16_t, uint16_t)> SAVE_DELTAS;
std::function<uint16_t(int32_t, int32_t, uint16_t)> MATCH_MASTER_COORDSET;
std::function<void(uint16_t, int32_t, TTUPLES&)> GETTUPLE;
std::function<void(TNODES&, uint16_t, uint16_t, const TTUPLES&)> INTERPOLATE_TUPLE;
std::function<void(TNODES&, uint16_t, uint16_t)> INTERPOLATE_COORDSET;
std::function<void(TNODES&, uint16_t, uint16_t)> INTERPOLATE_COMPOSITECOORDSET;
std::function<void(TNODES&, uint16_t)> RESIZE_VAR_MASTERS;
std::function<void(const TNODES&, TNODES&, uint16_t)> VARADDCONTOUR;
std::function<void(const TNODES&, TNODES&, uint16_t, uint16_t)> VARREMOVECONTOUR;
std::function<void(const TNODES&, TNODES&, uint16_t, uint16_t)> VARADDPOINT;
std::function<void(const TNODES&, TNODES&, uint16_t, uint16_t)> VARREMOVEPOINT;
std::function<uint16_t(const TNODES&, int32_t, bool)> GET_VAR_POINT_NUM;
std::function<bool(const TNODES&, TNODES&, uint16_t)> VARMATCHSTRUCTURE;
std::function<void(const TTUPLES&, bool)> SETPREVIEWTUPLE;

std::function<void(uint16_t, TNODES&)> GETCOLOURINFO;
std::function<bool(uint16_t)> ISCOLOURGLYPH;
std::function<int32_t()> SBIXNUMSTRIKES;
std::function<int32_t(uint16_t)> SBIXGLYPHSTRIKES;
std::function<uint32_t(uint16_t, int32_t)> SBIXGRAPHICTYPE;

TBACKIMAGE BACKBMP;
int32_t BACKLAYER = 0;
int32_t BACKSELECT = 0;
int32_t BACKMOVE = 0;

std::function<bool(uint16_t, int32_t, bool)> LOAD_BACKIMAGESBIX;
std::function<void(double)> SIZE_IMAGESBIX;
std::function<bool(uint16_t, double)> LOAD_BACKIMAGESVG;
std::function<void(bool)> SIZE_IMAGESVG;
std::function<void(uint16_t)> UPDATEOFFSET_IMAGESBIX;
std::function<void(double, int32_t, int32_t)> SIZE_IMAGE;
std::function<bool(int32_t)> BACKTHRESHOLD;

std::function<void(TNODES&, uint16_t, bool)> UPDATEGROUPMETRICS;
std::function<void()> UPDATELINKEDMETRICS;
std::function<void(int32_t)> GETGLYPHSFORGROUPS_FLAGGED;
std::function<void(bool)> MG_POPULATE;

std::function<uint16_t()> ADDNEWGLYPH;

std::function<void(uint16_t)> LOADTHISERROR;
std::function<void()> GENERATEDISPLAYERRORS;

std::function<void()> REPAINTPANEL;
std::function<void()> REPAINTMAP;
std::function<void()> REPAINTVAR;
std::function<void()> REPAINTVALIDATE;
std::function<void()> REPAINTLAYERS;
std::function<void(uint16_t)> SETKERNGLYPH;
std::function<void()> REPAINTKERN;

namespace {

std::function<void()> repaintOf(QWidget* const& w) {
  return [&w] {
    if (w) w->update();
  };
}

// The edit panel and its canvas and rulers.
std::function<void()> repaintWithChildren(QWidget* const& w) {
  return [&w] {
    if (!w) return;
    w->update();
    for (QWidget* c : w->findChildren<QWidget*>()) c->update();
  };
}

}  // namespace

void RESETSEAMS() {
  GLYPHHASMASTER = [](uint16_t g) { return TTHMOD::HASMASTERSEAM ? TTHMOD::HASMASTERSEAM(g) : false; };
  CHECK_VAR_NODES_COMPATIBLE = [](const TNODES&, const TNODES&) { return 0; };
  SAVE_DELTAS = [](const TNODES&, const TNODES&, uint16_t, uint16_t) {};
  MATCH_MASTER_COORDSET = [](int32_t, int32_t, uint16_t) -> uint16_t { return 0; };
  GETTUPLE = [](uint16_t, int32_t, TTUPLES& t) { t.fill(0); };
  INTERPOLATE_TUPLE = [](TNODES&, uint16_t, uint16_t, const TTUPLES&) {};
  INTERPOLATE_COORDSET = [](TNODES&, uint16_t, uint16_t) {};
  INTERPOLATE_COMPOSITECOORDSET = [](TNODES&, uint16_t, uint16_t) {};
  RESIZE_VAR_MASTERS = [](TNODES&, uint16_t) {};
  VARADDCONTOUR = [](const TNODES& nodes, TNODES& base, uint16_t) { base = nodes; };
  VARREMOVECONTOUR = [](const TNODES& nodes, TNODES& base, uint16_t, uint16_t) { base = nodes; };
  VARADDPOINT = [](const TNODES& nodes, TNODES& base, uint16_t, uint16_t) { base = nodes; };
  VARREMOVEPOINT = [](const TNODES& nodes, TNODES& base, uint16_t, uint16_t) { base = nodes; };
  GET_VAR_POINT_NUM = [](const TNODES&, int32_t, bool) -> uint16_t { return 0; };
  VARMATCHSTRUCTURE = [](const TNODES&, TNODES&, uint16_t) { return false; };
  SETPREVIEWTUPLE = [](const TTUPLES&, bool) {};

  GETCOLOURINFO = [](uint16_t, TNODES&) {};
  ISCOLOURGLYPH = [](uint16_t) { return false; };
  SBIXNUMSTRIKES = [] { return 0; };
  SBIXGLYPHSTRIKES = [](uint16_t) { return 0; };
  SBIXGRAPHICTYPE = [](uint16_t, int32_t) -> uint32_t { return 0; };
  BACKBMP = TBACKIMAGE{};
  BACKLAYER = BACKSELECT = BACKMOVE = 0;
  LOAD_BACKIMAGESBIX = [](uint16_t, int32_t, bool) { return false; };
  SIZE_IMAGESBIX = [](double) {};
  LOAD_BACKIMAGESVG = [](uint16_t, double) { return false; };
  SIZE_IMAGESVG = [](bool) {};
  UPDATEOFFSET_IMAGESBIX = [](uint16_t) {};
  SIZE_IMAGE = [](double, int32_t, int32_t) {};
  BACKTHRESHOLD = [](int32_t) { return false; };

  UPDATEGROUPMETRICS = [](TNODES& nodes, uint16_t g, bool recalc) { TTHMOD::UPDATEGROUPMETRICS(nodes, g, recalc); };
  UPDATELINKEDMETRICS = [] { TTHMOD::UPDATELINKEDMETRICS(); };
  GETGLYPHSFORGROUPS_FLAGGED = [](int32_t mask) { TTHMOD::GETGLYPHSFORGROUPS_FLAGGED(static_cast<uint32_t>(mask)); };
  MG_POPULATE = [](bool on) { GROUPS::MG_POPULATE(on); };

  ADDNEWGLYPH = [] { return TTHMOD::ADDNEWGLYPH(); };

  LOADTHISERROR = [](uint16_t) {};
  GENERATEDISPLAYERRORS = [] {};

  REPAINTPANEL = repaintWithChildren(ZELK3::GLOBAL_HPANELMAIN);
  REPAINTMAP = repaintOf(ZELK3::GLOBAL_HCMAPWND);
  REPAINTVAR = repaintOf(ZELK3::GLOBAL_HVAR);
  REPAINTVALIDATE = repaintOf(ZELK3::GLOBAL_HVALIDATE);
  REPAINTLAYERS = repaintOf(ZELK3::GLOBAL_HLAYERS);
  REPAINTKERN = repaintOf(ZELK3::GLOBAL_HKERN);
  SETKERNGLYPH = [](uint16_t) {};
}

void INSTALLVARIATIONSEAMS() {
  GETTUPLE = [](uint16_t g, int32_t master, TTUPLES& tuple) { VARIMOD::GETTUPLE(g, master, tuple); };
  INTERPOLATE_TUPLE = [](TNODES& nodes, uint16_t sel, uint16_t g, const TTUPLES& tuple) {
    INTERPOLATE::INTERPOLATE_TUPLE(nodes, sel, g, tuple);
  };
  INTERPOLATE_COORDSET = [](TNODES& nodes, uint16_t sel, uint16_t g) { INTERPOLATE::INTERPOLATE_COORDSET(nodes, sel, g); };
  INTERPOLATE_COMPOSITECOORDSET = [](TNODES& nodes, uint16_t sel, uint16_t g) {
    INTERPOLATE::INTERPOLATE_COMPOSITECOORDSET(nodes, sel, g);
  };
  SAVE_DELTAS = [](const TNODES& base, const TNODES& nodes, uint16_t master, uint16_t g) {
    INTERPOLATE::SAVE_DELTAS(base, nodes, master, g);
  };
  CHECK_VAR_NODES_COMPATIBLE = [](const TNODES& base, const TNODES& nodes) {
    return int32_t(INTERPOLATE::CHECK_VAR_NODES_COMPATIBLE(base, nodes));
  };
  MATCH_MASTER_COORDSET = [](int32_t from, int32_t to, uint16_t sel) -> uint16_t {
    if (from < 0 || to < 0 || sel == 0) return 0;
    return INTERPOLATE::MATCH_MASTER_COORDSET(uint16_t(from), uint16_t(to), sel);
  };
  RESIZE_VAR_MASTERS = [](TNODES& nodes, uint16_t g) { INTERPOLATE::RESIZE_VAR_MASTERS(nodes, g); };
  VARADDCONTOUR = [](const TNODES& nodes, TNODES& base, uint16_t g) { INTERPOLATE::VARADDCONTOUR(nodes, base, g); };
  VARREMOVECONTOUR = [](const TNODES& nodes, TNODES& base, uint16_t g, uint16_t c) {
    INTERPOLATE::VARREMOVECONTOUR(nodes, base, g, c);
  };
  VARADDPOINT = [](const TNODES& nodes, TNODES& base, uint16_t g, uint16_t p) {
    INTERPOLATE::VARADDPOINT(nodes, base, g, p);
  };
  VARREMOVEPOINT = [](const TNODES& nodes, TNODES& base, uint16_t g, uint16_t p) {
    INTERPOLATE::VARREMOVEPOINT(nodes, base, g, p);
  };
  GET_VAR_POINT_NUM = [](const TNODES& nodes, int32_t k, bool onNode) -> uint16_t {
    if (k < 1 || k > 0xFFFF) return 0;
    return INTERPOLATE::GET_VAR_POINT_NUM(nodes, uint16_t(k), onNode);
  };
  VARMATCHSTRUCTURE = [](const TNODES& edited, TNODES& base, uint16_t g) {
    return INTERPOLATE::VARMATCHSTRUCTURE(edited, base, g);
  };
}

namespace {
// The links hold their defaults from the start of the program.
const bool seamsReady = (RESETSEAMS(), true);
}  // namespace

}  // namespace ZELK3SEAMS
