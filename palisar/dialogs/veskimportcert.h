// SPDX-License-Identifier: Apache-2.0
// The certificate import dialog: choosing a certificate or revocation-list file, and reading it.
#pragma once

#include <memory>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/export.h"
#include "quenor/base/veskdate.h"
#include "quenor/ui/veskdialog.h"

class TEdit;
class TButton;
class VeskMsgs;
class VeskUseSecurity;
class VeskX509Util;

namespace palisar::detail {
struct ImportedContent;
}

// Runs on template 22600 (the import of the certificate administration: every kind
// of certificate file and revocation-list files) or 22605 (the removable-media form:
// PKCS#12 files only). Import reads the chosen file; a read error is shown and keeps
// the dialog open, a successful read closes it with IDOK. Afterwards the caller reads
// the results below; the dialog owns them (lists with their elements, key) until it
// is destroyed, unless the caller takes them. Without showing it, SetFile, SetPassword
// and ReadFile do what the user and the Import button would do.
class PALISAR_EXPORT VeskImportCertificates : public VeskDialog {
 public:
  static constexpr int kImportTemplate = 22600;
  static constexpr int kA3Template = 22605;
  static constexpr int kFileNameEdit = 22601;
  static constexpr int kSearchButton = 22602;
  static constexpr int kPasswordEdit = 22603;
  static constexpr int kImportButton = 22604;
  // Longest file name and password taken from the edits.
  static constexpr int kFileNameSize = 260;
  static constexpr int kPasswordSize = 128;

  // Throws VeskSecurityException without an initialised security context; none of
  // the pointers is owned. caption (may be null) replaces the template's title; a
  // position of (0,0) centres the dialog.
  VeskImportCertificates(TWindow* parent, VeskUseSecurity* security, VeskDate::DateFormat dateFormat,
                         int templateId = kImportTemplate, const char* caption = nullptr,
                         TPoint position = TPoint(0, 0));
  // Frees what the caller did not take; wipes the password.
  ~VeskImportCertificates() override;

  const char* GetClassNameA() const override { return "VeskImportCertificates"; }

  void SetupWindow() override;
  void EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;

  // --- Without the dialog ---
  // Takes the file name and its extension (the text after the last dot; empty when
  // there is none or the dot ends the name).
  void SetFile(const char* fileName);
  // Takes the password (at most kPasswordSize characters; null is empty).
  void SetPassword(const char* password);
  // Whether the template accepts the extension (case-sensitively).
  bool IsExtensionAccepted() const;
  // Reads the file as the Import button does, without showing errors: frees the
  // results of an earlier attempt, then fills them. 0, or a code in the older packed
  // layout (the library's, 0x0B06F064 for a kind the template does not read, 114 for
  // a PKCS#7 file that is not signed-data); the read-succeeded flag is set only by a
  // read that answered 0 and found something. Revocation lists are offered to the
  // user one by one, in a question box each.
  unsigned long ReadFile();

  // --- Results ---
  const std::string& GetFileName() const { return m_fileName; }
  const std::string& GetExtension() const { return m_extension; }
  const std::string& GetPassword() const { return m_password; }
  bool IsReadSucceeded() const { return m_readSucceeded; }
  bool HasKey() const { return m_keyPresent; }
  bool IsPkcs12() const { return m_pkcs12; }
  bool IsCrlFile() const { return m_crlFile; }
  VeskDate::DateFormat GetDateFormat() const { return m_dateFormat; }
  VeskUseSecurity* GetSecurity() const { return m_security; }
  // The certificates read, in file order (for a PKCS#12 file the key's certificate
  // first); never null, owned by the dialog.
  STACK_OF(X509)* GetCertificates() const;
  // The private key of a PKCS#12 file, or null; owned by the dialog.
  EVP_PKEY* GetKey() const;
  // Hands the key to the caller (who frees it); null when there is none.
  EVP_PKEY* TakeKey();
  // The issuer-and-serial hash of the key's certificate (0 without a key).
  unsigned long GetKeyNameNumber() const;
  // The revocation lists kept; never null, owned by the dialog.
  STACK_OF(X509_CRL)* GetCrls() const;
  // The file's name without its folders (set for a revocation-list file read).
  const std::string& GetCrlFileName() const { return m_crlFileName; }
  // The result of the last reading (0 before any).
  unsigned long GetLastResult() const { return m_lastResult; }

 private:
  TEdit* Edit(int id) const;
  void Enable(int id, bool enable);
  void FileNameChanged();
  void Search();
  void PasswordLeft();
  void PasswordChanged();
  void Import();
  bool OfferCrl(X509_CRL* crl);
  void ClearResults();
  std::string Text(int id) const;

  std::string m_fileName;
  std::string m_extension;
  std::string m_password;
  bool m_readSucceeded = false;
  bool m_keyPresent = false;
  bool m_pkcs12 = false;
  bool m_crlFile = false;
  VeskDate::DateFormat m_dateFormat;
  VeskUseSecurity* m_security;
  std::unique_ptr<VeskX509Util> m_util;
  std::unique_ptr<VeskMsgs> m_msgs;
  int m_templateId;
  std::unique_ptr<palisar::detail::ImportedContent> m_content;
  std::string m_crlFileName;
  unsigned long m_lastResult = 0;
};
