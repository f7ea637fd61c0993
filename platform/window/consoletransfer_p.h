// SPDX-License-Identifier: Apache-2.0
// A transfer window on a terminal: a progress line until it ends, cancelled by Ctrl-C or "c".
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/window/ttransferwindow.h"

class QTimer;
class TDialog;

namespace detail {

// Ctrl-C cancels the transfers shown instead of ending the process, while at least
// one guard lives (guards may nest and end in any order; the process's own handling
// of SIGINT is back once the last one has gone). Application thread only.
class InterruptGuard final {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // Whether Ctrl-C came since the last look; looking takes it.
  static bool TakeInterrupt();
};

// While it lives, Ctrl-C calls onInterrupt from the event loop the host runs (a
// modeless transfer window has no loop of its own to look for it).
class InterruptWatch final {
 public:
  explicit InterruptWatch(std::function<void()> onInterrupt);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  InterruptGuard m_guard;
  std::unique_ptr<QTimer> m_timer;
};

// One transfer's progress line: what is fetched, the stage, bytes (of the total when
// known), percent and speed, or the outcome once it ended.
class TransferLine final {
 public:
  // redraw: the line is drawn again in place (a terminal of width columns), else a
  // new line is printed for each change, at most one a second.
  TransferLine(std::ostream& out, bool redraw, int width);
  // Draws the status when it is due; a final drawing always, and ends the line.
  void Draw(const TTransferStatus& status, bool final);
  bool Finished() const { return m_finished; }

 private:
  std::ostream& m_out;
  bool m_redraw;
  int m_width;
  std::chrono::steady_clock::time_point m_drawn{};
  std::string m_last;
  bool m_finished = false;
};

// Runs the event loop until the transfer window closes, printing its progress on
// out: redrawn in place (on a terminal) or one line a second (otherwise), nothing
// for a hidden window. Ctrl-C, or "c" read from keyFd (a terminal, -1 for none),
// closes the window as the user's cancel; a transfer that ended without closing
// its window has its outcome printed and the window closed.
void RunConsoleTransfer(TDialog& dialog, TTransferWindow& transfer, std::ostream& out, bool redraw, int width,
                        int keyFd);

}  // namespace detail
