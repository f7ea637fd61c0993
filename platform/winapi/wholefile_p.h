// SPDX-License-Identifier: Apache-2.0
// Internals of whole-file saves that tests reach.
#pragma once

#include <string>

namespace detail {

// Whether saves may use unnamed (O_TMPFILE) files; true unless a test turns it off
// to exercise the named temporaries a file system without them gets.
void AllowUnnamedTemporaries(bool allowed);

// Whether name (a folder entry) is a temporary of a save of the file named base.
bool IsTemporaryName(const std::string& name, const std::string& base);

}  // namespace detail
