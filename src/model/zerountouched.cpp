// Clearing large tables without touching the pages never used (the system's page map).
#include "model/zerountouched.h"

#include "model/zeropages.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace zelk {

namespace {

constexpr size_t kPage = 4096;
constexpr uint64_t kPresent = uint64_t(1) << 63, kSwapped = uint64_t(1) << 62;

// The page map of this process, opened once; -1 when it cannot be read.
int pageMap() {
  static const int fd = [] {
    if (sysconf(_SC_PAGESIZE) != long(kPage)) return -1;
    return open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  }();
  return fd;
}

}  // namespace

void zeroUntouchedLazily(void* p, size_t n) {
  auto* b = static_cast<unsigned char*>(p);
  const uintptr_t start = reinterpret_cast<uintptr_t>(b);
  const uintptr_t first = (start + kPage - 1) / kPage * kPage, last = (start + n) / kPage * kPage;
  const int fd = pageMap();
  if (fd < 0 || first >= last) {
    zeroBytesLazily(p, n);
    return;
  }
  const size_t pages = (last - first) / kPage;
  std::vector<uint64_t> entries(pages);
  const size_t want = pages * sizeof(uint64_t);
  const off_t at = off_t(first / kPage * sizeof(uint64_t));
  if (pread(fd, entries.data(), want, at) != ssize_t(want)) {
    zeroBytesLazily(p, n);
    return;
  }
  zeroBytesLazily(b, first - start);
  for (size_t i = 0; i < pages; ++i)
    if (entries[i] & (kPresent | kSwapped)) zeroBytesLazily(reinterpret_cast<void*>(first + i * kPage), kPage);
  zeroBytesLazily(reinterpret_cast<void*>(last), start + n - last);
}

}  // namespace zelk
