// SPDX-License-Identifier: Apache-2.0
// The certificate administration dialog: the four certificate lists, purposes, viewing, removal, import and export.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/export.h"
#include "platform/window/tnotify.h"
#include "quenor/base/veskdate.h"
#include "quenor/ui/veskdialog.h"

class TButton;
class TComboBox;
class TFont;
class TNoteTab;
class TStatic;
class VeskHelp;
class VeskImageList;
class VeskImportCertificates;
class VeskListWindow;
class VeskMsgs;
class VeskUseSecurity;
class VeskX509Certificate;
class VeskX509Util;

// Shows the personal, other, intermediate-authority and trusted-authority lists of
// the certificate database on four tabs, filtered by a purpose; opens the viewer on
// a certificate, removes one (with its private key for a personal one), imports
// certificate and revocation-list files and exports a certificate. Every failure is
// told to the user in a message box owned by this dialog; none closes it. The lists
// are read from the database at set-up and again after every change.
class PALISAR_EXPORT RoraRedaVuzinDlg : public VeskDialog {
 public:
  static constexpr int kTemplate = 22450;
  static constexpr int kPurposeCombo = 22451;
  static constexpr int kTabControl = 22452;
  static constexpr int kImportButton = 22453;
  static constexpr int kExportButton = 22454;
  static constexpr int kRemoveButton = 22455;
  static constexpr int kShowButton = 22456;
  static constexpr int kCloseButton = 22457;
  static constexpr int kPurposesLabel = 22458;
  // The list views of the four tabs, in tab order.
  static constexpr int kPersonalList = 22463;
  static constexpr int kOtherList = 22464;
  static constexpr int kIntermediateList = 22465;
  static constexpr int kTrustedList = 22466;
  // The icon of every row.
  static constexpr int kCertificateIcon = 22467;

  // Tabs (and lists) in order.
  static constexpr int kPersonalTab = 0;
  static constexpr int kOtherTab = 1;
  static constexpr int kIntermediateTab = 2;
  static constexpr int kTrustedTab = 3;
  static constexpr int kTabCount = 4;

  // Purposes of the filter (the combo items' data).
  static constexpr int kAllPurposes = 1;
  static constexpr int kClientPurpose = 2;
  static constexpr int kServerPurpose = 3;
  static constexpr int kMailPurpose = 4;
  static constexpr int kAdvancedPurposes = 5;

  // Throws VeskSecurityException without an initialised security context; neither
  // parent nor security is owned. caption (may be null) replaces the template's
  // title; a position of (0,0) centres the dialog.
  RoraRedaVuzinDlg(TWindow* parent, VeskUseSecurity* security, VeskDate::DateFormat dateFormat,
                   const char* caption = nullptr, TPoint position = TPoint(0, 0), TResId templateId = kTemplate);
  // Frees the lists with their certificates, the help object, image list and font.
  ~RoraRedaVuzinDlg() override;
  RoraRedaVuzinDlg(const RoraRedaVuzinDlg&) = delete;
  RoraRedaVuzinDlg& operator=(const RoraRedaVuzinDlg&) = delete;

  const char* GetClassNameA() const override { return "RoraRedaVuzinDlg"; }

  void SetupWindow() override;
  void CmOk() override;
  void CmHelp();
  // Every command; always handled.
  void EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  void TabSelChange(TNotify& info);

  // Item state changes, double clicks and column clicks of the four list views.
  void EvPersonalItem(TLwNotify& info);
  void EvOtherItem(TLwNotify& info);
  void EvIntermedCaItem(TLwNotify& info);
  void EvTrustedCaItem(TLwNotify& info);
  void EvPersonalItemDBLCLK(TNotify& info);
  void EvOtherItemDBLCLK(TNotify& info);
  void EvIntermedCaItemDBLCLK(TNotify& info);
  void EvTrustedCaItemDBLCLK(TNotify& info);
  void EvPersonalColumnClick(TLwNotify& info);
  void EvOtherColumnClick(TLwNotify& info);
  void EvIntermedCaColumnClick(TLwNotify& info);
  void EvTrustedCaColumnClick(TLwNotify& info);

  // Reads the four lists from the database; a list that cannot be read is empty.
  void LoadAllCertificatesStacks();
  // The all-authorities list: the trusted list followed by the intermediate list.
  void LoadCACertificatesStack();
  // Refills the four list views with the certificates passing the current purpose.
  void LoadCertListWindows();
  void LoadCertListWind(VeskListWindow* view, STACK_OF(X509)* list);
  // Whether cert passes purpose (kAllPurposes .. kAdvancedPurposes).
  bool VerifyCertPurpose(VeskX509Certificate* cert, int purpose);
  // The purposes of cert's extended key usage, one per line, or "<All>" without one.
  std::string GetCertificatePurpose(VeskX509Certificate* cert);
  // Shows the purposes of certificate index of list (below 0: none) and enables or
  // disables Show, Export and Remove accordingly.
  void SetSelCertPurpose(STACK_OF(X509)* list, int index);
  // Opens the certificate viewer, modally, on certificate index of list.
  void ShowCertificate(STACK_OF(X509)* list, int index);

  // Runs the import dialog, sorts what it read into the lists, stores them and
  // reports. False when nothing was read or the personal certificate was stored
  // already.
  bool ImportCertificate();
  // Appends the certificates of list from position first to their destination lists
  // (first is 1 for a PKCS#12 file whose first certificate went to the personal
  // list), adding to the counters; answers the number appended. The lists are not
  // saved here.
  int StoreCertificates(STACK_OF(X509)* list, int& trustedCount, int& intermediateCount, int& otherCount,
                        int first);
  // Exports the certificate selected on tab; true when a file was written.
  bool ExportCertificate(int tab);
  // Removes the certificate selected on tab after the user confirmed; true when the
  // list was saved without it.
  bool RemoveCertificate(int tab);

  // The revocation-list database file: Load empties *stack (which must exist) and
  // appends each list of the file; Save writes every list of *stack, replacing the
  // file only when all were written. 0 or an error code (VeskX509Util's codes).
  unsigned long LoadCRLStack(STACK_OF(X509_CRL)** stack);
  unsigned long SaveCRLStack(STACK_OF(X509_CRL)** stack);

  // --- State, for the export and for observers ---
  // The certificates of tab's list (never null after construction; owned here).
  STACK_OF(X509)* GetCertificates(int tab) const;
  // The trusted followed by the intermediate authorities (owned here).
  STACK_OF(X509)* GetAllCAs() const;
  // The index in tab's list of the certificate selected on that tab, or -1.
  int GetSelectedIndex(int tab) const;
  // The selected tab (0 before set-up).
  int GetCurrentTab() const;
  int GetPurpose() const { return m_purpose; }
  VeskDate::DateFormat GetDateFormat() const { return m_dateFormat; }
  VeskUseSecurity* GetSecurity() const { return m_security; }

 private:
  struct Lists;

  void ItemChanged(int tab, TLwNotify& info);
  void ItemDoubleClicked(int tab);
  void ColumnClicked(int tab, TLwNotify& info);
  void EnableActions(bool enable);
  void ChooseTab(int tab);
  void RedoTabChange();
  // The personal certificate of a PKCS#12 file, the authorities with it and its key.
  // Empty when the import goes on to save the lists, else the import's answer.
  std::optional<bool> ImportPkcs12(VeskImportCertificates& dialog, int& personalCount, int& trustedCount,
                                   int& intermediateCount, int& otherCount);
  bool ImportCrls(VeskImportCertificates& dialog);
  bool RemovePrivateKey(X509* cert);
  std::string Text(int id) const;

  std::unique_ptr<Lists> m_lists;
  VeskDate::DateFormat m_dateFormat;
  VeskUseSecurity* m_security;
  std::unique_ptr<VeskX509Util> m_util;
  std::unique_ptr<VeskMsgs> m_msgs;
  std::unique_ptr<VeskHelp> m_help;
  TNoteTab* m_tabs = nullptr;
  TComboBox* m_purposeCombo = nullptr;
  int m_purpose = kAllPurposes;
  TStatic* m_purposesLabel = nullptr;
  TButton* m_showButton = nullptr;
  TButton* m_exportButton = nullptr;
  TButton* m_removeButton = nullptr;
  VeskListWindow* m_views[kTabCount] = {};
  int m_selected[kTabCount] = {-1, -1, -1, -1};
  std::unique_ptr<VeskImageList> m_images;
  std::unique_ptr<TFont> m_listFont;
};
