// SPDX-License-Identifier: Apache-2.0
// palisar: a command-line host that uses the security library as an emulator would.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "palisar/line/veskusesecurity.h"
#include "palisar/version.h"
#include "platform/winapi/codepage.h"
#include "platform/window/consolepresenter.h"
#include "platform/window/tapplication.h"
#include "quenor/base/veskmodule.h"
#include "quenor/version.h"
#include "tools/palisar/cli.h"
#include "tools/palisar/commands.h"

#ifndef VESK_VERSION
// Parses the command line with CLI11 and runs the one subcommand given, or prints the version and
// the security context's state when none is. Options are bound to local variables and option
// structs that the Run functions read after cli::Parse succeeds. After parsing, order matters:
// admin runs before any TApplication exists, catalogue, connect, netinfo and demo run under a
// console TApplication, and the certificate and list commands also share one VeskUseSecurity built
// after those. VESK_VERSION falls back to 0.0.0 when the build does not define it.
#define VESK_VERSION "0.0.0"
#endif

namespace {

// Prints a catalogue text of either library; an id without a text is a failure,
// reported with the catalogue's own fallback text.
int PrintCatalogue(unsigned id) {
  bool found = false;
  // The option only accepts 0-65535, so the cast to int keeps the value.
  const std::string text = cli::CatalogueText(static_cast<int>(id), &found);
  if (!found) return cli::Fail("catalogue " + std::to_string(id) + ": " + text);
  std::printf("%s\n", text.c_str());
  return cli::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a save fail (EFBIG) and leave the earlier file, rather
  // than end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // The second argument sets the program name shown in help.
  CLI::App app{"palisar - opens host lines and administers certificates as an emulator would", "palisar"};
  // The tool's own version, then the libraries' it actually loaded.
  app.set_version_flag("--version", std::string("palisar ") + VESK_VERSION + "\nlibraries: palisar " +
                                        PalisarVersion() + ", quenor " + QuenorVersion());
  // Zero or one subcommand; with none, the status block at the end is printed.
  app.require_subcommand(0, 1);

  unsigned id = 0;
  CLI::App* catalogue = app.add_subcommand("catalogue", "print the catalogue text of an id");
  // The transform restricts the id to 0-65535 as it is parsed.
  catalogue->add_option("ID", id, "catalogue id (0-65535)")->required()->transform(cli::Decimal(0, 65535));

  ConnectOptions connectOptions;
  CLI::App* connect = app.add_subcommand(
      "connect", "open a plain line to HOST PORT and relay standard input and output");
  connect->add_option("HOST", connectOptions.host, "host name, IPv4 address or IPv6 address ([::1] or ::1)")->required();
  connect->add_option("PORT", connectOptions.port, "port number")->required()->transform(cli::Port());
  connect->add_flag("--notify", connectOptions.notify,
                    "drive the line by window notifications instead of blocking calls");
  connect->add_option("--trace", connectOptions.traceFile, "write the traffic to this trace file");
  // The method number is parsed as a decimal within 0-65535; the help lists the values it offers.
  connect->add_option("--tls", connectOptions.tlsMethod,
                      "start SSL once connected: 117 negotiate, 123 SSL 2, 132 SSL 3, 210 TLS 1.0")
      ->transform(cli::Decimal(0, 65535));
  connect->add_flag("--verify", connectOptions.verify, "verify the server certificate against the database");
  connect->add_flag("--crl", connectOptions.crl, "check the revocation lists while verifying");
  connect->add_flag("--unattended", connectOptions.unattended,
                    "no dialogs: problems refuse, the client certificate comes from --cert");
  connect->add_flag("--ebcdic", connectOptions.ebcdic,
                    "show the trace's characters translated from EBCDIC (code page 037), as a 3270 host sends them");
  // Capped at 86400 seconds, one day; 0 turns the limit off.
  connect->add_option("--timeout", connectOptions.timeout,
                      "seconds for the name lookup and connect, and again for the SSL handshake; 0: no limit")
      ->transform(cli::Decimal(0, 86400));
  connect->add_flag("--legacy-host-match", connectOptions.legacyHostMatch,
                    "check the host name the older way: anywhere in the certificate's common name");
  // --cert and --password each need the other. The second needs() can only be set once --password
  // exists, hence the lookup by name.
  CLI::Option* certOption =
      connect->add_option("--cert", connectOptions.certFile, "client certificate file for --unattended");
  connect->add_option("--password", connectOptions.password, "password of the --cert file")->needs(certOption);
  certOption->needs(connect->get_option("--password"));

  CLI::App* demo = app.add_subcommand(
      "demo", "the main job: a secure line to a loopback host with a generated authority, then clean-up");

  CLI::App* netinfo = app.add_subcommand("netinfo", "print the sockets layer's and the computer's data");

  CLI::App* certs = app.add_subcommand("certs", "the certificate database");
  // certs, like crl below, demands exactly one of its own subcommands.
  certs->require_subcommand(1);
  std::string category;
  CLI::App* certsList = certs->add_subcommand("list", "print the four certificate lists, or one");
  // CATEGORY is optional; left empty, all four lists are printed.
  certsList->add_option("CATEGORY", category, "personal, other, intermediate or trusted")
      ->check(CLI::IsMember({"personal", "other", "intermediate", "trusted"}));
  std::string source;
  // index stays 0 when INDEX is left out.
  int index = 0;
  bool crl = false;
  CLI::App* certsShow = certs->add_subcommand("show", "print one certificate: fields, extensions, status, path");
  certsShow->add_option("SOURCE", source, "a PEM or DER file, or a category")->required();
  certsShow->add_option("INDEX", index, "the certificate's index in the category")
      ->transform(cli::Decimal(0, 1 << 30));
  certsShow->add_flag("--crl", crl, "check the revocation lists too");

  CLI::App* crls = app.add_subcommand("crl", "the revocation lists of the certificate database");
  crls->require_subcommand(1);
  std::string crlCategory;
  int crlIndex = 0;
  CLI::App* crlFetch = crls->add_subcommand(
      "fetch", "fetch a fresh revocation list from a certificate's distribution points");
  crlFetch->add_option("CATEGORY", crlCategory, "personal, other, intermediate or trusted")
      ->required()
      ->check(CLI::IsMember({"personal", "other", "intermediate", "trusted"}));
  crlFetch->add_option("INDEX", crlIndex, "the certificate's index in the category")
      ->required()
      ->transform(cli::Decimal(0, 1 << 30));
  CLI::App* crlList = crls->add_subcommand("list", "print every revocation list with its issuer and dates");

  // Shared by import, export and remove, while the earlier commands build their own IsMember
  // check.
  const auto categories = CLI::IsMember({"personal", "other", "intermediate", "trusted"});
  // One PasswordSource serves both import and export; only one subcommand runs, so they never
  // overwrite each other.
  PasswordSource password;
  auto addPassword = [&password](CLI::App* command, const char* what) {
    CLI::Option* given = command->add_option("--password", password.password, what);
    // given is set each time --password appears, so even an empty password on the command line
    // counts as given.
    given->each([&password](const std::string&) { password.given = true; });
    // --password-file excludes --password, so at most one password source is used.
    command->add_option("--password-file", password.file, "read the password from the first line of this file")
        ->excludes(given);
  };
  std::string importFile;
  std::string importCategory;
  CLI::App* certsImport = certs->add_subcommand(
      "import", "import a certificate, PKCS#12 or revocation-list file, sorted as the administration sorts");
  certsImport->add_option("FILE", importFile, "the file (.cer .crt .der .pem .p7b .p7c .pfx .p12 .crl ...)")
      ->required();
  certsImport->add_option("--category", importCategory, "put every certificate into this list instead")
      ->check(categories);
  addPassword(certsImport, "password of a PKCS#12 file (it also protects the stored key)");
  ExportOptions exportOptions;
  CLI::App* certsExport = certs->add_subcommand("export", "write one stored certificate to a file");
  certsExport->add_option("CATEGORY", exportOptions.category, "personal, other, intermediate or trusted")
      ->required()
      ->check(categories);
  certsExport->add_option("INDEX", exportOptions.index, "the certificate's index in the category")
      ->required()
      ->transform(cli::Decimal(0, 1 << 30));
  certsExport->add_option("FILE", exportOptions.file, "the file to write")->required();
  certsExport->add_option("--format", exportOptions.format, "base64 (default), pkcs7 or pkcs12")
      ->check(CLI::IsMember({"base64", "pkcs7", "pkcs12"}));
  certsExport->add_flag("--with-key", exportOptions.withKey, "include the private key (pkcs12)");
  certsExport->add_flag("--with-path", exportOptions.withPath, "include the verified path (pkcs7, pkcs12)");
  addPassword(certsExport, "password of the stored key and of the PKCS#12 file");
  std::string removeCategory;
  int removeIndex = 0;
  CLI::App* certsRemove = certs->add_subcommand("remove", "remove one stored certificate (and a personal one's key)");
  certsRemove->add_option("CATEGORY", removeCategory, "personal, other, intermediate or trusted")
      ->required()
      ->check(categories);
  certsRemove->add_option("INDEX", removeIndex, "the certificate's index in the category")
      ->required()
      ->transform(cli::Decimal(0, 1 << 30));

  AdminOptions adminOptions;
  CLI::App* admin = app.add_subcommand("admin", "open the certificate administration dialog");
  admin->add_flag("--us", adminOptions.usDates, "show dates as month/day/year");
  admin->add_flag("--offscreen", adminOptions.offscreen, "draw nowhere (no display needed)");

  // A value here means parsing itself ended the run, with that exit code.
  if (const std::optional<int> exitCode = cli::Parse(app, argc, argv)) return *exitCode;

  // The administration makes its own widget application, which must come first.
  if (*admin) return RunAdmin(adminOptions);

  // Commands from here on report through a console presenter.
  TApplication application("palisar", std::make_unique<ConsolePresenter>());
  if (*catalogue) return PrintCatalogue(id);
  if (*connect) return RunConnect(connectOptions);
  if (*netinfo) return RunNetInfo();
  if (*demo) return RunDemo();

  // Built only for the commands below, so the earlier ones never construct this one.
  VeskUseSecurity security(true, true);
  if (*certsList) return RunCertsList(security, category);
  if (*certsShow) return RunCertsShow(security, source, index, crl);
  if (*crlFetch) return RunCrlFetch(security, crlCategory, crlIndex);
  if (*crlList) return RunCrlList(security);
  if (*certsImport) return RunCertsImport(security, importFile, password, importCategory);
  if (*certsExport) return RunCertsExport(security, exportOptions, password);
  if (*certsRemove) return RunCertsRemove(security, removeCategory, removeIndex);

  // Reached only with no subcommand, since each subcommand's branch above returns.
  std::printf("palisar %s\n", VESK_VERSION);
  std::printf("security context: libraries %s, providers %s, lock table %d\n",
              security.LibrariesInited() ? "initialised" : "not initialised",
              security.ProvidersLoaded() ? "default+legacy" : "missing",
              VeskUseSecurity::LockTableSize());
  std::printf("run 'palisar --help' for the commands\n");
  return 0;
}
