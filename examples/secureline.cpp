// SPDX-License-Identifier: Apache-2.0
// A secure line as an emulator opens one: TCP to the host, then TLS with the server
// certificate verified against the authorities stored in the certificate database.
//
// Usage: vesk-example-secureline HOST PORT [--trust CA.pem] [--send TEXT]
//   --trust  adds the certificates of a PEM file to the stored authorities first
//   --send   the line to send (default "hello host"); the host's answer is printed
// The application directory (where the database lies) comes from VESK_APP_DIR.
// Exit 0 when the line was verified and the host answered; 1 otherwise; 2 on usage.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <string>

#include "palisar/crypto/opensslptr.h"
#include "palisar/line/vesksocket.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/veskx509util.h"
#include "palisar/version.h"
#include "platform/winapi/codepage.h"
#include "platform/window/tapplication.h"
#include "platform/window/twindow.h"

namespace {

constexpr int kWaitMilliseconds = 10000;

int Fail(const std::string& what) {
  std::fprintf(stderr, "secureline: %s\n", what.c_str());
  return 1;
}

// Adds every certificate of a PEM file to the stored trusted authorities, keeping
// those stored already.
bool Trust(VeskUseSecurity& security, const char* pemFile) {
  palisar::crypto::BioPtr in(::BIO_new_file(pemFile, "r"));
  if (!in) return false;
  VeskX509Util store(nullptr, &security);
  const std::string category = store.CategoryFile(VeskX509Util::kTrustedCAs);
  if (category.empty()) return false;  // no application directory
  palisar::crypto::X509StackPtr trusted(sk_X509_new_null());
  STACK_OF(X509)* list = trusted.get();
  // A database without the category yet starts it; a category that cannot be read
  // is never overwritten with only the new ones.
  std::error_code error;
  const bool stored = std::filesystem::exists(category, error) && std::filesystem::file_size(category, error) > 0;
  if (error) return false;
  if (stored && store.LoadCertificatesStack(VeskX509Util::kTrustedCAs, &list, nullptr, nullptr) != 0) return false;
  int added = 0;
  while (X509* cert = ::PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) {
    sk_X509_push(list, cert);  // the stack owns it now
    ++added;
  }
  return added > 0 && store.SaveCertificatesStack(VeskX509Util::kTrustedCAs, &list) == 0;
}

// Reads until a line feed, the host's end, or the wait runs out.
std::string ReceiveLine(VeskCommLine& line) {
  std::string text;
  while (text.find('\n') == std::string::npos) {
    if (::SSL_pending(line.GetSSLComm()->GetConnection()) == 0) {
      pollfd p{line.GetHandle(), POLLIN, 0};
      if (::poll(&p, 1, kWaitMilliseconds) <= 0) break;
    }
    char buffer[512];
    int count = sizeof buffer;
    if (line.LineRecvData(buffer, count, false) != 0 || count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const char* host = nullptr;
  const char* port = nullptr;
  const char* trust = nullptr;
  std::string send = "hello host";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--trust") == 0 && i + 1 < argc) {
      trust = argv[++i];
    } else if (std::strcmp(argv[i], "--send") == 0 && i + 1 < argc) {
      send = argv[++i];
    } else if (!host) {
      host = argv[i];
    } else if (!port) {
      port = argv[i];
    } else {
      host = nullptr;
      break;
    }
  }
  if (!host || !port) {
    std::fprintf(stderr, "usage: vesk-example-secureline HOST PORT [--trust CA.pem] [--send TEXT]\n");
    return 2;
  }

  // No presenter: nothing is shown; message boxes would go to standard error.
  TApplication application("secureline");
  VeskUseSecurity security(true, true);
  std::printf("palisar %s (built against %s)\n", PalisarVersion(), PALISAR_VERSION_STRING);
  if (trust && !Trust(security, trust)) return Fail(std::string("could not store the authorities of ") + trust);

  TWindow window(nullptr, "secureline");
  VeskCommLine line(&window, &security, VeskDate::Brazilian);
  if (const int result = line.LineConnect(host, port)) {
    return Fail("connect failed: Windows-sockets error " + std::to_string(result));
  }
  // Method 117 negotiates the best protocol both sides know; verify the server against
  // the stored authorities; no revocation lists; unattended: no dialog, a problem refuses.
  const int handshake = line.SSLLineConnect(VeskSSLComm::MethodSSLv23, true, false, true, nullptr, nullptr);
  if (handshake != VeskCommLine::kSSLDone) {
    bool hasError = false;
    const std::string errors = Cp1252ToUtf8(line.GetSSLErrors(hasError));
    return Fail("the secure line was refused (" + std::to_string(handshake) + ", server certificate problem " +
                std::to_string(line.GetServerCertificateError()) + "): " + errors);
  }
  VeskSSLComm& ssl = *line.GetSSLComm();
  std::printf("cipher: %s %s, %d bits\n", ssl.GetSSLCipherVersion(), ssl.GetSSLCipher(), ssl.GetSSLCipherBits());
  std::printf("subject: %s\n", Cp1252ToUtf8(line.QueryCertificate(false, 2, VeskDate::Brazilian)).c_str());
  std::printf("issuer: %s\n", Cp1252ToUtf8(line.QueryCertificate(false, 1, VeskDate::Brazilian)).c_str());

  std::string out = send + "\n";
  int count = static_cast<int>(out.size());
  if (line.LineSendData(out.data(), count, false) != 0) return Fail("send failed");
  const std::string answer = ReceiveLine(line);
  if (answer.empty()) return Fail("the host did not answer");
  std::printf("sent: %s\nreceived: %s", send.c_str(), answer.c_str());
  if (answer.back() != '\n') std::printf("\n");
  line.LineDisconnect();
  return 0;
}
