// SPDX-License-Identifier: Apache-2.0
// The process's shared certificate database must never change what a connection sees:
// after each change to the database, a handshake gives what a fresh process gives;
// and handshakes on many threads while another thread saves the database neither
// crash nor read a half-written list.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/store/shareddatabase_p.h"
#include "palisar/store/veskx509util.h"
#include "tests/palisar/line/sslfixture.h"

namespace {

using vesktest::Issued;

// What a connection sees of its handshake.
struct Seen {
  bool connected = false;
  int peerStatus = -1;
  int serverCertError = -1;
  int authorities = -1;  // size of the connection's authority list; 0 for none

  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{connected " << s.connected << ", status " << s.peerStatus << ", problem " << s.serverCertError
             << ", authorities " << s.authorities << "}";
}

// One unattended handshake with server verification and revocation lists.
Seen Handshake(VeskUseSecurity& security, int port) {
  Seen seen;
  const int fd = vesktest::ConnectLoopback(port);
  if (fd < 0) return seen;
  {
    VeskSSLComm ssl(fd, VeskSSLComm::MethodSSLv23, const_cast<char*>("localhost"), nullptr, &security,
                    VeskDate::Brazilian, true, true, true);
    if (ssl.GetErrorState() == 0) {
      seen.connected = ssl.Connect(true, nullptr, nullptr);
      VerifyCertData* record = ssl.GetVerifyData();
      seen.peerStatus = record->peerStatus;
      seen.serverCertError = record->serverCertError;
      seen.authorities = record->caStack ? sk_X509_num(record->caStack) : 0;
      ssl.Disconnect();
    }
  }
  ::close(fd);
  return seen;
}

// root -> intermediate -> leaf for localhost, whose list the leaf names; s_server
// sends the leaf alone, so the intermediate must come from the database.
class SharedDatabase : public vesktest::SslFixture {
 protected:
  SharedDatabase() {
    vesktest::CertSpec leafSpec = vesktest::LeafSpec("localhost");
    // Nothing listens there: a list that must be fetched cannot be, at once.
    leafSpec.extensions.push_back({"crlDistributionPoints", "URI:http://127.0.0.1:1/pki/intermediate.crl"});
    leafSpec.serial = {0x42};
    m_served = vesktest::MakeCert(leafSpec, &m_intermediate);
    vesktest::WritePemCerts(Intermediates(), {m_intermediate.get()});
    WriteCrl(vesktest::MakeCrl(m_intermediate, -60, 86400, {{0x07}}));
    m_peer = std::make_unique<vesktest::TlsPeer>(m_served.get(), m_served.key.get(), std::vector<X509*>{});
    palisar::detail::ForgetSharedDatabase();
  }

  std::string CrlFile() const {
    return Crls() + "/" + vesktest::IssuerHashOld(m_served.get()) + "/intermediate.crl";
  }
  void WriteCrl(const vesktest::CrlPtr& crl) { vesktest::WriteDerCrls(CrlFile(), {crl.get()}); }

  // Saves a category through the store, as the dialogs and the tool do.
  void Save(int category, const std::vector<X509*>& certs) {
    VeskX509Util store(nullptr, &m_security);
    palisar::crypto::X509StackRefPtr stack(sk_X509_new_null());
    for (X509* c : certs) sk_X509_push(stack.get(), c);
    STACK_OF(X509)* raw = stack.get();
    ASSERT_EQ(store.SaveCertificatesStack(category, &raw), 0u);
  }

  // Replaces a file as other programs do: a new file renamed over the old one.
  void Replace(const std::string& path, const std::vector<X509*>& certs) {
    vesktest::WritePemCerts(path + ".new", certs);
    std::filesystem::rename(path + ".new", path);
  }

  Issued m_intermediate = vesktest::MakeCert(vesktest::CaSpec("Vesk Test Intermediate"), &m_root);
  Issued m_otherRoot = vesktest::MakeCert(vesktest::CaSpec("Vesk Other Root"));
  Issued m_otherIntermediate = vesktest::MakeCert(vesktest::CaSpec("Vesk Other Intermediate"), &m_otherRoot);
  Issued m_served;
  std::unique_ptr<vesktest::TlsPeer> m_peer;
};

TEST_F(SharedDatabase, EachChangeIsSeenAsAFreshProcessSeesIt) {
  ASSERT_TRUE(m_peer->Running());
  const int port = m_peer->Port();
  struct Row {
    const char* change;
    std::function<void()> apply;
    Seen expected;
  };
  const std::string trusted = Trusted();
  const Row rows[] = {
      {"none", [] {}, {true, 0, 0, 2}},
      {"the root removed through the store", [&] { Save(VeskX509Util::kTrustedCAs, {m_otherRoot.get()}); },
       {false, 0, 5, 2}},
      {"the root imported again through the store",
       [&] { Save(VeskX509Util::kTrustedCAs, {m_otherRoot.get(), m_root.get()}); }, {true, 0, 0, 3}},
      {"the intermediate file replaced by another program",
       [&] { Replace(Intermediates(), {m_otherIntermediate.get()}); }, {false, 0, 5, 3}},
      {"the intermediate file back", [&] { Replace(Intermediates(), {m_intermediate.get()}); }, {true, 0, 0, 3}},
      {"a list revoking the server's certificate",
       [&] { WriteCrl(vesktest::MakeCrl(m_intermediate, -60, 86400, {{0x42}})); }, {false, 0, 6, 3}},
      {"the list expired (no fresh one to be had)",
       [&] { WriteCrl(vesktest::MakeCrl(m_intermediate, -7200, -3600)); }, {false, 0, 8, 3}},
      {"a current list again", [&] { WriteCrl(vesktest::MakeCrl(m_intermediate, -60, 86400)); }, {true, 0, 0, 3}},
      {"the root file made unreadable",
       [&] {
         vesktest::WriteText(trusted, "damaged\n");  // unreadable even for root, whom modes do not stop
         ::chmod(trusted.c_str(), 0);
       },
       {false, 0, 5, 0}},
      {"the root file readable again",
       [&] {
         ::chmod(trusted.c_str(), 0644);
         Save(VeskX509Util::kTrustedCAs, {m_root.get()});
       },
       {true, 0, 0, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    Handshake(m_security, port);  // the database as it was is in use
    row.apply();
    const Seen shared = Handshake(m_security, port);
    palisar::detail::ForgetSharedDatabase();  // as in a fresh process
    const Seen fresh = Handshake(m_security, port);
    EXPECT_EQ(shared, fresh);
    EXPECT_EQ(shared, row.expected);
  }
}

TEST_F(SharedDatabase, ConnectionsShareOneParsedListAndOneContext) {
  ASSERT_TRUE(m_peer->Running());
  const int a = vesktest::ConnectLoopback(m_peer->Port());
  const int b = vesktest::ConnectLoopback(m_peer->Port());
  {
    VeskSSLComm first(a, VeskSSLComm::MethodSSLv23, const_cast<char*>("localhost"), nullptr, &m_security,
                      VeskDate::Brazilian, true, true, true);
    VeskSSLComm second(b, VeskSSLComm::MethodSSLv23, const_cast<char*>("localhost"), nullptr, &m_security,
                       VeskDate::Brazilian, true, true, true);
    VeskSSLComm unverified(b, VeskSSLComm::MethodSSLv23, nullptr, nullptr, &m_security, VeskDate::Brazilian,
                           false, false, true);
    EXPECT_NE(first.GetVerifyData()->caStack, nullptr);
    EXPECT_EQ(first.GetVerifyData()->caStack, second.GetVerifyData()->caStack);
    EXPECT_EQ(::SSL_get_SSL_CTX(first.GetConnection()), ::SSL_get_SSL_CTX(second.GetConnection()));
    EXPECT_NE(::SSL_get_SSL_CTX(first.GetConnection()), ::SSL_get_SSL_CTX(unverified.GetConnection()));
    EXPECT_TRUE(::SSL_get_mode(first.GetConnection()) & SSL_MODE_RELEASE_BUFFERS);
  }
  ::close(a);
  ::close(b);
}

// Run under AddressSanitizer by the tests, and alone under ThreadSanitizer by the
// thread check (tests/tsan).
TEST_F(SharedDatabase, HandshakesOnManyThreadsWhileTheDatabaseIsSaved) {
  ASSERT_TRUE(m_peer->Running());
  const int port = m_peer->Port();
  constexpr int kThreads = 4;
  constexpr int kHandshakes = 6;
  std::atomic<bool> stop{false};
  std::atomic<int> saves{0};
  // The root stays in every version of the file: each handshake must pass.
  std::thread saver([&] {
    VeskX509Util store(nullptr, &m_security);
    for (int i = 0; !stop && i < 10000; ++i) {
      palisar::crypto::X509StackRefPtr stack(sk_X509_new_null());
      if (i % 2) sk_X509_push(stack.get(), m_otherRoot.get());
      sk_X509_push(stack.get(), m_root.get());
      STACK_OF(X509)* raw = stack.get();
      if (store.SaveCertificatesStack(VeskX509Util::kTrustedCAs, &raw) == 0) ++saves;
    }
  });
  std::vector<std::vector<Seen>> seen(kThreads);
  std::vector<std::thread> clients;
  for (int t = 0; t < kThreads; ++t) {
    clients.emplace_back([&, t] {
      for (int i = 0; i < kHandshakes; ++i) seen[t].push_back(Handshake(m_security, port));
    });
  }
  for (std::thread& c : clients) c.join();
  stop = true;
  saver.join();
  EXPECT_GT(saves.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kHandshakes));
    for (const Seen& s : seen[t]) {
      EXPECT_TRUE(s.connected) << s;
      EXPECT_EQ(s.serverCertError, 0) << s;
      // Two or three authorities: a whole version of the file, never part of one.
      EXPECT_TRUE(s.authorities == 2 || s.authorities == 3) << s;
    }
  }
}

}  // namespace
