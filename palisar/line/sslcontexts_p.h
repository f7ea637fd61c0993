// SPDX-License-Identifier: Apache-2.0
// The client contexts of the process, one per protocol method and verification setting.
//
// Building an SSL_CTX costs about as much as the rest of a handshake, and each one
// holds memory for as long as its line is open; connections that ask for the same
// thing share one. A shared context is configured once, when it is made, and never
// changed afterwards: everything of one connection (host name, the handshake record,
// the client certificate and its chain) lives on the SSL object. Session resumption
// stays off (the line never asks for it); idle connections hold no buffers.
#pragma once

#include "palisar/crypto/openssl.h"
#include "palisar/line/vesksslcomm.h"

namespace palisar::detail {

// The context for method (an unknown value gets the negotiating one) with or without
// the handshake's own server verification; a new reference the caller owns, or null
// when the library could not make it (its reason queued).
SSL_CTX* SharedClientContext(VeskSSLComm::VeskSSLMethod method, bool verifyServer);

}  // namespace palisar::detail
