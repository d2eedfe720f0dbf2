// The kept bytes of the work copy.
#include "fontio/tthmod_workbytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "model/bytes.h"
#include "model/rawbytes.h"
#include "model/seams.h"

namespace TTHMOD {

namespace {

// What identifies a file's contents as read: a file rewritten or replaced differs in one of these.
struct TStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  int64_t changedSec = 0, changedNsec = 0;  // time of the last change
  bool operator==(const TStamp& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && changedSec == o.changedSec &&
           changedNsec == o.changedNsec;
  }
};

bool stampOf(const std::string& path, TStamp& s) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.changedSec = int64_t(st.st_mtim.tv_sec);
  s.changedNsec = int64_t(st.st_mtim.tv_nsec);
  return true;
}

struct TWork {
  std::string path;  // "" when the buffer holds no file
  TStamp stamp;
  bool inMemory = false;  // the bytes are those of the work copy `path`, held in memory alone
  zelk::RawBytes bytes;
  uint64_t fileSize = 0;  // the size of the file read (the bytes may stop at a font's last table)
  int fd = -1;     // the file read, while a part of it is left unread
  TUNREAD unread;  // that part
};
TWork& work() {
  static TWork w;
  return w;
}

void closeFile(TWork& w) {
  if (w.fd >= 0) ::close(w.fd);
  w.fd = -1;
  w.unread = TUNREAD{};
}

// Reads n bytes of fd at offset; false when the file gives fewer.
bool readAt(int fd, uint8_t* into, size_t n, uint64_t offset) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, into + done, n - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

// The whole pages of glyf that may be left unread in a font of n tables whose directory is at b
// (the file len bytes long): none unless glyf lies inside the file after the directory and no
// other table shares its bytes (as the loader's release of glyf asks), nor for a small glyf.
TUNREAD unreadPart(const uint8_t* b, uint16_t n, uint64_t len) {
  constexpr uint64_t PAGE = 4096, LEAST = 64 * PAGE;
  // the last glyf record, which the loader reads when the directory lists glyf more than once
  const uint8_t* rec = nullptr;
  for (uint16_t i = 0; i < n; ++i)
    if (std::memcmp(b + 12 + 16 * size_t(i), "glyf", 4) == 0) rec = b + 12 + 16 * size_t(i);
  if (!rec) return {};
  const uint64_t start = zelk::getBE32(rec + 8), length = zelk::getBE32(rec + 12), end = start + length;
  if (start < 12 + 16 * uint64_t(n) || end > len) return {};
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t* r = b + 12 + 16 * size_t(i);
    if (r == rec) continue;
    const uint64_t a = zelk::getBE32(r + 8), z = a + zelk::getBE32(r + 12);
    if (a < end && start < z) return {};
  }
  // pages of the buffer, which need not start on a page
  const uint64_t at = reinterpret_cast<uintptr_t>(b);
  const uint64_t first = (at + start + PAGE - 1) & ~(PAGE - 1), last = (at + end) & ~(PAGE - 1);
  if (last < first + LEAST) return {};
  return {start, length, first - at, last - at};
}

// Reads the file at path into the buffer, which keeps its memory from font to font; for a font
// file, glyf's whole pages are left unread (zeros) and the file stays open for them.
bool readFile(TWork& w, const std::string& path) {
  closeFile(w);
  w.bytes.clear();
  const int fd = zelk::openRegularFile(path);  // no FIFO, device or folder
  if (fd < 0) return false;
  struct Close {
    int fd;
    ~Close() {
      if (fd >= 0) ::close(fd);
    }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) return false;
  // no font can be larger than its 32-bit offsets reach: such a file is refused unread
  if (uint64_t(st.st_size) > zelk::MAXREADSIZE) {
    errno = EFBIG;
    return false;
  }
  // The offset table and the directory first: a single font needs no byte past its last table.
  std::vector<uint8_t> head(std::min<size_t>(size_t(st.st_size), 12));
  if (!readAt(fd, head.data(), head.size(), 0)) return false;
  const uint32_t version = head.size() == 12 ? zelk::getBE32(head.data()) : 0;
  const uint16_t n = head.size() == 12 ? zelk::getBE16(head.data() + 4) : 0;
  uint64_t len = uint64_t(st.st_size);
  const uint64_t dirEnd = 12 + 16 * uint64_t(n);
  const bool font = version == 0x00010000u || version == 0x74727565u || version == 0x4F54544Fu;  // "true", "OTTO"
  if (font && dirEnd <= len) {
    head.resize(size_t(dirEnd));
    if (!readAt(fd, head.data() + 12, size_t(dirEnd - 12), 12)) return false;
    uint64_t end = dirEnd;
    for (uint16_t i = 0; i < n; ++i) {
      const uint8_t* r = head.data() + 12 + 16 * size_t(i);
      end = std::max<uint64_t>(end, uint64_t(zelk::getBE32(r + 8)) + zelk::getBE32(r + 12));
    }
    len = std::min(len, end);
  }
  w.fileSize = uint64_t(st.st_size);
  w.bytes.resize(size_t(len));  // not zeroed: each byte is read below, or left unread and zeroed
  uint8_t* const b = w.bytes.data();
  uint64_t done = std::min<uint64_t>(len, head.size());
  if (done > 0) std::memcpy(b, head.data(), size_t(done));
  bool ok = true;
  TUNREAD unread;
  if (version == 0x00010000u || version == 0x74727565u) {  // TrueType outlines, "true"
    const uint64_t dir = std::min<uint64_t>(len, dirEnd);
    ok = readAt(fd, b + done, size_t(dir - done), done);
    done = dir;
    if (ok && dir == dirEnd) unread = unreadPart(b, n, len);
  }
  if (unread.to > unread.from) {
    ok = ok && readAt(fd, b + done, size_t(unread.from - done), done) &&
         readAt(fd, b + unread.to, size_t(len - unread.to), unread.to);
    // memory the buffer held before may hold anything: the unread pages read as zeros
    if (ok) ::madvise(b + unread.from, size_t(unread.to - unread.from), MADV_DONTNEED);
  } else {
    ok = ok && readAt(fd, b + done, size_t(len - done), done);
  }
  if (!ok) {
    w.bytes.clear();
    return false;
  }
  if (unread.to > unread.from) {
    w.fd = fd;
    w.unread = unread;
    closer.fd = -1;
  }
  return true;
}

}  // namespace

bool READWORKBYTES(const std::string& path, bool fresh) {
  TWork& w = work();
  if (!fresh && w.inMemory && !path.empty() && w.path == path) return true;
  TStamp before;
  if (path.empty() || !stampOf(path, before)) {
    FORGETWORKBYTES();
    return false;
  }
  if (!fresh && w.path == path && w.stamp == before) return true;
  w.path.clear();
  w.inMemory = false;
  if (!readFile(w, path)) return false;
  // A file changed while it was read is read again next time.
  TStamp after;
  if (stampOf(path, after) && after == before && off_t(w.fileSize) == after.size) {
    w.path = path;
    w.stamp = after;
  }
  return true;
}

bool COPYWORKBYTES(const std::string& source, const std::string& copy) {
  if (!READWORKBYTES(source, true)) return false;
  TWork& w = work();
  w.path = copy;
  w.inMemory = true;
  return true;
}

void FORGETWORKBYTES() {
  closeFile(work());
  work().path.clear();
  work().inMemory = false;
  work().bytes.clear();
}

std::span<const uint8_t> WORKBYTES() { return work().bytes; }

TUNREAD WORKBYTESUNREAD() { return work().unread; }

bool READWORKFILE(uint64_t offset, uint8_t* into, size_t n) {
  const TWork& w = work();
  return w.fd >= 0 && readAt(w.fd, into, n, offset);
}

bool FILLWORKBYTES() {
  TWork& w = work();
  const TUNREAD u = w.unread;
  if (u.to <= u.from) return true;
  const bool ok = readAt(w.fd, w.bytes.data() + u.from, size_t(u.to - u.from), u.from);
  closeFile(w);
  return ok;
}

void CLOSEWORKFILE() { closeFile(work()); }

void RELEASEWORKBYTES(uint64_t offset, uint64_t length) {
  zelk::RawBytes& b = work().bytes;
  if (offset > b.size() || length > b.size() - offset) return;
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  const uintptr_t page = uintptr_t(pageSize);
  const uintptr_t from = (uintptr_t(b.data() + offset) + page - 1) & ~(page - 1);
  const uintptr_t to = uintptr_t(b.data() + offset + length) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace TTHMOD
