// SPDX-License-Identifier: Apache-2.0
// Handshakes through the SSL connection against openssl s_server on 127.0.0.1, with the
// server-certificate checks and the user's word in the security alert deciding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "palisar/dialogs/veskcertdlg.h"
#include "palisar/dialogs/veskcertsecurityalert.h"
#include "palisar/x509/veskx509cert.h"
#include "palisar/line/vesksslcomm.h"
#include "tests/palisar/line/sslfixture.h"

namespace {

using vesktest::Issued;
using vesktest::TlsPeer;

// Fixture that issues localhost server certificates signed by its root and wraps an already
// connected line in an SSL connection, so each test controls the certificate's dates, the host
// name checked and whether the user may be asked.
class VerifiedHandshake : public vesktest::SslFixture {
 protected:
  // The validity starts two hours back (-7200 s) and notAfter counts seconds from now, so 86400
  // gives a certificate valid for another day and -60 one that expired a minute ago.
  Issued ServerCert(long notAfter) {
    vesktest::CertSpec profile = vesktest::LeafSpec("localhost");
    profile.notBefore = -7200;
    profile.notAfter = notAfter;
    return vesktest::MakeCert(profile, &m_root);
  }

  // Every test passes true and false for the two flags after the date format and varies only
  // unattended. The host is const_cast only to fit the constructor's char* parameter.
  std::unique_ptr<VeskSSLComm> MakeComm(const VeskCommLine& line, const char* host, bool unattended) {
    return std::make_unique<VeskSSLComm>(line.GetHandle(), VeskSSLComm::MethodSSLv23, const_cast<char*>(host),
                                         &m_window, &m_security, VeskDate::Brazilian, true, false, unattended);
  }
};

TEST_F(VerifiedHandshake, VerificationIsRegisteredOnlyWhenAskedFor) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  auto ssl = MakeComm(*line, "localhost", true);
  ASSERT_EQ(ssl->GetErrorState(), 0);
  // Before any handshake the connection already asks for the peer's certificate and routes each
  // per-certificate verification step through ServerCertificateCallBack.
  EXPECT_EQ(::SSL_get_verify_mode(ssl->GetConnection()), SSL_VERIFY_PEER);
  EXPECT_EQ(::SSL_get_verify_callback(ssl->GetConnection()), &VeskSSLComm::ServerCertificateCallBack);
}

TEST_F(VerifiedHandshake, TheChecksAndTheUserDecideWhetherTheHandshakeGoesOn) {
  enum Reply { Nobody, Continue, Cancel };
  struct Row {
    const char* name;
    long notAfter;  // of the server's certificate, seconds from now
    const char* host;
    bool unattended;
    Reply reply;
    bool connected;
    int peerStatus;
    int serverCertError;
  };
  // Continuing past the expired certificate connects and keeps 10 as the peer status, while
  // refusing, or being unattended, ends the handshake. serverCertError is 2 for the date rows and
  // 6 for the other host's name.
  const Row rows[] = {
      {"a valid certificate for the host", 86400, "localhost", false, Nobody, true, 0, 0},
      {"expired, the user goes on", -60, "localhost", false, Continue, true, 10, 2},
      {"expired, the user refuses", -60, "localhost", false, Cancel, false, 0, 2},
      {"expired, unattended", -60, "localhost", true, Nobody, false, 0, 2},
      {"another host's name, unattended", 86400, "mainframe.example.org", true, Nobody, false, 0, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the dialog records so the count of dialogs checked below covers this row alone.
    m_app.Presenter().ClearRecords();
    const Issued served = ServerCert(row.notAfter);
    TlsPeer peer(served.get(), served.key.get(), {});
    ASSERT_TRUE(peer.Running());
    auto line = ConnectLine(peer);
    ASSERT_TRUE(line);
    auto ssl = MakeComm(*line, row.host, row.unattended);
    ASSERT_EQ(ssl->GetErrorState(), 0);
    // The answer is queued before Connect because the alert opens during the handshake inside
    // Connect. Queuing it afterwards would leave the alert unanswered.
    if (row.reply != Nobody) {
      m_app.Presenter().OperateDialog([&row](TDialog& alert) {
        alert.Click(row.reply == Continue ? VeskCertSecurityAlert::kContinue : VeskCertSecurityAlert::kCancel);
      });
    }

    EXPECT_EQ(ssl->Connect(true, nullptr, nullptr), row.connected);
    EXPECT_EQ(ssl->GetPeerCertificateStatus(), row.peerStatus);
    EXPECT_EQ(ssl->GetServerCertError(), row.serverCertError);
    const auto dialogs = m_app.Presenter().Dialogs();
    // Exactly one alert opens when a reply was queued. The valid row never asks, and unattended
    // rows must not.
    ASSERT_EQ(dialogs.size(), row.reply == Nobody ? 0u : 1u);
    if (!dialogs.empty()) {
      EXPECT_EQ(dialogs[0].TemplateId, static_cast<unsigned>(VeskCertSecurityAlert::kTemplate));
    }
    if (row.connected) {
      // The connection carries data once the handshake went on.
      char text[] = "through the checks\n";
      // sizeof counts the terminating NUL, so count is 19: the 18 visible characters plus the
      // newline.
      int count = sizeof text - 1;
      EXPECT_EQ(ssl->Write(text, count), 0);
      EXPECT_TRUE(peer.WaitForOutput("through the checks"));
      // The viewer on the connection shows the verdict the handshake reached.
      int shown = -1;
      // The viewer's handler is queued before ShowCertificate opens it. It reads the status held
      // by the certificate record and closes the viewer so the call can return.
      m_app.Presenter().OperateDialog([&shown](TDialog& d) {
        shown = dynamic_cast<VeskCertificateDlg&>(d).GetCertificate()->status;
        d.Close();
      });
      ssl->ShowCertificate(nullptr);
      EXPECT_EQ(shown, row.peerStatus);
    } else {
      // A refused handshake leaves SSL_ERROR_SSL as the error state.
      EXPECT_EQ(ssl->GetErrorState(), SSL_ERROR_SSL);
      EXPECT_NE(ssl->GetLibraryError(), 0u) << "the library's verification failure is kept";
    }
  }
}

// The line's SSL start reports what the checks decided.
TEST_F(VerifiedHandshake, TheLinesSslStartFailsWhenTheChecksRefuse) {
  const struct {
    const char* name;
    long notAfter;
    int result;
    int serverCertError;
  } rows[] = {
      {"valid", 86400, VeskCommLine::kSSLDone, 0},
      {"expired, unattended", -60, VeskCommLine::kSSLFailed, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Issued served = ServerCert(row.notAfter);
    TlsPeer peer(served.get(), served.key.get(), {});
    ASSERT_TRUE(peer.Running());
    // The host is handed to ConnectLine here, because SSLLineConnect builds the SSL connection
    // itself and takes no host argument.
    auto line = ConnectLine(peer, "localhost");
    ASSERT_TRUE(line);
    // Neither row answers an alert, and the check after the loop confirms that no dialog opened,
    // so the refusal comes from the checks alone.
    EXPECT_EQ(line->SSLLineConnect(VeskSSLComm::MethodSSLv23, true, false, true, nullptr, nullptr), row.result);
    EXPECT_EQ(line->GetServerCertificateError(), row.serverCertError);
    bool hasError = false;
    // GetSSLErrors reports through its reference argument whether an error was recorded. Only the
    // refused row should report one.
    line->GetSSLErrors(hasError);
    EXPECT_EQ(hasError, row.result == VeskCommLine::kSSLFailed);
  }
  EXPECT_TRUE(m_app.Presenter().Dialogs().empty());
}

}  // namespace
