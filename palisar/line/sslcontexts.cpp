// SPDX-License-Identifier: Apache-2.0
// Shared client contexts: made once per method and verification setting, configured only then.
#include "palisar/line/sslcontexts_p.h"

#include <map>
#include <mutex>
#include <utility>

#include "palisar/crypto/opensslptr.h"

namespace palisar::detail {
namespace {

namespace crypto = palisar::crypto;

// The verification routine of a shared context: the record is the connection's,
// found through the SSL object the library verifies for.
int VerifyForConnection(X509_STORE_CTX* ctx, void* /*unused*/) {
  auto* ssl = static_cast<SSL*>(::X509_STORE_CTX_get_ex_data(ctx, ::SSL_get_ex_data_X509_STORE_CTX_idx()));
  return VeskSSLComm::CertVerifyCallBack(ctx, ssl ? SSL_get_app_data(ssl) : nullptr);
}

// The protocol limits of method on a fresh context.
void LimitProtocols(SSL_CTX* context, VeskSSLComm::VeskSSLMethod method) {
  // Old hosts drop TCP without close_notify: at a record boundary that reads as
  // closed by the peer (6), as the line expects, not as a protocol error. An end
  // inside a record is caught by the socket BIO, which follows the framing.
  ::SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  switch (method) {
    case VeskSSLComm::MethodSSLv2:
      // The library knows no SSL 2 at all: every protocol off, so the handshake
      // fails with its own "no protocols available" and never falls back.
      ::SSL_CTX_set_options(context, SSL_OP_NO_SSL_MASK);
      break;
    case VeskSSLComm::MethodSSLv3:
      // Pinned; this build offers no SSL 3, so the handshake fails honestly.
      if (!SSL_CTX_set_min_proto_version(context, SSL3_VERSION) ||
          !SSL_CTX_set_max_proto_version(context, SSL3_VERSION)) {
        ::SSL_CTX_set_options(context, SSL_OP_NO_SSL_MASK);
      }
      break;
    case VeskSSLComm::MethodTLSv1:
      // Asked for explicitly, for an old host: TLS 1.0 only, and security level 0,
      // at which the library still signs and accepts TLS 1.0's legacy algorithms.
      SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
      SSL_CTX_set_max_proto_version(context, TLS1_VERSION);
      ::SSL_CTX_set_security_level(context, 0);
      break;
    default:
      break;
  }
}

crypto::SslCtxPtr MakeContext(VeskSSLComm::VeskSSLMethod method, bool verifyServer) {
  // Every method is the negotiating client method, held to what was asked for.
  crypto::SslCtxPtr context(::SSL_CTX_new(::TLS_client_method()));
  if (!context) return context;
  SSL_CTX* ctx = context.get();
  LimitProtocols(ctx, method);
  ::SSL_CTX_set_mode(ctx, SSL_MODE_RELEASE_BUFFERS);
  ::SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
  ::SSL_CTX_set_client_cert_cb(ctx, VeskSSLComm::ClientCertificateCallBack);
  // The handshake's own checks replace the library's chain verification. Even
  // without peer verification the library would run this routine, so only the
  // verifying contexts have it.
  if (verifyServer) ::SSL_CTX_set_cert_verify_callback(ctx, VerifyForConnection, nullptr);
  return context;
}

VeskSSLComm::VeskSSLMethod Known(VeskSSLComm::VeskSSLMethod method) {
  switch (method) {
    case VeskSSLComm::MethodSSLv2:
    case VeskSSLComm::MethodSSLv3:
    case VeskSSLComm::MethodTLSv1:
      return method;
    default:
      return VeskSSLComm::MethodSSLv23;
  }
}

}  // namespace

SSL_CTX* SharedClientContext(VeskSSLComm::VeskSSLMethod method, bool verifyServer) {
  // Never destroyed: a line of a static object may still use its context at exit.
  static auto* mutex = new std::mutex;
  static auto* contexts = new std::map<std::pair<int, bool>, crypto::SslCtxPtr>;
  method = Known(method);
  std::lock_guard<std::mutex> lock(*mutex);
  crypto::SslCtxPtr& context = (*contexts)[{method, verifyServer}];
  if (!context) context = MakeContext(method, verifyServer);
  if (!context) return nullptr;
  ::SSL_CTX_up_ref(context.get());
  return context.get();
}

}  // namespace palisar::detail
