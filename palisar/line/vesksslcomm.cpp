// SPDX-License-Identifier: Apache-2.0
// The SSL connection: set-up, handshake steps, data, shutdown, error queue and certificate queries.
#include "palisar/line/vesksslcomm.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "palisar/crypto/socketbio_p.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/line/sslcontexts_p.h"
#include "palisar/line/veskhostname_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/shareddatabase_p.h"
#include "palisar/store/veskx509util.h"

namespace crypto = palisar::crypto;

namespace {

// A copy of text the record owns; null for null.
char* CopyText(const char* text) {
  if (!text) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}

// Releases a text the record owns; wipe for secrets.
void ReleaseText(char*& text, bool wipe) {
  if (!text) return;
  if (wipe) ::OPENSSL_cleanse(text, std::strlen(text));
  delete[] text;
  text = nullptr;
}

}  // namespace

VerifyCertData::~VerifyCertData() {
  if (caStack && !caStackShare) sk_X509_pop_free(caStack, ::X509_free);
  ::X509_free(peerCert);
  ::X509_free(clientCert);
  // The client-certificate choice hands the library references of its own: these are the record's.
  ::EVP_PKEY_free(clientKey);
  if (clientChain) sk_X509_pop_free(clientChain, ::X509_free);
  ReleaseText(certFile, false);
  ReleaseText(password, true);
}

VeskSSLComm::VeskSSLComm(int socket, VeskSSLMethod method, char* hostName, TWindow* window,
                         VeskUseSecurity* security, VeskDate::DateFormat dateFormat, bool verifyServer,
                         bool checkCRL, bool unattended)
    : m_window(window), m_verifyData(std::make_unique<VerifyCertData>()) {
  VerifyCertData& record = *m_verifyData;
  record.window = window;
  record.dateFormat = dateFormat;

  if (!security || !security->LibrariesInited()) throw VeskSecurityException();
  m_security = security;
  security->AddCall(this);
  record.security = security;

  {
    // The process's one parsed database, shared with every other connection.
    VeskX509Util store(window, security);
    unsigned long result = 0;
    std::shared_ptr<const palisar::detail::Authorities> authorities = palisar::detail::SharedAuthorities(store, &result);
    if (result == 0 && authorities) {
      record.caStack = authorities->stack.get();
      record.caStackShare = std::move(authorities);
    }
  }
  // A list that could not be loaded shows as a null caStack; its reasons must not
  // be taken for a failure of what follows.
  crypto::ClearErrors();

  record.unattended = unattended;
  record.checkCRL = checkCRL;
  record.verifyServer = verifyServer;
  record.firstCall = true;
  if (hostName) {
    std::snprintf(record.hostName, sizeof record.hostName, "%s", hostName);
  }

  m_errorState = MakeContext(method, verifyServer);
  if (m_context) {
    m_connection.reset(::SSL_new(m_context.get()));
    if (!m_connection) {
      m_errorState = kNoConnectionObject;
    } else {
      SSL* connection = m_connection.get();
      ::SSL_set_connect_state(connection);
      SSL_set_app_data(connection, &record);
      if (verifyServer) {
        // The shared context's verification routine (the handshake's own checks)
        // finds the record here; the per-certificate callback sorts each problem.
        ::SSL_set_verify(connection, SSL_VERIFY_PEER, ServerCertificateCallBack);
      } else {
        ::SSL_set_verify(connection, SSL_VERIFY_NONE, nullptr);
      }
      // A server name indication carries DNS names only (RFC 6066 section 3),
      // never an address literal, bracketed or not.
      const std::string bare = palisar::detail::BareHost(record.hostName);
      if (!bare.empty() && !palisar::detail::IsAddressText(bare)) {
        // Without the name a server hosting several names may present the wrong
        // certificate; a name it refuses to carry is no reason to give up.
        SSL_set_tlsext_host_name(connection, bare.c_str());
      }
      // Our own socket BIO: the library's would raise SIGPIPE on a reset peer.
      BIO* bio = crypto::NewSocketBio(socket);
      if (!bio) {
        m_errorState = kSocketNotAttached;
      } else {
        ::SSL_set_bio(connection, bio, bio);  // the connection owns the BIO now
      }
    }
  }
  m_libraryError = m_errorState == 0 ? 0 : crypto::GetFirstError();
  if (m_errorState == 0) crypto::ClearErrors();
}

int VeskSSLComm::MakeContext(VeskSSLMethod method, bool verifyServer) {
  int state = 0;
  switch (method) {
    case MethodSSLv23:
    case MethodSSLv2:
    case MethodSSLv3:
    case MethodTLSv1:
      break;
    default:
      state = kUnknownMethod;
      break;
  }
  // Connections with the same method and verification share one context.
  m_context.reset(palisar::detail::SharedClientContext(method, verifyServer));
  if (!m_context) return kNoContext;
  m_method = ::SSL_CTX_get_ssl_method(m_context.get());
  return state;
}

VeskSSLComm::~VeskSSLComm() {
  // The record first: nothing the library does while freeing the connection reads it.
  m_verifyData.reset();
  m_connection.reset();
  m_context.reset();
}

bool VeskSSLComm::Connect(bool first, char* certFile, char* password) {
  VerifyCertData& record = *m_verifyData;
  if (first) {
    crypto::ClearErrors();
    record.firstCall = true;
    ReleaseText(record.certFile, false);
    ReleaseText(record.password, true);
    if (certFile && password) {
      record.certFile = CopyText(certFile);
      record.password = CopyText(password);
    }
  }
  if (!m_connection) return false;  // a failed set-up keeps its error state
  SSL* connection = m_connection.get();
  // A continuation while the connection does not wait for incoming data counts as
  // complete: a pending write finishes with the first SSL_write.
  const int result = first || ::SSL_want(connection) == SSL_READING ? ::SSL_connect(connection) : 1;
  if (result == 1) {
    m_errorState = 0;
    return true;
  }
  NoteFailure(result);
  return false;
}

void VeskSSLComm::NoteFailure(int result) {
  SSL* connection = m_connection.get();
  // The state is read while the queue still holds the cause: taking the cause off
  // first would turn a protocol error into a system error.
  m_errorState = ::SSL_get_error(connection, result);
  if (crypto::SocketBioTruncated(::SSL_get_rbio(connection))) m_errorState = kTruncated;
  m_libraryError = crypto::GetFirstError();
}

bool VeskSSLComm::NoteTransportClosed() {
  if (!m_connection || !crypto::SocketBioInsideRecord(::SSL_get_rbio(m_connection.get()))) return false;
  crypto::ClearErrors();
  crypto::PushUnexpectedEof();
  m_errorState = kTruncated;
  m_libraryError = crypto::GetFirstError();
  return true;
}

int VeskSSLComm::Read(char* buffer, int& count) { return Transfer(::SSL_read, buffer, count); }

int VeskSSLComm::Write(char* buffer, int& count) {
  // SSL_write takes const data; the adapter keeps one signature for both directions.
  return Transfer([](SSL* ssl, void* data, int size) { return ::SSL_write(ssl, data, size); }, buffer, count);
}

int VeskSSLComm::Transfer(int (*operation)(SSL*, void*, int), char* buffer, int& count) {
  // A stale entry would be taken for this call's failure (SSL_get_error reads the
  // queue first); the queue is nearly always empty here, and looking costs far
  // less than emptying it.
  crypto::ClearStaleErrors();
  if (!m_connection) {
    count = 0;
    return m_errorState;
  }
  const int result = operation(m_connection.get(), buffer, count);
  if (result > 0) {
    m_errorState = 0;
    count = result;
  } else {
    NoteFailure(result);
    count = 0;
  }
  return m_errorState;
}

bool VeskSSLComm::Disconnect() {
  crypto::ClearErrors();
  if (!m_connection) return true;
  SSL* connection = m_connection.get();
  const int result = ::SSL_shutdown(connection);
  // 0: our close_notify is out and the peer's not yet in. The line closes the
  // socket next, and the initiator of a close need not wait for the answer (RFC
  // 5246 section 7.2.1), so that is done rather than a failure.
  if (result >= 0) return true;
  const int state = ::SSL_get_error(connection, result);
  if (state == SSL_ERROR_WANT_READ || state == SSL_ERROR_WANT_WRITE) {
    // A non-blocking socket that cannot take the notification yet: call again.
    m_errorState = state;
    m_libraryError = crypto::GetFirstError();
    return false;
  }
  // Beyond repair (the peer is gone, or the connection broke): nothing left to shut down.
  return true;
}

const char* VeskSSLComm::GetSSLCipher() const {
  return ::SSL_CIPHER_get_name(m_connection ? ::SSL_get_current_cipher(m_connection.get()) : nullptr);
}

const char* VeskSSLComm::GetSSLCipherVersion() const {
  return ::SSL_CIPHER_get_version(m_connection ? ::SSL_get_current_cipher(m_connection.get()) : nullptr);
}

int VeskSSLComm::GetSSLCipherBits() const {
  return ::SSL_CIPHER_get_bits(m_connection ? ::SSL_get_current_cipher(m_connection.get()) : nullptr, nullptr);
}

std::string VeskSSLComm::ErrorLine(unsigned long code) {
  // The library's texts were at most 255 characters a line.
  const std::string message = crypto::ErrorString(code).substr(0, 255);
  char line[300];
  std::snprintf(line, sizeof line, "%d - %s \r\n", static_cast<int>(static_cast<std::uint32_t>(code)),
                message.c_str());
  return line;
}

std::string VeskSSLComm::GetErrorQueue(bool& hasError) {
  std::string text;
  unsigned long code = m_libraryError != 0 ? m_libraryError : crypto::GetFirstError();
  while (code != 0) {
    text += ErrorLine(code);
    code = crypto::GetFirstError();
  }
  hasError = !text.empty();
  crypto::ClearErrors();
  return text;
}

X509* VeskSSLComm::GetPeerCertificate() {
  VerifyCertData& record = *m_verifyData;
  if (!record.peerCert && m_connection) {
    record.peerCert = ::SSL_get1_peer_certificate(m_connection.get());
    record.peerStatus = 52;  // taken without verification
  }
  return record.peerCert;
}

int VeskSSLComm::GetPeerCertificateStatus() const { return m_verifyData->peerStatus; }

X509* VeskSSLComm::GetClientCertificate() const { return m_verifyData->clientCert; }

std::int16_t VeskSSLComm::GetServerCertError() const { return m_verifyData->serverCertError; }

std::int16_t VeskSSLComm::GetClientCertError() const { return m_verifyData->clientCertError; }

void VeskSSLComm::SetCertVerifyOptions(bool verifyServer, bool checkCRL) {
  m_verifyData->verifyServer = verifyServer;
  m_verifyData->checkCRL = checkCRL;
}

void VeskSSLComm::NoteHandshakeTimedOut() {
  crypto::ClearErrors();
  m_errorState = kHandshakeTimedOut;
  m_libraryError = 0;
}

void VeskSSLComm::SetLegacyHostMatch(bool legacy) { m_verifyData->legacyHostMatch = legacy; }

std::string VeskSSLComm::GetHostNameCheck() {
  X509* peer = m_verifyData->peerCert;
  if (!peer) return "";
  return palisar::detail::DescribeHostNameCheck(peer, m_verifyData->hostName, m_verifyData->legacyHostMatch);
}
