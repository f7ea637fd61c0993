// SPDX-License-Identifier: Apache-2.0
// The certificate administration's work without its dialog: import, export and removal.
//
// Hosts without a display (the palisar tool's certs commands) administer the database
// with the same store code, reading, sorting and writing as the administration dialog
// does, but nothing is shown: every outcome comes back as text. Each step is whole or
// nothing: when any file of it cannot be written, the files it had written already get
// their earlier content back.
#pragma once

#include <string>
#include <vector>

#include "palisar/export.h"

class VeskUseSecurity;

class PALISAR_EXPORT VeskCertAdmin final {
 public:
  // The categories in the administration's tab order; kSorted lets the import sort.
  static constexpr int kPersonal = 0;
  static constexpr int kOther = 1;
  static constexpr int kIntermediate = 2;
  static constexpr int kTrusted = 3;
  static constexpr int kSorted = -1;

  enum class Format { Base64, Pkcs7, Pkcs12 };

  // What a step did (ok) or why it did nothing: catalogue texts and the library's
  // reasons, one a line, as Windows-1252 bytes.
  struct Result {
    bool ok = false;
    std::vector<std::string> lines;
  };

  // security: borrowed; throws VeskSecurityException when not initialised.
  explicit VeskCertAdmin(VeskUseSecurity* security);

  // Imports a file of any kind the import dialog takes (by its extension): its
  // certificates sorted into the lists as the dialog sorts them, or all into category;
  // a PKCS#12 file's key, with its certificate in the personal list, stored under
  // password (which also opened the file) as an exportable key; revocation lists into
  // their issuer's folder.
  Result Import(const std::string& file, const char* password, int category);
  // Writes the index-th certificate of category to file as format; with withKey (a
  // personal, exportable key; PKCS#12 only) its key opened and protected with
  // password; with withPath (PKCS#7 and PKCS#12) its verified path.
  Result Export(int category, int index, const std::string& file, Format format, bool withKey,
                const char* password, bool withPath);
  // Removes the index-th certificate of category, and a personal one's key files.
  Result Remove(int category, int index);

 private:
  VeskUseSecurity* m_security;
};
