// SPDX-License-Identifier: Apache-2.0
// The certificate administration's work without its dialog: import, export and removal, whole or not at all.
#include "palisar/dialogs/veskcertadmin.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/roraredavuz_p.h"
#include "palisar/dialogs/veskcertdlg_p.h"
#include "palisar/dialogs/veskexportwrite_p.h"
#include "palisar/dialogs/veskimportread_p.h"
#include "palisar/dialogs/veskimportsort_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/keyfile_p.h"
#include "palisar/store/storefile_p.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "quenor/base/veskdiskobject.h"

namespace crypto = palisar::crypto;
namespace pd = palisar::detail;

namespace {

// A category file that does not exist yet (system library, fopen, ENOENT): an empty list.
constexpr unsigned long kFileMissing = 0x02001002;

// The title of each category, indexed like kTabFolders, used to name a list in the result lines.
constexpr int kCategoryTitles[pd::kCategoryCount] = {22563, 22564, 22565, 22566};
constexpr int kKeyNotMatching = 22536;
constexpr int kKeyNotStored = 22554;
constexpr int kNothingImported = 22558;
constexpr int kManyCrls = 22560;
constexpr int kOneCrl = 22561;
constexpr int kNoCrl = 22562;
constexpr int kCertificateNotFound = 22522;
constexpr int kNotExported = 22538;
constexpr int kNotRemoved = 22545;
constexpr int kExported = 22831;
constexpr int kNoChain = 22830;
constexpr int kKeyRemoved = 22549;
constexpr int kKeyNotRemoved = 22550;
constexpr int kPasswordNeeded = 22933;
constexpr int kKeyStored = 22934;
constexpr int kImportedInto = 22935;
constexpr int kRemovedFrom = 22936;
constexpr int kKeyNotExportable = 22937;

std::string Text(int id) { return pd::CatalogueText(id); }

// The library's words for code; a refused PKCS#12 password as the store says it.
std::string Reason(unsigned long code) {
  // A refused PKCS#12 password is checked first, then the store's no-directory code; any other
  // code takes OpenSSL's error string.
  if (crypto::IsPasswordRefused(code)) return Text(22559);
  if (code == VeskX509Util::kNoDirectory) return Text(22551);
  return crypto::ErrorString(code);
}

// Builds a failed Result carrying the given lines.
VeskCertAdmin::Result Failed(std::vector<std::string> lines) { return {false, std::move(lines)}; }

// The one-line form is cut to fit the 256-byte buffer, which leaves 255 characters and the
// terminator.
std::string Subject(X509* cert) {
  char name[256] = "";
  ::X509_NAME_oneline(::X509_get_subject_name(cert), name, sizeof name);
  return name;
}

// The four lists as stored, and the way back to them while a step is under way.
class Lists final {
 public:
  // The util is borrowed and must outlive these lists.
  explicit Lists(VeskX509Util& util) : m_util(util) {}

  // Reads every list; a list whose file is missing is empty. false (reason in why) when one cannot be read.
  bool Load(std::string& why) {
    // Each category gets a fresh stack. Whether its file existed is recorded so that Restore knows
    // whether to rewrite the file or delete it.
    for (int tab = 0; tab < pd::kCategoryCount; ++tab) {
      crypto::X509StackPtr list(sk_X509_new_null());
      STACK_OF(X509)* raw = list.get();
      const unsigned long result = m_util.LoadCertificatesStack(pd::kTabFolders[tab], &raw, nullptr, nullptr);
      const std::size_t at = static_cast<std::size_t>(tab);
      m_existed[at] = result != kFileMissing;
      // A file without any certificate is an empty list too.
      if (result != 0 && result != kFileMissing && result != crypto::kNoStartLineError) {
        why = Text(kCategoryTitles[tab]) + ": " + m_util.CategoryFile(pd::kTabFolders[tab]) + ": " + Reason(result);
        return false;
      }
      crypto::ClearErrors();
      // The earlier content, for the way back: references of its own.
      crypto::X509StackPtr before(sk_X509_new_null());
      for (int i = 0; i < sk_X509_num(list.get()); ++i) {
        X509* cert = sk_X509_value(list.get(), i);
        if (sk_X509_push(before.get(), cert) > 0) ::X509_up_ref(cert);
      }
      m_lists[at] = std::move(list);
      m_before[at] = std::move(before);
    }
    return true;
  }

  // The pointer stays owned by these lists and is valid only as long as they are.
  STACK_OF(X509)* Get(int tab) const { return m_lists[static_cast<std::size_t>(tab)].get(); }
  pd::CategoryLists All() const {
    pd::CategoryLists all{};
    for (int tab = 0; tab < pd::kCategoryCount; ++tab) all[static_cast<std::size_t>(tab)] = Get(tab);
    return all;
  }

  // Saves the list of tab; 0 or the store's code.
  unsigned long Save(int tab) {
    STACK_OF(X509)* list = Get(tab);
    const unsigned long result = m_util.SaveCertificatesStack(pd::kTabFolders[tab], &list);
    // Only a successful save is marked, so Restore touches exactly the files that this step
    // rewrote.
    if (result == 0) m_saved[static_cast<std::size_t>(tab)] = true;
    return result;
  }

  // Puts every list saved so far back as it was (a list that had no file loses it again).
  void Restore() {
    // Lists that had a file get their snapshot written back; lists that had none have the new file
    // deleted. Failures of both are ignored. Clearing the marks makes a second call do nothing.
    for (int tab = 0; tab < pd::kCategoryCount; ++tab) {
      const std::size_t at = static_cast<std::size_t>(tab);
      if (!m_saved[at]) continue;
      if (m_existed[at]) {
        STACK_OF(X509)* before = m_before[at].get();
        m_util.SaveCertificatesStack(pd::kTabFolders[tab], &before);
      } else {
        std::error_code ignored;
        std::filesystem::remove(m_util.CategoryFile(pd::kTabFolders[tab]), ignored);
      }
      m_saved[at] = false;
    }
    crypto::ClearErrors();
  }

 private:
  VeskX509Util& m_util;
  std::array<crypto::X509StackPtr, pd::kCategoryCount> m_lists;
  std::array<crypto::X509StackPtr, pd::kCategoryCount> m_before;
  std::array<bool, pd::kCategoryCount> m_existed{};
  std::array<bool, pd::kCategoryCount> m_saved{};
};

// The text after the last dot of the file's last path element ("" without one).
std::string ExtensionOf(const std::string& file) {
  // For example, "dir/cert.p12" gives "p12", "a.tar.gz" gives "gz" and "README" gives "".
  const std::string name = std::filesystem::path(pd::NativePath(file)).filename().string();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

VeskCertAdmin::VeskCertAdmin(VeskUseSecurity* security) : m_security(security) {
  // Throws VeskSecurityException without an initialised security context, before any work can be
  // asked for.
  if (!security || !security->LibrariesInited()) throw VeskSecurityException();
}

// Checks the kind by extension, reads the whole file and parses it; a revocation-list file is
// saved on its own. Certificates are added in memory, and the key is checked, before any list is
// written. A failed write restores every list saved before it.
VeskCertAdmin::Result VeskCertAdmin::Import(const std::string& file, const char* password, int category) {
  crypto::ClearErrors();
  const pd::ImportKind kind = pd::ImportKindOf(ExtensionOf(file), false);
  // An unsupported extension fails before the file is even opened.
  if (kind == pd::ImportKind::Unsupported) return Failed({file + ": " + Reason(crypto::kBadX509FileType)});
  std::string bytes;
  if (const unsigned long error = pd::ReadWholeFile(pd::NativePath(file), bytes)) {
    return Failed({file + ": " + Reason(error)});
  }
  pd::ImportedContent content;
  if (const unsigned long error = pd::ReadImportData(bytes, kind, password, {}, content)) {
    return Failed({file + ": " + Reason(error)});
  }
  VeskX509Util util(nullptr, m_security);

  // Revocation lists are saved under the file's own name, and the certificate lists are never
  // loaded; a file without any list fails.
  if (kind == pd::ImportKind::Crl) {
    STACK_OF(X509_CRL)* crls = content.crls.get();
    const int count = sk_X509_CRL_num(crls);
    if (count == 0) return Failed({Text(kNoCrl)});
    const std::string name = std::filesystem::path(pd::NativePath(file)).filename().string();
    if (const unsigned long error = util.SaveCRLStack(name.c_str(), &crls)) {
      return Failed({Text(kNoCrl), Reason(error)});
    }
    return {true, {count == 1 ? Text(kOneCrl) : pd::WithCount(Text(kManyCrls), count)}};
  }

  std::string why;
  Lists lists(util);
  if (!lists.Load(why)) return Failed({Text(22552), why});
  STACK_OF(X509)* read = content.certs.get();
  const bool pkcs12 = content.isPkcs12;
  pd::CategoryCounts counts{};
  std::vector<std::string> lines;
  // A duplicate only adds a line and the import goes on; only the PKCS#12 personal certificate,
  // below, fails the whole import.
  auto already = [&](X509* cert) { lines.push_back(Subject(cert) + ": " + Text(pd::kAlreadyStored)); };

  // A PKCS#12 file's first certificate (its key's) is personal, as the dialog has it.
  const bool keyToStore = pkcs12 && content.key && (category == kSorted || category == kPersonal);
  X509* keyCert = nullptr;
  if (category == kSorted) {
    int first = 0;
    if (pkcs12 && sk_X509_num(read) > 0) {
      X509* cert = sk_X509_value(read, 0);
      if (pd::IsAlreadyStored(lists.Get(kPersonal), cert)) {
        return Failed({Subject(cert) + ": " + Text(pd::kAlreadyStored)});
      }
      crypto::X509Ptr copy(::X509_dup(cert));
      if (!copy || sk_X509_push(lists.Get(kPersonal), copy.get()) <= 0) return Failed({Text(pd::kAdminInternalError)});
      keyCert = copy.release();  // the personal list owns it now
      counts[kPersonal] = 1;
      // first = 1 makes SortImported skip the personal certificate already pushed above.
      first = 1;
    }
    if (!pd::SortImported(read, first, lists.All(), counts,
                          [&](const pd::ImportPlace&, X509* cert, bool stored) { if (stored && !pkcs12) already(cert); })) {
      return Failed({Text(pd::kAdminInternalError)});
    }
  } else {
    // An explicit category takes every certificate as it comes, skipping duplicates. keyCert is
    // set only when the file's first certificate is new, so a duplicate first certificate leaves
    // it null, and a key to store then fails as not matching.
    STACK_OF(X509)* list = lists.Get(category);
    for (int i = 0; i < sk_X509_num(read); ++i) {
      X509* cert = sk_X509_value(read, i);
      if (pd::IsAlreadyStored(list, cert)) {
        already(cert);
        continue;
      }
      crypto::X509Ptr copy(::X509_dup(cert));
      if (!copy || sk_X509_push(list, copy.get()) <= 0) return Failed({Text(pd::kAdminInternalError)});
      if (i == 0) keyCert = copy.get();
      copy.release();  // the list owns it now
      ++counts[static_cast<std::size_t>(category)];
    }
  }

  // The key is checked before anything is written: a key that cannot be stored stops the import.
  if (keyToStore) {
    // A wrong key, or a missing password for it, fails the import while nothing is yet written to
    // disk.
    if (!keyCert || ::X509_check_private_key(keyCert, content.key.get()) != 1) {
      crypto::ClearErrors();
      return Failed({Text(kKeyNotMatching)});
    }
    if (!password || !*password) return Failed({Text(kPasswordNeeded)});
  }

  int total = 0;
  // Each changed category is saved in turn. For example, if personal saves but trusted then fails,
  // Restore rewrites the personal file from its snapshot.
  for (int tab = 0; tab < pd::kCategoryCount; ++tab) {
    const int count = counts[static_cast<std::size_t>(tab)];
    if (count == 0) continue;
    if (const unsigned long error = lists.Save(tab)) {
      lists.Restore();
      return Failed({Text(22552), util.CategoryFile(pd::kTabFolders[tab]) + ": " + Reason(error)});
    }
    total += count;
    lines.push_back(Text(kImportedInto) + " " + Text(kCategoryTitles[tab]) + ": " + std::to_string(count));
  }
  if (keyToStore && keyCert) {
    // The key is written after all the lists; if it cannot be written, they are restored too.
    if (const unsigned long error = util.SavePrivateKey(keyCert, content.key.get(), password, true)) {
      lists.Restore();
      return Failed({Text(kKeyNotStored), Reason(error)});
    }
    lines.push_back(Text(kKeyStored) + ": " + util.PrivateKeyFile(keyCert));
  }
  // Nothing new (every certificate a duplicate) is a failure, and its lines still list the
  // duplicates.
  if (total == 0) {
    lines.push_back(Text(kNothingImported));
    return Failed(std::move(lines));
  }
  lines.push_back(total == 1 ? Text(pd::kOneImported) : pd::WithCount(Text(pd::kManyImported), total));
  return {true, std::move(lines)};
}

// Loads the stored lists and picks the certificate by category and index, then writes it in the
// asked format. The key and the certification path are added only when requested.
VeskCertAdmin::Result VeskCertAdmin::Export(int category, int index, const std::string& file, Format format,
                                            bool withKey, const char* password, bool withPath) {
  crypto::ClearErrors();
  VeskX509Util util(nullptr, m_security);
  Lists lists(util);
  std::string why;
  if (!lists.Load(why)) return Failed({Text(kNotExported), why});
  STACK_OF(X509)* list = lists.Get(category);
  if (index < 0 || index >= sk_X509_num(list)) return Failed({Text(kCertificateNotFound)});
  X509* cert = sk_X509_value(list, index);

  pd::ExportContent content;
  content.cert = cert;
  content.password = password;
  const pd::ExportKind kind = format == Format::Base64  ? pd::ExportKind::Base64
                              : format == Format::Pkcs7 ? pd::ExportKind::Pkcs7
                                                        : pd::ExportKind::Pkcs12;
  // PKCS#12 needs a password whether or not a key is asked for; this is checked before any key is
  // loaded.
  if (kind == pd::ExportKind::Pkcs12 && (!password || !*password)) return Failed({Text(kPasswordNeeded)});
  crypto::EvpPkeyPtr key;
  if (withKey) {
    // Only a key stored as exportable leaves the store, as in the export dialog.
    VeskDiskObject disk;
    // A key leaves the store only from the personal category, and only when its export marker file
    // exists.
    if (category != kPersonal || !disk.FileExists(util.ExportMarkerFile(cert))) {
      return Failed({Text(kNotExported), Text(kKeyNotExportable)});
    }
    EVP_PKEY* raw = nullptr;
    if (const unsigned long error = util.LoadPrivateKeyWithPassword(cert, password, &raw)) {
      return Failed({Text(kNotExported), Reason(error)});
    }
    key.reset(raw);
    content.key = key.get();
  }
  crypto::X509StackPtr path;
  if (withPath) {
    // The authorities are owned by ownedAuthorities and the built path by path. A nonzero status
    // fails with the verify error's text.
    STACK_OF(X509)* authorities = nullptr;
    util.LoadCACertificatesStack(&authorities);
    crypto::X509StackPtr ownedAuthorities(authorities);
    STACK_OF(X509)* raw = nullptr;
    const int status = util.GetCertificateChain(cert, &raw, authorities);
    path.reset(raw);
    if (status != 0 || !path) {
      return Failed({Text(kNotExported), Text(kNoChain) + ": " + ::X509_verify_cert_error_string(status)});
    }
    // The path starts with the certificate itself, which the file holds already.
    if (sk_X509_num(path.get()) > 0) ::X509_free(sk_X509_shift(path.get()));
    content.path = path.get();
  }
  crypto::ClearErrors();
  // The errors are cleared so that a failed write reports its own code.
  if (const unsigned long error = pd::WriteExportFile(pd::NativePath(file), kind, content)) {
    return Failed({Text(kNotExported), file + ": " + Reason(error)});
  }
  std::vector<std::string> lines = {Text(kExported) + ": " + Subject(cert) + " -> " + file};
  return {true, std::move(lines)};
}

// Loads the lists and removes the certificate at index from its category. The list is saved first,
// and for a personal certificate its key file and export marker are deleted next.
VeskCertAdmin::Result VeskCertAdmin::Remove(int category, int index) {
  crypto::ClearErrors();
  VeskX509Util util(nullptr, m_security);
  Lists lists(util);
  std::string why;
  if (!lists.Load(why)) return Failed({Text(kNotRemoved), why});
  STACK_OF(X509)* list = lists.Get(category);
  if (index < 0 || index >= sk_X509_num(list)) return Failed({Text(kCertificateNotFound)});
  // removed keeps the certificate alive after the save; its subject and its key and marker file
  // names are needed below.
  crypto::X509Ptr removed(sk_X509_delete(list, index));
  // The list first: a key file that then cannot go brings the certificate back, so
  // a personal certificate never stays without its key.
  if (const unsigned long error = lists.Save(category)) {
    return Failed({Text(kNotRemoved), util.CategoryFile(pd::kTabFolders[category]) + ": " + Reason(error)});
  }
  std::vector<std::string> lines = {Text(kRemovedFrom) + " " + Text(kCategoryTitles[category]) + ": " +
                                    Subject(removed.get())};
  // A personal certificate whose key file exists loses that file. If the file cannot be removed,
  // Restore writes back the earlier list, certificate included. The marker is removed without
  // checking the result.
  if (category == kPersonal) {
    const std::string keyFile = util.PrivateKeyFile(removed.get());
    const std::string marker = util.ExportMarkerFile(removed.get());
    std::error_code error;
    if (std::filesystem::exists(keyFile, error)) {
      if (!std::filesystem::remove(keyFile, error)) {
        lists.Restore();
        return Failed({Text(kNotRemoved), Text(kKeyNotRemoved) + ": " + keyFile + ": " + error.message()});
      }
      std::filesystem::remove(marker, error);
      lines.push_back(Text(kKeyRemoved) + ": " + keyFile);
    }
  }
  return {true, std::move(lines)};
}
