#include "fontio/tthmod_gposkern.h"

#include "model/bytes.h"
#include "model/kernst.h"

namespace TTHMOD {

bool GPOSKERNFEATURE = false;
uint64_t OPENEDKERNFINGERPRINT = 0;
bool GPOSKERNTOLD = false;

bool GPOSHASKERNFEATURE(const uint8_t* data, size_t length) {
  if (!data) return false;
  zelk::ByteReader r(data, length);
  // version 1.x: major, minor, then the script, feature and lookup list offsets
  r.seek(6);
  const uint16_t featureList = r.u16be();
  if (!r.ok() || featureList == 0 || !r.seek(featureList)) return false;
  const uint16_t count = r.u16be();
  if (!r.ok()) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = size_t(featureList) + 2 + 6 * size_t(i);
    if (!r.seek(at)) return false;
    const uint32_t tag = r.u32be();
    const uint16_t offset = r.u16be();
    if (!r.ok()) return false;
    if (tag != 0x6B65726Eu) continue;  // 'kern'
    // the feature table: feature parameters offset, lookup index count
    if (!r.seek(size_t(featureList) + offset + 2)) continue;
    const uint16_t lookups = r.u16be();
    if (r.ok() && lookups > 0) return true;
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
