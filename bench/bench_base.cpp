/*
 * Times one pass over a 64 KiB buffer, summed as 16-bit words.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "model/bytes.h"

// Reading big-endian words through the checked reader.
static void BM_ByteReaderWords(benchmark::State& state) {
  std::vector<uint8_t> data(1 << 16, 0x5A);
  for (auto _ : state) {
    zelk::ByteReader r(data);
    // 32,768 words of 0x5A5A total 757,923,840, within 32 bits.
    uint32_t sum = 0;
    while (r.has(2)) sum += r.u16be();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ByteReaderWords);
