#include "model/tablewrites.h"

namespace TABLEWRITES {

namespace {
TKEEPER keeper = nullptr;
uint32_t written = 0;
}  // namespace

void KEEP(TKEEPER k) {
  keeper = k;
  written = 0;
}

uint32_t TAKE() {
  const uint32_t w = written;
  keeper = nullptr;
  written = 0;
  return w;
}

uint32_t WRITTEN() { return written; }

void WRITING(TTABLE table) {
  const uint32_t bit = 1u << table;
  if (!keeper || (written & bit)) return;
  // noted first, so that a keeper reading the table through its writing routine is not called again
  written |= bit;
  keeper(table);
}

}  // namespace TABLEWRITES
