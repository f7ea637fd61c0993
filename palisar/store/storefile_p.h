// Store files: path mapping and the write-to-temporary-then-rename rule.
//
// A save writes a temporary file in the target's folder, flushes it to disk and
// renames it over the target only when every element was written; on failure the
// temporary file is removed and the earlier target stays whole. Folders are made
// as needed. Errors are codes in the older packed layout (system library, fopen).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/crypto/opensslptr.h"

namespace palisar::detail {

// Turns the stored folder texts' backslashes into slashes.
std::string NativePath(std::string path);

class ReplacingFile {
 public:
  // mode: the permissions the new file gets (private keys: owner only).
  explicit ReplacingFile(std::string target, unsigned mode = 0644);
  ~ReplacingFile();  // removes the temporary file unless committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes the folders and the temporary file; 0 or a packed system error.
  unsigned long Open();
  // The BIO to write to; valid after a successful Open.
  BIO* Bio() const { return m_bio.get(); }
  // Flushes, syncs and renames over the target; 0 or a packed system error.
  unsigned long Commit();

 private:
  std::string m_target;
  std::string m_temp;
  unsigned m_mode;
  palisar::crypto::BioPtr m_bio;
  bool m_committed = false;
};

// Writes count elements to path, whole or not at all: write(bio, i) answers 1 when
// element i was written, 0 when OpenSSL refused it (its queued code is answered),
// -1 when the slot is empty (the store's own error is queued and answered).
// The error queue is cleared first.
unsigned long SaveWhole(const std::string& path, int count, const std::function<int(BIO*, int)>& write);

}  // namespace palisar::detail
