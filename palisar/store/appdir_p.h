// The application directory the store's folders lie under.
#pragma once

#include <string>

namespace palisar::detail {

// dir := the application directory without a trailing separator. False with a
// reason in errorText when it cannot be had.
bool ApplicationDirectory(std::string& dir, std::string& errorText);

}  // namespace palisar::detail
