// SPDX-License-Identifier: Apache-2.0
// A keyboard test's surroundings: a headless application and a scratch current directory.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/headlessapp.h"
#include "tests/support/scratchdir.h"

namespace vesktest {

// Key files lie in the current directory, so each test works in its own and goes back.
class KeyboardDir {
 public:
  KeyboardDir() {
    char* old = ::getcwd(nullptr, 0);
    if (!old) std::abort();
    m_old = old;
    std::free(old);
    if (::chdir(m_dir.Path().c_str()) != 0) std::abort();
  }
  ~KeyboardDir() {
    if (::chdir(m_old.c_str()) != 0) std::abort();
  }
  KeyboardDir(const KeyboardDir&) = delete;
  KeyboardDir& operator=(const KeyboardDir&) = delete;

  const ScratchDir& Dir() const { return m_dir; }
  std::string Read(const std::string& name) const { return ReadFile(m_dir / name); }

 private:
  ScratchDir m_dir;
  std::string m_old;
};

}  // namespace vesktest
