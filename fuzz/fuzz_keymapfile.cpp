// SPDX-License-Identifier: Apache-2.0
// Fuzz target: a key file read into a key table, and what is read written and read again alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "quenor/keyboard/keyfile_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view image(reinterpret_cast<const char*>(data), size);
  std::string description;
  std::vector<Key> keys;
  if (!quenor::detail::ParseKeyFile(image, description, keys)) return 0;
  // Whatever was accepted must survive a save and a reload unchanged.
  const std::string again = quenor::detail::FormatKeyFile(description, "Thu Jan  1 00:00:00 1970", keys);
  std::string description2;
  std::vector<Key> keys2;
  if (!quenor::detail::ParseKeyFile(again, description2, keys2) || description2 != description || keys2 != keys)
    std::abort();
  return 0;
}
