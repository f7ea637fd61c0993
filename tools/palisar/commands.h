// SPDX-License-Identifier: Apache-2.0
// The palisar tool's commands beyond the catalogue.
#pragma once

#include <cstdio>
#include <string>

typedef struct x509_st X509;
class TWindow;
class VeskCommLine;
class VeskUseSecurity;

struct ConnectOptions {
  std::string host;
  std::string port;
  bool notify = false;
  std::string traceFile;  // empty: no trace
  // SSL after the plain connect: the method (VeskSSLComm::VeskSSLMethod), 0 for none.
  int tlsMethod = 0;
  bool verify = false;
  bool crl = false;
  bool unattended = false;
  std::string certFile;  // the unattended client certificate, with its password
  std::string password;
  bool legacyHostMatch = false;  // the older host-name rule: host text within the common name
  int timeout = 30;              // seconds for lookup and connect, and for the handshake; 0: none
  bool ebcdic = false;           // the trace's character column translated from EBCDIC
};

// Opens a plain line to host and port as an emulator would and relays standard
// input to the host and the host's data to standard output until the host closes.
// Answers the process's exit code; errors go to standard error with their texts.
// With a TLS method, starts SSL once the line stands and prints the cipher, the
// certificate problem codes and the server's names to standard error first.
int RunConnect(const ConnectOptions& options);

// Has window print on standard error what the revocation-list downloads tell it
// (message 1124).
void ReportCrlDownloads(TWindow& window);

// Prints an established SSL line's cipher, the server certificate's subject and
// issuer, its status, the handshake's verdicts and the certificate problem codes.
void PrintSecurity(VeskCommLine& line, std::FILE* out);

// The main job: a secure line to a loopback host of its own (openssl s_server
// with a certificate for localhost from an authority generated into a temporary
// application directory), a few lines each way, the verdicts, and clean-up.
// Exit code 0 when every step worked.
int RunDemo();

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

// The index-th certificate of a category (personal, other, intermediate, trusted)
// with a reference of its own (the caller frees it with X509_free); null, with the
// reason on standard error, when the category is unknown, cannot be read or has no
// such certificate.
X509* LoadCategoryCertificate(VeskUseSecurity& security, const std::string& category, int index);

// Fetches a fresh revocation list for the index-th certificate of a category from
// its distribution points through the download window (progress on standard
// error). Exit code 0 when one was fetched and stored, else 1 with the reasons.
int RunCrlFetch(VeskUseSecurity& security, const std::string& category, int index);

// Prints every revocation list of the database: the file, each list's issuer,
// dates and number of revoked certificates. Exit code 0, or 1 when the folder or a
// file cannot be read.
int RunCrlList(VeskUseSecurity& security);

// A password from the command line, a file (its first line), or a prompt without echo.
struct PasswordSource {
  std::string password;
  bool given = false;  // set by --password
  std::string file;    // --password-file
  bool needed = false;  // ask on the terminal when neither is given
};

// Fills source.password from its file, or from the terminal when needed and not
// given. False (the reason printed) when it cannot be had.
bool ResolvePassword(PasswordSource& source);

// Imports a certificate, PKCS#12 or revocation-list file into the database, sorted
// as the administration sorts, or all into category (personal, other, intermediate,
// trusted). Exit code 0 (what was stored printed), or 1 (why not; nothing stored).
int RunCertsImport(VeskUseSecurity& security, const std::string& file, PasswordSource password,
                   const std::string& category);

struct ExportOptions {
  std::string category;
  int index = 0;
  std::string file;
  std::string format = "base64";  // base64, pkcs7 or pkcs12
  bool withKey = false;
  bool withPath = false;
};

// Writes one stored certificate to a file. Exit code 0 or 1, as for the import.
int RunCertsExport(VeskUseSecurity& security, const ExportOptions& options, PasswordSource password);

// Removes one stored certificate (a personal one's key files too). Exit code 0 or 1.
int RunCertsRemove(VeskUseSecurity& security, const std::string& category, int index);

struct AdminOptions {
  bool usDates = false;    // month/day/year instead of day/month/year
  bool offscreen = false;  // no display needed (for scripted runs)
};

// Opens the certificate administration dialog of the application directory's
// database on the screen through the Qt presenter, and returns when it is closed.
// Exit code 0, or 1 with the reason printed.
int RunAdmin(const AdminOptions& options);
