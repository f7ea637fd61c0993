// SPDX-License-Identifier: Apache-2.0
// The certificate export dialog: its set-up by the kind of certificate, its commands and what Export does.
#include "palisar/dialogs/veskexportcert.h"

#include <array>
#include <string>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/dialogsupport_p.h"
#include "palisar/dialogs/veskexportwrite_p.h"
#include "palisar/dialogs/veskimportread_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/keyfile_p.h"
#include "palisar/store/storefile_p.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/window/tcontrol.h"
#include "platform/window/topensavedialog.h"
#include "quenor/base/veskdiskobject.h"
#include "quenor/base/veskmsgs.h"

namespace crypto = palisar::crypto;

namespace {

constexpr int kValidTo = 22107;
constexpr int kKeyCaption = 22534;  // "Certificate Private Key"
constexpr int kKeyNotOfCertificate = 22536;
constexpr int kCaption = 22821;  // "Certificates exporting"
constexpr int kBase64Filter = 22822;
constexpr int kPkcs7Filter = 22823;
constexpr int kPkcs12Filter = 22824;
constexpr int kInternalError = 22826;
constexpr int kUnsupportedExtension = 22827;
constexpr int kExportError = 22828;
constexpr int kNoChain = 22830;

constexpr std::array<const char*, 8> kKnownExtensions = {"pem", "cer", "crt", "p7b", "spc", "pfx", "p12", "crl"};

// The heading font: bold enough to stand out from the dialog's own.
constexpr int kHeadingHeight = 15;
constexpr int kHeadingWidth = 7;
constexpr int kHeadingWeight = 600;

bool IsKnownExtension(const std::string& extension) {
  for (const char* known : kKnownExtensions) {
    if (extension == known) return true;
  }
  return false;
}

// The name without its extension: up to the last dot of the last path element, so
// that a dot in a folder's name is never taken for one.
std::string WithoutExtension(const std::string& name) {
  const std::size_t separator = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return name;
  return name.substr(0, dot);
}

}  // namespace

VeskExportCertificate::VeskExportCertificate(TWindow* parent, VeskUseSecurity* security,
                                             VeskDate::DateFormat dateFormat, bool personal, X509* certificate,
                                             EVP_PKEY* key, STACK_OF(X509)* authorities, const char* caption,
                                             TPoint position, int templateId)
    : VeskDialog(parent, templateId, nullptr, position == TPoint(0, 0), position),
      m_personal(personal),
      m_dateFormat(dateFormat),
      m_security(security),
      m_cert(certificate),
      m_key(key),
      m_authorities(authorities),
      m_headingFont("Verdana", kHeadingHeight, kHeadingWidth, 0, 0, kHeadingWeight) {
  if (!security || !security->LibrariesInited()) throw VeskSecurityException();
  security->AddCall(this);
  m_util = std::make_unique<VeskX509Util>(this, security);
  m_msgs = std::make_unique<VeskMsgs>(this);
  if (caption) SetCaption(caption);
  // The dialog's own objects for the controls it drives; children, deleted with it.
  new TStatic(this, kHeading);
  auto* group = new TGroupBox(this, kFormatGroup);
  // The radios belong to the group box, which repeats their clicks with its own id.
  new TRadioButton(this, kBase64Radio, group);
  new TRadioButton(this, kPkcs7Radio, group);
  new TRadioButton(this, kPkcs12Radio, group);
  for (int id : {kPkcs7PathBox, kPkcs12PathBox, kExportKeyBox, kRemoveKeyBox}) new TCheckBox(this, id);
  new TEdit(this, kFileNameEdit);
  new TButton(this, kSearchButton);
  new TEdit(this, kPasswordEdit);
  new TButton(this, kExportButton);
}

VeskExportCertificate::~VeskExportCertificate() { palisar::detail::WipeText(m_password); }

std::string VeskExportCertificate::Text(int id) const { return palisar::detail::CatalogueText(*m_msgs, id); }

TEdit* VeskExportCertificate::Edit(int id) const { return palisar::detail::EditOf(*this, id); }

void VeskExportCertificate::Enable(int id, bool enable) { palisar::detail::EnableControl(*this, id, enable); }

void VeskExportCertificate::SetCheck(int id, bool checked) {
  if (auto* box = dynamic_cast<TCheckBox*>(GetControl(id))) box->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

std::string VeskExportCertificate::Heading() {
  if (!m_cert) return {};
  // Not verified: the heading names the certificate, it does not judge it.
  VeskX509Certificate cert(this, m_cert, m_security, m_authorities, false, false, false);
  VeskDate* notAfter = cert.getNotAfter();
  return cert.getSubjectCN() + "\r\n" + Text(kValidTo) + ": " + (notAfter ? notAfter->getDate(m_dateFormat) : "") +
         "\r\n";
}

bool VeskExportCertificate::ExportMarkerExists() {
  VeskDiskObject disk;
  std::string dir;
  if (disk.GetApplicationDirectory(dir) != 0) {
    m_msgs->StrMessage(disk.GetErrorMessage().c_str(), kKeyCaption, kCaption, false);
    return false;
  }
  // The directory was just found; the store finds it the same way.
  const std::string marker = m_util->ExportMarkerFile(m_cert);
  return !marker.empty() && disk.FileExists(marker);
}

void VeskExportCertificate::SetupWindow() {
  VeskDialog::SetupWindow();
  if (auto* heading = dynamic_cast<TStatic*>(GetControl(kHeading))) {
    heading->SetWindowFont(m_headingFont);
    heading->SetText(Heading().c_str());
  }
  m_exportable = m_key && m_cert && ExportMarkerExists();

  m_pkcs7Path = m_pkcs12Path = m_removeKey = false;
  for (int id : {kPkcs7PathBox, kPkcs12PathBox, kRemoveKeyBox}) SetCheck(id, false);
  if (m_personal) {
    m_format = kPkcs12;
    m_extension = "pfx";
    for (int id : {kBase64Radio, kPkcs7Radio, kPkcs7PathBox}) Enable(id, false);
    SetCheck(kPkcs12Radio, true);
    Enable(kPkcs12Radio, true);
    Enable(kPkcs12PathBox, true);
    m_exportKey = m_exportable;
    SetCheck(kExportKeyBox, m_exportable);
    Enable(kExportKeyBox, m_exportable);
    Enable(kRemoveKeyBox, m_exportable);
  } else {
    m_format = kBase64;
    m_extension = "cer";
    SetCheck(kBase64Radio, true);
    Enable(kBase64Radio, true);
    Enable(kPkcs7Radio, true);
    Enable(kPkcs7PathBox, false);
    m_exportKey = false;
    for (int id : {kPkcs12Radio, kPkcs12PathBox, kExportKeyBox, kRemoveKeyBox}) Enable(id, false);
  }
  Enable(kFileNameEdit, true);
  Enable(kSearchButton, true);
  Enable(kPasswordEdit, false);
  Enable(kExportButton, false);
  // A personal certificate has one format only: typing starts with the file's name.
  if (m_personal) {
    if (TEdit* edit = Edit(kFileNameEdit)) edit->SetFocus();
  }
}

void VeskExportCertificate::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  switch (id) {
    case kBase64Radio:
    case kPkcs7Radio:
    case kPkcs12Radio:
      if (notifyCode == BN_CLICKED) ChooseFormat(static_cast<int>(id));
      return;
    case kFormatGroup:
      // The group box repeats a radio's click with the radio's id as its code.
      if (notifyCode == kBase64Radio || notifyCode == kPkcs7Radio || notifyCode == kPkcs12Radio) {
        ChooseFormat(static_cast<int>(notifyCode));
      } else {
        palisar::detail::ShowUnknownCommand(*m_msgs, id, kInternalError, kCaption);
      }
      return;
    case kPkcs7PathBox:
    case kPkcs12PathBox:
    case kExportKeyBox:
    case kRemoveKeyBox:
      if (notifyCode == BN_CLICKED) ToggleOption(static_cast<int>(id));
      return;
    case kFileNameEdit:
      if (notifyCode == EN_CHANGE) FileNameChanged(false);
      if (notifyCode == EN_KILLFOCUS) FileNameChanged(true);
      return;
    case kSearchButton:
      if (notifyCode == BN_CLICKED) Search();
      return;
    case kPasswordEdit:
      if (notifyCode == EN_KILLFOCUS) PasswordLeft();
      if (notifyCode == EN_CHANGE) PasswordChanged();
      return;
    case kExportButton:
      if (notifyCode == BN_CLICKED) Export();
      return;
    case IDCANCEL:
      VeskDialog::EvCommand(id, hWndCtl, notifyCode);
      return;
    default:
      palisar::detail::ShowUnknownCommand(*m_msgs, id, kInternalError, kCaption);
      return;
  }
}

void VeskExportCertificate::ChooseFormat(int radioId) {
  switch (radioId) {
    case kBase64Radio:
      m_format = kBase64;
      m_extension = "cer";
      Enable(kPkcs7PathBox, false);
      break;
    case kPkcs7Radio:
      m_format = kPkcs7;
      m_extension = "p7b";
      Enable(kPkcs7PathBox, true);
      break;
    default:
      m_format = kPkcs12;
      m_extension = "pfx";
      break;
  }
}

void VeskExportCertificate::ToggleOption(int boxId) {
  bool* flag = boxId == kPkcs7PathBox    ? &m_pkcs7Path
               : boxId == kPkcs12PathBox ? &m_pkcs12Path
               : boxId == kExportKeyBox  ? &m_exportKey
                                         : &m_removeKey;
  *flag = !*flag;
  SetCheck(boxId, *flag);
  if (boxId == kExportKeyBox) {
    // Removing a key that the file does not hold would lose it.
    if (!m_exportKey) {
      m_removeKey = false;
      SetCheck(kRemoveKeyBox, false);
    }
    Enable(kRemoveKeyBox, m_exportKey);
  }
}

void VeskExportCertificate::FileNameChanged(bool left) {
  TEdit* edit = Edit(kFileNameEdit);
  std::string text = edit ? edit->GetCaption() : std::string();
  if (text.size() > kFileNameSize) text.resize(kFileNameSize);
  if (text.empty()) {
    m_fileName.clear();
    Enable(kPasswordEdit, false);
    Enable(kExportButton, false);
    return;
  }
  if (left) {
    m_fileName = WithoutExtension(text) + "." + m_extension;
    // Showing it runs the change handling as well, with the same text.
    if (edit && edit->GetCaption() != m_fileName) edit->SetText(m_fileName.c_str());
  } else {
    m_fileName = text;
  }
  if (m_extension == "pfx" || m_extension == "p12") {
    if (TEdit* password = Edit(kPasswordEdit)) password->Clear();
    Enable(kPasswordEdit, true);
    Enable(kExportButton, false);
  } else {
    Enable(kPasswordEdit, false);
    Enable(kExportButton, true);
  }
}

void VeskExportCertificate::Search() {
  TControl* exportButton = GetControl(kExportButton);
  const bool wasEnabled = exportButton && exportButton->IsWindowEnabled();
  Enable(kExportButton, false);
  TOpenSaveDialog::TData data;
  data.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT;
  data.Filter = Text(m_format == kBase64 ? kBase64Filter : m_format == kPkcs7 ? kPkcs7Filter : kPkcs12Filter);
  data.DefExt = m_extension;
  // A file to be written: the dialog must accept a name that does not exist yet.
  TFileSaveDialog dialog(this, data, Text(kCaption));
  if (dialog.Execute() != IDOK) {
    Enable(kExportButton, wasEnabled);
    return;
  }
  m_fileName = WithoutExtension(data.FileName) + "." + m_extension;
  // Showing the name runs the change handling, which enables what the format needs.
  if (TEdit* edit = Edit(kFileNameEdit)) edit->SetText(m_fileName.c_str());
  if (TEdit* password = Edit(kPasswordEdit)) password->Clear();
}

void VeskExportCertificate::PasswordLeft() {
  TEdit* edit = Edit(kPasswordEdit);
  palisar::detail::KeepPassword(m_password, edit ? edit->GetCaption() : std::string(), kPasswordSize);
  // The file is only as safe as its password: an empty one never enables Export.
  Enable(kExportButton, !m_fileName.empty() && !m_password.empty());
}

void VeskExportCertificate::PasswordChanged() {
  palisar::detail::PasswordEditChanged(*this, kPasswordEdit, kExportButton, m_password, kPasswordSize);
}

bool VeskExportCertificate::BuildPath(STACK_OF(X509)** out) {
  STACK_OF(X509)* raw = nullptr;
  const int result = m_util->GetCertificateChain(m_cert, &raw, m_authorities);
  crypto::X509StackPtr chain(raw);
  if (result != 0 || !chain) {
    m_msgs->StrMessage(::X509_verify_cert_error_string(result), kNoChain, kCaption, false);
    return false;
  }
  // The path starts with the certificate itself, which the file holds already.
  if (sk_X509_num(chain.get()) > 0) ::X509_free(sk_X509_shift(chain.get()));
  *out = chain.release();
  return true;
}

unsigned long VeskExportCertificate::WriteFile() {
  crypto::ClearErrors();
  m_wroteKey = false;
  const palisar::detail::ExportKind kind = palisar::detail::ExportKindOf(m_extension);
  palisar::detail::ExportContent content;
  content.cert = m_cert;
  content.password = m_password.c_str();

  const bool pkcs12 = kind == palisar::detail::ExportKind::Pkcs12;
  if (pkcs12 && m_exportable && m_exportKey) {
    if (!palisar::detail::KeyBelongsTo(m_cert, m_key)) {
      m_msgs->Message(kKeyNotOfCertificate, kCaption, false);
      return VeskX509Util::kNoDirectory;
    }
    content.key = m_key;
  }
  crypto::X509StackPtr path;
  const bool withPath = (pkcs12 && m_pkcs12Path) || (kind == palisar::detail::ExportKind::Pkcs7 && m_pkcs7Path);
  if (withPath) {
    STACK_OF(X509)* raw = nullptr;
    if (!BuildPath(&raw)) return VeskX509Util::kNoDirectory;
    path.reset(raw);
    content.path = path.get();
  }
  const unsigned long result =
      palisar::detail::WriteExportFile(palisar::detail::NativePath(m_fileName), kind, content);
  m_wroteKey = result == 0 && content.key != nullptr;
  return result;
}

void VeskExportCertificate::Export() {
  if (!IsKnownExtension(m_extension)) {
    m_msgs->StrMessage(m_extension.c_str(), kUnsupportedExtension, kCaption, false);
    return;
  }
  const unsigned long result = WriteFile();
  if (result == 0) {
    if (m_removeKey && m_wroteKey) RemoveKeyFromStore();
    CloseWindow(IDOK);
    return;
  }
  // The system's own failures have been told already; the user may correct and retry.
  if (crypto::ErrorLib(result) != crypto::kLibOwn) {
    m_util->DumpErrors(palisar::detail::TakeOffQueue(result), kExportError, kCaption);
  }
}

void VeskExportCertificate::RemoveKeyFromStore() {
  // The key was exported and is safe in the file just written; the store's copy goes.
  m_util->RemovePrivateKeyFiles(m_cert);
}
