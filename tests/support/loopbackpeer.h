// SPDX-License-Identifier: Apache-2.0
// A TCP peer on 127.0.0.1 for socket tests: listens on a free port, accepts, reads and writes.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/window/tapplication.h"

namespace vesktest {

using Clock = std::chrono::steady_clock;

// Every wait in the socket tests ends by itself after this long.
constexpr std::chrono::seconds kWaitLimit{10};

// Owns a listening socket and, once Accept succeeded, the accepted connection.
// Plain blocking POSIX calls, each bounded by poll with kWaitLimit.
class LoopbackPeer {
 public:
  LoopbackPeer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listen, 4);
    socklen_t size = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
  }
  ~LoopbackPeer() {
    CloseConnection();
    if (m_listen >= 0) ::close(m_listen);
  }
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  int Port() const { return m_port; }
  std::string PortText() const { return std::to_string(m_port); }
  int Connection() const { return m_connection; }

  // Waits for the line's connection; false after kWaitLimit.
  bool Accept() {
    if (!WaitFor(m_listen, POLLIN)) return false;
    m_connection = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    return m_connection >= 0;
  }

  // Shrinks the receive buffer so that a sender fills it quickly.
  void SetSmallReceiveBuffer() {
    int size = 4096;
    ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }

  void CloseConnection() {
    if (m_connection >= 0) ::close(m_connection);
    m_connection = -1;
  }

  bool Send(const std::string& data, int flags = 0) {
    return ::send(m_connection, data.data(), data.size(), flags | MSG_NOSIGNAL) ==
           static_cast<ssize_t>(data.size());
  }

  // Reads until size bytes arrived, the peer closed, or kWaitLimit passed.
  std::string Receive(std::size_t size) {
    std::string out;
    std::vector<char> buffer(64 * 1024);
    const auto end = Clock::now() + kWaitLimit;
    while (out.size() < size && Clock::now() < end) {
      if (!WaitFor(m_connection, POLLIN)) break;
      const ssize_t n = ::recv(m_connection, buffer.data(),
                               std::min(buffer.size(), size - out.size()), 0);
      if (n <= 0) break;
      out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return out;
  }

  // The urgent byte, once it has arrived; -1 after kWaitLimit.
  int ReceiveUrgent() {
    const auto end = Clock::now() + kWaitLimit;
    while (Clock::now() < end) {
      char c;
      if (::recv(m_connection, &c, 1, MSG_OOB | MSG_DONTWAIT) == 1) return static_cast<unsigned char>(c);
      // Normal data ahead of the mark must be read before the urgent byte shows.
      char skip[256];
      if (!WaitFor(m_connection, POLLPRI | POLLIN, 100)) continue;
      ::recv(m_connection, skip, sizeof skip, MSG_DONTWAIT);
    }
    return -1;
  }

  static bool WaitFor(int fd, short events, int milliseconds = 10000) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, milliseconds) > 0;
  }

 private:
  int m_listen = -1;
  int m_connection = -1;
  int m_port = 0;
};

// Runs the event loop until done() holds; false after kWaitLimit.
inline bool PumpUntil(TApplication& app, const std::function<bool()>& done) {
  const auto end = Clock::now() + kWaitLimit;
  while (!done()) {
    if (Clock::now() >= end) return false;
    app.PumpWaitingMessages();
    ::usleep(1000);
  }
  return true;
}

}  // namespace vesktest
