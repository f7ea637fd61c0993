// SPDX-License-Identifier: Apache-2.0
// The certificate administration's export: the selected certificate, with its private key for a personal one.
#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/roraredavuz.h"
#include "palisar/dialogs/roraredavuz_p.h"
#include "palisar/dialogs/veskexportcert.h"
#include "palisar/dialogs/veskimportread_p.h"
#include "palisar/store/veskx509util.h"
#include "quenor/base/veskmsgs.h"

namespace crypto = palisar::crypto;
namespace pd = palisar::detail;

namespace {

constexpr int kExportCaption = 22821;  // "Certificates exporting"
constexpr int kExported = 22831;

}  // namespace

bool RoraRedaVuzinDlg::ExportCertificate(int tab) {
  STACK_OF(X509)* list = GetCertificates(tab);
  const int index = GetSelectedIndex(tab);
  if (!list || index < 0 || index >= sk_X509_num(list)) return false;
  X509* cert = sk_X509_value(list, index);

  // A personal certificate's key, when the user gives its password; without it the
  // certificate alone can still be exported.
  crypto::EvpPkeyPtr key;
  const bool personal = tab == kPersonalTab;
  if (personal) {
    EVP_PKEY* raw = nullptr;
    const unsigned long result = m_util->LoadPrivateKey(cert, &raw, false);
    key.reset(raw);
    if (result != 0) {
      key.reset();
      // The store's own failures have been told already, or need no telling (no key file).
      if (crypto::ErrorLib(result) != crypto::kLibOwn) m_util->DumpErrors(pd::TakeOffQueue(result), 0, pd::kKeyCaption);
    }
  }

  int answer = IDCANCEL;
  {
    VeskExportCertificate dialog(this, m_security, m_dateFormat, personal, cert, key.get(), GetAllCAs());
    answer = dialog.Execute();
  }
  if (answer != IDOK) return false;
  m_msgs->Message(kExported, kExportCaption, false);
  return true;
}
