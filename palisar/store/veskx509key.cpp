// SPDX-License-Identifier: Apache-2.0
// The store's private keys: finding a certificate's key file, asking for its password, removal.
#include <cstring>
#include <string>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/keyfile_p.h"
#include "palisar/store/storefile_p.h"
#include "palisar/store/veskx509util.h"
#include "platform/winapi/winapi.h"
#include "quenor/base/veskdiskobject.h"
#include "quenor/base/veskmsgs.h"
#include "quenor/ui/veskinputdialog.h"

namespace crypto = palisar::crypto;

namespace {

// The same size is given to the dialog and used for the buffer, so the dialog is told the buffer's
// real capacity.
constexpr int kPasswordSize = 128;
constexpr int kKeyCaption = 22534;
constexpr int kPasswordPrompt = 22535;
constexpr int kKeyNotOfCertificate = 22536;
constexpr int kAccessNotAuthorized = 22537;
constexpr int kKeyRemoved = 22549;
// This keeps a refused prompt and a failed MAC check of the key file on one value for callers.
static_assert(VeskX509Util::kPasswordRefused == crypto::kMacVerifyError);
constexpr int kKeyNotRemoved = 22550;

// The password lives in this buffer only while the call needs it.
class PasswordBuffer final {
 public:
  PasswordBuffer() = default;
  // OPENSSL_cleanse overwrites the whole array on every exit path, including the early returns of
  // LoadPrivateKey, so the typed text does not stay in stack memory.
  ~PasswordBuffer() { ::OPENSSL_cleanse(m_text, sizeof m_text); }
  PasswordBuffer(const PasswordBuffer&) = delete;
  PasswordBuffer& operator=(const PasswordBuffer&) = delete;
  char* Data() { return m_text; }
  // The array starts zeroed, so Empty means nothing was typed; LoadPrivateKey treats that like a
  // cancel.
  bool Empty() const { return m_text[0] == '\0'; }

 private:
  char m_text[kPasswordSize] = {};
};

}  // namespace

std::string VeskX509Util::PrivateKeyName(X509* cert) { return palisar::detail::KeyName(cert); }

// The path is directory, personal folder, key folder, name and extension, with the backslash
// turned into a slash. It is empty when there is no application directory, which callers turn into
// kNoDirectory.
std::string VeskX509Util::PrivateKeyFile(X509* cert) {
  std::string dir;
  if (!ApplicationDirectory(dir)) return {};
  return palisar::detail::NativePath(dir + Text(kPersonal) + Text(kKeyFolder) + "\\" + PrivateKeyName(cert) + "." +
                                     Text(kKeyExtension));
}

// The marker has the key file's name inside the exportable subfolder. SavePrivateKey writes it
// empty, so only its existence records that the key may be exported.
std::string VeskX509Util::ExportMarkerFile(X509* cert) {
  std::string dir;
  if (!ApplicationDirectory(dir)) return {};
  return palisar::detail::NativePath(dir + Text(kPersonal) + Text(kKeyFolder) + Text(kExportableFolder) + "\\" +
                                     PrivateKeyName(cert) + "." + Text(kKeyExtension));
}

namespace {

// Reads cert's key file at keyFile into p12; kNoDirectory when there is none.
unsigned long ReadStoredKey(X509* cert, const std::string& keyFile, crypto::Pkcs12Ptr& p12) {
  VeskDiskObject disk;
  // An empty path, a null certificate or a missing file all answer kNoDirectory before anything is
  // opened. p12 is set only on success.
  if (keyFile.empty() || !cert || !disk.FileExists(keyFile)) return VeskX509Util::kNoDirectory;
  crypto::BioPtr bio(::BIO_new_file(keyFile.c_str(), "rb"));
  // The open's error is only peeked, so it stays queued for the caller.
  if (!bio) return crypto::PeekFirstError();
  PKCS12* raw = nullptr;
  if (unsigned long error = palisar::detail::ReadKeyFile(bio.get(), &raw)) return error;
  p12.reset(raw);
  return 0;
}

}  // namespace

// This runs the same steps as LoadPrivateKey without the dialog, and a null password is tried as
// the empty one. A key that opens but does not match cert is freed and answers kNoDirectory. On
// success the caller owns *out; with a null out the key is freed.
unsigned long VeskX509Util::LoadPrivateKeyWithPassword(X509* cert, const char* password, EVP_PKEY** out) {
  crypto::ClearErrors();
  crypto::Pkcs12Ptr p12;
  if (unsigned long error = ReadStoredKey(cert, PrivateKeyFile(cert), p12)) return error;
  EVP_PKEY* raw = nullptr;
  if (unsigned long error = palisar::detail::OpenKeyFile(p12.get(), password ? password : "", &raw)) return error;
  crypto::EvpPkeyPtr key(raw);
  if (!palisar::detail::KeyBelongsTo(cert, key.get())) return kNoDirectory;
  if (out) *out = key.release();
  return 0;
}

// The order is: find the key file, read it, ask for the password, open the key, check it matches,
// then hand it out or remove the files. The marker path is taken up front because removal needs
// both paths.
unsigned long VeskX509Util::LoadPrivateKey(X509* cert, EVP_PKEY** out, bool remove) {
  crypto::ClearErrors();
  std::string keyFile = PrivateKeyFile(cert);
  if (keyFile.empty()) return kNoDirectory;
  // The directory was just found; asking again cannot fail differently.
  std::string markerFile = ExportMarkerFile(cert);

  crypto::Pkcs12Ptr p12;
  if (unsigned long error = ReadStoredKey(cert, keyFile, p12)) return error;

  crypto::EvpPkeyPtr key;
  {
    // The password lives in this inner scope, so it is wiped right after OpenKeyFile, before the
    // ownership check and any message box.
    PasswordBuffer password;
    std::string title = Text(kKeyCaption);
    std::string prompt = Text(kPasswordPrompt);
    int answer = IDCANCEL;
    {
      // The dialog is destroyed in its own scope before its answer is examined.
      VeskInputDialog dialog(m_parent, title.c_str(), prompt.c_str(), password.Data(), kPasswordSize, true, '*');
      answer = dialog.Execute();
    }
    // A cancel and an empty password are both refused. The user is told, and kPasswordRefused is
    // queued as well as answered so that an error display can show it.
    if (answer != IDOK || password.Empty()) {
      m_msgs->Message(kAccessNotAuthorized, kKeyCaption, false);
      crypto::PushError(kPasswordRefused, __LINE__);
      return kPasswordRefused;
    }
    EVP_PKEY* raw = nullptr;
    if (unsigned long error = palisar::detail::OpenKeyFile(p12.get(), password.Data(), &raw)) return error;
    key.reset(raw);
  }

  // A key that opens with the password but is not cert's key is freed and refused. The files stay
  // in place even when removal was asked.
  if (!palisar::detail::KeyBelongsTo(cert, key.get())) {
    key.reset();
    m_msgs->Message(kKeyNotOfCertificate, kKeyCaption, false);
    return kNoDirectory;
  }

  // With remove, the key only proves the password; it is freed at return and never handed out.
  if (!remove) {
    if (out) *out = key.release();
    return 0;
  }
  return RemoveKeyFiles(keyFile, markerFile);
}

// This removes the files without asking for the password, unlike LoadPrivateKey with remove.
unsigned long VeskX509Util::RemovePrivateKeyFiles(X509* cert) {
  std::string keyFile = PrivateKeyFile(cert);
  if (keyFile.empty() || !cert) return kNoDirectory;
  return RemoveKeyFiles(keyFile, ExportMarkerFile(cert));
}

unsigned long VeskX509Util::RemoveKeyFiles(const std::string& keyFile, const std::string& markerFile) {
  VeskDiskObject disk;
  // The key file decides the outcome: if it cannot be removed, the disk object's reason is shown
  // and the marker is left as it is.
  if (!disk.RemoveFile(keyFile)) {
    m_msgs->StrMessage(disk.GetErrorMessage().c_str(), kKeyNotRemoved, kKeyCaption, false);
    return kNoDirectory;
  }
  // A key that was never exportable has no marker: its absence is no error.
  VeskDiskObject markerDisk;
  if (markerDisk.FileExists(markerFile)) markerDisk.RemoveFile(markerFile);
  m_msgs->Message(kKeyRemoved, kKeyCaption, false);
  return 0;
}

// The key is written first, and a failed write leaves the marker untouched. Only then is the
// marker brought in line with exportable: it is removed when present for a non-exportable key, and
// otherwise replaced by a fresh file.
unsigned long VeskX509Util::SavePrivateKey(X509* cert, EVP_PKEY* key, const char* password, bool exportable) {
  std::string keyFile = PrivateKeyFile(cert);
  if (keyFile.empty()) return kNoDirectory;
  std::string markerFile = ExportMarkerFile(cert);
  if (unsigned long error = palisar::detail::WriteKeyFile(keyFile, cert, key, password)) return error;
  VeskDiskObject disk;
  if (!exportable) {
    if (disk.FileExists(markerFile) && !disk.RemoveFile(markerFile)) {
      crypto::PushOwnError(__func__, __LINE__);
      return crypto::kOwnError;
    }
    return 0;
  }
  // Open makes the exportable folder if needed. Commit writes the empty in-memory BIO, so the
  // marker has size zero, and it also bumps the store generation.
  palisar::detail::ReplacingFile marker(markerFile);
  if (unsigned long error = marker.Open()) return error;
  return marker.Commit();
}
