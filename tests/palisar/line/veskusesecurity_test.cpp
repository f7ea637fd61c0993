// SPDX-License-Identifier: Apache-2.0
// The security context: initialisation once, the lock table's ownership and its locks.
#include "palisar/line/veskusesecurity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "palisar/crypto/opensslptr.h"

// Tests a security context built from two flags: the first initialises the libraries and loads
// providers at construction, and the second makes the context thread-safe by taking a process-wide
// lock table. Library setup can also be requested later and still happens once. Only the first
// thread-safe context alive owns the table, which holds 39 locks until that owner is destroyed,
// whatever other contexts come and go. Locks are taken and released through the static
// LockingFunction by lock number, so every context shares them. LockTableSize is static too, so
// each test expects no other owner to be alive when it starts. The last test writes and reads back
// an RC2-40 PKCS#12, which only works after initialisation.
TEST(VeskUseSecurity, WithoutInitOrThreadSafetyHasNeither) {
  VeskUseSecurity security(false, false);
  EXPECT_FALSE(security.LibrariesInited());
  EXPECT_FALSE(security.OwnsLocks());
  // The size is static, so 0 here also proves that no earlier test left an owning context alive.
  EXPECT_EQ(VeskUseSecurity::LockTableSize(), 0);
  EXPECT_EQ(security.CallCount(), 0);
  EXPECT_STREQ(security.GetClassNameA(), "VeskUseSecurity");
  // Setup skipped at construction can still be done afterwards with an explicit call.
  security.InitLibraries();
  EXPECT_TRUE(security.LibrariesInited());
}

TEST(VeskUseSecurity, InitLibrariesTwiceInitialisesOnce) {
  // With the first flag set, construction alone initialises, so both states are true before any
  // explicit call.
  VeskUseSecurity security(true, false);
  ASSERT_TRUE(security.LibrariesInited());
  EXPECT_TRUE(security.ProvidersLoaded());
  // The repeated call must leave both states true rather than reset or unload anything.
  security.InitLibraries();
  EXPECT_TRUE(security.LibrariesInited());
  EXPECT_TRUE(security.ProvidersLoaded());
}

TEST(VeskUseSecurity, FirstThreadSafeContextOwnsTheLockTable) {
  // Heap allocation lets the test destroy the non-owner first and then the owner.
  auto* first = new VeskUseSecurity(false, true);
  auto* second = new VeskUseSecurity(false, true);
  EXPECT_TRUE(first->OwnsLocks());
  EXPECT_FALSE(second->OwnsLocks());
  EXPECT_EQ(VeskUseSecurity::LockTableSize(), 39);
  delete second;
  // Destroying a context that never took the table leaves the table to its owner.
  EXPECT_EQ(VeskUseSecurity::LockTableSize(), 39) << "the second context never owned it";
  delete first;
  // Only the owner's destruction empties the table.
  EXPECT_EQ(VeskUseSecurity::LockTableSize(), 0);
}

TEST(VeskUseSecurity, AddCallCountsEveryRegistration) {
  VeskUseSecurity security(false, false);
  // A null argument counts like any other, so the count rises by one per call whatever is passed.
  security.AddCall(nullptr);
  security.AddCall(&security);
  EXPECT_EQ(security.CallCount(), 2);
}

TEST(VeskUseSecurity, LockRequestBlocksUntilTheHolderReleases) {
  VeskUseSecurity security(false, true);
  constexpr int kLock = 7;
  // The file and line arguments are optional: the worker below passes null and 0 and locking still
  // works.
  VeskUseSecurity::LockingFunction(VeskUseSecurity::kLockRequest, kLock, __FILE__, __LINE__);
  std::atomic<bool> acquired = false;
  std::thread other([&] {
    VeskUseSecurity::LockingFunction(VeskUseSecurity::kLockRequest, kLock, nullptr, 0);
    acquired = true;
    // A mode of 0 releases the lock that the worker took.
    VeskUseSecurity::LockingFunction(0, kLock, nullptr, 0);
  });
  // The other thread must still be waiting while the lock is held.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // After 100 ms the worker must still be blocked on lock 7; the atomic lets this thread read the
  // flag the worker sets.
  EXPECT_FALSE(acquired.load());
  // Another lock number is independent of the held one.
  VeskUseSecurity::LockingFunction(VeskUseSecurity::kLockRequest, kLock + 1, nullptr, 0);
  VeskUseSecurity::LockingFunction(0, kLock + 1, nullptr, 0);
  // Releasing lock 7 lets the worker take it, set the flag and release it; join then waits for all
  // of that before the final check.
  VeskUseSecurity::LockingFunction(0, kLock, nullptr, 0);
  other.join();
  EXPECT_TRUE(acquired.load());
}

// Older software protects the certificates of a PKCS#12 file with 40-bit RC2,
// which OpenSSL 3 offers only through its legacy provider.
TEST(VeskUseSecurity, OpensLegacyEncryptedPkcs12AfterInit) {
  // Initialisation loads the provider that the RC2-40 encryption below needs.
  VeskUseSecurity security(true, false);
  using namespace palisar::crypto;
  EvpPkeyPtr key(::EVP_RSA_gen(2048));
  ASSERT_TRUE(key);
  X509Ptr cert(::X509_new());
  ::X509_set_version(cert.get(), 2);
  ::ASN1_INTEGER_set(::X509_get_serialNumber(cert.get()), 1);
  ::X509_gmtime_adj(::X509_getm_notBefore(cert.get()), 0);
  ::X509_gmtime_adj(::X509_getm_notAfter(cert.get()), 3600);
  X509_NAME* name = ::X509_get_subject_name(cert.get());
  ::X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("legacy"), -1, -1, 0);
  ::X509_set_issuer_name(cert.get(), name);
  ::X509_set_pubkey(cert.get(), key.get());
  ASSERT_GT(::X509_sign(cert.get(), key.get(), ::EVP_sha256()), 0);

  // Password "pw", friendly name "legacy", no extra CA certificates; the key is encrypted with
  // 3DES and the certificate with 40-bit RC2, using 2048 iterations, a MAC iteration count of 1
  // and key type 0.
  Pkcs12Ptr made(::PKCS12_create("pw", "legacy", key.get(), cert.get(), nullptr,
                                 NID_pbe_WithSHA1And3_Key_TripleDES_CBC,
                                 NID_pbe_WithSHA1And40BitRC2_CBC, 2048, 1, 0));
  ASSERT_TRUE(made) << "writing RC2-40 needs the legacy provider";
  unsigned char* der = nullptr;
  // A DER round trip makes the parse below work on bytes read back, not on the object just built;
  // i2d allocates der, and d2i advances only the copy p, so der can still be freed.
  const int length = ::i2d_PKCS12(made.get(), &der);
  ASSERT_GT(length, 0);
  const unsigned char* p = der;
  Pkcs12Ptr read(::d2i_PKCS12(nullptr, &p, length));
  ::OPENSSL_free(der);
  ASSERT_TRUE(read);

  EVP_PKEY* parsedKey = nullptr;
  X509* parsedCert = nullptr;
  // A return of 1 means the password decrypted both bags; the key and certificate it returns are
  // owned by the caller and are adopted by the holders next.
  ASSERT_EQ(::PKCS12_parse(read.get(), "pw", &parsedKey, &parsedCert, nullptr), 1);
  EvpPkeyPtr keyHolder(parsedKey);
  X509Ptr certHolder(parsedCert);
  ASSERT_TRUE(certHolder);
  // X509_cmp returns 0 only when the parsed certificate equals the one that was signed above.
  EXPECT_EQ(::X509_cmp(certHolder.get(), cert.get()), 0);
}
