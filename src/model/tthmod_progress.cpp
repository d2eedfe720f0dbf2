#include "model/tthmod_progress.h"

#include "model/pascal.h"

namespace TTHMOD {

TPROGRESSPROC PROGRESSPROC;
int32_t PROG = 0;

void PROGRESS(uint8_t percent) {
  if (PROGRESSPROC) PROGRESSPROC(percent);
}

void PROGRESSSTEP(int64_t done, int64_t total) {
  if (total <= 0) return;
  int64_t p = zelk::pround(100.0L * static_cast<long double>(done) / static_cast<long double>(total));
  if (p > 255) p = 255;
  if (p - PROG > 2) {
    PROGRESS(static_cast<uint8_t>(p));
    PROG = static_cast<int32_t>(p);
  }
}

}  // namespace TTHMOD
