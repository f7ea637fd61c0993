// SPDX-License-Identifier: Apache-2.0
// The certificate viewer on a live SSL connection to openssl s_server, and the connection's and the line's certificate display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palisar/dialogs/veskcertdlg.h"
#include "palisar/dialogs/veskcertsecurityalert.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/window/ttreewindow.h"
#include "tests/palisar/line/sslfixture.h"

namespace {

using Dlg = VeskCertificateDlg;

class ViewerOnConnection : public vesktest::SslFixture {
 protected:
  // A connection over a fresh line to the peer, its handshake done when asked.
  std::unique_ptr<VeskSSLComm> Connect(const vesktest::TlsPeer& peer, bool handshake) {
    // The line is kept in m_lines before the connection is built on its handle; a failed connect
    // yields null here, and the caller's ASSERT stops the test.
    m_lines.push_back(ConnectLine(peer));
    if (!m_lines.back()) return nullptr;
    // The host name given is "localhost", the name the peer's certificate carries. A test that
    // reaches the peer by address gets a name mismatch.
    auto ssl = std::make_unique<VeskSSLComm>(m_lines.back()->GetHandle(), VeskSSLComm::MethodSSLv23,
                                             const_cast<char*>("localhost"), &m_window, &m_security,
                                             VeskDate::Brazilian, false, false, true);
    // With handshake set, Connect runs the handshake now; if it fails, no connection is returned.
    if (handshake && !ssl->Connect(true, nullptr, nullptr)) return nullptr;
    return ssl;
  }

  std::vector<std::unique_ptr<VeskCommLine>> m_lines;  // outlive the connections made on them
};

TEST_F(ViewerOnConnection, ShowsTheServersCertificateAndTheCipher) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto ssl = Connect(*peer, true);
  ASSERT_TRUE(ssl);
  // The viewer takes the certificate from the connection passed in, not from a certificate
  // argument, which is null here.
  Dlg dlg(nullptr, &m_security, VeskDate::Brazilian, nullptr, ssl.get(), nullptr);
  ASSERT_TRUE(dlg.Create());
  ASSERT_NE(dlg.GetCertificate(), nullptr);
  EXPECT_EQ(dlg.GetCertificate()->getSubjectCN(), "localhost");
  const std::string general = dlg.GetControl(Dlg::kGeneralText)->GetCaption();
  // The General page starts with the cipher name, key size and protocol version read from the live
  // connection, followed by the subject.
  const std::string expected = "\r\n        SSL Criptography Details: \r\n\r\n         Method:\t\t" +
                               std::string(ssl->GetSSLCipher()) + " \r\n         Key Size:\t" +
                               std::to_string(ssl->GetSSLCipherBits()) + " bits \r\n         Version:\t\t" +
                               ssl->GetSSLCipherVersion() +
                               " \r\n\r\n        Issued to: \r\n\r\n            localhost\r\n\r\n";
  // Only a prefix is compared: the issuer and the dates that follow depend on the peer's
  // certificate.
  EXPECT_EQ(general.substr(0, expected.size()), expected);
  EXPECT_GT(ssl->GetSSLCipherBits(), 0);
  // Verified afresh against the stored root.
  EXPECT_EQ(dlg.GetControl(Dlg::kStatusText)->GetCaption(), "    This certificate is valid");
  // The path tree has two nodes, the server certificate and the stored root that verified it.
  EXPECT_EQ(static_cast<TTreeWindow*>(dlg.GetControl(Dlg::kPathTree))->GetCount(), 2);
}

TEST_F(ViewerOnConnection, WithoutAServerCertificateTheGeneralPageSaysSo) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto ssl = Connect(*peer, false);
  ASSERT_TRUE(ssl);
  Dlg dlg(nullptr, &m_security, VeskDate::Brazilian, nullptr, ssl.get(), nullptr);
  ASSERT_TRUE(dlg.Create());
  // Without a handshake the connection has no peer certificate, and the General page shows the
  // same text as a viewer opened with no certificate at all.
  EXPECT_EQ(dlg.GetControl(Dlg::kGeneralText)->GetCaption(), "          Server certificate not available...\n");
  EXPECT_TRUE(dlg.GetDetailIds().empty());
}

TEST_F(ViewerOnConnection, ShowCertificateOpensTheViewerWithTheHandshakesVerdict) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  auto ssl = Connect(*peer, true);
  ASSERT_TRUE(ssl);
  ASSERT_NE(ssl->GetPeerCertificate(), nullptr);
  struct Row {
    int peerStatus;
    std::string shown;
  };
  const Row rows[] = {
      {51, "    Common name mismatch"},       // accepted by the user during the handshake
      {52, "    This certificate is valid"},  // taken without verification: verified for the display
  };
  for (const Row& row : rows) {
    // peerStatus is overwritten on the same connection before each row, so a viewer opens once per
    // verdict.
    ssl->GetVerifyData()->peerStatus = row.peerStatus;
    bool shown = false;
    // shown is captured by reference so the test can tell afterwards that ShowCertificate really
    // opened a viewer.
    m_app.Presenter().OperateDialog([&](TDialog& d) {
      shown = true;
      auto& viewer = dynamic_cast<Dlg&>(d);
      EXPECT_EQ(viewer.GetCaption(), "Host certificate");
      EXPECT_EQ(viewer.GetCertificate()->getSubjectCN(), "localhost");
      EXPECT_EQ(d.GetControl(Dlg::kStatusText)->GetCaption(), row.shown);
      d.Click(IDOK);
    });
    ssl->ShowCertificate(const_cast<char*>("Host certificate"));
    EXPECT_TRUE(shown) << row.peerStatus;
  }
  // One viewer is recorded per row.
  EXPECT_EQ(m_app.Presenter().Dialogs().size(), 2u);

  // Before a handshake there is no server certificate: nothing is shown.
  auto early = Connect(*peer, false);
  ASSERT_TRUE(early);
  // Before its handshake this connection has no server certificate: ShowCertificate opens nothing,
  // and the count stays at two.
  early->ShowCertificate(const_cast<char*>("none"));
  EXPECT_EQ(m_app.Presenter().Dialogs().size(), 2u);
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
}

TEST_F(ViewerOnConnection, TheLineShowsTheVerdictTheUserAcceptedDuringTheHandshake) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->Running());
  // Reached by address: the certificate names localhost, so the names do not match.
  auto line = ConnectLine(*peer, "127.0.0.1");
  ASSERT_TRUE(line);
  // Before the line's handshake there is no certificate to show, so ShowSSLCertificate returns
  // false and opens nothing.
  EXPECT_FALSE(line->ShowSSLCertificate(const_cast<char*>("Line certificate")));
  // Queued for the security alert raised by the name mismatch during the handshake: the user
  // continues.
  m_app.Presenter().OperateDialog([](TDialog& alert) {
    EXPECT_EQ(alert.GetTemplateId(), static_cast<unsigned>(VeskCertSecurityAlert::kTemplate));
    alert.Click(VeskCertSecurityAlert::kContinue);
  });
  ASSERT_EQ(line->SSLLineConnect(VeskSSLComm::MethodSSLv23, true, false, false, nullptr, nullptr), -7000);

  // The viewer opened from the line has the fixture window as its parent and shows the mismatch
  // the user accepted.
  m_app.Presenter().OperateDialog([this](TDialog& d) {
    auto& viewer = dynamic_cast<Dlg&>(d);
    EXPECT_EQ(viewer.GetCaption(), "Line certificate");
    EXPECT_EQ(viewer.GetParentO(), &m_window);
    EXPECT_EQ(viewer.GetCertificate()->getSubjectCN(), "localhost");
    EXPECT_EQ(d.GetControl(Dlg::kStatusText)->GetCaption(), "    Common name mismatch");
    d.Click(IDOK);
  });
  EXPECT_TRUE(line->ShowSSLCertificate(const_cast<char*>("Line certificate")));
  const auto dialogs = m_app.Presenter().Dialogs();
  // Two dialogs are recorded: the alert from the handshake, then the viewer, closed with OK.
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].TemplateId, static_cast<unsigned>(Dlg::kTemplate));
  EXPECT_EQ(dialogs[1].Answer, IDOK);
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
}

}  // namespace
