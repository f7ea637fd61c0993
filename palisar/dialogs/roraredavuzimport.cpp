// SPDX-License-Identifier: Apache-2.0
// The certificate administration's import: reading a file, sorting its certificates into the lists, storing and reporting.
#include <string>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/roraredavuz.h"
#include "palisar/dialogs/roraredavuz_p.h"
#include "palisar/dialogs/veskcertimportkey.h"
#include "palisar/dialogs/veskimportcert.h"
#include "palisar/dialogs/veskimportsort_p.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "quenor/base/veskdiskobject.h"
#include "quenor/base/veskmsgs.h"

namespace crypto = palisar::crypto;
namespace pd = palisar::detail;

namespace {

// Catalogue ids used only by the import; this kKeyCaption is separate from pd::kKeyCaption and
// captions the messages about importing a private key.
constexpr int kCertificateAuthority = 22527;  // "Certificates Authority"
constexpr int kKeyNotMatching = 22536;
constexpr int kKeyCaption = 22751;            // "Private Key importing"
constexpr int kKeyNotStored = 22554;
constexpr int kNothingImported = 22558;
constexpr int kManyCrls = 22560;
constexpr int kOneCrl = 22561;
constexpr int kNoCrl = 22562;

}  // namespace

// Sorts the certificates of list from index first onward into the dialog's four lists through
// SortImported, and adds the new trusted, intermediate and other counts to the caller's totals. It
// returns the number stored in this call across all four lists. A first above 0 marks a PKCS#12
// file whose first certificate has already been placed, and for such a file duplicates are not
// reported one by one.
int RoraRedaVuzinDlg::StoreCertificates(STACK_OF(X509)* list, int& trustedCount, int& intermediateCount,
                                        int& otherCount, int first) {
  const bool fromPkcs12 = first > 0;
  // These are the dialog's own lists, so SortImported pushes the new certificates straight into
  // them; nothing is saved here.
  pd::CategoryLists lists{};
  for (int tab = 0; tab < kTabCount; ++tab) lists[static_cast<std::size_t>(tab)] = GetCertificates(tab);
  pd::CategoryCounts counts{};
  int lastStoredTab = -1;
  int entityTab = -1;
  // Called once per certificate, with already true when an equal certificate is stored. Every call
  // switches the visible tab. It also records the last tab that received a new certificate and the
  // first tab that received a new end-entity (Other target) certificate.
  const bool copied = pd::SortImported(list, first, lists, counts, [&](const pd::ImportPlace& place, X509* cert,
                                                                      bool already) {
    ChooseTab(place.tab);
    if (!already) {
      lastStoredTab = place.tab;
      if (place.target == pd::ImportTarget::Other && entityTab < 0) entityTab = place.tab;
    }
    if (already && !fromPkcs12) {
      VeskX509Certificate wrapped(this, cert, m_security, GetAllCAs(), false, false, false);
      m_msgs->StrMessage(wrapped.getSubjectCN().c_str(), pd::kAlreadyStored, pd::kAdminCaption, false);
    }
  });
  // A false from SortImported is reported under a fixed tag; the counts gathered up to that point
  // are still added below.
  if (!copied) m_msgs->StrMessage("StoreCACertificates - 01", pd::kAdminInternalError, pd::kAdminCaption, false);
  // Only three out-parameters receive counts: a personal count enters nothing but the returned
  // sum.
  trustedCount += counts[kTrustedTab];
  intermediateCount += counts[kIntermediateTab];
  otherCount += counts[kOtherTab];
  // The list the user looks at next holds the certificate the file was imported for:
  // its end-entity certificate, else the last authority stored.
  if (entityTab >= 0 || lastStoredTab >= 0) ChooseTab(entityTab >= 0 ? entityTab : lastStoredTab);
  return counts[kTrustedTab] + counts[kIntermediateTab] + counts[kOtherTab] + counts[kPersonalTab];
}

// Saves the dialog's revocation lists under the file name the dialog reports, using a local
// VeskX509Util. If the save fails, its errors are shown and the count drops to 0, so the "no CRL"
// message follows. The result is always true, so ImportCertificate returns without saving or
// reloading the certificate lists.
bool RoraRedaVuzinDlg::ImportCrls(VeskImportCertificates& dialog) {
  STACK_OF(X509_CRL)* crls = dialog.GetCrls();
  VeskX509Util util(this, m_security);
  int count = sk_X509_CRL_num(crls);
  if (const unsigned long result = util.SaveCRLStack(dialog.GetCrlFileName().c_str(), &crls)) {
    util.DumpErrors(result, kNoCrl, pd::kAdminCaption);
    count = 0;
  }
  // With 1 or 0 lists a fixed message is shown; otherwise the count goes into the kManyCrls text,
  // so 3 puts "3" in place of "%i".
  if (count == 1) {
    m_msgs->Message(kOneCrl, pd::kAdminCaption, false);
  } else if (count == 0) {
    m_msgs->Message(kNoCrl, pd::kAdminCaption, false);
  } else {
    m_msgs->StrMessage(pd::WithCount(Text(kManyCrls), count).c_str(), 0, pd::kImportCaption, false);
  }
  return true;
}

// The result tells ImportCertificate what to do next. false ends the import with nothing saved,
// and true ends it the same way but reports success. nullopt lets it save the changed lists and
// report the totals. The first certificate becomes the personal one, the rest are sorted, and then
// the key is handled.
std::optional<bool> RoraRedaVuzinDlg::ImportPkcs12(VeskImportCertificates& dialog, int& personalCount,
                                                   int& trustedCount, int& intermediateCount, int& otherCount) {
  STACK_OF(X509)* read = dialog.GetCertificates();
  ChooseTab(kPersonalTab);
  // A duplicate is stored, not the dialog's certificate, so the personal list owns its own copy.
  // An empty file gives null and the internal error.
  crypto::X509Ptr copy(sk_X509_num(read) > 0 ? ::X509_dup(sk_X509_value(read, 0)) : nullptr);
  if (!copy) {
    m_msgs->StrMessage("ImportCertificate - 01", pd::kAdminInternalError, pd::kAdminCaption, false);
    return false;
  }
  STACK_OF(X509)* personal = GetCertificates(kPersonalTab);
  // If the personal certificate is already stored, the whole file is refused: none of its
  // authorities are sorted either.
  if (pd::IsAlreadyStored(personal, copy.get())) {
    VeskX509Certificate cert(this, copy.get(), m_security, GetAllCAs(), false, false, false);
    m_msgs->StrMessage(cert.getSubjectCN().c_str(), pd::kAlreadyStored, pd::kAdminCaption, false);
    return false;
  }
  // The raw pointer is kept for the key check further on; it stays valid because the personal list
  // now holds the certificate.
  X509* cert = copy.get();
  sk_X509_push(personal, copy.release());  // the personal list owns it now
  personalCount = 1;

  // The remaining certificates, from index 1, are the file's authorities or others. Their count is
  // reported under the "Certificates Authority" caption, with the single-certificate text when it
  // is 1.
  if (sk_X509_num(read) > 1) {
    const int stored = StoreCertificates(read, trustedCount, intermediateCount, otherCount, 1);
    if (stored > 0) {
      const std::string report = stored == 1 ? Text(pd::kOneImported)
                                             : pd::WithCount(Text(pd::kManyImported), stored);
      m_msgs->StrMessage(report.c_str(), kCertificateAuthority, pd::kAdminCaption, false);
    }
    // The certificate the user imported is the personal one: its list is shown again.
    ChooseTab(kPersonalTab);
  }

  // A key that does not match is reported after its OpenSSL errors are cleared. A matching key
  // goes through the key dialog, and cancelling that dialog names the certificate's subject DN as
  // not stored.
  if (EVP_PKEY* key = dialog.GetKey()) {
    if (::X509_check_private_key(cert, key) != 1) {
      crypto::ClearErrors();
      m_msgs->Message(kKeyNotMatching, kKeyCaption, false);
    } else {
      VeskCertImportKey keyDialog(this, m_security);
      if (keyDialog.Execute() != IDOK) {
        VeskX509Certificate wrapped(this, cert, m_security, GetAllCAs(), false, false, false);
        m_msgs->StrMessage(wrapped.getSubjectDN().c_str(), kKeyNotStored, pd::kAdminCaption, false);
      } else if (!keyDialog.StorePrivateKey(cert, key)) {
        // Without an application directory nothing can be stored: the import ends
        // here, the user having been told why.
        std::string directory;
        // Returning true here skips the saving and reloading in ImportCertificate. The personal
        // certificate pushed above then stays only in the in-memory list. In every other case the
        // function falls through to nullopt.
        if (VeskDiskObject().GetApplicationDirectory(directory) != 0) {
          return true;
        }
      }
    }
  }
  return std::nullopt;
}

// Runs the import dialog, then dispatches on what it read: PKCS#12, a revocation-list file, or
// plain certificates. The lists that changed are saved and reloaded from the database, and the
// outcome is reported.
bool RoraRedaVuzinDlg::ImportCertificate() {
  VeskImportCertificates dialog(this, m_security, m_dateFormat, VeskImportCertificates::kImportTemplate);
  dialog.Execute();
  if (!dialog.IsReadSucceeded()) return false;

  // The named references alias elements of counts, so the helpers' out-parameters land in the
  // array that the save loop walks by tab.
  int counts[kTabCount] = {0, 0, 0, 0};
  int& personalCount = counts[kPersonalTab];
  int& otherCount = counts[kOtherTab];
  int& intermediateCount = counts[kIntermediateTab];
  int& trustedCount = counts[kTrustedTab];
  if (dialog.IsPkcs12()) {
    // An engaged answer ends the import at once with its value, before anything is saved.
    if (const auto answer = ImportPkcs12(dialog, personalCount, trustedCount, intermediateCount, otherCount)) {
      return *answer;
    }
  } else if (dialog.IsCrlFile()) {
    return ImportCrls(dialog);
  } else {
    // Its return value is not used; the saving and the report rely on the out-parameters only.
    StoreCertificates(dialog.GetCertificates(), trustedCount, intermediateCount, otherCount, 0);
  }

  // Each list that received certificates is saved whole, once. A list that cannot be
  // saved did not import anything: its certificates leave the total.
  for (int tab = 0; tab < kTabCount; ++tab) {
    // Only lists that received certificates are saved. After a failed save the errors are shown
    // and the queue is cleared. The zeroed count removes those certificates from the total, and
    // the reload below drops them from memory.
    if (counts[tab] == 0) continue;
    STACK_OF(X509)* list = GetCertificates(tab);
    if (const unsigned long result = m_util->SaveCertificatesStack(pd::kTabFolders[tab], &list)) {
      m_util->DumpErrors(result, 0, pd::kAdminCaption);
      crypto::ClearErrors();
      counts[tab] = 0;
    }
  }
  // Shown as stored: the lists, and the authorities built from them, come back from the database.
  LoadAllCertificatesStacks();
  LoadCACertificatesStack();
  LoadCertListWindows();

  const int total = personalCount + otherCount + intermediateCount + trustedCount;
  // With 0 or 1 certificates a fixed message is shown; otherwise the total goes into the
  // kManyImported text, so 4 gives "4 certificados were imported".
  if (total == 0) {
    m_msgs->Message(kNothingImported, pd::kAdminCaption, false);
  } else if (total == 1) {
    m_msgs->Message(pd::kOneImported, pd::kAdminCaption, false);
  } else {
    m_msgs->StrMessage(pd::WithCount(Text(pd::kManyImported), total).c_str(), 0, pd::kImportCaption,
                       false);
  }
  // The tab change is redone only when something was imported.
  if (total >= 1) RedoTabChange();
  return true;
}
