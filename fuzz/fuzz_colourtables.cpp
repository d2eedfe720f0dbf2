// libFuzzer target for the colour table readers: the first byte chooses the table (COLR, CPAL,
// sbix, "SVG "), the next two give the glyph count (sbix and SVG), the rest is the table. A table
// the reader accepts is written back from the model. Seed with the colour tables of the shared
// colour fonts, each behind its selector byte and big-endian glyph count.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "colour/colourmod.h"
#include "colour/coloursbix.h"
#include "colour/coloursvg.h"
#include "colour/svgraster.h"
#include "model/windows2.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WINDOWS2::SETMESSAGEBOXHOOK([](const std::string&, const std::string&, uint32_t) { return WINDOWS2::IDOK; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t which = data[0] % 5;
  const uint16_t glyphs = uint16_t(((data[1] << 8) | data[2]) % 2049);
  const std::vector<uint8_t> table(data + 3, data + size);
  zelk::ByteWriter out;
  switch (which) {
    case 0:
      if (COLOURMOD::READCOLRINFO(table.data(), table.size())) COLOURMOD::WRITECOLRINFO(out, glyphs);
      break;
    case 1:
      if (COLOURMOD::READCPALINFO(table.data(), table.size())) COLOURMOD::WRITECPALINFO(out);
      break;
    case 2:
      COLOURSBIX::READSBIXRECORDS(table.data(), table.size(), glyphs);
      break;
    case 3:
      COLOURSVG::READSVGRECORDS(table.data(), table.size(), glyphs);
      break;
    default: {
      std::vector<uint8_t> plain;
      SVGRASTER::GUNZIP(table.data(), table.size(), plain, size_t(1) << 20);
      break;
    }
  }
  return 0;
}
