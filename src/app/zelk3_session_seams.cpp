/*
 * Holds the callable links through which the editing session reaches variation masters, colour
 * pictures, linked metrics, validation and window repaints, so that the session calls a
 * std::function instead of the subsystem. RESETSEAMS runs once during static initialisation and
 * gives the links their defaults: some do nothing, others already forward to the font engine or
 * update a window. INSTALLVARIATIONSEAMS then replaces the variation links with forwards to
 * INTERPOLATE and VARIMOD. It must run after the reset, because a later RESETSEAMS puts the
 * variation defaults back. The background picture's state is kept beside the links as plain
 * variables and is cleared by the same reset.
 */
#include "app/zelk3_session_seams.h"

#include "model/nodesunit_core.h"  // before Qt headers: Qt defines "slots" as a macro

#include <QWidget>

#include "app/zelk3_globals.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/thpanelmain.h"
#include "fontio/ui/dlg_save.h"
#include "fontio/tthmod_newfont.h"
#include "model/groups_linked.h"
#include "model/hooklist.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/unistore.h"
#include "variation/interpolate.h"
#include "variation/interpolate_walk.h"
#include "variation/interpolate_masters.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_metricsat.h"
#include "variation/varimod_model.h"

namespace ZELK3SEAMS {

// The links are constructed empty, and calling an empty std::function throws
// std::bad_function_call. They become callable when the constant at the end of the file runs
// RESETSEAMS. That constant must stay below these definitions, because initialisation within a
// file follows their order. Static initialisers of other files have no guaranteed order against it
// and must not call a link.
std::function<bool(uint16_t)> GLYPHHASMASTER;
std::function<int32_t(const TNODES&, const TNODES&)> CHECK_VAR_NODES_COMPATIBLE;
std::function<void(const TNODES&, const TNODES&, uint16_t, uint16_t)> SAVE_DELTAS;
std::function<uint16_t(int32_t, int32_t, uint16_t)> MATCH_MASTER_COORDSET;
std::function<void(uint16_t, int32_t, TTUPLES&)> GETTUPLE;
std::function<void(TNODES&, uint16_t, uint16_t, const TTUPLES&)> INTERPOLATE_TUPLE;
std::function<void(TNODES&, uint16_t, uint16_t)> INTERPOLATE_COORDSET;
std::function<void(TNODES&, uint16_t, uint16_t)> INTERPOLATE_COMPOSITECOORDSET;
std::function<void(TNODES&, uint16_t, const TTUPLES&)> METRICSAT;
std::function<void(TNODES&, uint16_t)> RESIZE_VAR_MASTERS;
std::function<void(uint16_t)> CLEAR_VAR_MASTERS;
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

// Plain state, read directly instead of through a link. The status line treats the picture as
// selected only when BACKLAYER is 1, LOADED is set and BACKSELECT is nonzero.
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

// The default that stands in for a link until its unit installs its own.
template <class Sig, class F>
void placeholder(std::function<Sig>& hook, const char* name, F f) {
  // The listed name is built from the string given at the call, so GETTUPLE is entered as
  // "ZELK3SEAMS::GETTUPLE". Renaming a link means changing its string as well, since the compiler
  // does not compare the two.
  hook = HOOKLIST::PLACEHOLDER(hook, std::string("ZELK3SEAMS::") + name, std::move(f));
}

// Captures a reference to the global window pointer, not its present value, so the closure also
// sees a window created or cleared after the reset. The argument must be a QWidget* variable that
// outlives the closure; a temporary pointer would leave the reference dangling.
std::function<void()> repaintOf(QWidget* const& w) {
  return [&w] {
    // update() only schedules a paint event, so several calls before the event loop runs merge
    // into one repaint.
    if (w) w->update();
  };
}

// The map window's list of glyphs (its controls show nothing of the font's glyphs).
std::function<void()> repaintList(QWidget* const& w) {
  return [&w] {
    if (!w) return;
    // Only a direct child named hclist counts. A window without one is repainted whole, so a
    // change still shows.
    if (auto* list = w->findChild<QWidget*>(QStringLiteral("hclist"), Qt::FindDirectChildrenOnly)) list->update();
    else w->update();
  };
}

// The edit panel's canvas and rulers (its scroll bars and the corners between them show nothing
// of the glyph, and are painted when they change).
std::function<void()> repaintPaintBoxes(QWidget* const& w) {
  return [&w] {
    if (!w) return;
    bool found = false;
    // findChildren searches all levels below the panel, and the cast then picks the paint boxes by
    // class, whatever their object names are.
    for (QWidget* c : w->findChildren<QWidget*>())
      if (dynamic_cast<PANELMAIN::TPaintBox*>(c)) {
        c->update();
        found = true;
      }
    // With no paint box below it, the panel itself is updated, so an existing window gets a
    // repaint either way.
    if (!found) w->update();
  };
}

}  // namespace

void RESETSEAMS() {
  // HASMASTERSEAM is looked up at each call, so a codec seam installed after this reset still
  // takes effect. While it is empty, the glyph counts as having no masters.
  GLYPHHASMASTER = [](uint16_t g) { return TTHMOD::HASMASTERSEAM ? TTHMOD::HASMASTERSEAM(g) : false; };
  placeholder(CHECK_VAR_NODES_COMPATIBLE, "CHECK_VAR_NODES_COMPATIBLE", [](const TNODES&, const TNODES&) { return 0; });
  placeholder(SAVE_DELTAS, "SAVE_DELTAS", [](const TNODES&, const TNODES&, uint16_t, uint16_t) {});
  placeholder(MATCH_MASTER_COORDSET, "MATCH_MASTER_COORDSET", [](int32_t, int32_t, uint16_t) -> uint16_t { return 0; });
  // The tuple is an output, so even the default writes it; otherwise the caller would go on with
  // whatever it held before.
  placeholder(GETTUPLE, "GETTUPLE", [](uint16_t, int32_t, TTUPLES& t) { t.fill(0); });
  placeholder(INTERPOLATE_TUPLE, "INTERPOLATE_TUPLE", [](TNODES&, uint16_t, uint16_t, const TTUPLES&) {});
  placeholder(INTERPOLATE_COORDSET, "INTERPOLATE_COORDSET", [](TNODES&, uint16_t, uint16_t) {});
  placeholder(INTERPOLATE_COMPOSITECOORDSET, "INTERPOLATE_COMPOSITECOORDSET", [](TNODES&, uint16_t, uint16_t) {});
  placeholder(METRICSAT, "METRICSAT", [](TNODES&, uint16_t, const TTUPLES&) {});
  placeholder(RESIZE_VAR_MASTERS, "RESIZE_VAR_MASTERS", [](TNODES&, uint16_t) {});
  placeholder(CLEAR_VAR_MASTERS, "CLEAR_VAR_MASTERS", [](uint16_t) {});
  placeholder(VARADDCONTOUR, "VARADDCONTOUR", [](const TNODES& nodes, TNODES& base, uint16_t) { base = nodes; });
  placeholder(VARREMOVECONTOUR, "VARREMOVECONTOUR", [](const TNODES& nodes, TNODES& base, uint16_t, uint16_t) { base = nodes; });
  placeholder(VARADDPOINT, "VARADDPOINT", [](const TNODES& nodes, TNODES& base, uint16_t, uint16_t) { base = nodes; });
  placeholder(VARREMOVEPOINT, "VARREMOVEPOINT", [](const TNODES& nodes, TNODES& base, uint16_t, uint16_t) { base = nodes; });
  placeholder(GET_VAR_POINT_NUM, "GET_VAR_POINT_NUM", [](const TNODES&, int32_t, bool) -> uint16_t { return 0; });
  placeholder(VARMATCHSTRUCTURE, "VARMATCHSTRUCTURE", [](const TNODES&, TNODES&, uint16_t) { return false; });
  placeholder(SETPREVIEWTUPLE, "SETPREVIEWTUPLE", [](const TTUPLES&, bool) {});

  placeholder(GETCOLOURINFO, "GETCOLOURINFO", [](uint16_t, TNODES&) {});
  placeholder(ISCOLOURGLYPH, "ISCOLOURGLYPH", [](uint16_t) { return false; });
  placeholder(SBIXNUMSTRIKES, "SBIXNUMSTRIKES", [] { return 0; });
  placeholder(SBIXGLYPHSTRIKES, "SBIXGLYPHSTRIKES", [](uint16_t) { return 0; });
  placeholder(SBIXGRAPHICTYPE, "SBIXGRAPHICTYPE", [](uint16_t, int32_t) -> uint32_t { return 0; });
  // A fresh record also brings THRESHOLD back to 128. With LOADED false, DOBACKREFRESH returns
  // before it calls a picture link.
  BACKBMP = TBACKIMAGE{};
  BACKLAYER = BACKSELECT = BACKMOVE = 0;
  placeholder(LOAD_BACKIMAGESBIX, "LOAD_BACKIMAGESBIX", [](uint16_t, int32_t, bool) { return false; });
  placeholder(SIZE_IMAGESBIX, "SIZE_IMAGESBIX", [](double) {});
  placeholder(LOAD_BACKIMAGESVG, "LOAD_BACKIMAGESVG", [](uint16_t, double) { return false; });
  placeholder(SIZE_IMAGESVG, "SIZE_IMAGESVG", [](bool) {});
  placeholder(UPDATEOFFSET_IMAGESBIX, "UPDATEOFFSET_IMAGESBIX", [](uint16_t) {});
  placeholder(SIZE_IMAGE, "SIZE_IMAGE", [](double, int32_t, int32_t) {});
  placeholder(BACKTHRESHOLD, "BACKTHRESHOLD", [](int32_t) { return false; });

  UPDATEGROUPMETRICS = [](TNODES& nodes, uint16_t g, bool recalc) { TTHMOD::UPDATEGROUPMETRICS(nodes, g, recalc); };
  UPDATELINKEDMETRICS = [] { TTHMOD::UPDATELINKEDMETRICS(); };
  // The link carries a signed mask and the engine takes an unsigned one. The cast keeps the bits,
  // so -1 arrives as 0xFFFFFFFF, with every flag set.
  GETGLYPHSFORGROUPS_FLAGGED = [](int32_t mask) { TTHMOD::GETGLYPHSFORGROUPS_FLAGGED(static_cast<uint32_t>(mask)); };
  MG_POPULATE = [](bool on) { GROUPS::MG_POPULATE(on); };

  ADDNEWGLYPH = [] { return TTHMOD::ADDNEWGLYPH(); };

  placeholder(LOADTHISERROR, "LOADTHISERROR", [](uint16_t) {});
  placeholder(GENERATEDISPLAYERRORS, "GENERATEDISPLAYERRORS", [] {});

  // Only references to the window pointers are bound here. The windows need not exist yet, because
  // each closure tests its pointer when it is called.
  REPAINTPANEL = repaintPaintBoxes(ZELK3::GLOBAL_HPANELMAIN);
  REPAINTMAP = repaintList(ZELK3::GLOBAL_HCMAPWND);
  REPAINTVAR = repaintOf(ZELK3::GLOBAL_HVAR);
  REPAINTVALIDATE = repaintOf(ZELK3::GLOBAL_HVALIDATE);
  REPAINTLAYERS = repaintOf(ZELK3::GLOBAL_HLAYERS);
  REPAINTKERN = repaintOf(ZELK3::GLOBAL_HKERN);
  placeholder(SETKERNGLYPH, "SETKERNGLYPH", [](uint16_t) {});
}

// The lambdas adapt the links' signatures to the subsystem: they range-check and narrow numbers,
// and supply the session's shared outlines where a link has no parameter for them. GLYPHHASMASTER
// and SETPREVIEWTUPLE are not set here and keep what they had.
void INSTALLVARIATIONSEAMS() {
  GETTUPLE = [](uint16_t g, int32_t master, TTUPLES& tuple) { VARIMOD::GETTUPLE(g, master, tuple); };
  INTERPOLATE_TUPLE = [](TNODES& nodes, uint16_t sel, uint16_t g, const TTUPLES& tuple) {
    INTERPOLATE::INTERPOLATE_TUPLE(nodes, sel, g, tuple);
  };
  // a master's unlisted points are inferred from the default outline, as opened
  INTERPOLATE_COORDSET = [](TNODES& nodes, uint16_t sel, uint16_t g) {
    // The address is passed, so the call uses what DEFAULTNODES holds at that moment, not what it
    // held at installation.
    INTERPOLATE::INTERPOLATE_COORDSET(nodes, sel, g, &NODESUNIT::DEFAULTNODES);
  };
  INTERPOLATE_COMPOSITECOORDSET = [](TNODES& nodes, uint16_t sel, uint16_t g) {
    INTERPOLATE::INTERPOLATE_COMPOSITECOORDSET(nodes, sel, g);
  };
  METRICSAT = [](TNODES& nodes, uint16_t g, const TTUPLES& tuple) {
    const VARIMOD::TMETRICSAT at = VARIMOD::METRICSAT(g, tuple);
    // Only the two metrics are written; the points and bounds of nodes stay as they are.
    nodes.OriginX = zelk::wrap16(at.origin);
    nodes.AdvanceX = zelk::wrap16(at.advance);
  };
  SAVE_DELTAS = [](const TNODES& base, const TNODES& nodes, uint16_t master, uint16_t g) {
    // Passes the same default outline as INTERPOLATE_COORDSET, which keeps storing and applying a
    // master on one reference.
    INTERPOLATE::SAVE_DELTAS(base, nodes, master, g, &NODESUNIT::DEFAULTNODES);
  };
  CHECK_VAR_NODES_COMPATIBLE = [](const TNODES& base, const TNODES& nodes) {
    return int32_t(INTERPOLATE::CHECK_VAR_NODES_COMPATIBLE(base, nodes));
  };
  MATCH_MASTER_COORDSET = [](int32_t from, int32_t to, uint16_t sel) -> uint16_t {
    // Tested before the casts, because a from of -1 would turn into glyph 65535 as a uint16_t.
    // Master 0 is the default outline already and needs no search.
    if (from < 0 || to < 0 || sel == 0) return 0;
    return INTERPOLATE::MATCH_MASTER_COORDSET(uint16_t(from), uint16_t(to), sel);
  };
  RESIZE_VAR_MASTERS = [](TNODES& nodes, uint16_t g) { INTERPOLATE::RESIZE_VAR_MASTERS(nodes, g); };
  // The link carries only a glyph number, so the session's NODES is handed over as the outline
  // whatever g is.
  CLEAR_VAR_MASTERS = [](uint16_t g) { INTERPOLATE::CLEAR_VAR_MASTERS(NODESUNIT::NODES, g); };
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
    // Tested while k is still 32 bits wide: 65537 would narrow to 1 and pass for a real node.
    if (k < 1 || k > 0xFFFF) return 0;
    return INTERPOLATE::GET_VAR_POINT_NUM(nodes, uint16_t(k), onNode);
  };
  VARMATCHSTRUCTURE = [](const TNODES& edited, TNODES& base, uint16_t g) {
    return INTERPOLATE::VARMATCHSTRUCTURE(edited, base, g);
  };
  // the glyph report's master and point counts
  ZELKMAIN::GLYPHVARCOUNTS = [](uint16_t g, int32_t& masters, int32_t& points) {
    // A glyph beyond the end of the variation table reports 0 for both counts, so an empty table
    // gives zeros for every glyph.
    const bool held = g < VARIMOD::GLYPHVAR().size();
    masters = held ? VARIMOD::GLYPHVAR()[g].MasterCount : 0;
    points = held ? VARIMOD::GLYPHVAR()[g].VarPoints : 0;
  };
  // the named instances the save dialog of glyph data files offers
  DLG_SAVE::INSTANCECOUNT = [] { return int32_t(VARIMOD::VAR_NUM_INSTANCES); };
  DLG_SAVE::INSTANCENAME = [](int32_t k) {
    // Instances are numbered from 1 and k indexes the records directly. With three instances, 3 is
    // the last valid number, while 0 and 4 give an empty name.
    if (k < 1 || k > VARIMOD::VAR_NUM_INSTANCES) return std::string();
    return VARIMOD::GETNAMESTRING(VARIMOD::VAR_INSTANCE_RECORDS[size_t(k)].subfamilyNameIDHost());
  };
}

namespace {
// The links hold their defaults from the start of the program.
const bool seamsReady = (RESETSEAMS(), true);
}  // namespace

}  // namespace ZELK3SEAMS
