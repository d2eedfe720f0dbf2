// Glyph import from font files through FreeType.
#include "render/freetypeint_import.h"

#include <algorithm>
#include <vector>

#include "model/nodesunit_curves.h"
#include "render/freetypeint.h"

namespace FREETYPEINT {

uint32_t CMAPLOADS = 0;

namespace {

// The lowest character code of each glyph 1..65,535 of the cached file (0 = none).
std::vector<uint32_t>& cache() {
  static std::vector<uint32_t> c(65536, 0);
  return c;
}
std::string& cachedFile() {
  static std::string f;
  return f;
}

// Face 0 of a file, closed when the holder goes.
struct Face {
  FT_Face face = nullptr;
  explicit Face(const std::string& file) {
    FT_Library lib = FTLIBRARY();
    if (!lib || FT_New_Face(lib, file.c_str(), 0, &face) != 0) face = nullptr;
  }
  ~Face() {
    if (face) FT_Done_Face(face);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
};

}  // namespace

void CLEARCMAPCACHE() {
  std::fill(cache().begin(), cache().end(), 0u);
  cachedFile().clear();
}

uint16_t LOADFONTFT(const std::string& file) {
  CLEARCMAPCACHE();
  Face f(file);
  if (!f.face) return 0;
  return static_cast<uint16_t>(std::min<FT_Long>(f.face->num_glyphs, 65535));
}

int32_t LOADCMAPBUFFER(FT_Face face) {
  std::fill(cache().begin(), cache().end(), 0u);
  ++CMAPLOADS;
  if (!face) return 0;
  FT_UInt g = 0;
  FT_ULong code = FT_Get_First_Char(face, &g);
  while (g != 0) {
    if (g < 65536 && cache()[g] == 0) cache()[g] = static_cast<uint32_t>(code);
    code = FT_Get_Next_Char(face, code, &g);
  }
  return 0;
}

int32_t LOADGLYPHFT(NODESUNIT::TNODES& outline, uint32_t& code, const std::string& file, uint16_t glyph,
                    uint16_t& size) {
  Face f(file);
  if (!f.face) return 1;
  if (cachedFile() != file) {
    cachedFile() = file;
    LOADCMAPBUFFER(f.face);
  }
  if (glyph >= f.face->num_glyphs) return 1;
  if (FT_Set_Pixel_Sizes(f.face, 0, size == 0 ? 1000 : size) != 0) return 1;
  // The designer's outline, not a grid-fitted one, and never an embedded bitmap in its place.
  if (FT_Load_Glyph(f.face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 1;
  if (GLYPHTONODES(f.face->glyph, outline, outline.IsCubic != 0) != 0) return 1;
  size = f.face->units_per_EM;
  if (!outline.IsCubic) NODESUNIT::ADDALLCONTROLSN(outline);
  code = glyph == 0 ? 0 : cache()[glyph];
  return 0;
}

}  // namespace FREETYPEINT
