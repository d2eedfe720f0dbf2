// UNISTORE: the glyph store. Every glyph of the open font is one variable-length entry of one
// contiguous store: a memory buffer with an overflow file in the private temporary folder for
// whatever lies beyond the boundary. Readers and writers work through a cursor.
//
// Glyph g (0-based) is entry g + 1; entries are numbered 1 to 65,535. Positions are byte offsets
// from the buffer start; a position p at or above the boundary lives in the overflow file at
// offset p - boundary once the gap after the entry resized last is closed (overflowPath() closes
// it; until then the bytes after the gap lie gapLen_ further on, in memory or in the file).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/zeropages.h"

namespace UNISTORE {

constexpr uint32_t BUFFERSIZE = 65536000;   // bytes of the memory buffer
constexpr uint32_t BOUNDARY = 65535990;     // first position held in the overflow file
constexpr int MAXENTRIES = 65535;
constexpr uint32_t BLOCKSIZE = 1024;        // block size of the file copy helpers

// Published status values of the entry selected last.
extern uint64_t STATTHIS;    // its start position
extern uint64_t STATLENGTH;  // its length
extern uint64_t STATTOP;     // the boundary at that time
extern uint64_t STOREFLAG;   // where the last read came from: 1 memory, 2 both, 3 overflow file

// The store itself. The program uses one instance (the UNISTORE routines below); tests make the
// boundary small to reach the overflow file with a few bytes.
class TStore {
 public:
  explicit TStore(uint32_t boundary = BOUNDARY);
  ~TStore();
  TStore(const TStore&) = delete;
  TStore& operator=(const TStore&) = delete;

  uint8_t* clear(const std::string& tag);
  void select(uint16_t i);
  bool getOffsets(uint16_t n);
  uint32_t length() const;
  bool read(void* buffer, uint32_t n);
  bool write(const void* buffer, uint32_t n);
  uint64_t forward(uint32_t n);
  uint64_t setToStart();
  bool setBookmark(int k);
  uint64_t setToBookmark(int k);
  bool startNew();
  bool endNew();
  // keep: the entry's first bytes stay (up to the shorter length); otherwise they are left
  // undefined, for a caller that writes the whole entry next
  bool resize(uint32_t n, bool keep = true);
  int32_t remove(uint16_t first, uint16_t last);
  void setEnd(uint16_t i);
  uint64_t getMemory(uint32_t& capacity) const;
  uint32_t readFile(std::FILE* f, uint32_t n);
  uint32_t writeFile(std::FILE* f, uint32_t n);

  // State, read by the codec and by tests.
  uint32_t boundary() const { return boundary_; }
  uint16_t count() const { return count_; }
  uint16_t selected() const { return selected_; }
  uint64_t cursor() const { return cursor_; }
  uint64_t entryStart() const { return entryStart_; }
  uint64_t endOfData() const { return end_; }
  uint32_t entryLength(uint16_t i) const { return i >= 1 && i <= MAXENTRIES ? lengths_[i] : 0; }
  // A digest of the bytes of entry i (equal bytes, equal digests), read without moving the cursor,
  // changing the selected entry or the published status values.
  uint64_t entryDigest(uint16_t i);
  // The digest entryDigest gives an entry holding these bytes.
  static uint64_t digestOf(std::string_view bytes);
  // The bytes of entry i (empty when it has none), read like entryDigest: a view into the store
  // while the entry lies in memory in one piece, else a copy in scratch. The view holds until
  // the store is next changed.
  std::string_view entryView(uint16_t i, std::string& scratch);
  bool overflowUsed() const { return overflowUsed_ != 0; }
  // Bytes written to the overflow file since the store was made (what resizes cost there).
  uint64_t overflowBytesWritten() const { return overflowWritten_; }
  // The overflow file's name. The store is first laid out as positions say (the gap closed, so
  // position p at or beyond the boundary is at p - boundary in the file) and what was written to
  // the file is flushed, so that it can be read by name.
  const std::filesystem::path& overflowPath();

  // The change record: while it is kept, the first write to an entry (or its resize) keeps the
  // bytes the entry held before, so that what changed can be told at the end by the entries
  // written alone, without reading the others. Clearing the store, removing entries or moving
  // its end are noted as a change of the whole (`reshaped`); appending an entry keeps it as an
  // entry that held nothing.
  struct TCHANGES {
    bool kept = false;
    bool reshaped = false;
    std::unordered_map<uint16_t, std::string> before;  // entry -> its bytes before the first write
  };
  void keepChanges();                // starts a new record, forgetting any other
  TCHANGES takeChanges();            // ends the record and hands it over
  const TCHANGES& changes() const { return changes_; }

 private:
  // notes entry i in the change record before it is first changed
  void touch(uint16_t i);
  TCHANGES changes_;

  struct FreeBuffer {
    void operator()(uint8_t* p) const;
  };
  // The overflow file stays open between reads and writes; the stream remembers its position
  // and whether it last wrote, so runs of sequential access need neither a seek nor a reopen.
  struct Overflow {
    std::FILE* file = nullptr;
    uint64_t pos = 0;     // the stream position after the last access
    bool known = false;   // pos is valid
    bool writing = false; // the last access was a write
  };

  void ensureBuffer();
  // The start of entry i: from offsets_, or from fromEnd_ for an entry nearer the end than the
  // entries offsets_ knows.
  uint64_t startOf(uint16_t i);
  // The open overflow file, opened (and with create, created) on first use; null when absent.
  std::FILE* overflowFile(bool create);
  void closeOverflow() const;
  // Reads or writes [off, off + n) of the overflow file; missing bytes read as zero.
  void fileRead(uint64_t off, uint8_t* dst, uint64_t n);
  void fileWrite(uint64_t off, const uint8_t* src, uint64_t n);
  // A short read reads a block of the file (readBlock_, from position readAt_), which serves the
  // reads after it until the file is next written: reading an entry's first byte twice, or an
  // entry in pieces, then takes no seek.
  void streamRead(uint64_t off, uint8_t* dst, uint64_t n);
  // Writes to the overflow file gather in memory (pending_, from position pendingAt_ of the file)
  // while each lands inside or right after what is gathered: an entry written in pieces, its
  // first byte again last, then reaches the file in one write instead of a seek and a write for
  // each piece. Reads and the file's name hand it over first.
  void streamWrite(uint64_t off, const uint8_t* src, uint64_t n);
  void flushPending();

  // Where the bytes lie. The store's bytes are kept in one run of places: places below the
  // boundary are bytes of the memory buffer, place x at or beyond it is byte x - boundary of the
  // overflow file. Inside that run one gap of free places follows the entry resized last, so
  // that a run of resizes from the first entry to the last moves each byte once, on either side
  // of the boundary: position p is kept at place p before gapAt_ and at place p + gapLen_ from
  // gapAt_ on. With the gap closed the place of a position is the position itself.
  void placeRead(uint64_t x, uint8_t* dst, uint64_t n);
  void placeWrite(uint64_t x, const uint8_t* src, uint64_t n);
  // Moves n bytes from place `from` to place `to` (the ranges may overlap).
  void placeMove(uint64_t from, uint64_t to, uint64_t n);
  // Reads or writes positions [p, p + n), across the gap.
  void readAt(uint64_t p, uint8_t* dst, uint64_t n);
  void writeAt(uint64_t p, const uint8_t* src, uint64_t n);
  void moveGap(uint64_t at);
  // Makes the gap at position `at` (the end of the entry being resized) at least `need` bytes
  // wide, moving the bytes after it once.
  void widenGap(uint64_t at, uint64_t need);
  void closeGap();

  uint32_t boundary_;
  std::unique_ptr<uint8_t[], FreeBuffer> buffer_;  // zeroed pages from calloc, touched on use
  uint64_t dirty_ = 0;  // bytes [0, dirty_) of the buffer may be non-zero
  mutable Overflow overflow_;
  std::vector<uint8_t> pending_;
  uint64_t pendingAt_ = 0;
  std::vector<uint8_t> readBlock_;
  uint64_t readAt_ = 0;
  // [1..65535], slot 0 stays 0; pages of entries never used are never touched
  zelk::ZeroedArray<uint32_t> offsets_;
  zelk::ZeroedArray<uint32_t> lengths_;
  // fromEnd_[k]: the bytes from entry k's start to the store's end, known for k from topKnown_
  // to count_. Resizing an entry leaves them as they are for the entries after it, whose starts
  // offsets_ no longer knows.
  zelk::ZeroedArray<uint32_t> fromEnd_;
  uint16_t count_ = 0;
  uint16_t lastKnown_ = 1;
  uint32_t topKnown_ = MAXENTRIES + 1;
  uint16_t selected_ = 1;
  uint8_t newOpen_ = 0;
  uint64_t entryStart_ = 0;
  uint64_t cursor_ = 0;
  uint64_t end_ = 0;
  uint64_t gapAt_ = 0;
  uint64_t gapLen_ = 0;
  std::vector<uint8_t> moveBlock_;  // the block that carries bytes moved across the boundary
  uint64_t bookmark_[3] = {0, 0, 0};
  uint8_t overflowUsed_ = 0;
  uint64_t overflowWritten_ = 0;
  std::filesystem::path overflowPath_;
};

// The store the routines below use (created with the program's boundary on first use).
TStore& STORE();
// Replaces the store by a fresh one with the given boundary (tests; 0 restores the program's).
void USSETBOUNDARY(uint32_t boundary);

uint8_t* USCLEAR(const std::string& tag);
void USSELECT(uint16_t i);
bool GETOFFSETS(uint16_t n);
uint32_t USLENGTH();
bool USREAD(void* buffer, uint32_t n);
bool USWRITE(const void* buffer, uint32_t n);
uint64_t USFORWARD(uint32_t n);
uint64_t USSETTOSTART();
bool USSETBMARK(int k);
uint64_t USSETTOBMARK(int k);
bool USSTARTNEW();
bool USENDNEW();
bool USRESIZE(uint32_t n);
// USRESIZE for an entry the caller then writes in full: its old bytes need not be kept.
bool USRESIZEOVER(uint32_t n);
int32_t USREMOVE(uint16_t first, uint16_t last);
void USSETEND(uint16_t i);
uint64_t USGETMEMORY(uint32_t& capacity);
uint32_t USREADFILE(std::FILE* f, uint32_t n);
uint32_t USWRITEFILE(std::FILE* f, uint32_t n);

// File helpers (block size 1024).
bool FILECOPY(const std::filesystem::path& source, const std::filesystem::path& destination);
bool FCOPYALL(std::FILE* destination, std::FILE* source);
uint32_t FWRITE(std::FILE* f, uint32_t n);
uint32_t USWRITEFILEPT(std::FILE* f, const void* address, uint32_t n);
uint32_t USREADFILEPT(std::FILE* f, void* address, uint32_t n);

}  // namespace UNISTORE
