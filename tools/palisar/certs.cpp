// SPDX-License-Identifier: Apache-2.0
// palisar certs list/show: the certificate database as the administration dialog sees it.
#include "tools/palisar/commands.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "palisar/x509/veskx509text.h"
#include "platform/winapi/codepage.h"
#include "platform/winapi/fileapi.h"
#include "tools/palisar/cli.h"

namespace {

// A category file that does not exist (system library, fopen, ENOENT).
constexpr unsigned long kFileMissing = 0x02001002;
// The tool's own reasons why a file given to `certs show` yields no certificate.
constexpr int kFileNotFound = 22529;
constexpr int kIsFolder = 22900;
constexpr int kNoCertificate = 22901;

struct Category {
  const char* name;
  int folderId;
  int titleId;
};

constexpr std::array<Category, 4> kCategories = {{
    {"personal", VeskX509Util::kPersonal, 22563},
    {"other", VeskX509Util::kOther, 22564},
    {"intermediate", VeskX509Util::kIntermediateCAs, 22565},
    {"trusted", VeskX509Util::kTrustedCAs, 22566},
}};

const Category* FindCategory(const std::string& name) {
  for (const Category& c : kCategories) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

std::string Text(int id) { return cli::CatalogueText(id); }

struct StackFree {
  void operator()(STACK_OF(X509)* s) const { sk_X509_pop_free(s, ::X509_free); }
};
using Stack = std::unique_ptr<STACK_OF(X509), StackFree>;

// Loads a category; prints the reason and answers null on failure.
Stack Load(VeskUseSecurity& security, const Category& category) {
  VeskX509Util util(nullptr, &security);
  Stack stack(sk_X509_new_null());
  STACK_OF(X509)* raw = stack.get();
  unsigned long result = util.LoadCertificatesStack(category.folderId, &raw, nullptr, nullptr);
  if (result != 0) {
    std::fprintf(stderr, "palisar: %s: %s: %s (code %08lX)\n", Text(category.titleId).c_str(),
                util.CategoryFile(category.folderId).c_str(), Text(result == kFileMissing ? 22529 : 22557).c_str(),
                result);
    return nullptr;
  }
  return stack;
}

void PrintList(VeskUseSecurity& security, const Category& category, STACK_OF(X509)* stack) {
  std::printf("%s (%d)\n", Text(category.titleId).c_str(), sk_X509_num(stack));
  std::printf("  #  %-32s %-32s %-10s %s\n", Text(22530).c_str(), Text(22531).c_str(), Text(22532).c_str(),
              Text(22533).c_str());
  for (int i = 0; i < sk_X509_num(stack); ++i) {
    VeskX509Certificate cert(nullptr, sk_X509_value(stack, i), &security, nullptr, false, false, false);
    std::string serial = cert.getSerialNumber();
    // The list shows the serial on one line.
    for (char& c : serial) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    std::printf("%3d  %-32s %-32s %-10s %s\n", i, Cp1252ToUtf8(cert.getSubjectCN()).c_str(),
                Cp1252ToUtf8(cert.getIssuerCN()).c_str(), cert.getNotAfter()->getDate(VeskDate::Brazilian).c_str(),
                serial.c_str());
  }
}

// A certificate from a PEM file (the first block) or a DER file. On failure the
// reason is in `reason`: the file is missing, is a folder, cannot be opened (the
// system's text) or holds no certificate in either form.
X509* ReadFile(const std::string& path, std::string& reason) {
  struct ::stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    reason = errno == ENOENT ? Text(kFileNotFound) : FormatSystemMessage(static_cast<DWORD>(errno));
    return nullptr;
  }
  if (S_ISDIR(status.st_mode)) {
    reason = Text(kIsFolder);
    return nullptr;
  }
  BIO* bio = ::BIO_new_file(path.c_str(), "rb");
  if (!bio) {
    reason = FormatSystemMessage(static_cast<DWORD>(errno));
    return nullptr;
  }
  X509* cert = ::PEM_read_bio_X509_AUX(bio, nullptr, nullptr, nullptr);
  if (!cert) {
    BIO_reset(bio);
    cert = ::d2i_X509_bio(bio, nullptr);
  }
  ::BIO_free(bio);
  if (!cert) reason = Text(kNoCertificate);
  return cert;
}

}  // namespace

int RunCertsList(VeskUseSecurity& security, const std::string& category) {
  if (!category.empty() && !FindCategory(category)) {
    return cli::Fail("unknown category '" + category + "' (personal, other, intermediate, trusted)");
  }
  int rc = 0;
  for (const Category& c : kCategories) {
    if (!category.empty() && category != c.name) continue;
    Stack stack = Load(security, c);
    if (!stack) {
      rc = 1;
      continue;
    }
    PrintList(security, c, stack.get());
  }
  return rc;
}

X509* LoadCategoryCertificate(VeskUseSecurity& security, const std::string& name, int index) {
  const Category* category = FindCategory(name);
  if (!category) {
    cli::Fail("unknown category '" + name + "' (personal, other, intermediate, trusted)");
    return nullptr;
  }
  Stack stack = Load(security, *category);
  if (!stack) return nullptr;
  if (index < 0 || index >= sk_X509_num(stack.get())) {
    cli::Fail(Text(category->titleId) + ": no certificate " + std::to_string(index));
    return nullptr;
  }
  X509* x509 = sk_X509_value(stack.get(), index);
  ::X509_up_ref(x509);  // the caller's reference, outliving the stack
  return x509;
}

int RunCertsShow(VeskUseSecurity& security, const std::string& fileOrCategory, int index, bool crl) {
  std::unique_ptr<X509, void (*)(X509*)> owned(nullptr, ::X509_free);
  if (FindCategory(fileOrCategory)) {
    owned.reset(LoadCategoryCertificate(security, fileOrCategory, index));
    if (!owned) return 1;
  } else {
    std::string reason;
    owned.reset(ReadFile(fileOrCategory, reason));
    if (!owned) return cli::Fail(fileOrCategory + ": " + reason);
  }
  VeskX509Certificate cert(nullptr, owned.get(), &security, nullptr, true, crl, false);
  std::printf("%s", Cp1252ToUtf8(palisar::CertificateText(cert, 1)).c_str());
  return 0;
}
