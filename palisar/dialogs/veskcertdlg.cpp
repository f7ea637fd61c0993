// SPDX-License-Identifier: Apache-2.0
// The certificate viewer: construction, set-up, the General text, the path tree and the commands.
#include "palisar/dialogs/veskcertdlg.h"

#include <cstdio>
#include <string>

#include "palisar/dialogs/veskcertdlg_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/resources/palisarmodule.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/window/tcontrol.h"
#include "platform/window/ttreewindow.h"
#include "quenor/ui/veskhelp.h"

using palisar::detail::CatalogueText;

namespace {

// Shows one certificate in a three-tab dialog. The General tab lists an SSL connection's cipher,
// then the subject, issuer and validity. The Details tab is built by the detail functions from an
// entry table, and the Path tab shows the verified chain as a tree. The constructor picks the
// certificate (a fresh copy of the connection's peer certificate, or the caller's certificate
// verified again) and creates the controls. SetupWindow fills all three pages at once; a tab
// change only shows and hides controls. Selecting a path node other than the certificate itself
// enables a button that runs a nested viewer of that member.
constexpr int kGeneralTab = 22376;
constexpr int kDetailsTab = 22377;
constexpr int kPathTab = 22378;
// The Path tab's position, which is also its row in ShowPage's table of controls.
constexpr int kPathPage = 2;
constexpr int kNestedOffset = 10;  // pixels right of and below the opening viewer

// Catalogue ids of the General text.
enum : int {
  kCipherTitle = 22301,
  kCipherMethod = 22302,
  kCipherBits = 22303,
  kCipherVersion = 22304,
  kIssuedTo = 22305,
  kIssuedBy = 22306,
  kValid = 22307,
  kFrom = 22308,
  kTo = 22309,
  kNoCertificate = 22311,
  kNoSubject = 22312,
  kNoIssuer = 22313,
};

// The indent before each name; WrappedName measures it so a wrapped second line lines up with the
// first.
const std::string kIndent(12, ' ');
const std::string kEight(8, ' ');

}  // namespace

VeskCertificateDlg::VeskCertificateDlg(TWindow* parent, VeskUseSecurity* security, VeskDate::DateFormat dateFormat,
                                       const char* caption, VeskSSLComm* ssl, VeskX509Certificate* certificate,
                                       TPoint position, TResId resId)
    : VeskDialog(parent, std::move(resId), GetPalisarModule(), position == TPoint(0, 0), position),
      m_security(security),
      m_ssl(ssl),
      m_certificate(certificate),
      m_dateFormat(dateFormat),
      m_courierFont("COURIER NEW", 15, 7, 0, 0, TFont::FW_NORMAL),
      m_boldFont("Arial", 14, 6, 0, 0, TFont::FW_BOLD) {
  // The constructor throws before AddCall, so a dialog whose library is not ready is never
  // registered with security.
  if (!security || !security->LibrariesInited()) throw VeskSecurityException();
  security->AddCall(this);
  if (caption) SetCaption(caption);
  if (m_ssl) {
    // The server's certificate as the connection holds it (null when it has none:
    // the General page then says so), verified afresh without revocation lists.
    m_ownedCertificate = std::make_unique<VeskX509Certificate>(parent, m_ssl->GetPeerCertificate(), security, nullptr,
                                                               true, false, false);
    // From here m_certificate points to the owned copy, which lives exactly as long as the dialog.
    m_certificate = m_ownedCertificate.get();
  } else if (m_certificate) {
    // The verification is made again so that the path exists; a verdict the caller
    // put on the certificate (a handshake's, say) is what the user is shown.
    const int given = m_certificate->status;
    // The status is read before SetupCertificate overwrites it. It is put back only when it was
    // something other than not-verified.
    m_certificate->SetupCertificate(true, false);
    if (given != VeskX509Certificate::kStatusNotVerified) m_certificate->status = given;
  }
  // The controls are created with the dialog as parent. The two notify responses route tab changes
  // and tree selection changes to their handlers.
  m_tabs = new TNoteTab(this, kTabs);
  m_generalText = new TEdit(this, kGeneralText);
  m_detailsList = new TListBox(this, kDetailsList);
  m_detailsValue = new TEdit(this, kDetailsValue);
  m_pathTree = new TTreeWindow(this, kPathTree);
  m_statusText = new TEdit(this, kStatusText);
  m_showButton = new TButton(this, kShowCertificate);
  SetNotifyResponse(kTabs, TCN_SELCHANGE, [this](TNotify& info) { TabSelChange(info); });
  SetNotifyResponse(kPathTree, TVN_SELCHANGED,
                    [this](TNotify& info) { EvCertTreePath(static_cast<TTwNotify&>(info)); });
}

VeskCertificateDlg::~VeskCertificateDlg() = default;

// Both the wrapper object and its underlying X509 data must exist for the pages to be filled.
bool VeskCertificateDlg::HasCertificate() const { return m_certificate && m_certificate->getX509(); }

std::vector<int> VeskCertificateDlg::GetDetailIds() const {
  std::vector<int> ids;
  // Empty until SetupWindow has built the table, and it stays empty when there is no certificate.
  for (int i = 0; m_entries && i < m_entries->Count(); ++i) ids.push_back(m_entries->ResId(i));
  return ids;
}

void VeskCertificateDlg::SetupWindow() {
  VeskDialog::SetupWindow();
  // Every page is cleared first, so SetupWindow builds the same state each time it runs.
  m_tabs->DeleteAll();
  for (int id : {kGeneralTab, kDetailsTab, kPathTab}) m_tabs->Add(CatalogueText(id).c_str());
  m_tabs->SetSel(0);
  m_generalText->SetWindowFont(m_boldFont);
  m_detailsList->ClearList();
  m_pathTree->DeleteAllItems();
  if (!HasCertificate()) {
    // Without a certificate, only the General message is set and m_entries stays null.
    // ShowDetailValue and the detail ids then have nothing to read.
    m_generalText->SetText((std::string(10, ' ') + CatalogueText(kNoCertificate) + "...\n").c_str());
    ShowPage(0);
    return;
  }
  m_generalText->SetText(GeneralText().c_str());

  // The capacity is one entry per extension plus the fixed fields. FillDetailList still reports
  // and stops if the catalogue gives more.
  m_entries = std::make_unique<palisar::detail::DetailEntries>(m_certificate->getNumExtensions() +
                                                               palisar::detail::DetailEntries::kFixedCount);
  palisar::detail::FillDetailList(*m_detailsList, *m_certificate, *m_entries, this);
  m_detailsList->SetSelIndex(0);

  m_statusText->SetWindowFont(m_boldFont);
  FillPathTree();
  m_statusText->SetText(("    " + CatalogueText(m_certificate->getCertStatusStringResId())).c_str());

  // This runs after selecting row 0, so the first entry's value is already shown when the Details
  // tab is opened. ShowPage then uses the tab set to 0 above.
  ShowDetailValue();
  ShowPage(m_tabs->GetSel());
}

std::string VeskCertificateDlg::GeneralText() {
  std::string out = "\r\n" + kEight;
  // The cipher block appears only for a viewer opened on a connection. The 160-byte line buffer is
  // filled by snprintf, which cuts an over-long cipher name.
  if (m_ssl) {
    char line[160];
    const std::string nine(9, ' ');
    out += CatalogueText(kCipherTitle) + ": \r\n\r\n";
    std::snprintf(line, sizeof line, ":\t\t%s \r\n", m_ssl->GetSSLCipher());
    out += nine + CatalogueText(kCipherMethod) + line;
    std::snprintf(line, sizeof line, ":\t%d bits \r\n", m_ssl->GetSSLCipherBits());
    out += nine + CatalogueText(kCipherBits) + line;
    std::snprintf(line, sizeof line, ":\t\t%s \r\n", m_ssl->GetSSLCipherVersion());
    out += nine + CatalogueText(kCipherVersion) + line + "\r\n" + kEight;
  }
  out += CatalogueText(kIssuedTo) + ": \r\n\r\n" + kIndent;
  const std::string subject = m_certificate->getSubjectCN();
  // An empty common name is replaced by the catalogue's "no subject" text rather than wrapped.
  out += subject.empty() ? kEight + CatalogueText(kNoSubject) + "...\n" : WrappedName(subject);

  out += "\r\n\r\n" + kEight + CatalogueText(kIssuedBy) + ": \r\n\r\n" + kIndent;
  const std::string issuer = m_certificate->getIssuerCN();
  out += issuer.empty() ? kEight + CatalogueText(kNoIssuer) + "...\n" : WrappedName(issuer);

  const std::string margin(15, ' ');
  VeskDate* from = m_certificate->getNotBefore();
  VeskDate* to = m_certificate->getNotAfter();
  out += "\r\n\r\n" + kEight + CatalogueText(kValid) + ": \r\n\r\n";
  // A missing date leaves an empty value after the label.
  out += margin + CatalogueText(kFrom) + "\t:  " + (from ? from->getDate(m_dateFormat) : std::string()) + " ";
  out += "\r\n" + margin + CatalogueText(kTo) + "\t:  " + (to ? to->getDate(m_dateFormat) : std::string()) + " ";
  return out;
}

// Measured as the text is drawn: in the General edit's context, in the bold font.
std::string VeskCertificateDlg::WrappedName(const std::string& name) {
  TClientDC dc(m_generalText->GetHandle());
  dc.SelectObject(m_boldFont);
  TTextMetrics metrics;
  dc.GetTextMetrics(metrics);
  // Space for the name is the edit's client width minus the indent's width, plus one. The name's
  // full drawn width and the font's average character width let WrapName decide whether and where
  // to break.
  const int available = m_generalText->GetClientRect().Width() - dc.GetTextExtent(kIndent).cx + 1;
  return palisar::detail::WrapName(name, available, dc.GetTextExtent(name).cx, metrics.tmAveCharWidth, kIndent);
}

// The root authority on top, each certificate below the one that issued it, the
// certificate itself at the bottom and selected. Each node keeps its place in the path.
void VeskCertificateDlg::FillPathTree() {
  VeskX509Certificates* path = m_certificate->getCertPathChain();
  // Each node stores its index in the chain. With n = 3 the nodes for 2, 1 and 0 are nested in
  // turn, and the last one, index 0, is selected. Without a chain, a single node for the
  // certificate is added with data 0.
  const int n = path ? path->getNumCertificates() : 0;
  TTreeNode node = m_pathTree->GetRoot();
  if (n <= 0) {
    node = node.AddChild(m_certificate->getSubjectCN().c_str(), 0);
    node.ExpandItem();
  }
  for (int i = n - 1; i >= 0; --i) {
    VeskX509Certificate* member = path->getCertificate(i);
    node = node.AddChild(member ? member->getSubjectCN().c_str() : "", i);
    node.ExpandItem();
  }
  node.SelectItem();
}

void VeskCertificateDlg::ShowDetailValue() {
  // The shown entry is remembered so that a cancelled list selection can be put back.
  const int entry = m_detailsList->GetSelIndex();
  if (!m_entries || entry < 0 || entry >= m_entries->Count()) return;
  m_currentEntry = entry;
  m_detailsValue->Clear();
  const palisar::detail::DetailValue value = palisar::detail::DetailValueText(
      *m_certificate, m_entries->ResId(entry), m_entries->ExtensionIndex(entry), m_dateFormat);
  // The font follows the value: byte dumps ask for the fixed-pitch font, and everything else uses
  // bold.
  m_detailsValue->SetWindowFont(value.fixedPitch ? m_courierFont : m_boldFont);
  m_detailsValue->SetText(value.text.c_str());
}

void VeskCertificateDlg::ShowPage(int page) {
  // Rows are padded with zeros, which are skipped. Only the chosen page's controls are shown and
  // enabled, so hidden controls cannot take input.
  static constexpr int kPages[3][5] = {
      {kGeneralGroup, kGeneralText},
      {kDetailsGroup, kDetailsList, kDetailsValue},
      {kPathGroup, kPathTree, kShowCertificate, kStatusGroup, kStatusText},
  };
  for (int p = 0; p < 3; ++p) {
    for (int id : kPages[p]) {
      TControl* control = id ? GetControl(id) : nullptr;
      if (!control) continue;
      control->ShowWindow(p == page ? SW_SHOW : SW_HIDE);
      control->EnableWindow(p == page);
    }
  }
  // The Show button state is refreshed here because the tree selection may have changed while the
  // page was hidden.
  if (page == kPathPage) {
    m_pathTree->SetFocus();
    RefreshShowButton();
  }
}

void VeskCertificateDlg::RefreshShowButton() {
  const TTreeNode selected = m_pathTree->GetSelection();
  // Data 0 marks the certificate itself, or the single node added without a chain, so the button
  // is disabled for it.
  m_showButton->EnableWindow(selected.IsValid() && selected.GetItemData() != 0);
}

void VeskCertificateDlg::TabSelChange(TNotify&) { ShowPage(m_tabs->GetSel()); }

// The same rule as RefreshShowButton, read from the notification's new item instead of the tree.
void VeskCertificateDlg::EvCertTreePath(TTwNotify& info) { m_showButton->EnableWindow(info.itemNew.lParam != 0); }

// The nested viewer verifies the path certificate on its own, so it shows that
// certificate's verdict (not the one of the certificate this viewer shows).
void VeskCertificateDlg::ShowPathCertificate() {
  const TTreeNode selected = m_pathTree->GetSelection();
  VeskX509Certificates* path = HasCertificate() ? m_certificate->getCertPathChain() : nullptr;
  if (!selected.IsValid() || !path) return;
  // The node's stored index picks the member from the same chain FillPathTree read.
  VeskX509Certificate* member = path->getCertificate(static_cast<int>(selected.GetItemData()));
  if (!member) return;
  const TRect here = GetWindowRect();
  // A null connection sends the nested viewer down its certificate branch. It keeps this viewer's
  // caption, security and date format, is placed 10 pixels right of and below this one, and runs
  // with Execute before this method returns.
  VeskCertificateDlg nested(GetParentO(), m_security, m_dateFormat, GetCaption().c_str(), nullptr, member,
                            TPoint(here.left + kNestedOffset, here.top + kNestedOffset), kTemplate);
  nested.Execute();
}

void VeskCertificateDlg::EvCommand(UINT id, HWND, UINT notifyCode) {
  switch (id) {
    case kDetailsList:
      if (notifyCode == LBN_SELCHANGE) ShowDetailValue();
      // A cancelled selection is replaced by the entry whose value is on show, keeping list and
      // value in step.
      if (notifyCode == LBN_SELCANCEL) m_detailsList->SetSelIndex(m_currentEntry);
      break;
    case kShowCertificate:
      if (notifyCode == BN_CLICKED) ShowPathCertificate();
      break;
    case IDOK:
      if (notifyCode == BN_CLICKED) CmOk();
      break;
    case IDCANCEL:
      if (notifyCode == BN_CLICKED) CmCancel();
      break;
    case kHelp:
      if (notifyCode == BN_CLICKED) CmHelp();
      break;
    default:
      break;  // the edits' change notices and anything else: nothing to do
  }
}

void VeskCertificateDlg::CmOk() { VeskDialog::CmOk(); }

void VeskCertificateDlg::CmHelp() { ShowDialogHelp(*this, m_help, kHelpContext); }

namespace palisar::detail {

std::string WrapName(const std::string& name, int available, int nameWidth, int averageWidth,
                     const std::string& indent) {
  // A name that fits is returned as it is. Otherwise p is the number of average characters that
  // fit, less 10, clamped at 0.
  if (nameWidth <= available) return name;
  int p = (averageWidth > 0 ? available / averageWidth : 0) - 10;
  if (p < 0) p = 0;
  const auto at = static_cast<std::size_t>(p);
  // The first blank at or after p is preferred, then the last blank before p. For example, with
  // 300 pixels, an average width of 6 and a blank at 43, p is 40 and the cut falls at 43.
  std::size_t cut = name.find(' ', at);
  if (cut == std::string::npos && at > 0) cut = name.rfind(' ', at - 1);
  if (cut == std::string::npos) {
    // No blank at all: the name is cut where the blank was looked for, so that it
    // still keeps to the box.
    if (at == 0 || at >= name.size()) return name;
    cut = at;
  }
  // The blank at the cut starts the second line, after the CRLF and the indent.
  return name.substr(0, cut) + "\r\n" + indent + name.substr(cut);
}

}  // namespace palisar::detail
