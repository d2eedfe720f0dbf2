#include "model/tthmod_progress.h"

#include "model/pascal.h"

namespace TTHMOD {

TPROGRESSPROC PROGRESSPROC;
int32_t PROG = 0;

void PROGRESS(uint8_t percent) {
  if (PROGRESSPROC) PROGRESSPROC(percent);
}

namespace {

// 100 * done / total rounded, halves to even; in whole numbers where they cannot overflow (this
// runs once a glyph in every whole-font pass).
int64_t percentOf(int64_t done, int64_t total) {
  constexpr int64_t LIMIT = int64_t(1) << 40;
  if (done >= 0 && done < LIMIT && total < LIMIT) {
    const int64_t q = 100 * done, whole = q / total, rest = q % total;
    return 2 * rest > total || (2 * rest == total && (whole & 1) != 0) ? whole + 1 : whole;
  }
  return zelk::pround(100.0L * static_cast<long double>(done) / static_cast<long double>(total));
}

}  // namespace

void PROGRESSSTEP(int64_t done, int64_t total) {
  if (total <= 0) return;
  int64_t p = percentOf(done, total);
  if (p > 255) p = 255;
  if (p - PROG > 2) {
    PROGRESS(static_cast<uint8_t>(p));
    PROG = static_cast<int32_t>(p);
  }
}

}  // namespace TTHMOD
