// SPDX-License-Identifier: Apache-2.0
// The certificate viewer: general data, every field and extension, and the verified path of one certificate.
#pragma once

#include <memory>
#include <vector>

#include "palisar/export.h"
#include "platform/window/tdc.h"
#include "quenor/base/veskdate.h"
#include "quenor/ui/veskdialog.h"

class TButton;
class TEdit;
class TListBox;
class TNoteTab;
class TTreeWindow;
class VeskHelp;
class VeskSSLComm;
class VeskUseSecurity;
class VeskX509Certificate;

namespace palisar::detail {
class DetailEntries;
}

// Shows one certificate on three tabs: General (to whom, by whom, how long, and the
// cipher of a live connection), Details (one list entry per field and extension,
// the selected entry's value below) and Certification Path (the verified path as a
// tree, the verdict, and a button that opens another viewer on a path certificate).
// The caller executes it modally and destroys it.
class PALISAR_EXPORT VeskCertificateDlg final : public VeskDialog {
 public:
  static constexpr unsigned kTemplate = 22251;
  static constexpr unsigned long kHelpContext = 1080;

  // Control ids of the template.
  static constexpr int kTabs = 22252;
  static constexpr int kGeneralGroup = 22254;
  static constexpr int kGeneralText = 22255;
  static constexpr int kDetailsGroup = 22256;
  static constexpr int kDetailsList = 22257;
  static constexpr int kDetailsValue = 22258;
  static constexpr int kPathGroup = 22259;
  static constexpr int kPathTree = 22260;
  static constexpr int kStatusText = 22261;
  static constexpr int kStatusGroup = 22262;
  static constexpr int kShowCertificate = 22263;
  static constexpr int kHelp = 9;

  // parent, security and certificate are borrowed. caption null keeps the template's
  // title. With ssl (borrowed) the viewer shows the connection's server certificate,
  // built and owned here; otherwise certificate (may be null: the General page then
  // says so). The certificate's verification is set up anew (stored authorities, no
  // revocation lists) for its path; the verdict shown is the one the caller put on
  // the certificate, or this fresh one when it carries none (status 52). position
  // (0,0) centres the dialog. Throws VeskSecurityException without an initialised
  // security context.
  VeskCertificateDlg(TWindow* parent, VeskUseSecurity* security, VeskDate::DateFormat dateFormat,
                     const char* caption, VeskSSLComm* ssl, VeskX509Certificate* certificate,
                     TPoint position = TPoint(0, 0), TResId resId = kTemplate);
  ~VeskCertificateDlg() override;

  const char* GetClassNameA() const override { return "VeskCertificateDlg"; }

  void SetupWindow() override;
  // The tab control's selection changed: shows and enables the selected page only.
  void TabSelChange(TNotify& info);
  // The path tree's selection changed: Show Certificate works for any node but the
  // certificate itself.
  void EvCertTreePath(TTwNotify& info);
  // Every command: the Details list's selection, Show Certificate, OK and Help;
  // the rest (the edits' change notices among them) is taken and ignored.
  void EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  void CmOk() override;
  void CmHelp();

  // The certificate shown (null without one); owned by the viewer when it came from
  // the connection.
  VeskX509Certificate* GetCertificate() const { return m_certificate; }
  // The catalogue id of each Details entry, in list order.
  std::vector<int> GetDetailIds() const;

 private:
  bool HasCertificate() const;
  std::string GeneralText();
  std::string WrappedName(const std::string& name);
  void FillPathTree();
  void ShowDetailValue();
  void ShowPathCertificate();
  void RefreshShowButton();
  void ShowPage(int page);

  VeskUseSecurity* m_security;
  VeskSSLComm* m_ssl;
  VeskX509Certificate* m_certificate;
  std::unique_ptr<VeskX509Certificate> m_ownedCertificate;  // built from the connection
  std::unique_ptr<palisar::detail::DetailEntries> m_entries;
  std::unique_ptr<VeskHelp> m_help;
  VeskDate::DateFormat m_dateFormat;
  TNoteTab* m_tabs;
  TEdit* m_generalText;
  TListBox* m_detailsList;
  TEdit* m_detailsValue;
  TFont m_courierFont;
  TFont m_boldFont;
  TTreeWindow* m_pathTree;
  TEdit* m_statusText;
  TButton* m_showButton;
  int m_currentEntry = 0;
};
