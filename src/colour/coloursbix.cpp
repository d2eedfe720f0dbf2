// The sbix table: strikes, image records and the image files of the image folder.
#include "colour/coloursbix.h"

#include "colour/zelkmedia.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "colour/colourmod.h"
#include "colour/monofilter.h"
#include "model/pascal.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_progress.h"
#include "model/windows2.h"

namespace fs = std::filesystem;

namespace COLOURSBIX {

// The first eight bytes of the table last read or written: version, flags and strike count.
// WRITESBIX takes the flags from here and stores its own header back.
std::array<uint8_t, 8> SBIXHEADER{};
uint32_t NUMSTRIKES = 0;
// Strikes are numbered from 1 here and slot 0 stays unused, while a glyph's record array starts at
// 0: strike s has its size in SBIX_PPEM[s] and its record in [s - 1].
std::array<uint16_t, MAXSTRIKES + 1> SBIX_PPEM{};
std::array<uint16_t, MAXSTRIKES + 1> SBIX_DPI{};
// A single space means that no image file has been looked up since the last reset. The width and
// height are those of the file, before scaling.
std::string SBIX_LOADED_NAME = " ";
uint16_t SBIX_LOADED_WIDTH = 0, SBIX_LOADED_HEIGHT = 0;

namespace {
// Kept for the whole run: the empty entries are never visited at exit.
TSBIXGLYPHLIST& glyphList() {
  static TSBIXGLYPHLIST* glyphs = new TSBIXGLYPHLIST(65535);
  return *glyphs;
}
// False from a clearing until the list is next handed out: clearing an untouched list visits none
// of its 65,535 entries.
bool listHandedOut = false;
}  // namespace

// Handing out the reference counts as a change, even to a caller that only reads. Take a new
// reference after CLEARSBIX: records added through an older one would be passed over by the next
// clearing.
TSBIXGLYPHLIST& SBIXGLYPHS() {
  listHandedOut = true;
  return glyphList();
}

namespace {

bool writeFile(const std::string& name, const uint8_t* data, size_t n) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(data), std::streamsize(n));
  return bool(out);
}

// Returns 0 for a tag that is no image type, "dupe" included; elsewhere kind 0 marks a record
// without an image file.
uint8_t kindOfTag(const char* tag) {
  if (ISTYPE(tag, "png")) return 1;
  if (ISTYPE(tag, "tiff")) return 2;
  if (ISTYPE(tag, "jpg")) return 3;
  return 0;
}

void resetLoaded() {
  SBIX_LOADED_NAME = " ";
  SBIX_LOADED_WIDTH = SBIX_LOADED_HEIGHT = 0;
}

FREE_IMAGE_FORMAT formatOf(uint8_t kind) { return kind == 2 ? FIF_TIFF : kind == 3 ? FIF_JPEG : FIF_PNG; }

// The format follows from kind, not from the file's content. The caller owns the bitmap and must
// unload it; nullptr stands for a missing, irregular or unreadable file.
FIBITMAP* loadKind(const std::string& name, uint8_t kind) {
  std::error_code ec;
  if (!fs::exists(name, ec) || !zelk::notRegularFile(name).empty()) return nullptr;
  try {
    return ZELKMEDIA::MEDIA().FreeImage_Load(formatOf(kind), name.c_str(), 0);
  } catch (...) {
    return nullptr;
  }
}

// The bytes of an image file as a font can hold them: PNG, JPEG and TIFF go as they are (with
// the graphic type of what they really are); any other picture FreeImage reads is converted to
// PNG. False when the file is no picture FreeImage knows.
bool fontImage(std::vector<uint8_t>& data, uint8_t& kind) {
  // The memory stream reads straight from data's buffer, so data may be replaced only after the
  // picture has been decoded from it.
  FIMEMORY* mem = ZELKMEDIA::MEDIA().FreeImage_OpenMemory(data.data(), DWORD(data.size()));
  if (!mem) return false;
  const FREE_IMAGE_FORMAT fif = ZELKMEDIA::MEDIA().FreeImage_GetFileTypeFromMemory(mem, int(std::min<size_t>(data.size(), 0x7FFFFFFF)));
  bool ok = true;
  if (fif == FIF_PNG || fif == FIF_JPEG || fif == FIF_TIFF) {
    kind = fif == FIF_PNG ? 1 : fif == FIF_JPEG ? 3 : 2;
  } else if (fif == FIF_UNKNOWN || !ZELKMEDIA::MEDIA().FreeImage_FIFSupportsReading(fif)) {
    ok = false;
  } else {
    FIBITMAP* bmp = ZELKMEDIA::MEDIA().FreeImage_LoadFromMemory(fif, mem, 0);
    FIMEMORY* out = bmp ? ZELKMEDIA::MEDIA().FreeImage_OpenMemory(nullptr, 0) : nullptr;
    ok = out && ZELKMEDIA::MEDIA().FreeImage_SaveToMemory(FIF_PNG, bmp, out, 0);
    BYTE* bytes = nullptr;
    DWORD size = 0;
    // The acquired bytes belong to the stream out, so they are copied into data before out is
    // closed.
    if (ok && ZELKMEDIA::MEDIA().FreeImage_AcquireMemory(out, &bytes, &size)) {
      data.assign(bytes, bytes + size);
      kind = 1;
    } else {
      ok = false;
    }
    if (out) ZELKMEDIA::MEDIA().FreeImage_CloseMemory(out);
    if (bmp) ZELKMEDIA::MEDIA().FreeImage_Unload(bmp);
  }
  ZELKMEDIA::MEDIA().FreeImage_CloseMemory(mem);
  return ok;
}

}  // namespace

// ---- names and kinds --------------------------------------------------------------------------------
std::string GETTYPE(uint8_t kind) {
  // Kinds 1 to 3 give a full four-byte tag, padded with a space where needed, as the table stores
  // it. The fallback has three characters: enough for a file extension, but not a whole tag.
  switch (kind) {
    case 1: return "png ";
    case 2: return "tiff";
    case 3: return "jpg ";
    default: return "png";
  }
}

// Compares only as many characters as s has, so "png" matches the stored "png " and tag may point
// at raw table bytes without a terminator.
bool ISTYPE(const char* tag, const std::string& s) { return std::strncmp(tag, s.c_str(), s.size()) == 0; }

// The name carries the ppem rather than the strike number, so adding or deleting a strike leaves
// the other strikes' files correctly named. Glyph 12 at 64 ppem with kind 3 gives "12_64.jpg", the
// tag's padding space removed.
std::string GETSBIXFILENAME(uint16_t glyph, uint16_t ppem, uint8_t kind) {
  std::string ext = GETTYPE(kind);
  ext.erase(std::remove(ext.begin(), ext.end(), ' '), ext.end());
  return (COLOURMOD::IMAGEFOLDER() / (std::to_string(glyph) + "_" + std::to_string(ppem) + "." + ext)).string();
}

// Looks at the ending only. Names under five characters, the length of "a.png", and unknown
// endings count as PNG.
uint8_t GETTYPEFROMEXT(const std::string& name) {
  if (name.size() < 5) return 1;
  std::string low = name;
  for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
  auto ends = [&](const char* e) {
    const size_t n = std::strlen(e);
    return low.size() >= n && low.compare(low.size() - n, n, e) == 0;
  };
  if (ends("png")) return 1;
  if (ends("jpg") || ends("jpeg")) return 3;
  if (ends("tif") || ends("tiff")) return 2;
  return 1;
}

// Removes the files directly in the folder; subfolders and the folder itself stay. Removal has its
// own error code, so one file that cannot be deleted does not end the walk.
void DELETEDIRECTORY(const std::string& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (!it->is_directory(e2)) fs::remove(it->path(), e2);
  }
}

bool HASDATA() {
  for (const auto& r : SBIXGLYPHS())
    if (!r.empty()) return true;
  return false;
}

// With strikes false only the glyph records go and the strike sizes stay. Swapping with an empty
// array also gives back its memory, which clear() would keep.
void CLEARSBIX(bool strikes) {
  if (listHandedOut)
    for (auto& r : glyphList())
      if (r.capacity() != 0) Tsbixstrikes().swap(r);  // the empty entries stay unwritten
  listHandedOut = false;
  if (!strikes) return;
  NUMSTRIKES = 0;
  SBIX_PPEM.fill(0);
  SBIX_DPI.fill(0);
  SBIXHEADER.fill(0);
}

// ---- reading ------------------------------------------------------------------------------------------
bool READSBIXRECORDS(const uint8_t* t, size_t length, uint16_t glyphcount) {
  // Stores where each image lies in t rather than the image itself, so WRITESBIXGRAPHICS must be
  // given the same table afterwards. Old records and strikes go first, and a refused table leaves
  // none of either.
  auto& glyphs = SBIXGLYPHS();
  SBIX_PPEM.fill(0);
  SBIX_DPI.fill(0);
  for (auto& r : glyphs)
    if (r.capacity() != 0) Tsbixstrikes().swap(r);
  NUMSTRIKES = 0;
  if (!t || length < 8) return false;
  std::memcpy(SBIXHEADER.data(), t, 8);
  const uint32_t strikes = std::min<uint32_t>(zelk::getBE32(t + 4), MAXSTRIKES);
  if (8ull + 4ull * strikes > length) return false;
  // One offset more than there are glyphs: the extra one marks the end of the last record. Three
  // glyphs need 16 bytes.
  const uint64_t offsetsSize = 4ull * (uint64_t(glyphcount) + 1);
  bool unknown = false;
  // The strikes and records of a real table do not share their bytes: a table whose strikes
  // and records add up to more than its own size (or whose 'dupe' references repeat far more
  // image data) is refused, so that shared offsets cannot multiply what is read.
  uint64_t budget = length + (1u << 20), dupeBudget = 16ull * length + (64u << 20);
  // Checks before it subtracts, so the unsigned budget cannot wrap. A table of 1,000,000 bytes
  // starts with 2,048,576 to spend on strikes and records, and 83,108,864 on repeated images.
  auto spend = [](uint64_t& from, uint64_t n) {
    if (n > from) return false;
    from -= n;
    return true;
  };
  for (uint32_t s = 1; s <= strikes; ++s) {
    const uint64_t start = zelk::getBE32(t + 8 + 4 * (s - 1));
    // The 32-bit offset was widened to 64 bits, so the sum cannot overflow. The strike's ppem,
    // resolution and whole offset array must lie inside the table before they are read.
    if (start + 4 + offsetsSize > length || !spend(budget, 4 + offsetsSize)) {
      CLEARSBIX(true);
      return false;
    }
    const uint8_t* strike = t + start;
    SBIX_PPEM[s] = zelk::getBE16(strike);
    SBIX_DPI[s] = zelk::getBE16(strike + 2);
    NUMSTRIKES = s;
    // 'dupe' records name the glyph whose image they repeat: resolved once the strike is read.
    std::vector<std::pair<uint16_t, uint16_t>> dupes;
    for (uint32_t g = 0; g < glyphcount; ++g) {
      // Offsets count from the strike's start, and a record ends where the next begins; equal
      // offsets mean no image. Offsets 20 and 120 give a 100-byte record: 8 bytes for the two
      // origins and the type, then 92 of image data.
      const uint64_t o0 = zelk::getBE32(strike + 4 + 4 * g), o1 = zelk::getBE32(strike + 8 + 4 * g);
      if (o0 >= o1) continue;
      if (o1 - o0 < 8 || start + o1 > length || !spend(budget, o1 - o0)) {
        CLEARSBIX(true);
        return false;
      }
      // Sized for all the strikes to come, not just those read so far, so later strikes find their
      // slot.
      if (glyphs[g].empty()) glyphs[g].resize(strikes);
      const uint8_t* h = strike + o0;
      Tsbixglyph& r = glyphs[g][s - 1];
      r.tableoriginx = int16_t(zelk::getBE16(h));
      r.tableoriginy = int16_t(zelk::getBE16(h + 2));
      // The table's values are only a starting point: SETSBIXORIGINS replaces originx and originy
      // with the outline's corner and leaves the table's own pair alone.
      r.originx = r.tableoriginx;
      r.originy = r.tableoriginy;
      r.offset = uint32_t(start + o0 + 8);
      r.length = uint32_t(o1 - o0 - 8);
      const char* tag = reinterpret_cast<const char*>(h + 4);
      r.kind = kindOfTag(tag);
      // The glyph named may have a higher id and not be read yet, so the reference waits until the
      // strike is done. A "dupe" too short to hold a glyph id is kept as unknown data below.
      if (r.kind == 0 && ISTYPE(tag, "dupe") && r.length >= 2) {
        dupes.push_back({uint16_t(g), zelk::getBE16(t + r.offset)});
      } else if (r.kind == 0) {
        // A type that is not handled as an image keeps its tag and a copy of its bytes, so
        // WRITESBIX can put it back unchanged after t is gone.
        std::memcpy(r.keptType.data(), tag, 4);
        r.keptData = std::make_shared<const std::vector<uint8_t>>(t + r.offset, t + r.offset + r.length);
        unknown = true;
      }
    }
    for (const auto& [g, from] : dupes) {
      Tsbixglyph& r = glyphs[g][s - 1];
      // References are resolved in glyph order. If glyph 5 repeats image glyph 3 and glyph 7
      // repeats 5, both get the image. If glyph 3 repeats 5 and 5 repeats 7, glyph 3 finds no
      // image in 5 yet and keeps its "dupe" record as it came.
      const bool image = from < glyphcount && !glyphs[from].empty() && glyphs[from][s - 1].kind != 0;
      if (image && !spend(dupeBudget, glyphs[from][s - 1].length)) {
        CLEARSBIX(true);
        return false;
      }
      if (image) {
        // The record now points at the other glyph's bytes but keeps its own origins. It gets its
        // own image file, and a rewritten table holds the image in full instead of a reference.
        r.kind = glyphs[from][s - 1].kind;
        r.offset = glyphs[from][s - 1].offset;
        r.length = glyphs[from][s - 1].length;
      } else {
        std::memcpy(r.keptType.data(), "dupe", 4);
        r.keptData = std::make_shared<const std::vector<uint8_t>>(t + r.offset, t + r.offset + r.length);
        unknown = true;
      }
    }
  }
  // Records given to a glyph by a later strike: every record array holds one record per strike.
  for (auto& r : glyphs)
    if (!r.empty() && r.size() != NUMSTRIKES) r.resize(NUMSTRIKES);
  // Set only after the whole table was accepted. keepSBIX uses both flags, and with unknown
  // records it may keep the opened table even when a rewrite is forced.
  COLOURMOD::SOURCE.sbix = true;
  COLOURMOD::SOURCE.sbixUnknown = unknown;
  return true;
}

uint16_t WRITESBIXGRAPHICS(const uint8_t* t, size_t length, uint16_t glyphcount, bool progress) {
  auto& glyphs = SBIXGLYPHS();
  uint16_t files = 0;
  TTHMOD::PROG = 0;
  for (uint32_t g = 0; g < glyphcount; ++g) {
    if (progress) TTHMOD::PROGRESSSTEP(int64_t(g) + 1, glyphcount);
    for (uint32_t s = 1; s <= glyphs[g].size(); ++s) {
      const Tsbixglyph& r = glyphs[g][s - 1];
      // The sum is taken in 64 bits, since offset and length together may exceed 32.
      if (r.kind == 0 || uint64_t(r.offset) + r.length > length) continue;
      if (writeFile(GETSBIXFILENAME(uint16_t(g), SBIX_PPEM[s], r.kind), t + r.offset, r.length)) ++files;
    }
  }
  return files;
}

bool READSBIXINFO(const uint8_t* t, size_t length, uint16_t glyphcount, bool progress) {
  if (!READSBIXRECORDS(t, length, glyphcount)) return false;
  // The number of files written is not checked: a failed image file does not make the reading
  // fail.
  WRITESBIXGRAPHICS(t, length, glyphcount, progress);
  return true;
}

// ---- writing --------------------------------------------------------------------------------------------
uint32_t WRITESBIX(zelk::ByteWriter& f, uint16_t glyphcount, bool progress) {
  auto& glyphs = SBIXGLYPHS();
  // The writer may already hold other data, so strike offsets are counted from here. Positions are
  // kept as indexes and the buffer is fetched anew for each patch, because appending can move it.
  const size_t start = f.size();
  f.u16be(1);
  // The flags as the font had them (bit 0 set, as the format asks; bit 1 draws outlines too).
  f.u16be(COLOURMOD::SOURCE.sbix ? uint16_t(zelk::getBE16(SBIXHEADER.data() + 2) | 1) : uint16_t(1));
  f.u32be(NUMSTRIKES);
  const size_t offsets = f.size();
  f.zeros(4ull * NUMSTRIKES);
  TTHMOD::PROG = 0;
  for (uint32_t s = 1; s <= NUMSTRIKES; ++s) {
    if (progress) TTHMOD::PROGRESSSTEP(s, NUMSTRIKES);
    const size_t strike = f.size();
    zelk::putBE32(f.buffer().data() + offsets + 4 * (s - 1), uint32_t(strike - start));
    f.u16be(SBIX_PPEM[s]);
    f.u16be(SBIX_DPI[s]);
    const size_t table = f.size();
    f.zeros(4ull * (uint64_t(glyphcount) + 1));
    for (uint32_t g = 0; g < glyphcount; ++g) {
      // The offset is set before it is known whether a record follows. A glyph that writes nothing
      // gets the same offset as the next one, which is how the table says "no image". With three
      // glyphs the first offset is 20: 4 bytes of strike header and 16 of offsets.
      zelk::putBE32(f.buffer().data() + table + 4 * g, uint32_t(f.size() - strike));
      if (g >= glyphs.size() || glyphs[g].size() != NUMSTRIKES) continue;
      const Tsbixglyph& r = glyphs[g][s - 1];
      if (r.kind != 0) {
        const std::string name = GETSBIXFILENAME(uint16_t(g), SBIX_PPEM[s], r.kind);
        auto data = zelk::readWholeFile(name);
        // A missing image file leaves the glyph empty in this strike and does not stop the save.
        if (!data) continue;
        // A copy, so the record and its file name keep their kind while the tag follows the actual
        // bytes: JPEG data in a ".png" file is written as "jpg ".
        uint8_t kind = r.kind;
        if (!fontImage(*data, kind)) {
          WINDOWS2::MESSAGEBOX("The image " + fs::path(name).filename().string() +
                                   " is no PNG, JPEG or TIFF picture and cannot be converted: the font was not saved.",
                               "sbix", WINDOWS2::MB_OK);
          // Zero reports the failure; the bytes appended so far stay in the writer.
          return 0;
        }
        f.u16be(uint16_t(r.tableoriginx));
        f.u16be(uint16_t(r.tableoriginy));
        f.append(GETTYPE(kind).data(), 4);
        f.append(*data);
      } else if (r.keptData) {
        f.u16be(uint16_t(r.tableoriginx));
        f.u16be(uint16_t(r.tableoriginy));
        f.append(r.keptType.data(), 4);
        f.append(*r.keptData);
      }
    }
    // Closes the last glyph's record, whose length is the difference between this offset and its
    // own.
    zelk::putBE32(f.buffer().data() + table + 4ull * glyphcount, uint32_t(f.size() - strike));
  }
  std::memcpy(SBIXHEADER.data(), f.buffer().data() + start, 8);
  return uint32_t(f.size() - start);
}

// ---- strikes --------------------------------------------------------------------------------------------
uint16_t SBIX_ADD_STRIKE(uint16_t glyphcount, uint16_t ppem) {
  for (uint32_t s = 1; s <= NUMSTRIKES; ++s)
    if (SBIX_PPEM[s] == ppem) return 0;
  if (NUMSTRIKES >= MAXSTRIKES) return 0;
  // Finds the place that keeps the sizes ascending: adding 64 to 20, 40 and 80 gives p = 3, and 80
  // moves to 4. The function returns this number, or 0 when the size exists or the list is full.
  uint32_t p = 1;
  for (uint32_t s = 1; s <= NUMSTRIKES; ++s)
    if (SBIX_PPEM[s] < ppem) p = s + 1;
  auto& glyphs = SBIXGLYPHS();
  for (uint32_t g = 0; g < glyphcount && g < glyphs.size(); ++g) {
    if (glyphs[g].empty()) continue;
    // Brings the array to one record per strike first, so the insert position exists and all
    // filled glyphs stay the same length.
    glyphs[g].resize(NUMSTRIKES);
    glyphs[g].insert(glyphs[g].begin() + (p - 1), Tsbixglyph{});
  }
  // Runs from the top down so that no size is overwritten before it has moved.
  for (uint32_t s = NUMSTRIKES; s >= p; --s) {
    SBIX_PPEM[s + 1] = SBIX_PPEM[s];
    SBIX_DPI[s + 1] = SBIX_DPI[s];
  }
  SBIX_PPEM[p] = ppem;
  SBIX_DPI[p] = 72;
  ++NUMSTRIKES;
  return uint16_t(p);
}

// The strike keeps its number and its records. The image files are renamed because their names
// contain the ppem; a failed rename, as for a glyph without an image, is ignored.
bool SBIX_CHANGE_STRIKE(uint16_t glyphcount, uint16_t strike, uint16_t ppem) {
  if (strike < 1 || strike > NUMSTRIKES) return false;
  const uint16_t old = SBIX_PPEM[strike];
  SBIX_PPEM[strike] = ppem;
  auto& glyphs = SBIXGLYPHS();
  for (uint32_t g = 0; g < glyphcount && g < glyphs.size(); ++g) {
    if (glyphs[g].size() < strike) continue;
    const uint8_t kind = glyphs[g][strike - 1].kind;
    std::error_code ec;
    fs::rename(GETSBIXFILENAME(uint16_t(g), old, kind), GETSBIXFILENAME(uint16_t(g), ppem, kind), ec);
  }
  return true;
}

// Removes the strike's records and closes the gap in both size arrays. The image files stay in the
// folder.
bool SBIX_DELETE_STRIKE(uint16_t glyphcount, uint16_t strike) {
  if (strike < 1 || strike > NUMSTRIKES) return false;
  auto& glyphs = SBIXGLYPHS();
  for (uint32_t g = 0; g < glyphcount && g < glyphs.size(); ++g)
    if (glyphs[g].size() >= NUMSTRIKES) glyphs[g].erase(glyphs[g].begin() + (strike - 1));
  for (uint32_t s = strike; s < NUMSTRIKES; ++s) {
    SBIX_PPEM[s] = SBIX_PPEM[s + 1];
    SBIX_DPI[s] = SBIX_DPI[s + 1];
  }
  SBIX_PPEM[NUMSTRIKES] = SBIX_DPI[NUMSTRIKES] = 0;
  --NUMSTRIKES;
  return true;
}

// ---- images ----------------------------------------------------------------------------------------------
FIBITMAP* FI_LOAD_SBIX(uint16_t glyph, uint16_t ppem, int16_t& originx, int16_t& originy, uint16_t strike) {
  resetLoaded();
  auto& glyphs = SBIXGLYPHS();
  if (glyph >= glyphs.size() || glyphs[glyph].empty()) return nullptr;
  Tsbixstrikes& recs = glyphs[glyph];
  originx = originy = 0;
  uint32_t s = strike;
  // Strike 0 asks for a choice: the first strike with an image larger than ppem, else the last one
  // with an image. Among 20, 40 and 80, a ppem of 40 takes 80, as an equal size does not end the
  // search, and so does 100.
  if (s == 0) {
    for (uint32_t i = 1; i <= NUMSTRIKES && i <= recs.size(); ++i) {
      if (recs[i - 1].kind == 0) continue;
      s = i;
      if (SBIX_PPEM[i] > ppem) break;
    }
  }
  if (s == 0 || s > recs.size() || s > NUMSTRIKES || recs[s - 1].kind == 0) return nullptr;
  Tsbixglyph& r = recs[s - 1];
  const std::string name = GETSBIXFILENAME(glyph, SBIX_PPEM[s], r.kind);
  // Set before loading, so the name is known even if the file cannot be read.
  SBIX_LOADED_NAME = fs::path(name).filename().string();
  FIBITMAP* bmp = loadKind(name, r.kind);
  if (!bmp) return nullptr;
  const unsigned w = ZELKMEDIA::MEDIA().FreeImage_GetWidth(bmp), h = ZELKMEDIA::MEDIA().FreeImage_GetHeight(bmp);
  SBIX_LOADED_WIDTH = uint16_t(w);
  SBIX_LOADED_HEIGHT = uint16_t(h);
  if (SBIX_PPEM[s] == 0) {
    ZELKMEDIA::MEDIA().FreeImage_Unload(bmp);
    return nullptr;
  }
  const double factor = double(ppem) / SBIX_PPEM[s];
  if (ZELKMEDIA::MEDIA().FreeImage_GetImageType(bmp) != FIT_BITMAP || ZELKMEDIA::MEDIA().FreeImage_GetBPP(bmp) != 32) {
    FIBITMAP* b32 = MONOFILTER::TO32BITS(bmp);
    ZELKMEDIA::MEDIA().FreeImage_Unload(bmp);
    bmp = b32;
    if (!bmp) return nullptr;
  }
  // Drawing 40 ppem from an 80 ppem strike halves a 136 by 128 image to 68 by 64. At least one
  // pixel remains each way.
  const int sw = std::max<int>(1, int(zelk::pround(factor * w))), sh = std::max<int>(1, int(zelk::pround(factor * h)));
  FIBITMAP* scaled = ZELKMEDIA::MEDIA().FreeImage_Rescale(bmp, sw, sh, FILTER_BOX);
  ZELKMEDIA::MEDIA().FreeImage_Unload(bmp);
  if (!scaled) return nullptr;
  ZELKMEDIA::MEDIA().FreeImage_PreMultiplyWithAlpha(scaled);
  originx = r.originx;
  originy = r.originy;
  // The record keeps the file's unscaled size, from which FI_GETBOUNDS_SBIX works out the bounds.
  r.width = uint16_t(w);
  r.height = uint16_t(h);
  return scaled;
}

// Loads each image of the glyph just to measure it. The first unreadable file ends the run with
// false: its size stays 0 and later strikes are not measured.
bool FI_GETSIZES_SBIX(uint16_t glyph) {
  resetLoaded();
  auto& glyphs = SBIXGLYPHS();
  if (glyph >= glyphs.size() || glyphs[glyph].empty()) return false;
  Tsbixstrikes& recs = glyphs[glyph];
  for (uint32_t s = 1; s <= NUMSTRIKES && s <= recs.size(); ++s) {
    Tsbixglyph& r = recs[s - 1];
    r.width = r.height = 0;
    if (r.kind == 0) continue;
    const std::string name = GETSBIXFILENAME(glyph, SBIX_PPEM[s], r.kind);
    SBIX_LOADED_NAME = fs::path(name).filename().string();
    FIBITMAP* bmp = loadKind(name, r.kind);
    if (!bmp) return false;
    r.width = uint16_t(ZELKMEDIA::MEDIA().FreeImage_GetWidth(bmp));
    r.height = uint16_t(ZELKMEDIA::MEDIA().FreeImage_GetHeight(bmp));
    ZELKMEDIA::MEDIA().FreeImage_Unload(bmp);
  }
  return true;
}

bool FI_GETBOUNDS_SBIX(uint16_t glyph, uint16_t upm, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
  auto& glyphs = SBIXGLYPHS();
  if (glyph >= glyphs.size() || glyphs[glyph].empty()) return false;
  Tsbixstrikes& recs = glyphs[glyph];
  const uint32_t n = std::min<uint32_t>(NUMSTRIKES, uint32_t(recs.size()));
  for (uint32_t s = 1; s <= n; ++s)
    if (recs[s - 1].kind != 0 && (recs[s - 1].width == 0 || recs[s - 1].height == 0)) {
      // One call measures all the glyph's strikes, hence the break. Its result can be ignored,
      // because records still without a size are skipped below.
      FI_GETSIZES_SBIX(glyph);
      break;
    }
  // The limits start inside out, so the first measured image replaces all four.
  int16_t l = 32766, b = 32766, r = -32766, t = -32766;
  bool any = false;
  for (uint32_t s = 1; s <= n; ++s) {
    const Tsbixglyph& rec = recs[s - 1];
    if (rec.kind == 0) continue;
    if (SBIX_PPEM[s] == 0) return false;
    if (rec.width == 0 || rec.height == 0) continue;
    // Turns pixels into font units: 64 pixels at 128 ppem with 1000 units per em are 500 units, so
    // an origin of 50 puts the right edge at 550. The box returned encloses the images of all
    // measured strikes.
    const int16_t rr = zelk::wrap16(rec.originx + zelk::pround(double(upm) * rec.width / SBIX_PPEM[s]));
    const int16_t tt = zelk::wrap16(rec.originy + zelk::pround(double(upm) * rec.height / SBIX_PPEM[s]));
    l = std::min(l, rec.originx);
    b = std::min(b, rec.originy);
    r = std::max(r, rr);
    t = std::max(t, tt);
    any = true;
  }
  if (!any) return false;
  left = l;
  top = t;
  right = r;
  bottom = b;
  return true;
}

// Places each image at the lower left corner of its glyph's outline bounds, in font units. The
// outlines must be loaded first. WRITESBIX is not affected, as it writes the table's own origins.
void SETSBIXORIGINS() {
  auto& glyphs = SBIXGLYPHS();
  for (uint32_t g = 0; g < glyphs.size() && g < TTHMOD::MAXGLYPHS; ++g) {
    if (glyphs[g].empty() || glyphs[g].size() < NUMSTRIKES) continue;
    for (auto& r : glyphs[g]) {
      r.originx = TTHMOD::GLYPHDATA[g].xMin();
      r.originy = TTHMOD::GLYPHDATA[g].yMin();
    }
  }
}

}  // namespace COLOURSBIX
