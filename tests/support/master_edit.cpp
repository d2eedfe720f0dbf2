/*
 * Stores a change to one master of a variable glyph as deltas, and lists a font's glyph variations
 * as text through a fontTools script. The edit works on a copy, so the store step receives the
 * interpolated outline, the edited one and the outline as first opened.
 */
#include "support/master_edit.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/tthmod_codec.h"
#include "support/scripted.h"
#include "variation/interpolate.h"
#include "variation/varimod_coords.h"

namespace zelktest {

void editAtMaster(int g, uint16_t m, const std::function<void(NODESUNIT::TNODES&)>& edit) {
  VARIMOD::Ttuples peak{};
  // Masters count from 1 here, but GETTUPLE takes a 0-based index: master 1 asks for tuple 0.
  VARIMOD::GETTUPLE(uint16_t(g), m - 1, peak);
  auto base = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp{};
  TTHMOD::OPENGLYPH(*base, temp, g, false);
  // Copied before base goes through the interpolation, so it keeps the outline as opened.
  auto reference = std::make_unique<NODESUNIT::TNODES>(*base);
  INTERPOLATE::INTERPOLATE_TUPLE(*base, m, uint16_t(g), peak);
  auto edited = std::make_unique<NODESUNIT::TNODES>(*base);
  INTERPOLATE::INTERPOLATE_COORDSET(*edited, m, uint16_t(g));
  edit(*edited);
  EXPECT_TRUE(INTERPOLATE::SAVE_DELTAS(*base, *edited, m, uint16_t(g), reference.get()))
      << "glyph " << g << " at master " << m;
}

std::string decodedGvar(const std::filesystem::path& font) {
  std::string out;
  // Sorting by glyph name gives the lines a stable order, so two fonts' results can be compared as
  // strings.
  EXPECT_EQ(runCommand("/usr/bin/python3 -c " +
                           shellQuote("import sys\nfrom fontTools.ttLib import TTFont\n"
                                      "f = TTFont(sys.argv[1])\n"
                                      "for n, v in sorted(f['gvar'].variations.items()):\n"
                                      "    print(n, [(t.axes, t.coordinates) for t in v])") +
                           " " + shellQuote(font.string()),
                       &out),
            0)
      << out;
  return out;
}

}  // namespace zelktest
