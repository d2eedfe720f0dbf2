// Clearing all colour data or one kind of it, the image folder, and renumbering the colour data
// when glyphs are deleted.
#include <algorithm>
#include <filesystem>

#include "colour/colourmod.h"
#include "colour/coloursbix.h"
#include "colour/coloursvg.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tabledir.h"
#include "model/seams.h"
#include "model/zerountouched.h"

namespace fs = std::filesystem;

namespace COLOURMOD {

namespace {

// The path is empty while no folder is in use. IMAGEFOLDER and DROPIMAGEFOLDER change it through
// the returned reference.
fs::path& folder() {
  static fs::path f;
  return f;
}

}  // namespace

fs::path IMAGEFOLDER() {
  fs::path& f = folder();
  std::error_code ec;
  // Checked on each call, so a folder that has vanished from the disk is replaced by a new one.
  // Errors are not reported: the path comes back even if the folder could not be made.
  if (f.empty() || !fs::is_directory(f, ec)) {
    f = zelk::privateTempFile("images");
    fs::create_directories(f, ec);
    fs::permissions(f, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  return f;
}

void DROPIMAGEFOLDER() {
  fs::path& f = folder();
  if (f.empty()) return;
  std::error_code ec;
  fs::remove_all(f, ec);
  // Forgotten even when the removal failed, so the next IMAGEFOLDER() starts with a new name.
  f.clear();
}

void CLEARCOLOURINFO() {
  CLEARPALETTELIST();
  CLEARCOLORLIST();
  zelk::zeroFillUntouched(COLRGLYPHS);
  // Otherwise a glyph id of the next font could match a layer of the previous one in
  // INLASTCOLOURS.
  LASTCOLOURS = NODESUNIT::TCOLOURLAYERS{};
  COLOURSBIX::CLEARSBIX(true);
  COLOURSVG::CLEARSVG();
  SOURCE = TCOLOURSOURCE{};
  COLRV1TABLE.clear();
  // A new font: the images of the previous one go with their folder.
  DROPIMAGEFOLDER();
}

// Clears layers with their palettes (1), image records (2) or documents (3); another value does
// nothing. Unlike the full clearing, it does not drop the image folder or reset LASTCOLOURS.
void CLEARCOLOURINFO(uint8_t kind) {
  switch (kind) {
    case 1:
      CLEARPALETTELIST();
      CLEARCOLORLIST();
      zelk::zeroFillUntouched(COLRGLYPHS);
      SOURCE.colr = SOURCE.cpal = false;
      COLRV1TABLE.clear();
      break;
    case 2:
      COLOURSBIX::CLEARSBIX(false);
      SOURCE.sbix = false;
      break;
    case 3:
      zelk::zeroFillUntouched(COLOURSVG::SVGGLYPHS());
      SOURCE.svg = false;
      break;
    default:
      break;
  }
}

// IMAGEFOLDER() makes a folder first if there is none.
void CLEARCOLOURDIRECTORY() { COLOURSBIX::DELETEDIRECTORY(IMAGEFOLDER().string()); }

// count is the number of glyphs before the removal.
void REMOVECOLORGLYPHS(uint16_t first, uint16_t last, uint8_t /*kind*/, uint16_t count) {
  if (first > last) return;
  const uint32_t n = uint32_t(last) - first + 1;
  // Only for ids that stay. With first 10 and last 12, n is 3: 13 becomes 10 and 9 stays 9.
  auto moved = [&](uint16_t g) { return uint16_t(g > last ? g - n : g); };

  // COLR version 1 data, which the model does not hold: renumbered as bytes.
  if (SOURCE.colr && SOURCE.colrVersion >= 1 && !SOURCE.colrLost) {
    if (COLRV1TABLE.empty()) COLRV1TABLE = TTHMOD::SOURCETABLECOPY(TTHMOD::TAG("COLR"));
    if (COLRV1TABLE.empty() || !RENUMBERCOLRV1(COLRV1TABLE, first, last)) {
      // Also stops later removals from trying again.
      SOURCE.colrLost = true;
      COLRV1TABLE.clear();
    }
  }

  // Layered colour glyphs.
  if (COLOURGLYPHLIST && !COLOURGLYPHLIST->empty()) {
    auto& list = *COLOURGLYPHLIST;
    // i advances only past a record that stays, because erasing brings the next one to the same
    // position.
    for (size_t i = 0; i < list.size();) {
      TBASEGLYPHRECORD& r = list[i];
      const uint16_t base = SWAPWORD(r.glyph);
      if (base >= first && base <= last) {
        list.erase(list.begin() + i);
        continue;
      }
      r.glyph = SWAPWORD(moved(base));
      std::vector<TLAYERRECORD> layers;
      for (const TLAYERRECORD& l : r.layers) {
        const uint16_t g = SWAPWORD(l.glyph);
        if (g >= first && g <= last) continue;
        layers.push_back({SWAPWORD(moved(g)), l.palette});
      }
      r.layers.swap(layers);
      r.layerCount = SWAPWORD(uint16_t(r.layers.size()));
      // A glyph that stays but has lost all its layers is no longer a colour glyph.
      if (r.layers.empty()) {
        list.erase(list.begin() + i);
        continue;
      }
      ++i;
    }
    UPDATECOLRLIST();
    SOURCE.colrEdited = true;
  }

  // Bitmap strikes: the image files follow their glyphs.
  auto& glyphs = COLOURSBIX::SBIXGLYPHS();
  if (COLOURSBIX::HASDATA()) {
    using COLOURSBIX::GETSBIXFILENAME;
    using COLOURSBIX::SBIX_PPEM;
    std::error_code ec;
    // The files of the deleted glyphs go before others take over their names. The 32-bit counter
    // can pass a last of 65535, where a 16-bit one would wrap round.
    for (uint32_t g = first; g <= last && g < glyphs.size(); ++g)
      for (uint32_t s = 1; s <= glyphs[g].size(); ++s)
        fs::remove(GETSBIXFILENAME(uint16_t(g), SBIX_PPEM[s], glyphs[g][s - 1].kind), ec);
    // Must run upwards: with n = 3, glyph 16 may move to 13 only after 13 has moved to 10.
    for (uint32_t g = uint32_t(last) + 1; g < count && g < glyphs.size(); ++g) {
      if (glyphs[g].empty()) {
        COLOURSBIX::Tsbixstrikes().swap(glyphs[g - n]);  // nothing of a deleted glyph stays behind
        continue;
      }
      for (uint32_t s = 1; s <= glyphs[g].size(); ++s) {
        const uint8_t kind = glyphs[g][s - 1].kind;
        const std::string to = GETSBIXFILENAME(uint16_t(g - n), SBIX_PPEM[s], kind);
        const std::string from = GETSBIXFILENAME(uint16_t(g), SBIX_PPEM[s], kind);
        // If the rename fails, both names end up removed, so no image is left under the number of
        // another glyph.
        fs::remove(to, ec);
        fs::rename(from, to, ec);
        fs::remove(from, ec);
      }
      glyphs[g - n] = std::move(glyphs[g]);
      COLOURSBIX::Tsbixstrikes().swap(glyphs[g]);
    }
    // Empties the places freed at the end: of 100 glyphs with 3 deleted, 97 to 99.
    for (uint32_t g = count >= n ? count - n : 0; g < count && g < glyphs.size(); ++g)
      COLOURSBIX::Tsbixstrikes().swap(glyphs[g]);
  }

  // SVG documents.
  if (COLOURSVG::HASDATA() || !COLOURSVG::SVGFILES.empty()) COLOURSVG::REMOVESVGGLYPHS(first, last, count);
}

}  // namespace COLOURMOD
