// SPDX-License-Identifier: Apache-2.0
// The client certificate asked for by openssl s_server: the user's choice, rejections, keys and chains.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/dialogs/veskx509select.h"
#include "palisar/line/vesksslclient_p.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/store/veskx509util.h"
#include "platform/window/tcontrol.h"
#include "quenor/ui/veskinputdialog.h"
#include "tests/palisar/line/sslfixture.h"
#include "tests/support/downloadoperator.h"
#include "tests/support/localhttpserver.h"

namespace {

namespace crypto = palisar::crypto;
using vesktest::Issued;
using vesktest::TlsPeer;

// The one password under which the constructor writes both key files and which AnswerPassword
// types, so an accepted password dialog always opens the key.
constexpr char kKeyPassword[] = "client key pw";

// A client certificate for cn, valid from notBefore to notAfter (seconds from now).
vesktest::CertSpec ClientSpec(const std::string& cn, long notBefore = -3600, long notAfter = 86400) {
  // notBefore and notAfter are offsets in seconds from now, so the defaults make a certificate
  // valid from an hour ago to a day ahead; the extensions make it a non-CA leaf for client
  // authentication that carries the issuer's key identifier.
  vesktest::CertSpec profile;
  profile.cn = cn;
  profile.notBefore = notBefore;
  profile.notAfter = notAfter;
  profile.extensions = {{"basicConstraints", "CA:FALSE"},
                        {"keyUsage", "digitalSignature"},
                        {"extendedKeyUsage", "clientAuth"},
                        {"subjectKeyIdentifier", "hash"},
                        {"authorityKeyIdentifier", "keyid:always"}};
  return profile;
}

// "CN=name\r\nValid to: dd/mm/yyyy - hh:mm:ss h", the end of validity read independently.
std::string ExpectedDescription(X509* cert) {
  std::tm t{};
  // ASN1_TIME_to_tm breaks the time into UTC fields; a failure leaves t zeroed and shows here as a
  // failed expectation rather than a crash.
  EXPECT_EQ(::ASN1_TIME_to_tm(::X509_get0_notAfter(cert), &t), 1);
  char date[64];
  // Day first, then the month and the year; tm_mon counts from 0 and tm_year from 1900, so January
  // prints as "01" and the year in full.
  std::snprintf(date, sizeof date, "%02d/%02d/%04d - %02d:%02d:%02d h", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
  // Starts empty so a subject without a common name still gives "CN=" followed by nothing; longer
  // names are cut to the buffer.
  char cn[256] = "";
  ::X509_NAME_get_text_by_NID(::X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
  return std::string("CN=") + cn + "\r\nValid to: " + date;
}

// The certificates are member initialisers, so they exist before the constructor body writes them
// into the stores: the root and the issuing CA are acceptable issuers, the expired certificate
// sits directly below the root, and the foreign one sits below a root the server does not accept.
class ClientCertificates : public vesktest::SslFixture {
 protected:
  ClientCertificates() {
    // Records each rejection notice the connection sends to the window; the notes alternate, so a
    // row's expectations list them in pairs such as the description and then the number as text.
    m_window.SetResponse(palisar::detail::kClientCertRejectedMessage, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
      // Every notice is expected to carry its data in lParam alone.
      EXPECT_EQ(wParam, 0u);
      // The first of each pair carries the description, the second the reason's id.
      m_notes.push_back(m_notes.size() % 2 == 0 ? std::string(reinterpret_cast<const char*>(lParam))
                                                : std::to_string(lParam));
      return 0;
    });
    // The intermediate store holds only the issuing CA, which the valid client needs to reach the
    // root; the personal store lists expired, foreign and valid in that order.
    vesktest::WritePemCerts(Intermediates(), {m_issuing.get()});
    vesktest::WritePemCerts(Personal(), {m_expired.get(), m_foreign.get(), m_valid.get()});
    // Only the expired and the valid certificate get key files, at the paths the store helper
    // derives from each certificate; the foreign one has no key.
    VeskX509Util store(nullptr, &m_security);
    vesktest::WriteKeyFile(store.PrivateKeyFile(m_valid.get()), m_valid.get(), m_valid.key.get(), kKeyPassword);
    vesktest::WriteKeyFile(store.PrivateKeyFile(m_expired.get()), m_expired.get(), m_expired.key.get(), kKeyPassword);
    // The server's CA file: only the root, so a chain the server accepts must end at it.
    vesktest::WritePemCerts(m_dir / "accepted.pem", {m_root.get()});
  }

  // s_server requiring a client certificate issued below the root, verified in full.
  std::unique_ptr<TlsPeer> StartRequiringPeer() {
    // With -Verify the server requires a certificate rather than merely asking for one, and
    // -verify_return_error aborts the handshake when verification fails; 5 is the depth limit.
    auto peer = StartPeer({"-Verify", "5", "-CAfile", m_dir / "accepted.pem", "-verify_return_error"});
    EXPECT_TRUE(peer->Running());
    return peer;
  }

  // The server's certificate is checked too, as a host would have it: both choices
  // happen in the one handshake.
  std::unique_ptr<VeskSSLComm> MakeComm(const VeskCommLine& line, bool unattended) {
    // The constructor takes the host as a non-const char*, hence the cast on a literal; the window
    // and security objects are the fixture's and outlive the connection.
    return std::make_unique<VeskSSLComm>(line.GetHandle(), VeskSSLComm::MethodSSLv23, const_cast<char*>("localhost"),
                                         &m_window, &m_security, VeskDate::Brazilian, true, false, unattended);
  }

  // The user at the selection dialog: checks what it offers and picks index (-1: Cancel).
  void Choose(int index) {
    // The handler is set up before Connect, and the tests later check Unanswered() is empty, so
    // each prepared answer must meet a dialog that really opens.
    m_app.Presenter().OperateDialog([this, index](TDialog& d) {
      // ASSERT inside the lambda returns only from the lambda, so a different dialog is left
      // unanswered instead of being clicked.
      ASSERT_EQ(d.GetTemplateId(), static_cast<unsigned>(VeskX509Select::kTemplate));
      EXPECT_EQ(d.GetCaption(), "SSL user authorization - Select Certificate");
      auto& list = dynamic_cast<TListBox&>(*d.GetControl(VeskX509Select::kListId));
      std::vector<std::string> names;
      // The entries are gathered in list order, which is the order the index passed to Choose
      // refers to.
      for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetString(i));
      EXPECT_EQ(names, m_offeredNames) << "only the certificates issued below the accepted root";
      // A negative index stands for the user cancelling the selection.
      if (index < 0) {
        d.Click(IDCANCEL);
      } else {
        d.SelectItem(VeskX509Select::kListId, index);
        d.Click(IDOK);
      }
    });
  }

  // The user at the key's password dialog.
  void AnswerPassword(bool ok) {
    // ok false types the right password and still cancels, which is the refusal case in the first
    // test.
    m_app.Presenter().OperateDialog([ok](TDialog& d) {
      ASSERT_EQ(d.GetTemplateId(), static_cast<unsigned>(VeskInputDialog::kPasswordTemplate));
      d.Type(VeskInputDialog::kEditId, kKeyPassword);
      d.Click(ok ? IDOK : IDCANCEL);
    });
  }

  // Proves the server took the certificate: data only passes once it verified it.
  static bool ServerAccepted(VeskSSLComm& ssl, TlsPeer& peer) {
    // Write returns 0 on success; s_server prints what it receives, so finding the text in its
    // output shows that the data crossed a verified connection.
    char text[] = "hello from the client\n";
    // The count leaves out the terminating NUL, so only the text and its newline are sent.
    int count = static_cast<int>(sizeof text - 1);
    return ssl.Write(text, count) == 0 && peer.WaitForOutput("hello from the client");
  }

  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    // Each message box becomes "caption | text", so a row can list the expected boxes in the order
    // they appeared.
    for (const auto& box : m_app.Presenter().Boxes()) texts.push_back(box.Caption + " | " + box.Text);
    return texts;
  }

  // Members are initialised in declaration order, so every issuer here is built before the
  // certificates it signs; moving a line above its issuer would hand MakeCert an empty
  // certificate.
  Issued m_issuing = vesktest::MakeCert(vesktest::CaSpec("Client Issuing CA"), &m_root);
  // Valid from ten days ago until one day ago, so it is already expired when offered.
  Issued m_expired = vesktest::MakeCert(ClientSpec("Expired Client", -86400 * 10, -86400), &m_root);
  Issued m_valid = vesktest::MakeCert(ClientSpec("Valid Client"), &m_issuing);
  Issued m_otherRoot = vesktest::MakeCert(vesktest::CaSpec("Unrelated Root"));
  Issued m_foreign = vesktest::MakeCert(ClientSpec("Foreign Client"), &m_otherRoot);
  std::vector<std::string> m_notes;
  // Index 0 is the expired and index 1 the valid certificate; the foreign one is filtered out
  // because its root is not accepted. The revocation test replaces this list.
  std::vector<std::string> m_offeredNames = {"Expired Client", "Valid Client"};
};

TEST_F(ClientCertificates, RejectedChoicesAreToldThenAUsableOneCompletesTheHandshake) {
  const std::string expired = ExpectedDescription(m_expired.get());
  const std::string valid = ExpectedDescription(m_valid.get());
  struct Row {
    const char* what;
    std::function<void()> user;
    std::vector<std::string> notes;
    std::vector<std::string> boxes;
    int clientCertError;  // the last rejection's code survives the success
  };
  // In the first row the expired choice is rejected, the selection opens again and the valid one
  // is taken. In the second the password dialog is cancelled, which both shows a box and rejects
  // the choice, and the selection then opens again.
  const Row rows[] = {
      {"expired, then the valid one",
       [this] { Choose(0), Choose(1), AnswerPassword(true); },
       {expired, "22010"},
       {"SSL user authorization | " + expired + "\r\n\nCertificate has expired"},
       VeskSSLComm::kCertDate},
      {"the key's password refused, then given",
       [this] { Choose(1), AnswerPassword(false), Choose(1), AnswerPassword(true); },
       {valid, "22537"},
       {"Certificate Private Key | Private Key access not authorized",
        "SSL user authorization | " + valid + "\r\n\nPrivate Key access not authorized"},
       VeskSSLComm::kCertNoKey},
  };
  // The members carry state from row to row, so the notes and the presenter's records are cleared
  // and each row gets its own server and line.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_notes.clear();
    m_app.Presenter().ClearRecords();
    auto peer = StartRequiringPeer();
    auto line = ConnectLine(*peer);
    ASSERT_TRUE(line);
    auto ssl = MakeComm(*line, false);
    // Every answer is prepared before Connect, which runs the whole handshake including the
    // dialogs.
    row.user();
    ASSERT_TRUE(ssl->Connect(true, nullptr, nullptr)) << ssl->GetErrorState();
    EXPECT_TRUE(ServerAccepted(*ssl, *peer)) << peer->Output();
    // s_server prints the chain it received; the issuing CA's name in that output shows the
    // intermediate was sent, which is needed because the server trusts only the root.
    EXPECT_NE(peer->Output().find("Client Issuing CA"), std::string::npos) << "the issuing CA went with it";
    EXPECT_EQ(m_notes, row.notes);
    EXPECT_EQ(BoxTexts(), row.boxes);
    // The code left by the rejection stays after the later choice succeeds.
    EXPECT_EQ(ssl->GetClientCertError(), row.clientCertError);
    EXPECT_EQ(ssl->GetServerCertError(), 0) << "the server's certificate passed its own checks";
    EXPECT_TRUE(m_app.Presenter().Unanswered().empty());

    // The record keeps the certificate, its key, and the chain without the leaf.
    const VerifyCertData& record = *ssl->GetVerifyData();
    // The chain that follows the leaf holds the issuing CA and then the root: two entries.
    ASSERT_NE(record.clientCert, nullptr);
    EXPECT_EQ(::X509_cmp(record.clientCert, m_valid.get()), 0);
    EXPECT_EQ(ssl->GetClientCertificate(), record.clientCert);
    ASSERT_NE(record.clientKey, nullptr);
    EXPECT_EQ(::EVP_PKEY_eq(record.clientKey, m_valid.key.get()), 1);
    ASSERT_NE(record.clientChain, nullptr);
    ASSERT_EQ(sk_X509_num(record.clientChain), 2);
    EXPECT_EQ(::X509_cmp(sk_X509_value(record.clientChain, 0), m_issuing.get()), 0);
    EXPECT_EQ(::X509_cmp(sk_X509_value(record.clientChain, 1), m_root.get()), 0);
  }
}

TEST_F(ClientCertificates, AskedAgainTheSameCertificateAndKeyAreHandedOverWithoutAsking) {
  auto peer = StartRequiringPeer();
  auto line = ConnectLine(*peer);
  ASSERT_TRUE(line);
  auto ssl = MakeComm(*line, false);
  // Index 1 is the valid certificate, so a single password dialog completes the choice.
  Choose(1);
  AnswerPassword(true);
  ASSERT_TRUE(ssl->Connect(true, nullptr, nullptr)) << ssl->GetErrorState();
  VerifyCertData& record = *ssl->GetVerifyData();
  // The chain is the connection's: the context is shared with other connections.
  STACK_OF(X509)* extra = nullptr;
  ::SSL_CTX_get_extra_chain_certs_only(::SSL_get_SSL_CTX(ssl->GetConnection()), &extra);
  // Nothing is added to the context's extra chain, which other connections share; the chain is set
  // on this SSL object instead.
  EXPECT_EQ(extra, nullptr);
  SSL_get0_chain_certs(ssl->GetConnection(), &extra);
  ASSERT_EQ(sk_X509_num(extra), 2);
  // Taken before the callback is called again, to show that no dialog opens for the repeated
  // request.
  const std::size_t dialogs = m_app.Presenter().Dialogs().size();

  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  // The callback is called as the library would call it when the server asks again; it returns 1
  // and hands over the record's certificate and key without asking anyone.
  ASSERT_EQ(VeskSSLComm::ClientCertificateCallBack(ssl->GetConnection(), &cert, &key), 1);
  crypto::X509Ptr handedCert(cert);  // what the library would release
  crypto::EvpPkeyPtr handedKey(key);
  // The objects handed over are the record's own (same pointers); the record's copies stay intact
  // after the release below.
  EXPECT_EQ(cert, record.clientCert);
  EXPECT_EQ(key, record.clientKey);
  EXPECT_EQ(record.clientCertError, VeskSSLComm::kCertOk);
  EXPECT_EQ(m_app.Presenter().Dialogs().size(), dialogs) << "nobody was asked";
  SSL_get0_chain_certs(ssl->GetConnection(), &extra);
  // The repeated request does not append the chain a second time.
  EXPECT_EQ(sk_X509_num(extra), 2) << "the chain is there once";
  handedCert.reset();
  handedKey.reset();
  EXPECT_EQ(::X509_cmp(record.clientCert, m_valid.get()), 0) << "the library's release leaves the record's own";
  EXPECT_EQ(::EVP_PKEY_eq(record.clientKey, m_valid.key.get()), 1);

  // A record holding a certificate without its key gives up both.
  ::EVP_PKEY_free(record.clientKey);
  // A record with a certificate but no key: the callback returns -1, drops the certificate and
  // resets the code to not examined.
  record.clientKey = nullptr;
  EXPECT_EQ(VeskSSLComm::ClientCertificateCallBack(ssl->GetConnection(), &cert, &key), -1);
  EXPECT_EQ(record.clientCert, nullptr);
  EXPECT_EQ(ssl->GetClientCertificate(), nullptr);
  EXPECT_EQ(record.clientCertError, VeskSSLComm::kCertNotExamined);
}

// No certificate chosen (Cancel at the selection, or unattended without a file): none
// is sent and the handshake goes on, so the server decides.
TEST_F(ClientCertificates, WithoutAChosenCertificateNoneIsSentAndTheServerDecides) {
  const std::string accepted = m_dir / "accepted.pem";
  const std::vector<std::string> asks = {"-verify", "5", "-CAfile", accepted};
  // Lowercase -verify only asks for a certificate; -Verify with -verify_return_error requires one
  // and aborts without it.
  const std::vector<std::string> requires13 = {"-Verify", "5", "-CAfile", accepted, "-verify_return_error"};
  std::vector<std::string> requires12 = requires13;
  // -tls1_2 keeps the server at TLS 1.2, where it judges the certificate before the client's part
  // of the handshake ends, so the refusal shows in the connect result.
  requires12.push_back("-tls1_2");
  struct Row {
    const char* what;
    bool unattended;
    std::vector<std::string> server;
    bool accepted;
  };
  // Each cancel and unattended pair runs against a server that only asks, one that requires at TLS
  // 1.3 and one that requires at TLS 1.2; only the asking server accepts the connection.
  const Row rows[] = {
      {"cancelled, the server only asks", false, asks, true},
      {"unattended, the server only asks", true, asks, true},
      {"cancelled, the server requires one (TLS 1.3)", false, requires13, false},
      {"unattended, the server requires one (TLS 1.3)", true, requires13, false},
      {"cancelled, the server requires one (TLS 1.2)", false, requires12, false},
      {"unattended, the server requires one (TLS 1.2)", true, requires12, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_app.Presenter().ClearRecords();
    auto peer = StartPeer(row.server);
    ASSERT_TRUE(peer->Running());
    auto line = ConnectLine(*peer);
    ASSERT_TRUE(line);
    // Unattended connections show no dialog, so only the attended rows prepare a Cancel.
    if (!row.unattended) Choose(-1);
    // With no file and no password, an unattended connection has no certificate to offer.
    const int result = line->SSLLineConnect(VeskSSLComm::MethodSSLv23, false, false, row.unattended, nullptr, nullptr);
    VeskSSLComm& ssl = *line->GetSSLComm();
    EXPECT_EQ(ssl.GetClientCertError(), VeskSSLComm::kCertNotExamined);
    EXPECT_EQ(ssl.GetVerifyData()->clientCert, nullptr);
    // An attended connection shows exactly one dialog, the cancelled selection; an unattended one
    // shows none.
    EXPECT_EQ(m_app.Presenter().Dialogs().size(), row.unattended ? 0u : 1u);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(m_notes.empty());
    if (row.accepted) {
      ASSERT_EQ(result, VeskCommLine::kSSLDone);
      EXPECT_TRUE(ServerAccepted(ssl, *peer)) << peer->Output();
      continue;
    }
    // TLS 1.3 ends the client's part of the handshake before the server has looked
    // at the certificate: the refusal then comes with the first read.
    if (result == VeskCommLine::kSSLDone) {
      // The handshake reported success, so the refusal must arrive with this read.
      char buffer[64];
      int count = sizeof buffer;
      EXPECT_EQ(line->LineRecvData(buffer, count, false), VeskCommLine::kSSLFailed);
    } else {
      EXPECT_EQ(result, VeskCommLine::kSSLFailed);
    }
    // Whichever way the failure arrived, the connection recognises that the server required a
    // certificate.
    EXPECT_TRUE(ssl.HostRequiresClientCertificate());
    bool hasError = false;
    const std::string text = line->GetSSLErrors(hasError);
    EXPECT_TRUE(hasError);
    // rfind with position 0 only matches at the start, so this checks that the error text begins
    // with that line.
    EXPECT_EQ(text.rfind("The host requires a client certificate\r\n", 0), 0u) << text;
  }
}

TEST_F(ClientCertificates, UnattendedTheCertificateFileIsUsedWithoutAskingAnyone) {
  // Every PKCS#12 file uses the password "pin". They hold the expired pair, the valid pair alone,
  // the valid pair with both authorities, and the valid certificate without a key; valid.pem is a
  // PEM file, not PKCS#12.
  vesktest::WritePkcs12(m_dir / "expired.p12", m_expired.key.get(), m_expired.get(), {}, "pin");
  vesktest::WritePkcs12(m_dir / "alone.pfx", m_valid.key.get(), m_valid.get(), {}, "pin");
  vesktest::WritePkcs12(m_dir / "full.p12", m_valid.key.get(), m_valid.get(), {m_issuing.get(), m_root.get()}, "pin");
  vesktest::WritePkcs12(m_dir / "nokey.p12", nullptr, m_valid.get(), {}, "pin");
  vesktest::WritePemCerts(m_dir / "valid.pem", {m_valid.get()});
  const std::string expired = ExpectedDescription(m_expired.get());
  const std::string valid = ExpectedDescription(m_valid.get());
  struct Row {
    const char* file;
    const char* password;
    bool storeHasIntermediate;
    bool connected;
    std::int16_t clientCertError;
    std::vector<std::string> notes;
    std::vector<X509*> chain;  // what the record keeps to send after the certificate
    std::string reason;        // the line's text of a refusal, after its first line
  };
  // A certificate alone in its file takes its chain from the local stores, root first. A file that
  // carries its authorities sends them in the file's order. A wrong password, a missing file or a
  // non-PKCS#12 file fails before any certificate is examined.
  const Row rows[] = {
      {"expired.p12", "pin", true, false, VeskSSLComm::kCertDate, {expired, "22010"}, {},
       "Certificate has expired\r\n"},
      // Alone in its file: the local authority list goes with it.
      {"alone.pfx", "pin", true, true, VeskSSLComm::kCertOk, {}, {m_root.get(), m_issuing.get()}, ""},
      // With its authorities: those go with it, even where the store lacks them.
      {"full.p12", "pin", false, true, VeskSSLComm::kCertOk, {}, {m_issuing.get(), m_root.get()}, ""},
      {"nokey.p12", "pin", true, false, VeskSSLComm::kCertNoKey, {valid, "22537"}, {},
       "Private Key access not authorized\r\n"},
      {"full.p12", "wrong", true, false, VeskSSLComm::kCertNotExamined, {}, {}, "Invalid Password\r\n"},
      {"missing.p12", "pin", true, false, VeskSSLComm::kCertNotExamined, {}, {},
       "The client certificate file cannot be read\r\n"},
      {"valid.pem", "pin", true, false, VeskSSLComm::kCertNotExamined, {}, {},
       "The client certificate file cannot be read\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file + std::string(" / ") + row.password);
    m_notes.clear();
    m_app.Presenter().ClearRecords();
    // Only the full.p12 row without its intermediate removes the store file, so success there must
    // come from the file's own authorities; the next rows write the file again.
    if (row.storeHasIntermediate) {
      vesktest::WritePemCerts(Intermediates(), {m_issuing.get()});
    } else {
      std::filesystem::remove(Intermediates());
    }
    auto peer = StartRequiringPeer();
    auto line = ConnectLine(*peer);
    ASSERT_TRUE(line);
    std::string file = m_dir / row.file;
    // SSLLineConnect takes non-const char*, so the row's literals are copied into strings whose
    // data() is writable.
    std::string password = row.password;
    const int result =
        line->SSLLineConnect(VeskSSLComm::MethodSSLv23, false, false, true, file.data(), password.data());
    VeskSSLComm* ssl = line->GetSSLComm();
    // An ASSERT, so the record checks below only run when the outcome matches the row.
    ASSERT_EQ(result == VeskCommLine::kSSLDone, row.connected) << ssl->GetErrorState();
    EXPECT_EQ(ssl->GetClientCertError(), row.clientCertError);
    EXPECT_EQ(m_notes, row.notes);
    // Unattended, a rejection is only reported to the window, never shown in a box or dialog.
    EXPECT_TRUE(m_app.Presenter().Boxes().empty());
    EXPECT_TRUE(m_app.Presenter().Dialogs().empty());
    const VerifyCertData& record = *ssl->GetVerifyData();
    if (!row.connected) {
      // When no certificate is usable the connection stops in the state waiting for the
      // certificate lookup, with nothing kept in the record.
      EXPECT_EQ(ssl->GetErrorState(), SSL_ERROR_WANT_X509_LOOKUP);
      EXPECT_EQ(record.clientCert, nullptr);
      EXPECT_EQ(record.clientKey, nullptr);
      bool hasError = false;
      const std::string text = line->GetSSLErrors(hasError);
      EXPECT_TRUE(hasError);
      // The refusal text starts with a general line and continues with the row's reason; substr
      // compares only that prefix.
      const std::string expected = "The client certificate could not be used\r\n" + row.reason;
      EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
      continue;
    }
    EXPECT_TRUE(ServerAccepted(*ssl, *peer)) << peer->Output();
    EXPECT_EQ(::X509_cmp(record.clientCert, m_valid.get()), 0);
    EXPECT_EQ(::EVP_PKEY_eq(record.clientKey, m_valid.key.get()), 1);
    ASSERT_NE(record.clientChain, nullptr);
    // The chain's length and order must match the row entry by entry.
    ASSERT_EQ(sk_X509_num(record.clientChain), static_cast<int>(row.chain.size()));
    for (std::size_t i = 0; i < row.chain.size(); ++i) {
      EXPECT_EQ(::X509_cmp(sk_X509_value(record.clientChain, static_cast<int>(i)), row.chain[i]), 0) << i;
    }
  }
}

TEST_F(ClientCertificates, AMissingRevocationListIsDownloadedAtMostTwice) {
  vesktest::TempDir site;
  // Serves the directory over HTTP; the certificate's distribution point names issuing.crl on this
  // server.
  vesktest::LocalHttpServer server(site.Path());
  vesktest::CertSpec profile = ClientSpec("Listed Client");
  profile.extensions.push_back({"crlDistributionPoints", "URI:" + server.Url("issuing.crl")});
  const Issued listed = vesktest::MakeCert(profile, &m_issuing);
  // The personal store is overwritten with this single certificate, so the selection offers only
  // it.
  vesktest::WritePemCerts(Personal(), {listed.get()});
  VeskX509Util store(nullptr, &m_security);
  vesktest::WriteKeyFile(store.PrivateKeyFile(listed.get()), listed.get(), listed.key.get(), kKeyPassword);
  m_offeredNames = {"Listed Client"};
  const std::string description = ExpectedDescription(listed.get());

  // The offsets place the list's validity relative to now: the fresh list was issued a minute ago
  // and is valid for another hour.
  const vesktest::CrlPtr fresh = vesktest::MakeCrl(m_issuing, -60, 3600);
  const vesktest::CrlPtr early = vesktest::MakeCrl(m_issuing, 3600, 7200);  // not valid yet
  const vesktest::CrlPtr stale = vesktest::MakeCrl(m_issuing, -7200, -3600);  // past its next update
  struct Row {
    const char* what;
    X509_CRL* served;  // null: the server has no list
    int windows;
    bool connected;
    std::vector<std::string> notes;
  };
  // windows is how many download windows are expected. A stale list counts when it was just
  // fetched. No list, or a list not yet valid after two fetches, rejects the choice with a note.
  const Row rows[] = {
      {"a fresh list is fetched and used", fresh.get(), 1, true, {}},
      {"a list fetched just now counts even when it is out of date", stale.get(), 1, true, {}},
      {"the list cannot be had", nullptr, 1, false, {description, "22003"}},
      {"the list fetched twice is still unusable", early.get(), 2, false, {description, "22011"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_notes.clear();
    m_app.Presenter().ClearRecords();
    // Clears the local list cache and the served file, so each row starts without a list and must
    // download.
    std::filesystem::remove_all(Crls());
    std::filesystem::remove(site / "issuing.crl");
    if (row.served) vesktest::WriteDerCrls(site / "issuing.crl", {row.served});

    auto peer = StartRequiringPeer();
    auto line = ConnectLine(*peer);
    ASSERT_TRUE(line);
    // Built here with flags other than MakeComm's; the last false keeps it attended, so the
    // dialogs appear.
    auto ssl = std::make_unique<VeskSSLComm>(line->GetHandle(), VeskSSLComm::MethodSSLv23,
                                             const_cast<char*>("localhost"), &m_window, &m_security,
                                             VeskDate::Brazilian, false, true, false);
    // The answers follow the order of events: the only entry is picked, the downloads run, then
    // either the password is given or the selection shown again after the rejection is cancelled.
    Choose(0);
    vesktest::OperateDownloadWindows(m_app, row.windows);
    if (row.connected) {
      AnswerPassword(true);
    } else {
      Choose(-1);
    }
    const bool done = ssl->Connect(true, nullptr, nullptr);
    EXPECT_EQ(m_notes, row.notes);
    std::size_t windows = 0;
    // Counts the recorded dialogs with template id 23100 and compares the count with the row's
    // number of windows.
    for (const auto& d : m_app.Presenter().Dialogs()) windows += d.TemplateId == 23100;
    EXPECT_EQ(windows, static_cast<std::size_t>(row.windows));
    // After the final Cancel the code returns to not examined; the rejection's code survives only
    // in the notes.
    EXPECT_EQ(ssl->GetClientCertError(), row.connected ? VeskSSLComm::kCertOk : VeskSSLComm::kCertNotExamined);
    if (row.connected) {
      EXPECT_TRUE(done);
      EXPECT_TRUE(ServerAccepted(*ssl, *peer)) << peer->Output();
    } else {
      // The choice cancelled after the rejection: none sent, and this server refuses
      // (at once, or with the first read when TLS 1.3 ended the client's part first).
      char buffer[16];
      // Read only happens when Connect returned true, which is the TLS 1.3 case.
      int count = sizeof buffer;
      if (done) {
        EXPECT_EQ(ssl->Read(buffer, count), SSL_ERROR_SSL);
      }
      EXPECT_TRUE(ssl->HostRequiresClientCertificate());
    }
    // Every prepared answer, including the download windows, was used.
    EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
  }
}

}  // namespace
