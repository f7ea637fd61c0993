// SPDX-License-Identifier: Apache-2.0
// A TCP stream socket with a queued write, out-of-band data and event notifications.
#pragma once

#include <cstddef>
#include <atomic>
#include <deque>
#include <memory>
#include <sys/socket.h>
#include <vector>

#include "platform/export.h"
#include "platform/net/tinetsocketaddress.h"
#include "platform/winapi/winapi.h"

class TWindow;

namespace detail {
class SocketNotifier;
}

// The message a socket in notification mode posts to its window: wParam the socket
// handle, lParam the event bits in the low word and the event's error in the high.
constexpr UINT WM_SOCKET_NOTIFY = 0x8100;

// Event bits of WM_SOCKET_NOTIFY.
constexpr int FD_READ = 1;
constexpr int FD_WRITE = 2;
constexpr int FD_OOB = 4;
constexpr int FD_ACCEPT = 8;
constexpr int FD_CONNECT = 16;
constexpr int FD_CLOSE = 32;

constexpr int SOCKET_ERROR = -1;
constexpr int INVALID_SOCKET = -1;

// Owns one socket handle from CreateSocket to CloseSocket (or destruction).
//
// Blocking until StartRegularNotification; from then on non-blocking, and the five
// events reach the notification window through the event loop of the thread that
// started them, the way a message loop would deliver them:
// - FD_CONNECT once a connect under way ends, with its error; FD_WRITE follows a
//   successful one and every time the queued data has all gone out;
// - FD_READ when data waits; it is not repeated until the next Read, so a host that
//   reads part of the data hears again, and one that does not is not flooded;
// - FD_OOB when urgent data waits, likewise re-armed by the next urgent Read;
// - FD_CLOSE when the peer has closed (after the data before it has been read), or
//   with the error that broke the connection.
//
// Queued write: in notification mode, whatever Write cannot hand to the system at
// once is copied, kept in order behind any earlier kept data, and sent as the
// socket becomes writable; Write then answers SOCKET_ERROR with WSAEWOULDBLOCK,
// which means "accepted, still under way", never "dropped". The queue is not
// bounded: the caller decides how much it sends ahead of its peer.
//
// Failures answer SOCKET_ERROR (or another stated value) and leave the
// Windows-sockets number in GetLastError(); nothing throws. Not thread-safe apart
// from CancelBlockingCall.
class VESK_PLATFORM_EXPORT TStreamSocket {
 public:
  // The handle is made by CreateSocket with these arguments; a local address with
  // a port or an address other than "any" is bound to.
  explicit TStreamSocket(const TINetSocketAddress& local, int family = AF_INET,
                         int type = SOCK_STREAM, int protocol = 0);
  virtual ~TStreamSocket();

  TStreamSocket(const TStreamSocket&) = delete;
  TStreamSocket& operator=(const TStreamSocket&) = delete;

  // Makes a new handle (closing an earlier one). 0, or SOCKET_ERROR.
  int CreateSocket();
  // The same for an address family (AF_INET, AF_INET6), kept for later handles.
  int CreateSocket(int family);
  // Closes the handle, drops kept data and stops notifications. 0, or SOCKET_ERROR
  // when there was no handle.
  int CloseSocket();

  // Connects to peer. Blocking: waits for the outcome. Notification mode: answers
  // SOCKET_ERROR with WSAEWOULDBLOCK while under way, and FD_CONNECT tells the end.
  int Connect(const TINetSocketAddress& peer);
  // Blocking with a limit: as Connect, but SOCKET_ERROR with WSAETIMEDOUT when the
  // connection does not stand within timeoutMs (> 0). In notification mode, or
  // with no limit, the same as Connect.
  int Connect(const TINetSocketAddress& peer, int timeoutMs);

  // Blocking reads give up after timeoutMs (0: wait for ever) with
  // WSAEWOULDBLOCK, as a non-blocking read would. 0, or SOCKET_ERROR.
  int SetReceiveTimeout(int timeoutMs);
  // The error of the last connect that ended in the background (notification
  // mode), 0 when it succeeded or none ended yet.
  int GetConnectError() const { return m_connectError; }

  // Reads up to count bytes (flags: MSG_OOB for urgent data); count := the bytes
  // read, 0 at the peer's orderly close. Answers count, or SOCKET_ERROR with count 0
  // (WSAEWOULDBLOCK when nothing waits in notification mode).
  int Read(char* data, int& count, int flags = 0);

  // Sends count bytes (flags: MSG_OOB marks them urgent); never keeps the caller's
  // buffer. Answers count when all went out at once; SOCKET_ERROR with
  // WSAEWOULDBLOCK when some or all of it is kept (see the class comment); another
  // error when nothing was accepted. count is left unchanged.
  int Write(const char* data, int& count, int flags = 0);

  // shutdown(2): how is 0 receive, 1 send, 2 both. 0, or SOCKET_ERROR.
  int ShutDown(int how = 2);

  // Aborts a blocking call in progress on another thread by shutting the socket
  // down; with none in progress there is nothing to do. 0, or SOCKET_ERROR with
  // WSAENOTSOCK when there is no handle.
  int CancelBlockingCall();

  // The window that receives WM_SOCKET_NOTIFY (not owned; kept by handle, so a
  // window gone meanwhile just misses the events).
  void SetNotificationWindow(TWindow* window);
  // Switches to non-blocking notification mode with all five events. Needs a
  // handle and a notification window (else WSAENOTSOCK or WSAEINVAL). 0 or
  // SOCKET_ERROR.
  int StartRegularNotification();

  // For a layer that reads and writes the handle itself (TLS records): call after
  // each of its reads or writes, as Read and Write do for themselves. FD_READ is
  // heard again for what waits or comes next; wantWrite asks for one FD_WRITE
  // once the socket can take data (after a write that would block); dataKept
  // posts FD_READ now for data the layer holds already, which the socket cannot
  // announce. Nothing happens outside notification mode.
  void ResumeEvents(bool wantWrite, bool dataKept);

  int GetLastError() const { return m_lastError; }
  int GetHandle() const { return m_handle; }
  bool IsNotifying() const { return m_notifier != nullptr; }
  // Bytes kept by the queued write and not yet sent.
  std::size_t QueuedBytes() const;

 private:
  friend class detail::SocketNotifier;
  struct Chunk {
    std::vector<char> bytes;
    std::size_t offset;
    int flags;
  };

  int Fail(int wsaError);
  // A blocking connect interrupted by a signal: 0, or -1 with errno set.
  int FinishInterruptedConnect();
  // Waits up to timeoutMs for a non-blocking connect: 0, ETIMEDOUT or the errno.
  int WaitForConnect(int timeoutMs);
  void Keep(const char* data, std::size_t size, int flags);
  // Sends kept data until it is gone or the socket would block; 0 or the error.
  int Flush();
  void Post(int event, int error);
  // The notifier's callbacks.
  void OnWritable();
  void OnReadable();
  void OnUrgent();

  TINetSocketAddress m_local;
  int m_family;
  int m_type;
  int m_protocol;
  int m_handle = INVALID_SOCKET;
  int m_lastError = 0;
  int m_pendingError = 0;  // a failure of a background send, told by the next Write
  int m_connectError = 0;
  bool m_connecting = false;
  HWND m_window = nullptr;
  std::deque<Chunk> m_queue;
  std::unique_ptr<detail::SocketNotifier> m_notifier;
  std::atomic<int> m_blockingCalls{0};
};
