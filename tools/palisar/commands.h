// The palisar tool's commands beyond the catalogue.
#pragma once

#include <string>

class VeskUseSecurity;

struct ConnectOptions {
  std::string host;
  std::string port;
  bool notify = false;
  std::string traceFile;  // empty: no trace
};

// Opens a plain line to host and port as an emulator would and relays standard
// input to the host and the host's data to standard output until the host closes.
// Answers the process's exit code; errors go to standard error with their texts.
int RunConnect(const ConnectOptions& options);

// Prints what the sockets layer and the computer's name and address are.
int RunNetInfo();

// Prints the certificates of one category (personal, other, intermediate,
// trusted) or of all four when category is empty. Exit code: 0, or 1 when a
// category name is unknown or a file cannot be read (the reason is printed).
int RunCertsList(VeskUseSecurity& security, const std::string& category);

// Prints one certificate, verified against the stored authorities (and the
// revocation lists when crl is set): from a PEM or DER file, or the index-th of
// a category. Exit code 0, or 1 with the reason printed.
int RunCertsShow(VeskUseSecurity& security, const std::string& fileOrCategory, int index, bool crl);
