// SPDX-License-Identifier: Apache-2.0
// The private-key import dialog: the password that will protect an imported key, and storing the key.
#pragma once

#include <memory>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/export.h"
#include "quenor/ui/veskdialog.h"

class VeskMsgs;
class VeskUseSecurity;

// Asks twice for the password of a key coming with a personal certificate, and
// whether the key may be exported later. OK closes it only when both texts are equal
// (case-sensitively) and not empty; "Do not import" closes it with IDCANCEL. After
// OK, StorePrivateKey writes the key to the key store.
class PALISAR_EXPORT VeskCertImportKey : public VeskDialog {
 public:
  static constexpr int kTemplate = 22700;
  static constexpr int kPasswordEdit = 22701;
  static constexpr int kRepeatEdit = 22702;
  static constexpr int kExportableBox = 22703;
  static constexpr int kOkButton = 22704;
  // Longest password taken from the edits.
  static constexpr int kPasswordSize = 128;

  // Throws VeskSecurityException without an initialised security context; none of the
  // pointers is owned. caption (may be null) replaces the template's title; a position
  // of (0,0) centres the dialog.
  VeskCertImportKey(TWindow* parent, VeskUseSecurity* security, const char* caption = nullptr,
                    TPoint position = TPoint(0, 0), int templateId = kTemplate);
  // Wipes both texts.
  ~VeskCertImportKey() override;

  const char* GetClassNameA() const override { return "VeskCertImportKey"; }

  void SetupWindow() override;
  void EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;

  const std::string& GetPassword() const { return m_password; }
  const std::string& GetRepeatedPassword() const { return m_repeated; }
  bool IsExportable() const { return m_exportable; }

  // Stores key (which must be cert's) in the key store, protected by the password
  // given here, with the export marker when the box was ticked; every failure is told
  // to the user (boxes owned by the parent window). True when the key file was written.
  bool StorePrivateKey(X509* cert, EVP_PKEY* key);

 private:
  // Stores text, cut to the longest password, as the field of edit id.
  void Keep(int id, const std::string& text);
  void PasswordLeft(int id);
  void PasswordChanged(int id);
  void Ok();

  std::string m_password;
  std::string m_repeated;
  bool m_exportable = false;
  bool m_passwordStored = false;
  bool m_repeatedStored = false;
  VeskUseSecurity* m_security;
  std::unique_ptr<VeskMsgs> m_msgs;
};
