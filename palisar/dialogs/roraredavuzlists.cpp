// SPDX-License-Identifier: Apache-2.0
// The certificate administration's lists: loading, the list views' rows, purposes and sorting.
#include <cstdint>
#include <string>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/roraredavuz.h"
#include "palisar/dialogs/roraredavuz_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/winapi/winstring.h"
#include "platform/window/tcontrol.h"
#include "quenor/base/veskutil.h"
#include "quenor/ui/vesklistwindow.h"

namespace crypto = palisar::crypto;
namespace pd = palisar::detail;

namespace {

// Catalogue ids for the placeholder row and for the purpose text of a certificate without an
// extended key usage.
constexpr int kNotFound = 22522;  // "Certificate not found"
constexpr int kAllText = 22501;   // "<All>"
// Ends each known purpose's line; the dotted ids of unknown purposes end with "\r\n" only.
constexpr char kPurposeEnd[] = " \r\n";

}  // namespace

// For each tab, the owned list is emptied and then refilled in place by the loader, which receives
// the address of the same stack. After a failed load the list is emptied again, so a partly read
// file shows nothing.
void RoraRedaVuzinDlg::LoadAllCertificatesStacks() {
  for (int tab = 0; tab < kTabCount; ++tab) {
    STACK_OF(X509)* list = m_lists->certificates[tab].get();
    // The loader drops a list's elements without freeing them: they are freed here.
    while (sk_X509_num(list) > 0) ::X509_free(sk_X509_pop(list));
    if (m_util->LoadCertificatesStack(pd::kTabFolders[tab], &list, nullptr, nullptr) != 0) {
      // A missing or damaged file shows as an empty list; its reasons are not the user's concern.
      while (sk_X509_num(list) > 0) ::X509_free(sk_X509_pop(list));
      crypto::ClearErrors();
    }
  }
}

// Rebuilds the all-authorities list from the trusted and then the intermediate certificates,
// taking one extra reference for each. It has to run again whenever either list changes; the
// import and the removal both do so.
void RoraRedaVuzinDlg::LoadCACertificatesStack() {
  STACK_OF(X509)* all = m_lists->allCAs.get();
  while (sk_X509_num(all) > 0) ::X509_free(sk_X509_pop(all));
  for (int tab : {kTrustedTab, kIntermediateTab}) {
    STACK_OF(X509)* list = m_lists->certificates[tab].get();
    for (int i = 0; i < sk_X509_num(list); ++i) {
      X509* cert = sk_X509_value(list, i);
      ::X509_up_ref(cert);
      sk_X509_push(all, cert);  // the all-authorities list holds its own reference
    }
  }
}

// Every view is cleared and refilled, with no row selected, so the purposes label is blanked and
// the actions are disabled.
void RoraRedaVuzinDlg::LoadCertListWindows() {
  for (int tab = 0; tab < kTabCount; ++tab) {
    m_views[tab]->DeleteAllItems();
    m_selected[tab] = -1;
    LoadCertListWind(m_views[tab], GetCertificates(tab));
  }
  m_purposesLabel->SetText(" ");
  EnableActions(false);
}

void RoraRedaVuzinDlg::LoadCertListWind(VeskListWindow* view, STACK_OF(X509)* list) {
  if (!view) return;
  // A null or empty list shows one placeholder row whose item data is -1; the comparator treats
  // that index as out of range and compares it as equal.
  if (!list || sk_X509_num(list) == 0) {
    TListWindItem item(Text(kNotFound).c_str());
    item.SetItemData(-1);
    view->InsertItem(item);
    return;
  }
  // The rows are filtered by purpose, so a row's position may differ from the certificate's index;
  // the item data carries the index in the list.
  for (int i = 0; i < sk_X509_num(list); ++i) {
    VeskX509Certificate cert(this, sk_X509_value(list, i), m_security, GetAllCAs(), false, false, false);
    if (!VerifyCertPurpose(&cert, m_purpose)) continue;
    TListWindItem item(cert.getSubjectCN().c_str());
    item.SetItemData(i);
    item.SetImageIndex(0);
    const int row = view->InsertItem(item);
    view->SetItemText(row, 1, cert.getIssuerCN().c_str());
    VeskDate* notAfter = cert.getNotAfter();
    view->SetItemText(row, 2, notAfter ? notAfter->getDate(m_dateFormat).c_str() : "");
    // Shown as the signed 32-bit number the sorting compares.
    const auto serial = static_cast<std::int32_t>(cert.getLongSerialNumber());
    // A serial below 1, including a large serial whose 32-bit truncation is negative, shows as " -
    // ".
    view->SetItemText(row, 3, serial >= 1 ? std::to_string(serial).c_str() : " - ");
  }
}

// kAllPurposes accepts every certificate, and kAdvancedPurposes accepts any of code signing, time
// stamping or OCSP signing. A purpose value not handled here rejects the certificate.
bool RoraRedaVuzinDlg::VerifyCertPurpose(VeskX509Certificate* cert, int purpose) {
  if (purpose == kAllPurposes) return true;
  VeskX509ExtKeyUsage* usage = cert ? cert->getExtKeyUsage() : nullptr;
  // Without an extended key usage a certificate may serve any purpose.
  if (!usage || !usage->IsPresent()) return true;
  switch (purpose) {
    case kClientPurpose:
      return usage->IsClient_auth();
    case kServerPurpose:
      return usage->IsServer_auth();
    case kMailPurpose:
      return usage->IsEmail_protect();
    case kAdvancedPurposes:
      return usage->IsCode_sign() || usage->IsTime_stamp() || usage->IsOCSP_sign();
    default:
      return false;
  }
}

// Without the extension the text is "<All>". Otherwise it holds one line for each known purpose in
// fixed order, then the dotted id of each unknown one, and it is empty when the extension names
// none.
std::string RoraRedaVuzinDlg::GetCertificatePurpose(VeskX509Certificate* cert) {
  VeskX509ExtKeyUsage* usage = cert ? cert->getExtKeyUsage() : nullptr;
  if (!usage || !usage->IsPresent()) return Text(kAllText);
  std::string text;
  const struct {
    bool present;
    int textId;
  } known[] = {
      {usage->IsServer_auth(), 22334}, {usage->IsClient_auth(), 22335}, {usage->IsCode_sign(), 22336},
      {usage->IsEmail_protect(), 22337}, {usage->IsTime_stamp(), 22338}, {usage->IsOCSP_sign(), 22339},
  };
  for (const auto& purpose : known) {
    if (purpose.present) text += Text(purpose.textId) + kPurposeEnd;
  }
  for (int i = 0; i < usage->getUnknowPurposeCount(); ++i) {
    if (VeskX509Oid* oid = usage->getUnknowPurpose(i)) text += oid->getDottedId() + "\r\n";
  }
  return text;
}

namespace palisar::detail {

// The list is only borrowed: it must outlive the comparator and stay unchanged while the rows are
// sorted.
CertificateComparator::CertificateComparator(STACK_OF(X509)* list, VeskUseSecurity* security)
    : m_list(list), m_security(security) {
  if (!security || !security->LibrariesInited()) throw VeskSecurityException();
}

int CertificateComparator::Compare(LPARAM item1, LPARAM item2, LPARAM column) const {
  const int count = m_list ? sk_X509_num(m_list) : 0;
  // Item data is an index into the list, so the placeholder's -1 and any stale index compare as
  // equal.
  if (item1 < 0 || item2 < 0 || item1 >= count || item2 >= count) return 0;
  VeskX509Certificate a(nullptr, sk_X509_value(m_list, static_cast<int>(item1)), m_security, m_list, false, false,
                        false);
  VeskX509Certificate b(nullptr, sk_X509_value(m_list, static_cast<int>(item2)), m_security, m_list, false, false,
                        false);
  switch (column) {
    case 0:
      // lstrcmpA compares with the user locale, case-sensitively.
      return lstrcmpA(a.getSubjectCN().c_str(), b.getSubjectCN().c_str());
    case 1:
      return lstrcmpA(a.getIssuerCN().c_str(), b.getIssuerCN().c_str());
    case 2: {
      VeskDate* first = a.getNotAfter();
      VeskDate* second = b.getNotAfter();
      // If either certificate has no end of validity, the two compare as equal.
      return first && second ? first->CompareTo(*second) : 0;
    }
    case 3: {
      // Serials compare as the 32-bit numbers the list shows them as.
      const auto first = static_cast<std::int32_t>(a.getLongSerialNumber());
      const auto second = static_cast<std::int32_t>(b.getLongSerialNumber());
      // Truncation matches the shown values; for example a serial of 0x80000000 becomes negative
      // and sorts before 1.
      return first < second ? -1 : (first > second ? 1 : 0);
    }
    default:
      return 0;
  }
}

// The count of replacements is discarded. For example, "%i certificados were imported" with 3
// becomes "3 certificados were imported".
std::string WithCount(const std::string& text, int count) {
  int replaced = 0;
  return VeskUtil::replaceString(text, "%i", std::to_string(count).c_str(), replaced);
}

}  // namespace palisar::detail
