// SPDX-License-Identifier: Apache-2.0
// A BIO over a connected socket handle that never raises SIGPIPE and tells a
// stream cut inside a TLS record from the peer's close.
#pragma once

#include "palisar/crypto/openssl.h"

namespace palisar::crypto {

// A new source/sink BIO reading and writing the socket handle (borrowed: freeing
// the BIO never closes it). Writes use MSG_NOSIGNAL, so a peer that reset the
// connection gives EPIPE to the caller instead of a signal that would end the
// host process. Blocking or not follows the handle; a call that would block sets
// the retry flags as OpenSSL's own socket BIO does. Null when OpenSSL cannot
// allocate it. The caller owns the result (SSL_set_bio takes it over).
//
// Reads follow the TLS record framing of what arrives: the end of the stream at
// a record boundary is the peer's close (read answers 0 with the end-of-file
// flag, as OpenSSL's socket BIO does), while an end inside a record is a
// truncation: read answers -1 without retry flags and queues "unexpected eof
// while reading", so that nothing of the cut record reaches the caller.
BIO* NewSocketBio(int handle);

// Whether bio (one of ours; false for any other) saw its stream end inside a record.
bool SocketBioTruncated(BIO* bio);
// Whether bio (one of ours; false for any other) has read part of a record only.
bool SocketBioInsideRecord(BIO* bio);

}  // namespace palisar::crypto
