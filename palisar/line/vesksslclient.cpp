// SPDX-License-Identifier: Apache-2.0
// The client certificate a server asks for during the handshake: choice, checks, key and chain.
//
// Ownership: the record keeps its own reference to the chosen certificate, its key
// and each certificate of its chain; the library is always handed references of
// its own (up-ref), so that its releases never touch what the record keeps.
#include <memory>
#include <string>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/veskx509select.h"
#include "palisar/line/vesksslclient_p.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/line/veskuserwait_p.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/window/twindow.h"
#include "quenor/base/veskmsgs.h"

namespace crypto = palisar::crypto;

namespace {

constexpr int kCaptionSize = 128;
constexpr int kTextSize = 128;
constexpr int kMaxCrlDownloads = 2;

// The callback's answers to the library.
constexpr int kHandedOver = 1;
// None is sent and the handshake goes on: the server decides whether it does without.
constexpr int kNoCertificate = 0;
// The handshake stops, waiting for a certificate lookup: the certificate the host
// named for unattended use cannot be used, and sending none instead would hide that.
constexpr int kRefused = -1;

// Hands the library references of its own to the record's certificate and key.
void HandOver(const VerifyCertData& data, X509** certificate, EVP_PKEY** key) {
  ::X509_up_ref(data.clientCert);
  *certificate = data.clientCert;
  ::EVP_PKEY_up_ref(data.clientKey);
  *key = data.clientKey;
}

// Sends chain after cert on this connection only: the context is shared by other
// connections. Setting the certificate first picks the key slot the chain belongs
// to; the library sets the same certificate again from the callback's answer.
void SendChain(SSL* ssl, X509* cert, STACK_OF(X509)* chain) {
  if (!ssl || !cert || !chain) return;
  if (::SSL_use_certificate(ssl, cert) == 1) SSL_set1_chain(ssl, chain);  // the connection takes references of its own
}

// A stack of references to the certificates of chain from index first on.
STACK_OF(X509)* ChainReferences(STACK_OF(X509)* chain, int first) {
  STACK_OF(X509)* out = sk_X509_new_null();
  if (!out) return nullptr;
  for (int i = first; chain && i < sk_X509_num(chain); ++i) {
    X509* cert = sk_X509_value(chain, i);
    if (sk_X509_push(out, cert) > 0) ::X509_up_ref(cert);
  }
  return out;
}

void ReleaseClientCertificate(VerifyCertData& data) {
  ::X509_free(data.clientCert);
  data.clientCert = nullptr;
  ::EVP_PKEY_free(data.clientKey);
  data.clientKey = nullptr;
}

// The problem code of a verification status that no revocation-list download can help.
std::int16_t ProblemCode(int status) {
  switch (status) {
    case X509_V_ERR_CERT_REVOKED:
      return VeskSSLComm::kCertRevoked;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
      return VeskSSLComm::kCertIssuer;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      return VeskSSLComm::kCertDate;
    default:
      return VeskSSLComm::kCertOther;
  }
}

bool IsRevocationListProblem(int status) {
  return status == X509_V_ERR_UNABLE_TO_GET_CRL || status == X509_V_ERR_CRL_SIGNATURE_FAILURE ||
         status == X509_V_ERR_CRL_HAS_EXPIRED || status == X509_V_ERR_CRL_NOT_YET_VALID;
}

// One choice of a client certificate, from the personal certificates the server
// accepts or from the unattended A3 file, until one passes or the choice ends.
class ClientChoice final {
 public:
  ClientChoice(SSL* ssl, VerifyCertData& data)
      : m_ssl(ssl),
        m_data(data),
        m_msgs(data.window),
        m_store(data.window, data.security),
        m_offered(sk_X509_new_null()) {
    m_msgs.LoadStringA(palisar::detail::kClientCertCaption, m_caption, sizeof m_caption);
  }

  int Run();

 private:
  void LoadOffered();
  // Verifies the record's certificate against chain and takes its key; true when
  // the choice is done (a usable certificate, or a rejection in unattended mode).
  bool Test(VeskX509Select& dialog, bool fromFile, STACK_OF(X509)* chain);
  // Tells the user (unless unattended) and the host window why the certificate was refused.
  void Reject(std::int16_t code, int reasonId);

  SSL* m_ssl;
  VerifyCertData& m_data;
  VeskMsgs m_msgs;
  VeskX509Util m_store;
  crypto::X509StackPtr m_offered;
  char m_caption[kCaptionSize] = "";
  std::unique_ptr<VeskX509Certificate> m_tested;
  bool m_keyFailure = true;
};

void ClientChoice::LoadOffered() {
  // An empty list of acceptable issuers lets the client send any certificate
  // (RFC 5246, 7.4.4): no filter then. A failed load simply offers less.
  STACK_OF(X509_NAME)* accepted = ::SSL_get_client_CA_list(m_ssl);
  if (accepted && sk_X509_NAME_num(accepted) == 0) accepted = nullptr;
  STACK_OF(X509)* offered = m_offered.get();
  if (offered) m_store.LoadCertificatesStack(VeskX509Util::kPersonal, &offered, accepted, m_data.caStack);
}

int ClientChoice::Run() {
  // Unattended nobody is asked: only the host's certificate file counts, and
  // without one no certificate is sent.
  if (m_data.unattended && !m_data.certFile) {
    m_data.clientCertError = VeskSSLComm::kCertNotExamined;
    return kNoCertificate;
  }
  LoadOffered();
  for (bool done = false; !done;) {
    VeskX509Select dialog(m_data.window, m_data.security, m_data.dateFormat, m_offered.get(), m_data.caStack,
                          m_caption);
    const int index = m_data.unattended ? dialog.RetrieveA3Certificate(m_data.certFile, m_data.password) - 1
                                        : dialog.ExecuteSel();
    const bool fromFile = dialog.IsA3();
    STACK_OF(X509)* offered = dialog.GetOfferedList();
    // From a file the answer is the file's certificate count less one, and the chosen
    // certificate is the first of the offered list the file replaced.
    const int chosenIndex = fromFile ? 0 : index;
    if (index < 0 || !offered || chosenIndex >= sk_X509_num(offered)) {
      m_data.clientCertError = VeskSSLComm::kCertNotExamined;
      if (m_data.unattended) {
        m_data.clientCertFileError = dialog.GetA3Error();
        m_data.clientCertReason = crypto::IsPasswordRefused(m_data.clientCertFileError)
                                      ? palisar::detail::kInvalidPasswordText
                                      : palisar::detail::kCertFileUnreadableText;
      }
      break;
    }
    // A rejected earlier choice is replaced.
    ReleaseClientCertificate(m_data);
    X509* chosen = sk_X509_value(offered, chosenIndex);
    ::X509_up_ref(chosen);
    m_data.clientCert = chosen;
    STACK_OF(X509)* chain = fromFile && dialog.GetA3Count() > 1 ? dialog.GetAuthorityList() : m_data.caStack;
    done = Test(dialog, fromFile, chain);
    // The certificate object verified against the dialog's lists: it goes before them.
    m_tested.reset();
  }
  // The offered list goes with its certificates; the record holds its own reference to the chosen one.
  m_offered.reset();
  if (!m_keyFailure) return kHandedOver;
  return m_data.unattended ? kRefused : kNoCertificate;
}

bool ClientChoice::Test(VeskX509Select& dialog, bool fromFile, STACK_OF(X509)* chain) {
  int downloads = 0;
  bool downloaded = false;
  for (;;) {
    m_tested.reset();
    m_tested = std::make_unique<VeskX509Certificate>(m_data.window, m_data.clientCert, m_data.security, chain, true,
                                                     m_data.checkCRL, downloaded);
    const int status = m_tested->status;
    if (status == VeskX509Certificate::kStatusValid) {
      if (fromFile) {
        m_data.clientKey = dialog.TakeA3Key();
        m_keyFailure = m_data.clientKey == nullptr;
      } else {
        m_keyFailure = m_store.LoadPrivateKey(m_data.clientCert, &m_data.clientKey, false) != 0;
      }
      if (m_keyFailure) {
        Reject(VeskSSLComm::kCertNoKey, palisar::detail::kKeyNotAuthorizedText);
        return m_data.unattended;
      }
      // The chain sent after the certificate: the file's own, or the verified path without its leaf.
      if (m_data.clientChain) sk_X509_pop_free(m_data.clientChain, ::X509_free);
      m_data.clientChain = fromFile ? ChainReferences(chain, 0) : ChainReferences(m_tested->getCertX509Chain(), 1);
      SendChain(m_ssl, m_data.clientCert, m_data.clientChain);
      return true;
    }
    if (IsRevocationListProblem(status)) {
      if (downloads < kMaxCrlDownloads) {
        ++downloads;
        if (m_store.DownloadNewCRL(m_data.clientCert)) {
          downloaded = true;
          continue;
        }
      }
      Reject(VeskSSLComm::kCertNoCRL, m_tested->getCertStatusStringResId());
      return m_data.unattended;
    }
    Reject(ProblemCode(status), m_tested->getCertStatusStringResId());
    return m_data.unattended;
  }
}

void ClientChoice::Reject(std::int16_t code, int reasonId) {
  m_data.clientCertError = code;
  m_data.clientCertReason = reasonId;
  const std::string description = palisar::detail::DescribeRejected(*m_tested, m_data.dateFormat);
  if (!m_data.unattended) {
    m_msgs.StrMessage((description + "\r\n").c_str(), reasonId, palisar::detail::kClientCertCaption, false);
  }
  palisar::detail::NotifyRejected(m_data.window, description, reasonId);
}

}  // namespace

std::string palisar::detail::DescribeRejected(VeskX509Certificate& cert, VeskDate::DateFormat dateFormat) {
  VeskMsgs msgs(nullptr);
  char validTo[kTextSize];
  msgs.LoadStringA(kValidToText, validTo, sizeof validTo);
  VeskDate* notAfter = cert.getNotAfter();
  return cert.getSubjectDN() + validTo + ": " + (notAfter ? notAfter->getDateTime(dateFormat) : std::string());
}

void palisar::detail::NotifyRejected(TWindow* window, const std::string& description, int reasonId) {
  if (!window) return;
  window->SendMessage(kClientCertRejectedMessage, 0, reinterpret_cast<LPARAM>(description.c_str()));
  window->SendMessage(kClientCertRejectedMessage, 0, static_cast<LPARAM>(reasonId));
}

namespace {

// The choice's own work (store files, verifications, key files) queues errors that
// are not the handshake's; left behind, they would make the library report a
// protocol failure instead of a handshake waiting for a certificate. The queue is
// left as the callback found it.
class ErrorQueueGuard final {
 public:
  ErrorQueueGuard() { m_held.TakeAll(); }
  ~ErrorQueueGuard() {
    crypto::ClearErrors();
    m_held.PutBack();
  }
  ErrorQueueGuard(const ErrorQueueGuard&) = delete;
  ErrorQueueGuard& operator=(const ErrorQueueGuard&) = delete;

 private:
  crypto::HeldErrors m_held;
};

}  // namespace

int VeskSSLComm::ClientCertificateCallBack(SSL* ssl, X509** certificate, EVP_PKEY** key) {
  auto* data = ssl ? static_cast<VerifyCertData*>(::SSL_get_ex_data(ssl, 0)) : nullptr;
  if (!data || !certificate || !key) return kRefused;
  const ErrorQueueGuard queue;
  data->clientCertError = kCertOk;
  data->clientCertRequested = true;
  data->clientCertReason = 0;
  data->clientCertFileError = 0;

  // Asked again in the same connection: the same certificate, key and chain, without asking the user.
  if (data->clientCert || data->clientKey) {
    if (!data->clientCert || !data->clientKey) {
      // Half a choice is none: nothing is handed over, and the code says so.
      ReleaseClientCertificate(*data);
      data->clientCertError = kCertNotExamined;
      return kRefused;
    }
    HandOver(*data, certificate, key);
    SendChain(ssl, data->clientCert, data->clientChain);
    return kHandedOver;
  }

  int result;
  if (data->unattended) {
    result = ClientChoice(ssl, *data).Run();
  } else {
    // The choice and the password are the user's time, not the host's.
    const palisar::detail::UserWait waiting(*data);
    result = ClientChoice(ssl, *data).Run();
  }
  if (result == kHandedOver && data->clientCert && data->clientKey) {
    HandOver(*data, certificate, key);
    return kHandedOver;
  }
  ReleaseClientCertificate(*data);
  return result == kHandedOver ? kRefused : result;
}

bool VeskSSLComm::HostRequiresClientCertificate() const {
  const VerifyCertData& record = *m_verifyData;
  if (m_errorState != SSL_ERROR_SSL || !record.clientCertRequested || record.clientCert) return false;
  if (crypto::ErrorLib(m_libraryError) != ERR_LIB_SSL) return false;
  switch (crypto::ErrorReason(m_libraryError)) {
    case SSL_R_TLSV13_ALERT_CERTIFICATE_REQUIRED:  // TLS 1.3 names the cause (RFC 8446, 4.4.2.4)
    case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:      // earlier versions refuse the handshake (RFC 5246, 7.4.6)
    case SSL_R_SSLV3_ALERT_BAD_CERTIFICATE:        // or the empty certificate message
    case SSL_R_TLSV1_ALERT_DECODE_ERROR:           // which some servers call undecodable
      return true;
    default:
      return false;
  }
}
