// TTHMOD: the staging records of the glyph data file reader, shared by the reader
// (tthmod_gfsread.cpp) and its checks of the header, the metrics record and the chunk directory
// (tthmod_gfsdirectory.cpp). Not for other parts of the program.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfssums.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_tabledir.h"
#include "model/bytes.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace TTHMOD::GFSREAD {

// The em sizes glyphs are scaled between (those a font header may hold).
inline bool validEm(uint16_t em) { return em >= 16 && em <= 16384; }

// A check that failed at a stage.
struct TRefused {
  int32_t stage;
};
inline void need(bool ok, int32_t stage) {
  if (!ok) throw TRefused{stage};
}
// The same, with the words that tell the user what is wrong (made only when they are needed).
template <typename Words>
void refuseUnless(bool ok, int32_t stage, const Words& why) {
  if (ok) return;
  GFSREFUSAL = why();
  throw TRefused{stage};
}

// ---- staging records ----------------------------------------------------------------------------

struct TStagedGlyph {
  TGLYPHDATA rec;
  size_t entryAt = 0;
  uint32_t entryLen = 0;
  THMETRIC metric;
  std::optional<std::vector<uint8_t>> own;  // the entry rescaled to the open font's em
  int8_t check = 0;  // the record's check value: 1 holds, 0 none written, -1 does not hold
  uint32_t code = 0;  // the glyph's first code as its record names it
  bool metricsChecked = false;  // the record's check value holds its side bearing and advance too
  std::optional<std::pair<int16_t, uint16_t>> metricsDamaged;  // as they stood, when read as written
};

// What became of a glyph record whose check value did not hold as it came, or of one that holds
// what no glyph can (IMPOSSIBLE: kept empty).
struct TRecordNote {
  enum { MENDED, SUMDAMAGED, READ, EMPTY, IMPOSSIBLE } kind = READ;
  uint32_t glyph = 0;
  bool bits = true;   // MENDED: one bit was undone (else a length found where the next record holds)
  std::string words;  // MENDED: the field and what it read; READ, EMPTY: what else was found;
                      // IMPOSSIBLE: what it holds
};

struct TStagedPost {
  uint32_t width = 0;
  std::vector<uint16_t> ids;
  std::vector<std::string> names;  // empty: the glyph keeps its name
};

struct TStagedOT {
  ZELK3H::TOTRECORD rec;
};

struct TStagedNames {
  uint16_t count = 0;
  std::vector<TNAMERECORD> records;  // 1..count at 0..count-1
  std::vector<std::u16string> strings;
};

struct TStagedKern {
  std::array<uint8_t, 18> head{};
  std::vector<KERNST::TKERNBE> pairs;
  std::vector<uint8_t> kept;  // the other subtables, as TKERNHEADER keeps them
  uint16_t keptCount = 0;
};

struct TStage {
  const std::vector<uint8_t>* bytes = nullptr;
  std::vector<uint8_t> own;  // the file with the damage its check values gave undone
  std::optional<TGSUMS> sums;  // the check values behind the header, in files that carry them
  bool headChecked = false;    // the header's check value holds (or gave the one bit damaged)
  bool headDamaged = false;    // it does not hold: the header is damaged in more than one bit
  bool metricsChecked = false; // the same for the metrics record
  // The glyph records carry check values (decided once for the file): each record is judged by
  // its own, a check word of 0 being damage like any other that does not hold.
  bool recordChecks = false;
  // The sums of the file's runs, taken when a record's check value is first tried away from where
  // the records chain (tthmod_gfsread.cpp: runSum); the bytes changed since are noted in it.
  mutable std::optional<TRUNSUMS> runSums;

  TGHEAD head;
  bool partial = false;
  int32_t postscript = 0;
  uint16_t em = 0;  // units per em of the font the glyphs come from; 0 when the file does not say
  int16_t fontXMin = 0, fontXMax = 0;  // the font's box as its metrics record gives it (0, 0: not given)
  std::vector<TStagedGlyph> glyphs;
  std::vector<uint16_t> mended;   // glyphs whose records were mended from their outlines
  std::vector<TRecordNote> recordNotes;  // glyph records whose check values did not hold
  std::vector<uint32_t> emptied;         // glyphs kept empty (their outlines lost)
  // those of them whose box is measured on the stored outline, and whether each keeps its origin
  std::vector<std::pair<uint16_t, bool>> measure;
  // whole-font files
  ZELK3H::TMETRICS metrics;
  std::vector<uint16_t> cmapStart, cmapEnd, cmapGlyph;
  TStagedNames names;
  std::optional<TStagedKern> kern;
  std::optional<ZELK3H::TGASP> gasp;
  std::optional<ZELK3H::TCCDSTORE> hints;
  std::optional<TStagedPost> post;
  std::optional<TStagedOT> ot;
  CMAPEX::TCMAP2PTR cmapex;
  std::optional<ZELK3H::TGUIDELINES> guides;
  std::optional<std::vector<GROUPS::TGROUP>> groups;
  std::function<void()> variations;  // replaces the variation data with the chunk's
  uint32_t nameTableAt = 0, nameTableLength = 0;  // the name table appended to the work copy
  std::vector<std::string> damage;    // what was read around, a sentence each
  std::vector<TTABLETYPE> badSums;    // chunks whose checksums do not hold, read as they stand
  std::vector<TTABLETYPE> exchanged;  // tags read from records that gave each other's
  bool cmapDamaged = false;           // the character map segments read are not all sound
};

// Index (1-based) of a chunk in the file's directory, as the lookups of the font engine search
// it; 0 when absent.
inline int32_t chunkIndex(const TGHEAD& h, const TTABLETYPE& tag) {
  const int n = std::min<int>(h.NUMCHUNKS, TABLESEARCHLIMIT);
  for (int i = 1; i <= n; ++i)
    if (h.DIR[i].tag() == tag) return i;
  return 0;
}

// The same over every record in use.
inline int32_t chunkIndexAll(const TGHEAD& h, const TTABLETYPE& tag) {
  for (int i = 1; i <= std::min<int>(h.NUMCHUNKS, MAXTABLES); ++i)
    if (h.DIR[i].tag() == tag) return i;
  return 0;
}

// A reader over one chunk of the file (its range was checked with the directory).
inline std::optional<zelk::ByteReader> chunk(const TStage& s, const char (&tag)[5]) {
  const int32_t i = chunkIndex(s.head, TAG(tag));
  if (i == 0) return std::nullopt;
  return zelk::ByteReader(s.bytes->data() + s.head.DIR[i].offset(), s.head.DIR[i].length());
}

// A chunk copied on from the opened font, wherever it sits in the directory (such chunks may lie
// beyond the records the reader's own lookups search). Fills img with up to img.size() bytes of it
// and returns how many; 0 when absent.
template <size_t N>
size_t copiedChunk(const TStage& s, const char (&tag)[5], std::array<uint8_t, N>& img) {
  for (int i = 1; i <= s.head.NUMCHUNKS; ++i) {
    if (s.head.DIR[i].tag() != TAG(tag)) continue;
    const size_t n = std::min<size_t>(s.head.DIR[i].length(), N);
    std::memcpy(img.data(), s.bytes->data() + s.head.DIR[i].offset(), n);
    return n;
  }
  return 0;
}

// ---- the checks of tthmod_gfsdirectory.cpp ------------------------------------------------------

// The file's bytes, to undo damage in: a copy made once.
uint8_t* writable(TStage& s);
// Holds n bytes at `at` against their check value; one bit damaged is undone. True when they
// hold as written (or were put right); the words name what was found, `part` being what the
// check value covers ("header"), fieldWords the field a byte lies in and what it read.
bool judgePart(TStage& s, uint64_t at, uint64_t n, uint32_t sum, const std::string& part,
               const std::function<std::string(const uint8_t*, const uint8_t*, size_t)>& fieldWords);
// The header and its chunk directory held to their check value before anything is read from them.
void checkHeadSum(TStage& s);
// The metrics record, once the header has placed it.
void checkMetricsSum(TStage& s);
// Holds the directory against the chunks and mends what damage put wrong (see the file).
void checkDirectory(TStage& s);

}  // namespace TTHMOD::GFSREAD
