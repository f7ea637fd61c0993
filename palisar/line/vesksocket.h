// SPDX-License-Identifier: Apache-2.0
// The host's communication line: one TCP connection, blocking or driven by window notifications.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "palisar/export.h"
#include "platform/net/tdeadlinetimer.h"
#include "platform/net/thostinfomanager.h"
#include "platform/net/tinetsocketaddress.h"
#include "platform/net/tstreamsocket.h"
#include "quenor/base/veskdate.h"
#include "quenor/base/veskobject.h"

class TWindow;
class VeskMsgs;
class VeskSSLComm;
class VeskUseSecurity;
class VeskX509Certificate;

// A line is one connection to a host, driven by the host's user-interface thread
// through a small state machine:
//   0 idle, 1 resolving, 2 connecting, 3 connected (plain),
//   4 SSL handshake, 5 SSL established, 8 SSL closing.
// Every network operation answers an int: 0 (done, or under way in notification
// mode), a Windows-sockets number, kWrongState, or one of the SSL codes. Nothing
// throws after construction.
//
// Notification mode (StartLineNotification before LineConnect): the host window
// receives kLookupMessage when a name lookup ends and WM_SOCKET_NOTIFY for the
// socket's events, and hands them back through DoClusterNotification and
// DoLineNotification.
//
// Not final: hosts may derive their own line classes; the fields are protected
// for them.
class PALISAR_EXPORT VeskCommLine : public TStreamSocket, public VeskObject {
 public:
  // Line states.
  static constexpr int kIdle = 0;
  static constexpr int kResolving = 1;
  static constexpr int kConnecting = 2;
  static constexpr int kConnected = 3;
  static constexpr int kSSLHandshake = 4;
  static constexpr int kSSLEstablished = 5;
  static constexpr int kSSLClosing = 8;

  // Results besides 0 and the Windows-sockets numbers.
  static constexpr int kWrongState = 7000;
  static constexpr int kSSLDone = -7000;
  static constexpr int kSSLFailed = -7001;
  static constexpr int kSSLWantRead = -7002;
  static constexpr int kSSLWantWrite = -7003;
  static constexpr int kSSLShutdownFailed = -7004;

  // Posted to the window when an asynchronous name lookup ends; lParam's high word
  // holds the lookup's error.
  static constexpr unsigned kLookupMessage = 1327;

  // Field sizes, terminator included.
  static constexpr int kHostNameSize = 256;
  static constexpr int kPortTextSize = 32;
  // Wide enough for an IPv6 address.
  static constexpr int kAddressTextSize = 48;
  // The time limits a new line starts with, in seconds.
  static constexpr int kDefaultTimeoutSeconds = 30;

  // window: receives notifications and owns message boxes (not owned; may be null
  // for a blocking line). security: not owned, must outlive the line; null throws
  // VeskSecurityException. dateFormat: kept for the SSL connection's texts.
  VeskCommLine(TWindow* window, VeskUseSecurity* security, VeskDate::DateFormat dateFormat);
  // Disconnects a line that is not idle, showing "Line Disconnect error" when that
  // fails, and releases everything the line owns.
  ~VeskCommLine() override;

  VeskCommLine(const VeskCommLine&) = delete;
  VeskCommLine& operator=(const VeskCommLine&) = delete;

  const char* GetClassNameA() const override { return "VeskCommLine"; }

  // Switches to notification mode for good; call before LineConnect.
  void StartLineNotification();

  // host: a name, a dotted IPv4 address or an IPv6 address, bare or in brackets
  // ("::1", "[::1]"; at most 255 characters); port: decimal text read as atol
  // reads it (at most 31 characters). Longer or null texts answer WSAEINVAL and
  // change nothing. Idle: starts the lookup or the connect. Resolving (the
  // asynchronous lookup has ended, DoClusterNotification set the addresses):
  // connects. Any other state: kWrongState. A name's addresses (both families)
  // are tried in the resolver's order until one connects; the last failure is
  // answered when none does. When the lookup and connect take longer than the
  // connect time limit, the line is made idle and the answer is WSAETIMEDOUT
  // (10060): at once when blocking; in notification mode as the error of
  // kLookupMessage or of the connect event, which the line then answers
  // without changing state.
  int LineConnect(const char* host, const char* port);

  // The time limits of later connects and SSL starts, in seconds, 0 for none:
  // name lookup and TCP connect together, and the SSL handshake. A new line
  // has kDefaultTimeoutSeconds for both. Time the user spends in the
  // handshake's dialogs (security alert, certificate choice, password) does not
  // count. Negative values count as 0.
  void SetLineTimeouts(int connectSeconds, int handshakeSeconds);
  int GetConnectTimeout() const { return m_connectTimeout; }
  int GetHandshakeTimeout() const { return m_handshakeTimeout; }

  // The long parameter of kLookupMessage. 0 once the addresses are set; the
  // lookup's error (the line stays resolving); kWrongState when not resolving,
  // except for the time-out the line posted itself (answered; the line is idle).
  int DoClusterNotification(long lParam);
  // The event bits of WM_SOCKET_NOTIFY: answers 16, 1, 2, 4 or 32 for those
  // events (16 makes the line connected, 32 idle), 0 for anything else. A close
  // that cuts an SSL record short also makes the line idle but answers
  // kSSLFailed, with the truncation's text in GetSSLErrors. A connect event of a
  // failed attempt while further addresses remain answers 0: the line tries the
  // next one and the host hears of that one's end.
  int DoLineNotification(int event);

  // Sends count bytes (urgent: out of band). Data the socket cannot send at once is
  // kept and sent in order as the socket allows, and counts as sent. In a state
  // without a connection: a box, count := 0, kWrongState.
  int LineSendData(char* data, int& count, bool urgent);
  // count: in, the buffer's size; out, the bytes received (0 at the peer's close).
  // Idle: count := 0 and kWrongState, silently; other states without a
  // connection: a box as well.
  int LineRecvData(char* buffer, int& count, bool urgent);

  // Idle at once: closes the socket and clears sslActive; an SSL connection object
  // is kept.
  void SetIdleState();
  // Ends whatever the line is doing and makes it idle: cancels a lookup or a
  // connect under way, shuts SSL down. kWrongState (and nothing done) when idle.
  int LineDisconnect();

  // SSL operations.
  //
  // Starts SSL on a connected line (method: VeskSSLComm::VeskSSLMethod; an unknown
  // one shows a box and fails) or continues a handshake under way. kSSLDone once
  // established; kSSLWantRead or kSSLWantWrite while the handshake waits for the
  // network (call again on the next read or write event); kSSLFailed with the
  // details in GetSSLErrors; kWrongState in any other state. A handshake that
  // outlasts the line's handshake time limit fails with kSSLFailed (error state
  // VeskSSLComm::kHandshakeTimedOut) and leaves the line idle: at once when
  // blocking; in notification mode the line posts a read event, and the call
  // that answers it fails so. certificateFile and
  // password (both or neither) name the unattended client certificate. Throws
  // VeskSecurityException when the libraries are not initialised.
  int SSLLineConnect(int method, bool verifyServer, bool checkCRL, bool unattended,
                     char* certificateFile, char* password);
  // Cipher name, secret bits and protocol version as a text; "" without SSL.
  std::string GetSecurityInfo();
  // The text of the SSL connection's last error, with the library's queue where
  // it helps; hasError false (and "") when there is nothing to show.
  std::string GetSSLErrors(bool& hasError);
  // The library's queue as "code - text" lines; "***" without SSL or errors.
  std::string GetSSLErrorString();
  // Certificate problem codes of the connection; 1 (not examined) without SSL.
  std::uint16_t GetClientCertificateError();
  std::uint16_t GetServerCertificateError();
  // Shows the server certificate (modal); false without SSL.
  bool ShowSSLCertificate(char* title);
  // Hands the options to the SSL connection for its later verifications; false without SSL.
  bool UpdateCertVerifyOptions(bool verifyServer, bool checkCRL);
  // A text of the client's own (client) or the server's certificate: 1 issuer
  // name, 2 subject name, 3 and 4 start and end of validity in dateFormat, 5 the
  // subject's alternative names as "[dotted type]value" run together; "" for
  // other items, without SSL or without that certificate.
  std::string QueryCertificate(bool client, int item, VeskDate::DateFormat dateFormat);

  // The host-name rule of the next SSL starts: false (the default), the server
  // certificate's alternative names as RFC 6125 has them; true, the older rule
  // of the host text anywhere in the certificate's common name, for hosts whose
  // certificates rely on it.
  void SetLegacyHostMatch(bool legacy) { m_legacyHostMatch = legacy; }
  bool GetLegacyHostMatch() const { return m_legacyHostMatch; }

  // The SSL connection, owned by the line; null before SSL starts. For hosts and tests.
  VeskSSLComm* GetSSLComm() const { return m_ssl; }

  // Read-only views for hosts and tests.
  int GetLineState() const { return m_state; }
  bool IsNotificationMode() const { return m_notify; }
  bool GetSendDone() const { return m_sendDone; }
  const char* GetHostNameText() const { return m_hostName; }
  const char* GetPortText() const { return m_portText; }
  const char* GetPeerAddressText() const { return m_peerAddressText; }
  const TINetSocketAddress& GetPeerAddress() const { return m_peerAddress; }

 protected:
  // Step 3 of LineConnect: the addresses are known; tries them from the next
  // one on.
  int ConnectToPeer();
  // The connect time left in milliseconds: > 0, or 0 when it is used up; -1
  // without a limit.
  long long ConnectTimeLeft() const;
  long long HandshakeTimeLeft() const;
  // Notification mode: the connect or handshake limit ran out.
  void ConnectTimeUp();
  void HandshakeTimeUp();
  // One handshake step (blocking: with the time limit on every read).
  bool StepHandshake(bool first, char* certificateFile, char* password);
  // The end of a handshake that ran out of time: idle, kSSLFailed.
  int HandshakeTimedOut();
  // The SSL branches; they live with the SSL operations.
  int SSLSendData(char* data, int& count);
  int SSLRecvData(char* buffer, int& count);
  // LineDisconnect in states 4, 5 and 8; sets *early for the waiting results,
  // which skip the rest of LineDisconnect.
  int SSLDisconnect(bool& early);
  // Destroys the certificate object and the SSL connection, in that order.
  void DestroySSLObjects();
  // After an SSL step in notification mode: hear the socket's events again, as a
  // plain read or write would have re-armed them.
  void ResumeSocketEvents();
  // A box "prefix\nInternal error: Socket state is invalid".
  void ShowStateError(const char* prefix);
  // A catalogue text (at most 127 characters).
  std::string CatalogueText(int id) const;
  // Why the client certificate could not be used: its reason's text and the library's
  // line for a failed read of the certificate file, one a line.
  std::string ClientCertificateProblem() const;

  int m_state = kIdle;
  VeskDate::DateFormat m_dateFormat;
  TWindow* m_window;
  VeskUseSecurity* m_security;
  std::unique_ptr<VeskMsgs> m_msgs;
  bool m_sendDone = true;
  bool m_notify = false;
  char m_hostName[kHostNameSize] = "";
  char m_portText[kPortTextSize] = "";
  TINetSocketAddress m_peerAddress;
  TINetSocketAddress m_localAddress;
  THostInfoManager m_hostInfo;
  char m_peerAddressText[kAddressTextSize] = "";
  VeskSSLComm* m_ssl = nullptr;  // owned
  bool m_sslActive = false;
  bool m_sslPending = false;
  int m_lastSSLState = 0;
  std::uint32_t m_sslErrorCode = 0;
  VeskX509Certificate* m_certificate = nullptr;  // owned
  bool m_legacyHostMatch = false;
  int m_connectTimeout = kDefaultTimeoutSeconds;
  int m_handshakeTimeout = kDefaultTimeoutSeconds;
  std::vector<TINetSocketAddress> m_addresses;  // of the host, to try in order
  std::size_t m_nextAddress = 0;
  std::uint16_t m_port = 0;  // network byte order
  long long m_connectStartMs = 0;
  long long m_handshakeStartMs = 0;
  bool m_handshakeExpired = false;
  bool m_inHandshakeStep = false;
  // A failure the line posted to the host itself (the line is idle already):
  // the notification that carries it is answered, not refused.
  int m_postedFailure = 0;
  TDeadlineTimer m_timer;
};
