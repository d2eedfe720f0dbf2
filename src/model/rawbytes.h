// A byte buffer that grows without writing zeros, for memory that is filled right after (a file
// read into it): pages that are never written then cost nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelk {

// An allocator whose vectors grow without writing zeros: the bytes a resize adds hold whatever
// the memory held, for a buffer that is filled next (pages never written then cost nothing).
template <typename T>
struct NoZeroAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = NoZeroAllocator<U>;
  };
  NoZeroAllocator() = default;
  template <typename U>
  NoZeroAllocator(const NoZeroAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
using RawBytes = std::vector<uint8_t, NoZeroAllocator<uint8_t>>;

}  // namespace zelk
