// SPDX-License-Identifier: Apache-2.0
// The application: the host's module, its presenter and its event loop.
#pragma once

#include <memory>

#include "platform/export.h"
#include "platform/window/tmodule.h"
#include "platform/window/tpresenter.h"

namespace detail {
struct ApplicationLoop;
}

// One application is current in a process: the one the host made last, or, when
// the host made none, a default one made on first use, without a presenter.
// The application runs QtCore's event loop, creating the core application object
// when the host has none, so posted and cross-thread messages work without any GUI.
class VESK_PLATFORM_EXPORT TApplication : public TModule {
 public:
  explicit TApplication(const char* name = nullptr,
                        std::unique_ptr<TPresenter> presenter = nullptr);
  ~TApplication() override;

  // The current application; never null.
  static TApplication* Current();

  TPresenter* GetPresenter() const { return m_presenter.get(); }
  // Replaces the presenter (null: none); answers the previous one.
  std::unique_ptr<TPresenter> SetPresenter(std::unique_ptr<TPresenter> presenter);

  // Shows a message box through the presenter. Without a presenter the caption and
  // text go to standard error and the box answers SafeAnswer(type). Texts are
  // Windows-1252; null counts as empty.
  int MessageBox(HWND parent, const char* text, const char* caption, UINT type);

  // The screen's size in pixels, as the presenter knows it (1024 x 768 without one).
  TSize GetScreenSize() const;

  // Idle work: asks every top-level window (and through them their children) for
  // idle work with the count of idle rounds since the last event; answers true when
  // any of them wants more. While the event loop runs it is called whenever the loop
  // is about to wait, and then every 50 ms for as long as somebody wants more.
  bool IdleAction(long idleCount);

  // Runs the event loop until Quit; answers Quit's code.
  int Run();
  void Quit(int code = 0);
  // Handles every event already waiting, then returns.
  void PumpWaitingMessages();

 private:
  std::unique_ptr<TPresenter> m_presenter;
  std::unique_ptr<detail::ApplicationLoop> m_loop;
  TApplication* m_previous;
};
