// SPDX-License-Identifier: Apache-2.0
// The line's SSL operations: handshake, SSL data and shutdown, texts and certificates of the connection.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <openssl/bio.h>

#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/vesksocket.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/line/veskuserwait_p.h"
#include "palisar/x509/veskx509cert.h"
#include "palisar/x509/veskx509name.h"
#include "platform/window/twindow.h"
#include "quenor/base/veskmsgs.h"

namespace {

constexpr int kCaptionConnectionInfo = 22401;
constexpr int kTextMethodNotSupported = 22215;
constexpr int kTextSecurityDetails = 22301;
constexpr int kTextMethod = 22302;
constexpr int kTextKeySize = 22303;
constexpr int kTextVersion = 22304;
// Size of the buffers that catalogue texts are loaded into; CatalogueText uses one byte less.
constexpr int kCatalogueBufferSize = 129;
constexpr int kTextHostRequiresClientCert = 22930;

// The four methods SSLLineConnect accepts; any other value makes it show a box and answer
// kSSLFailed before any SSL object is made.
bool KnownMethod(int method) {
  switch (method) {
    case VeskSSLComm::MethodSSLv23:
    case VeskSSLComm::MethodSSLv2:
    case VeskSSLComm::MethodSSLv3:
    case VeskSSLComm::MethodTLSv1:
      return true;
    default:
      return false;
  }
}

// The catalogue text for an error state of the connection, and whether the
// library's queue belongs after it.
struct ErrorText {
  int id;
  bool withQueue;
};

// Maps the library's error states and the connection's own states to catalogue ids; the queue is
// wanted for SSL_ERROR_SSL, SSL_ERROR_SYSCALL, kTruncated and every unlisted state, where the
// library's queue carries the detail.
ErrorText TextForState(int state) {
  switch (state) {
    case SSL_ERROR_SSL:
      return {22213, true};
    case SSL_ERROR_WANT_READ:
      return {22209, false};
    case SSL_ERROR_WANT_WRITE:
      return {22210, false};
    case SSL_ERROR_WANT_X509_LOOKUP:
      // Only the client-certificate choice suspends the handshake this way.
      return {22931, false};
    case SSL_ERROR_SYSCALL:
      return {22212, true};
    case SSL_ERROR_ZERO_RETURN:
      return {22202, false};
    case SSL_ERROR_WANT_CONNECT:
      return {22207, false};
    case SSL_ERROR_WANT_ACCEPT:
      return {22208, false};
    case VeskSSLComm::kNoConnectionObject:
      return {22205, false};
    case VeskSSLComm::kSocketNotAttached:
      return {22206, false};
    case VeskSSLComm::kNoContext:
      return {22204, false};
    case VeskSSLComm::kUnknownMethod:
      return {22203, false};
    case VeskSSLComm::kTruncated:
      return {22947, true};
    case VeskSSLComm::kHandshakeTimedOut:
      return {22948, false};
    default:
      return {22214, true};
  }
}

// Runs a function before each read of a BIO for its lifetime; the BIO's own
// callback (if any) is put back afterwards.
class BeforeEachRead final {
 public:
  // Keeps the BIO's current callback and argument, then installs Call with the address of before
  // as argument, so before must outlive this object; a null BIO makes the whole object do nothing.
  BeforeEachRead(BIO* bio, const std::function<void()>& before) : m_bio(bio) {
    if (!m_bio) return;
    m_callback = ::BIO_get_callback_ex(m_bio);
    m_argument = ::BIO_get_callback_arg(m_bio);
    ::BIO_set_callback_arg(m_bio, reinterpret_cast<char*>(const_cast<std::function<void()>*>(&before)));
    ::BIO_set_callback_ex(m_bio, &Call);
  }
  // Restores both saved values, so the BIO's earlier callback is back once the handshake step
  // ends.
  ~BeforeEachRead() {
    if (!m_bio) return;
    ::BIO_set_callback_ex(m_bio, m_callback);
    ::BIO_set_callback_arg(m_bio, m_argument);
  }
  BeforeEachRead(const BeforeEachRead&) = delete;
  BeforeEachRead& operator=(const BeforeEachRead&) = delete;

 private:
  // Runs the function only for reads and hands back the library's result unchanged, so the read
  // itself goes on as usual.
  static long Call(BIO* bio, int operation, const char*, std::size_t, int, long, int result, std::size_t*) {
    if (operation == BIO_CB_READ) (*reinterpret_cast<std::function<void()>*>(::BIO_get_callback_arg(bio)))();
    return result;
  }

  BIO* m_bio;
  BIO_callback_fn_ex m_callback = nullptr;
  char* m_argument = nullptr;
};

}  // namespace

int VeskCommLine::SSLLineConnect(int method, bool verifyServer, bool checkCRL, bool unattended,
                                 char* certificateFile, char* password) {
  if (!m_security->LibrariesInited()) throw VeskSecurityException();
  // Cleared first so a failure reports only this call's library code.
  m_sslErrorCode = 0;
  bool done = false;
  if (m_state == kConnected) {
    if (!KnownMethod(method)) {
      m_msgs->Message(kTextMethodNotSupported, kCaptionConnectionInfo, false);
      return kSSLFailed;
    }
    // A new start replaces any earlier connection and its certificate object.
    DestroySSLObjects();
    m_ssl = new VeskSSLComm(GetHandle(), static_cast<VeskSSLComm::VeskSSLMethod>(method), m_hostName, m_window,
                            m_security, m_dateFormat, verifyServer, checkCRL, unattended);
    // On a failed construction the connection object is kept for GetSSLErrors and the line stays
    // connected.
    if (m_ssl->GetErrorState() != 0) {
      m_sslErrorCode = m_ssl->GetLibraryError();
      return kSSLFailed;
    }
    m_ssl->SetLegacyHostMatch(m_legacyHostMatch);
    m_state = kSSLHandshake;
    m_sslActive = true;
    // The clock and the notification timer start before the first step, so the handshake limit
    // counts that step too.
    m_handshakeStartMs = palisar::detail::SteadyMs();
    m_handshakeExpired = false;
    if (m_notify && m_handshakeTimeout > 0) m_timer.Start(m_handshakeTimeout * 1000, [this] { HandshakeTimeUp(); });
    done = StepHandshake(true, certificateFile, password);
    // Set by StepHandshake when a blocking handshake ran out of time; checked before the error
    // state, which would otherwise read as a plain failure.
    if (m_handshakeExpired) return HandshakeTimedOut();
    if (!done) m_lastSSLState = m_ssl->GetErrorState();
  } else if (m_state == kSSLHandshake && m_ssl) {
    // A continuation is refused once HandshakeTimeUp set the flag or the time is gone, even if the
    // network has answered meanwhile.
    if (m_handshakeExpired || HandshakeTimeLeft() == 0) return HandshakeTimedOut();
    m_sslPending = false;
    done = StepHandshake(false, nullptr, nullptr);
    if (m_handshakeExpired) return HandshakeTimedOut();
  } else {
    return kWrongState;
  }
  // Called after every step, done or not, so the host keeps hearing the socket's events.
  ResumeSocketEvents();
  if (done) {
    m_state = kSSLEstablished;
    m_timer.Stop();
    return kSSLDone;
  }
  switch (m_ssl->GetErrorState()) {
    case SSL_ERROR_WANT_READ:
      m_sslPending = true;
      return kSSLWantRead;
    case SSL_ERROR_WANT_WRITE:
      m_sslPending = true;
      return kSSLWantWrite;
    default:
      m_sslErrorCode = m_ssl->GetLibraryError();
      return kSSLFailed;  // the line stays in the handshake state
  }
}

// Dialog time is taken off the time used: limit 30 s, 40000 ms since the start, 15000 ms in
// dialogs, so 25000 used and 5000 left; 0 once used up, -1 without a limit or connection.
long long VeskCommLine::HandshakeTimeLeft() const {
  if (m_handshakeTimeout <= 0 || !m_ssl) return -1;
  const long long used =
      palisar::detail::SteadyMs() - m_handshakeStartMs - palisar::detail::UserWaitSoFar(*m_ssl->GetVerifyData());
  return std::max(m_handshakeTimeout * 1000LL - used, 0LL);
}

bool VeskCommLine::StepHandshake(bool first, char* certificateFile, char* password) {
  // Seen by HandshakeTimeUp, which must not end a handshake while a step, and any dialog in it, is
  // running.
  m_inHandshakeStep = true;
  bool done = false;
  // In notification mode reads never block, and without a limit there is nothing to bound, so one
  // call is the whole step.
  if (m_notify || m_handshakeTimeout <= 0) {
    done = m_ssl->Connect(first, certificateFile, password);
  } else {
    // Blocking: every read of the handshake waits at most for the time left, and
    // a read that gave up is tried again while time is left. The limit is set
    // before each read, not once per step: a host whose every flight comes just
    // inside the limit must not stretch the whole handshake beyond it.
    const std::function<void()> limitRead = [this] {
      // At least 1 ms, since 0 is the value that clears the limit after the loop.
      SetReceiveTimeout(static_cast<int>(std::max(HandshakeTimeLeft(), 1LL)));
    };
    SSL* connection = m_ssl->GetConnection();
    // Without a connection object there is no read BIO and the guard does nothing.
    const BeforeEachRead limit(connection ? ::SSL_get_rbio(connection) : nullptr, limitRead);
    for (;;) {
      const long long left = HandshakeTimeLeft();
      if (left == 0) {
        m_handshakeExpired = true;
        break;
      }
      SetReceiveTimeout(static_cast<int>(left));
      done = m_ssl->Connect(first, certificateFile, password);
      // Later rounds continue the same handshake and pass no certificate file or password again.
      first = false;
      certificateFile = password = nullptr;
      // Only a read that gave up is tried again; success and every other state end the step.
      if (done || m_ssl->GetErrorState() != SSL_ERROR_WANT_READ) break;
    }
    // Cleared so later plain reads on the socket carry no leftover limit.
    SetReceiveTimeout(0);
  }
  m_inHandshakeStep = false;
  return done;
}

void VeskCommLine::HandshakeTimeUp() {
  // A timer that fires after the handshake ended or was dropped does nothing.
  if (m_state != kSSLHandshake) return;
  const long long left = HandshakeTimeLeft();
  // Never inside a step (a dialog's loop runs there), and never before the time
  // the user spent in dialogs is made up.
  if (m_inHandshakeStep || left > 0) {
    // Re-armed every 100 ms while a step runs, or for the remaining time when dialogs made the
    // limit later: 5000 ms left re-arms for 5000 ms.
    m_timer.Start(m_inHandshakeStep ? 100 : static_cast<int>(left), [this] { HandshakeTimeUp(); });
    return;
  }
  // The handshake is not ended here; the flag makes the next SSLLineConnect call end it through
  // HandshakeTimedOut.
  m_handshakeExpired = true;
  // The host continues a handshake on a read event: that call ends it.
  if (m_window) {
    ::PostMessage(m_window->GetHandle(), WM_SOCKET_NOTIFY, static_cast<WPARAM>(GetHandle()), MAKELONG(FD_READ, 0));
  }
}

int VeskCommLine::HandshakeTimedOut() {
  // Cleared so a later handshake on this line does not start out expired.
  m_handshakeExpired = false;
  if (m_ssl) m_ssl->NoteHandshakeTimedOut();
  // No library code belongs to a time-out; the connection's own state gives GetSSLErrors the text
  // for kHandshakeTimedOut.
  m_sslErrorCode = 0;
  // Never half-open: the socket goes, the SSL connection stays for its texts.
  SetIdleState();
  return kSSLFailed;
}

void VeskCommLine::ResumeSocketEvents() {
  if (!m_ssl || !m_ssl->GetConnection()) return;
  const int state = m_ssl->GetErrorState();
  // Asks for write events while the library waits to write, and flags bytes the library already
  // holds, which arrive without further data on the socket.
  ResumeEvents(state == SSL_ERROR_WANT_WRITE, ::SSL_pending(m_ssl->GetConnection()) > 0);
}

// Both waiting states answer kSSLWantRead; a close by the peer answers 0 with count 0, and every
// failure sets count to 0 and clears the send flag.
int VeskCommLine::SSLSendData(char* data, int& count) {
  const int state = m_ssl ? m_ssl->Write(data, count) : VeskSSLComm::kNoConnectionObject;
  ResumeSocketEvents();
  switch (state) {
    case 0:
      m_sendDone = true;
      return 0;
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      count = 0;
      m_sendDone = false;
      return kSSLWantRead;
    case SSL_ERROR_ZERO_RETURN:
      count = 0;
      m_sendDone = false;
      return 0;
    default:
      count = 0;
      m_sendDone = false;
      return kSSLFailed;
  }
}

// Mirrors SSLSendData; a close by the peer answers 0 with count 0, as a plain read does at the
// peer's close.
int VeskCommLine::SSLRecvData(char* buffer, int& count) {
  const int state = m_ssl ? m_ssl->Read(buffer, count) : VeskSSLComm::kNoConnectionObject;
  ResumeSocketEvents();
  switch (state) {
    case 0:
      return 0;
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      count = 0;
      return kSSLWantRead;
    case SSL_ERROR_ZERO_RETURN:
      count = 0;
      return 0;
    default:
      count = 0;
      return kSSLFailed;
  }
}

int VeskCommLine::SSLDisconnect(bool& early) {
  early = false;
  int result = 0;
  if (m_sslActive && m_ssl) {
    // Closing before the call, so that when the shutdown has to wait, the host's next
    // LineDisconnect comes in this state and tries again.
    m_state = kSSLClosing;
    if (!m_ssl->Disconnect()) {
      m_sslErrorCode = m_ssl->GetLibraryError();
      ResumeSocketEvents();
      switch (m_ssl->GetErrorState()) {
        case SSL_ERROR_WANT_READ:
          // Waiting results keep the connection object and the socket; LineDisconnect returns
          // before making the line idle.
          early = true;
          return kSSLWantRead;
        case SSL_ERROR_WANT_WRITE:
          early = true;
          return kSSLWantWrite;
        default:
          result = kSSLShutdownFailed;
          break;
      }
    }
  }
  // Reached when no SSL is active, after a finished shutdown and after a failed one, which still
  // answers kSSLShutdownFailed.
  DestroySSLObjects();
  return result;
}

void VeskCommLine::DestroySSLObjects() {
  // The certificate object wraps the connection's certificate without owning it:
  // it must not outlive the connection.
  delete m_certificate;
  m_certificate = nullptr;
  delete m_ssl;
  m_ssl = nullptr;
}

std::string VeskCommLine::GetSecurityInfo() {
  if (!m_ssl) return "";
  char text[kCatalogueBufferSize];
  char line[kCatalogueBufferSize + 64];
  std::string info;
  // Each part is a catalogue text followed by a value line; tabs and CRLF line ends lay the text
  // out for display.
  m_msgs->LoadStringA(kTextSecurityDetails, text, sizeof text);
  info += text;
  info += ": \r\n\r\n";
  m_msgs->LoadStringA(kTextMethod, text, sizeof text);
  info += text;
  std::snprintf(line, sizeof line, ":\t\t%s \r\n", m_ssl->GetSSLCipher());
  info += line;
  m_msgs->LoadStringA(kTextKeySize, text, sizeof text);
  info += text;
  std::snprintf(line, sizeof line, ":\t%d bits \r\n", m_ssl->GetSSLCipherBits());
  info += line;
  m_msgs->LoadStringA(kTextVersion, text, sizeof text);
  info += text;
  std::snprintf(line, sizeof line, ":\t\t%s \r\n", m_ssl->GetSSLCipherVersion());
  info += line;
  return info;
}

std::string VeskCommLine::GetSSLErrors(bool& hasError) {
  hasError = true;
  // Without a connection object or with no error state recorded there is nothing to show.
  if (!m_ssl || m_ssl->GetErrorState() == 0) {
    hasError = false;
    return "";
  }
  ErrorText error = TextForState(m_ssl->GetErrorState());
  // When the host asked for a client certificate, that text replaces the state's own.
  if (m_ssl->HostRequiresClientCertificate()) error.id = kTextHostRequiresClientCert;
  std::string queue;
  if (error.withQueue) {
    queue = m_ssl->GetErrorQueue(hasError);
    // A state that needs the queue but finds it empty shows nothing at all, and hasError then
    // comes from GetErrorQueue.
    if (!hasError) return "";
  }
  // A suspended certificate choice gets the certificate's own reason in place of a queue.
  if (m_ssl->GetErrorState() == SSL_ERROR_WANT_X509_LOOKUP) queue = ClientCertificateProblem();
  return CatalogueText(error.id) + "\r\n" + queue;
}

std::string VeskCommLine::CatalogueText(int id) const {
  char text[kCatalogueBufferSize - 1];
  m_msgs->LoadStringA(id, text, sizeof text);
  return text;
}

std::string VeskCommLine::ClientCertificateProblem() const {
  const VerifyCertData& record = *m_ssl->GetVerifyData();
  std::string text;
  // The reason is a catalogue id, the file error a library code turned into its line; a zero skips
  // either.
  if (record.clientCertReason != 0) text += CatalogueText(record.clientCertReason) + "\r\n";
  if (record.clientCertFileError != 0) text += VeskSSLComm::ErrorLine(record.clientCertFileError);
  return text;
}

std::string VeskCommLine::GetSSLErrorString() {
  if (!m_ssl) return "***";
  bool hasError = false;
  std::string queue = m_ssl->GetErrorQueue(hasError);
  // An empty queue answers "***", the same as having no connection.
  return hasError ? queue : "***";
}

std::uint16_t VeskCommLine::GetClientCertificateError() {
  // The library's code is cut to 16 bits; 1 without a connection.
  return m_ssl ? static_cast<std::uint16_t>(m_ssl->GetClientCertError()) : 1;
}

std::uint16_t VeskCommLine::GetServerCertificateError() {
  return m_ssl ? static_cast<std::uint16_t>(m_ssl->GetServerCertError()) : 1;
}

bool VeskCommLine::ShowSSLCertificate(char* title) {
  if (!m_ssl) return false;
  m_ssl->ShowCertificate(title);
  return true;
}

bool VeskCommLine::UpdateCertVerifyOptions(bool verifyServer, bool checkCRL) {
  if (!m_ssl) return false;
  m_ssl->SetCertVerifyOptions(verifyServer, checkCRL);
  return true;
}

std::string VeskCommLine::QueryCertificate(bool client, int item, VeskDate::DateFormat dateFormat) {
  if (!m_ssl) return "";
  X509* x509 = client ? m_ssl->GetClientCertificate() : m_ssl->GetPeerCertificate();
  if (!x509) return "";
  // Every query replaces the earlier certificate object; the one made here lives until the next
  // query or DestroySSLObjects.
  delete m_certificate;
  m_certificate = nullptr;
  m_certificate = new VeskX509Certificate(m_window, x509, m_security, nullptr, false, false, false);
  switch (item) {
    case 1:
      return m_certificate->getIssuerCN();
    case 2:
      return m_certificate->getSubjectCN();
    case 3:
    case 4: {
      VeskDate* date = item == 3 ? m_certificate->getNotBefore() : m_certificate->getNotAfter();
      // A certificate without that date answers "".
      return date ? date->getDateTime(dateFormat) : "";
    }
    case 5: {
      VeskX509AlternativeNames* names = m_certificate->getSubjectAltNames();
      std::string text;
      // A missing list answers "", and missing entries are skipped.
      for (int i = 0; names && i < names->getCount(); ++i) {
        VeskX509Name* name = names->getAltName(i);
        if (!name) continue;
        text += "[";
        // A name without an identifier still gets its brackets, empty: "[]value".
        if (name->getIdentifier()) text += name->getIdentifier()->getDottedId();
        text += "]";
        text += name->getValueNoId();
      }
      return text;
    }
    default:
      return "";
  }
}
