// The kept bytes of the work copy.
#include "fontio/tthmod_workbytes.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/unistore.h"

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
  std::vector<uint8_t> bytes;
};
TWork& work() {
  static TWork w;
  return w;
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
  // keeps the buffer's memory for the next font
  if (!UNISTORE::READFILEINTO(path, w.bytes)) {
    w.bytes.clear();
    return false;
  }
  // A file changed while it was read is read again next time.
  TStamp after;
  if (stampOf(path, after) && after == before && off_t(w.bytes.size()) == after.size) {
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
  work().path.clear();
  work().inMemory = false;
  work().bytes.clear();
}

const std::vector<uint8_t>& WORKBYTES() { return work().bytes; }

void RELEASEWORKBYTES(uint64_t offset, uint64_t length) {
  std::vector<uint8_t>& b = work().bytes;
  if (offset > b.size() || length > b.size() - offset) return;
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  const uintptr_t page = uintptr_t(pageSize);
  const uintptr_t from = (uintptr_t(b.data() + offset) + page - 1) & ~(page - 1);
  const uintptr_t to = uintptr_t(b.data() + offset + length) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace TTHMOD
