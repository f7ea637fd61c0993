// SPDX-License-Identifier: Apache-2.0
// Reading PEM certificates from a BIO, as PEM_read_bio_X509_AUX does, but
// without paying for the process's whole algorithm table on every public key.
//
// Why: OpenSSL 3.0 decodes each certificate's public key by building a decoder
// chain from every key manager and decoder it has fetched so far. Once a process
// has used TLS or signed anything, that table holds every cipher and digest too,
// and each certificate of a large category file costs about a third more. The
// key is decoded instead in a private library context that only ever decodes.
//
// Contract: the same certificates, labels, trailing trust settings, return value
// and queued errors as PEM_read_bio_X509_AUX(bio, nullptr, nullptr, nullptr).
// Only the certificate's decoded public key comes from the private context (its
// operations still work with every other context); the certificate itself uses
// the default one. A key the private context cannot decode, trust settings after
// the certificate, or a damaged block are decoded the ordinary way instead.
#pragma once

#include <vector>

#include "palisar/crypto/openssl.h"
#include "palisar/crypto/opensslptr.h"

namespace palisar::crypto {

// The next certificate of bio, or nullptr at the end or on a damaged block (the
// reason queued as PEM_read_bio_X509_AUX queues it). The caller owns the result.
X509* ReadPemCertificate(BIO* bio);

// Every certificate of bio in order, as ReadPemCertificate called until it fails
// gives them: on return the queue holds that failing read's reasons and atEnd
// (may be null) tells whether bio was at its end right after it. The blocks are
// read first; a long list is then decoded by a few threads, each in a decoding
// context of its own, since threads sharing one context mostly wait on its locks.
// The queue is taken out and put back around the reads: entries queued before the
// call keep their order, but a mark set on them is lost.
std::vector<X509Ptr> ReadPemCertificates(BIO* bio, bool* atEnd);

}  // namespace palisar::crypto
