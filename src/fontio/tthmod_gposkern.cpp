#include "fontio/tthmod_gposkern.h"

#include "fontio/tthmod_featurelist.h"
#include "model/bytes.h"
#include "model/kernst.h"

namespace TTHMOD {

bool GPOSKERNFEATURE = false;
uint64_t OPENEDKERNFINGERPRINT = 0;
bool GPOSKERNTOLD = false;

bool GPOSHASKERNFEATURE(const uint8_t* data, size_t length) {
  // the records before a damage in the list count
  std::vector<TFEATURERECORD> records;
  READFEATURELIST(data, length, records);
  zelk::ByteReader r(data, length);
  for (const TFEATURERECORD& rec : records) {
    if (rec.tag != 0x6B65726Eu) continue;  // 'kern'
    // the feature table: feature parameters offset, lookup index count
    if (r.inRange(rec.feature + 2, 2) && r.peekU16be(rec.feature + 2) > 0) return true;
  }
  return false;
}

uint64_t KERNFINGERPRINT() {
  // FNV-1a over the pairs
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint16_t v) {
    for (int b = 0; b < 2; ++b) {
      h ^= (v >> (8 * b)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  mix(KERNST::NUMKERNS);
  for (uint32_t n = 1; n <= KERNST::NUMKERNS && n < KERNST::KERNDATA.size(); ++n) {
    KERNST::TKERN p;
    KERNGET(uint16_t(n), p);
    mix(p.left);
    mix(p.right);
    mix(uint16_t(p.value));
  }
  return h;
}

}  // namespace TTHMOD
