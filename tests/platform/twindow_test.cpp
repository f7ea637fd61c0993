// SPDX-License-Identifier: Apache-2.0
// Windows: handles, children, the response table, and messages within and across threads.
#include "platform/window/twindow.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/headlessapp.h"

namespace {

// WM_USER + 1 lies above the system message range, so kPing reaches only the responses the tests
// set.
constexpr UINT kPing = WM_USER + 1;

}  // namespace

// The handle maps back to its TWindow only while the object lives. After delete, a send by handle
// returns 0 and a post returns false.
TEST(TWindow, HandlesFindLiveWindowsOnly) {
  vesktest::HeadlessApp t;
  auto* window = new TWindow(nullptr, "main");
  const HWND handle = window->GetHandle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(TWindow::FromHandle(handle), window);
  EXPECT_TRUE(IsWindow(handle));
  delete window;
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(SendMessage(handle, kPing, 0, 0), 0) << "a stale handle reaches nothing";
  EXPECT_FALSE(PostMessage(handle, kPing, 0, 0));
}

// Deleting a child takes it off the parent's list. Deleting the parent destroys the remaining
// child too, so its handle stops being a window.
TEST(TWindow, ChildrenAreDestroyedWithTheirParent) {
  vesktest::HeadlessApp t;
  auto* parent = new TWindow(nullptr, "parent");
  auto* first = new TWindow(parent, "first");
  auto* second = new TWindow(parent, "second");
  const HWND secondHandle = second->GetHandle();
  delete first;  // leaves the parent's list by itself
  ASSERT_EQ(parent->GetChildren().size(), 1u);
  EXPECT_EQ(second->GetParentO(), parent);
  EXPECT_EQ(second->GetParentH(), parent->GetHandle());
  EXPECT_EQ(second->GetApplication(), &t.App());
  delete parent;
  EXPECT_FALSE(IsWindow(secondHandle));
}

// SetFocus returns the handle that held the focus before. Deleting the focused window leaves no
// focus rather than giving it to first.
TEST(TWindow, OneWindowHoldsTheFocusUntilItGoes) {
  vesktest::HeadlessApp t;
  TWindow first(nullptr, "first");
  auto* second = new TWindow(nullptr, "second");
  const HWND before = GetFocus();
  EXPECT_EQ(first.SetFocus(), before);
  EXPECT_EQ(second->SetFocus(), first.GetHandle());
  EXPECT_TRUE(second->HasFocus());
  EXPECT_FALSE(first.HasFocus());
  EXPECT_EQ(GetFocus(), second->GetHandle());
  delete second;
  EXPECT_EQ(GetFocus(), nullptr) << "a window that goes takes the focus with it";
  first.SetFocus();
  EXPECT_EQ(GetFocus(), first.GetHandle());
}

// A response receives wParam and lParam and returns the result. A command response matches both
// the id in the low word and the notification code in the high word, so the second WM_COMMAND,
// with code 1, misses it.
TEST(TWindow, DispatchesMessagesAndCommandsToTheirResponses) {
  vesktest::HeadlessApp t;
  TWindow window(nullptr, "w");
  window.SetResponse(kPing, [](WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); });
  int clicked = 0;
  window.SetCommandResponse(22453, 0, [&] { ++clicked; });
  EXPECT_EQ(window.SendMessage(kPing, 2, 40), 42);
  EXPECT_EQ(SendMessage(window.GetHandle(), kPing, 1, 1), 2);
  EXPECT_EQ(window.SendMessage(WM_USER + 99), 0) << "an unhandled message answers 0";
  window.SendMessage(WM_COMMAND, MAKELONG(22453, 0), 0);
  window.SendMessage(WM_COMMAND, MAKELONG(22453, 1), 0);  // another notification code
  EXPECT_EQ(clicked, 1);
}

// Both ways of posting enqueue, and PumpWaitingMessages handles the messages in the order they
// were posted.
TEST(TWindow, PostedMessagesArriveInOrderThroughTheLoop) {
  vesktest::HeadlessApp t;
  TWindow window(nullptr, "w");
  std::vector<WPARAM> seen;
  window.SetResponse(kPing, [&](WPARAM w, LPARAM) {
    seen.push_back(w);
    return 0;
  });
  EXPECT_TRUE(window.PostMessage(kPing, 1));
  EXPECT_TRUE(PostMessage(window.GetHandle(), kPing, 2, 0));
  EXPECT_TRUE(seen.empty()) << "posting never handles at once";
  t.App().PumpWaitingMessages();
  EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2}));
}

// The worker's send is handled on the test thread inside Run(), after which the worker quits with
// 0. The timer quits with 1, so a send that never gets through fails the Run() check instead of
// hanging.
TEST(TWindow, SendFromAnotherThreadBlocksUntilTheWindowThreadHandledIt) {
  vesktest::HeadlessApp t;
  TWindow window(nullptr, "w");
  std::atomic<std::thread::id> handledOn;
  window.SetResponse(kPing, [&](WPARAM w, LPARAM) {
    handledOn = std::this_thread::get_id();
    return static_cast<LRESULT>(w * 2);
  });
  std::atomic<LRESULT> answer = -1;
  std::thread worker([&] {
    answer = window.SendMessage(kPing, 21);
    t.App().Quit(0);
  });
  // Bounded: the loop is stopped by a timer if the worker never gets through.
  QTimer::singleShot(10000, [&] { t.App().Quit(1); });
  EXPECT_EQ(t.App().Run(), 0);
  worker.join();
  EXPECT_EQ(answer.load(), 42);
  EXPECT_EQ(handledOn.load(), std::this_thread::get_id());
}

// The post with 1 is queued before the send with 2. HandleSentMessages answers only the waiting
// send, giving 3, while the post stays queued for PumpWaitingMessages.
TEST(TWindow, AThreadWaitingForASenderAnswersItsSendsAndLeavesPostsQueued) {
  vesktest::HeadlessApp t;
  TWindow window(nullptr, "w");
  std::vector<WPARAM> seen;
  window.SetResponse(kPing, [&](WPARAM w, LPARAM) {
    seen.push_back(w);
    return static_cast<LRESULT>(w + 1);
  });
  window.PostMessage(kPing, 1);
  std::atomic<LRESULT> answer = -1;
  std::atomic<bool> done = false;
  std::thread sender([&] {
    answer = window.SendMessage(kPing, 2);
    done = true;
  });
  // Without the event loop: only what is being sent is handled.
  for (int i = 0; i < 10000 && !done; ++i) {
    window.HandleSentMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!done) {
    ADD_FAILURE() << "the send was never answered";
    // Pumping also handles the pending send, so the join below cannot hang.
    t.App().PumpWaitingMessages();  // releases the sender
  }
  sender.join();
  EXPECT_EQ(answer.load(), 3);
  EXPECT_EQ(seen, (std::vector<WPARAM>{2}));
  t.App().PumpWaitingMessages();
  EXPECT_EQ(seen, (std::vector<WPARAM>{2, 1}));
}

// The worker adds 20 + 1 = 21 to answered for each live reply. Any other nonzero reply counts as
// wrong.
TEST(TWindow, SendsByHandleFromAnotherThreadSurviveTheWindowGoingOnItsThread) {
  vesktest::HeadlessApp t;
  // The window's thread makes windows and destroys them while a worker keeps sending
  // to whichever is newest: every send must answer (the window's reply, or 0 once it
  // is gone) and none may touch a window already destroyed. Bounded by count and time.
  constexpr int kWindows = 2000;
  constexpr auto kLimit = std::chrono::seconds(3);
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  std::atomic<HWND> target{nullptr};
  std::atomic<int> answered{0};
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread worker([&] {
    while (!stop && std::chrono::steady_clock::now() < deadline) {
      const HWND h = target.load();
      // Spins until the first window exists.
      if (!h) continue;
      const LRESULT r = SendMessage(h, kPing, 20, 0);
      if (r == 21) ++answered;
      else if (r != 0) ++wrong;
      // Posts to handles that may already be gone are made too. Their result is not checked, and
      // the final PumpWaitingMessages drains whatever stays queued.
      PostMessage(h, kPing, 20, 0);
    }
  });
  int made = 0;
  for (; made < kWindows && std::chrono::steady_clock::now() < deadline; ++made) {
    auto* window = new TWindow(nullptr, "w");
    window->SetResponse(kPing, [](WPARAM w, LPARAM) { return static_cast<LRESULT>(w + 1); });
    target = window->GetHandle();
    // Answer a few sends so that some are in flight when the window goes.
    const int before = answered;
    // Answers sends until two more replies have arrived, or 1000 rounds have passed, so the worker
    // is usually mid-send when delete runs.
    for (int i = 0; i < 1000 && answered - before < 2; ++i) window->HandleSentMessages();
    delete window;
  }
  stop = true;
  worker.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(answered.load(), 0) << "the worker never reached a live window";
  EXPECT_GT(made, 0);
  t.App().PumpWaitingMessages();
}

namespace {

// A child whose destruction waits for a worker that is sending to its parent, as a
// transfer's control waits for its worker to end.
class WaitingChild final : public TWindow {
 public:
  // Keeps a reference to the flag, so the flag must outlive the child.
  WaitingChild(TWindow* parent, const std::atomic<bool>& sent)
      : TWindow(parent, "child"), m_sent(sent) {}
  // Polls for at most 500 × 10 ms = 5 s. The child dies inside the parent's delete, so this checks
  // that the pending send is released during destruction.
  ~WaitingChild() override {
    for (int i = 0; i < 500 && !m_sent; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(m_sent) << "a send to a window being destroyed was never answered";
  }

 private:
  const std::atomic<bool>& m_sent;
};

}  // namespace

// The worker's send to the parent is still waiting when the parent is deleted. Destruction must
// release it with 0 rather than the 7 the response would give.
TEST(TWindow, DestroyingAWindowReleasesTheSendsWaitingOnIt) {
  vesktest::HeadlessApp t;
  auto* parent = new TWindow(nullptr, "parent");
  parent->SetResponse(kPing, [](WPARAM, LPARAM) { return LRESULT{7}; });
  std::atomic<bool> sending = false;
  std::atomic<bool> sent = false;
  new WaitingChild(parent, sent);
  std::atomic<LRESULT> answer = -1;
  std::thread worker([&, handle = parent->GetHandle()] {
    sending = true;
    answer = SendMessage(handle, kPing, 0, 0);
    sent = true;
  });
  while (!sending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Gives the worker time to get from setting sending into SendMessage.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the send is queued by now
  delete parent;
  worker.join();
  EXPECT_EQ(answer.load(), 0) << "the window went without handling it";
}
