// SPDX-License-Identifier: Apache-2.0
// Runs a command-line tool for a test and answers its exit status and output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>

namespace vesktest {

struct CommandResult {
  int status = -1;  // the exit status; -1 when it could not run or did not exit
  std::string output;
};

// Runs command through the shell; the standard error joins the output when wanted.
inline CommandResult RunCommand(const std::string& command, bool withErrors = true) {
  CommandResult result;
  FILE* pipe = ::popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Quotes a text for the shell.
inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace vesktest
