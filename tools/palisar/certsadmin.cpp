// SPDX-License-Identifier: Apache-2.0
// palisar certs import/export/remove: the administration's work on the command line, and passwords.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "palisar/dialogs/veskcertadmin.h"
#include "platform/winapi/codepage.h"
#include "platform/winapi/fileapi.h"
#include "tools/palisar/cli.h"
#include "tools/palisar/commands.h"

namespace {

constexpr int kPasswordPrompt = 22938;
constexpr int kPasswordNeeded = 22939;

int CategoryIndex(const std::string& name) {
  if (name == "personal") return VeskCertAdmin::kPersonal;
  if (name == "other") return VeskCertAdmin::kOther;
  if (name == "intermediate") return VeskCertAdmin::kIntermediate;
  if (name == "trusted") return VeskCertAdmin::kTrusted;
  return VeskCertAdmin::kSorted;
}

// Prints what the step did on standard output, or why not on standard error.
int Finish(const VeskCertAdmin::Result& result) {
  for (const std::string& line : result.lines) {
    std::fprintf(result.ok ? stdout : stderr, "%s%s\n", result.ok ? "" : "palisar: ", Cp1252ToUtf8(line).c_str());
  }
  return result.ok ? cli::kExitOk : cli::kExitFailure;
}

// Asks for a password on the terminal without echo; false when there is no terminal.
bool Prompt(const char* what, std::string& password) {
  if (!::isatty(STDIN_FILENO)) return false;
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // Quiet before the prompt shows, and without flushing: an answer typed as soon as
  // the prompt appears is neither echoed nor lost.
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return false;
  std::fprintf(stderr, "%s: ", what);
  std::fflush(stderr);
  std::string line;
  char c = 0;
  bool read = false;
  while (::read(STDIN_FILENO, &c, 1) == 1) {
    read = true;
    if (c == '\n') break;
    line += c;
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  std::fprintf(stderr, "\n");
  if (!read) return false;
  password = std::move(line);
  return true;
}

}  // namespace

bool ResolvePassword(PasswordSource& source) {
  if (source.given) return true;
  if (!source.file.empty()) {
    std::ifstream in(source.file, std::ios::binary);
    if (!in) {
      cli::Fail("--password-file " + source.file + ": " + FormatSystemMessage(static_cast<DWORD>(errno)));
      return false;
    }
    // The first line is the password; its line end is not.
    std::getline(in, source.password);
    if (!source.password.empty() && source.password.back() == '\r') source.password.pop_back();
    source.given = true;
    return true;
  }
  if (!source.needed) return true;
  if (Prompt(cli::CatalogueText(kPasswordPrompt).c_str(), source.password)) {
    source.given = true;
    return true;
  }
  cli::Fail(cli::CatalogueText(kPasswordNeeded));
  return false;
}

int RunCertsImport(VeskUseSecurity& security, const std::string& file, PasswordSource password,
                   const std::string& category) {
  // Only a PKCS#12 file has a password to ask for.
  const std::string lower = file.size() >= 4 ? file.substr(file.size() - 4) : std::string();
  password.needed = lower == ".pfx" || lower == ".p12";
  if (!ResolvePassword(password)) return cli::kExitFailure;
  VeskCertAdmin admin(&security);
  return Finish(admin.Import(file, password.given ? password.password.c_str() : nullptr,
                             category.empty() ? VeskCertAdmin::kSorted : CategoryIndex(category)));
}

int RunCertsExport(VeskUseSecurity& security, const ExportOptions& options, PasswordSource password) {
  VeskCertAdmin::Format format = VeskCertAdmin::Format::Base64;
  if (options.format == "pkcs7") format = VeskCertAdmin::Format::Pkcs7;
  if (options.format == "pkcs12") format = VeskCertAdmin::Format::Pkcs12;
  password.needed = format == VeskCertAdmin::Format::Pkcs12;
  if (!ResolvePassword(password)) return cli::kExitFailure;
  VeskCertAdmin admin(&security);
  return Finish(admin.Export(CategoryIndex(options.category), options.index, options.file, format, options.withKey,
                             password.given ? password.password.c_str() : nullptr, options.withPath));
}

int RunCertsRemove(VeskUseSecurity& security, const std::string& category, int index) {
  VeskCertAdmin admin(&security);
  return Finish(admin.Remove(CategoryIndex(category), index));
}
