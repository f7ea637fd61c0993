// SPDX-License-Identifier: Apache-2.0
// The certificate export dialog: choosing format, options and file, and writing the file.
#pragma once

#include <memory>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/export.h"
#include "platform/window/tdc.h"
#include "quenor/base/veskdate.h"
#include "quenor/ui/veskdialog.h"

class TEdit;
class VeskMsgs;
class VeskUseSecurity;
class VeskX509Util;

// Runs on template 22800 for one certificate of the administration's lists. A
// personal certificate is written as a password-protected PKCS#12 file (with its
// private key when a key was given, its export marker exists and "Export private
// key" is ticked); any other as a Base64 (PEM) certificate or a PKCS#7 package.
// The chosen format, not the typed name, decides the content. Export writes the
// file whole or not at all (PKCS#12 files readable by their owner only) and closes
// the dialog with IDOK; every failure is told to the user and keeps it open.
//
// The options do what their texts say: both "certification path" boxes add the
// rest of the certificate's verified path to the package; "Remove private key"
// deletes the key from the key store once a file holding it was written, and is
// available only while the key is exported, so a key is never removed without a
// copy.
//
// None of the certificate, key and authority list is owned; they must outlive the
// dialog.
class PALISAR_EXPORT VeskExportCertificate : public VeskDialog {
 public:
  static constexpr int kTemplate = 22800;
  static constexpr int kFileNameEdit = 22801;
  static constexpr int kSearchButton = 22802;
  static constexpr int kPasswordEdit = 22803;
  static constexpr int kHeading = 22804;
  static constexpr int kBase64Radio = 22805;
  static constexpr int kPkcs7Radio = 22806;
  static constexpr int kPkcs7PathBox = 22807;
  static constexpr int kPkcs12Radio = 22808;
  static constexpr int kPkcs12PathBox = 22809;
  static constexpr int kExportKeyBox = 22810;
  static constexpr int kRemoveKeyBox = 22811;
  static constexpr int kExportButton = 22812;
  static constexpr int kFormatGroup = 22813;
  // Longest file name and password taken from the edits.
  static constexpr int kFileNameSize = 260;
  static constexpr int kPasswordSize = 128;

  enum Format { kBase64 = 0, kPkcs7 = 1, kPkcs12 = 2 };

  // Throws VeskSecurityException without an initialised security context. personal:
  // the certificate comes from the personal list. key (may be null) is the
  // certificate's private key; authorities (may be null) the list its path is built
  // from. caption (may be null) replaces the template's title; a position of (0,0)
  // centres the dialog.
  VeskExportCertificate(TWindow* parent, VeskUseSecurity* security, VeskDate::DateFormat dateFormat, bool personal,
                        X509* certificate, EVP_PKEY* key, STACK_OF(X509)* authorities, const char* caption = nullptr,
                        TPoint position = TPoint(0, 0), int templateId = kTemplate);
  // Wipes the password.
  ~VeskExportCertificate() override;

  const char* GetClassNameA() const override { return "VeskExportCertificate"; }

  void SetupWindow() override;
  void EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;

  // Writes the file named by the file name in the chosen format, as Export does, and
  // answers 0 or a code in the older packed layout: the library's or the system's,
  // 100 for an extension no format writes, or 0x80000000 after telling the user that
  // the key is not the certificate's or that the path cannot be built. Nothing is
  // removed from the key store here.
  unsigned long WriteFile();

  // --- State, as the user has set it ---
  const std::string& GetFileName() const { return m_fileName; }
  const std::string& GetExtension() const { return m_extension; }
  const std::string& GetPassword() const { return m_password; }
  Format GetFormat() const { return m_format; }
  bool IsPersonal() const { return m_personal; }
  // A key was given and the user allowed its export when it was stored.
  bool IsExportable() const { return m_exportable; }
  bool IsPkcs7PathOn() const { return m_pkcs7Path; }
  bool IsPkcs12PathOn() const { return m_pkcs12Path; }
  bool IsExportKeyOn() const { return m_exportKey; }
  bool IsRemoveKeyOn() const { return m_removeKey; }
  // Whether the last file written holds the private key.
  bool WroteKey() const { return m_wroteKey; }

 private:
  TEdit* Edit(int id) const;
  void Enable(int id, bool enable);
  void SetCheck(int id, bool checked);
  std::string Text(int id) const;
  std::string Heading();
  bool ExportMarkerExists();
  void ChooseFormat(int radioId);
  void ToggleOption(int boxId);
  void FileNameChanged(bool left);
  void Search();
  void PasswordLeft();
  void PasswordChanged();
  void Export();
  // The rest of the certificate's verified path into *out (caller owns it); false,
  // after telling the user, when the path cannot be built.
  bool BuildPath(STACK_OF(X509)** out);
  void RemoveKeyFromStore();

  std::string m_fileName;
  std::string m_extension;
  std::string m_password;
  bool m_exportable = false;
  bool m_personal;
  Format m_format = kBase64;
  VeskDate::DateFormat m_dateFormat;
  VeskUseSecurity* m_security;
  std::unique_ptr<VeskX509Util> m_util;
  std::unique_ptr<VeskMsgs> m_msgs;
  X509* m_cert;
  EVP_PKEY* m_key;
  STACK_OF(X509)* m_authorities;
  TFont m_headingFont;
  bool m_pkcs7Path = false;
  bool m_pkcs12Path = false;
  bool m_removeKey = false;
  bool m_exportKey = false;
  bool m_wroteKey = false;
};
