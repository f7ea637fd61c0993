// SPDX-License-Identifier: Apache-2.0
// palisar crl: the revocation lists of the database, fetching a fresh one, and what downloads tell the tool.
#include <openssl/bio.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/winapi/codepage.h"
#include "platform/window/twindow.h"
#include "tools/palisar/cli.h"
#include "tools/palisar/commands.h"

namespace fs = std::filesystem;

namespace {

// Where downloads wait before they are copied into their issuer's folder.
constexpr char kTempFolder[] = "temp";

// Gives the crl commands their work: one lists every revocation-list file under the database's
// list folder with each list's issuer, dates and revoked count, and the other fetches a fresh list
// for one stored certificate while printing the library's download messages to standard error.
// RunCrlFetch installs ReportCrlDownloads on a window before handing that window to VeskX509Util,
// so messages of kind kCrlDownloadMessage sent to it are printed. RunCrlList walks the folder
// through ListFiles, which skips the top-level temp folder. It reads each file with LoadCRLStack
// into a stack that CrlStackFree frees together with every list in it.
struct CrlStackFree {
  void operator()(STACK_OF(X509_CRL)* s) const { sk_X509_CRL_pop_free(s, ::X509_CRL_free); }
};
using CrlStack = std::unique_ptr<STACK_OF(X509_CRL), CrlStackFree>;

// Renders the name in RFC 2253 form into a memory BIO; ASN1_STRFLGS_ESC_MSB is cleared so bytes
// above 0x7F are kept rather than escaped. A failed BIO or print gives "?". The BIO's data has no
// terminator, so the string is built from the length BIO_get_mem_data returns.
std::string NameText(const X509_NAME* name) {
  std::unique_ptr<BIO, int (*)(BIO*)> bio(::BIO_new(::BIO_s_mem()), ::BIO_free);
  if (!bio || ::X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) return "?";
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

// A null time, as for a list without a next update, or one ASN1_TIME_to_tm cannot convert, gives
// "-". The formatted text is 23 characters, well within the 32-byte buffer.
std::string TimeText(const ASN1_TIME* time) {
  struct std::tm when {};
  if (!time || ::ASN1_TIME_to_tm(time, &when) != 1) return "-";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &when);
  return text;
}

// The files holding lists: the database's own file and each issuer's folder, not
// the downloads' waiting room. Sorted, so that the listing is the same every time.
std::vector<std::string> ListFiles(const std::string& folder, std::string& error) {
  std::vector<std::string> files;
  std::error_code code;
  // Errors land in code instead of being thrown; the loop stops at the first one, whether it comes
  // from opening the folder or from advancing.
  for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    // Only the temp folder directly under the list folder is skipped, and
    // disable_recursion_pending keeps the iterator out of it; a folder named temp deeper down is
    // still walked.
    if (it.depth() == 0 && it->is_directory() && it->path().filename() == kTempFolder) {
      it.disable_recursion_pending();
      continue;
    }
    // Paths are kept relative to the folder, so folder/issuer/list.crl is stored as
    // issuer/list.crl, the form later passed to LoadCRLStack.
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).string());
  }
  // A missing folder is not an error: it gives an empty listing, so a fresh database shows zero
  // files.
  if (code && code != std::errc::no_such_file_or_directory) error = folder + ": " + code.message();
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

void ReportCrlDownloads(TWindow& window) {
  window.SetResponse(VeskX509Util::kCrlDownloadMessage, [](WPARAM, LPARAM text) -> LRESULT {
    if (!text) return 0;
    // The library's text is Windows-1252 and is converted to UTF-8 for the terminal.
    std::string line = Cp1252ToUtf8(reinterpret_cast<const char*>(text));
    // One message may hold several lines (a URL, then what became of it).
    for (std::size_t at = 0; (at = line.find("\r\n", at)) != std::string::npos;) line.replace(at, 2, "\n         ");
    // Each CR LF became a newline plus nine spaces, so continuation lines start under the text
    // after the nine-character "palisar: " prefix.
    std::fprintf(stderr, "palisar: %s\n", line.c_str());
    return 0;
  });
}

// The certificate comes from the database by category and index and is freed here on every path; a
// failed load returns failure without a message from this function.
int RunCrlFetch(VeskUseSecurity& security, const std::string& category, int index) {
  std::unique_ptr<X509, void (*)(X509*)> cert(LoadCategoryCertificate(security, category, index), ::X509_free);
  if (!cert) return cli::kExitFailure;
  // The window only receives the download messages, and the handler is set before the util is
  // built with it, so it is in place before any download begins.
  TWindow window(nullptr, "palisar");
  ReportCrlDownloads(window);
  VeskX509Util util(&window, &security);
  // shown is only asked for the subject's common name, which comes back in Windows-1252.
  VeskX509Certificate shown(nullptr, cert.get(), &security, nullptr, false, false, false);
  const std::string subject = Cp1252ToUtf8(shown.getSubjectCN());
  if (!util.DownloadNewCRL(cert.get())) {
    return cli::Fail("no revocation list could be fetched for \"" + subject + "\"");
  }
  // The folder printed is the list folder joined with IssuerHash of the certificate's issuer name.
  std::printf("fetched the revocation list of \"%s\" for \"%s\" into %s\n",
              NameText(::X509_get_issuer_name(cert.get())).c_str(), subject.c_str(),
              (util.CrlFolder() + "/" + util.IssuerHash(::X509_get_issuer_name(cert.get()))).c_str());
  return cli::kExitOk;
}

// Every file is tried even after one fails; the exit code is failure if any file held no list.
int RunCrlList(VeskUseSecurity& security) {
  VeskX509Util util(nullptr, &security);
  const std::string folder = util.CrlFolder();
  if (folder.empty()) return cli::Fail("the application directory cannot be found");
  std::string error;
  const std::vector<std::string> files = ListFiles(folder, error);
  if (!error.empty()) return cli::Fail(error);
  std::printf("%s: %zu file%s\n", folder.c_str(), files.size(), files.size() == 1 ? "" : "s");
  int rc = cli::kExitOk;
  for (const std::string& file : files) {
    CrlStack stack(sk_X509_CRL_new_null());
    STACK_OF(X509_CRL)* raw = stack.get();
    // LoadCRLStack fills the stack through raw. A non-zero result with some lists read still
    // counts, so only a file that yields no list at all is reported as an error.
    const unsigned long result = util.LoadCRLStack(file.c_str(), nullptr, &raw);
    if (result != 0 && sk_X509_CRL_num(raw) == 0) {
      std::fprintf(stderr, "palisar: %s: holds no revocation list (code %08lX)\n", file.c_str(), result);
      rc = cli::kExitFailure;
      continue;
    }
    std::printf("%s\n", file.c_str());
    for (int i = 0; i < sk_X509_CRL_num(raw); ++i) {
      X509_CRL* crl = sk_X509_CRL_value(raw, i);
      // A list without revoked entries has a null REVOKED stack, printed as 0.
      const STACK_OF(X509_REVOKED)* revoked = ::X509_CRL_get_REVOKED(crl);
      std::printf("  issuer \"%s\", last update %s, next update %s, %d revoked\n",
                  NameText(::X509_CRL_get_issuer(crl)).c_str(), TimeText(::X509_CRL_get0_lastUpdate(crl)).c_str(),
                  TimeText(::X509_CRL_get0_nextUpdate(crl)).c_str(), revoked ? sk_X509_REVOKED_num(revoked) : 0);
    }
  }
  return rc;
}
