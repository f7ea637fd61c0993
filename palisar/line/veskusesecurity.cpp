// SPDX-License-Identifier: Apache-2.0
// The security context: library initialisation and the process-wide lock table.
#include "palisar/line/veskusesecurity.h"

#include <mutex>

#include "palisar/crypto/opensslptr.h"

namespace palisar::detail {

struct LoadedProviders {
  crypto::ProviderPtr legacy;
  crypto::ProviderPtr standard;
};

}  // namespace palisar::detail

namespace {

// One table per process, installed by the first thread-safe context. Installation
// and removal happen while no other thread uses the library, as the host promises.
std::recursive_mutex* g_lockTable = nullptr;

}  // namespace

bool VeskUseSecurity::InstallLockTable() {
  if (g_lockTable) return false;
  g_lockTable = new std::recursive_mutex[kLockCount];
  // OpenSSL 3 locks itself and has no locking callback to register: the table is
  // there for the host and behaves as before, but the library never calls it.
  return true;
}

void VeskUseSecurity::RemoveLockTable() {
  if (!g_lockTable) return;
  delete[] g_lockTable;
  g_lockTable = nullptr;
}

int VeskUseSecurity::LockTableSize() { return g_lockTable ? kLockCount : 0; }

void VeskUseSecurity::LockingFunction(int mode, int n, const char*, int) {
  if (!g_lockTable || n < 0 || n >= kLockCount) return;
  if (mode & kLockRequest) {
    g_lockTable[n].lock();
  } else {
    g_lockTable[n].unlock();
  }
}

VeskUseSecurity::VeskUseSecurity(bool initLibraries, bool threadSafe) {
  m_ownsLocks = threadSafe ? InstallLockTable() : false;
  if (initLibraries) InitLibraries();
  m_callCount = 0;
}

VeskUseSecurity::~VeskUseSecurity() {
  if (m_ownsLocks) RemoveLockTable();
  // Error strings and algorithm tables stay with OpenSSL 3 until exit; what this
  // context loaded itself is released.
  m_providers.reset();
}

void VeskUseSecurity::InitLibraries() {
  if (m_librariesInited) return;
  ::OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  ::OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
  m_providers = std::make_unique<palisar::detail::LoadedProviders>();
  // Both, explicitly: loading only "legacy" would switch the implicit default off.
  m_providers->legacy.reset(::OSSL_PROVIDER_load(nullptr, "legacy"));
  m_providers->standard.reset(::OSSL_PROVIDER_load(nullptr, "default"));
  m_librariesInited = true;
}

bool VeskUseSecurity::ProvidersLoaded() const {
  return m_providers && m_providers->legacy && m_providers->standard;
}

void VeskUseSecurity::AddCall(VeskObject*) { m_callCount.fetch_add(1, std::memory_order_relaxed); }
