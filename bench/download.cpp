// SPDX-License-Identifier: Apache-2.0
// Downloading a 256 MiB file from a local HTTP server: the download window against the curl command.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "quenor/download/veskdownloadfile.h"
#include "tests/support/downloadpeers.h"
#include "tests/support/headlessapp.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/scratchdir.h"

// Benchmarks fetching one 256 MiB file from a local HTTP server in two ways: through a
// VeskDownloadFile window driven by a headless app, and by spawning curl. Both benchmarks share
// one lazily built Site that holds the served file and an output directory, so each peer reads the
// same bytes. Fetched checks the saved file's size after every run. Each benchmark runs two
// wall-clock iterations, stops at the first failed download, and reports iterations times the file
// size as bytes.
extern char** environ;

namespace {

// 256 << 20 = 268,435,456 bytes.
constexpr std::size_t kFileSize = std::size_t{256} << 20;

// One server and one file for every run, so both peers fetch the same bytes the same way.
struct Site {
  Site() {
    const std::string block = vesktest::Pattern(std::size_t{1} << 20);
    std::ofstream file(root / "big.bin", std::ios::binary);
    // Whole blocks are appended until the count reaches kFileSize.
    for (std::size_t written = 0; written < kFileSize; written += block.size()) file << block;
  }
  vesktest::ScratchDir root;
  vesktest::ScratchDir out;
  // Members start in declaration order, so root exists before the server serves it. The
  // constructor body writes big.bin after the server has started.
  vesktest::LocalHttpServer server{root.Path()};
  const std::string url = server.Url("big.bin");
};

Site& TheSite() {
  // The first caller builds the site; later benchmarks reuse it.
  static Site site;
  return site;
}

bool Fetched(const std::string& path) {
  std::error_code error;
  // A missing file sets error instead of throwing, and counts as not fetched.
  return std::filesystem::file_size(path, error) == kFileSize && !error;
}

void BM_DownloadWindow(benchmark::State& state) {
  Site& site = TheSite();
  vesktest::HeadlessApp app;
  std::string target = site.out / "window.bin";
  for (auto _ : state) {
    // The user waits; the window's messages are answered as they come.
    app.Presenter().OperateDialog([&app](TDialog& d) {
      // The deadline keeps the benchmark from hanging if the window never ends its modal loop.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
      while (!d.IsModalEnded() && std::chrono::steady_clock::now() < deadline) {
        app.App().PumpWaitingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    VeskDownloadFile window(nullptr, nullptr, site.url.c_str(), target.data(), false, false);
    window.Execute();
    if (window.Result != 0 || !Fetched(target)) {
      state.SkipWithError(("the download failed: " + window.GetResultText()).c_str());
      break;
    }
  }
  // With two iterations this reports 512 MiB.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_DownloadWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_CurlCommand(benchmark::State& state) {
  Site& site = TheSite();
  const std::string target = site.out / "curl.bin";
  for (auto _ : state) {
    const char* argv[] = {"curl", "--silent", "--fail", "--output", target.c_str(), site.url.c_str(), nullptr};
    pid_t pid = 0;
    int status = -1;
    // A status of zero means curl exited normally with code 0. Because of --fail, an HTTP error
    // status also makes this fail.
    if (::posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0 ||
        ::waitpid(pid, &status, 0) != pid || status != 0 || !Fetched(target)) {
      state.SkipWithError("curl failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
