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

bool seekTo(std::FILE* f, uint64_t off) { return fseeko(f, static_cast<off_t>(off), SEEK_SET) == 0; }

// Reads up to n bytes; the bytes the file does not have read as zero. Returns the bytes read.
uint64_t readOrZero(std::FILE* f, uint8_t* dst, uint64_t n) {
  uint64_t got = f ? std::fread(dst, 1, n, f) : 0;
  if (got < n) std::memset(dst + got, 0, n - got);
  return got;
}

// The block size of moves across the boundary: large runs of the overflow file in few calls.
constexpr uint64_t MOVEBLOCK = uint64_t(1) << 20;
// Spare room a widened gap is given beyond the growth that asked for it.
constexpr uint64_t SPARE = uint64_t(1) << 20;
// The most bytes of writes to the overflow file gathered before they go to the file.
constexpr uint64_t PENDINGMAX = uint64_t(1) << 20;
// The bytes a short read of the overflow file reads, kept for the reads after it.
constexpr uint64_t READBLOCK = uint64_t(1) << 16;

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
    : boundary_(boundary), offsets_(MAXENTRIES + 1), lengths_(MAXENTRIES + 1), fromEnd_(MAXENTRIES + 1) {
  overflowPath_ = overflowIn("unis.tmp");
}

TStore::~TStore() {
  try {
    flushPending();
  } catch (...) {
  }
  closeOverflow();
}

void TStore::FreeBuffer::operator()(uint8_t* p) const { std::free(p); }

void TStore::ensureBuffer() {
  if (buffer_) return;
  // calloc hands out zeroed pages that take no memory until the store writes to them.
  auto* p = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(boundary_) + 10, 1));
  if (!p) throw std::bad_alloc();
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

const std::filesystem::path& TStore::overflowPath() {
  if (buffer_) closeGap();
  flushPending();
  if (overflow_.file && std::fflush(overflow_.file) != 0) ioFailure("write", overflowPath_);
  return overflowPath_;
}

void TStore::keepChanges() {
  changes_ = TCHANGES{};
  changes_.kept = true;
}

TStore::TCHANGES TStore::takeChanges() {
  TCHANGES out = std::move(changes_);
  changes_ = TCHANGES{};
  return out;
}

void TStore::touch(uint16_t i) {
  if (!changes_.kept || changes_.reshaped || i < 1 || i > MAXENTRIES || changes_.before.count(i)) return;
  std::string scratch;
  const std::string_view bytes = entryView(i, scratch);
  changes_.before.emplace(i, std::string(bytes));
}

uint8_t* TStore::clear(const std::string& tag) {
  changes_.reshaped = true;
  pending_.clear();
  readBlock_.clear();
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
  topKnown_ = MAXENTRIES + 1;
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

uint64_t TStore::startOf(uint16_t i) {
  if (i <= lastKnown_) return offsets_[i];
  // an entry of a closed store nearer its end: counted back from the end, the entries after it
  // added up once (an entry still being appended has no end yet)
  if (!newOpen_ && i <= count_ && (i >= topKnown_ || count_ - i < i - lastKnown_)) {
    if (i < topKnown_) {
      uint64_t bytes = topKnown_ <= count_ ? fromEnd_[topKnown_] : 0;
      for (uint32_t k = std::min<uint32_t>(topKnown_, count_ + 1u) - 1; k >= i; --k) {
        bytes += lengths_[k];
        fromEnd_[k] = static_cast<uint32_t>(bytes);
      }
      topKnown_ = i;
    }
    return end_ - fromEnd_[i];
  }
  getOffsets(i);
  return offsets_[i];
}

uint64_t TStore::digestOf(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

std::string_view TStore::entryView(uint16_t i, std::string& scratch) {
  if (i < 1 || i > MAXENTRIES || lengths_[i] == 0) return {};
  ensureBuffer();
  const uint64_t p = startOf(i), n = lengths_[i], b = boundary_;
  // in memory in one piece: before the gap, or after it and still below the boundary
  const uint64_t x = p < gapAt_ ? p : p + gapLen_;
  if ((p + n <= gapAt_ || p >= gapAt_) && x + n <= b)
    return std::string_view(reinterpret_cast<const char*>(buffer_.get() + x), static_cast<size_t>(n));
  scratch.assign(static_cast<size_t>(n), '\0');
  readAt(p, reinterpret_cast<uint8_t*>(scratch.data()), n);
  return scratch;
}

uint64_t TStore::entryDigest(uint16_t i) {
  std::string scratch;
  const std::string_view bytes = entryView(i, scratch);
  return bytes.empty() ? 0 : digestOf(bytes);
}

void TStore::select(uint16_t i) {
  const uint64_t start = startOf(i);
  selected_ = i;
  cursor_ = entryStart_ = start;
  STATTHIS = entryStart_;
  STATLENGTH = lengths_[i];
  STATTOP = boundary_;
}

uint32_t TStore::length() const { return lengths_[selected_]; }

void TStore::fileRead(uint64_t off, uint8_t* dst, uint64_t n) {
  if (!readBlock_.empty() && off >= readAt_ && off + n <= readAt_ + readBlock_.size()) {
    std::memcpy(dst, readBlock_.data() + (off - readAt_), static_cast<size_t>(n));
    return;
  }
  flushPending();
  if (n >= READBLOCK) return streamRead(off, dst, n);
  readBlock_.resize(READBLOCK);
  streamRead(off, readBlock_.data(), READBLOCK);
  readAt_ = off;
  std::memcpy(dst, readBlock_.data(), static_cast<size_t>(n));
}

void TStore::streamRead(uint64_t off, uint8_t* dst, uint64_t n) {
  std::FILE* f = overflowFile(false);
  Overflow& o = overflow_;
  // A read after a write, or from elsewhere than the stream stands, positions the stream first.
  if (f && (o.writing || !o.known || o.pos != off) && !seekTo(f, off)) f = nullptr;
  const uint64_t got = readOrZero(f, dst, n);
  if (f && got < n && std::ferror(f)) {
    o.known = false;
    ioFailure("read", overflowPath_);
  }
  // A short read leaves the stream at its end: the next access seeks again.
  o.known = f && got == n;
  o.pos = off + got;
  o.writing = false;
}

void TStore::fileWrite(uint64_t off, const uint8_t* src, uint64_t n) {
  readBlock_.clear();
  if (pending_.empty() || off < pendingAt_ || off > pendingAt_ + pending_.size() || off + n - pendingAt_ > PENDINGMAX) {
    flushPending();
    pendingAt_ = off;
  }
  overflowWritten_ += n;
  if (n > PENDINGMAX) return streamWrite(off, src, n);
  const size_t at = static_cast<size_t>(off - pendingAt_);
  if (at + n > pending_.size()) pending_.resize(at + static_cast<size_t>(n));
  std::memcpy(pending_.data() + at, src, static_cast<size_t>(n));
}

void TStore::flushPending() {
  if (pending_.empty()) return;
  try {
    streamWrite(pendingAt_, pending_.data(), pending_.size());
  } catch (...) {
    pending_.clear();
    throw;
  }
  pending_.clear();
}

void TStore::streamWrite(uint64_t off, const uint8_t* src, uint64_t n) {
  std::FILE* f = overflowFile(true);
  Overflow& o = overflow_;
  if ((!o.writing || !o.known || o.pos != off) && !seekTo(f, off)) {
    o.known = false;
    ioFailure("seek in", overflowPath_);
  }
  o.known = false;  // unknown until the write has gone through
  writeAll(f, src, n, overflowPath_);
  o = Overflow{f, off + n, true, true};
}

bool TStore::read(void* buffer, uint32_t n) {
  ensureBuffer();
  const uint64_t p = cursor_, b = boundary_;
  if (n == 0) { STOREFLAG = p < b ? 1 : 3; return true; }
  readAt(p, static_cast<uint8_t*>(buffer), n);
  STOREFLAG = p + n <= b ? 1 : p < b ? 2 : 3;
  cursor_ += n;
  return true;
}

bool TStore::write(const void* buffer, uint32_t n) {
  ensureBuffer();
  if (n == 0) return true;
  touch(selected_);
  writeAt(cursor_, static_cast<const uint8_t*>(buffer), n);
  if (cursor_ + n > boundary_) overflowUsed_ = 1;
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
  touch(uint16_t(count_ + 1));
  count_ += 1;
  topKnown_ = MAXENTRIES + 1;  // the end moves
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
  topKnown_ = MAXENTRIES + 1;
  return true;
}

void TStore::placeRead(uint64_t x, uint8_t* dst, uint64_t n) {
  const uint64_t b = boundary_;
  const uint64_t inMemory = x < b ? std::min(n, b - x) : 0;
  if (inMemory) std::memcpy(dst, buffer_.get() + x, inMemory);
  if (n > inMemory) fileRead(x + inMemory - b, dst + inMemory, n - inMemory);
}

void TStore::placeWrite(uint64_t x, const uint8_t* src, uint64_t n) {
  const uint64_t b = boundary_;
  const uint64_t inMemory = x < b ? std::min(n, b - x) : 0;
  if (inMemory) {
    std::memcpy(buffer_.get() + x, src, inMemory);
    dirty_ = std::max(dirty_, x + inMemory);
  }
  if (n > inMemory) fileWrite(x + inMemory - b, src + inMemory, n - inMemory);
}

void TStore::placeMove(uint64_t from, uint64_t to, uint64_t n) {
  if (n == 0 || from == to) return;
  const uint64_t b = boundary_;
  if (from + n <= b && to + n <= b) {
    std::memmove(buffer_.get() + to, buffer_.get() + from, n);
    dirty_ = std::max(dirty_, to + n);
    return;
  }
  // Block by block through moveBlock_: from the far end when moving up, so that no block is
  // overwritten before it is read.
  if (moveBlock_.empty()) moveBlock_.resize(MOVEBLOCK);
  uint8_t* block = moveBlock_.data();
  for (uint64_t done = 0; done < n;) {
    const uint64_t k = std::min(n - done, MOVEBLOCK);
    const uint64_t at = to > from ? n - done - k : done;
    placeRead(from + at, block, k);
    placeWrite(to + at, block, k);
    done += k;
  }
}

void TStore::readAt(uint64_t p, uint8_t* dst, uint64_t n) {
  const uint64_t before = p < gapAt_ ? std::min(n, gapAt_ - p) : 0;
  if (before) placeRead(p, dst, before);
  if (n > before) placeRead(p + before + gapLen_, dst + before, n - before);
}

void TStore::writeAt(uint64_t p, const uint8_t* src, uint64_t n) {
  const uint64_t before = p < gapAt_ ? std::min(n, gapAt_ - p) : 0;
  if (before) placeWrite(p, src, before);
  if (n > before) placeWrite(p + before + gapLen_, src + before, n - before);
}

void TStore::moveGap(uint64_t at) {
  if (gapLen_ && at > gapAt_) placeMove(gapAt_ + gapLen_, gapAt_, at - gapAt_);
  if (gapLen_ && at < gapAt_) placeMove(at, at + gapLen_, gapAt_ - at);
  gapAt_ = at;
}

void TStore::widenGap(uint64_t at, uint64_t need) {
  moveGap(at);
  const uint64_t e = end_, b = boundary_, tail = e - at;
  // A store that stays in memory keeps its gap there; one that reaches beyond the boundary gets
  // room in proportion to what follows, so that the bytes after the gap move few times in all.
  const uint64_t wide = e + need <= b ? std::min(need + SPARE, b - e) : need + std::max(SPARE, tail / 4);
  placeMove(at + gapLen_, at + wide, tail);
  gapLen_ = wide;
}

void TStore::closeGap() {
  if (gapLen_ == 0) return;
  moveGap(end_);
  gapAt_ = gapLen_ = 0;
}

bool TStore::resize(uint32_t newLength, bool keep) {
  if (selected_ == 0) return false;
  ensureBuffer();
  const uint64_t s = entryStart_;
  const uint64_t l = lengths_[selected_], n = newLength, e = end_, b = boundary_;
  if (n == l) return true;
  touch(selected_);
  if (selected_ == count_ && !newOpen_ && gapLen_ > 0 && gapAt_ <= s && e + gapLen_ + std::max(n, l) - l <= b) {
    // The last entry, after the gap, in memory: it ends where the store does, so it takes up the
    // change itself and the gap stays where it is.
    end_ = e + n - l;
    lengths_[selected_] = newLength;
    topKnown_ = std::max<uint32_t>(topKnown_, selected_ + 1u);
    return true;
  }
  // The gap moves to the entry's end and takes up the change, widened first when the entry grows
  // by more than the gap holds.
  const bool widens = n > l && gapLen_ < n - l;
  // A gap that lay after the entry, in memory, then goes before it, the entry's bytes moving to
  // its far end: resizing entries one after another towards the start of the store moves each
  // entry's own bytes once, not those of the entry resized before.
  const bool before = l > 0 && gapLen_ > 0 && gapAt_ >= s + l && e + gapLen_ <= b && (!widens || e + (n - l) <= b);
  // Bytes not kept need not move: a gap at the entry's start passes over them, when the store
  // stays in memory (nothing after can then fail half way and leave the entry unread).
  if (!keep && gapLen_ > 0 && gapAt_ == s && e + gapLen_ <= b && (!widens || e + (n - l) <= b)) gapAt_ = s + l;
  if (widens) widenGap(s + l, n - l);
  else moveGap(s + l);
  if (before) {
    const uint64_t gap = gapLen_ + l - n;
    if (keep) placeMove(s, s + gap, std::min(l, n));
    gapAt_ = s;
    gapLen_ = gap;
  } else {
    gapAt_ = s + n;
    gapLen_ = gapLen_ + l - n;
  }
  if (keep && n > l && s + n > b) {
    // grown bytes beyond the boundary read as zero (an entry resized for a rewrite is written
    // in full next: its bytes are not written twice)
    static const uint8_t zeros[BLOCKSIZE] = {};
    for (uint64_t x = std::max(s + l, b); x < s + n;) {
      const uint64_t k = std::min<uint64_t>(BLOCKSIZE, s + n - x);
      placeWrite(x, zeros, k);
      x += k;
    }
  }
  if (e > b || e + n - l > b) {
    // the store reaches the overflow file; the cursor goes back to the entry's start unless the
    // entry lies beyond the boundary before and after
    overflowUsed_ = 1;
    if (s + l <= b || s + n <= b) cursor_ = s;
  }
  // the starts of the entries after it move: offsets_ knows those up to the entry at most (it
  // may know fewer, the entry's start having come from fromEnd_), fromEnd_ those after it
  lastKnown_ = std::min(lastKnown_, selected_);
  topKnown_ = std::max<uint32_t>(topKnown_, selected_ + 1u);
  end_ = e + n - l;
  lengths_[selected_] = newLength;
  return true;
}

int32_t TStore::remove(uint16_t first, uint16_t last) {
  if (first < 1 || last < first || last > count_) return 0;
  changes_.reshaped = true;
  // the entries are emptied in turn (each starts where the one before started), then the lengths
  // after them move down once
  for (uint32_t i = first; i <= last; ++i) {
    select(static_cast<uint16_t>(i));
    resize(0);
  }
  const uint32_t k = uint32_t(last) - first + 1;
  for (uint32_t j = first; j + k <= MAXENTRIES; ++j) lengths_[j] = lengths_[j + k];
  for (uint32_t j = MAXENTRIES - k + 1; j <= MAXENTRIES; ++j) lengths_[j] = 0;
  count_ = static_cast<uint16_t>(count_ - k);
  // the first removed place stays selected, the status values those of the last entry removed
  selected_ = first;
  // the starts known before the run stay known, no more of them: an entry resized before the
  // removal has left those after it to be counted again
  lastKnown_ = static_cast<uint16_t>(std::min<int>(lastKnown_, std::max(1, first - 1)));
  topKnown_ = MAXENTRIES + 1;
  return 0;
}

void TStore::setEnd(uint16_t i) {
  if (i > count_) return;
  if (i < count_) changes_.reshaped = true;
  const uint64_t start = startOf(i);
  count_ = i;
  end_ = start + lengths_[i];
  // what lay after the new end is gone: the gap now follows the last entry at the latest
  gapAt_ = std::min(gapAt_, end_);
  for (uint32_t k = static_cast<uint32_t>(i) + 1; k <= MAXENTRIES; ++k) offsets_[k] = lengths_[k] = 0;
  lastKnown_ = 1;
  topKnown_ = MAXENTRIES + 1;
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
bool USRESIZEOVER(uint32_t n) { return STORE().resize(n, false); }
int32_t USREMOVE(uint16_t first, uint16_t last) { return STORE().remove(first, last); }
void USSETEND(uint16_t i) { STORE().setEnd(i); }
uint64_t USGETMEMORY(uint32_t& capacity) { return STORE().getMemory(capacity); }
uint32_t USREADFILE(std::FILE* f, uint32_t n) { return STORE().readFile(f, n); }
uint32_t USWRITEFILE(std::FILE* f, uint32_t n) { return STORE().writeFile(f, n); }

}  // namespace UNISTORE
