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

constexpr UINT kPing = WM_USER + 1;

}  // namespace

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
    t.App().PumpWaitingMessages();  // releases the sender
  }
  sender.join();
  EXPECT_EQ(answer.load(), 3);
  EXPECT_EQ(seen, (std::vector<WPARAM>{2}));
  t.App().PumpWaitingMessages();
  EXPECT_EQ(seen, (std::vector<WPARAM>{2, 1}));
}
