// Clearing a large table of zero-initialised or heap memory (not mapped from a file) that a run
// may never have touched: the whole pages the process has neither written nor read (the system's
// page map, /proc/self/pagemap, shows them neither in memory nor swapped out) read as zeros
// already and are left alone, so clearing them costs no page fault. The other pages are cleared
// as zeroBytesLazily clears them; without the page map every page is.
#pragma once

#include <cstddef>
#include <type_traits>

namespace zelk {

void zeroUntouchedLazily(void* p, size_t n);

template <class C>
void zeroFillUntouched(C& c) {
  static_assert(std::is_trivially_copyable_v<typename C::value_type>);
  zeroUntouchedLazily(static_cast<void*>(c.data()), sizeof(typename C::value_type) * c.size());
}

}  // namespace zelk
