// SPDX-License-Identifier: Apache-2.0
// Store files: path mapping, and OpenSSL writers on the whole-file save.
//
// A save collects what OpenSSL writes in memory and hands it to WholeFile only when
// every element was written, so the earlier target stays whole on any failure and an
// interrupted save leaves no file behind. Folders are made as needed. Errors are
// codes in the older packed layout (system library, fopen).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/crypto/opensslptr.h"
#include "platform/winapi/wholefile.h"

namespace palisar::detail {

// Turns the stored folder texts' backslashes into slashes.
std::string NativePath(std::string path);

class ReplacingFile {
 public:
  // mode: the permissions the new file gets (private keys: owner only).
  explicit ReplacingFile(std::string target, unsigned mode = 0644);
  ~ReplacingFile();  // an uncommitted save leaves the target as it was
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes the folders and the new file; 0 or a packed system error.
  unsigned long Open();
  // The BIO to write to (in memory); valid after a successful Open.
  BIO* Bio() const { return m_bio.get(); }
  // Writes what the BIO holds and puts it in place of the target; 0 or a packed
  // system error.
  unsigned long Commit();

 private:
  WholeFile m_file;
  palisar::crypto::BioPtr m_bio;
};

// Writes count elements to path, whole or not at all: write(bio, i) answers 1 when
// element i was written, 0 when OpenSSL refused it (its queued code is answered),
// -1 when the slot is empty (the store's own error is queued and answered).
// The error queue is cleared first.
unsigned long SaveWhole(const std::string& path, int count, const std::function<int(BIO*, int)>& write);

}  // namespace palisar::detail
