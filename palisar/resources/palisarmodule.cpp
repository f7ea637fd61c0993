// SPDX-License-Identifier: Apache-2.0
// Makes Palisar's texts reachable from every module as soon as the library is loaded.
#include "palisar/resources/palisarmodule.h"

#include <memory>

#include "palisar/resources/strings_p.h"

namespace {

std::unique_ptr<TModule>& Module() {
  static std::unique_ptr<TModule> module =
      std::make_unique<TModule>(nullptr, nullptr, &palisar::detail::kStringTable);
  return module;
}

[[maybe_unused]] const bool g_attached = (Module(), true);

}  // namespace

TModule* GetPalisarModule() { return Module().get(); }
