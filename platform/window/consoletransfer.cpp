// SPDX-License-Identifier: Apache-2.0
// The progress line of a transfer window on a terminal.
#include "platform/window/consoletransfer_p.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QObject>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>

#include "platform/winapi/codepage.h"
#include "platform/window/consoletext_p.h"
#include "platform/window/tapplication.h"
#include "platform/window/tdialog.h"
#include "platform/window/ttransferwindow.h"

namespace detail {

namespace {

using Clock = std::chrono::steady_clock;

// Interval between in-place redrawings of a terminal's progress line.
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);
// Interval between printed lines when the output is not a terminal.
constexpr auto kLineEvery = std::chrono::seconds(1);
// How long each pass of the modal loop waits for a key before pumping messages again.
constexpr int kWaitMs = 20;
// How often a modeless watch checks for Ctrl-C.
constexpr int kWatchEveryMs = 50;

// Set by the signal handler and read by TakeInterrupt; volatile sig_atomic_t is the type a handler
// may write.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) { g_interrupted = 1; }

// The guards alive now, and the handling of SIGINT from before the first.
int g_guards = 0;
// Filled by the first guard's sigaction call and put back by the last guard.
struct ::sigaction g_previous {};
bool g_installed = false;
// Modal transfer runs under way: Ctrl-C is theirs, the window in front.
int g_modalRuns = 0;

// Single keys without Enter and without echo, while it lives.
class KeyMode final {
 public:
  // A negative or non-terminal descriptor leaves m_fd at -1, so the destructor restores nothing
  // and CancelPressed only sleeps.
  explicit KeyMode(int fd) : m_fd(fd) {
    if (m_fd < 0 || !::isatty(m_fd) || ::tcgetattr(m_fd, &m_saved) != 0) {
      m_fd = -1;
      return;
    }
    struct ::termios keys = m_saved;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // VMIN and VTIME of 0 make read return at once with whatever is there, so the loop below
    // drains typed keys without blocking.
    keys.c_cc[VMIN] = 0;
    keys.c_cc[VTIME] = 0;
    ::tcsetattr(m_fd, TCSANOW, &keys);
  }
  ~KeyMode() {
    if (m_fd >= 0) ::tcsetattr(m_fd, TCSANOW, &m_saved);
  }
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;

  // Waits up to ms for a key; true when "c" (or Ctrl-C's character) came.
  bool CancelPressed(int ms) {
    if (m_fd < 0) {
      ::usleep(static_cast<useconds_t>(ms) * 1000);
      return false;
    }
    struct ::pollfd watch = {m_fd, POLLIN, 0};
    if (::poll(&watch, 1, ms) <= 0) return false;
    char key = 0;
    // Every waiting key is read; any 'c', 'C' or character 3 among them cancels, and the others
    // are discarded.
    while (::read(m_fd, &key, 1) == 1) {
      if (key == 'c' || key == 'C' || key == 3) return true;
    }
    return false;
  }

 private:
  int m_fd;
  struct ::termios m_saved {};
};

std::string Describe(const TTransferStatus& s) {
  const std::string what = Cp1252ToUtf8(s.What);
  std::string stage = Cp1252ToUtf8(s.Stage);
  // A stage that names what is fetched again says it once.
  if (!what.empty() && stage.size() > what.size() && stage.compare(stage.size() - what.size(), what.size(), what) == 0) {
    stage.erase(stage.size() - what.size());
  }
  while (!stage.empty() && stage.back() == ' ') stage.pop_back();
  // For example, What "file.zip", Stage "Fetching file.zip", 500 of 1000 bytes at 2000 bytes/s
  // gives "file.zip  Fetching  500 of 1000 bytes  50%  2.0 kB/s".
  std::string line = what + "  ";
  // An ended status shows only the outcome after the name of what was fetched.
  if (s.Ended) return line + Cp1252ToUtf8(s.Outcome);
  if (!stage.empty()) line += stage + "  ";
  line += std::to_string(s.Received);
  // A total of 0 means unknown: there is no " of" and no percent, which also keeps the percent
  // from dividing by zero.
  if (s.Total != 0) line += " of " + std::to_string(s.Total);
  line += " bytes";
  if (s.Total != 0) line += "  " + std::to_string(s.Received * 100 / s.Total) + "%";
  if (s.BytesPerSecond > 0) {
    char speed[32];
    std::snprintf(speed, sizeof speed, "  %.1f kB/s", s.BytesPerSecond / 1000.0);
    line += speed;
  }
  return line;
}

}  // namespace

InterruptGuard::InterruptGuard() {
  // Only the first of nested guards installs the handler and clears any earlier interrupt; later
  // ones just count.
  if (g_guards++ > 0) return;
  g_interrupted = 0;
  struct ::sigaction action {};
  action.sa_handler = OnInterrupt;
  ::sigemptyset(&action.sa_mask);
  g_installed = ::sigaction(SIGINT, &action, &g_previous) == 0;
}

InterruptGuard::~InterruptGuard() {
  // Only the last guard to go restores the earlier handling, and only if installing it succeeded.
  if (--g_guards > 0) return;
  if (g_installed) ::sigaction(SIGINT, &g_previous, nullptr);
  g_installed = false;
}

bool InterruptGuard::TakeInterrupt() {
  if (!g_interrupted) return false;
  // Taking the interrupt clears the flag, so each Ctrl-C is seen by one caller only.
  g_interrupted = 0;
  return true;
}

// m_guard, declared before m_timer, is set up before the timer starts and outlives it.
InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) : m_timer(std::make_unique<QTimer>()) {
  QObject::connect(m_timer.get(), &QTimer::timeout, [onInterrupt = std::move(onInterrupt)] {
    // While a modal run is under way, the flag is left for that run's loop, so one Ctrl-C cancels
    // only the window in front.
    if (g_modalRuns == 0 && InterruptGuard::TakeInterrupt()) onInterrupt();
  });
  m_timer->start(kWatchEveryMs);
}

InterruptWatch::~InterruptWatch() = default;

TransferLine::TransferLine(std::ostream& out, bool redraw, int width) : m_out(out), m_redraw(redraw), m_width(width) {}

void TransferLine::Draw(const TTransferStatus& status, bool final) {
  if (m_finished) return;
  // The zero m_drawn makes the first drawing due at once.
  const auto every = m_redraw ? Clock::duration(kRedrawEvery) : Clock::duration(kLineEvery);
  // Non-final statuses that come closer together than the interval are skipped.
  if (!final && Clock::now() - m_drawn < every) return;
  const std::string line = Describe(status);
  if (m_redraw) {
    // Kept to one row, so that the next drawing covers it.
    const std::size_t fit = static_cast<std::size_t>(m_width > 1 ? m_width - 1 : 1);
    std::string cut = line;
    while (Utf8Length(cut) > fit) cut.pop_back();
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    // Carriage return goes back to the row's start and ESC [K clears whatever a longer earlier
    // drawing left; the final drawing ends the row.
    m_out << "\r" << cut << "\033[K" << (final ? "\n" : "") << std::flush;
  } else if (final || line != m_last) {
    m_out << line << "\n" << std::flush;
  }
  m_last = line;
  m_drawn = Clock::now();
  // After a final drawing, every further call returns at once.
  m_finished = final;
}

void RunConsoleTransfer(TDialog& dialog, TTransferWindow& transfer, std::ostream& out, bool redraw, int width,
                        int keyFd) {
  // A hidden window draws nothing and reads no keys; the loop still waits kWaitMs on each pass.
  const bool visible = dialog.IsWindowVisible();
  const InterruptGuard interrupt;
  // Counting this run stops every InterruptWatch from taking Ctrl-C meanwhile.
  const struct ModalRun {
    ModalRun() { ++g_modalRuns; }
    ~ModalRun() { --g_modalRuns; }
  } run;
  KeyMode keys(visible ? keyFd : -1);
  TApplication& app = *dialog.GetApplication();
  TransferLine line(out, redraw, width);
  auto draw = [&](const TTransferStatus& status, bool final) {
    if (visible) line.Draw(status, final);
  };
  bool cancelled = false;
  // Each pass pumps messages, which may end the dialog, then either closes a transfer that has
  // ended or draws and waits for a cancel.
  while (!dialog.IsModalEnded()) {
    app.PumpWaitingMessages();
    if (dialog.IsModalEnded()) break;
    const TTransferStatus status = transfer.GetTransferStatus();
    if (status.Ended) {
      draw(status, true);
      dialog.Close();
      break;
    }
    draw(status, false);
    if (keys.CancelPressed(kWaitMs) || InterruptGuard::TakeInterrupt()) {
      cancelled = true;
      dialog.Close();
    }
  }
  // Forces the end if Close was refused, so the caller never hangs.
  if (!dialog.IsModalEnded()) dialog.Destroy(IDCANCEL);
  TTransferStatus status = transfer.GetTransferStatus();
  // A user's cancel shows as ended with "cancelled" unless the transfer already names an outcome;
  // a line that has already finished ignores this drawing.
  if (cancelled) {
    status.Ended = true;
    if (status.Outcome.empty()) status.Outcome = "cancelled";
  }
  draw(status, true);
}

}  // namespace detail
