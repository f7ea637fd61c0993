// SPDX-License-Identifier: Apache-2.0
// The private-key import dialog: two symmetric password edits, the export box, and storing the key.
#include "palisar/dialogs/veskcertimportkey.h"

#include <string>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/dialogsupport_p.h"
#include "palisar/dialogs/veskimportread_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/veskx509util.h"
#include "platform/window/tcontrol.h"
#include "quenor/base/veskmsgs.h"

namespace crypto = palisar::crypto;

namespace {

constexpr int kCaption = 22751;  // "Private Key importing"
constexpr int kNotEqual = 22752;
constexpr int kInternalError = 22753;
constexpr int kKeyCaption = 22534;  // "Certificate Private Key"
constexpr int kKeyNotStored = 22554;
constexpr int kAdminCaption = 22521;

}  // namespace

VeskCertImportKey::VeskCertImportKey(TWindow* parent, VeskUseSecurity* security, const char* caption, TPoint position,
                                     int templateId)
    : VeskDialog(parent, templateId, nullptr, position == TPoint(0, 0), position), m_security(security) {
  if (!security || !security->LibrariesInited()) throw VeskSecurityException();
  security->AddCall(this);
  m_msgs = std::make_unique<VeskMsgs>(this);
  if (caption) SetCaption(caption);
  // The dialog's own objects for the controls it drives; children, deleted with it.
  new TEdit(this, kPasswordEdit);
  new TEdit(this, kRepeatEdit);
  new TCheckBox(this, kExportableBox);
  new TButton(this, kOkButton);
}

VeskCertImportKey::~VeskCertImportKey() {
  palisar::detail::WipeText(m_password);
  palisar::detail::WipeText(m_repeated);
}

void VeskCertImportKey::SetupWindow() {
  VeskDialog::SetupWindow();
  for (int id : {kPasswordEdit, kRepeatEdit, kExportableBox}) {
    if (TControl* control = GetControl(id)) control->EnableWindow(true);
  }
  m_exportable = false;
  if (auto* box = dynamic_cast<TCheckBox*>(GetControl(kExportableBox))) box->Uncheck();
  if (TControl* ok = GetControl(kOkButton)) ok->EnableWindow(false);
}

void VeskCertImportKey::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  switch (id) {
    case kPasswordEdit:
    case kRepeatEdit:
      if (notifyCode == EN_KILLFOCUS) PasswordLeft(static_cast<int>(id));
      if (notifyCode == EN_CHANGE) PasswordChanged(static_cast<int>(id));
      return;
    case kExportableBox:
      if (notifyCode == BN_CLICKED) {
        m_exportable = !m_exportable;
        if (auto* box = dynamic_cast<TCheckBox*>(GetControl(kExportableBox))) {
          box->SetCheck(m_exportable ? BST_CHECKED : BST_UNCHECKED);
        }
      }
      return;
    case kOkButton:
      if (notifyCode == BN_CLICKED) Ok();
      return;
    case IDCANCEL:
      VeskDialog::EvCommand(id, hWndCtl, notifyCode);
      return;
    default:
      palisar::detail::ShowUnknownCommand(*m_msgs, id, kInternalError, kCaption);
      return;
  }
}

void VeskCertImportKey::Keep(int id, const std::string& text) {
  std::string& field = id == kPasswordEdit ? m_password : m_repeated;
  palisar::detail::KeepPassword(field, text, kPasswordSize);
  (id == kPasswordEdit ? m_passwordStored : m_repeatedStored) = true;
}

void VeskCertImportKey::PasswordLeft(int id) {
  auto* edit = dynamic_cast<TEdit*>(GetControl(id));
  Keep(id, edit ? edit->GetCaption() : std::string());
  // An empty password could never be given back when the key is used: the key would
  // be lost, so OK waits for two texts.
  if (TControl* ok = GetControl(kOkButton)) {
    ok->EnableWindow(m_passwordStored && m_repeatedStored && !m_password.empty() && !m_repeated.empty());
  }
}

void VeskCertImportKey::PasswordChanged(int id) {
  auto* edit = dynamic_cast<TEdit*>(GetControl(id));
  TControl* ok = GetControl(kOkButton);
  if (!edit || edit->GetCaption().empty()) {
    if (ok) ok->EnableWindow(false);
    return;
  }
  Keep(id, edit->GetCaption());
  const std::string& other = id == kPasswordEdit ? m_repeated : m_password;
  if (ok && !other.empty()) ok->EnableWindow(true);
}

void VeskCertImportKey::Ok() {
  if (m_password != m_repeated) {
    m_msgs->Message(kNotEqual, kCaption, false);
    return;
  }
  // Reached only by a command the disabled button cannot send: nothing to protect the key with.
  if (m_password.empty()) return;
  CloseWindow(IDOK);
}

bool VeskCertImportKey::StorePrivateKey(X509* cert, EVP_PKEY* key) {
  TWindow* parent = GetParentO();
  VeskX509Util util(parent, m_security);
  const unsigned long result = util.SavePrivateKey(cert, key, m_password.c_str(), m_exportable);
  if (result == 0) return true;
  // Without an application directory the user has been told already.
  if (result == VeskX509Util::kNoDirectory) return false;
  util.DumpErrors(palisar::detail::TakeOffQueue(result), 0, kKeyCaption);
  // A file that could not be made or opened is told by its reason alone; a key the
  // library would not write also says that nothing was stored.
  if (crypto::ErrorLib(result) != crypto::kLibSystem) VeskMsgs(parent).Message(kKeyNotStored, kAdminCaption, false);
  return false;
}
