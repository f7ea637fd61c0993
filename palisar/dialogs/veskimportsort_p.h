// SPDX-License-Identifier: Apache-2.0
// Where an imported certificate goes in the certificate database, and whether it is there already.
//
// A certificate is self-signed when its issuer name equals its subject name, and an
// authority when its basic constraints say CA. The first certificate of a PKCS#12
// file (the one its key belongs to) is personal; authorities go to the trusted list
// when self-signed, else to the intermediate list; other self-signed certificates are
// trusted too; the rest go to the other people's list when they come from a PEM, DER
// or PKCS#7 file, and are not stored when they come further down a PKCS#12 file.
#pragma once

#include <array>
#include <functional>

#include "palisar/crypto/openssl.h"

namespace palisar::detail {

enum class ImportTarget { Personal, Other, IntermediateCAs, TrustedCAs, NotStored };

struct ImportPlace {
  ImportTarget target;
  int folderId;  // the category's catalogue id (22090 to 22093); 0 when not stored
  int tab;       // the administration's tab of that list; -1 when not stored
};

bool IsSelfSigned(X509* cert);
// True when cert has the basic-constraints extension with the CA flag set.
bool IsCertificateAuthority(X509* cert);

// The place of the certificate at position (0-based) in the list read from a file;
// fromPkcs12 tells whether that file was a PKCS#12 file.
ImportPlace ChooseImportPlace(X509* cert, bool fromPkcs12, int position);

// True when list holds a certificate with cert's issuer name and serial number.
bool IsAlreadyStored(STACK_OF(X509)* list, X509* cert);

// The four category lists of the database by the administration's tab (personal,
// other, intermediate, trusted), and a count for each.
constexpr int kCategoryCount = 4;
using CategoryLists = std::array<STACK_OF(X509)*, kCategoryCount>;
using CategoryCounts = std::array<int, kCategoryCount>;

// Told of each certificate about to be added to lists[place.tab] (already: the list
// holds it, so it is not added); the administration shows its tab or says so.
using SortWatcher = std::function<void(const ImportPlace& place, X509* cert, bool already)>;

// Adds a copy of each certificate of read, from position first on (a PKCS#12 file's
// others start at 1), to the list its place names, skipping the unstored and those
// the list holds already; counts gets each tab's additions. Answers false when a copy
// could not be made (what was added so far stays added).
bool SortImported(STACK_OF(X509)* read, int first, const CategoryLists& lists, CategoryCounts& counts,
                  const SortWatcher& watch);

}  // namespace palisar::detail
