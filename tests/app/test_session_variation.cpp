// The editing session's links to the variation subsystem.
#include <gtest/gtest.h>

#include "app/zelk3_session_seams.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_model.h"

namespace {

// Takes one hand-built master through the session's seams: its tuple is read, its deltas applied
// and new ones stored. RESETSEAMS must then cut the link to the model.
TEST(SessionVariationSeams, ReachTheMastersOfTheModel) {
  using namespace VARIMOD;
  CLEAR_VARS();
  VAR_NUM_AXIS_RECORDS = 1;
  VAR_GLYPHCOUNT = 1;
  auto& r = GLYPHVAR()[0];
  r.MasterCount = 1;
  r.CoordSetData = {{0, CS_EMBEDDEDPEAK}};
  Ttuples peak{};
  peak[0] = SWAPWORDSN(FDOT_ONE);
  r.MasterTuples = {{peak}};
  r.MasterDeltas = {{{0, 0}, {30, 0}, {0, 0}, {0, 0}}};  // an empty glyph: its advance moves

  ZELK3SEAMS::INSTALLVARIATIONSEAMS();
  TTHMOD::TTUPLES t{};
  ZELK3SEAMS::GETTUPLE(0, 0, t);
  EXPECT_EQ(SWAPWORDSN(t[0]), FDOT_ONE);
  auto base = NODESUNIT::newNodes();
  base->AdvanceX = 100;
  auto nodes = std::make_unique<NODESUNIT::TNODES>(*base);
  ZELK3SEAMS::INTERPOLATE_COORDSET(*nodes, 1, 0);
  EXPECT_EQ(nodes->AdvanceX, 130);
  nodes->AdvanceX = 140;
  ZELK3SEAMS::SAVE_DELTAS(*base, *nodes, 1, 0);
  // With a base advance of 100, the edited 140 is stored as 40, replacing the earlier 30.
  EXPECT_EQ(r.MasterDeltas[0][1].dx, 40);

  ZELK3SEAMS::RESETSEAMS();
  // t still holds the peak, so a zero proves that the reset seam overwrites it.
  ZELK3SEAMS::GETTUPLE(0, 0, t);
  EXPECT_EQ(t[0], 0);
  CLEAR_VARS();
}

}  // namespace
