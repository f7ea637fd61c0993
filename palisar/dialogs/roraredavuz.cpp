// SPDX-License-Identifier: Apache-2.0
// The certificate administration dialog: construction, set-up, commands, tabs, selection and viewing.
#include "palisar/dialogs/roraredavuz.h"

#include <string>

#include "palisar/dialogs/roraredavuz_p.h"
#include "palisar/dialogs/veskcertdlg.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/window/tcontrol.h"
#include "platform/window/tdc.h"
#include "platform/window/ttreewindow.h"
#include "quenor/base/veskmsgs.h"
#include "quenor/ui/veskhelp.h"
#include "quenor/ui/vesklistwindow.h"

namespace pd = palisar::detail;

namespace {

// Buffer size for Text and for the purpose loop in SetupWindow.
constexpr int kTextSize = 512;
constexpr int kHelpButton = 9;
constexpr unsigned long kHelpContext = 1090;
// The four tab titles are consecutive catalogue ids, 22563 to 22566, read as kTabTexts + tab.
constexpr int kTabTexts = 22563;      // "Personal", then the other three tabs
constexpr int kColumnTexts = 22530;   // "Issued to", "Issued by", "Validity", "Serial Number"
constexpr int kColumnCount = 4;
constexpr int kNotImported = 22552;
constexpr int kNotExported = 22538;
constexpr int kNotRemoved = 22545;
constexpr int kViewerTitle = 22250;  // "Certificate Data"

// The list's rows: 16 x 14 pictures in 16 colours.
constexpr unsigned kImageColors16 = 0x0004;
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 14;
constexpr int kImageInitial = 15;
constexpr int kImageGrowth = 5;

}  // namespace

RoraRedaVuzinDlg::RoraRedaVuzinDlg(TWindow* parent, VeskUseSecurity* security, VeskDate::DateFormat dateFormat,
                                   const char* caption, TPoint position, TResId templateId)
    : VeskDialog(parent, std::move(templateId), nullptr, position == TPoint(0, 0), position),
      m_lists(std::make_unique<Lists>()),
      m_dateFormat(dateFormat),
      m_security(security) {
  // Thrown before AddCall, so a refused dialog leaves nothing registered with security; m_lists,
  // already built, is freed as the exception unwinds.
  if (!security || !security->LibrariesInited()) throw VeskSecurityException();
  security->AddCall(this);
  // Each list starts empty but not null, which is what lets GetCertificates promise a list for
  // every valid tab.
  for (auto& list : m_lists->certificates) list.reset(sk_X509_new_null());
  m_lists->allCAs.reset(sk_X509_new_null());
  m_util = std::make_unique<VeskX509Util>(this, security);
  m_msgs = std::make_unique<VeskMsgs>(this);
  if (caption) SetCaption(caption);
  // The dialog's own objects for the controls it drives; children, deleted with it.
  m_tabs = new TNoteTab(this, kTabControl);
  m_purposeCombo = new TComboBox(this, kPurposeCombo);
  m_purposesLabel = new TStatic(this, kPurposesLabel);
  m_showButton = new TButton(this, kShowButton);
  m_exportButton = new TButton(this, kExportButton);
  m_removeButton = new TButton(this, kRemoveButton);
  // List ids follow tab order, so tab 2 gets view 22465, the intermediate list.
  for (int tab = 0; tab < kTabCount; ++tab) m_views[tab] = new VeskListWindow(this, kPersonalList + tab);
  m_images = std::make_unique<VeskImageList>(TSize(kImageWidth, kImageHeight), kImageColors16, kImageInitial,
                                             kImageGrowth);
  // The icon resource is named by the decimal text of its id, "22467".
  m_images->Add(TIcon(std::to_string(kCertificateIcon)));
  m_listFont = std::make_unique<TFont>("MS Sans Serif", 15, 7, 0, 0, TFont::FW_NORMAL);

  SetNotifyResponse(kTabControl, TCN_SELCHANGE, [this](TNotify& info) { TabSelChange(info); });
  using ItemHandler = void (RoraRedaVuzinDlg::*)(TLwNotify&);
  using ClickHandler = void (RoraRedaVuzinDlg::*)(TNotify&);
  // These tables are indexed by tab, so their order must match kPersonalTab to kTrustedTab for
  // each view's notifications to reach the right handler.
  constexpr ItemHandler kItem[kTabCount] = {&RoraRedaVuzinDlg::EvPersonalItem, &RoraRedaVuzinDlg::EvOtherItem,
                                            &RoraRedaVuzinDlg::EvIntermedCaItem, &RoraRedaVuzinDlg::EvTrustedCaItem};
  constexpr ClickHandler kDouble[kTabCount] = {
      &RoraRedaVuzinDlg::EvPersonalItemDBLCLK, &RoraRedaVuzinDlg::EvOtherItemDBLCLK,
      &RoraRedaVuzinDlg::EvIntermedCaItemDBLCLK, &RoraRedaVuzinDlg::EvTrustedCaItemDBLCLK};
  constexpr ItemHandler kColumn[kTabCount] = {
      &RoraRedaVuzinDlg::EvPersonalColumnClick, &RoraRedaVuzinDlg::EvOtherColumnClick,
      &RoraRedaVuzinDlg::EvIntermedCaColumnClick, &RoraRedaVuzinDlg::EvTrustedCaColumnClick};
  for (int tab = 0; tab < kTabCount; ++tab) {
    const UINT id = static_cast<UINT>(kPersonalList + tab);
    // List windows send their notifications as list-window records.
    SetNotifyResponse(id, LVN_ITEMCHANGED,
                      [this, f = kItem[tab]](TNotify& info) { (this->*f)(static_cast<TLwNotify&>(info)); });
    SetNotifyResponse(id, NM_DBLCLK, [this, f = kDouble[tab]](TNotify& info) { (this->*f)(info); });
    SetNotifyResponse(id, LVN_COLUMNCLICK,
                      [this, f = kColumn[tab]](TNotify& info) { (this->*f)(static_cast<TLwNotify&>(info)); });
  }
}

RoraRedaVuzinDlg::~RoraRedaVuzinDlg() = default;

// Loads a catalogue text through the dialog's own messages object into a zeroed buffer of
// kTextSize.
std::string RoraRedaVuzinDlg::Text(int id) const {
  char buffer[kTextSize] = {};
  m_msgs->LoadStringA(id, buffer, kTextSize);
  return buffer;
}

// An out-of-range tab answers null; SetSelCertPurpose and ShowCertificate check for it.
STACK_OF(X509)* RoraRedaVuzinDlg::GetCertificates(int tab) const {
  return tab >= 0 && tab < kTabCount ? m_lists->certificates[tab].get() : nullptr;
}

STACK_OF(X509)* RoraRedaVuzinDlg::GetAllCAs() const { return m_lists->allCAs.get(); }

int RoraRedaVuzinDlg::GetSelectedIndex(int tab) const { return tab >= 0 && tab < kTabCount ? m_selected[tab] : -1; }

// No selected tab (GetSel below 0) reads as the personal tab.
int RoraRedaVuzinDlg::GetCurrentTab() const {
  const int tab = m_tabs->GetSel();
  return tab < 0 ? 0 : tab;
}

// Builds tabs, purposes and columns, then reads the lists, fills the views and shows the personal
// tab with nothing selected.
void RoraRedaVuzinDlg::SetupWindow() {
  VeskDialog::SetupWindow();
  // Emptied first so a repeated set-up does not add the four tabs twice.
  m_tabs->DeleteAll();
  for (int tab = 0; tab < kTabCount; ++tab) m_tabs->Add(Text(kTabTexts + tab).c_str());
  m_tabs->SetSel(kPersonalTab);

  // The purposes are the catalogue's texts from "<All>" on, as many as it holds.
  m_purposeCombo->ClearList();
  char text[kTextSize];
  // Stops at the first id with no text. Item data is id minus 22500: 22501 "<All>" gives 1
  // (kAllPurposes), 22502 gives 2 (kClientPurpose), and so on.
  for (int id = 22501; m_msgs->LoadStringA(id, text, kTextSize) > 0; ++id) {
    const int index = m_purposeCombo->AddString(text);
    m_purposeCombo->SetItemData(index, id - 22500);
  }
  // Selecting the first item matches m_purpose, so the combo and the filter agree before any
  // change.
  m_purposeCombo->SetSelIndex(0);
  m_purpose = kAllPurposes;

  // Every view's columns take a quarter of view 0's width, e.g. 400 pixels gives four columns of
  // 100.
  const int width = m_views[0]->GetClientRect().Width() / kColumnCount;
  for (VeskListWindow* view : m_views) {
    for (int column = 0; column < kColumnCount; ++column) {
      const std::string title = Text(kColumnTexts + column);
      view->InsertColumn(column, VeskListWindColumn(const_cast<char*>(title.c_str()), width,
                                                    TListWindColumn::Left, column));
    }
    view->SetImageList(m_images.get(), TImageListSmall);
    view->SetWindowFont(*m_listFont);
  }

  LoadAllCertificatesStacks();
  // Must follow LoadAllCertificatesStacks: the authority list is built from the trusted and
  // intermediate lists just read.
  LoadCACertificatesStack();
  LoadCertListWindows();
  // No row is selected yet, so Show, Export and Remove start disabled.
  EnableActions(false);
  // TabSelChange ignores its argument, so a blank notification serves to show only the current
  // view and blank the purposes label.
  TNotify info;
  TabSelChange(info);
}

void RoraRedaVuzinDlg::CmOk() { VeskDialog::CmOk(); }

void RoraRedaVuzinDlg::CmHelp() { ShowDialogHelp(*this, m_help, kHelpContext); }

void RoraRedaVuzinDlg::EvCommand(UINT id, HWND, UINT notifyCode) {
  // Read once before the switch and used by Export, Remove and Show, which act on the visible
  // tab's selection.
  const int tab = GetCurrentTab();
  switch (id) {
    case kHelpButton:
      if (notifyCode == BN_CLICKED) CmHelp();
      return;
    case kPurposeCombo:
      if (notifyCode == CBN_SELCHANGE) {
        const int index = m_purposeCombo->GetSelIndex();
        // A combo without selection keeps the previous purpose, but the views are still refilled.
        if (index >= 0) m_purpose = static_cast<int>(m_purposeCombo->GetItemData(index));
        LoadCertListWindows();
      }
      return;
    case kImportButton:
      if (notifyCode == BN_CLICKED && !ImportCertificate()) m_msgs->Message(kNotImported, pd::kAdminCaption, false);
      return;
    case kExportButton:
      if (notifyCode == BN_CLICKED && !ExportCertificate(tab)) m_msgs->Message(kNotExported, pd::kAdminCaption, false);
      return;
    case kRemoveButton:
      if (notifyCode == BN_CLICKED && !RemoveCertificate(tab)) m_msgs->Message(kNotRemoved, pd::kAdminCaption, false);
      return;
    case kShowButton:
      // Without a selection the button does nothing, whereas a double click reaches
      // ShowCertificate, which reports an internal error.
      if (notifyCode == BN_CLICKED && m_selected[tab] >= 0) ShowCertificate(GetCertificates(tab), m_selected[tab]);
      return;
    case kCloseButton:
      if (notifyCode == BN_CLICKED) CmOk();
      return;
    default:
      // Enter and Escape arrive here too: the dialog closes only through Close. The
      // caption and text of id 0 are the catalogue's fallback, which marks the box as
      // an internal error for the user to report with the id.
      m_msgs->StrMessage(std::to_string(id).c_str(), 0, 0, false);
      return;
  }
}

// The three buttons all act on the selected certificate, so they are switched together.
void RoraRedaVuzinDlg::EnableActions(bool enable) {
  m_showButton->EnableWindow(enable);
  m_exportButton->EnableWindow(enable);
  m_removeButton->EnableWindow(enable);
}

void RoraRedaVuzinDlg::ChooseTab(int tab) {
  // The tab bar and the list under it change together: a box shown next never sits
  // over one tab's title and another tab's list.
  m_tabs->SetSel(tab);
  RedoTabChange();
}

// Re-runs the tab change with a blank notification, as SetupWindow does.
void RoraRedaVuzinDlg::RedoTabChange() {
  TNotify info;
  TabSelChange(info);
}

// Hidden views are also disabled so they take no input; the label is rebuilt from the new tab's
// own remembered selection, so each tab keeps its choice across switches.
void RoraRedaVuzinDlg::TabSelChange(TNotify&) {
  const int current = GetCurrentTab();
  for (int tab = 0; tab < kTabCount; ++tab) {
    m_views[tab]->ShowWindow(tab == current ? SW_SHOW : SW_HIDE);
    m_views[tab]->EnableWindow(tab == current);
  }
  SetSelCertPurpose(GetCertificates(current), m_selected[current]);
}

// A missing list or an index outside it clears the label to a single space and disables the
// actions.
void RoraRedaVuzinDlg::SetSelCertPurpose(STACK_OF(X509)* list, int index) {
  if (index < 0 || !list || index >= sk_X509_num(list)) {
    EnableActions(false);
    m_purposesLabel->SetText(" ");
    return;
  }
  // Built with its first flag false, where ShowCertificate passes true to have it verified; only
  // the purposes are needed here.
  VeskX509Certificate cert(this, sk_X509_value(list, index), m_security, GetAllCAs(), false, false, false);
  m_purposesLabel->SetText(GetCertificatePurpose(&cert).c_str());
  EnableActions(true);
}

// Each row's lParam holds its index in the tab's list, with -1 for the "Certificate not found"
// row; any nonzero new state counts as a selection.
void RoraRedaVuzinDlg::ItemChanged(int tab, TLwNotify& info) {
  if (info.uNewState != 0) {
    m_selected[tab] = static_cast<int>(info.lParam);
    // The "Certificate not found" row cannot be chosen. Deselecting it reports the
    // change again, with an empty state.
    if (m_selected[tab] == -1) m_views[tab]->SetSel(info.iItem, false);
  } else {
    // A state of zero, including the report that follows deselecting the placeholder row, leaves
    // the tab with no selection.
    m_selected[tab] = -1;
  }
  SetSelCertPurpose(GetCertificates(tab), m_selected[tab]);
}

void RoraRedaVuzinDlg::ItemDoubleClicked(int tab) { ShowCertificate(GetCertificates(tab), m_selected[tab]); }

// The comparator sorts by the clicked column (iSubItem); rows keep their list index in lParam, so
// m_selected stays valid after sorting.
void RoraRedaVuzinDlg::ColumnClicked(int tab, TLwNotify& info) {
  pd::CertificateComparator comparator(GetCertificates(tab), m_security);
  m_views[tab]->SortItems(comparator, info.iSubItem);
}

void RoraRedaVuzinDlg::EvPersonalItem(TLwNotify& info) { ItemChanged(kPersonalTab, info); }
void RoraRedaVuzinDlg::EvOtherItem(TLwNotify& info) { ItemChanged(kOtherTab, info); }
void RoraRedaVuzinDlg::EvIntermedCaItem(TLwNotify& info) { ItemChanged(kIntermediateTab, info); }
void RoraRedaVuzinDlg::EvTrustedCaItem(TLwNotify& info) { ItemChanged(kTrustedTab, info); }
void RoraRedaVuzinDlg::EvPersonalItemDBLCLK(TNotify&) { ItemDoubleClicked(kPersonalTab); }
void RoraRedaVuzinDlg::EvOtherItemDBLCLK(TNotify&) { ItemDoubleClicked(kOtherTab); }
void RoraRedaVuzinDlg::EvIntermedCaItemDBLCLK(TNotify&) { ItemDoubleClicked(kIntermediateTab); }
void RoraRedaVuzinDlg::EvTrustedCaItemDBLCLK(TNotify&) { ItemDoubleClicked(kTrustedTab); }
void RoraRedaVuzinDlg::EvPersonalColumnClick(TLwNotify& info) { ColumnClicked(kPersonalTab, info); }
void RoraRedaVuzinDlg::EvOtherColumnClick(TLwNotify& info) { ColumnClicked(kOtherTab, info); }
void RoraRedaVuzinDlg::EvIntermedCaColumnClick(TLwNotify& info) { ColumnClicked(kIntermediateTab, info); }
void RoraRedaVuzinDlg::EvTrustedCaColumnClick(TLwNotify& info) { ColumnClicked(kTrustedTab, info); }

// Checked again because a double click arrives here even when nothing valid is selected.
void RoraRedaVuzinDlg::ShowCertificate(STACK_OF(X509)* list, int index) {
  if (index < 0 || !list || index >= sk_X509_num(list)) {
    m_msgs->StrMessage("ShowCertificate - 01", pd::kAdminInternalError, pd::kAdminCaption, false);
    return;
  }
  // Verified against the stored authorities, without revocation lists: the viewer shows
  // the verdict and the path.
  VeskX509Certificate cert(this, sk_X509_value(list, index), m_security, GetAllCAs(), true, false, false);
  // Execute runs the viewer modally, so the local cert it points to outlives it.
  VeskCertificateDlg viewer(this, m_security, m_dateFormat, Text(kViewerTitle).c_str(), nullptr, &cert);
  viewer.Execute();
}
