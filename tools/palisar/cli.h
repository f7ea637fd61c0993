// SPDX-License-Identifier: Apache-2.0
// The palisar tool's command-line conventions, shared by every command.
//
// What a person or a script may rely on, whatever the command:
//   exit 0  the command did what was asked (--help and --version included);
//   exit 1  the command failed; the reason is on standard error;
//   exit 2  the command line is wrong; the reason and the command's usage line are on
//           standard error, and nothing was done (no file read, no connection tried).
// Standard output carries only results; every error and diagnostic goes to standard error.
// Numbers on the command line are decimal: digits only, a leading zero does not make
// them octal, and each is checked against its range while the line is parsed.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Parses the command line. Answers nothing when the tool goes on with the command;
// otherwise the exit code to leave with: 0 after --help or --version (printed on
// standard output), kExitUsage after a usage error (printed on standard error with
// the usage line of the command that was being read).
std::optional<int> Parse(CLI::App& app, int argc, char** argv);

// Prints "palisar: TEXT" on standard error and answers kExitFailure, so that a
// command can end with `return cli::Fail(...)`.
int Fail(const std::string& text);

// A catalogue text of either library as UTF-8 (the catalogue's fallback when the id
// has none; `found` says which). Needs the window layer's application.
std::string CatalogueText(int id, bool* found = nullptr);

// A decimal number from min to max, for transform(): "not a number" when the value
// is anything but an optional minus sign and digits, "not in range MIN-MAX" when it
// lies outside. Leading zeros are dropped, so that the option's own conversion
// (which would read them as octal) sees the decimal value.
CLI::Validator Decimal(long long min, long long max);

// A TCP port: decimal, 1-65535. Checked before any connection is tried.
CLI::Validator Port();

}  // namespace cli
