// SPDX-License-Identifier: Apache-2.0
// The process's shared certificate database: the authority list and revocation-list files, read once while unchanged.
#include "palisar/store/shareddatabase_p.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/storeread_p.h"
#include "palisar/store/veskx509util.h"
#include "quenor/base/veskdiskobject.h"

namespace palisar::detail {
namespace {

namespace crypto = palisar::crypto;

// What says a file is unchanged without reading it. A missing file has a key too
// (its errno), so a file that appears is noticed.
struct FileKey {
  int error = 0;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  mode_t mode = 0;
  std::int64_t modified = 0;  // nanoseconds
  std::int64_t changed = 0;   // nanoseconds: a mode change (unreadable) shows here

  bool operator==(const FileKey&) const = default;
};

std::int64_t Nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

FileKey KeyOf(const std::string& path) {
  struct stat st {};
  FileKey key;
  if (::stat(path.c_str(), &st) != 0) {
    key.error = errno;
    return key;
  }
  key.device = st.st_dev;
  key.inode = st.st_ino;
  key.size = st.st_size;
  key.mode = st.st_mode;
  key.modified = Nanoseconds(st.st_mtim);
  key.changed = Nanoseconds(st.st_ctim);
  return key;
}

std::atomic<std::uint64_t> g_generation{0};

struct AuthorityEntry {
  std::string trusted, intermediate;
  FileKey trustedKey, intermediateKey;
  std::uint64_t generation = 0;
  std::shared_ptr<const Authorities> list;
};

struct CrlEntry {
  FileKey key;
  std::uint64_t generation = 0;
  crypto::X509CrlStackPtr crls;
};

// A process reads a handful of list files; past this many, the oldest are of
// folders long gone (tests, a changed application directory): start afresh.
constexpr std::size_t kMaxCrlFiles = 64;

struct Database {
  std::mutex mutex;
  AuthorityEntry authorities;
  std::map<std::string, CrlEntry> crls;
};

Database& TheDatabase() {
  // Never destroyed: connections of other static objects may still hold snapshots at exit.
  static Database* database = new Database;
  return *database;
}

std::shared_ptr<const Authorities> ReadAuthorities(VeskX509Util& store, unsigned long* result) {
  STACK_OF(X509)* stack = nullptr;
  *result = store.LoadCACertificatesStack(&stack);
  if (*result != 0) return nullptr;
  auto list = std::make_shared<Authorities>();
  list->stack.reset(stack);
  return list;
}

}  // namespace

std::uint64_t StoreGeneration() { return g_generation.load(std::memory_order_acquire); }

void BumpStoreGeneration() { g_generation.fetch_add(1, std::memory_order_acq_rel); }

std::shared_ptr<const Authorities> SharedAuthorities(VeskX509Util& store, unsigned long* result) {
  *result = 0;
  std::string directory;
  VeskDiskObject disk;
  // Without a directory the store tells the user, as it always did: nothing to share.
  if (disk.GetApplicationDirectory(directory) != 0) return ReadAuthorities(store, result);
  const std::string trusted = store.CategoryFile(VeskX509Util::kTrustedCAs);
  const std::string intermediate = store.CategoryFile(VeskX509Util::kIntermediateCAs);

  Database& db = TheDatabase();
  std::lock_guard<std::mutex> lock(db.mutex);
  const std::uint64_t generation = StoreGeneration();
  const FileKey trustedKey = KeyOf(trusted);
  const FileKey intermediateKey = KeyOf(intermediate);
  AuthorityEntry& entry = db.authorities;
  if (entry.list && entry.generation == generation && entry.trusted == trusted && entry.intermediate == intermediate &&
      entry.trustedKey == trustedKey && entry.intermediateKey == intermediateKey) {
    return entry.list;
  }
  // Read under the lock: connections starting together wait for one read.
  std::shared_ptr<const Authorities> list = ReadAuthorities(store, result);
  entry = AuthorityEntry{trusted, intermediate, trustedKey, intermediateKey, generation, list};
  return list;
}

unsigned long SharedCrls(const std::string& path, STACK_OF(X509_CRL)* out) {
  Database& db = TheDatabase();
  std::lock_guard<std::mutex> lock(db.mutex);
  const std::uint64_t generation = StoreGeneration();
  const FileKey key = KeyOf(path);
  auto append = [out](STACK_OF(X509_CRL)* from) {
    for (int i = 0; i < sk_X509_CRL_num(from); ++i) {
      X509_CRL* crl = sk_X509_CRL_value(from, i);
      ::X509_CRL_up_ref(crl);
      sk_X509_CRL_push(out, crl);  // out's reference
    }
  };
  const auto found = db.crls.find(path);
  if (found != db.crls.end() && found->second.generation == generation && found->second.key == key) {
    append(found->second.crls.get());
    return 0;
  }
  crypto::ClearErrors();
  crypto::BioPtr bio(::BIO_new_file(path.c_str(), "rb"));
  if (!bio) return crypto::GetFirstError();
  crypto::X509CrlStackPtr read(sk_X509_CRL_new_null());
  if (!read) return crypto::kOwnError;
  const unsigned long result = ReadCrls(bio.get(), read.get());
  append(read.get());
  if (result != 0 || key.error != 0) {
    if (found != db.crls.end()) db.crls.erase(found);
    return result;
  }
  if (db.crls.size() >= kMaxCrlFiles) db.crls.clear();
  db.crls[path] = CrlEntry{key, generation, std::move(read)};
  return 0;
}

void ForgetSharedDatabase() {
  Database& db = TheDatabase();
  std::lock_guard<std::mutex> lock(db.mutex);
  db.authorities = AuthorityEntry{};
  db.crls.clear();
}

}  // namespace palisar::detail
