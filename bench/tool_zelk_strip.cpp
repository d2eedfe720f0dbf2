// zelk_strip FONT SIZE TEXT [OUT.pgm]: opens a font as the editor does and renders TEXT as the
// preview strip's text line (pair kerning on) at SIZE pixels per em; writes the bitmap as a
// grey PGM when OUT is given. The peer of hb-view in bench/preview_vs_hbview.sh.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "render/freetypeint_preview.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: zelk_strip FONT SIZE TEXT [OUT.pgm]\n");
    return 2;
  }
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  if (!TTHMOD::LOADFONT(argv[1], 0)) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  auto p = std::make_unique<FREETYPEINT::TPreview>();
  const int size = std::atoi(argv[2]);
  p->requestedWidth = 60000;
  p->requestedHeight = static_cast<uint16_t>(size * 3 / 2 + 20);
  if (!FREETYPEINT::PV_CREATEBITMAP(*p)) return 1;
  p->unitsPerEm = ZELK3H::METRICS.unitsPerEm;
  p->kerning = 1;
  p->textSize = static_cast<uint16_t>(size);
  FREETYPEINT::PV_PARSEPREVIEW(*p, argv[3]);
  FREETYPEINT::PV_CREATEPREVIEWSTRING(*p, 0xFFFF, 0);
  if (argc > 4) {
    const int w = std::min<int>(p->slotX[static_cast<size_t>(p->slotCount) + 1] + 10, int(p->bitmap.width));
    std::FILE* f = std::fopen(argv[4], "wb");
    if (!f) return 1;
    std::fprintf(f, "P5\n%d %u\n255\n", w, p->bitmap.rows);
    for (unsigned r = 0; r < p->bitmap.rows; ++r)
      std::fwrite(p->bitmap.buffer + size_t(r) * size_t(p->bitmap.pitch), 1, size_t(w), f);
    std::fclose(f);
  }
  return 0;
}
