// A glyph data file as versions before the header's check values wrote it: the 16 bytes of check
// values behind the 848-byte header taken out, and every offset the header gives moved to match.
// Damage done to such a file is found by the reader's field checks alone.
#pragma once

#include <cstdint>
#include <vector>

#include "fontio/tthmod_gfssums.h"
#include "fontio/tthmod_gfswrite.h"
#include "model/bytes.h"

namespace gfstest {

inline std::vector<uint8_t> earlierForm(const std::vector<uint8_t>& file) {
  using namespace TTHMOD;
  if (file.size() < GFIRSTRECORDNOW || zelk::getLE32(file.data()) != GFIRSTRECORDNOW) return file;
  std::vector<uint8_t> out(file.begin(), file.begin() + GHEADSIZE);
  out.insert(out.end(), file.begin() + GFIRSTRECORDNOW, file.end());
  TGHEAD h = deserialiseGHead(out.data(), GHEADSIZE);
  h.FIRSTRECORD = GHEADSIZE;
  if (h.METRICSOFFSET != 0) h.METRICSOFFSET -= GSUMSSIZE;
  if (h.CMAPOFFSET != 0) h.CMAPOFFSET -= GSUMSSIZE;
  for (int i = 1; i <= h.NUMCHUNKS && i <= MAXTABLES; ++i) h.DIR[i].setOffset(h.DIR[i].offset() - GSUMSSIZE);
  serialiseGHead(h, out.data());
  return out;
}

}  // namespace gfstest
