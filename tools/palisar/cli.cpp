// SPDX-License-Identifier: Apache-2.0
// The palisar tool's command-line conventions: parsing with exit codes, errors on standard error.
#include "tools/palisar/cli.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "palisar/resources/palisarmodule.h"
#include "platform/winapi/codepage.h"
#include "quenor/base/veskmsgs.h"

namespace cli {

namespace {

// The command that was being read when parsing stopped, and its full name
// ("palisar certs show"), so that the usage line shown is the one that helps.
const CLI::App* DeepestCommand(const CLI::App& app, std::string& name) {
  const CLI::App* command = &app;
  name = app.get_name();
  for (;;) {
    const std::vector<CLI::App*> parsed = command->get_subcommands();
    if (parsed.empty()) return command;
    command = parsed.front();
    name += " " + command->get_name();
  }
}

}  // namespace

std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::CallForHelp&) {
    // The top-level help hands over to the command given, with its full name.
    std::fputs(app.help().c_str(), stdout);
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
    return kExitOk;
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    std::string name;
    const CLI::App* command = DeepestCommand(app, name);
    // The parser names the top-level command itself in some of its messages.
    std::string what = e.what();
    const std::string self = app.get_name() + ": ";
    if (what.rfind(self, 0) == 0) what.erase(0, self.size());
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), what.c_str());
    std::string usage;
    if (auto formatter = std::dynamic_pointer_cast<CLI::Formatter>(command->get_formatter())) {
      usage = formatter->make_usage(command, name);
    } else {
      usage = "Usage: " + name + "\n";
    }
    std::fputs(usage.c_str(), stderr);
    std::fprintf(stderr, "Run '%s --help' for more information.\n", name.c_str());
    return kExitUsage;
  }
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "palisar: %s\n", text.c_str());
  return kExitFailure;
}

std::string CatalogueText(int id, bool* found) {
  GetPalisarModule();  // the security library's texts are part of the catalogue
  char text[4096];
  const int length = VeskMsgs(nullptr).LoadStringA(id, text, sizeof text);
  if (found) *found = length != 0;
  return Cp1252ToUtf8(text);
}

CLI::Validator Decimal(long long min, long long max) {
  const std::string range = std::to_string(min) + "-" + std::to_string(max);
  return CLI::Validator(
      [min, max, range](std::string& value) -> std::string {
        const bool negative = !value.empty() && value.front() == '-';
        const std::size_t digits = negative ? 1 : 0;
        if (value.size() == digits || value.find_first_not_of("0123456789", digits) != std::string::npos) {
          return "not a number";
        }
        // Too long for any range we check, but still a number.
        long long number = 0;
        const auto [end, error] = std::from_chars(value.data() + digits, value.data() + value.size(), number);
        if (error != std::errc() || end != value.data() + value.size()) return "not in range " + range;
        if (negative) number = -number;
        if (number < min || number > max) return "not in range " + range;
        value = std::to_string(number);
        return {};
      },
      "decimal " + range);
}

CLI::Validator Port() { return Decimal(1, 65535).description("port 1-65535"); }

}  // namespace cli
