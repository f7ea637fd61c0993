// SPDX-License-Identifier: Apache-2.0
// The certificate selection dialog: set-up, the list of offered certificates and its commands.
#include "palisar/dialogs/veskx509select.h"

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/veskcertdlg.h"
#include "palisar/dialogs/veskimportcert.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/window/tcontrol.h"

namespace crypto = palisar::crypto;

namespace {

constexpr int kTitleSize = 128;
constexpr int kInternalErrorText = 22557;
constexpr int kAdminCaption = 22521;

// The text a certificate is listed by: its subject's common name, else its
// organisation, else its organisational unit ("" when it has none of them).
std::string ListEntry(X509* cert) {
  char text[VeskX509Select::kMaxEntryLength + 1];
  const X509_NAME* subject = cert ? ::X509_get_subject_name(cert) : nullptr;
  if (!subject) return {};
  for (const int nid : {NID_commonName, NID_organizationName, NID_organizationalUnitName}) {
    text[0] = '\0';
    // Copies at most size - 1 bytes and terminates; -1 (nothing copied) when absent.
    if (::X509_NAME_get_text_by_NID(subject, nid, text, sizeof text) > 0 && text[0] != '\0') return text;
  }
  return {};
}

}  // namespace

VeskX509Select::VeskX509Select(TWindow* parent, VeskUseSecurity* security, VeskDate::DateFormat dateFormat,
                               STACK_OF(X509)* offered, STACK_OF(X509)* authorities, const char* caption)
    : VeskDialog(parent, kTemplate, nullptr, true),
      m_dateFormat(dateFormat),
      m_security(security),
      m_offered(offered),
      m_authorities(authorities),
      m_msgs(std::make_unique<VeskMsgs>(parent)),
      m_list(new TListBox(this, kListId)),
      m_showButton(new TButton(this, kShowId)),
      m_a3Button(new TButton(this, kA3Id)),
      m_caption(caption ? caption : ""),
      m_hasCaption(caption != nullptr) {
  if (!security || !security->LibrariesInited()) throw VeskSecurityException();
  security->AddCall(this);
  SetCommandResponse(kListId, LBN_DBLCLK, [this] { EvLBNDblClk(); });
  SetCommandResponse(kListId, LBN_SELCHANGE, [this] { EvLBNSelChange(); });
  SetCommandResponse(kListId, LBN_SELCANCEL, [this] { EvLBNSelCancel(); });
  SetCommandResponse(kShowId, BN_CLICKED, [this] { ShowCertificate(); });
  SetCommandResponse(kA3Id, BN_CLICKED, [this] { EvRetrieveA3Certificate(); });
}

// The list box and the buttons are child windows: the window model deletes them.
VeskX509Select::~VeskX509Select() = default;

int VeskX509Select::ExecuteSel() { return Execute() == IDOK ? m_chosen : -1; }

void VeskX509Select::SetupWindow() {
  VeskDialog::SetupWindow();
  char text[kTitleSize];
  m_msgs->LoadStringA(kTitleTextId, text, sizeof text);
  std::string title = m_hasCaption ? m_caption + " - " + text : std::string(text);
  SetCaption(title.c_str());
  FillList();
  m_a3Button->EnableWindow(true);
}

void VeskX509Select::FillList() {
  m_list->ClearList();
  if (ShowCertList()) {
    m_list->SetSelIndex(0);
    m_chosen = 0;
    m_selectable = true;
    m_showButton->EnableWindow(true);
  } else {
    m_selectable = false;
    m_showButton->EnableWindow(false);
  }
  // The model has no redrawing to suspend; one repaint shows the new list.
  m_list->Invalidate();
}

bool VeskX509Select::ShowCertList() {
  const int count = m_offered ? sk_X509_num(m_offered) : 0;
  if (count <= 0) return false;
  for (int i = 0; i < count; ++i) m_list->AddString(ListEntry(sk_X509_value(m_offered, i)).c_str());
  return true;
}

void VeskX509Select::CmOk() {
  if (!m_selectable) {
    m_chosen = -1;
    return;
  }
  m_chosen = m_list->GetSelIndex();
  VeskDialog::CmOk();
}

void VeskX509Select::EvLBNDblClk() { CmOk(); }

void VeskX509Select::EvLBNSelChange() { m_showButton->EnableWindow(true); }

void VeskX509Select::EvLBNSelCancel() { m_showButton->EnableWindow(false); }

void VeskX509Select::ShowCertificate() {
  const int index = m_list->GetSelIndex();
  if (!m_offered || index < 0 || index >= sk_X509_num(m_offered)) return;
  // Verified against the authority list the dialog was given (or the A3 file's), without revocation lists.
  VeskX509Certificate certificate(this, sk_X509_value(m_offered, index), m_security, m_authorities, true, false,
                                  false);
  VeskCertificateDlg viewer(this, m_security, m_dateFormat, nullptr, nullptr, &certificate, TPoint(0, 0),
                            VeskCertificateDlg::kTemplate);
  viewer.Execute();
}

void VeskX509Select::EvRetrieveA3Certificate() {
  RetrieveA3Certificate(nullptr, nullptr);
  FillList();
}

int VeskX509Select::RetrieveA3Certificate(char* fileName, char* password) {
  VeskImportCertificates import(this, m_security, m_dateFormat, VeskImportCertificates::kA3Template, nullptr,
                                TPoint(0, 0));
  m_a3Error = 0;
  if (fileName && password) {
    import.SetFile(fileName);
    import.SetPassword(password);
    // Only PKCS#12 files hold an A3 certificate; anything else is no file to read, quietly.
    if (!import.IsExtensionAccepted()) {
      m_a3Error = crypto::kBadX509FileType;
      m_a3Count = 0;
      return 0;
    }
    m_a3Error = import.ReadFile();
  } else if (import.Execute() != IDOK) {
    m_a3Count = 0;
    return 0;
  }
  if (!import.IsReadSucceeded() || !import.IsPkcs12()) {
    if (m_a3Error == 0) m_a3Error = crypto::kBadX509FileType;
    m_a3Count = 0;
    return 0;
  }
  STACK_OF(X509)* read = import.GetCertificates();
  const int count = sk_X509_num(read);
  if (count > 1) {
    crypto::X509StackPtr authorities(sk_X509_new_null());
    for (int i = 1; authorities && i < count; ++i) {
      crypto::X509Ptr copy(::X509_dup(sk_X509_value(read, i)));
      if (copy && sk_X509_push(authorities.get(), copy.get()) > 0) copy.release();  // the list holds it now
    }
    m_ownedAuthorities = std::move(authorities);
    m_authorities = m_ownedAuthorities.get();
  }
  crypto::X509StackPtr offered(sk_X509_new_null());
  crypto::X509Ptr first(count > 0 ? ::X509_dup(sk_X509_value(read, 0)) : nullptr);
  if (offered && first && sk_X509_push(offered.get(), first.get()) > 0) {
    first.release();  // the list holds it now
  } else {
    m_msgs->StrMessage("GetA3Certificate - 01", kInternalErrorText, kAdminCaption, false);
  }
  OwnOffered(std::move(offered));
  m_a3 = true;
  if (import.HasKey()) m_a3Key.reset(import.TakeKey());
  m_a3Count = count;
  return count;
}

void VeskX509Select::OwnOffered(crypto::X509StackPtr list) {
  m_ownedOffered = std::move(list);
  m_offered = m_ownedOffered.get();
}
