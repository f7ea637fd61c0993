// SPDX-License-Identifier: Apache-2.0
// Creates Quenor's module object when the library is loaded and destroys it at unload.
#include "quenor/base/veskmodule.h"

#include <memory>

#include "quenor/resources/strings_p.h"

namespace {

// Built on first use and at load time, so that the module and its catalogue exist
// from library attach until the library's statics are destroyed at detach.
std::unique_ptr<TModule>& Module() {
  static std::unique_ptr<TModule> module =
      std::make_unique<TModule>(nullptr, nullptr, &quenor::detail::kStringTable);
  return module;
}

[[maybe_unused]] const bool g_attached = (Module(), true);

}  // namespace

TModule* GetZantLibModule() { return Module().get(); }
