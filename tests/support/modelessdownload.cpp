// SPDX-License-Identifier: Apache-2.0
// A host of one modeless download window on its terminal, as an embedding program has
// it: the host's own loop runs while the window fetches URL into FILE.
// Usage: modeless_download URL FILE. Prints the window's result once it has closed,
// then waits for a line on its input, so that a test can see what Ctrl-C does then.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "platform/window/consolepresenter.h"
#include "platform/window/tapplication.h"
#include "quenor/download/veskdownloadfile.h"

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  if (argc != 3) {
    std::fprintf(stderr, "usage: modeless_download URL FILE\n");
    return 2;
  }
  TApplication app("modeless-download", std::make_unique<ConsolePresenter>());
  std::string target = argv[2];
  auto window = std::make_unique<VeskDownloadFile>(nullptr, nullptr, argv[1], target.data(), false, false);
  if (!window->Create()) return 1;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (window->IsCreated() && std::chrono::steady_clock::now() < deadline) {
    app.PumpWaitingMessages();
    std::this_thread::sleep_for(5ms);
  }
  const int result = window->IsCreated() ? -1 : window->Result;
  window.reset();
  std::printf("result %d\n", result);
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  return 0;
}
