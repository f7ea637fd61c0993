// SPDX-License-Identifier: Apache-2.0
// The security context: the host's one handle on the cryptographic library.
#pragma once

#include <atomic>
#include <memory>

#include "palisar/export.h"
#include "quenor/base/veskobject.h"

namespace palisar::detail {
struct LoadedProviders;
}

// The host makes one before any other security class and destroys it last; every
// security class takes a pointer to it (not owned) and refuses to exist without it.
class PALISAR_EXPORT VeskUseSecurity : public VeskObject {
 public:
  // The number of library locks in the process-wide lock table.
  static constexpr int kLockCount = 39;
  // Bit of a locking request's mode that asks for the lock (clear: release it).
  static constexpr int kLockRequest = 1;

  // threadSafe: install the process-wide lock table unless another context already
  // did (then this one does not own it). initLibraries: InitLibraries() now.
  VeskUseSecurity(bool initLibraries, bool threadSafe);
  // Removes the lock table if this context installed it, and releases what
  // InitLibraries loaded.
  ~VeskUseSecurity() override;

  VeskUseSecurity(const VeskUseSecurity&) = delete;
  VeskUseSecurity& operator=(const VeskUseSecurity&) = delete;

  const char* GetClassNameA() const override { return "VeskUseSecurity"; }

  // Initialises the library once per context: error strings, ciphers and digests,
  // and the "default" and "legacy" providers (older PKCS#12 files use ciphers only
  // the legacy provider has). A second call does nothing.
  void InitLibraries();

  // Registers a user of the context; the argument is neither kept nor inspected.
  void AddCall(VeskObject* user);

  int CallCount() const { return m_callCount.load(std::memory_order_relaxed); }
  bool OwnsLocks() const { return m_ownsLocks; }
  bool LibrariesInited() const { return m_librariesInited; }
  // Whether both providers loaded when the libraries were initialised.
  bool ProvidersLoaded() const;

  // The number of locks in the installed table, 0 when none is installed.
  static int LockTableSize();
  // The locking function of the table: with kLockRequest in mode, waits without
  // time-out for lock n; otherwise releases it. Shared and exclusive requests are
  // alike, and a thread may take a lock it holds again (it then releases it as
  // often). file and line are ignored.
  static void LockingFunction(int mode, int n, const char* file, int line);

 private:
  static bool InstallLockTable();
  static void RemoveLockTable();

  // Connections may start on several threads at once.
  std::atomic<int> m_callCount{0};
  bool m_ownsLocks = false;
  bool m_librariesInited = false;
  std::unique_ptr<palisar::detail::LoadedProviders> m_providers;
};
