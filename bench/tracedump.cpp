// SPDX-License-Identifier: Apache-2.0
// Dumping 16 MiB into a trace file; bench/tracedump.sh runs it against xxd on the same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "quenor/base/vesklogfile.h"

namespace {

constexpr std::size_t kSize = 16u << 20;

// The bytes of VESK_BENCH_INPUT when set (so that a peer can dump the very same
// bytes), else fixed pseudo-random bytes.
std::vector<char> Input() {
  if (const char* path = std::getenv("VESK_BENCH_INPUT")) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<char> data(kSize);
  std::mt19937 random(2007);
  for (char& c : data) c = static_cast<char>(random());
  return data;
}

void BM_TraceDump16MiB(benchmark::State& state) {
  const std::vector<char> data = Input();
  const std::string out = "/tmp/vesk-bench-trace-" + std::to_string(::getpid()) + ".trc";
  for (auto _ : state) {
    VeskLogFile log;
    if (log.OpenTrace(out.c_str()) != VeskLogFile::kOpened) {
      state.SkipWithError("cannot create the trace file");
      break;
    }
    log.DumpData(data.data(), static_cast<int>(data.size()), false, nullptr);
    log.Close();
  }
  ::unlink(out.c_str());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

BENCHMARK(BM_TraceDump16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
