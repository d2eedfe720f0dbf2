// The percentages a whole-font pass reports.
#include <gtest/gtest.h>

#include <vector>

#include "model/pascal.h"
#include "model/tthmod_progress.h"

namespace {

// Steps 1..total reported as a pass reports them: each percentage more than two above the last.
std::vector<uint8_t> reported(int64_t total, bool reference) {
  std::vector<uint8_t> seen;
  TTHMOD::PROG = 0;
  int32_t last = 0;
  TTHMOD::PROGRESSPROC = [&](uint8_t p) { seen.push_back(p); };
  for (int64_t done = 1; done <= total; ++done) {
    if (!reference) {
      TTHMOD::PROGRESSSTEP(done, total);
      continue;
    }
    int64_t p = zelk::pround(100.0L * static_cast<long double>(done) / static_cast<long double>(total));
    if (p > 255) p = 255;
    if (p - last > 2) {
      seen.push_back(uint8_t(p));
      last = int32_t(p);
    }
  }
  TTHMOD::PROGRESSPROC = nullptr;
  return seen;
}

// Halves round to even, as everywhere in the program (8 of 16 is 50, 1 of 8 is 12.5 -> 12).
TEST(Progress, PercentagesRoundHalvesToEven) {
  for (int64_t total : {1, 2, 3, 7, 8, 16, 40, 99, 200, 333, 1000, 6253, 65535}) {
    SCOPED_TRACE(total);
    EXPECT_EQ(reported(total, false), reported(total, true));
  }
  EXPECT_EQ(reported(8, false), (std::vector<uint8_t>{12, 25, 38, 50, 62, 75, 88, 100}));
}

}  // namespace
