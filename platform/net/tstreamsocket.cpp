// SPDX-License-Identifier: Apache-2.0
// Stream sockets over POSIX, with the queued write and event delivery on QtCore's loop.
#include "platform/net/tstreamsocket.h"

#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <sys/time.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/wsaerrors.h"
#include "platform/window/twindow.h"

namespace detail {

// The three readiness watches of one socket handle, living on the thread that
// started the notifications. Each watch is switched off while its event waits for
// the host and switched on again by the call that consumes it.
class SocketNotifier final {
 public:
  SocketNotifier(TStreamSocket& socket, int handle)
      : m_read(handle, QSocketNotifier::Read),
        m_write(handle, QSocketNotifier::Write),
        m_urgent(handle, QSocketNotifier::Exception) {
    QObject::connect(&m_read, &QSocketNotifier::activated, [&socket] { socket.OnReadable(); });
    QObject::connect(&m_write, &QSocketNotifier::activated, [&socket] { socket.OnWritable(); });
    QObject::connect(&m_urgent, &QSocketNotifier::activated, [&socket] { socket.OnUrgent(); });
    m_read.setEnabled(false);
    m_write.setEnabled(false);
    m_urgent.setEnabled(false);
  }

  void WatchRead(bool on) { if (!m_readClosed) m_read.setEnabled(on); }
  void WatchWrite(bool on) { if (!m_broken) m_write.setEnabled(on); }
  void WatchUrgent(bool on) { if (!m_readClosed) m_urgent.setEnabled(on); }
  // After the peer's orderly close nothing more arrives, but kept data still goes
  // out: a peer that only shut down its sending side may still be reading.
  void ReadClosed() {
    m_readClosed = true;
    m_read.setEnabled(false);
    m_urgent.setEnabled(false);
  }
  // After a failed connect or a broken connection nothing more is reported.
  void Broken() {
    ReadClosed();
    m_broken = true;
    m_write.setEnabled(false);
  }

 private:
  QSocketNotifier m_read;
  QSocketNotifier m_write;
  QSocketNotifier m_urgent;
  bool m_readClosed = false;
  bool m_broken = false;
};

}  // namespace detail

namespace {

// Counts a blocking call for CancelBlockingCall while it runs.
class BlockingCall final {
 public:
  BlockingCall(std::atomic<int>& calls, bool blocking) : m_calls(blocking ? &calls : nullptr) {
    if (m_calls) ++*m_calls;
  }
  ~BlockingCall() {
    if (m_calls) --*m_calls;
  }
  BlockingCall(const BlockingCall&) = delete;
  BlockingCall& operator=(const BlockingCall&) = delete;

 private:
  std::atomic<int>* m_calls;
};

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

TStreamSocket::TStreamSocket(const TINetSocketAddress& local, int family, int type, int protocol)
    : m_local(local), m_family(family), m_type(type), m_protocol(protocol) {}

TStreamSocket::~TStreamSocket() {
  if (m_handle != INVALID_SOCKET) CloseSocket();
}

int TStreamSocket::Fail(int wsaError) {
  m_lastError = wsaError;
  return SOCKET_ERROR;
}

int TStreamSocket::CreateSocket() {
  if (m_handle != INVALID_SOCKET) CloseSocket();
  const int handle = ::socket(m_family, m_type | SOCK_CLOEXEC, m_protocol);
  if (handle < 0) return Fail(WsaFromErrno(errno));
  // A local address is bound to only when one was given for this family.
  if (m_local.GetFamily() == m_family &&
      (m_local.GetPort() != 0 || m_local.GetNetworkAddress() != TINetSocketAddress::kAny)) {
    if (::bind(handle, m_local.RawAddress(), m_local.RawSize()) != 0) {
      const int error = errno;
      ::close(handle);
      return Fail(WsaFromErrno(error));
    }
  }
  m_handle = handle;
  m_lastError = 0;
  m_pendingError = 0;
  m_connectError = 0;
  return 0;
}

int TStreamSocket::CloseSocket() {
  // The watches go first: they must never look at a handle number the system may
  // hand out again.
  m_notifier.reset();
  m_queue.clear();
  m_connecting = false;
  if (m_handle == INVALID_SOCKET) return Fail(WSAENOTSOCK);
  const int handle = m_handle;
  m_handle = INVALID_SOCKET;
  if (::close(handle) != 0) return Fail(WsaFromErrno(errno));
  return 0;
}

int TStreamSocket::CreateSocket(int family) {
  m_family = family;
  return CreateSocket();
}

int TStreamSocket::Connect(const TINetSocketAddress& peer, int timeoutMs) {
  if (m_handle == INVALID_SOCKET) return Fail(WSAENOTSOCK);
  if (IsNotifying() || timeoutMs <= 0) return Connect(peer);
  // Bounded: the connect runs non-blocking and is waited for, then the handle is
  // blocking again as it was.
  const int flags = ::fcntl(m_handle, F_GETFL);
  if (flags < 0 || ::fcntl(m_handle, F_SETFL, flags | O_NONBLOCK) != 0) return Fail(WsaFromErrno(errno));
  int error = 0;
  {
    BlockingCall call(m_blockingCalls, true);
    if (::connect(m_handle, peer.RawAddress(), peer.RawSize()) != 0) error = errno;
    if (error == EINPROGRESS || error == EINTR) error = WaitForConnect(timeoutMs);
  }
  ::fcntl(m_handle, F_SETFL, flags);
  if (error != 0) return Fail(error == ETIMEDOUT ? WSAETIMEDOUT : WsaFromErrno(error));
  return 0;
}

int TStreamSocket::WaitForConnect(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return ETIMEDOUT;
    pollfd watch{m_handle, POLLOUT, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) continue;  // checked against the end above
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
}

int TStreamSocket::SetReceiveTimeout(int timeoutMs) {
  if (m_handle == INVALID_SOCKET) return Fail(WSAENOTSOCK);
  const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  if (::setsockopt(m_handle, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return Fail(WsaFromErrno(errno));
  return 0;
}

int TStreamSocket::Connect(const TINetSocketAddress& peer) {
  if (m_handle == INVALID_SOCKET) return Fail(WSAENOTSOCK);
  int result;
  {
    BlockingCall call(m_blockingCalls, !IsNotifying());
    result = ::connect(m_handle, peer.RawAddress(), peer.RawSize());
    if (result != 0 && errno == EINTR && !IsNotifying()) result = FinishInterruptedConnect();
  }
  if (result == 0) {
    if (IsNotifying()) {
      // Done at once: tell it the way a connect that took a while is told.
      Post(FD_CONNECT, 0);
      m_notifier->WatchRead(true);
      m_notifier->WatchUrgent(true);
      Post(FD_WRITE, 0);
    }
    return 0;
  }
  const int error = errno;
  if (IsNotifying() && error == EINPROGRESS) {
    m_connecting = true;
    m_notifier->WatchWrite(true);
  }
  return Fail(WsaFromErrno(error));
}

int TStreamSocket::FinishInterruptedConnect() {
  // A signal does not stop the connect itself, and calling connect again would
  // only say it is under way: wait for its end and read its outcome.
  pollfd watch{m_handle, POLLOUT, 0};
  while (::poll(&watch, 1, -1) < 0) {
    if (errno != EINTR) return -1;
  }
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return -1;
  errno = error;
  return error == 0 ? 0 : -1;
}

int TStreamSocket::Read(char* data, int& count, int flags) {
  const int wanted = count;
  count = 0;
  if (m_handle == INVALID_SOCKET) return Fail(WSAENOTSOCK);
  if (wanted < 0 || (!data && wanted > 0)) return Fail(WSAEFAULT);
  ssize_t got;
  int error = 0;
  {
    BlockingCall call(m_blockingCalls, !IsNotifying());
    do {
      got = ::recv(m_handle, data, static_cast<std::size_t>(wanted), flags);
      error = got < 0 ? errno : 0;
    } while (got < 0 && error == EINTR);
  }
  if (m_notifier) {
    // Reading consumes the event: hear again about what is left or comes next.
    if (flags & MSG_OOB) {
      m_notifier->WatchUrgent(true);
    } else {
      m_notifier->WatchRead(true);
    }
  }
  if (got < 0) return Fail(WsaFromErrno(error));
  count = static_cast<int>(got);
  return count;
}

void TStreamSocket::Keep(const char* data, std::size_t size, int flags) {
  m_queue.push_back(Chunk{std::vector<char>(data, data + size), 0, flags});
  if (m_notifier && !m_connecting) m_notifier->WatchWrite(true);
}

int TStreamSocket::Write(const char* data, int& count, int flags) {
  if (m_handle == INVALID_SOCKET) return Fail(WSAENOTSOCK);
  if (count < 0 || (!data && count > 0)) return Fail(WSAEFAULT);
  if (m_pendingError != 0) {
    const int error = m_pendingError;
    m_pendingError = 0;
    return Fail(error);
  }
  const std::size_t size = static_cast<std::size_t>(count);
  if (size == 0) return 0;
  // Kept data goes first: what the system takes of it now makes room to send the
  // new data at once rather than copy it.
  if (IsNotifying() && !m_connecting && !m_queue.empty()) {
    if (const int error = Flush()) {
      m_queue.clear();
      return Fail(error);
    }
  }
  // Behind kept data, or before the connection stands, everything waits its turn.
  if (IsNotifying() && (!m_queue.empty() || m_connecting)) {
    Keep(data, size, flags);
    return Fail(WSAEWOULDBLOCK);
  }
  std::size_t sent = 0;
  BlockingCall call(m_blockingCalls, !IsNotifying());
  while (sent < size) {
    const ssize_t n = ::send(m_handle, data + sent, size - sent, flags | MSG_NOSIGNAL);
    if (n >= 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    const int error = errno;
    if (error == EINTR) continue;
    if (IsNotifying() && WouldBlock(error)) {
      Keep(data + sent, size - sent, flags);
      return Fail(WSAEWOULDBLOCK);
    }
    return Fail(WsaFromErrno(error));
  }
  return count;
}

int TStreamSocket::Flush() {
  while (!m_queue.empty()) {
    Chunk& chunk = m_queue.front();
    const std::size_t left = chunk.bytes.size() - chunk.offset;
    const ssize_t n = ::send(m_handle, chunk.bytes.data() + chunk.offset, left,
                             chunk.flags | MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      return WouldBlock(error) ? 0 : WsaFromErrno(error);
    }
    chunk.offset += static_cast<std::size_t>(n);
    if (chunk.offset == chunk.bytes.size()) m_queue.pop_front();
  }
  return 0;
}

std::size_t TStreamSocket::QueuedBytes() const {
  std::size_t total = 0;
  for (const Chunk& chunk : m_queue) total += chunk.bytes.size() - chunk.offset;
  return total;
}

int TStreamSocket::ShutDown(int how) {
  if (m_handle == INVALID_SOCKET) return Fail(WSAENOTSOCK);
  if (::shutdown(m_handle, how) != 0) return Fail(WsaFromErrno(errno));
  return 0;
}

int TStreamSocket::CancelBlockingCall() {
  const int handle = m_handle;
  if (handle == INVALID_SOCKET) return Fail(WSAENOTSOCK);
  // A thread blocked in recv, send or connect on this handle wakes with an error.
  if (m_blockingCalls.load() > 0) ::shutdown(handle, SHUT_RDWR);
  return 0;
}

void TStreamSocket::ResumeEvents(bool wantWrite, bool dataKept) {
  if (!m_notifier || m_connecting) return;
  if (dataKept) {
    Post(FD_READ, 0);
  } else {
    m_notifier->WatchRead(true);
  }
  if (wantWrite) m_notifier->WatchWrite(true);
}

void TStreamSocket::SetNotificationWindow(TWindow* window) {
  m_window = window ? window->GetHandle() : nullptr;
}

int TStreamSocket::StartRegularNotification() {
  if (m_handle == INVALID_SOCKET) return Fail(WSAENOTSOCK);
  if (!m_window) return Fail(WSAEINVAL);
  const int flags = ::fcntl(m_handle, F_GETFL);
  if (flags < 0 || ::fcntl(m_handle, F_SETFL, flags | O_NONBLOCK) != 0) {
    return Fail(WsaFromErrno(errno));
  }
  m_notifier = std::make_unique<detail::SocketNotifier>(*this, m_handle);
  // A socket not yet connected hears nothing until its connect ends; a connected
  // one may read at once.
  sockaddr_storage peer{};
  socklen_t peerSize = sizeof peer;
  if (::getpeername(m_handle, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0) {
    m_notifier->WatchRead(true);
    m_notifier->WatchUrgent(true);
    Post(FD_WRITE, 0);
  }
  return 0;
}

void TStreamSocket::Post(int event, int error) {
  if (!m_window) return;
  ::PostMessage(m_window, WM_SOCKET_NOTIFY, static_cast<WPARAM>(m_handle),
                static_cast<LPARAM>(MAKELONG(static_cast<WORD>(event), static_cast<WORD>(error))));
}

void TStreamSocket::OnWritable() {
  if (m_connecting) {
    m_connecting = false;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    const int wsa = WsaFromErrno(error);
    m_connectError = wsa;
    Post(FD_CONNECT, wsa);
    if (wsa != 0) {
      m_queue.clear();
      m_notifier->Broken();
      return;
    }
    m_notifier->WatchRead(true);
    m_notifier->WatchUrgent(true);
    // Data written while connecting is sent now; FD_WRITE says when it has gone.
    if (m_queue.empty()) {
      m_notifier->WatchWrite(false);
      Post(FD_WRITE, 0);
      return;
    }
  }
  const int error = Flush();
  if (error != 0) {
    m_queue.clear();
    m_pendingError = error;
    m_notifier->Broken();
    Post(FD_CLOSE, error);
    return;
  }
  if (m_queue.empty()) {
    m_notifier->WatchWrite(false);
    Post(FD_WRITE, 0);
  }
}

void TStreamSocket::OnReadable() {
  char probe;
  const ssize_t n = ::recv(m_handle, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) {
    m_notifier->WatchRead(false);
    Post(FD_READ, 0);
    return;
  }
  const int error = n < 0 ? errno : 0;
  if (n < 0 && (WouldBlock(error) || error == EINTR)) return;
  if (error == 0) {
    m_notifier->ReadClosed();
  } else {
    m_queue.clear();
    m_notifier->Broken();
  }
  Post(FD_CLOSE, WsaFromErrno(error));
}

void TStreamSocket::OnUrgent() {
  m_notifier->WatchUrgent(false);
  // The exception notifier also fires on a socket error (a reset, say): that is no
  // urgent data, and the read side reports the error itself, once.
  struct ::pollfd urgent = {m_handle, POLLPRI, 0};
  if (::poll(&urgent, 1, 0) <= 0 || !(urgent.revents & POLLPRI)) return;
  Post(FD_OOB, 0);
}
