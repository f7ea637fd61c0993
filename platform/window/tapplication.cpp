// SPDX-License-Identifier: Apache-2.0
// The application object and its event loop on QtCore.
#include "platform/window/tapplication.h"

#include <QCoreApplication>
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <mutex>

#include "platform/winapi/codepage.h"
#include "platform/window/qtarguments_p.h"
#include "platform/window/twindow.h"

namespace detail {

struct ApplicationLoop {
  QtArguments args;
  std::unique_ptr<QCoreApplication> ownCore;
};

}  // namespace detail

namespace {

std::mutex g_currentLock;
TApplication* g_current = nullptr;

TApplication* DefaultApplication() {
  // Made once, on first use, for hosts that made no application of their own.
  static TApplication* const fallback = new TApplication("vesk");
  return fallback;
}

}  // namespace

TApplication::TApplication(const char* name, std::unique_ptr<TPresenter> presenter)
    : TModule(name, nullptr), m_presenter(std::move(presenter)),
      m_loop(std::make_unique<detail::ApplicationLoop>()) {
  if (!QCoreApplication::instance()) {
    m_loop->ownCore = std::make_unique<QCoreApplication>(m_loop->args.argc, m_loop->args.argv);
  }
  std::lock_guard guard(g_currentLock);
  m_previous = g_current;
  g_current = this;
}

TApplication::~TApplication() {
  {
    std::lock_guard guard(g_currentLock);
    if (g_current == this) g_current = m_previous;
  }
  m_presenter.reset();
}

TApplication* TApplication::Current() {
  {
    std::lock_guard guard(g_currentLock);
    if (g_current) return g_current;
  }
  return DefaultApplication();
}

std::unique_ptr<TPresenter> TApplication::SetPresenter(std::unique_ptr<TPresenter> presenter) {
  std::swap(m_presenter, presenter);
  return presenter;
}

int TApplication::MessageBox(HWND parent, const char* text, const char* caption, UINT type) {
  const std::string t = text ? text : "";
  const std::string c = caption ? caption : "";
  if (m_presenter) return m_presenter->MessageBox(parent, t, c, type);
  std::fprintf(stderr, "%s: %s\n", Cp1252ToUtf8(c).c_str(), Cp1252ToUtf8(t).c_str());
  return SafeAnswer(type);
}

TSize TApplication::GetScreenSize() const {
  return m_presenter ? m_presenter->GetScreenSize() : TSize(1024, 768);
}

bool TApplication::IdleAction(long idleCount) {
  bool more = false;
  for (TWindow* w : TopLevelWindows()) more = w->IdleAction(idleCount) || more;
  return more;
}

int TApplication::Run() {
  // Idle rounds while the loop would otherwise wait: one round each time the loop is
  // about to block, and, while some window wants more, a round every 50 ms (a window
  // such as a progress box wants idle work for as long as nothing else happens).
  QTimer idle;
  idle.setInterval(50);
  long count = 0;
  QObject::connect(&idle, &QTimer::timeout, [&] {
    if (!IdleAction(count++)) idle.stop();
  });
  auto* dispatcher = QAbstractEventDispatcher::instance();
  QMetaObject::Connection blocking;
  if (dispatcher) {
    blocking = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
      if (idle.isActive()) return;
      count = 0;
      if (IdleAction(count++)) idle.start();
    });
  }
  const int code = QCoreApplication::exec();
  QObject::disconnect(blocking);
  return code;
}

void TApplication::Quit(int code) { QCoreApplication::exit(code); }

void TApplication::PumpWaitingMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}
