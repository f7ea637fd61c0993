// SPDX-License-Identifier: Apache-2.0
// The handshake's own checks of the server's certificate: local authorities only,
// revocation lists fetched on demand, the host name among the certificate's names,
// and the user's word on whatever is wrong.
//
// CertVerifyCallBack replaces the library's chain verification for a connection;
// it runs X509_verify_cert itself (once more after each fresh revocation list) and
// ServerCertificateCallBack, the per-certificate callback, sorts each problem into
// one of four verdicts in the connection's record. The decision - go on, refuse, or
// ask the user through the security alert - is taken once, in CertVerifyCallBack.
#include "palisar/crypto/x509glue_p.h"
#include "palisar/dialogs/veskcertsecurityalert.h"
#include "palisar/line/veskhostname_p.h"
#include "palisar/line/veskuserwait_p.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"

namespace {

// Verification codes in the older range (as the error mapping gives them).
constexpr int kOk = 0;
constexpr int kIssuerNotFound = 2;
constexpr int kCrlNotFound = 3;
constexpr int kNotYetValid = 9;
constexpr int kExpired = 10;
constexpr int kCrlNotYetValid = 11;
constexpr int kCrlExpired = 12;
constexpr int kSelfSignedLeaf = 18;
constexpr int kNotBeforeField = 13;
constexpr int kNotAfterField = 14;
constexpr int kSelfSignedInChain = 19;
constexpr int kIssuerNotLocal = 20;
constexpr int kLeafSignature = 21;
constexpr int kUntrusted = 27;
constexpr int kApplicationError = 50;

// The record sits here in the store context, as in the connection's extra data.
constexpr int kRecordIndex = 0;
// Fresh revocation lists tried per verification.
constexpr int kMaxCrlDownloads = 2;

bool AllVerdictsOk(const VerifyCertData& data) { return data.trustOk && data.dateOk && data.nameOk && data.otherOk; }

// Puts one verification problem into its verdict.
void Sort(VerifyCertData& data, int error) {
  switch (error) {
    case kOk:
      return;
    case kIssuerNotFound:
    case kIssuerNotLocal:
      data.trustOk = false;
      data.trustError = error;
      data.serverCertError = VeskSSLComm::kCertIssuer;
      return;
    case kNotYetValid:
    case kExpired:
    case kNotBeforeField:
    case kNotAfterField:
      data.dateOk = false;
      data.dateError = error;
      data.serverCertError = VeskSSLComm::kCertDate;
      return;
    case kSelfSignedLeaf:
      // A server that signed its own certificate, which the trusted list lacks, is
      // vouched for by nobody the user trusts: the issuer line must say so, not
      // only the last line.
      data.trustOk = false;
      data.trustError = error;
      data.otherOk = false;
      data.otherError = error;
      data.serverCertError = VeskSSLComm::kCertIssuer;
      return;
    case kSelfSignedInChain:
    case kLeafSignature:
      data.trustOk = false;
      data.otherOk = false;
      data.otherError = error;
      return;
    case kCrlExpired:
      // A list fetched during this verification may be past its next update; the
      // issuer has nothing newer, so it is taken as it is.
      if (data.crlDownloaded) return;
      break;
    default:
      break;
  }
  data.otherOk = false;
  data.otherError = error;
  data.serverCertError = VeskSSLComm::kCertOther;
}

// The status of a certificate the user accepted: the first failing verdict's code.
int AcceptedStatus(const VerifyCertData& data) {
  if (!data.trustOk) return data.trustError;
  if (!data.dateOk) return data.dateError;
  if (!data.nameOk) return VeskX509Certificate::kStatusNameMismatch;
  return data.otherError;
}

bool CrlUnavailable(int error) { return error == kCrlNotFound || error == kCrlNotYetValid || error == kCrlExpired; }

// OpenSSL refuses to verify with a context that holds the chain of an earlier run;
// dropping it lets the same context (with its trusted stack and fresh lists) verify
// again.
void ForgetChain(X509_STORE_CTX* ctx) {
  ::X509_STORE_CTX_set0_verified_chain(ctx, nullptr);
  ::X509_STORE_CTX_set_error(ctx, kOk);
}

// The verification and the user's decision; may throw (the store and the alert
// refuse to exist without a security context).
int VerifyServer(X509_STORE_CTX* ctx, VerifyCertData& data) {
  // Only the local authorities are trusted: the intermediates the server sent are
  // dropped, and issuers are looked up in the record's authority list alone.
  ::X509_STORE_CTX_set0_untrusted(ctx, nullptr);
  ::X509_STORE_CTX_set_ex_data(ctx, kRecordIndex, &data);
  ::X509_STORE_CTX_set0_trusted_stack(ctx, data.caStack);  // still the record's

  VeskX509Util store(data.window, data.security);
  data.crlDownloaded = false;
  int downloads = 0;
  bool ok = false;
  for (;;) {
    if (data.checkCRL) store.LoadCertificateCRLs(ctx);  // a failure shows as error 3 in the verification
    data.firstCall = true;
    ok = ::X509_verify_cert(ctx) > 0;
    if (!data.checkCRL || ok || !CrlUnavailable(data.otherError)) break;
    if (downloads < kMaxCrlDownloads) {
      ++downloads;
      if (store.DownloadNewCRL(data.peerCert)) {
        data.crlDownloaded = true;
        ForgetChain(ctx);
        continue;
      }
    }
    data.serverCertError = VeskSSLComm::kCertNoCRL;
    break;
  }

  if (ok) {
    data.peerStatus = VeskX509Certificate::kStatusValid;
    return 1;
  }
  if (AllVerdictsOk(data)) {
    // The verification failed without saying why in a way the checks know. It is
    // still a failure: the host must not read "no problem" from the problem code.
    data.otherError = kApplicationError;
    data.serverCertError = VeskSSLComm::kCertOther;
  }
  if (data.unattended) return 0;

  VeskCertSecurityAlert alert(data.window, data.security, data.dateFormat, data.peerCert, data.caStack, data.trustOk,
                              data.dateOk, data.nameOk, data.otherOk, data.otherError, nullptr, TPoint(0, 0),
                              VeskCertSecurityAlert::kTemplate);
  // The user sees which names were compared, so a mismatch can be understood.
  if (data.peerCert) {
    alert.SetNameCheck(palisar::detail::DescribeHostNameCheck(data.peerCert, data.hostName, data.legacyHostMatch));
  }
  int answer;
  {
    const palisar::detail::UserWait waiting(data);
    answer = alert.Execute();
  }
  if (answer != VeskCertSecurityAlert::kContinue) return 0;
  data.peerStatus = AcceptedStatus(data);
  // The handshake goes on as after a successful verification.
  ::X509_STORE_CTX_set_error(ctx, kOk);
  return 1;
}

}  // namespace

int VeskSSLComm::CertVerifyCallBack(X509_STORE_CTX* ctx, void* data) {
  if (!ctx || !data) return 0;
  // Nothing may unwind through the library that called us: a failure here refuses
  // the handshake.
  try {
    return VerifyServer(ctx, *static_cast<VerifyCertData*>(data));
  } catch (...) {
    return 0;
  }
}

int VeskSSLComm::ServerCertificateCallBack(int /*ok*/, X509_STORE_CTX* ctx) {
  if (!ctx) return 0;
  const int depth = ::X509_STORE_CTX_get_error_depth(ctx);
  auto* data = static_cast<VerifyCertData*>(::X509_STORE_CTX_get_ex_data(ctx, kRecordIndex));
  if (!data) return 0;
  if (data->firstCall) {
    data->firstCall = false;
    data->trustOk = data->dateOk = data->nameOk = data->otherOk = true;
    data->trustError = data->dateError = data->otherError = 0;
    data->serverCertError = kCertOk;
  }
  if (depth == 0) {
    X509* current = ::X509_STORE_CTX_get_current_cert(ctx);
    if (current && current != data->peerCert) {
      ::X509_up_ref(current);  // the record's reference, released with it
      ::X509_free(data->peerCert);
      data->peerCert = current;
    }
    data->nameOk = palisar::detail::CertificateNamesHost(current, data->hostName, data->legacyHostMatch);
    if (!data->nameOk) ::X509_STORE_CTX_set_error(ctx, kUntrusted);
  }
  Sort(*data, palisar::crypto::ContextVerifyError(ctx));
  if (depth > 0) return 1;
  return AllVerdictsOk(*data) ? 1 : 0;
}
