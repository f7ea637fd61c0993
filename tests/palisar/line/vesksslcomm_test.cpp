// SPDX-License-Identifier: Apache-2.0
// The SSL connection against openssl s_server on 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/vesksslcomm.h"
#include "tests/palisar/line/sslfixture.h"
#include "tests/support/loopbackpeer.h"

namespace {

namespace crypto = palisar::crypto;
using vesktest::TlsPeer;

// MakeComm builds an unattended connection (last argument true), so no dialog ever opens; the
// method is passed as a plain int so tests can also give values the enum has no name for.
class SslComm : public vesktest::SslFixture {
 protected:
  std::unique_ptr<VeskSSLComm> MakeComm(const VeskCommLine& line, int method, const char* host = "localhost") {
    return std::make_unique<VeskSSLComm>(line.GetHandle(), static_cast<VeskSSLComm::VeskSSLMethod>(method),
                                         const_cast<char*>(host), &m_window, &m_security, VeskDate::USEnglish,
                                         false, false, true);
  }

  // Reads until text has arrived in full or the peer stops sending.
  static std::string ReadText(VeskSSLComm& ssl, std::size_t size) {
    // Read returns 0 on success and sets count to the bytes received; at most 100 reads, so a peer
    // that stops sending cannot hang the test.
    std::string got;
    for (int i = 0; i < 100 && got.size() < size; ++i) {
      char buffer[256];
      int count = sizeof buffer;
      if (ssl.Read(buffer, count) != 0) break;
      got.append(buffer, static_cast<std::size_t>(count));
    }
    return got;
  }
};

TEST_F(SslComm, ConstructionChoosesAndHoldsTheMethod) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  struct Row {
    int method;
    int errorState;
    int minVersion;  // 0: no bound
    int maxVersion;
    int securityLevel;
  };
  // Read from a fresh client context, so the expectation follows the library's configured default
  // rather than a fixed number.
  const int defaultLevel = [] {
    SSL_CTX* probe = ::SSL_CTX_new(::TLS_client_method());
    const int level = ::SSL_CTX_get_security_level(probe);
    ::SSL_CTX_free(probe);
    return level;
  }();
  // 117 and 123 leave the version unbounded, and 123 instead switches every protocol off through
  // options. 132 and 210 pin one version each, and 210 also drops the security level to 0. 999 and
  // 254 set the error state to 254 yet still yield a connection.
  const Row rows[] = {
      {117, 0, 0, 0, defaultLevel},
      {123, 0, 0, 0, defaultLevel},  // every protocol switched off instead
      {132, 0, SSL3_VERSION, SSL3_VERSION, defaultLevel},
      {210, 0, TLS1_VERSION, TLS1_VERSION, 0},
      {999, 254, 0, 0, defaultLevel},
      {254, 254, 0, 0, defaultLevel},
  };
  for (const Row& row : rows) {
    auto ssl = MakeComm(*line, row.method);
    SSL* connection = ssl->GetConnection();
    ASSERT_NE(connection, nullptr) << row.method;
    EXPECT_EQ(ssl->GetErrorState(), row.errorState) << row.method;
    EXPECT_EQ(ssl->GetLibraryError(), 0u) << row.method;
    EXPECT_EQ(SSL_get_min_proto_version(connection), row.minVersion) << row.method;
    EXPECT_EQ(SSL_get_max_proto_version(connection), row.maxVersion) << row.method;
    EXPECT_EQ(::SSL_get_security_level(connection), row.securityLevel) << row.method;
    // Every method sets the option that treats a peer's TCP drop as an ordinary end, which
    // PeerEndReadsAsClosed depends on.
    EXPECT_NE(::SSL_get_options(connection) & SSL_OP_IGNORE_UNEXPECTED_EOF, 0u) << row.method;
    EXPECT_EQ((::SSL_get_options(connection) & SSL_OP_NO_SSL_MASK) == SSL_OP_NO_SSL_MASK, row.method == 123)
        << row.method;
    // The record is the SSL object's app data, so the handshake callbacks can reach it from the
    // connection alone; verify mode stays NONE for every method.
    EXPECT_EQ(SSL_get_app_data(connection), ssl->GetVerifyData()) << row.method;
    EXPECT_EQ(::SSL_get_verify_mode(connection), SSL_VERIFY_NONE) << row.method;
  }

  // The record starts as the handshake callbacks expect it.
  auto ssl = MakeComm(*line, 117);
  // The fresh record keeps the host, window, security and date format, holds one authority in its
  // stack, and starts both certificate error codes at 1.
  const VerifyCertData& record = *ssl->GetVerifyData();
  EXPECT_STREQ(record.hostName, "localhost");
  EXPECT_EQ(record.window, &m_window);
  EXPECT_EQ(record.security, &m_security);
  EXPECT_EQ(record.dateFormat, VeskDate::USEnglish);
  ASSERT_NE(record.caStack, nullptr);
  EXPECT_EQ(sk_X509_num(record.caStack), 1);
  EXPECT_TRUE(record.unattended);
  EXPECT_FALSE(record.verifyServer);
  EXPECT_EQ(record.serverCertError, 1);
  EXPECT_EQ(record.clientCertError, 1);
  EXPECT_STREQ(ssl->GetClassNameA(), "VeskSSLComm");
}

// The server name is sent only for a DNS name; IPv4 and IPv6 literals and a null host send none.
TEST_F(SslComm, ServerNameOnlyForDnsNames) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  const struct {
    const char* host;
    const char* sent;
  } rows[] = {{"localhost", "localhost"}, {"127.0.0.1", nullptr}, {"::1", nullptr}, {nullptr, nullptr}};
  for (const auto& row : rows) {
    auto ssl = MakeComm(*line, 117, row.host);
    const char* sent = ::SSL_get_servername(ssl->GetConnection(), TLSEXT_NAMETYPE_host_name);
    EXPECT_STREQ(sent, row.sent) << (row.host ? row.host : "(null)");
  }
}

TEST_F(SslComm, RefusesAMissingOrUninitialisedSecurityContext) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  // Construction throws for a null security object and for one that was not initialised.
  EXPECT_THROW(VeskSSLComm(line->GetHandle(), VeskSSLComm::MethodSSLv23, nullptr, &m_window, nullptr,
                           VeskDate::Brazilian, false, false, false),
               VeskSecurityException);
  VeskUseSecurity notInited(false, false);
  EXPECT_THROW(VeskSSLComm(line->GetHandle(), VeskSSLComm::MethodSSLv23, nullptr, &m_window, &notInited,
                           VeskDate::Brazilian, false, false, false),
               VeskSecurityException);
}

TEST_F(SslComm, HandshakeThenDataBothWays) {
  // -rev makes s_server send each received line back reversed; the newline stays at the end.
  auto peer = StartPeer({"-rev"});
  ASSERT_TRUE(peer->Running());
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  auto ssl = MakeComm(*line, 117);
  ASSERT_TRUE(ssl->Connect(true, nullptr, nullptr)) << ssl->GetErrorState();
  EXPECT_EQ(ssl->GetErrorState(), 0);
  EXPECT_STRNE(ssl->GetSSLCipher(), "(NONE)");
  EXPECT_GE(ssl->GetSSLCipherBits(), 128);
  // With no bounds set, the default method reaches TLS 1.3 against s_server's defaults.
  EXPECT_EQ(::SSL_version(ssl->GetConnection()), TLS1_3_VERSION);

  char text[] = "round trip through TLS\n";
  int count = sizeof text - 1;
  EXPECT_EQ(ssl->Write(text, count), 0);
  // Write updates count in place, so an unchanged count means everything was written.
  EXPECT_EQ(count, static_cast<int>(sizeof text - 1));
  EXPECT_EQ(ReadText(*ssl, sizeof text - 1), "SLT hguorht pirt dnuor\n");

  // Disconnect sends our close notification; s_server reads it as the end while
  // the TCP connection still stands.
  EXPECT_TRUE(ssl->Disconnect());
  // Our close notification has been sent, so the connection's shutdown state records it.
  EXPECT_NE(::SSL_get_shutdown(ssl->GetConnection()) & SSL_SENT_SHUTDOWN, 0);
  EXPECT_TRUE(peer->WaitForOutput("CONNECTION CLOSED")) << peer->Output();
  EXPECT_EQ(peer->Output().find("ERROR"), std::string::npos) << peer->Output();
}

// The peer ends the connection: with its close notification, or by dropping TCP.
TEST_F(SslComm, PeerEndReadsAsClosed) {
  // The peer ends the connection once with its close notification and once by stopping.
  for (bool notify : {true, false}) {
    auto peer = StartPeer();
    ASSERT_TRUE(peer->Running());
    auto line = ConnectLine(*peer);
    ASSERT_TRUE(line);
    auto ssl = MakeComm(*line, 117);
    ASSERT_TRUE(ssl->Connect(true, nullptr, nullptr));
    ASSERT_TRUE(peer->Send("from the server\n"));
    EXPECT_EQ(ReadText(*ssl, 16), "from the server\n");
    if (notify) {
      ASSERT_TRUE(peer->Send("q\n"));  // s_server's command: shut this connection down
    } else {
      peer->Stop();
    }
    // An entry left on the queue by something earlier is never blamed on the read.
    crypto::PushOwnError(__func__, __LINE__);
    char buffer[64];
    int count = sizeof buffer;
    // Both endings read as a clean close with zero bytes, and the stale entry is not reported as
    // the library error.
    EXPECT_EQ(ssl->Read(buffer, count), SSL_ERROR_ZERO_RETURN) << notify;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ssl->GetLibraryError(), 0u) << notify;
  }
}

// Writing on after the peer is gone must report, never end the process by SIGPIPE.
TEST_F(SslComm, WritingToAGonePeerReportsAnError) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  auto ssl = MakeComm(*line, 117);
  ASSERT_TRUE(ssl->Connect(true, nullptr, nullptr));
  peer->Stop();
  char text[] = "anyone there?\n";
  int state = 0;
  // The first writes can still succeed into the socket buffers before the peer's reset arrives, so
  // writing is retried up to 50 times, 10 ms apart, until one fails.
  for (int i = 0; i < 50 && state == 0; ++i) {
    int count = sizeof text - 1;
    crypto::PushOwnError(__func__, __LINE__);  // stale: never taken for the write's own failure
    state = ssl->Write(text, count);
    if (state == 0) ::usleep(10000);
  }
  // The failure is reported as a system call error; the process stays alive, so SIGPIPE did not
  // end it.
  EXPECT_EQ(state, SSL_ERROR_SYSCALL);
}

TEST_F(SslComm, PeerCertificateWithoutVerificationIsNotVerified) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  auto ssl = MakeComm(*line, 117);
  EXPECT_EQ(ssl->GetPeerCertificate(), nullptr);  // no handshake yet
  // peerStatus is set to 0 before the handshake; after it the status reads 52, set by the
  // connection.
  ssl->GetVerifyData()->peerStatus = 0;
  ASSERT_TRUE(ssl->Connect(true, nullptr, nullptr));
  X509* cert = ssl->GetPeerCertificate();
  ASSERT_NE(cert, nullptr);
  EXPECT_EQ(::X509_cmp(cert, m_leaf.get()), 0);
  EXPECT_EQ(ssl->GetPeerCertificateStatus(), 52);
  // A second call returns the same pointer, with no second fetch from the library.
  EXPECT_EQ(ssl->GetPeerCertificate(), cert);  // fetched once, kept by the record
  EXPECT_EQ(ssl->GetClientCertificate(), nullptr);
  EXPECT_EQ(ssl->GetServerCertError(), 1);
  EXPECT_EQ(ssl->GetClientCertError(), 1);
  // Setting the options after the handshake only changes the record's two fields.
  ssl->SetCertVerifyOptions(true, true);
  EXPECT_TRUE(ssl->GetVerifyData()->verifyServer);
  EXPECT_TRUE(ssl->GetVerifyData()->checkCRL);
}

TEST_F(SslComm, TlsOnePointZeroOnlyWhenAskedFor) {
  // The server only speaks TLS 1.0 at security level 0; method 210 lowers the client's level to
  // match, while the default method keeps the library's level and fails.
  auto peer = StartPeer({"-tls1", "-cipher", "DEFAULT@SECLEVEL=0"});
  ASSERT_TRUE(peer->Running());
  {
    auto line = ConnectLine(*peer);
    ASSERT_TRUE(line);
    auto ssl = MakeComm(*line, 210);
    ASSERT_TRUE(ssl->Connect(true, nullptr, nullptr)) << ssl->GetErrorState();
    EXPECT_EQ(::SSL_version(ssl->GetConnection()), TLS1_VERSION);
    ssl->Disconnect();
  }
  // The negotiating method stays at the library's level, which refuses TLS 1.0.
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  auto ssl = MakeComm(*line, 117);
  EXPECT_FALSE(ssl->Connect(true, nullptr, nullptr));
  EXPECT_EQ(ssl->GetErrorState(), SSL_ERROR_SSL);
  EXPECT_NE(ssl->GetLibraryError(), 0u);
}

TEST_F(SslComm, OldProtocolsFailTheHandshakeHonestly) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  // Both methods leave the library with no protocol to offer, so the handshake fails before
  // anything useful is sent.
  for (int method : {123, 132}) {
    auto line = ConnectLine(*peer);
    ASSERT_TRUE(line);
    auto ssl = MakeComm(*line, method);
    ASSERT_EQ(ssl->GetErrorState(), 0);
    EXPECT_FALSE(ssl->Connect(true, nullptr, nullptr)) << method;
    // A protocol error, its cause kept: the library has no protocol to offer.
    EXPECT_EQ(ssl->GetErrorState(), SSL_ERROR_SSL) << method;
    EXPECT_EQ(ssl->GetLibraryError(), crypto::PackError(ERR_LIB_SSL, 0, SSL_R_NO_PROTOCOLS_AVAILABLE)) << method;
    bool hasError = false;
    const std::string queue = ssl->GetErrorQueue(hasError);
    EXPECT_TRUE(hasError);
    // The queue text starts with the saved library error as a decimal number, then " - error:".
    EXPECT_EQ(queue.rfind(std::to_string(ssl->GetLibraryError()) + " - error:", 0), 0u) << queue;
    // The saved code is not cleared: a second call starts with the same line.
    EXPECT_EQ(ssl->GetErrorQueue(hasError), queue);
  }
}

TEST_F(SslComm, ErrorQueueLines) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  auto ssl = MakeComm(*line, 117);
  // Set to true first, so the test shows that an empty queue resets it to false and gives an empty
  // string.
  bool hasError = true;
  EXPECT_EQ(ssl->GetErrorQueue(hasError), "");
  EXPECT_FALSE(hasError);

  crypto::PushError(crypto::kMacVerifyError, 1);
  crypto::PushError(crypto::kNoStartLineError, 2);
  // Entries come out oldest first, one "code - text \r\n" line each, and reading drains the queue.
  const std::string queue = ssl->GetErrorQueue(hasError);
  EXPECT_TRUE(hasError);
  EXPECT_EQ(queue, "587718768 - " + crypto::ErrorString(crypto::kMacVerifyError) + " \r\n" + "151441516 - " +
                       crypto::ErrorString(crypto::kNoStartLineError) + " \r\n");
  EXPECT_EQ(crypto::PeekFirstError(), 0u);

  // A code with the top bit set prints as a negative number.
  crypto::PushError(crypto::kOwnError, 3);
  // The code is printed as a signed int, which is why it shows a minus sign.
  EXPECT_EQ(ssl->GetErrorQueue(hasError).rfind("-2147483580 - ", 0), 0u);
}

TEST_F(SslComm, ContinuationWhileWaitingToWriteCountsAsDone) {
  // A plain peer that never reads, and a non-blocking socket whose send buffer is
  // full: the ClientHello cannot leave.
  vesktest::LoopbackPeer plain;
  // The peer never reads and keeps a small receive buffer, and the client's send buffer is shrunk
  // to 4096 bytes, so the filler loop below stops once send fails on the full non-blocking socket.
  plain.SetSmallReceiveBuffer();
  const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(handle, 0);
  int size = 4096;
  ::setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(plain.Port()));
  ASSERT_EQ(::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_TRUE(plain.Accept());
  ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) | O_NONBLOCK);
  const std::string filler(4096, 'x');
  for (int i = 0; i < 10000 && ::send(handle, filler.data(), filler.size(), MSG_NOSIGNAL) > 0; ++i) {
  }

  {
    // Scoped so the connection is destroyed before its socket is closed.
    VeskSSLComm ssl(handle, VeskSSLComm::MethodSSLv23, nullptr, &m_window, &m_security, VeskDate::Brazilian, false,
                    false, false);
    // The first attempt cannot send the ClientHello and stops waiting to write; Connect(false) is
    // a continuation that reports done with state 0 without touching the network.
    EXPECT_FALSE(ssl.Connect(true, nullptr, nullptr));
    EXPECT_EQ(ssl.GetErrorState(), SSL_ERROR_WANT_WRITE);
    EXPECT_TRUE(ssl.Connect(false, nullptr, nullptr));
    EXPECT_EQ(ssl.GetErrorState(), 0);
    // Nothing was tried on the network: the connection still waits to write.
    EXPECT_EQ(::SSL_want(ssl.GetConnection()), SSL_WRITING);
  }
  ::close(handle);
}

TEST_F(SslComm, ConnectKeepsTheUnattendedCertificateFileAndPassword) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  auto ssl = MakeComm(*line, 117);
  char file[] = "client.pem";
  char password[] = "secret";
  // The server does not fail the handshake here; the file name and the password are kept in the
  // record for later use.
  ASSERT_TRUE(ssl->Connect(true, file, password));
  ASSERT_NE(ssl->GetVerifyData()->certFile, nullptr);
  EXPECT_STREQ(ssl->GetVerifyData()->certFile, "client.pem");
  EXPECT_STREQ(ssl->GetVerifyData()->password, "secret");
  // The record holds its own copy of the password, not the caller's buffer.
  EXPECT_NE(ssl->GetVerifyData()->password, password);  // a copy
}

}  // namespace
