// Bezier approximation: takes a chain of cubic segments (node, control, control, node, ...) and
// replaces runs of consecutive segments by single cubics that stay within a given deviation.
// The first and last nodes stay where they are. One chain is held between resets.
#pragma once

#include <cstdint>

namespace BAFIT {

struct BA_ITEM {
  int32_t x = 0;
  int32_t y = 0;
  int32_t kind = 0;  // 0 an on-curve node, 1 a control point
};

// Empties the chain.
void BA_Reset();
// Appends one item to the chain.
void BA_Add(int32_t x, int32_t y, int32_t kind);
// Replaces the chain by a simplified one: every merged run of segments is one cubic whose
// sampled deviation from the run, both ways, is at most min(maxerror, limit) font units. A
// chain that is not of the node, control, control, node form is left as it is. Returns 0 when
// the chain was simplified, 1 when it was left alone.
int32_t BA_Simplify(int32_t maxerror, int32_t limit);
// Fills the next item of the chain (restart 1 starts from the first); the result is non-zero
// while more items follow.
int32_t BA_Get(int32_t restart, BA_ITEM& item);

}  // namespace BAFIT
