// The glyph store: memory buffer, overflow file, cursor, lazy offsets and in-place resizing.
#include "model/unistore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/mman.h>
#include <sys/types.h>

#include "model/bytes.h"
#include "model/seams.h"
#include "model/zerountouched.h"

namespace UNISTORE {

uint64_t STATTHIS = 0;
uint64_t STATLENGTH = 0;
uint64_t STATTOP = 0;
uint64_t STOREFLAG = 0;

namespace {

// A FILE* closed when it goes out of scope.
struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void ioFailure(const std::string& what, const std::filesystem::path& p) {
  throw std::runtime_error("glyph store: cannot " + what + " " + p.string());
}

// Opens an existing file for update, or creates it.
FilePtr openForUpdate(const std::filesystem::path& p) {
  FilePtr f(std::fopen(p.c_str(), "r+b"));
  if (!f) f.reset(std::fopen(p.c_str(), "w+b"));
  if (!f) ioFailure("open", p);
  return f;
}

bool seekTo(std::FILE* f, uint64_t off) { return fseeko(f, static_cast<off_t>(off), SEEK_SET) == 0; }

// Reads up to n bytes; the bytes the file does not have read as zero. Returns the bytes read.
uint64_t readOrZero(std::FILE* f, uint8_t* dst, uint64_t n) {
  uint64_t got = f ? std::fread(dst, 1, n, f) : 0;
  if (got < n) std::memset(dst + got, 0, n - got);
  return got;
}

void writeAll(std::FILE* f, const uint8_t* src, uint64_t n, const std::filesystem::path& p) {
  if (n && std::fwrite(src, 1, n, f) != n) ioFailure("write", p);
}

// Entry tags become part of a file name: only letters and digits are kept.
std::string safeTag(const std::string& tag) {
  std::string out;
  for (char c : tag)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
  return out;
}

// The overflow file in the private temporary folder; no path at all when that folder could not be
// made, so that no work file lands in the current folder (every use of the file then fails).
std::filesystem::path overflowIn(const std::string& name) {
  const std::filesystem::path& dir = zelk::privateTempDir();
  return dir.empty() ? std::filesystem::path() : dir / name;
}

std::unique_ptr<TStore>& storeSlot() {
  static std::unique_ptr<TStore> s;
  return s;
}

}  // namespace

// ---- file helpers ------------------------------------------------------------------------

bool FILECOPY(const std::filesystem::path& source, const std::filesystem::path& destination) {
  FilePtr in(std::fopen(source.c_str(), "rb"));
  if (!in) return false;
  FilePtr out(std::fopen(destination.c_str(), "wb"));
  if (!out) return false;
  // Copied in runs of 64 blocks: a font of many megabytes then takes few system calls.
  constexpr size_t RUN = 64 * BLOCKSIZE;
  std::vector<uint8_t> block(RUN);
  for (;;) {
    size_t got = std::fread(block.data(), 1, RUN, in.get());
    if (got && std::fwrite(block.data(), 1, got, out.get()) != got) return false;
    if (got < RUN) break;
  }
  if (std::ferror(in.get())) return false;
  return std::fflush(out.get()) == 0;
}

void adviseHugePages(void* p, size_t n) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t HUGEPAGE = uintptr_t(2) << 20;  // the huge page size of x86-64
  const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + HUGEPAGE - 1) & ~(HUGEPAGE - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) & ~(HUGEPAGE - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // advice only
#else
  (void)p;
  (void)n;
#endif
}

void reserveLarge(std::vector<uint8_t>& v, size_t n) {
  if (v.capacity() >= n) return;
  v.reserve(n);
  adviseHugePages(v.data() + v.size(), v.capacity() - v.size());
}

bool READFILEINTO(const std::filesystem::path& path, std::vector<uint8_t>& into) {
  into.clear();
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f || fseeko(f.get(), 0, SEEK_END) != 0) return false;
  const off_t len = ftello(f.get());
  if (len < 0 || fseeko(f.get(), 0, SEEK_SET) != 0) return false;
  reserveLarge(into, static_cast<size_t>(len));
  into.resize(static_cast<size_t>(len));
  if (len > 0 && std::fread(into.data(), 1, into.size(), f.get()) != into.size()) {
    into.clear();
    return false;
  }
  return true;
}

bool FCOPYALL(std::FILE* destination, std::FILE* source) {
  uint8_t block[BLOCKSIZE];
  for (;;) {
    size_t got = std::fread(block, 1, BLOCKSIZE, source);
    if (got && std::fwrite(block, 1, got, destination) != got) return false;
    if (got < BLOCKSIZE) break;
  }
  return !std::ferror(source);
}

uint32_t FWRITE(std::FILE* f, uint32_t n) {
  uint8_t block[BLOCKSIZE] = {};
  uint32_t done = 0;
  while (done < n) {
    uint32_t k = std::min<uint32_t>(BLOCKSIZE, n - done);
    size_t w = std::fwrite(block, 1, k, f);
    done += static_cast<uint32_t>(w);
    if (w < k) break;
  }
  return done;
}

uint32_t USWRITEFILEPT(std::FILE* f, const void* address, uint32_t n) {
  return static_cast<uint32_t>(std::fwrite(address, 1, n, f));
}

uint32_t USREADFILEPT(std::FILE* f, void* address, uint32_t n) {
  return static_cast<uint32_t>(std::fread(address, 1, n, f));
}

// ---- TStore ------------------------------------------------------------------------------

TStore::TStore(uint32_t boundary)
    : boundary_(boundary), offsets_(MAXENTRIES + 1), lengths_(MAXENTRIES + 1) {
  overflowPath_ = overflowIn("unis.tmp");
}

TStore::~TStore() { closeOverflow(); }

void TStore::FreeBuffer::operator()(uint8_t* p) const { std::free(p); }

void TStore::ensureBuffer() {
  if (buffer_) return;
  // calloc hands out zeroed pages that take no memory until the store writes to them.
  auto* p = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(boundary_) + 10, 1));
  if (!p) throw std::bad_alloc();
  adviseHugePages(p, static_cast<size_t>(boundary_) + 10);
  buffer_.reset(p);
  dirty_ = 0;
}

std::FILE* TStore::overflowFile(bool create) {
  if (overflow_.file) return overflow_.file;
  std::FILE* f = std::fopen(overflowPath_.c_str(), "r+b");
  if (!f && create) f = std::fopen(overflowPath_.c_str(), "w+b");
  if (!f) {
    if (create) ioFailure("open", overflowPath_);
    return nullptr;
  }
  std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  overflow_ = Overflow{f, 0, false, false};
  return f;
}

void TStore::closeOverflow() const {
  if (overflow_.file) std::fclose(overflow_.file);
  overflow_ = Overflow{};
}

const std::filesystem::path& TStore::overflowPath() const {
  if (overflow_.file) std::fflush(overflow_.file);
  return overflowPath_;
}

uint8_t* TStore::clear(const std::string& tag) {
  closeOverflow();
  overflowPath_ = overflowIn("unis" + safeTag(tag) + ".tmp");
  if (!overflowPath_.empty()) {
    std::error_code ec;
    std::filesystem::remove(overflowPath_, ec);
    FilePtr f(std::fopen(overflowPath_.c_str(), "w+b"));
    if (!f) ioFailure("create", overflowPath_);
  }
  ensureBuffer();
  // Only the part the store has written to can hold anything but zeros.
  std::memset(buffer_.get(), 0, static_cast<size_t>(std::min<uint64_t>(dirty_, uint64_t(boundary_) + 10)));
  dirty_ = 0;
  zelk::zeroFillUntouched(offsets_);
  zelk::zeroFillUntouched(lengths_);
  count_ = 0;
  lastKnown_ = 1;
  selected_ = 1;
  newOpen_ = 0;
  cursor_ = entryStart_ = end_ = 0;
  gapAt_ = gapLen_ = 0;
  bookmark_[1] = bookmark_[2] = 0;
  overflowUsed_ = 0;
  return buffer_.get();
}

bool TStore::getOffsets(uint16_t n) {
  for (uint32_t k = std::max<uint16_t>(lastKnown_, 1); k + 1 <= n; ++k)
    offsets_[k + 1] = offsets_[k] + lengths_[k];
  lastKnown_ = n;
  return true;
}

uint64_t TStore::digestOf(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

std::string_view TStore::entryView(uint16_t i, std::string& scratch) {
  if (i < 1 || i > MAXENTRIES || lengths_[i] == 0) return {};
  ensureBuffer();
  if (i > lastKnown_) getOffsets(i);
  const uint64_t p = offsets_[i], n = lengths_[i], b = boundary_;
  auto view = [](const uint8_t* at, uint64_t len) {
    return std::string_view(reinterpret_cast<const char*>(at), static_cast<size_t>(len));
  };
  if (p + n <= b && (gapLen_ == 0 || p + n <= gapAt_)) return view(buffer_.get() + p, n);
  if (p + n <= b && p >= gapAt_) return view(buffer_.get() + p + gapLen_, n);
  scratch.assign(static_cast<size_t>(n), '\0');
  auto* dst = reinterpret_cast<uint8_t*>(scratch.data());
  if (p + n <= b) {
    copyOut(p, dst, n);  // in memory, across the gap
  } else if (p < b) {
    std::memcpy(dst, buffer_.get() + p, b - p);
    fileRead(0, dst + (b - p), n - (b - p));
  } else {
    fileRead(p - b, dst, n);
  }
  return scratch;
}

uint64_t TStore::entryDigest(uint16_t i) {
  std::string scratch;
  const std::string_view bytes = entryView(i, scratch);
  return bytes.empty() ? 0 : digestOf(bytes);
}

void TStore::select(uint16_t i) {
  if (i > lastKnown_) getOffsets(i);
  selected_ = i;
  cursor_ = entryStart_ = offsets_[i];
  STATTHIS = entryStart_;
  STATLENGTH = lengths_[i];
  STATTOP = boundary_;
}

uint32_t TStore::length() const { return lengths_[selected_]; }

void TStore::fileRead(uint64_t off, uint8_t* dst, uint64_t n) {
  std::FILE* f = overflowFile(false);
  Overflow& o = overflow_;
  // A read after a write, or from elsewhere than the stream stands, positions the stream first.
  if (f && (o.writing || !o.known || o.pos != off) && !seekTo(f, off)) f = nullptr;
  const uint64_t got = readOrZero(f, dst, n);
  // A short read leaves the stream at its end: the next access seeks again.
  o.known = f && got == n;
  o.pos = off + got;
  o.writing = false;
}

void TStore::fileWrite(uint64_t off, const uint8_t* src, uint64_t n) {
  std::FILE* f = overflowFile(true);
  Overflow& o = overflow_;
  if ((!o.writing || !o.known || o.pos != off) && !seekTo(f, off)) {
    o.known = false;
    ioFailure("seek in", overflowPath_);
  }
  o.known = false;  // unknown until the write has gone through
  writeAll(f, src, n, overflowPath_);
  o = Overflow{f, off + n, true, true};
  overflowUsed_ = 1;
}

bool TStore::read(void* buffer, uint32_t n) {
  ensureBuffer();
  if (n == 0) { STOREFLAG = cursor_ < boundary_ ? 1 : 3; return true; }
  auto* dst = static_cast<uint8_t*>(buffer);
  const uint64_t p = cursor_, b = boundary_;
  if (gapLen_ && p + n <= end_) {
    copyOut(p, dst, n);
    STOREFLAG = 1;
    cursor_ += n;
    return true;
  }
  closeGap();
  if (p + n <= b) {
    std::memcpy(dst, buffer_.get() + p, n);
    STOREFLAG = 1;
  } else if (p < b) {
    const uint64_t inMem = b - p;
    std::memcpy(dst, buffer_.get() + p, inMem);
    fileRead(0, dst + inMem, n - inMem);
    STOREFLAG = 2;
  } else {
    fileRead(p - b, dst, n);
    STOREFLAG = 3;
  }
  cursor_ += n;
  return true;
}

bool TStore::write(const void* buffer, uint32_t n) {
  ensureBuffer();
  if (n == 0) return true;
  const auto* src = static_cast<const uint8_t*>(buffer);
  const uint64_t p = cursor_, b = boundary_;
  if (gapLen_ && p + n <= end_) {
    copyIn(p, src, n);
    cursor_ += n;
    return true;
  }
  closeGap();
  if (p + n <= b) {
    std::memcpy(buffer_.get() + p, src, n);
    dirty_ = std::max(dirty_, p + n);
  } else if (p < b) {
    const uint64_t inMem = b - p;
    std::memcpy(buffer_.get() + p, src, inMem);
    dirty_ = std::max(dirty_, b);
    fileWrite(0, src + inMem, n - inMem);
  } else {
    fileWrite(p - b, src, n);
  }
  cursor_ += n;
  return true;
}

uint64_t TStore::forward(uint32_t n) { return cursor_ += n; }
uint64_t TStore::setToStart() { return cursor_ = entryStart_; }

bool TStore::setBookmark(int k) {
  if (k == 1 || k == 2) bookmark_[k] = cursor_;
  return true;
}

uint64_t TStore::setToBookmark(int k) {
  if (k == 1 || k == 2) cursor_ = bookmark_[k];
  return cursor_;
}

bool TStore::startNew() {
  if (newOpen_) endNew();
  if (count_ >= MAXENTRIES) return false;  // the entry table is full
  count_ += 1;
  selected_ = count_;
  cursor_ = entryStart_ = end_;
  if (lastKnown_ + 1 == count_ || (count_ == 1)) {
    offsets_[count_] = static_cast<uint32_t>(end_);
    lastKnown_ = count_;
  }
  newOpen_ = 1;
  return true;
}

bool TStore::endNew() {
  newOpen_ = 0;
  end_ = cursor_;
  lengths_[count_] = static_cast<uint32_t>(cursor_ - entryStart_);
  return true;
}

void TStore::moveGap(uint64_t at) {
  uint8_t* m = buffer_.get();
  if (gapLen_ && at > gapAt_) std::memmove(m + gapAt_, m + gapAt_ + gapLen_, at - gapAt_);
  if (gapLen_ && at < gapAt_) std::memmove(m + at + gapLen_, m + at, gapAt_ - at);
  gapAt_ = at;
}

void TStore::closeGap() {
  if (gapLen_ == 0) return;
  moveGap(end_);
  gapAt_ = gapLen_ = 0;
}

void TStore::copyOut(uint64_t p, uint8_t* dst, uint64_t n) const {
  const uint8_t* m = buffer_.get();
  const uint64_t before = p < gapAt_ ? std::min(n, gapAt_ - p) : 0;
  if (before) std::memcpy(dst, m + p, before);
  if (n > before) std::memcpy(dst + before, m + p + before + gapLen_, n - before);
}

void TStore::copyIn(uint64_t p, const uint8_t* src, uint64_t n) {
  uint8_t* m = buffer_.get();
  const uint64_t before = p < gapAt_ ? std::min(n, gapAt_ - p) : 0;
  if (before) std::memcpy(m + p, src, before);
  if (n > before) std::memcpy(m + p + before + gapLen_, src + before, n - before);
}

bool TStore::resize(uint32_t newLength) {
  if (selected_ == 0) return false;
  ensureBuffer();
  const uint64_t s = entryStart_;
  const uint64_t l = lengths_[selected_], n = newLength, e = end_, b = boundary_;
  if (n == l) return true;
  const int64_t d = static_cast<int64_t>(n) - static_cast<int64_t>(l);
  if (e <= b && static_cast<int64_t>(e) + d <= static_cast<int64_t>(b)) {
    // Everything stays in memory: the gap moves to the entry's end and takes up the change,
    // widened first when the entry grows by more than the gap holds.
    moveGap(s + l);
    if (d > 0 && gapLen_ < static_cast<uint64_t>(d)) {
      constexpr uint64_t SPARE = uint64_t(1) << 20;  // room for the growth of the entries after
      const uint64_t wide = std::min<uint64_t>(static_cast<uint64_t>(d) + SPARE, b - e);
      uint8_t* m = buffer_.get();
      std::memmove(m + s + l + wide, m + s + l + gapLen_, e - (s + l));
      gapLen_ = wide;
      dirty_ = std::max<uint64_t>(dirty_, e + wide);
    }
    gapAt_ = s + n;
    gapLen_ = static_cast<uint64_t>(static_cast<int64_t>(gapLen_) - d);
  } else {
    closeGap();
    resizeAcross(s, l, n, e);
  }
  lastKnown_ = selected_;
  end_ = static_cast<uint64_t>(static_cast<int64_t>(end_) + d);
  lengths_[selected_] = newLength;
  return true;
}

// The four cases where the moved data meets the overflow file. The old overflow file is copied
// to a scratch file first and the overflow file is rewritten from that copy.
bool TStore::resizeAcross(uint64_t s, uint64_t l, uint64_t n, uint64_t e) {
  (void)e;
  const uint64_t b = boundary_;
  closeOverflow();  // the overflow file is copied and rewritten by name below
  dirty_ = b + 10;
  const std::filesystem::path scratchPath = overflowPath_.string() + ".tmp";
  std::error_code ec;
  std::filesystem::remove(scratchPath, ec);
  if (!std::filesystem::exists(overflowPath_)) { FilePtr f = openForUpdate(overflowPath_); }
  if (!FILECOPY(overflowPath_, scratchPath)) ioFailure("copy", overflowPath_);
  struct ScratchRemover {
    const std::filesystem::path& p;
    ~ScratchRemover() { std::error_code ec2; std::filesystem::remove(p, ec2); }
  } remover{scratchPath};

  FilePtr src(std::fopen(scratchPath.c_str(), "rb"));
  if (!src) ioFailure("open", scratchPath);
  uint8_t* mem = buffer_.get();
  const bool growing = n > l;

  if (s + l <= b && s + n <= b) {
    // a. The entry lies in memory before and after.
    const uint64_t r1 = b - s - l, r2 = b - s - n;
    FilePtr dst = openForUpdate(overflowPath_);
    if (growing) {
      const uint64_t spill = r1 - r2;  // the end of the memory tail goes to the file's start
      writeAll(dst.get(), mem + s + l + r2, spill, overflowPath_);
      std::memmove(mem + s + n, mem + s + l, r2);
      if (!FCOPYALL(dst.get(), src.get())) ioFailure("write", overflowPath_);
    } else {
      std::memmove(mem + s + n, mem + s + l, r1);
      readOrZero(src.get(), mem + s + n + r1, r2 - r1);
      if (!FCOPYALL(dst.get(), src.get())) ioFailure("write", overflowPath_);
    }
    cursor_ = s;
  } else if (s + l <= b && b < s + n) {
    // b. The entry grows across the boundary.
    FilePtr dst(std::fopen(overflowPath_.c_str(), "w+b"));
    if (!dst) ioFailure("open", overflowPath_);
    if (FWRITE(dst.get(), static_cast<uint32_t>(s + n - b)) != s + n - b) ioFailure("write", overflowPath_);
    writeAll(dst.get(), mem + s + l, b - s - l, overflowPath_);
    if (!FCOPYALL(dst.get(), src.get())) ioFailure("write", overflowPath_);
    cursor_ = s;
  } else if (s + n <= b && b < s + l) {
    // c. The entry shrinks back below the boundary.
    FilePtr dst = openForUpdate(overflowPath_);
    if (!seekTo(src.get(), s + l - b)) ioFailure("seek in", scratchPath);
    readOrZero(src.get(), mem + s + n, b - s - n);
    if (!FCOPYALL(dst.get(), src.get())) ioFailure("write", overflowPath_);
    cursor_ = s;
  } else {
    // d. The entry starts beyond the boundary or stays across it.
    FilePtr dst(std::fopen(overflowPath_.c_str(), "w+b"));
    if (!dst) ioFailure("open", overflowPath_);
    const uint64_t keep = s + std::min(l, n) - b;
    std::vector<uint8_t> block(BLOCKSIZE);
    for (uint64_t done = 0; done < keep;) {
      uint64_t k = std::min<uint64_t>(BLOCKSIZE, keep - done);
      readOrZero(src.get(), block.data(), k);
      writeAll(dst.get(), block.data(), k, overflowPath_);
      done += k;
    }
    if (growing && FWRITE(dst.get(), static_cast<uint32_t>(n - l)) != n - l) ioFailure("write", overflowPath_);
    if (!seekTo(src.get(), s + l - b)) ioFailure("seek in", scratchPath);
    if (!FCOPYALL(dst.get(), src.get())) ioFailure("write", overflowPath_);
  }
  overflowUsed_ = 1;
  return true;
}

int32_t TStore::remove(uint16_t first, uint16_t last) {
  if (first < 1 || last < first || last > count_) return 0;
  for (int32_t k = 0; k <= last - first; ++k) {
    select(first);
    resize(0);
    for (uint32_t j = first; j < MAXENTRIES; ++j) lengths_[j] = lengths_[j + 1];
    lengths_[MAXENTRIES] = 0;
    count_ -= 1;
  }
  lastKnown_ = static_cast<uint16_t>(std::max(1, first - 1));
  return 0;
}

void TStore::setEnd(uint16_t i) {
  if (i > count_) return;
  closeGap();
  if (i > lastKnown_) getOffsets(i);
  count_ = i;
  end_ = static_cast<uint64_t>(offsets_[i]) + lengths_[i];
  for (uint32_t k = static_cast<uint32_t>(i) + 1; k <= MAXENTRIES; ++k) offsets_[k] = lengths_[k] = 0;
  lastKnown_ = 1;
}

uint64_t TStore::getMemory(uint32_t& capacity) const {
  capacity = boundary_ + 10;
  return end_;
}

uint32_t TStore::readFile(std::FILE* f, uint32_t n) {
  uint8_t block[BLOCKSIZE];
  uint32_t done = 0;
  while (done < n) {
    uint32_t k = std::min<uint32_t>(BLOCKSIZE, n - done);
    size_t got = std::fread(block, 1, k, f);
    if (got) write(block, static_cast<uint32_t>(got));
    done += static_cast<uint32_t>(got);
    if (got < k) break;
  }
  return done;
}

uint32_t TStore::writeFile(std::FILE* f, uint32_t n) {
  uint8_t block[BLOCKSIZE];
  uint32_t done = 0;
  while (done < n) {
    uint32_t k = std::min<uint32_t>(BLOCKSIZE, n - done);
    read(block, k);
    size_t w = std::fwrite(block, 1, k, f);
    done += static_cast<uint32_t>(w);
    if (w < k) break;
  }
  return done;
}

// ---- the program's store -------------------------------------------------------------------

TStore& STORE() {
  auto& s = storeSlot();
  if (!s) s = std::make_unique<TStore>(BOUNDARY);
  return *s;
}

void USSETBOUNDARY(uint32_t boundary) {
  storeSlot() = std::make_unique<TStore>(boundary ? boundary : BOUNDARY);
}

uint8_t* USCLEAR(const std::string& tag) { return STORE().clear(tag); }
void USSELECT(uint16_t i) { STORE().select(i); }
bool GETOFFSETS(uint16_t n) { return STORE().getOffsets(n); }
uint32_t USLENGTH() { return STORE().length(); }
bool USREAD(void* buffer, uint32_t n) { return STORE().read(buffer, n); }
bool USWRITE(const void* buffer, uint32_t n) { return STORE().write(buffer, n); }
uint64_t USFORWARD(uint32_t n) { return STORE().forward(n); }
uint64_t USSETTOSTART() { return STORE().setToStart(); }
bool USSETBMARK(int k) { return STORE().setBookmark(k); }
uint64_t USSETTOBMARK(int k) { return STORE().setToBookmark(k); }
bool USSTARTNEW() { return STORE().startNew(); }
bool USENDNEW() { return STORE().endNew(); }
bool USRESIZE(uint32_t n) { return STORE().resize(n); }
int32_t USREMOVE(uint16_t first, uint16_t last) { return STORE().remove(first, last); }
void USSETEND(uint16_t i) { STORE().setEnd(i); }
uint64_t USGETMEMORY(uint32_t& capacity) { return STORE().getMemory(capacity); }
uint32_t USREADFILE(std::FILE* f, uint32_t n) { return STORE().readFile(f, n); }
uint32_t USWRITEFILE(std::FILE* f, uint32_t n) { return STORE().writeFile(f, n); }

}  // namespace UNISTORE
