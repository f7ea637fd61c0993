// SPDX-License-Identifier: Apache-2.0
// The choice of a client certificate: a list of offered certificates, the viewer, or an A3 file.
#pragma once

#include <memory>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/crypto/opensslptr.h"
#include "palisar/export.h"
#include "quenor/base/veskdate.h"
#include "quenor/base/veskmsgs.h"
#include "quenor/ui/veskdialog.h"

class TButton;
class TListBox;
class VeskUseSecurity;

// Lets the user pick one of the offered certificates (listed by common name, else
// organisation, else organisational unit), look at any of them in the certificate
// viewer, or take an A3 certificate instead: a personal certificate kept with its
// key in a password-protected PKCS#12 file on removable media.
//
// The offered and authority lists given at construction stay the caller's. An A3
// retrieval replaces the offered list by a list holding a copy of the file's first
// certificate and, when the file holds more, the authority list by copies of the
// others; those lists belong to the dialog and live until it is destroyed.
// The file's private key is kept for the caller to take (TakeA3Key).
class PALISAR_EXPORT VeskX509Select final : public VeskDialog {
 public:
  static constexpr int kTemplate = 22480;
  static constexpr int kListId = 22481;
  static constexpr int kTitleTextId = 22482;
  static constexpr int kShowId = 22484;
  static constexpr int kA3Id = 22485;
  // The longest list entry, in characters.
  static constexpr int kMaxEntryLength = 511;

  // Throws VeskSecurityException without an initialised security context. parent,
  // security and both lists are borrowed (the lists may be null); caption (may be
  // null) is copied.
  VeskX509Select(TWindow* parent, VeskUseSecurity* security, VeskDate::DateFormat dateFormat,
                 STACK_OF(X509)* offered, STACK_OF(X509)* authorities, const char* caption);
  ~VeskX509Select() override;

  const char* GetClassNameA() const override { return "VeskX509Select"; }

  // Runs the dialog modally: the chosen index in the offered list when it was closed
  // with OK, else -1.
  int ExecuteSel();

  // Reads an A3 file: with both fileName and password, at once and without showing
  // anything (a file other than .pfx or .p12, or any failure, answers 0); with
  // either missing, through the A3 form of the import dialog. Answers the number of
  // certificates in the file (0 when none was read). A file read replaces the
  // offered list (its first certificate) and, with more than one certificate, the
  // authority list (the others, in file order); its key is kept for TakeA3Key.
  int RetrieveA3Certificate(char* fileName, char* password);

  // --- What the caller reads after ExecuteSel (or an A3 retrieval). ---
  // The offered list and the authority list now in use (an A3 retrieval's belong to
  // this dialog).
  STACK_OF(X509)* GetOfferedList() const { return m_offered; }
  STACK_OF(X509)* GetAuthorityList() const { return m_authorities; }
  // Whether the lists were replaced by an A3 retrieval.
  bool IsA3() const { return m_a3; }
  // The number of certificates in the last A3 file read (0 when none was read).
  int GetA3Count() const { return m_a3Count; }
  // Why the last A3 file given by name could not be read (a code in the older packed
  // layout: the file's open, its password, its kind), or 0.
  unsigned long GetA3Error() const { return m_a3Error; }
  // The A3 file's private key, or null; the caller owns what it takes, and a key
  // nobody takes is freed with the dialog.
  EVP_PKEY* TakeA3Key() { return m_a3Key.release(); }
  // The index chosen last (-1 for none).
  int GetChosenIndex() const { return m_chosen; }

  // --- Handlers. ---
  void SetupWindow() override;
  // OK and a double click on the list: closes with OK when the list offers a
  // certificate; otherwise the dialog stays open.
  void CmOk() override;
  void EvLBNDblClk();
  void EvLBNSelChange();
  void EvLBNSelCancel();
  // Opens the certificate viewer, modal, on the selected certificate.
  void ShowCertificate();
  // Fills the list box from the offered list: false when there is nothing to offer.
  bool ShowCertList();
  // The A3 button: the A3 form of the import dialog, then the list anew.
  void EvRetrieveA3Certificate();

 private:
  // Clears the list box, fills it and sets the selection, Show and the selectable flag.
  void FillList();
  void OwnOffered(palisar::crypto::X509StackPtr list);

  VeskDate::DateFormat m_dateFormat;
  VeskUseSecurity* m_security;
  STACK_OF(X509)* m_offered;
  STACK_OF(X509)* m_authorities;
  // The lists an A3 retrieval made; m_offered / m_authorities point into them then.
  palisar::crypto::X509StackPtr m_ownedOffered;
  palisar::crypto::X509StackPtr m_ownedAuthorities;
  int m_a3Count = 0;
  unsigned long m_a3Error = 0;
  palisar::crypto::EvpPkeyPtr m_a3Key;
  std::unique_ptr<VeskMsgs> m_msgs;
  TListBox* m_list;      // child windows: deleted with the dialog
  TButton* m_showButton;
  TButton* m_a3Button;
  int m_chosen = -1;
  bool m_a3 = false;
  bool m_selectable = false;
  std::string m_caption;
  bool m_hasCaption;
};
