// SPDX-License-Identifier: Apache-2.0
// The client side of SSL/TLS over a line's connected socket, and the record its handshake callbacks share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/crypto/opensslptr.h"
#include "palisar/export.h"
#include "palisar/x509/veskx509object.h"
#include "quenor/base/veskdate.h"

class TWindow;
class VeskUseSecurity;

// Everything the handshake callbacks need and find out, one per connection. The
// connection owns it and registers it as the SSL object's application data
// (index 0), from where the static callbacks fetch it. Owned pointers are
// released by the destructor. The client-certificate choice hands the library
// references of its own, so the record's clientCert, clientKey and clientChain
// (with its certificates) stay valid, and are the record's to release.
struct PALISAR_EXPORT VerifyCertData {
  static constexpr int kHostNameSize = 256;

  VerifyCertData() = default;
  ~VerifyCertData();
  VerifyCertData(const VerifyCertData&) = delete;
  VerifyCertData& operator=(const VerifyCertData&) = delete;

  TWindow* window = nullptr;
  // Trusted roots, then intermediates; null when they could not be loaded. Borrowed
  // from the process's shared database while caStackShare holds it (never to be
  // changed then), else owned with its certificates.
  STACK_OF(X509)* caStack = nullptr;
  std::shared_ptr<const void> caStackShare;
  VeskUseSecurity* security = nullptr;
  bool unattended = false;
  bool checkCRL = false;
  bool crlDownloaded = false;
  VeskDate::DateFormat dateFormat = VeskDate::Brazilian;
  char hostName[kHostNameSize] = "";
  bool verifyServer = false;
  X509* peerCert = nullptr;  // owned
  int peerStatus = 0;
  std::int16_t serverCertError = 1;
  int trustError = 0;
  int dateError = 0;
  int otherError = 0;
  bool trustOk = true;
  bool dateOk = true;
  bool nameOk = true;
  bool otherOk = true;
  bool firstCall = true;
  X509* clientCert = nullptr;  // owned
  EVP_PKEY* clientKey = nullptr;  // owned
  char* certFile = nullptr;  // owned
  char* password = nullptr;  // owned; wiped when released
  STACK_OF(X509)* clientChain = nullptr;  // owned with its certificates
  std::int16_t clientCertError = 1;
  // The server asked for a client certificate (the choice ran at least once).
  bool clientCertRequested = false;
  // Why the certificate chosen unattended could not be used: the catalogue id of the
  // reason (0: none), and the code of a failed read of the certificate file.
  int clientCertReason = 0;
  unsigned long clientCertFileError = 0;
  // The host-name rule: false, the certificate's alternative names as RFC 6125
  // has them (the common name only without DNS names); true, the older rule of
  // the host text anywhere in the common name, for hosts that rely on it.
  bool legacyHostMatch = false;
  // Time the user spent in the handshake's dialogs (milliseconds), and the
  // steady-clock time a dialog open now was opened (0: none open). The line's
  // handshake time limit does not count it.
  long long userWaitMs = 0;
  long long userWaitSinceMs = 0;
};

// One handshake on one socket that the line has connected; the line makes a new
// one for every SSL start and keeps the socket (never closed here). Nothing is
// shown to the user by the connection itself except through its handshake
// callbacks; every failure is left in GetErrorState() and the library error code.
class PALISAR_EXPORT VeskSSLComm final : public VeskX509Object {
 public:
  enum VeskSSLMethod : int { MethodSSLv23 = 117, MethodSSLv2 = 123, MethodSSLv3 = 132, MethodTLSv1 = 210 };

  // Own error states of the set-up, beside SSL_get_error's 1-8.
  static constexpr int kNoConnectionObject = 186;
  static constexpr int kSocketNotAttached = 192;
  static constexpr int kNoContext = 195;
  static constexpr int kUnknownMethod = 254;
  // The host's stream ended inside a TLS record: the record's data is lost. A
  // failure of its own, never the peer's close (which ends at a record boundary).
  static constexpr int kTruncated = 180;
  // The handshake did not end within the line's time limit.
  static constexpr int kHandshakeTimedOut = 181;

  // Certificate problem codes read by the host through the line.
  static constexpr std::int16_t kCertOk = 0;
  static constexpr std::int16_t kCertNotExamined = 1;
  static constexpr std::int16_t kCertDate = 2;
  static constexpr std::int16_t kCertRevoked = 3;
  static constexpr std::int16_t kCertNoKey = 4;
  static constexpr std::int16_t kCertIssuer = 5;
  static constexpr std::int16_t kCertOther = 6;
  static constexpr std::int16_t kCertNoCRL = 8;

  // socket: a connected descriptor, borrowed. hostName may be null. window and
  // security are borrowed. Throws VeskSecurityException without an initialised
  // security context; any other set-up failure is left in GetErrorState(), which
  // the caller tests before Connect.
  VeskSSLComm(int socket, VeskSSLMethod method, char* hostName, TWindow* window, VeskUseSecurity* security,
              VeskDate::DateFormat dateFormat, bool verifyServer, bool checkCRL, bool unattended);
  ~VeskSSLComm() override;
  VeskSSLComm(const VeskSSLComm&) = delete;
  VeskSSLComm& operator=(const VeskSSLComm&) = delete;

  const char* GetClassNameA() const override { return "VeskSSLComm"; }

  // One handshake step; true once the handshake is complete. first starts it
  // (certFile and password, both or neither, name the unattended client
  // certificate); later calls continue it while it waits.
  bool Connect(bool first, char* certFile, char* password);
  // count: in, the bytes wanted or offered; out, the bytes done (0 on failure).
  // Exactly one library read or write; answers the new error state.
  int Read(char* buffer, int& count);
  int Write(char* buffer, int& count);
  // Sends the close notification. True once it is sent (the peer's answer is not
  // awaited: the line closes the socket next), and when the connection is beyond
  // repair; false while a non-blocking socket cannot take it yet (error state 2
  // or 3: call again).
  bool Disconnect();

  // The negotiated cipher; meaningful after a completed handshake. The texts are
  // the library's own constants.
  const char* GetSSLCipher() const;
  const char* GetSSLCipherVersion() const;
  int GetSSLCipherBits() const;

  // "code - text \r\n" per queued library error, starting with the saved one;
  // empties the library's queue.
  std::string GetErrorQueue(bool& hasError);
  // One line of that text for code.
  static std::string ErrorLine(unsigned long code);
  // Whether the handshake failed because the server wanted the client certificate
  // that was not sent: it asked, none was chosen, and it answered with an alert
  // that refuses the missing certificate.
  bool HostRequiresClientCertificate() const;

  // The server's certificate, owned by the record; fetched from the connection on
  // first use when no verification kept one (status 52 then). May be null.
  X509* GetPeerCertificate();
  int GetPeerCertificateStatus() const;
  X509* GetClientCertificate() const;
  std::int16_t GetServerCertError() const;
  std::int16_t GetClientCertError() const;
  void SetCertVerifyOptions(bool verifyServer, bool checkCRL);
  // The host-name rule of the handshake's check (see VerifyCertData); set before
  // the first Connect.
  void SetLegacyHostMatch(bool legacy);
  // What the host-name check compares: the host text and the server
  // certificate's DNS names, IP addresses and common name, and the rule; "" when
  // there is no server certificate. Windows-1252 catalogue texts.
  std::string GetHostNameCheck();

  // Opens the certificate viewer on the server's certificate, modal, with the
  // handshake's verdict as its status.
  void ShowCertificate(char* title);

  // The line heard that the host closed the TCP connection: when that cut a
  // record short, the connection's error state becomes kTruncated (with the
  // library's "unexpected eof while reading" queued) and the answer is true.
  bool NoteTransportClosed();
  // The line's time limit for the handshake ran out: error state kHandshakeTimedOut.
  void NoteHandshakeTimedOut();

  // Handshake callbacks; the record reaches them through the SSL object's and the
  // store context's application data.
  static int ServerCertificateCallBack(int ok, X509_STORE_CTX* ctx);
  static int CertVerifyCallBack(X509_STORE_CTX* ctx, void* data);
  static int ClientCertificateCallBack(SSL* ssl, X509** certificate, EVP_PKEY** key);

  // Read-only views for the line and tests.
  int GetErrorState() const { return m_errorState; }
  std::uint32_t GetLibraryError() const { return m_libraryError; }
  VerifyCertData* GetVerifyData() const { return m_verifyData.get(); }
  SSL* GetConnection() const { return m_connection.get(); }

 private:
  TWindow* m_window;
  VeskUseSecurity* m_security = nullptr;
  // Takes the process's shared context for method and the verification setting;
  // the error state of a failure.
  int MakeContext(VeskSSLMethod method, bool verifyServer);
  // One library read or write (SSL_read or SSL_write) with Read's and Write's
  // bookkeeping.
  int Transfer(int (*operation)(SSL*, void*, int), char* buffer, int& count);
  // The error state of a failed library call that answered result, and the
  // library error code saved with it; a stream cut inside a record is kTruncated
  // whatever the library made of it.
  void NoteFailure(int result);

  std::unique_ptr<VerifyCertData> m_verifyData;
  const SSL_METHOD* m_method = nullptr;
  palisar::crypto::SslCtxPtr m_context;
  palisar::crypto::SslPtr m_connection;
  int m_errorState = 0;
  std::uint32_t m_libraryError = 0;
};
