// SPDX-License-Identifier: Apache-2.0
// The SSL line against OpenSSL used directly in the same process, interleaved in one run.
//
// The limit the line stands on is a raw client: one SSL_CTX whose store is loaded
// once (the same authorities, intermediate and revocation list as the line's
// certificate database), SSL_MODE_RELEASE_BUFFERS, full verification with the
// list and an address check. Both talk to the same server, a child process (see
// loopbacktls.h), so neither the server's work nor its heap is counted.
//
// Parts (--part=NAME, default all):
// - handshake: --handshakes (200) full handshakes each, with the small database
//   (root, intermediate, one list) and with the realistic one (Debian's
//   authorities as trusted roots, plus ours); CPU time of the client thread per
//   handshake, connect to close, in rounds that alternate who goes first.
// - memory: --lines (200) lines open at once after their handshakes, against as
//   many raw connections; the heap's growth (mallinfo2) per connection.
// - bulk: --bulk-mib (256) MiB sent and received over TLS 1.3 in 16 KiB calls;
//   client CPU per byte and wall time, the best of --rounds runs
//   (--direction=send|receive for one of them).
// --client=line|raw runs one side only (the instruction counts of bench/sslline.sh
// run each side alone under callgrind, whose collection is switched on by the
// Line*/Raw* functions below).
#include <malloc.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/loopbacktls.h"
#include "palisar/line/vesksocket.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/line/veskusesecurity.h"
#include "platform/window/tapplication.h"
#include "platform/window/twindow.h"
#include "quenor/base/veskdiskobject.h"
#include "tests/support/testpki.h"
#include "tests/support/tlspeer.h"

namespace {

constexpr int kBlock = 16 * 1024;
constexpr char kAddress[] = "127.0.0.1";

struct Options {
  std::string part = "all";
  std::string client = "both";
  int handshakes = 200;
  int lines = 200;
  int bulkMib = 256;
  int rounds = 4;
  std::string direction = "both";
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      const std::string prefix = std::string("--") + name + "=";
      return a.rfind(prefix, 0) == 0 ? argv[i] + prefix.size() : nullptr;
    };
    if (const char* v = value("part")) o.part = v;
    if (const char* v = value("client")) o.client = v;
    if (const char* v = value("handshakes")) o.handshakes = std::max(1, std::atoi(v));
    if (const char* v = value("lines")) o.lines = std::max(1, std::atoi(v));
    if (const char* v = value("bulk-mib")) o.bulkMib = std::max(1, std::atoi(v));
    if (const char* v = value("rounds")) o.rounds = std::max(1, std::atoi(v));
    if (const char* v = value("direction")) o.direction = v;
  }
  return o;
}

double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::size_t HeapInUse() {
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Debian's authorities (ca-certificates), as the realistic database holds them.
std::vector<vesktest::CertPtr> DebianRoots() {
  std::vector<vesktest::CertPtr> roots;
  const char* bundle = "/etc/ssl/certs/ca-certificates.crt";
  if (BIO* bio = ::BIO_new_file(bundle, "r")) {
    while (X509* cert = ::PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) roots.emplace_back(cert);
    ::BIO_free(bio);
  }
  ::ERR_clear_error();
  return roots;
}

// The certificates of the comparison: root -> intermediate -> leaf for 127.0.0.1,
// the intermediate's list, and the two databases on disk.
struct Pki {
  vesktest::Issued root = vesktest::MakeCert(vesktest::CaSpec("Bench Root"));
  vesktest::Issued intermediate = vesktest::MakeCert(vesktest::CaSpec("Bench Intermediate"), &root);
  vesktest::Issued leaf;
  vesktest::CrlPtr crl;
  std::vector<vesktest::CertPtr> debian = DebianRoots();
  vesktest::TempDir small, large;

  Pki() {
    vesktest::CertSpec leafSpec = vesktest::LeafSpec(kAddress);
    leafSpec.extensions = {{"basicConstraints", "CA:FALSE"},
                       {"keyUsage", "digitalSignature"},
                       {"extendedKeyUsage", "serverAuth"},
                       {"subjectAltName", "IP:127.0.0.1,DNS:localhost"},
                       {"crlDistributionPoints", "URI:http://127.0.0.1/pki/intermediate.crl"}};
    leafSpec.serial = {0x42};
    leaf = vesktest::MakeCert(leafSpec, &intermediate);
    crl = vesktest::MakeCrl(intermediate, -60, 86400, {{0x07}, {0x08}, {0x09}});
    std::vector<X509*> roots;
    for (auto& c : debian) roots.push_back(c.get());
    roots.push_back(root.get());
    Write(small, {root.get()});
    Write(large, roots);
  }

  void Write(const vesktest::TempDir& dir, const std::vector<X509*>& roots) {
    vesktest::WritePemCerts(dir / "security/certificates/trustedCAs/X509CertDB.mep", roots);
    vesktest::WritePemCerts(dir / "security/certificates/intermediateCAs/X509CertDB.mep", {intermediate.get()});
    vesktest::WriteDerCrls(
        dir / ("security/certificates/crls/" + vesktest::IssuerHashOld(leaf.get()) + "/intermediate.crl"),
        {crl.get()});
  }
};

// OpenSSL used directly: one context, its store loaded once.
class RawClient {
 public:
  RawClient(const Pki& pki, bool realistic) : m_ctx(::SSL_CTX_new(::TLS_client_method())) {
    X509_STORE* store = ::SSL_CTX_get_cert_store(m_ctx);
    if (realistic) {
      for (const auto& c : pki.debian) ::X509_STORE_add_cert(store, c.get());
    }
    ::X509_STORE_add_cert(store, pki.root.get());
    ::X509_STORE_add_cert(store, pki.intermediate.get());
    ::X509_STORE_add_crl(store, pki.crl.get());
    ::X509_STORE_set_flags(store, X509_V_FLAG_CRL_CHECK);
    ::SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
    ::SSL_CTX_set_mode(m_ctx, SSL_MODE_RELEASE_BUFFERS);
    ::SSL_CTX_set_session_cache_mode(m_ctx, SSL_SESS_CACHE_OFF);
    ::SSL_CTX_set_options(m_ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  }
  ~RawClient() { ::SSL_CTX_free(m_ctx); }

  SSL* Open(int port) const {
    const int fd = vesktest::ConnectLoopback(port);
    if (fd < 0) return nullptr;
    SSL* ssl = ::SSL_new(m_ctx);
    ::SSL_set_fd(ssl, fd);
    ::X509_VERIFY_PARAM_set1_ip_asc(::SSL_get0_param(ssl), kAddress);
    if (::SSL_connect(ssl) != 1) {
      Close(ssl);
      return nullptr;
    }
    return ssl;
  }

  static void Close(SSL* ssl) {
    const int fd = ::SSL_get_fd(ssl);
    ::SSL_shutdown(ssl);
    ::SSL_free(ssl);
    ::close(fd);
  }

 private:
  SSL_CTX* m_ctx;
};

struct LineHost {
  TApplication app{"bench"};
  VeskUseSecurity security{true, false};
  TWindow window{nullptr, "bench"};

  std::unique_ptr<VeskCommLine> Open(int port) {
    auto line = std::make_unique<VeskCommLine>(&window, &security, VeskDate::Brazilian);
    const std::string portText = std::to_string(port);
    if (line->LineConnect(kAddress, portText.c_str()) != 0 ||
        line->SSLLineConnect(VeskSSLComm::MethodSSLv23, true, true, true, nullptr, nullptr) != VeskCommLine::kSSLDone) {
      return nullptr;
    }
    return line;
  }
};

}  // namespace

// The measured work, outside the anonymous namespace so callgrind can name it.
__attribute__((noinline)) bool LineHandshakes(LineHost& host, int port, int count) {
  for (int i = 0; i < count; ++i) {
    auto line = host.Open(port);
    if (!line) return false;
    line->LineDisconnect();
  }
  return true;
}

__attribute__((noinline)) bool RawHandshakes(const RawClient& raw, int port, int count) {
  for (int i = 0; i < count; ++i) {
    SSL* ssl = raw.Open(port);
    if (!ssl) return false;
    RawClient::Close(ssl);
  }
  return true;
}

__attribute__((noinline)) bool LineBulk(VeskCommLine& line, bool send, std::uint64_t total) {
  std::vector<char> block(kBlock, 'x');
  char command[9] = {send ? 'D' : 'S'};
  for (int i = 0; i < 8; ++i) command[1 + i] = static_cast<char>(total >> (56 - 8 * i));
  int count = send ? 1 : 9;
  if (line.LineSendData(command, count, false) != 0) return false;
  std::uint64_t done = 0;
  while (done < total) {
    int n = static_cast<int>(std::min<std::uint64_t>(kBlock, total - done));
    const int result = send ? line.LineSendData(block.data(), n, false) : line.LineRecvData(block.data(), n, false);
    if (result != 0 || n <= 0) return false;
    done += static_cast<std::uint64_t>(n);
  }
  return true;
}

__attribute__((noinline)) bool RawBulk(SSL* ssl, bool send, std::uint64_t total) {
  std::vector<char> block(kBlock, 'x');
  char command[9] = {send ? 'D' : 'S'};
  for (int i = 0; i < 8; ++i) command[1 + i] = static_cast<char>(total >> (56 - 8 * i));
  if (::SSL_write(ssl, command, send ? 1 : 9) <= 0) return false;
  std::uint64_t done = 0;
  while (done < total) {
    const int n = static_cast<int>(std::min<std::uint64_t>(kBlock, total - done));
    const int r = send ? ::SSL_write(ssl, block.data(), n) : ::SSL_read(ssl, block.data(), n);
    if (r <= 0) return false;
    done += static_cast<std::uint64_t>(r);
  }
  return true;
}

namespace {

// One handshake of either side, not counted.
bool WarmUp(LineHost& host, const RawClient& raw, int port, bool line) {
  if (line) {
    auto opened = host.Open(port);
    if (opened) opened->LineDisconnect();
    return opened != nullptr;
  }
  SSL* ssl = raw.Open(port);
  if (ssl) RawClient::Close(ssl);
  return ssl != nullptr;
}

struct Figures {
  double line = 0, raw = 0;
  bool failed = false;
};

void Report(const char* what, const char* unit, const Figures& f, double goal, bool atMost, bool withGoal) {
  if (f.failed) {
    std::printf("%-44s FAILED\n", what);
    return;
  }
  const double ratio = atMost ? f.line / f.raw : f.raw / f.line;
  std::printf("%-44s line %10.3f %s  raw %10.3f %s  ratio %.3f", what, f.line, unit, f.raw, unit, ratio);
  if (withGoal) {
    const bool met = atMost ? ratio <= goal : ratio >= goal;
    std::printf("  (goal %s %.2f: %s)", atMost ? "at most" : "at least", goal, met ? "met" : "NOT met");
  }
  std::printf("\n");
}

bool Wants(const Options& o, const char* side) { return o.client == "both" || o.client == side; }

void Handshakes(const Options& o, const Pki& pki, LineHost& host, int port, bool realistic) {
  VeskDiskObject::SetApplicationDirectory(realistic ? pki.large.Path() : pki.small.Path());
  RawClient raw(pki, realistic);
  Figures f;
  // Warm-up, outside the figures (and outside the functions callgrind counts): the
  // first use of the database, which the raw client loaded before too.
  f.failed = (Wants(o, "line") && !WarmUp(host, raw, port, true)) || (Wants(o, "raw") && !WarmUp(host, raw, port, false));
  const int perRound = std::max(1, o.handshakes / o.rounds);
  for (int r = 0; r < o.rounds && !f.failed; ++r) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool lineTurn = (r + turn) % 2 == 0;
      if (!Wants(o, lineTurn ? "line" : "raw")) continue;
      const double start = ThreadCpuSeconds();
      const bool ok = lineTurn ? LineHandshakes(host, port, perRound) : RawHandshakes(raw, port, perRound);
      (lineTurn ? f.line : f.raw) += ThreadCpuSeconds() - start;
      f.failed = f.failed || !ok;
    }
  }
  const double n = static_cast<double>(perRound) * o.rounds;
  f.line = f.line / n * 1e3;
  f.raw = f.raw / n * 1e3;
  std::string what = "handshake CPU, " + std::to_string(realistic ? pki.debian.size() + 1 : 1) + "-root database";
  if (o.client == "both") Report(what.c_str(), "ms", f, 1.2, true, realistic);
}

void Memory(const Options& o, const Pki& pki, LineHost& host, int port, bool realistic) {
  VeskDiskObject::SetApplicationDirectory(realistic ? pki.large.Path() : pki.small.Path());
  RawClient raw(pki, realistic);
  Figures f;
  f.failed = !WarmUp(host, raw, port, true) || !WarmUp(host, raw, port, false);
  for (int r = 0; r < 2 && !f.failed; ++r) {
    {
      const std::size_t before = HeapInUse();
      std::vector<std::unique_ptr<VeskCommLine>> lines;
      for (int i = 0; i < o.lines && !f.failed; ++i) {
        lines.push_back(host.Open(port));
        f.failed = !lines.back();
      }
      const double perLine = static_cast<double>(HeapInUse() - before) / o.lines / 1024.0;
      f.line = r == 0 ? perLine : std::min(f.line, perLine);
    }
    {
      const std::size_t before = HeapInUse();
      std::vector<SSL*> connections;
      for (int i = 0; i < o.lines && !f.failed; ++i) {
        connections.push_back(raw.Open(port));
        f.failed = !connections.back();
      }
      const double perConnection = static_cast<double>(HeapInUse() - before) / o.lines / 1024.0;
      f.raw = r == 0 ? perConnection : std::min(f.raw, perConnection);
      for (SSL* ssl : connections) {
        if (ssl) RawClient::Close(ssl);
      }
    }
  }
  std::string what = "heap per open line (" + std::to_string(o.lines) + " open), " +
                     std::to_string(realistic ? pki.debian.size() + 1 : 1) + "-root database";
  Report(what.c_str(), "KiB", f, 1.2, true, true);
}

void Bulk(const Options& o, const Pki& pki, LineHost& host, int port) {
  VeskDiskObject::SetApplicationDirectory(pki.small.Path());
  RawClient raw(pki, false);
  const std::uint64_t total = static_cast<std::uint64_t>(o.bulkMib) << 20;
  for (bool send : {true, false}) {
    if (o.direction != "both" && o.direction != (send ? "send" : "receive")) continue;
    Figures cpu, wall;
    for (int r = 0; r < o.rounds; ++r) {
      for (int turn = 0; turn < 2; ++turn) {
        const bool lineTurn = (r + turn) % 2 == 0;
        if (!Wants(o, lineTurn ? "line" : "raw")) continue;
        std::unique_ptr<VeskCommLine> line;
        SSL* ssl = nullptr;
        if (lineTurn) {
          line = host.Open(port);
        } else {
          ssl = raw.Open(port);
        }
        if (!line && !ssl) {
          cpu.failed = true;
          continue;
        }
        const double c0 = ThreadCpuSeconds(), w0 = WallSeconds();
        const bool ok = lineTurn ? LineBulk(*line, send, total) : RawBulk(ssl, send, total);
        const double c = ThreadCpuSeconds() - c0, w = WallSeconds() - w0;
        // CPU per byte and wall time; the best of the runs, as the machine is shared.
        double& bestCpu = lineTurn ? cpu.line : cpu.raw;
        double& bestWall = lineTurn ? wall.line : wall.raw;
        bestCpu = bestCpu == 0 ? c : std::min(bestCpu, c);
        bestWall = bestWall == 0 ? w : std::min(bestWall, w);
        cpu.failed = cpu.failed || !ok;
        if (line) line->LineDisconnect();
        if (ssl) RawClient::Close(ssl);
      }
    }
    if (o.client != "both") continue;
    wall.failed = cpu.failed;
    cpu.line = cpu.line * 1e9 / static_cast<double>(total);
    cpu.raw = cpu.raw * 1e9 / static_cast<double>(total);
    const std::string what = std::string("bulk ") + (send ? "send" : "receive") + " " + std::to_string(o.bulkMib) + " MiB";
    Report((what + ", CPU per byte (throughput)").c_str(), "ns/B", cpu, 0, false, false);
    Report((what + ", wall (throughput)").c_str(), "s   ", wall, 0, false, false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  Pki pki;
  // The server's process is made before any thread of this one.
  veskbench::LoopbackTlsServer server;
  if (!server.Start(pki.leaf.get(), pki.leaf.key.get(), {pki.intermediate.get()})) {
    std::fprintf(stderr, "the TLS server did not start\n");
    return 1;
  }
  LineHost host;
  std::printf("server: TLS 1.3 on 127.0.0.1, root -> intermediate -> leaf; realistic database: %zu roots\n",
              pki.debian.size() + 1);
  const bool all = o.part == "all";
  if (all || o.part == "handshake") {
    Handshakes(o, pki, host, server.Port(), false);
    Handshakes(o, pki, host, server.Port(), true);
  }
  if (o.part == "handshake-large") Handshakes(o, pki, host, server.Port(), true);
  if (all || o.part == "memory") {
    Memory(o, pki, host, server.Port(), false);
    Memory(o, pki, host, server.Port(), true);
  }
  if (all || o.part == "bulk") Bulk(o, pki, host, server.Port());
  return 0;
}
