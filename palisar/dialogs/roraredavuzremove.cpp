// SPDX-License-Identifier: Apache-2.0
// The certificate administration's removal of a certificate, with its private key for a personal one.
#include <string>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/roraredavuz.h"
#include "palisar/dialogs/roraredavuz_p.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/window/tcontrol.h"
#include "quenor/base/veskmsgs.h"
#include "quenor/ui/vesklistwindow.h"

namespace crypto = palisar::crypto;
namespace pd = palisar::detail;

namespace {

constexpr int kConfirmRemoval = 22548;  // "Certificate will be removed. Are you sure ?"
constexpr int kKeyNotFound = 22551;
constexpr int kRemovalError = 22547;
constexpr int kSaveErrorText = 22526;

}  // namespace

bool RoraRedaVuzinDlg::RemovePrivateKey(X509* cert) {
  const unsigned long result = m_util->LoadPrivateKey(cert, nullptr, true);
  if (result == 0) return true;
  if (crypto::ErrorLib(result) == crypto::kLibOwn) {
    m_msgs->Message(kKeyNotFound, pd::kAdminCaption, false);
  } else {
    m_util->DumpErrors(result, 0, pd::kKeyCaption);
  }
  return false;
}

bool RoraRedaVuzinDlg::RemoveCertificate(int tab) {
  STACK_OF(X509)* list = GetCertificates(tab);
  const int index = GetSelectedIndex(tab);
  if (!list || index < 0 || index >= sk_X509_num(list)) return false;
  X509* selected = sk_X509_value(list, index);
  {
    VeskX509Certificate cert(this, selected, m_security, GetAllCAs(), false, false, false);
    VeskDate* notAfter = cert.getNotAfter();
    const std::string question =
        cert.getSubjectCN() + "\r\n" + (notAfter ? notAfter->getDate(m_dateFormat) : std::string()) + "\r\n";
    if (m_msgs->StrMessage(question.c_str(), kConfirmRemoval, pd::kAdminCaption, true) != IDOK) return false;
  }
  // A personal certificate without its key is of no use, so the key goes first; a
  // key that cannot be removed keeps the certificate.
  if (tab == kPersonalTab && !RemovePrivateKey(selected)) return false;

  crypto::X509Ptr removed(sk_X509_delete(list, index));
  const bool authority = tab == kIntermediateTab || tab == kTrustedTab;
  const unsigned long result = m_util->SaveCertificatesStack(pd::kTabFolders[tab], &list);
  if (result != 0) {
    m_util->DumpErrors(result, kSaveErrorText, pd::kAdminCaption);
    crypto::ClearErrors();
    m_msgs->Message(kRemovalError, pd::kAdminCaption, false);
    sk_X509_insert(list, removed.release(), index);  // the list owns it again
    return false;
  }
  if (authority) LoadCACertificatesStack();
  m_selected[tab] = -1;
  m_views[tab]->DeleteAllItems();
  LoadCertListWind(m_views[tab], list);
  m_purposesLabel->SetText(" ");
  EnableActions(false);
  return true;
}
