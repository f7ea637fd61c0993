// SPDX-License-Identifier: Apache-2.0
// Internals of the certificate administration dialog shared by its source files.
#pragma once

#include "palisar/crypto/opensslptr.h"
#include "palisar/dialogs/roraredavuz.h"
#include "platform/window/tlistwindow.h"

class VeskUseSecurity;

// The four lists in tab order, each owning its certificates, and the all-authorities
// list, holding a reference of its own to each certificate.
struct RoraRedaVuzinDlg::Lists {
  palisar::crypto::X509StackPtr certificates[kTabCount];
  palisar::crypto::X509StackPtr allCAs;
};

namespace palisar::detail {

// Catalogue ids the administration uses in several places.
constexpr int kAdminCaption = 22521;     // "Certificates Admin"
constexpr int kAdminInternalError = 22557;
constexpr int kKeyCaption = 22534;       // "Certificate Private Key"
constexpr int kImportCaption = 22651;    // "Certificates importing"
constexpr int kAlreadyStored = 22659;
constexpr int kOneImported = 22555;
constexpr int kManyImported = 22556;     // "%i certificados were imported"

// The category folder id of each tab's list.
constexpr int kTabFolders[RoraRedaVuzinDlg::kTabCount] = {22090, 22091, 22092, 22093};

// Orders the rows of a list view by a column of the certificates they show: 0 the
// subject's common name, 1 the issuer's (locale-aware, case-sensitive), 2 the end of
// validity, 3 the serial number as a signed 32-bit number; any other column, or a row
// that shows no certificate, compares equal. The list is borrowed.
class CertificateComparator final : public TLwComparator {
 public:
  // Throws VeskSecurityException without an initialised security context.
  CertificateComparator(STACK_OF(X509)* list, VeskUseSecurity* security);
  int Compare(LPARAM item1, LPARAM item2, LPARAM column) const override;

 private:
  STACK_OF(X509)* m_list;
  VeskUseSecurity* m_security;
};

// text with its "%i" replaced by count.
std::string WithCount(const std::string& text, int count);

}  // namespace palisar::detail
