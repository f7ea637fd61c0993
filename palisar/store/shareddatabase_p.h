// SPDX-License-Identifier: Apache-2.0
// One parsed certificate database per process, shared by every connection.
//
// Parsing the authority list (and a revocation-list file) costs far more than a
// handshake, and each copy of it costs memory per open line; so each is read once,
// kept as an immutable snapshot, and handed out by reference count to any thread.
//
// Freshness: before each use the snapshot's key is compared with the files' now -
// identity (device, inode), size, mode, modification and change times - and with
// the store's save generation, which every save through the store bumps (so a save
// within one tick of the file clock is still seen). A differing key re-reads. The key
// is taken before the read, so a snapshot is never older than its key says.
//
// Only successful reads are kept: a database that cannot be read is read again by
// each caller, which then sees the same results, messages and queued errors as
// without sharing. Snapshots are never changed once published; OpenSSL's own
// certificate and list objects are safe to read from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/crypto/opensslptr.h"

class VeskX509Util;

namespace palisar::detail {

// The store's save generation: bumped after every save through the store, whether
// it succeeded or not (a failed one may still have replaced a folder's content).
std::uint64_t StoreGeneration();
void BumpStoreGeneration();

// The authority list (trusted roots, then intermediates) of the current database.
struct Authorities {
  palisar::crypto::X509StackPtr stack;
};

// The shared authority list of the current application directory; on a failed
// read null, with *result the store's code, exactly as store.LoadCACertificatesStack
// gives it (message boxes included).
std::shared_ptr<const Authorities> SharedAuthorities(VeskX509Util& store, unsigned long* result);

// Appends the revocation lists of the file at path to out, each with a reference of
// out's own; a file already read and unchanged is not read again. 0, or the reader's
// code (see ReadCrls) for a file that cannot be read.
unsigned long SharedCrls(const std::string& path, STACK_OF(X509_CRL)* out);

// Forgets every snapshot (for tests comparing with a fresh process).
void ForgetSharedDatabase();

}  // namespace palisar::detail
