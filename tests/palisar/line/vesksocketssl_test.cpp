// SPDX-License-Identifier: Apache-2.0
// The line's SSL operations against openssl s_server on 127.0.0.1, in both modes.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <sys/time.h>

#include <string>
#include <thread>
#include <vector>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/veskcertdlg.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/x509/veskx509cert.h"
#include "palisar/x509/veskx509oid.h"
#include "platform/net/tstreamsocket.h"
#include "tests/palisar/line/sslfixture.h"
#include "tests/support/loopbackpeer.h"

namespace {

using vesktest::TlsPeer;

// Writes the protected state with no socket or SSL connection behind it, so SSLLineConnect can be
// tried from any state.
class LineProbe final : public VeskCommLine {
 public:
  using VeskCommLine::VeskCommLine;
  void ForceState(int state) { m_state = state; }
};

// The base fixture supplies the headless application, the window, the security context, the test
// certificate m_leaf, StartPeer and ConnectLine; this class adds socket event recording and
// helpers for established lines.
class SslLine : public vesktest::SslFixture {
 protected:
  void SetUp() override {
    // Only the event bits are kept; the error word is dropped here, unlike the plain line tests.
    m_window.SetResponse(WM_SOCKET_NOTIFY, [this](WPARAM, LPARAM l) {
      m_events.push_back(LOWORD(static_cast<WPARAM>(l)));
      return 0;
    });
  }

  // Established SSL on a blocking line, or a failed expectation.
  std::unique_ptr<VeskCommLine> Established(const TlsPeer& peer) {
    // A blocking connect by name, then SSL method 117 on it; in blocking mode the whole handshake
    // runs inside one call and answers kSSLDone.
    auto line = ConnectLine(peer, "localhost");
    if (!line) return nullptr;
    const int result = line->SSLLineConnect(117, false, false, true, nullptr, nullptr);
    EXPECT_EQ(result, VeskCommLine::kSSLDone);
    if (result != VeskCommLine::kSSLDone) return nullptr;
    return line;
  }

  // Reads until size bytes came, an error, or the peer closed.
  static std::string Receive(VeskCommLine& line, std::size_t size) {
    std::string got;
    // At most 100 reads of 256 bytes; a nonzero result or a zero count ends the loop, a zero count
    // being how a peer's shutdown shows.
    for (int i = 0; i < 100 && got.size() < size; ++i) {
      char buffer[256];
      int count = sizeof buffer;
      if (line.LineRecvData(buffer, count, false) != 0 || count == 0) break;
      got.append(buffer, static_cast<std::size_t>(count));
    }
    return got;
  }

  // Pumps until a socket event with these bits arrives (and consumes it).
  bool WaitForEvent(int bits) {
    return vesktest::PumpUntil(m_app.App(), [&] {
      // The matching event is erased, so each event satisfies one wait only and a later wait for
      // the same bits needs a new event.
      for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (*it == bits) {
          m_events.erase(it);
          return true;
        }
      }
      return false;
    });
  }

  std::vector<int> m_events;
};

TEST_F(SslLine, EstablishedLineCarriesDataAndShutsDownCleanly) {
  // With "-rev" the server answers each line reversed, which the receive below checks.
  auto peer = StartPeer({"-rev"});
  ASSERT_TRUE(peer->Running());
  auto line = Established(*peer);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->GetLineState(), VeskCommLine::kSSLEstablished);

  VeskSSLComm* ssl = line->GetSSLComm();
  ASSERT_NE(ssl, nullptr);
  // The security info is built from the cipher name, key bits and version that the SSL connection
  // reports, in this fixed layout.
  EXPECT_EQ(line->GetSecurityInfo(), std::string("SSL Criptography Details: \r\n\r\nMethod:\t\t") +
                                         ssl->GetSSLCipher() + " \r\nKey Size:\t" +
                                         std::to_string(ssl->GetSSLCipherBits()) + " bits \r\nVersion:\t\t" +
                                         ssl->GetSSLCipherVersion() + " \r\n");
  bool hasError = true;
  EXPECT_EQ(line->GetSSLErrors(hasError), "");
  EXPECT_FALSE(hasError);
  EXPECT_EQ(line->GetSSLErrorString(), "***");
  // An established connection answers 1 for both certificate error queries, as a line without SSL
  // does.
  EXPECT_EQ(line->GetServerCertificateError(), 1);
  EXPECT_EQ(line->GetClientCertificateError(), 1);

  char text[] = "a screen of data\n";
  int count = sizeof text - 1;
  EXPECT_EQ(line->LineSendData(text, count, false), 0);
  EXPECT_EQ(count, static_cast<int>(sizeof text - 1));
  EXPECT_TRUE(line->GetSendDone());
  EXPECT_EQ(Receive(*line, count), "atad fo neercs a\n");

  // The disconnect idles the line and drops its SSL connection; the server logs a closed
  // connection without any error.
  EXPECT_EQ(line->LineDisconnect(), 0);
  EXPECT_EQ(line->GetLineState(), VeskCommLine::kIdle);
  EXPECT_EQ(line->GetSSLComm(), nullptr);
  EXPECT_TRUE(peer->WaitForOutput("CONNECTION CLOSED"));
  EXPECT_EQ(peer->Output().find("ERROR"), std::string::npos) << peer->Output();
  EXPECT_TRUE(m_app.Presenter().Boxes().empty());
}

// Our close notification goes out without waiting for the server's answer: a line
// dropped while established closes quietly, without the disconnect error box.
TEST_F(SslLine, DestroyingAnEstablishedLineClosesQuietly) {
  auto peer = StartPeer({"-rev"});
  ASSERT_TRUE(peer->Running());
  auto line = Established(*peer);
  ASSERT_TRUE(line);
  line.reset();
  EXPECT_TRUE(peer->WaitForOutput("CONNECTION CLOSED"));
  EXPECT_EQ(peer->Output().find("ERROR"), std::string::npos) << peer->Output();
  EXPECT_TRUE(m_app.Presenter().Boxes().empty());
}

// A peer gone without a word: the send fails with the system's reason in the texts.
TEST_F(SslLine, SendingToAGonePeerFailsWithTheSystemsReason) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = Established(*peer);
  ASSERT_TRUE(line);
  peer->Stop();
  char text[] = "anyone there?\n";
  int result = 0;
  // The first sends may still be taken by the local socket before the peer's reset arrives, so
  // sending is retried up to 50 times, 10 ms apart, until one fails.
  for (int i = 0; i < 50 && result == 0; ++i) {
    int count = sizeof text - 1;
    result = line->LineSendData(text, count, false);
    if (result == 0) ::usleep(10000);
  }
  // The failure is kSSLFailed, the send is not done and the error texts begin with the
  // system-error heading.
  EXPECT_EQ(result, VeskCommLine::kSSLFailed);
  EXPECT_FALSE(line->GetSendDone());
  bool hasError = false;
  const std::string errors = line->GetSSLErrors(hasError);
  EXPECT_TRUE(hasError);
  EXPECT_EQ(errors.rfind("SSL system error\r\n", 0), 0u) << errors;
  // Library 2 (system), reason the errno: a reset or a broken pipe.
  const std::string reset = std::to_string(palisar::crypto::PackError(2, 0, ECONNRESET)) + " - ";
  const std::string pipe = std::to_string(palisar::crypto::PackError(2, 0, EPIPE)) + " - ";
  // Which errno is seen depends on timing: a reset answer gives ECONNRESET, a write after the
  // close gives EPIPE.
  EXPECT_TRUE(errors.find(reset) != std::string::npos || errors.find(pipe) != std::string::npos) << errors;
}

TEST_F(SslLine, UnknownMethodShowsItsBoxAndFails) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  // Method 100 is refused before any SSL connection exists: one box is shown, the line stays
  // kConnected and GetSSLComm stays null.
  EXPECT_EQ(line->SSLLineConnect(100, false, false, true, nullptr, nullptr), VeskCommLine::kSSLFailed);
  EXPECT_EQ(line->GetLineState(), VeskCommLine::kConnected);
  EXPECT_EQ(line->GetSSLComm(), nullptr);
  const auto boxes = m_app.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "Connection's Info");
  EXPECT_EQ(boxes[0].Text, "SSL method not supported");
}

TEST_F(SslLine, StartingSslInAnyOtherStateIsRefused) {
  for (int state : {0, 1, 2, 5, 8}) {
    LineProbe line(&m_window, &m_security, VeskDate::Brazilian);
    line.ForceState(state);
    EXPECT_EQ(line.SSLLineConnect(117, false, false, true, nullptr, nullptr), VeskCommLine::kWrongState) << state;
    // Back to idle so the probe's destructor has nothing to disconnect and shows no box.
    line.ForceState(0);
  }
  EXPECT_TRUE(m_app.Presenter().Boxes().empty());
}

// The server's first answer is held back until the line has said it waits for
// it: a TLS server on the library's own API, started on the accepted connection
// only then, so the wait is certain rather than a matter of scheduling.
TEST_F(SslLine, NotifiedHandshakeWaitsForTheServerThenCompletes) {
  vesktest::LoopbackPeer plain;
  VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
  line.StartLineNotification();
  // The plain peer only accepts TCP; nothing answers the line's TLS hello until the server thread
  // starts below.
  ASSERT_EQ(line.LineConnect("127.0.0.1", plain.PortText().c_str()), 0);
  ASSERT_TRUE(plain.Accept());
  ASSERT_TRUE(WaitForEvent(FD_CONNECT));
  line.DoLineNotification(FD_CONNECT);
  ASSERT_EQ(line.GetLineState(), VeskCommLine::kConnected);

  // In notification mode the handshake never blocks: with no answer yet it stops with kSSLWantRead
  // in kSSLHandshake, and the error text tells of the pending read.
  int result = line.SSLLineConnect(117, false, false, true, nullptr, nullptr);
  EXPECT_EQ(result, VeskCommLine::kSSLWantRead);
  EXPECT_EQ(line.GetLineState(), VeskCommLine::kSSLHandshake);
  bool hasError = false;
  EXPECT_EQ(line.GetSSLErrors(hasError), "Pending SSL read\r\n");
  EXPECT_TRUE(hasError);

  const timeval limit{10, 0};  // the server thread ends by itself
  ::setsockopt(plain.Connection(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(plain.Connection(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  std::string serverGot;
  std::thread server([&] {
    SSL_CTX* context = ::SSL_CTX_new(::TLS_server_method());
    ::SSL_CTX_use_certificate(context, m_leaf.get());
    ::SSL_CTX_use_PrivateKey(context, m_leaf.key.get());
    SSL* ssl = ::SSL_new(context);
    ::SSL_set_fd(ssl, plain.Connection());
    if (::SSL_accept(ssl) == 1) {
      const std::string answer = "answer of the server\n";
      ::SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
      char buffer[64];
      // The server reads until SSL_read fails or the connection ends, which the line's disconnect
      // causes, so serverGot holds all the host sent.
      for (int n; (n = ::SSL_read(ssl, buffer, sizeof buffer)) > 0;) serverGot.append(buffer, n);
    }
    ::SSL_free(ssl);
    ::SSL_CTX_free(context);
  });

  // Each read event continues the handshake, as a host would.
  for (int i = 0; i < 20 && result == VeskCommLine::kSSLWantRead; ++i) {
    if (!WaitForEvent(FD_READ)) break;
    // Each call with the same arguments continues the handshake where it stopped; up to 20 read
    // events are allowed.
    result = line.SSLLineConnect(117, false, false, true, nullptr, nullptr);
  }
  EXPECT_EQ(result, VeskCommLine::kSSLDone);
  EXPECT_EQ(line.GetLineState(), VeskCommLine::kSSLEstablished);

  // The answer is announced by read events, also the part that waits in the TLS
  // layer after a read into a small buffer.
  std::string got;
  // The 21-byte answer through a 4-byte buffer needs at least six reads, each waiting for a read
  // event, so the line must announce data still held in the TLS layer after a partial read.
  for (int i = 0; i < 40 && got.size() < 21; ++i) {
    if (!WaitForEvent(FD_READ)) break;
    char buffer[4];
    int size = sizeof buffer;
    if (line.LineRecvData(buffer, size, false) == 0) got.append(buffer, static_cast<std::size_t>(size));
  }
  EXPECT_EQ(got, "answer of the server\n");
  char text[] = "from the host";
  int count = sizeof text - 1;
  EXPECT_EQ(line.LineSendData(text, count, false), 0);
  EXPECT_EQ(line.LineDisconnect(), 0);
  // Joined only after the disconnect, because the server's read loop ends when the connection
  // does.
  server.join();
  EXPECT_EQ(serverGot, "from the host");
}

TEST_F(SslLine, PeerCloseReadsAsEndAndErrorsHaveTheirTexts) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = Established(*peer);
  ASSERT_TRUE(line);
  ASSERT_TRUE(peer->Send("q\n"));  // s_server shuts the connection down
  char buffer[64];
  int count = sizeof buffer;
  // The peer's shutdown reads as success with count 0, while the error text names the closed
  // connection.
  EXPECT_EQ(line->LineRecvData(buffer, count, false), 0);
  EXPECT_EQ(count, 0);
  bool hasError = false;
  EXPECT_EQ(line->GetSSLErrors(hasError), "SSL connection closed\r\n");
  EXPECT_TRUE(hasError);
  EXPECT_EQ(line->LineDisconnect(), 0);
}

TEST_F(SslLine, OldProtocolFailsWithTheLibrarysQueue) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  // Method 132 fails during the handshake: the line stays in kSSLHandshake and keeps its SSL
  // connection, so the error queries still answer.
  EXPECT_EQ(line->SSLLineConnect(132, false, false, true, nullptr, nullptr), VeskCommLine::kSSLFailed);
  EXPECT_EQ(line->GetLineState(), VeskCommLine::kSSLHandshake);
  const std::string code = std::to_string(line->GetSSLComm()->GetLibraryError());
  // The error string begins with the library's error code followed by " - error:", and
  // GetSSLErrors puts the protocol-error heading before the same text.
  EXPECT_EQ(line->GetSSLErrorString().rfind(code + " - error:", 0), 0u);
  bool hasError = false;
  const std::string text = line->GetSSLErrors(hasError);
  EXPECT_TRUE(hasError);
  EXPECT_EQ(text.rfind("SSL protocol error\r\n" + code + " - error:", 0), 0u) << text;
  // A handshake that failed is still shut down and dropped by the disconnect.
  EXPECT_EQ(line->LineDisconnect(), 0);
  EXPECT_EQ(line->GetSSLComm(), nullptr);
  EXPECT_EQ(line->GetLineState(), VeskCommLine::kIdle);
}

TEST_F(SslLine, CertificateTexts) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = Established(*peer);
  ASSERT_TRUE(line);
  // The expected dates come from the leaf certificate the server presents, formatted by the same
  // date call, so the comparison does not depend on the date layout.
  VeskX509Certificate expected(nullptr, m_leaf.get(), &m_security, nullptr, false, false, false);
  // Item 5 is expected as the dotted DNS-domain OID in brackets followed by the name.
  const std::string dns = VeskX509Oid(VeskX509Oid::kDNSDomain).getDottedId();
  const struct {
    bool client;
    int item;
    std::string text;
  } rows[] = {
      {false, 1, "Vesk Test Root"},
      {false, 2, "localhost"},
      {false, 3, expected.getNotBefore()->getDateTime(VeskDate::USEnglish)},
      {false, 4, expected.getNotAfter()->getDateTime(VeskDate::USEnglish)},
      {false, 5, "[" + dns + "]localhost"},
      {false, 6, ""},
      {true, 2, ""},  // no client certificate was asked for
  };
  for (const auto& row : rows) {
    EXPECT_EQ(line->QueryCertificate(row.client, row.item, VeskDate::USEnglish), row.text)
        << row.client << " " << row.item;
  }

  // Turning on both options succeeds once SSL is established and shows in the connection's verify
  // data.
  EXPECT_TRUE(line->UpdateCertVerifyOptions(true, true));
  EXPECT_TRUE(line->GetSSLComm()->GetVerifyData()->verifyServer);
  EXPECT_TRUE(line->GetSSLComm()->GetVerifyData()->checkCRL);
}

TEST_F(SslLine, ShowSSLCertificateOpensTheViewerOnTheServersCertificate) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = Established(*peer);
  ASSERT_TRUE(line);
  std::string subject;
  // The dialog operator is set before ShowSSLCertificate because the viewer runs inside that call;
  // it records the subject and closes the dialog with OK.
  m_app.Presenter().OperateDialog([&](TDialog& d) {
    subject = dynamic_cast<VeskCertificateDlg&>(d).GetCertificate()->getSubjectCN();
    d.Click(IDOK);
  });
  // const_cast because the caption parameter is a non-const char*.
  EXPECT_TRUE(line->ShowSSLCertificate(const_cast<char*>("Host certificate")));
  const auto dialogs = m_app.Presenter().Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].TemplateId, 22251u);
  EXPECT_EQ(dialogs[0].Caption, "Host certificate");
  EXPECT_EQ(subject, "localhost");
  // Nothing shown was left waiting for an answer.
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
}

// The certificate object built from a connection: the peer's certificate, verified on request.
TEST_F(SslLine, CertificateFromTheConnection) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = Established(*peer);
  ASSERT_TRUE(line);
  VeskSSLComm* ssl = line->GetSSLComm();
  {
    // With verification asked for, the object wraps the connection's peer certificate, its status
    // is 0 and its chain holds 2 certificates.
    VeskX509Certificate verified(&m_window, ssl, &m_security, nullptr, true, false, false);
    ASSERT_EQ(verified.getX509(), ssl->GetPeerCertificate());
    EXPECT_EQ(verified.getSubjectCN(), "localhost");
    EXPECT_EQ(verified.status, 0);
    ASSERT_NE(verified.getCertPathChain(), nullptr);
    EXPECT_EQ(verified.getCertPathChain()->getNumCertificates(), 2);
  }
  VeskX509Certificate unverified(&m_window, ssl, &m_security, nullptr, false, false, false);
  // Without verification the status is 52, the same as with no connection at all, while the
  // extensions are still read.
  EXPECT_EQ(unverified.status, 52);
  EXPECT_NE(unverified.getExtensions(), nullptr);
  // A null connection leaves the object without an X509 certificate.
  VeskX509Certificate none(&m_window, static_cast<VeskSSLComm*>(nullptr), &m_security, nullptr, true, false, false);
  EXPECT_EQ(none.status, 52);
  EXPECT_EQ(none.getX509(), nullptr);
}

}  // namespace
