// A BIO over a connected socket handle that never raises SIGPIPE.
#pragma once

#include "palisar/crypto/openssl.h"

namespace palisar::crypto {

// A new source/sink BIO reading and writing the socket handle (borrowed: freeing
// the BIO never closes it). Writes use MSG_NOSIGNAL, so a peer that reset the
// connection gives EPIPE to the caller instead of a signal that would end the
// host process. Blocking or not follows the handle; a call that would block sets
// the retry flags as OpenSSL's own socket BIO does. Null when OpenSSL cannot
// allocate it. The caller owns the result (SSL_set_bio takes it over).
BIO* NewSocketBio(int handle);

}  // namespace palisar::crypto
