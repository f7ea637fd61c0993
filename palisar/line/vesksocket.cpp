// SPDX-License-Identifier: Apache-2.0
// The communication line's states, connect, notifications, plain data and disconnect.
#include "palisar/line/vesksocket.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "palisar/line/veskhostname_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/line/veskuserwait_p.h"
#include "palisar/resources/palisarmodule.h"
#include "platform/net/wsaerrors.h"
#include "platform/window/twindow.h"
#include "quenor/base/veskmsgs.h"

namespace {

constexpr int kCaptionConnectionInfo = 22401;
constexpr int kTextDisconnectError = 22413;
constexpr int kTextStateInvalid = 22414;

// Copies text into a field of size bytes; false (field untouched) when it does
// not fit: a host name cut short would reach a different host.
bool CopyField(const char* text, char* field, std::size_t size) {
  if (!text) return false;
  const std::size_t length = ::strnlen(text, size);
  if (length >= size) return false;
  std::memcpy(field, text, length + 1);
  return true;
}

// The port the way atol reads it: leading blanks and a sign allowed, digits up to
// the first other character, 0 without digits. strtol saturates where atol would
// overflow; either way only the low 16 bits reach the address.
std::uint16_t PortFromText(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  return static_cast<std::uint16_t>(static_cast<unsigned long>(value));
}

}  // namespace

VeskCommLine::VeskCommLine(TWindow* window, VeskUseSecurity* security,
                           VeskDate::DateFormat dateFormat)
    : TStreamSocket(TINetSocketAddress(0, TINetSocketAddress::kAny, AF_INET), AF_INET,
                    SOCK_STREAM, 0),
      m_dateFormat(dateFormat),
      m_window(window),
      m_security(security),
      m_peerAddress(0, TINetSocketAddress::kNone, AF_INET),
      m_localAddress(0, TINetSocketAddress::kAny, AF_INET) {
  if (!security) throw VeskSecurityException();
  security->AddCall(this);
  GetPalisarModule();  // the line's boxes show this library's texts
  m_msgs = std::make_unique<VeskMsgs>(window);
}

VeskCommLine::~VeskCommLine() {
  if (m_state != kIdle && LineDisconnect() != 0) {
    m_msgs->Message(kTextDisconnectError, kCaptionConnectionInfo, false);
  }
  m_msgs.reset();
  DestroySSLObjects();
  // The lookup service and the socket go with the members and the base.
}

void VeskCommLine::StartLineNotification() { m_notify = true; }

int VeskCommLine::LineConnect(const char* host, const char* port) {
  if (m_state == kIdle) {
    char hostName[kHostNameSize];
    char portText[kPortTextSize];
    if (!CopyField(host, hostName, sizeof hostName) || !CopyField(port, portText, sizeof portText)) {
      return WSAEINVAL;
    }
    std::memcpy(m_hostName, hostName, sizeof hostName);
    std::memcpy(m_portText, portText, sizeof portText);
    m_state = kResolving;
    m_port = htons(PortFromText(m_portText));
    m_peerAddress.SetPort(m_port);
    m_addresses.clear();
    m_nextAddress = 0;
    m_postedFailure = 0;
    m_connectStartMs = palisar::detail::SteadyMs();
    if (m_notify && m_connectTimeout > 0) m_timer.Start(m_connectTimeout * 1000, [this] { ConnectTimeUp(); });

    TINetSocketAddress literal;
    if (literal.SetAddressText(palisar::detail::BareHost(m_hostName).c_str())) {
      m_addresses.push_back(literal);
      return ConnectToPeer();
    }

    if (m_notify) {
      // The host hears of the end through kLookupMessage, calls
      // DoClusterNotification, then LineConnect again.
      if (m_hostInfo.GetHostInfoAsync(m_window, kLookupMessage, m_hostName) != 0) {
        m_timer.Stop();
        return m_hostInfo.GetLastError();
      }
      return 0;
    }

    const long long left = ConnectTimeLeft();
    if (m_hostInfo.GetHostAddresses(m_addresses, m_hostName, left < 0 ? 0 : static_cast<int>(left)) != 0) {
      const int error = m_hostInfo.GetLastError();
      SetIdleState();
      return error;
    }
    return ConnectToPeer();
  }
  if (m_state != kResolving) return kWrongState;
  return ConnectToPeer();
}

void VeskCommLine::SetLineTimeouts(int connectSeconds, int handshakeSeconds) {
  m_connectTimeout = std::max(connectSeconds, 0);
  m_handshakeTimeout = std::max(handshakeSeconds, 0);
}

long long VeskCommLine::ConnectTimeLeft() const {
  if (m_connectTimeout <= 0) return -1;
  return std::max(m_connectTimeout * 1000LL - (palisar::detail::SteadyMs() - m_connectStartMs), 0LL);
}

int VeskCommLine::ConnectToPeer() {
  int error = WSAEHOSTUNREACH;
  while (m_nextAddress < m_addresses.size()) {
    m_peerAddress = m_addresses[m_nextAddress++];
    m_peerAddress.SetPort(m_port);
    const std::string text = m_peerAddress.GetNetworkAddressAsString();
    const std::size_t n = std::min(text.size(), sizeof m_peerAddressText - 1);
    std::memcpy(m_peerAddressText, text.data(), n);
    m_peerAddressText[n] = '\0';
    m_state = kConnecting;

    const long long left = ConnectTimeLeft();
    if (left == 0) {
      error = WSAETIMEDOUT;
      break;
    }
    if (CreateSocket(m_peerAddress.GetFamily()) != 0) {
      error = GetLastError();
      continue;
    }
    if (m_notify) {
      SetNotificationWindow(m_window);
      if (StartRegularNotification() != 0) {
        error = GetLastError();
        continue;
      }
    }
    if (Connect(m_peerAddress, m_notify || left < 0 ? 0 : static_cast<int>(left)) == 0 ||
        GetLastError() == WSAEWOULDBLOCK) {
      // In notification mode the connect event makes the line connected.
      if (!m_notify) m_state = kConnected;
      return 0;
    }
    error = GetLastError();
    if (error == WSAETIMEDOUT) break;  // the whole time is used up
  }
  SetIdleState();
  return error;
}

void VeskCommLine::ConnectTimeUp() {
  if (m_state != kResolving && m_state != kConnecting) return;
  // The host hears of it the way it waits: the lookup's message, or the connect event.
  const bool resolving = m_state == kResolving;
  const WPARAM handle = static_cast<WPARAM>(GetHandle());
  if (resolving) m_hostInfo.CancelHostRequest();
  SetIdleState();
  m_postedFailure = resolving ? static_cast<int>(kLookupMessage) : FD_CONNECT;
  if (!m_window) return;
  if (resolving) {
    ::PostMessage(m_window->GetHandle(), kLookupMessage, 0, MAKELONG(0, WSAETIMEDOUT));
  } else {
    ::PostMessage(m_window->GetHandle(), WM_SOCKET_NOTIFY, handle, MAKELONG(FD_CONNECT, WSAETIMEDOUT));
  }
}

int VeskCommLine::DoClusterNotification(long lParam) {
  const int error = HIWORD(static_cast<std::uintptr_t>(lParam));
  if (m_state == kIdle && m_postedFailure == static_cast<int>(kLookupMessage)) {
    m_postedFailure = 0;
    return error != 0 ? error : WSAETIMEDOUT;
  }
  if (m_state != kResolving) return kWrongState;
  if (error != 0) return error;
  // A message left over from a cancelled or superseded lookup finds no entry.
  m_addresses = m_hostInfo.GetAddresses();
  m_nextAddress = 0;
  if (m_addresses.empty()) return WSANO_DATA;
  m_peerAddress = m_addresses.front();
  m_peerAddress.SetPort(m_port);
  return 0;
}

int VeskCommLine::DoLineNotification(int event) {
  switch (event) {
    case FD_CONNECT:
      if (m_state == kIdle && m_postedFailure == FD_CONNECT) {
        // The line's own time-out or last failed address: it is idle already.
        m_postedFailure = 0;
        return FD_CONNECT;
      }
      if (m_state == kConnecting && GetConnectError() != 0 && m_nextAddress < m_addresses.size()) {
        // One of several addresses failed: the next one is tried, and the host
        // hears of that one's end instead.
        const int error = ConnectToPeer();
        if (error == 0) return 0;
        m_postedFailure = FD_CONNECT;
        if (m_window) {
          ::PostMessage(m_window->GetHandle(), WM_SOCKET_NOTIFY, 0, MAKELONG(FD_CONNECT, error));
        }
        return 0;
      }
      // Whatever the event's error: the host reads it from the message itself.
      m_state = kConnected;
      m_timer.Stop();
      return FD_CONNECT;
    case FD_READ:
    case FD_WRITE:
    case FD_OOB:
      return event;
    case FD_CLOSE: {
      // A host that closes inside a TLS record has cut data short: that is an SSL
      // failure (the texts through GetSSLErrors), never a normal end.
      const bool cut = (m_state == kSSLHandshake || m_state == kSSLEstablished) && m_ssl && m_ssl->NoteTransportClosed();
      SetIdleState();
      return cut ? kSSLFailed : FD_CLOSE;
    }
    default:
      return 0;
  }
}

int VeskCommLine::LineSendData(char* data, int& count, bool urgent) {
  if (m_state == kConnecting || m_state == kConnected) {
    int n = count;
    if (Write(data, n, urgent ? MSG_OOB : 0) == SOCKET_ERROR) {
      const int error = GetLastError();
      // Kept by the socket's queued write: sent later, in order.
      if (error == WSAEWOULDBLOCK) return 0;
      m_sendDone = false;
      return error;
    }
    m_sendDone = true;
    return 0;
  }
  if (m_state == kSSLEstablished) return SSLSendData(data, count);
  ShowStateError("LineSendData");
  count = 0;
  m_sendDone = false;
  return kWrongState;
}

int VeskCommLine::LineRecvData(char* buffer, int& count, bool urgent) {
  if (m_state == kConnecting || m_state == kConnected) {
    if (Read(buffer, count, urgent ? MSG_OOB : 0) == SOCKET_ERROR) return GetLastError();
    return 0;
  }
  if (m_state == kSSLEstablished) return SSLRecvData(buffer, count);
  if (m_state != kIdle) ShowStateError("LineRecvData");
  count = 0;
  return kWrongState;
}

void VeskCommLine::SetIdleState() {
  m_state = kIdle;
  m_timer.Stop();
  CloseSocket();
  m_sslActive = false;
}

int VeskCommLine::LineDisconnect() {
  int result = 0;
  switch (m_state) {
    case kResolving:
      m_hostInfo.CancelHostRequest();
      break;
    case kConnecting:
      if (CancelBlockingCall() != 0) result = GetLastError();
      break;
    case kConnected:
      break;
    case kSSLHandshake:
    case kSSLEstablished:
    case kSSLClosing: {
      bool early = false;
      result = SSLDisconnect(early);
      if (early) return result;
      break;
    }
    default:
      return kWrongState;
  }
  SetIdleState();
  // The socket is closed by now, so this only tells a caller's socket layer it
  // asked; the handle is gone and nothing else can be hit by it.
  ShutDown(2);
  return result;
}

void VeskCommLine::ShowStateError(const char* prefix) {
  m_msgs->StrMessage(prefix, kTextStateInvalid, kCaptionConnectionInfo, false);
}
