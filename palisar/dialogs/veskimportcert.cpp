// SPDX-License-Identifier: Apache-2.0
// The certificate import dialog: its controls, commands and the reading of the chosen file.
#include "palisar/dialogs/veskimportcert.h"

#include <array>
#include <string>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/dialogsupport_p.h"
#include "palisar/dialogs/veskimportread_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/storefile_p.h"
#include "palisar/store/veskx509util.h"
#include "platform/window/tcontrol.h"
#include "platform/window/topensavedialog.h"
#include "quenor/base/veskmsgs.h"

namespace crypto = palisar::crypto;

namespace {

constexpr int kCaption = 22651;  // "Certificates importing"
constexpr int kFilter = 22652;
constexpr int kInternalError = 22654;
constexpr int kUnsupportedExtension = 22655;
constexpr int kOfferCrl = 22660;
constexpr int kFileNotFound = 22529;
constexpr int kValid = 22307;
constexpr int kFrom = 22308;
constexpr int kTo = 22309;

constexpr std::array<const char*, 8> kImportExtensions = {"pem", "cer", "crt", "p7b", "spc", "pfx", "p12", "crl"};
constexpr std::array<const char*, 2> kA3Extensions = {"pfx", "p12"};

}  // namespace

// Makes the content object before the body runs, so the getters always have one to read, even
// before any reading; the security check comes before AddCall, so a dialog that throws is never
// registered with the context.
VeskImportCertificates::VeskImportCertificates(TWindow* parent, VeskUseSecurity* security,
                                               VeskDate::DateFormat dateFormat, int templateId, const char* caption,
                                               TPoint position)
    : VeskDialog(parent, templateId, nullptr, position == TPoint(0, 0), position),
      m_dateFormat(dateFormat),
      m_security(security),
      m_templateId(templateId),
      m_content(std::make_unique<palisar::detail::ImportedContent>()) {
  if (!security || !security->LibrariesInited()) throw VeskSecurityException();
  security->AddCall(this);
  m_util = std::make_unique<VeskX509Util>(this, security);
  m_msgs = std::make_unique<VeskMsgs>(this);
  if (caption) SetCaption(caption);
  // The dialog's own objects for the controls it drives; children, deleted with it.
  new TEdit(this, kFileNameEdit);
  new TButton(this, kSearchButton);
  new TEdit(this, kPasswordEdit);
  new TButton(this, kImportButton);
}

VeskImportCertificates::~VeskImportCertificates() { palisar::detail::WipeText(m_password); }

std::string VeskImportCertificates::Text(int id) const { return palisar::detail::CatalogueText(*m_msgs, id); }

TEdit* VeskImportCertificates::Edit(int id) const { return palisar::detail::EditOf(*this, id); }

void VeskImportCertificates::Enable(int id, bool enable) { palisar::detail::EnableControl(*this, id, enable); }

// Only the file name and Search start usable; the password edit and Import wait until
// FileNameChanged has seen a name with an extension.
void VeskImportCertificates::SetupWindow() {
  VeskDialog::SetupWindow();
  Enable(kFileNameEdit, true);
  Enable(kSearchButton, true);
  Enable(kPasswordEdit, false);
  Enable(kImportButton, false);
}

// The extension is whatever follows the last dot, without the dot: "certs/ca.crt" gives "crt", and
// a name without a dot gives an empty extension. A null name reads as empty.
void VeskImportCertificates::SetFile(const char* fileName) {
  m_fileName = fileName ? fileName : "";
  const std::size_t dot = m_fileName.rfind('.');
  m_extension = dot == std::string::npos ? std::string() : m_fileName.substr(dot + 1);
}

// KeepPassword keeps at most kPasswordSize characters; a null password reads as empty.
void VeskImportCertificates::SetPassword(const char* password) {
  palisar::detail::KeepPassword(m_password, password ? password : "", kPasswordSize);
}

// The template decides the list, and the match is case-sensitive: on the A3 template "ca.pem" is
// refused, and on any template "ca.PEM" is refused.
bool VeskImportCertificates::IsExtensionAccepted() const {
  auto accepted = [this](const auto& list) {
    for (const char* extension : list) {
      if (m_extension == extension) return true;
    }
    return false;
  };
  return m_templateId == kA3Template ? accepted(kA3Extensions) : accepted(kImportExtensions);
}

// Only the listed notifications act, and other notifications from known controls are ignored; an
// id the dialog does not know brings the internal-error message, while IDCANCEL goes to the base
// dialog.
void VeskImportCertificates::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  switch (id) {
    case kFileNameEdit:
      if (notifyCode == EN_CHANGE) FileNameChanged();
      return;
    case kSearchButton:
      if (notifyCode == BN_CLICKED) Search();
      return;
    case kPasswordEdit:
      if (notifyCode == EN_KILLFOCUS) PasswordLeft();
      if (notifyCode == EN_CHANGE) PasswordChanged();
      return;
    case kImportButton:
      if (notifyCode == BN_CLICKED) Import();
      return;
    case IDCANCEL:
      VeskDialog::EvCommand(id, hWndCtl, notifyCode);
      return;
    default:
      palisar::detail::ShowUnknownCommand(*m_msgs, id, kInternalError, kCaption);
      return;
  }
}

// Runs on every change, with the text cut to kFileNameSize characters. For "a.p12", the password
// edit is cleared and enabled, and Import waits for PasswordLeft. For "a.crt", Import follows
// IsExtensionAccepted.
void VeskImportCertificates::FileNameChanged() {
  TEdit* edit = Edit(kFileNameEdit);
  std::string text = edit ? edit->GetCaption() : std::string();
  if (text.size() > kFileNameSize) text.resize(kFileNameSize);
  if (text.empty()) {
    m_fileName.clear();
    m_extension.clear();
    Enable(kImportButton, false);
    Enable(kPasswordEdit, false);
    return;
  }
  SetFile(text.c_str());
  if (m_extension.empty()) {
    Enable(kImportButton, false);
    Enable(kPasswordEdit, false);
  } else if (m_extension == "pfx" || m_extension == "p12") {
    if (TEdit* password = Edit(kPasswordEdit)) password->Clear();
    Enable(kPasswordEdit, true);
    Enable(kImportButton, false);
  } else {
    Enable(kPasswordEdit, false);
    Enable(kImportButton, IsExtensionAccepted());
  }
}

// OFN_FILEMUSTEXIST lets only an existing file be picked; a cancelled dialog returns without
// changing the name.
void VeskImportCertificates::Search() {
  Enable(kImportButton, false);
  TOpenSaveDialog::TData data;
  data.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  data.Filter = Text(kFilter);
  TFileOpenDialog dialog(this, data, Text(kCaption));
  if (dialog.Execute() != IDOK) return;
  SetFile(data.FileName.c_str());
  // Showing the name runs the change handling, which enables what the kind needs.
  if (TEdit* edit = Edit(kFileNameEdit)) edit->SetText(m_fileName.c_str());
  if (TEdit* password = Edit(kPasswordEdit)) password->Clear();
}

// Runs when the password edit loses focus; with a name present, Import becomes available whatever
// the password holds.
void VeskImportCertificates::PasswordLeft() {
  TEdit* edit = Edit(kPasswordEdit);
  SetPassword(edit ? edit->GetCaption().c_str() : "");
  if (!m_fileName.empty()) Enable(kImportButton, true);
}

void VeskImportCertificates::PasswordChanged() {
  palisar::detail::PasswordEditChanged(*this, kPasswordEdit, kImportButton, m_password, kPasswordSize);
}

// A failed reading is reported, and the dialog stays open for another try; success closes it with
// IDOK, and the caller then reads the results through the getters.
void VeskImportCertificates::Import() {
  if (!IsExtensionAccepted()) {
    m_msgs->StrMessage(m_extension.c_str(), kUnsupportedExtension, kCaption, false);
    return;
  }
  if (unsigned long result = ReadFile()) {
    // The user may correct the file or the password and try again.
    m_util->DumpErrors(result, kFileNotFound, kCaption);
    return;
  }
  CloseWindow(IDOK);
}

// A new content object replaces the old one and releases what an earlier reading held, so
// certificates, key and revocation lists of two readings never mix.
void VeskImportCertificates::ClearResults() {
  m_content = std::make_unique<palisar::detail::ImportedContent>();
  m_readSucceeded = m_keyPresent = m_pkcs12 = m_crlFile = false;
  m_crlFileName.clear();
}

// Reads the whole file into memory and hands it to ReadImportData with the kind chosen by
// extension and template. OfferCrl is passed as the callback, so the user decides on each
// revocation list it meets. m_lastResult keeps the code even when reading fails.
unsigned long VeskImportCertificates::ReadFile() {
  ClearResults();
  crypto::ClearErrors();
  std::string bytes;
  unsigned long result = palisar::detail::ReadWholeFile(palisar::detail::NativePath(m_fileName), bytes);
  if (result == 0) {
    result = palisar::detail::ReadImportData(
        bytes, palisar::detail::ImportKindOf(m_extension, m_templateId == kA3Template), m_password.c_str(),
        [this](X509_CRL* crl) { return OfferCrl(crl); }, *m_content);
  }
  m_lastResult = result;
  // A failed reading flags nothing: what it read before failing is not to be imported.
  if (result != 0) return result;
  m_pkcs12 = m_content->isPkcs12;
  m_keyPresent = m_content->key != nullptr;
  // Certificates win: a file holding both certificates and revocation lists counts as a
  // certificate file, and m_crlFile stays false.
  if (sk_X509_num(m_content->certs.get()) > 0) {
    m_readSucceeded = true;
  } else if (sk_X509_CRL_num(m_content->crls.get()) > 0) {
    m_readSucceeded = m_crlFile = true;
    // Keeps only the last path element, so "/lists/ca.crl" gives "ca.crl"; a backslash is looked
    // for only when the name has no slash.
    std::size_t cut = m_fileName.rfind('/');
    if (cut == std::string::npos) cut = m_fileName.rfind('\\');
    m_crlFileName = cut == std::string::npos ? m_fileName : m_fileName.substr(cut + 1);
  }
  return 0;
}

// Shows the issuer and the validity dates of one revocation list and asks the user whether to take
// it; only an IDOK answer returns true.
bool VeskImportCertificates::OfferCrl(X509_CRL* crl) {
  std::string text;
  // The issuer's name from its last entry to its first: the most specific part first.
  const X509_NAME* issuer = ::X509_CRL_get_issuer(crl);
  for (int i = ::X509_NAME_entry_count(issuer) - 1; i >= 0; --i) {
    const ASN1_STRING* value = ::X509_NAME_ENTRY_get_data(::X509_NAME_get_entry(issuer, i));
    text.append(reinterpret_cast<const char*>(::ASN1_STRING_get0_data(value)),
                static_cast<std::size_t>(::ASN1_STRING_length(value)));
    text += "\r\n";
  }
  VeskDate lastUpdate(::X509_CRL_get0_lastUpdate(crl));
  VeskDate nextUpdate(::X509_CRL_get0_nextUpdate(crl));
  text += Text(kValid) + ": \r\n\t" + Text(kFrom) + ": " + lastUpdate.getDateTime(m_dateFormat) + "(GMT)\r\n\t" +
          Text(kTo) + ": " + nextUpdate.getDateTime(m_dateFormat) + "(GMT)\r\n";
  return m_msgs->StrMessage(text.c_str(), kOfferCrl, kCaption, true) == IDOK;
}

// The pointers handed out here stay owned by m_content and are valid only until the next ReadFile
// or ClearResults replaces it.
STACK_OF(X509)* VeskImportCertificates::GetCertificates() const { return m_content->certs.get(); }

EVP_PKEY* VeskImportCertificates::GetKey() const { return m_content->key.get(); }

// Hands the key to the caller, who then owns it; afterwards GetKey returns null, while
// m_keyPresent keeps its value.
EVP_PKEY* VeskImportCertificates::TakeKey() { return m_content->key.release(); }

unsigned long VeskImportCertificates::GetKeyNameNumber() const { return m_content->keyName; }

STACK_OF(X509_CRL)* VeskImportCertificates::GetCrls() const { return m_content->crls.get(); }
