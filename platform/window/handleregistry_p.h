// SPDX-License-Identifier: Apache-2.0
// A process-wide table from numbered handles to the live objects they name.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace detail {

// Handles are numbers, never addresses, so that a stale handle finds nothing instead
// of freed memory. Objects add themselves on construction and remove themselves first
// thing on destruction; a visitor runs under the lock, so an object being destroyed on
// another thread is either seen whole or not at all.
template <class Handle, class Object>
class HandleRegistry {
 public:
  explicit HandleRegistry(std::uintptr_t first) : m_next(first) {}

  // Answers a fresh handle, never given out before, naming object.
  Handle Add(Object* object) {
    std::lock_guard guard(m_lock);
    const Handle handle = reinterpret_cast<Handle>(m_next++);
    m_objects.emplace(handle, object);
    return handle;
  }

  void Remove(Handle handle) {
    std::lock_guard guard(m_lock);
    m_objects.erase(handle);
  }

  // Calls visit(object) with the live object of handle; false (and no call) when none.
  template <class Visit>
  bool Find(Handle handle, Visit visit) {
    std::lock_guard guard(m_lock);
    auto it = m_objects.find(handle);
    if (it == m_objects.end()) return false;
    visit(it->second);
    return true;
  }

  // Calls visit(handle, object) for every live object, in no particular order.
  template <class Visit>
  void ForEach(Visit visit) {
    std::lock_guard guard(m_lock);
    for (const auto& [handle, object] : m_objects) visit(handle, object);
  }

 private:
  std::mutex m_lock;
  std::unordered_map<Handle, Object*> m_objects;
  std::uintptr_t m_next;
};

}  // namespace detail
