// SPDX-License-Identifier: Apache-2.0
// The readers of the store's files, on any BIO so they can be fed from memory.
//
// Both read until the input ends or fails. The answer is 0 when at least one
// element was read and the reading stopped at the end (or at a missing PEM start
// line); otherwise the oldest queued error in the older packed layout, and the
// no-start-line code when nothing at all was read. Elements read before a
// failure stay in out; out is appended to and owns what is pushed.
#pragma once

#include <functional>

#include "palisar/crypto/openssl.h"

namespace palisar::detail {

// PEM certificates (every label PEM_read_bio_X509_AUX accepts; text between
// blocks is skipped). accept (may be empty) decides which certificates are kept.
unsigned long ReadCertificates(BIO* bio, STACK_OF(X509)* out, const std::function<bool(X509*)>& accept);

// DER lists back to back, or, when the input does not start with one, PEM lists
// read from the start again (bio must support BIO_reset).
unsigned long ReadCrls(BIO* bio, STACK_OF(X509_CRL)* out);

// The answer of a reader that read count elements from bio, from the error queue.
unsigned long ReadResult(BIO* bio, int count);
// The same, for a reader that knows whether its input was at its end after the last read.
unsigned long ReadResultAt(bool atEnd, int count);

}  // namespace palisar::detail
