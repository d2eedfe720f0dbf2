// The order an action runs its glyphs in (ZELK3::ACTIONORDER): every composite before its
// components, each time the first listed glyph that may come next; glyphs whose components refer
// to each other keep their place at the end.
#include <algorithm>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "app/test_session_support.h"
#include "app/zelk3_batch.h"
#include "fontio/tthmod_loadfont.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"

namespace {

using namespace sessiontest;

// The order worked out the plain way: all the glyphs that may come next in a queue by place.
std::vector<int32_t> slowOrder(const std::vector<int32_t>& glyphs) {
  const size_t n = glyphs.size();
  std::vector<std::vector<size_t>> after(n);
  std::vector<size_t> before(n, 0);
  for (size_t i = 0; i < n; ++i) {
    for (const NODESUNIT::TCOMP& comp : TTHMOD::GLYPHCOMPONENTS(glyphs[i] - 1)) {
      const auto at = std::find(glyphs.begin(), glyphs.end(), int32_t(comp.glyph()) + 1);
      if (at == glyphs.end() || size_t(at - glyphs.begin()) == i) continue;
      after[i].push_back(size_t(at - glyphs.begin()));
      ++before[size_t(at - glyphs.begin())];
    }
  }
  std::priority_queue<size_t, std::vector<size_t>, std::greater<>> ready;
  for (size_t i = 0; i < n; ++i)
    if (before[i] == 0) ready.push(i);
  std::vector<int32_t> order;
  std::vector<bool> placed(n, false);
  while (!ready.empty()) {
    const size_t i = ready.top();
    ready.pop();
    order.push_back(glyphs[i]);
    placed[i] = true;
    for (const size_t j : after[i])
      if (--before[j] == 0) ready.push(j);
  }
  for (size_t i = 0; i < n; ++i)
    if (!placed[i]) order.push_back(glyphs[i]);
  return order;
}

class ActionOrder : public ::testing::Test {
 protected:
  void SetUp() override { resetSession(); }
  void TearDown() override { resetSession(); }
};

TEST_F(ActionOrder, CompositesFirstThenByPlace) {
  for (const char* font : {"DejaVuSans.ttf", "quad-tricky.ttf"}) {
    SCOPED_TRACE(font);
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0));
    const int32_t count = TTHMOD::NUMGLYPHS;
    std::vector<int32_t> all;
    for (int32_t n = 1; n <= count; ++n) all.push_back(n);
    std::vector<int32_t> reversed(all.rbegin(), all.rend());
    std::vector<int32_t> shuffled = all;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    // a part of the font, listed twice over, and numbers that are no glyph
    std::vector<int32_t> twice(all.begin(), all.begin() + std::min<int32_t>(count, 900));
    twice.insert(twice.end(), all.begin() + count / 2, all.end());
    twice.insert(twice.end(), {0, -4, count + 1, 70000});
    // a range in the middle: components before and after it are left out
    const std::vector<int32_t> part(all.begin() + count / 4, all.begin() + count / 2);
    const std::vector<std::pair<const char*, std::vector<int32_t>>> cases = {
        {"in order", all}, {"a part", part}, {"reversed", reversed}, {"shuffled", shuffled},
        {"twice", twice},  {"one", {count}}, {"none", {}}};
    for (const auto& [name, glyphs] : cases) {
      SCOPED_TRACE(name);
      EXPECT_EQ(ZELK3::ACTIONORDER(glyphs), slowOrder(glyphs));
    }
  }
}

}  // namespace
