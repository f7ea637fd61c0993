// SPDX-License-Identifier: Apache-2.0
// The user of download windows under the headless presenter, for tests of code that fetches files.
#pragma once

#include <chrono>
#include <thread>

#include "quenor/download/veskdownloadfile.h"
#include "tests/support/headlessapp.h"

namespace vesktest {

// Queues count operators, one per download window to come: each waits (at most 30
// seconds) until its window ends or has a result, and closes a window that stays
// open to show a failure.
inline void OperateDownloadWindows(HeadlessApp& app, int count) {
  for (int i = 0; i < count; ++i) {
    app.Presenter().OperateDialog([&app](TDialog& d) {
      auto& w = dynamic_cast<VeskDownloadFile&>(d);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!d.IsModalEnded() && w.Result == 0 && std::chrono::steady_clock::now() < deadline) {
        app.App().PumpWaitingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (!d.IsModalEnded()) d.Close();
    });
  }
}

}  // namespace vesktest
