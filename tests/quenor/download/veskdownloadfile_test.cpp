// SPDX-License-Identifier: Apache-2.0
// The URL download window against a local HTTP server: outcomes, labels, cancel, cache mode, two windows.
#include "quenor/download/veskdownloadfile.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/winapi/systime.h"
#include "platform/window/consolepresenter.h"
#include "platform/window/tcontrol.h"
#include "quenor/download/veskdownloadctrl.h"
#include "quenor/download/veskstatuscallback.h"
#include "tests/support/downloadpeers.h"
#include "tests/support/headlessapp.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/scratchdir.h"

namespace {

using namespace std::chrono_literals;
using vesktest::Pattern;
using vesktest::ReadFile;
using vesktest::ScratchDir;

// A download window that keeps every status line it showed.
class RecordingWindow final : public VeskDownloadFile {
 public:
  using VeskDownloadFile::VeskDownloadFile;

  // Each entry is the status label's text as it stood right after the base window handled one
  // stage message, in arrival order; Showed searches these entries.
  std::vector<std::string> lines;
  // Runs after each stage the window has shown.
  std::function<void()> onStatus;

  // The base handler runs first, so the recorded label and any onStatus callback see the window
  // already updated for this stage. Other messages pass through without being recorded.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = VeskDownloadFile::WindowProc(message, wParam, lParam);
    if (message == kDownloadMsgStatus) {
      lines.push_back(Label(kStatusLabel));
      if (onStatus) onStatus();
    }
    return result;
  }

  // The "<no control>" text makes a missing control fail an equality check with a readable value
  // instead of crashing on a null pointer.
  std::string Label(int id) const {
    const TControl* c = GetControl(id);
    return c ? c->GetCaption() : "<no control>";
  }
  // Treats the progress control as a TGauge; its value is the bar's percentage, 0 to 100 in these
  // tests.
  int Bar() const { return static_cast<TGauge*>(GetControl(kProgressBar))->GetValue(); }
  bool CancelEnabled() const { return GetControl(IDCANCEL)->IsWindowEnabled(); }
  bool Showed(const std::string& prefix) const {
    for (const std::string& line : lines)
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

// Handles the application's messages until done holds; false when it did not
// within the limit.
bool PumpUntil(TApplication& app, const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
  // The deadline uses the steady clock, so a change to the wall clock cannot stretch or cut the
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // done is checked before the deadline, so a condition that already holds returns true even with
  // a zero limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    app.PumpWaitingMessages();
    // The 1 ms sleep keeps the loop from spinning while the transfer's worker makes progress.
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Serves files from m_site over a local HTTP server and writes downloads into m_out; each test
// gets fresh scratch directories.
class DownloadWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // data.bin is 300 * 1024 + 17 = 307217 bytes and mid.bin is 262144. big.bin is 2 << 20 =
    // 2097152 bytes, large enough on the slow path to still be running when a test cancels it.
    m_site.Write("data.bin", m_data);
    m_site.Write("mid.bin", m_mid);
    m_site.Write("big.bin", Pattern(2 << 20));
  }

  // Runs w modally. The operator, when given, acts on the running window;
  // otherwise it answers messages until the window closes by itself.
  int Run(RecordingWindow& w, const std::function<void(TDialog&)>& operate = {}) {
    // The operator is registered before Execute, which blocks in the modal loop; the presenter
    // calls it while the window runs.
    m_app.Presenter().OperateDialog([&](TDialog& d) {
      if (operate) {
        operate(d);
      } else {
        EXPECT_TRUE(PumpUntil(m_app.App(), [&] { return d.IsModalEnded(); })) << "the window never closed";
      }
    });
    // Returns the modal answer, which is IDOK or IDCANCEL in these tests.
    return w.Execute();
  }
  bool Pump(const std::function<bool()>& done) { return PumpUntil(m_app.App(), done); }

  vesktest::HeadlessApp m_app;
  const std::string m_data = Pattern(300 * 1024 + 17);
  const std::string m_mid = Pattern(256 * 1024);
  ScratchDir m_site;
  ScratchDir m_out;
  // Declared after m_site: members are initialized in declaration order, so the site directory
  // exists before the server is given its path.
  vesktest::LocalHttpServer m_server{m_site.Path()};
};

TEST_F(DownloadWindow, CompletesWithBytesTotalAndSpeed) {
  // announced says whether the server sends the total size; the nolength path sends none.
  const struct {
    const char* path;
    const std::string& bytes;
    bool announced;
  } cases[] = {
      {"data.bin", m_data, true},
      {"slow/mid.bin", m_mid, true},  // long enough for a speed measured in milliseconds
      {"redirect/data.bin", m_data, true},
      {"nolength/data.bin", m_data, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string url = m_server.Url(c.path);
    std::string target = m_out / "got.bin";
    // Removing the target first means ReadFile compares only this case's bytes.
    std::filesystem::remove(target);
    // The arguments are parent, caption (null gives "File Download"), URL, target buffer, cache
    // mode and hidden.
    RecordingWindow w(nullptr, nullptr, url.c_str(), target.data(), false, false);
    EXPECT_EQ(Run(w), IDOK);
    EXPECT_EQ(w.Result, 0) << w.Label(VeskDownloadFile::kStatusLabel);
    EXPECT_EQ(ReadFile(target), c.bytes);
    EXPECT_EQ(w.GetCaption(), "File Download");
    EXPECT_EQ(w.Label(VeskDownloadFile::kUrlLabel), url);
    EXPECT_EQ(w.Label(VeskDownloadFile::kFileLabel), target);
    EXPECT_TRUE(w.Showed("Finding server...  127.0.0.1"));
    EXPECT_TRUE(w.Showed("Connecting...  "));
    EXPECT_TRUE(w.Showed("Beginning execution...  "));
    EXPECT_TRUE(w.Showed("End of execution...  "));
    // Only the redirect path shows a redirecting stage; for every other path Showed must be false.
    EXPECT_EQ(w.Showed("Redirecting...  "), std::string(c.path).rfind("redirect/", 0) == 0);
    // Over: the one button reads Close (the window closed by itself already).
    EXPECT_TRUE(w.IsOver());
    EXPECT_EQ(w.Label(IDCANCEL), "&Close");
    const auto size = static_cast<unsigned long>(c.bytes.size());
    if (c.announced) {
      EXPECT_EQ(w.TotalBytes, size);
      EXPECT_EQ(w.Label(VeskDownloadFile::kReceivedLabel),
                " Received " + std::to_string(size) + " of " + std::to_string(size) + " bytes");
      EXPECT_EQ(w.Bar(), 100);
      EXPECT_EQ(w.Label(VeskDownloadFile::kSpeedLabel).rfind(" Speed:  ", 0), 0u);
    } else {
      EXPECT_EQ(w.TotalBytes, 0u);
      EXPECT_EQ(w.Label(VeskDownloadFile::kReceivedLabel), "");
      EXPECT_EQ(w.Label(VeskDownloadFile::kSpeedLabel), "");
      EXPECT_EQ(w.Bar(), 0);
    }
    // Speed is total bytes over elapsed milliseconds; with Elapsed 0 the window stores
    // kInstantSpeed instead of dividing. In the nolength case TotalBytes is 0, so the expected
    // speed is 0.
    if (w.Elapsed > 0) {
      EXPECT_FLOAT_EQ(w.Speed, static_cast<float>(w.TotalBytes) / static_cast<float>(w.Elapsed));
    } else {
      EXPECT_FLOAT_EQ(w.Speed, VeskDownloadFile::kInstantSpeed);
    }
  }
  // 64 chunks 20 ms apart.
  RecordingWindow slow(nullptr, nullptr, m_server.Url("slow/mid.bin").c_str(), (m_out / "slow.bin").data(),
                       false, false);
  Run(slow);
  // 64 chunks 20 ms apart span at least 63 * 20 = 1260 ms, so one second is a safe lower bound for
  // Elapsed.
  EXPECT_GE(slow.Elapsed, 1000u);
}

TEST_F(DownloadWindow, FetchesAFileUrl) {
  // A file URL bypasses the server and copies straight from the site directory.
  const std::string url = "file://" + (m_site / "data.bin");
  std::string target = m_out / "copy.bin";
  RecordingWindow w(nullptr, "Local", url.c_str(), target.data(), false, false);
  EXPECT_EQ(Run(w), IDOK);
  EXPECT_EQ(w.Result, 0) << w.Label(VeskDownloadFile::kStatusLabel);
  EXPECT_EQ(w.GetCaption(), "Local");
  EXPECT_EQ(ReadFile(target), m_data);
}

// Refused URLs and failed transfers: the shown window waits for its close box with
// the outcome on its status line; a hidden one closes by itself.
TEST_F(DownloadWindow, RefusedAndFailedTransfersReportTheirOutcome) {
  vesktest::RefusingPort refusing;
  // RefusingPort gives a local port that refuses connections, so the transfer fails on the network
  // rather than with an HTTP error.
  const std::string refused = "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/x.bin";
  const struct {
    std::string url;
    int result;
    const char* status;  // the status line begins with it
  } cases[] = {
      {"", VeskDownloadFile::kInvalidUrl, "Download URL is invalid"},
      {"not a url", VeskDownloadFile::kInvalidUrl, "Download URL is invalid"},
      {"gopher://127.0.0.1/x", VeskDownloadFile::kInvalidUrl, "Download URL is invalid"},
      {refused, VeskDownloadFile::kFailed, "Download failed  "},
      {m_server.Url("missing.bin"), VeskDownloadFile::kFailed, "Download failed  "},
  };
  for (const auto& c : cases) {
    // Each URL runs both shown and hidden, because the two end differently.
    for (const bool hidden : {false, true}) {
      SCOPED_TRACE(c.url + (hidden ? " (hidden)" : ""));
      std::string target = m_out / "never.bin";
      RecordingWindow w(nullptr, nullptr, c.url.c_str(), target.data(), false, hidden);
      const int answer = Run(w, [&](TDialog& d) {
        // Result turns nonzero once an outcome is reported, since success is 0. A hidden window
        // may end its modal loop first.
        ASSERT_TRUE(Pump([&] { return w.Result != 0 || d.IsModalEnded(); }));
        if (hidden) {
          // It closes by itself, having never been shown.
          EXPECT_TRUE(Pump([&] { return d.IsModalEnded(); }));
          EXPECT_FALSE(d.IsWindowVisible());
          return;
        }
        EXPECT_FALSE(d.IsModalEnded()) << "a shown window waits for its user";
        EXPECT_EQ(w.Label(VeskDownloadFile::kStatusLabel).rfind(c.status, 0), 0u)
            << w.Label(VeskDownloadFile::kStatusLabel);
        // The status line equals GetResultText, so the caller reads afterwards the same reason the
        // user saw.
        EXPECT_EQ(w.Label(VeskDownloadFile::kStatusLabel), w.GetResultText());
        EXPECT_TRUE(w.CancelEnabled()) << "the one button closes the window";
        EXPECT_EQ(w.Label(IDCANCEL), "&Close");
        EXPECT_EQ(w.Bar(), 0);
        EXPECT_TRUE(d.Click(IDCANCEL));
      });
      EXPECT_FALSE(std::filesystem::exists(target));
      if (hidden) {
        EXPECT_EQ(answer, IDOK);
        EXPECT_EQ(w.Result, c.result);
      } else {
        // A shown window closed by its button answers IDCANCEL; a hidden one answers IDOK and
        // leaves its code in Result.
        EXPECT_EQ(answer, IDCANCEL);
        // Closing a refused window counts as a cancel; a failure keeps its reason.
        EXPECT_EQ(w.Result, c.result == VeskDownloadFile::kFailed ? c.result : VeskDownloadFile::kCancelled);
      }
      if (w.Result == VeskDownloadFile::kFailed) {
        EXPECT_GT(w.GetResultText().size(), std::string("Download failed  ").size()) << "a reason is given";
      }
      // Every case fails before any total arrives, so no size or speed is recorded.
      EXPECT_EQ(w.TotalBytes, 0u);
      EXPECT_EQ(w.Speed, 0.0f);
    }
  }
}

TEST_F(DownloadWindow, CancelIsAcknowledgedAndTheButtonThenCloses) {
  std::string target = m_out / "cancelled.bin";
  // On the slow path big.bin stays in its download stage long enough for the click to land
  // mid-transfer.
  RecordingWindow w(nullptr, nullptr, m_server.Url("slow/big.bin").c_str(), target.data(), false, false);
  const int answer = Run(w, [&](TDialog& d) {
    ASSERT_TRUE(Pump([&] { return w.Showed("Downloading file...  "); }));
    // The first click only asks for a cancel. The window stays open until the worker acknowledges
    // it with "Cancelled.".
    EXPECT_TRUE(d.Click(IDCANCEL));
    ASSERT_TRUE(Pump([&] { return w.Label(VeskDownloadFile::kStatusLabel) == "Cancelled."; }));
    EXPECT_EQ(w.Result, VeskDownloadFile::kCancelled);
    EXPECT_FALSE(d.IsModalEnded());
    // After the acknowledgement the button reads Close, and closes.
    EXPECT_TRUE(w.CancelEnabled());
    EXPECT_EQ(w.Label(IDCANCEL), "&Close");
    EXPECT_TRUE(d.Click(IDCANCEL));
    EXPECT_TRUE(d.IsModalEnded());
  });
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(w.Result, VeskDownloadFile::kCancelled);
  // A cancelled transfer resets TotalBytes and leaves no partial target file behind.
  EXPECT_EQ(w.TotalBytes, 0u);
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(DownloadWindow, ClosingDuringATransferStopsTheWorker) {
  std::string target = m_out / "closed.bin";
  {
    RecordingWindow w(nullptr, nullptr, m_server.Url("slow/big.bin").c_str(), target.data(), false, false);
    EXPECT_EQ(Run(w,
                  [&](TDialog& d) {
                    ASSERT_TRUE(Pump([&] { return w.Showed("Downloading file...  "); }));
                    // Close, rather than the button, ends the modal loop as a cancel while the
                    // worker is still mid-transfer.
                    d.Close();
                  }),
              IDCANCEL);
    EXPECT_EQ(w.Result, VeskDownloadFile::kCancelled);
    // Nobody answers the worker now: it waits on its next stage until the window goes.
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(DownloadWindow, CacheModeFillsTheCallersBufferAtStage14) {
  // CacheHome points the cache location at a scratch directory while it lives, so the cached file
  // name can be checked against it.
  ScratchDir cache;
  vesktest::CacheHome home(cache.Path());
  // In cache mode the window writes the cached file's name into this buffer; the buffer starts
  // empty.
  char buffer[VeskDownloadFile::kNameSize] = "";
  std::string atStage14, labelAtStage14;
  RecordingWindow w(nullptr, nullptr, m_server.Url("data.bin").c_str(), buffer, true, false);
  // Takes a snapshot of the buffer and the file label at the first "cached file name" line only;
  // atStage14 being set skips every later line.
  w.onStatus = [&] {
    if (atStage14.empty() && w.lines.back().rfind("Cached file name is available...  ", 0) == 0) {
      atStage14 = buffer;
      labelAtStage14 = w.Label(VeskDownloadFile::kFileLabel);
      EXPECT_EQ(w.lines.back(), "Cached file name is available...  " + atStage14);
    }
  };
  EXPECT_EQ(Run(w), IDOK);
  EXPECT_EQ(w.Result, 0) << w.Label(VeskDownloadFile::kStatusLabel);
  // A non-empty snapshot proves the name was already in the buffer at that stage, before the
  // transfer finished.
  ASSERT_FALSE(atStage14.empty()) << "the buffer was filled before the data";
  EXPECT_EQ(atStage14, buffer);
  EXPECT_EQ(labelAtStage14, atStage14);
  // The cached file lies under the cache home's vesk directory.
  EXPECT_EQ(atStage14.rfind(cache.Path() + "/vesk/", 0), 0u) << atStage14;
  EXPECT_EQ(ReadFile(buffer), m_data);
}

TEST_F(DownloadWindow, OneWindowsCancelLeavesTheOtherTransferAlone) {
  std::string targetA = m_out / "a.bin";
  std::string targetB = m_out / "b.bin";
  RecordingWindow a(nullptr, "A", m_server.Url("slow/big.bin").c_str(), targetA.data(), false, false);
  RecordingWindow b(nullptr, "B", m_server.Url("slow/mid.bin").c_str(), targetB.data(), false, false);
  // Create makes both windows modeless, so pumping the one shared application drives both
  // transfers.
  ASSERT_TRUE(a.Create());
  ASSERT_TRUE(b.Create());
  // Both transfers must be mid-download before the cancel, so the test shows that one window's
  // cancel does not reach the other's worker.
  ASSERT_TRUE(Pump([&] { return a.Showed("Downloading file...  ") && b.Showed("Downloading file...  "); }));
  ASSERT_TRUE(a.Click(IDCANCEL));
  // b closes itself when it succeeds, so !IsCreated marks its end. a is shown, so it stays open
  // after its acknowledgement.
  ASSERT_TRUE(Pump([&] { return !b.IsCreated() && a.Label(VeskDownloadFile::kStatusLabel) == "Cancelled."; }));
  EXPECT_EQ(a.Result, VeskDownloadFile::kCancelled);
  EXPECT_FALSE(std::filesystem::exists(targetA));
  EXPECT_EQ(b.Result, 0) << b.Label(VeskDownloadFile::kStatusLabel);
  EXPECT_FALSE(b.Showed("Cancelled."));
  EXPECT_EQ(ReadFile(targetB), m_mid);
  // A later transfer starts with its own signal clear.
  std::string targetC = m_out / "c.bin";
  // A third window started after the cancel must complete normally, so the cancel state is not
  // left set for later transfers.
  RecordingWindow c(nullptr, "C", m_server.Url("data.bin").c_str(), targetC.data(), false, false);
  EXPECT_EQ(Run(c), IDOK);
  EXPECT_EQ(c.Result, 0);
}

// The status line, bar and labels for stages handed to the window directly.
TEST_F(DownloadWindow, ShowsEachStageAsItArrives) {
  std::string target = m_out / "t.bin";
  // With an empty URL and no message handled, the worker never starts; only the stages the test
  // sends change the labels.
  RecordingWindow w(nullptr, nullptr, "", target.data(), false, false);
  ASSERT_TRUE(w.Create());  // no message is handled: nothing starts
  const struct {
    ULONG progress, total, code;
    const wchar_t* text;
    const char* status;
    int bar;  // -1: unchanged
  } cases[] = {
      {0, 0, 1, L"127.0.0.1", "Finding server...  127.0.0.1", -1},
      {0, 0, 25, L"x", "???  x", -1},
      {0, 0, 26, L"x", "???  x", -1},
      {0, 0, 2, L"snow \x2603", "Connecting...  ???", -1},
      {0, 0, 13, L"caf\xE9 \x20AC", "File MIME type is available...  caf\xE9 \x80", -1},
      {0, 0, 14, L"/cache/elsewhere", nullptr, -1},  // file mode: the window's own file
      {0, 0, 5, nullptr, "Downloading file...  ", -1},
      {3000000000u, 4000000000u, 5, nullptr, "Downloading file...  ", 75},
      {10, 0, 5, nullptr, "Downloading file...  ", 75},  // no total: the bar stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The record lives on the stack; SendMessage is synchronous, so the pointer stays valid while
    // the window handles it.
    VeskDownloadProgress record{c.progress, c.total, c.code, c.text};
    w.SendMessage(kDownloadMsgStatus, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(w.Label(VeskDownloadFile::kStatusLabel),
              c.status ? std::string(c.status) : "Cached file name is available...  " + target);
    if (c.bar >= 0) {
      // 3000000000 of 4000000000 must give 75, although 3000000000 * 100 = 3e11 would not fit in
      // 32 bits.
      EXPECT_EQ(w.Bar(), c.bar);
    }
  }
  EXPECT_EQ(w.Label(VeskDownloadFile::kFileLabel), target);
  // The received label still reads 3e9 of 4e9, because the later record with total 0 did not
  // change it.
  EXPECT_EQ(w.Label(VeskDownloadFile::kReceivedLabel), " Received 3000000000 of 4000000000 bytes");

  // A total in the very millisecond of the start: the speed has no time to divide by.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Elapsed holds the start tick before the total arrives; the window turns it into elapsed time
    // when it handles the stage.
    w.Elapsed = GetTickCount();
    VeskDownloadProgress record{100, 200, 4, nullptr};
    w.SendMessage(kDownloadMsgStatus, 0, reinterpret_cast<LPARAM>(&record));
    // If the tick moved during handling, the elapsed time may not be zero, so the attempt is
    // retried.
    if (GetTickCount() != w.Elapsed) continue;
    EXPECT_FLOAT_EQ(w.Speed, VeskDownloadFile::kInstantSpeed);
    EXPECT_EQ(w.Label(VeskDownloadFile::kSpeedLabel), " Speed:  10000.0 Kb/sec.");
    // TotalBytes takes the record's total, 200, not its progress, 100.
    EXPECT_EQ(w.TotalBytes, 200u);
    return;
  }
  // Reached only if none of the 100 attempts finished within one tick.
  ADD_FAILURE() << "the tick count moved in every attempt";
}

}  // namespace

TEST_F(DownloadWindow, OnATerminalTheWindowIsAProgressLineModalOrModeless) {
  const struct {
    const char* path;
    bool modeless;
    int result;
    const char* last;  // how the last line ends
  } cases[] = {
      {"slow/mid.bin", false, 0, " of 262144 bytes  100%"},
      {"slow/mid.bin", true, 0, " of 262144 bytes  100%"},
      {"absent.bin", false, VeskDownloadFile::kFailed, "Download failed  The requested URL returned error: 404"},
      {"absent.bin", true, VeskDownloadFile::kFailed, "Download failed  The requested URL returned error: 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.modeless ? " modeless" : " modal"));
    std::istringstream in;
    std::ostringstream out;
    // ConsolePresenter writes progress lines to out instead of drawing windows, at a width of 80
    // columns.
    TApplication console("console", std::make_unique<ConsolePresenter>(in, out, false, 80));
    const std::string url = m_server.Url(c.path);
    std::string target = m_out / "got.bin";
    std::filesystem::remove(target);
    VeskDownloadFile w(nullptr, nullptr, url.c_str(), target.data(), false, false);
    // A modeless window runs in the console application's loop through PumpUntil; a modal one runs
    // its own loop inside Execute.
    if (c.modeless) {
      ASSERT_TRUE(w.Create());
      // It runs in the host's loop and closes by itself, even after a failure.
      EXPECT_TRUE(PumpUntil(console, [&] { return !w.IsCreated(); }));
    } else {
      w.Execute();
    }
    EXPECT_EQ(w.Result, c.result);
    // The target exists only after a successful transfer.
    EXPECT_EQ(std::filesystem::exists(target), c.result == 0);
    // One line a second (not a terminal), each naming the URL; the last tells the end.
    std::string text = out.str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.rfind(url + "  ", 0), 0u) << text;
    // Dropping the trailing newline lets rfind('\n') find the start of the last line. With a
    // single line rfind gives npos, and npos + 1 wraps to 0.
    text.pop_back();
    const std::string last = text.substr(text.rfind('\n') + 1);
    EXPECT_EQ(last.rfind(url + "  ", 0), 0u) << last;
    // On success the speed after the final double space varies between runs, so it is cut off
    // before comparing the tail.
    const std::string end = c.result == 0 ? last.substr(0, last.rfind("  ")) : last;  // the speed varies
    EXPECT_EQ(end.substr(end.size() - std::string(c.last).size()), c.last) << last;
  }
}

// A modeless window has no loop of its own to look for Ctrl-C: the host's loop takes
// it, the window closes as cancelled with its line saying so, and the process's own
// handling of SIGINT is back once no transfer is shown.
TEST_F(DownloadWindow, OnATerminalCtrlCCancelsAModelessWindowFromTheHostsLoop) {
  std::istringstream in;
  std::ostringstream out;
  TApplication console("console", std::make_unique<ConsolePresenter>(in, out, false, 80));
  // The SIGINT disposition from before the window exists is kept, so the test can check it is put
  // back.
  struct ::sigaction before {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &before), 0);
  // The ten-second pump limit below is shorter than this path's twenty-second delay, so the window
  // can only close through the cancel.
  const std::string url = m_server.Url("hang/data.bin");  // nothing comes for twenty seconds
  std::string target = m_out / "hang.bin";
  VeskDownloadFile w(nullptr, nullptr, url.c_str(), target.data(), false, false);
  ASSERT_TRUE(w.Create());
  // Waiting for the first line ensures the transfer is shown, and its interrupt handling is in
  // place, before the signal is raised.
  ASSERT_TRUE(PumpUntil(console, [&] { return out.str().rfind(url + "  ", 0) == 0; }));
  ASSERT_EQ(::raise(SIGINT), 0);
  EXPECT_TRUE(PumpUntil(console, [&] { return !w.IsCreated(); }, 10s)) << out.str();
  EXPECT_EQ(w.Result, VeskDownloadFile::kCancelled);
  EXPECT_FALSE(std::filesystem::exists(target));
  std::string text = out.str();
  ASSERT_FALSE(text.empty());
  text.pop_back();
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), url + "  Cancelled.") << text;
  struct ::sigaction after {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &after), 0);
  // Once the window is gone, SIGINT's handler matches the one saved before.
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}
