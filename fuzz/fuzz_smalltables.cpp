// The small tables read whole or only noted: OS/2, gasp, hdmx, VDMX, PCLT, hhea and vhea. The
// first byte chooses which of them the rest of the input stands for (one bit each, so one input
// can be several tables at once). Seeds: fuzz/corpus/fuzz_smalltables.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fontio/tthmod_readtables.h"
#include "fontio/tthmod_tabledir.h"
#include "table_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const tags[] = {"OS/2", "gasp", "hdmx", "VDMX", "PCLT", "hhea", "vhea", "vmtx"};
  const std::vector<uint8_t> table(data + 1, data + size);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> tables;
  for (int k = 0; k < 8; ++k)
    if (data[0] & (1 << k)) tables.emplace_back(tags[k], table);
  const auto font = fuzztable::sfnt(tables);
  zelk::ByteReader f(font);
  if (!TTHMOD::READDIRECTORY(f)) return 0;
  if (data[0] & 0x20) TTHMOD::READHHEAMAXP(f, false);  // hhea first: the OS/2 fallback uses it
  TTHMOD::READOS2(f);
  TTHMOD::READHDMX();
  TTHMOD::READGASP(f);
  TTHMOD::READPCLTVDMX();
  TTHMOD::READVHEA(f);
  return 0;
}
