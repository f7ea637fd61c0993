// SPDX-License-Identifier: Apache-2.0
// Host-name lookups through getaddrinfo, blocking or on a detached worker.
#include "platform/net/thostinfomanager.h"

#include <QObject>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/net/tstreamsocket.h"
#include "platform/net/wsaerrors.h"
#include "platform/window/twindow.h"

namespace detail {

// Shared by the manager and its worker, so that either may go first. The relay
// lives on the thread that asked and hands the end to the window there, so that a
// cancel on that thread always comes before or instead of the window's message,
// never after it.
struct LookupRequest {
  std::mutex lock;
  bool cancelled = false;
  bool done = false;
  bool delivered = false;
  int error = 0;
  std::vector<TINetSocketAddress> addresses;
  QObject* relay = nullptr;  // deleted by whoever drops the request
  bool inDelivery = false;   // the relay is handing the message over (asking thread only)
};

namespace {

// The relay may be dropped from within its own delivery (the window's handler
// cancels or starts another lookup): it then goes once the delivery is over.
void DeleteRelay(LookupRequest& request) {
  if (request.inDelivery) {
    request.relay->deleteLater();
  } else {
    delete request.relay;
  }
  request.relay = nullptr;
}

}  // namespace

}  // namespace detail

namespace {

// The text of an IPv4 or IPv6 socket address; empty for other families.
std::string AddressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  }
  return text;
}

// The addresses of name, both families, in the resolver's order, or a
// Windows-sockets error.
int Resolve(const std::string& name, std::vector<TINetSocketAddress>& addresses) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  const int saved = errno;
  if (result != 0) return WsaFromResolver(result, saved);
  addresses.clear();
  for (const addrinfo* a = found; a; a = a->ai_next) {
    TINetSocketAddress address;
    if (address.SetAddressText(AddressText(a->ai_addr).c_str())) addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  return addresses.empty() ? WSANO_DATA : 0;
}

void CopyCut(const std::string& text, char* out, int size) {
  if (!out || size <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

THostInfoManager::THostInfoManager() = default;

THostInfoManager::~THostInfoManager() { DropRequest(); }

void THostInfoManager::DropRequest() {
  CancelHostRequest();
  if (m_request) {
    detail::DeleteRelay(*m_request);
    m_request.reset();
  }
}

int THostInfoManager::GetHostAddress(char* address, int size, const char* name) {
  if (!address || size <= 0 || !name) {
    m_lastError = WSAEINVAL;
    return SOCKET_ERROR;
  }
  std::vector<TINetSocketAddress> found;
  if (GetHostAddresses(found, name, 0) != 0) return SOCKET_ERROR;
  for (const TINetSocketAddress& a : found) {
    if (a.GetFamily() != AF_INET) continue;
    CopyCut(a.GetNetworkAddressAsString(), address, size);
    return 0;
  }
  m_lastError = WSANO_DATA;
  return SOCKET_ERROR;
}

int THostInfoManager::GetHostAddresses(std::vector<TINetSocketAddress>& addresses, const char* name, int timeoutMs) {
  if (!name) {
    m_lastError = WSAEINVAL;
    return SOCKET_ERROR;
  }
  std::vector<TINetSocketAddress> found;
  int error = 0;
  if (timeoutMs <= 0) {
    error = Resolve(name, found);
  } else {
    // The resolver cannot be interrupted: it runs on a worker of its own, which
    // ends by itself and whose answer is dropped when it comes too late.
    struct Shared {
      std::mutex lock;
      std::condition_variable ended;
      bool done = false;
      int error = 0;
      std::vector<TINetSocketAddress> found;
    };
    auto shared = std::make_shared<Shared>();
    try {
      std::thread([shared, host = std::string(name)] {
        std::vector<TINetSocketAddress> result;
        const int resolved = Resolve(host, result);
        std::lock_guard guard(shared->lock);
        shared->error = resolved;
        shared->found = std::move(result);
        shared->done = true;
        shared->ended.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      m_lastError = WSAENOBUFS;
      return SOCKET_ERROR;
    }
    std::unique_lock guard(shared->lock);
    if (!shared->ended.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return shared->done; })) {
      m_lastError = WSAETIMEDOUT;
      return SOCKET_ERROR;
    }
    error = shared->error;
    found = std::move(shared->found);
  }
  if (error != 0) {
    m_lastError = error;
    return SOCKET_ERROR;
  }
  DropRequest();  // this lookup is now the last one
  m_addresses = found;
  addresses = std::move(found);
  m_lastError = 0;
  return 0;
}

int THostInfoManager::GetHostInfoAsync(TWindow* window, UINT message, const char* name) {
  DropRequest();
  if (!window || !name) {
    m_lastError = WSAEINVAL;
    return SOCKET_ERROR;
  }
  auto request = std::make_shared<detail::LookupRequest>();
  request->relay = new QObject;
  const HWND target = window->GetHandle();
  try {
    std::thread([request, target, message, host = std::string(name)] {
      std::vector<TINetSocketAddress> addresses;
      const int error = Resolve(host, addresses);
      std::lock_guard guard(request->lock);
      // Checked under the lock the canceller takes: a cancelled request's relay may
      // already be gone.
      if (request->cancelled) return;
      request->error = error;
      request->addresses = std::move(addresses);
      request->done = true;
      const LPARAM lParam = static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(error)));
      QMetaObject::invokeMethod(
          request->relay,
          [request, target, message, lParam] {
            {
              std::lock_guard inner(request->lock);
              if (request->cancelled) return;
              request->delivered = true;
            }
            request->inDelivery = true;
            ::SendMessage(target, message, 0, lParam);
            request->inDelivery = false;
          },
          Qt::QueuedConnection);
    }).detach();
  } catch (const std::system_error&) {
    delete request->relay;
    m_lastError = WSAENOBUFS;  // no thread to run it on
    return SOCKET_ERROR;
  }
  m_request = std::move(request);
  m_lastError = 0;
  return 0;
}

int THostInfoManager::CancelHostRequest() {
  if (m_request) {
    bool drop;
    {
      std::lock_guard guard(m_request->lock);
      // A request whose end the window has had keeps its entry for GetFirstAddress;
      // any other is dropped, its message never to come.
      drop = !m_request->delivered;
      if (drop) m_request->cancelled = true;
    }
    if (drop) {
      detail::DeleteRelay(*m_request);
      m_request.reset();
    }
  }
  m_lastError = 0;
  return 0;
}

bool THostInfoManager::IsRequestPending() const {
  if (!m_request) return false;
  std::lock_guard guard(m_request->lock);
  return !m_request->done && !m_request->cancelled;
}

std::vector<TINetSocketAddress> THostInfoManager::GetAddresses() const {
  if (m_request) {
    std::lock_guard guard(m_request->lock);
    // A request still under way has no entry yet, whatever earlier lookups found.
    if (!m_request->done || m_request->error != 0) return {};
    return m_request->addresses;
  }
  return m_addresses;
}

bool THostInfoManager::GetFirstAddress(std::uint32_t& networkAddress) const {
  for (const TINetSocketAddress& address : GetAddresses()) {
    if (address.GetFamily() != AF_INET) continue;
    networkAddress = address.GetNetworkAddress();
    return true;
  }
  return false;
}

int THostInfoManager::GetInterfaceAddresses(std::vector<std::string>& addresses) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    m_lastError = WsaFromErrno(errno);
    return SOCKET_ERROR;
  }
  addresses.clear();
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP)) continue;
    const std::string text = AddressText(i->ifa_addr);
    if (!text.empty()) addresses.push_back(text + " (" + i->ifa_name + ")");
  }
  ::freeifaddrs(list);
  m_lastError = 0;
  return 0;
}

int THostInfoManager::GetHostName(char* name, int size) {
  char buffer[256] = "";
  if (!name || size <= 0) {
    m_lastError = WSAEFAULT;
    return SOCKET_ERROR;
  }
  if (::gethostname(buffer, sizeof buffer - 1) != 0) {
    m_lastError = WsaFromErrno(errno);
    return SOCKET_ERROR;
  }
  CopyCut(buffer, name, size);
  m_lastError = 0;
  return 0;
}
