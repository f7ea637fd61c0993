// SPDX-License-Identifier: Apache-2.0
// Path arithmetic shared by the file helpers: separators, the current directory, full paths.
#pragma once

#include <string>

namespace detail {

// Turns every backslash into a slash, in place.
void ToSlashes(std::string& path);

// The process's current directory without a trailing slash ("/" for the root);
// empty when it cannot be read.
std::string CurrentDirectory();

// The full path of a file name, by arithmetic on the current directory (which is
// never changed): slashes first; an absolute name (leading "/", also the rooted
// "\dir" form) stays; leading "../" parts climb from the current directory (never
// above the root); anything else is appended to the current directory.
std::string QualifyFilePath(std::string path);

// As QualifyFilePath for a directory, which keeps or gains a trailing slash; an
// empty path is the current directory.
std::string QualifyDirectoryPath(std::string path);

}  // namespace detail
