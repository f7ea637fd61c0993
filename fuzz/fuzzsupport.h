// SPDX-License-Identifier: Apache-2.0
// What every fuzz target needs once per process: the security context and the catalogue.
#pragma once

#include "palisar/line/veskusesecurity.h"
#include "palisar/resources/palisarmodule.h"

namespace veskfuzz {

inline VeskUseSecurity& Security() {
  static VeskUseSecurity* security = [] {
    GetPalisarModule();  // the security library's texts join the catalogue
    return new VeskUseSecurity(true, false);  // lives as long as the process
  }();
  return *security;
}

}  // namespace veskfuzz
