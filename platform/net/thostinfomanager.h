// SPDX-License-Identifier: Apache-2.0
// Host-name lookup: blocking, or on a worker thread that posts its end to a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/net/tinetsocketaddress.h"
#include "platform/winapi/winapi.h"

class TWindow;

namespace detail {
struct LookupRequest;
}

// Looks up the addresses of both families (IPv4 and IPv6), in the resolver's
// order. Failures answer SOCKET_ERROR (-1) and leave the
// Windows-sockets number in GetLastError(); nothing throws.
//
// One asynchronous request at a time: it runs on a worker thread and, unless
// cancelled first, `message` reaches the window through the event loop of the
// thread that asked, with lParam's high word holding the lookup's error (0 on
// success) and its low word 0. Cancelling on that thread (or destroying the
// manager, or starting another request) before the window has had the message
// drops the result: the message never comes, and the worker ends on its own.
class VESK_PLATFORM_EXPORT THostInfoManager final {
 public:
  THostInfoManager();
  ~THostInfoManager();

  THostInfoManager(const THostInfoManager&) = delete;
  THostInfoManager& operator=(const THostInfoManager&) = delete;

  // Blocking: the first IPv4 address of name as dotted text into address (size
  // bytes, cut to fit and terminated); WSANO_DATA when it has none. 0, or
  // SOCKET_ERROR.
  int GetHostAddress(char* address, int size, const char* name);
  // Blocking: every address of name (port 0), in the resolver's order. With a
  // limit (timeoutMs > 0) a lookup that takes longer answers WSAETIMEDOUT (its
  // late answer is dropped). 0, or SOCKET_ERROR.
  int GetHostAddresses(std::vector<TINetSocketAddress>& addresses, const char* name, int timeoutMs);

  // Starts the lookup of name, cancelling one still under way. 0 when started;
  // SOCKET_ERROR with WSAEINVAL without a window or a name.
  int GetHostInfoAsync(TWindow* window, UINT message, const char* name);
  // Drops the request under way, if any. 0.
  int CancelHostRequest();
  // Whether a request was started and has neither ended nor been cancelled.
  bool IsRequestPending() const;

  // The first IPv4 address (network byte order) of the last lookup that
  // succeeded, blocking or finished asynchronous; false when there is none.
  bool GetFirstAddress(std::uint32_t& networkAddress) const;
  // Every address of that lookup (port 0); empty when there is none.
  std::vector<TINetSocketAddress> GetAddresses() const;

  // The addresses of the computer's interfaces that are up, both families, as
  // "address (interface)" texts in the system's order. 0, or SOCKET_ERROR.
  int GetInterfaceAddresses(std::vector<std::string>& addresses);

  // The local computer's name into name (size bytes, cut to fit). 0, or SOCKET_ERROR.
  int GetHostName(char* name, int size);

  int GetLastError() const { return m_lastError; }

 private:
  // Cancels, and forgets even a delivered request.
  void DropRequest();

  std::vector<TINetSocketAddress> m_addresses;
  std::shared_ptr<detail::LookupRequest> m_request;
  int m_lastError = 0;
};
