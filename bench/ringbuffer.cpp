// SPDX-License-Identifier: Apache-2.0
// Ring buffer supply and consume throughput against plain memcpy of the same bytes, with their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/recordingreporter.h"
#include "quenor/base/veskbuffer.h"

namespace {

// The ring holds four chunks, so supply and consume wrap regularly.
void BM_Ring(benchmark::State& state) {
  const int chunk = static_cast<int>(state.range(0));
  VeskBuffer ring(chunk * 4 + chunk / 2);
  std::vector<char> in(static_cast<std::size_t>(chunk), 'x');
  std::vector<char> out(static_cast<std::size_t>(chunk));
  for (auto _ : state) {
    ring.ring_supply_data(in.data(), chunk);
    benchmark::DoNotOptimize(ring.ring_consume_data(out.data(), chunk));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * chunk);
}

// The same bytes moved twice, as the ring moves them: into storage, then out.
void BM_Memcpy(benchmark::State& state) {
  const std::size_t chunk = static_cast<std::size_t>(state.range(0));
  std::vector<char> in(chunk, 'x');
  std::vector<char> storage(chunk * 4 + chunk / 2);
  std::vector<char> out(chunk);
  std::size_t at = 0;
  for (auto _ : state) {
    if (at + chunk > storage.size()) at = 0;
    std::memcpy(storage.data() + at, in.data(), chunk);
    std::memcpy(out.data(), storage.data() + at, chunk);
    at += chunk;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(chunk));
}

BENCHMARK(BM_Ring)->Arg(64)->Arg(4096)->Arg(65536);
BENCHMARK(BM_Memcpy)->Arg(64)->Arg(4096)->Arg(65536);

}  // namespace

int main(int argc, char** argv) {
  veskbench::RecordingReporter reporter;
  veskbench::RunAndRecord(&argc, argv, reporter);
  for (const char* size : {"64", "4096", "65536"}) {
    const double ring = reporter.Time(std::string("BM_Ring/") + size);
    const double copy = reporter.Time(std::string("BM_Memcpy/") + size);
    if (ring <= 0 || copy <= 0) continue;
    std::printf("ring buffer throughput / memcpy throughput at %6s B: %.2f%s\n", size,
                copy / ring,
                std::string(size) == "4096" ? "  (goal: at least 0.70)" : "");
  }
  return 0;
}
