// SPDX-License-Identifier: Apache-2.0
// The container library's array of strings, as the libraries' interfaces pass it.
#pragma once

#include <string>
#include <vector>

using TStringArray = std::vector<std::string>;
