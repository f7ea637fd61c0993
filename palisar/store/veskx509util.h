// SPDX-License-Identifier: Apache-2.0
// The certificate database on disk and the revocation lists of each issuer.
#pragma once

#include <memory>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/export.h"
#include "palisar/x509/veskx509object.h"

class TWindow;
class VeskMsgs;
class VeskUseSecurity;

// Reads and writes the four category files, puts together the authority list of
// every verification and builds verified paths; keeps each issuer's revocation
// lists. Results are 0, an OpenSSL code in the older packed layout, or one of the
// store's own codes below.
class PALISAR_EXPORT VeskX509Util : public VeskX509Object {
 public:
  // Category folders (catalogue ids of their texts).
  static constexpr int kPersonal = 22090;
  static constexpr int kOther = 22091;
  static constexpr int kIntermediateCAs = 22092;
  static constexpr int kTrustedCAs = 22093;
  static constexpr int kCertFileName = 22094;
  static constexpr int kCrlFolder = 22099;

  // The application directory (or a key file) is not available.
  static constexpr unsigned long kNoDirectory = 0x80000000UL;
  // A stack to be saved holds an empty slot.
  static constexpr unsigned long kEmptySlot = 0x80000044UL;
  // A revocation-list stack to be saved is empty.
  static constexpr unsigned long kEmptyCrlStack = 0x8007007AUL;

  // Throws VeskSecurityException without an initialised security context. parent
  // (may be null) owns the message boxes; neither pointer is owned.
  VeskX509Util(TWindow* parent, VeskUseSecurity* security);
  ~VeskX509Util() override;
  VeskX509Util(const VeskX509Util&) = delete;
  VeskX509Util& operator=(const VeskX509Util&) = delete;

  const char* GetClassNameA() const override { return "VeskX509Util"; }

  // Reads category folderId into *out (which must exist; emptied first, its
  // elements dropped without being freed). With accepted, keeps only the
  // certificates whose verified path (against authorities) holds an issuer named
  // in accepted, or, without a path, whose own issuer is named there. A file
  // without any certificate is the no-start-line error. The caller owns what is read.
  unsigned long LoadCertificatesStack(int folderId, STACK_OF(X509)** out, STACK_OF(X509_NAME)* accepted,
                                      STACK_OF(X509)* authorities);
  // Writes *stack to category folderId as PEM, in order. The file is replaced only
  // when everything was written: a failed save leaves the earlier file whole.
  unsigned long SaveCertificatesStack(int folderId, STACK_OF(X509)** stack);
  // The trusted roots in file order followed by the intermediates; a missing
  // intermediate file is ignored, a missing or empty root file is not. Frees a
  // stack already in *out; the caller owns the new one and its certificates.
  unsigned long LoadCACertificatesStack(STACK_OF(X509)** out);
  // Verifies a copy of cert against authorities (trusted as given). Success: 0 and
  // *out := the path, leaf first (caller owns it and a reference to each element).
  // Otherwise the verification error; 50 without authorities.
  int GetCertificateChain(X509* cert, STACK_OF(X509)** out, STACK_OF(X509)* authorities);

  // --- Private keys: one password-protected file per personal certificate ---
  static constexpr int kKeyFolder = 22095;
  static constexpr int kKeyExtension = 22096;
  static constexpr int kExportableFolder = 22098;
  // The user refused the key's password (PKCS12, PKCS12_verify_mac, mac verify error).
  static constexpr unsigned long kPasswordRefused = 0x2307E070UL;
  // Asks for the key's password once (a dialog owned by the parent window) and
  // checks that the key belongs to cert. remove false: the caller owns the key put
  // in *out (freed when out is null). remove true: deletes the key file and its
  // export marker instead and tells the user. 0; kNoDirectory without a directory
  // or key file, for a key of another certificate or a failed removal;
  // kPasswordRefused when the user refuses the password; else an OpenSSL code
  // (reason 113 for a wrong password). The password is wiped after use.
  unsigned long LoadPrivateKey(X509* cert, EVP_PKEY** out, bool remove);
  // As LoadPrivateKey without removal, with the password given: nothing is asked or
  // shown. 0 and *out (the caller's); kNoDirectory without a key file or for a key of
  // another certificate; else an OpenSSL code (reason 113 for a wrong password).
  unsigned long LoadPrivateKeyWithPassword(X509* cert, const char* password, EVP_PKEY** out);
  // Stores key (cert's) under password in the key file, owner-readable only, and
  // the export marker when exportable (removing a stale one otherwise). The
  // password stays the caller's. 0, kNoDirectory, or an OpenSSL or system code.
  unsigned long SavePrivateKey(X509* cert, EVP_PKEY* key, const char* password, bool exportable);
  // Deletes cert's key file and its export marker (whose absence is no error) and
  // tells the user either way. 0; kNoDirectory without a directory or when the key
  // file cannot be deleted.
  unsigned long RemovePrivateKeyFiles(X509* cert);
  // The key name, key file and export marker of cert ("" for the paths when the
  // application directory is not available; the user has then been told).
  static std::string PrivateKeyName(X509* cert);
  std::string PrivateKeyFile(X509* cert);
  std::string ExportMarkerFile(X509* cert);

  // The last piece of a distribution-point text (after the last backslash, else
  // the last slash); false and "" when that piece is empty.
  bool GetCRLFileName(std::string source, std::string& name);
  // Appends the CRLs of a DER or PEM file of the crls folder (below issuer's hash
  // folder when issuer is given) to *out (which must exist).
  unsigned long LoadCRLStack(const char* fileName, X509_NAME* issuer, STACK_OF(X509_CRL)** out);
  // Writes every CRL of *stack as DER into the folder of the first list's issuer.
  // The file is replaced only when everything was written.
  unsigned long SaveCRLStack(const char* fileName, STACK_OF(X509_CRL)** stack);
  // Loads the CRLs named by the distribution points of ctx's certificate into ctx
  // (which owns them from then on), sets the check time to now and the flags
  // "use check time" and "check CRLs". False, with error 3 in ctx, when no list
  // could be had.
  bool LoadCertificateCRLs(X509_STORE_CTX* ctx);

  // --- Revocation-list download and the store's error display. ---
  // The message that tells the parent window each step of a download: sent
  // synchronously, wParam 0, lParam a zero-terminated text valid during the call.
  static constexpr unsigned kCrlDownloadMessage = 1124;  // the user message base + 100
  // Fetches a fresh list for cert's issuer from cert's distribution points, one
  // download window after the other until one succeeds, and stores it in the
  // issuer's folder (replacing an older file only when the new one is complete).
  // Every step and every failure (with its reason) reaches the parent window as
  // kCrlDownloadMessage. False when nothing usable was fetched.
  bool DownloadNewCRL(X509* cert);
  // Shows code, then each error still queued, one message box each (caption
  // captionId; textId, when not 0, opens each part): function and reason as the
  // library names them, the code in hexadecimal where it has no text, "Invalid
  // Password" for a refused PKCS#12 password. A system or BIO error, or a refused
  // password, is the last box and empties the queue. Each box repeats the earlier
  // ones' text; a box shows at most 255 characters.
  void DumpErrors(unsigned long code, int textId, int captionId);

  // The file of a category ("" when the application directory is not available;
  // the user has then been told).
  std::string CategoryFile(int folderId);
  // The crls folder ("" as above).
  std::string CrlFolder();
  // Lower-case hex of the issuer-name hash that names an issuer's CRL folder.
  static std::string IssuerHash(const X509_NAME* name);

 private:
  bool ApplicationDirectory(std::string& dir);
  // The path of a list file below the crls folder (issuer's folder when given); ""
  // without an application directory (the user has then been told).
  std::string CrlFile(const char* fileName, X509_NAME* issuer);
  // LoadCRLStack through the process's shared lists: a file read before and
  // unchanged since is not read again.
  unsigned long LoadSharedCRLs(const char* fileName, X509_NAME* issuer, STACK_OF(X509_CRL)* out);
  unsigned long RemoveKeyFiles(const std::string& keyFile, const std::string& markerFile);
  std::string Text(int id);

  TWindow* m_parent;
  VeskUseSecurity* m_security;
  std::unique_ptr<VeskMsgs> m_msgs;
};
