// Storage for the font-wide stores of 65,536 records that a font mostly leaves empty: memory from
// calloc (for large blocks fresh pages the system hands out already zeroed and maps only when
// written), records whose empty form is all zero bytes left unwritten, and clearing that writes
// only the parts that hold something. An empty store then costs neither time nor memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace zelk {

// True when n bytes from p are all zero.
inline bool allZero(const void* p, size_t n) {
  // the first byte zero and every other byte equal to the one before it: the C library's memcmp
  // goes through a record of hundreds of kilobytes many bytes at a step
  const auto* b = static_cast<const unsigned char*>(p);
  return n == 0 || (b[0] == 0 && std::memcmp(b, b + 1, n - 1) == 0);
}

// Zeroes n bytes from p, skipping the 4 KB blocks that are zero already: reading a page never
// written costs no memory, writing it does.
inline void zeroBytesLazily(void* p, size_t n) {
  constexpr size_t kBlock = 4096;
  auto* b = static_cast<unsigned char*>(p);
  for (size_t k = 0; k < n; k += kBlock) {
    const size_t len = n - k < kBlock ? n - k : kBlock;
    if (!allZero(b + k, len)) std::memset(b + k, 0, len);
  }
}

// An allocator for records whose default (empty) state is all zero bytes (plain fields and
// std::vector; not std::string, whose empty form points into itself). Blocks come from calloc, and every part of a block that holds no record is
// kept zero: a record is destroyed by its destructor and then zeroed. Making an empty record
// therefore writes nothing, nor reads anything: a list of 65,536 empty records costs no memory
// until records are filled. A list that is never destroyed (held by a pointer for the whole run)
// is not visited at exit either.
template <class T>
struct ZeroPageAllocator {
  using value_type = T;
  ZeroPageAllocator() = default;
  template <class U>
  ZeroPageAllocator(const ZeroPageAllocator<U>&) {}

  T* allocate(size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { std::free(p); }

  // An empty record is the zero bytes already in place.
  template <class U>
  void construct(U*) {}
  template <class U, class... A>
  void construct(U* p, A&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
  }
  template <class U>
  void destroy(U* p) {
    p->~U();
    std::memset(static_cast<void*>(p), 0, sizeof(U));
  }

  template <class U>
  bool operator==(const ZeroPageAllocator<U>&) const { return true; }
};

// A fixed number of plain values, all zero at first, from calloc: pages of it never written take
// neither memory nor time, and freeing it does not visit them (unlike a std::vector, whose
// destruction goes through every element).
template <class T>
class ZeroedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  explicit ZeroedArray(size_t n) : p_(static_cast<T*>(std::calloc(n == 0 ? 1 : n, sizeof(T)))), n_(n) {
    if (p_ == nullptr) throw std::bad_alloc();
  }
  ~ZeroedArray() { std::free(p_); }
  ZeroedArray(const ZeroedArray&) = delete;
  ZeroedArray& operator=(const ZeroedArray&) = delete;

  T& operator[](size_t i) { return p_[i]; }
  const T& operator[](size_t i) const { return p_[i]; }
  T* data() { return p_; }
  const T* data() const { return p_; }
  size_t size() const { return n_; }
  using value_type = T;

 private:
  T* p_;
  size_t n_;
};

}  // namespace zelk
