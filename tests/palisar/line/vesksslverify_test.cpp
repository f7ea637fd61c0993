// SPDX-License-Identifier: Apache-2.0
// The handshake's server-certificate checks on real verification contexts: verdicts and
// problem codes per chain, revocation lists fetched from a local server, and the user's
// answer in the security alert.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/dialogs/veskcertsecurityalert.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/store/veskx509util.h"
#include "platform/window/tcontrol.h"
#include "platform/window/tdialog.h"
#include "platform/window/twindow.h"
#include "tests/palisar/x509/x509fixture.h"
#include "tests/support/downloadoperator.h"
#include "tests/support/headlessapp.h"
#include "tests/support/localhttpserver.h"

namespace {

using vesktest::CertSpec;
using vesktest::Issued;

// The name the default leaf carries. Rows compare it against other host strings to exercise the
// name check.
constexpr char kHost[] = "host.example.org";

// The window the downloads of fresh revocation lists report to.
class ParentWindow final : public TWindow {
 public:
  ParentWindow() : TWindow(nullptr, "emulator") {
    // Keeps the text of each download report sent through kCrlDownloadMessage. A report with a
    // zero lParam has no text and is skipped.
    SetResponse(VeskX509Util::kCrlDownloadMessage, [this](WPARAM, LPARAM lParam) -> LRESULT {
      if (lParam) messages.push_back(reinterpret_cast<const char*>(lParam));
      return 0;
    });
  }
  // Counts only the reports that contain "downloaded in", which are the successful fetches. Other
  // download reports do not add to the count.
  int Fetched() const {
    int n = 0;
    for (const auto& m : messages) n += m.find("downloaded in") != std::string::npos;
    return n;
  }
  std::vector<std::string> messages;
};

// A server certificate, the local authorities and what the server sends along.
struct Chain {
  std::vector<Issued> authorities;  // the local store's
  std::vector<Issued> sent;         // intermediates the server sends, not stored
  Issued leaf;
};

// notBefore and notAfter are seconds relative to now. The defaults give a leaf valid from an hour
// ago until a day ahead. Leaf(kHost, 3600, 7200), for example, becomes valid only in an hour.
CertSpec Leaf(const std::string& cn, long notBefore = -3600, long notAfter = 86400) {
  CertSpec profile = vesktest::LeafSpec(cn);
  profile.notBefore = notBefore;
  profile.notAfter = notAfter;
  return profile;
}

// Each call makes a new root in the local store that signs the leaf directly, and the server sends
// no intermediates. Chains from separate calls never share an authority.
Chain Direct(CertSpec leaf) {
  Chain c;
  c.authorities.push_back(vesktest::MakeCert(vesktest::CaSpec("Local Root")));
  c.leaf = vesktest::MakeCert(leaf, &c.authorities[0]);
  return c;
}

// What the alert showed, line by line (picture name, text).
struct Shown {
  std::vector<std::pair<std::string, std::string>> lines;  // trust, date, subject, other
  bool showEnabled = false;
};

// Reads the icon and text pairs in the order trust, date, subject, other, which is the order of
// each row's expected lines. It also reads whether Show Certificate is enabled.
Shown ReadAlert(TDialog& d) {
  using A = VeskCertSecurityAlert;
  Shown s;
  for (auto [icon, text] : {std::pair{A::kTrustIcon, A::kTrustText}, {A::kDateIcon, A::kDateText},
                            {A::kSubjectIcon, A::kSubjectText}, {A::kOtherIcon, A::kOtherText}}) {
    s.lines.emplace_back(d.GetControl(icon)->GetCaption(), d.GetControl(text)->GetCaption());
  }
  s.showEnabled = d.GetControl(A::kShowCertificate)->IsWindowEnabled();
  return s;
}

class ServerChecks : public vesktest::AppDirFixture, public ::testing::Test {
 protected:
  // A record as the connection fills it in, with a copy of the chain's authorities.
  std::unique_ptr<VerifyCertData> Record(const Chain& chain, const char* host, bool unattended,
                                         bool checkCrl = false) {
    // Fills in the fields the checks read. unattended stops the alert from opening, and checkCrl
    // turns on the revocation checks that RevocationChecks exercises.
    auto data = std::make_unique<VerifyCertData>();
    data->window = &m_parent;
    data->security = &m_security;
    data->dateFormat = VeskDate::Brazilian;
    data->verifyServer = true;
    data->unattended = unattended;
    data->checkCRL = checkCrl;
    // The stack takes its own reference to each authority, so freeing it with X509_free, as
    // WithoutAnAuthorityListNothingIsTrusted does, leaves the chain's certificates alive.
    data->caStack = sk_X509_new_null();
    for (const Issued& a : chain.authorities) {
      ::X509_up_ref(a.get());
      sk_X509_push(data->caStack, a.get());
    }
    // At most size-1 bytes are copied, so a longer host is truncated and the final byte is never
    // written by this copy.
    std::strncpy(data->hostName, host, sizeof data->hostName - 1);
    return data;
  }

  // Verifies the chain's leaf as the handshake does: a fresh context on an empty
  // store with the server's chain as untrusted certificates, the per-certificate
  // callback installed (unless perCertificate is false), and the routine called
  // with the record.
  int Verify(const Chain& chain, VerifyCertData& data, bool perCertificate = true) {
    // The store is left empty, so trust can only come from the record's caStack inside
    // CertVerifyCallBack and never from the context itself.
    palisar::crypto::X509StorePtr store(::X509_STORE_new());
    palisar::crypto::X509StoreCtxPtr ctx(::X509_STORE_CTX_new());
    palisar::crypto::X509StackRefPtr sent(sk_X509_new_null());
    // The sent certificates are pushed without taking references, so this stack only borrows them
    // from the chain, which outlives it.
    for (const Issued& s : chain.sent) sk_X509_push(sent.get(), s.get());
    EXPECT_EQ(::X509_STORE_CTX_init(ctx.get(), store.get(), chain.leaf.get(), sent.get()), 1);
    // Without this callback the failures are not sorted into verdicts. The last alert row shows
    // the result: every line reads fine, Show is disabled, and an accepted failure still records
    // status 50 and error 6.
    if (perCertificate) ::X509_STORE_CTX_set_verify_cb(ctx.get(), VeskSSLComm::ServerCertificateCallBack);
    // The context error is read after the call because continuing past a failure clears it to 0,
    // while refusing leaves the failure's code in place, for example 10 for the expired rows that
    // cancel.
    const int result = VeskSSLComm::CertVerifyCallBack(ctx.get(), &data);
    m_contextError = ::X509_STORE_CTX_get_error(ctx.get());
    return result;
  }

  // Queues the user's answer to the next alert, keeping what it showed.
  void Answer(std::function<void(TDialog&)> act) {
    // The handler runs when the alert opens inside Verify. It records the lines and class before
    // act answers, because answering closes the alert.
    m_app.Presenter().OperateDialog([this, act](TDialog& d) {
      m_shown = ReadAlert(d);
      m_alertClass = dynamic_cast<VeskCertSecurityAlert&>(d).GetClassNameA();
      act(d);
    });
  }

  vesktest::HeadlessApp m_app;
  ParentWindow m_parent;
  int m_contextError = -1;
  Shown m_shown;
  std::string m_alertClass;
};

TEST_F(ServerChecks, EachChainGetsItsVerdictsAndProblemCodeWithoutAskingWhenUnattended) {
  struct Row {
    const char* name;
    std::function<Chain()> make;
    const char* host;
    int result;
    bool trustOk, dateOk, nameOk, otherOk;
    int trustError, dateError, otherError;
    int serverCertError;
  };
  // A result of 1 accepts and 0 refuses. Only failing verdicts get codes: "expired" has dateOk
  // false with dateError 10 and serverCertError 2, while its trust and other codes stay 0.
  const Row rows[] = {
      // accepted
      {"valid", [] { return Direct(Leaf(kHost)); }, kHost, 1, true, true, true, true, 0, 0, 0, 0},
      {"host name in other letters' case", [] { return Direct(Leaf(kHost)); }, "HOST.Example.ORG", 1, true, true, true,
       true, 0, 0, 0, 0},
      // dates
      {"expired", [] { return Direct(Leaf(kHost, -7200, -60)); }, kHost, 0, true, false, true, true, 0, 10, 0, 2},
      {"not yet valid", [] { return Direct(Leaf(kHost, 3600, 7200)); }, kHost, 0, true, false, true, true, 0, 9, 0,
       2},
      // issuer trust
      {"issuer unknown here",
       [] {
         Chain c = Direct(Leaf(kHost));
         // Replacing the stored root with an unrelated one leaves the store without the leaf's
         // signer, which gives trust code 20 and error 5.
         c.authorities[0] = vesktest::MakeCert(vesktest::CaSpec("Someone Else"));
         return c;
       },
       kHost, 0, false, true, true, true, 20, 0, 0, 5},
      {"issuer only among the intermediates the server sent",
       [] {
         Chain c;
         c.authorities.push_back(vesktest::MakeCert(vesktest::CaSpec("Local Root")));
         // The intermediate is signed by the stored root but is only sent by the server. The leaf
         // still gets the same trust code 20 as a leaf with an unknown issuer.
         c.sent.push_back(vesktest::MakeCert(vesktest::CaSpec("Sent Intermediate"), &c.authorities[0]));
         c.leaf = vesktest::MakeCert(Leaf(kHost), &c.sent[0]);
         return c;
       },
       kHost, 0, false, true, true, true, 20, 0, 0, 5},
      // subject
      {"another host", [] { return Direct(Leaf(kHost)); }, "other.example.org", 0, true, true, false, false, 0, 0,
       27, 6},
      {"an address the common name does not hold", [] { return Direct(Leaf(kHost)); }, "10.0.0.1", 0, true, true,
       false, false, 0, 0, 27, 6},
      {"no names at all",
       [] {
         // Drops every DNS name: the subject keeps only an O value equal to the host, and the
         // alternative names extension is removed. An organisation value therefore never passes as
         // a host name.
         CertSpec profile = Leaf(kHost);
         profile.subject = {{"O", "host.example.org"}};
         std::erase_if(profile.extensions, [](const auto& e) { return e.first == "subjectAltName"; });
         return Direct(profile);
       },
       kHost, 0, true, true, false, false, 0, 0, 27, 6},
      {"a look-alike name", [] { return Direct(Leaf("evil-host.example.org")); }, "host.example.org", 0, true, true,
       false, false, 0, 0, 27, 6},
      // issuer trust and other: nobody the user trusts vouches for a self-signed server
      {"self-signed server certificate",
       [] {
         Chain c = Direct(Leaf(kHost));
         // Replaces the leaf with one that MakeCert issues without a signer. The row expects 18 as
         // both the trust and the other code.
         c.leaf = vesktest::MakeCert(Leaf(kHost));
         return c;
       },
       kHost, 0, false, true, true, false, 18, 0, 18, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Chain chain = row.make();
    // Unattended, so every failure is refused without an alert.
    auto data = Record(chain, row.host, true);
    EXPECT_EQ(Verify(chain, *data), row.result);
    EXPECT_EQ(data->trustOk, row.trustOk);
    EXPECT_EQ(data->dateOk, row.dateOk);
    EXPECT_EQ(data->nameOk, row.nameOk);
    EXPECT_EQ(data->otherOk, row.otherOk);
    EXPECT_EQ(data->trustError, row.trustError);
    EXPECT_EQ(data->dateError, row.dateError);
    EXPECT_EQ(data->otherError, row.otherError);
    EXPECT_EQ(data->serverCertError, row.serverCertError);
    EXPECT_EQ(data->peerStatus, 0) << "only an accepted problem changes the status";
    // The record keeps the leaf whether or not it was accepted. X509_cmp returning 0 shows it is
    // the same certificate as the chain's.
    ASSERT_NE(data->peerCert, nullptr);
    EXPECT_EQ(::X509_cmp(data->peerCert, chain.leaf.get()), 0);
  }
  EXPECT_TRUE(m_app.Presenter().Dialogs().empty()) << "unattended: nobody is asked";
}

// The older rule is a choice of the line: a short alias inside the common name.
TEST_F(ServerChecks, TheLegacyRuleIsAnExplicitChoice) {
  // The host "mainframe" appears only as part of the common name, in another letter case. It
  // passes only when legacyHostMatch is set, and with it off the name check fails with error 6.
  const Chain chain = Direct(Leaf("SYSMAINFRAME01"));
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "default");
    auto data = Record(chain, "mainframe", true);
    data->legacyHostMatch = legacy;
    EXPECT_EQ(Verify(chain, *data), legacy ? 1 : 0);
    EXPECT_EQ(data->nameOk, legacy);
    EXPECT_EQ(data->serverCertError, legacy ? 0 : 6);
  }
}

// With no record, CertVerifyCallBack refuses. ServerCertificateCallBack refuses even with
// preverify 1, because this context carries no record.
TEST_F(ServerChecks, WithoutARecordBothRoutinesRefuse) {
  const Chain chain = Direct(Leaf(kHost));
  palisar::crypto::X509StorePtr store(::X509_STORE_new());
  palisar::crypto::X509StoreCtxPtr ctx(::X509_STORE_CTX_new());
  ASSERT_EQ(::X509_STORE_CTX_init(ctx.get(), store.get(), chain.leaf.get(), nullptr), 1);
  EXPECT_EQ(VeskSSLComm::CertVerifyCallBack(ctx.get(), nullptr), 0);
  EXPECT_EQ(VeskSSLComm::ServerCertificateCallBack(1, ctx.get()), 0);
}

TEST_F(ServerChecks, WithoutAnAuthorityListNothingIsTrusted) {
  const Chain chain = Direct(Leaf(kHost));
  auto data = Record(chain, kHost, true);
  // Freeing and nulling the stack gives a record with no authorities. Trust then fails and the
  // problem is reported as kCertIssuer.
  sk_X509_pop_free(data->caStack, ::X509_free);
  data->caStack = nullptr;  // the store could not be read
  EXPECT_EQ(Verify(chain, *data), 0);
  EXPECT_FALSE(data->trustOk);
  EXPECT_EQ(data->serverCertError, VeskSSLComm::kCertIssuer);
}

// The user's answer decides; Continue records the first failing verdict's code.
TEST_F(ServerChecks, TheAlertShowsTheVerdictsAndTheUsersAnswerDecides) {
  using A = VeskCertSecurityAlert;
  enum Reply { Continue, Cancel, CloseBox };
  // The expected texts are compared with the alert's captions exactly, wording included.
  const std::pair<std::string, std::string> trusted{"information", "The certificate was issued by an company that you choose to trust."};
  const std::pair<std::string, std::string> untrusted{
      "warning", "The certificate was issued by an company that you choose not to trust. Verify the certificate using the 'Show' button."};
  const std::pair<std::string, std::string> dateOk{"information", "The certificate date is valid."};
  const std::pair<std::string, std::string> dateBad{"warning", "The certificate date is expired or is not yet valid."};
  const std::pair<std::string, std::string> subjectOk{
      "information", "The certificate has an valid subject that corresponds to the host name that is being connected."};
  const std::pair<std::string, std::string> subjectBad{
      "error", "The certificate has an invalid subject or it does not correspond to the host name that is being connected."};
  const std::pair<std::string, std::string> noOther{"", ""};
  // The subject line also says what the host-name check compared.
  auto named = [](std::pair<std::string, std::string> line, const std::string& host) {
    line.second += "\r\nHost name: " + host +
                   "; DNS names: host.example.org; IP addresses: none; Common name: host.example.org (RFC 6125 rule: "
                   "alternative names first, the common name only without DNS names)";
    return line;
  };
  const auto subjectNamed = named(subjectOk, kHost);
  struct Row {
    const char* name;
    std::function<Chain()> make;
    const char* host;
    bool perCertificate;
    Reply reply;
    int result;
    int peerStatus;
    int contextError;
    int serverCertError;
    std::vector<std::pair<std::string, std::string>> lines;
  };
  // Continue accepts and stores the failure's code as peerStatus, with the context error cleared.
  // Cancel and closing the box both refuse and leave the code on the context. When the issuer and
  // the date both fail, only the trust line shows the failure, and its code 20 becomes the status.
  const Row rows[] = {
      {"expired, the user goes on", [] { return Direct(Leaf(kHost, -7200, -60)); }, kHost, true, Continue, 1, 10, 0,
       2, {trusted, dateBad, subjectNamed, noOther}},
      {"expired, the user cancels", [] { return Direct(Leaf(kHost, -7200, -60)); }, kHost, true, Cancel, 0, 0, 10,
       2, {trusted, dateBad, subjectNamed, noOther}},
      {"expired, the user closes the alert", [] { return Direct(Leaf(kHost, -7200, -60)); }, kHost, true, CloseBox,
       0, 0, 10, 2, {trusted, dateBad, subjectNamed, noOther}},
      {"an address the common name lacks, the user goes on", [] { return Direct(Leaf(kHost)); }, "10.0.0.1", true,
       Continue, 1, 51, 0, 6,
       {trusted, dateOk, named(subjectBad, "10.0.0.1"), {"error", "Certificate untrusted for the purpose specified."}}},
      {"issuer unknown and expired, the user goes on: trust comes first",
       [] {
         Chain c = Direct(Leaf(kHost, -7200, -60));
         c.authorities[0] = vesktest::MakeCert(vesktest::CaSpec("Someone Else"));
         return c;
       },
       kHost, true, Continue, 1, 20, 0, 5, {untrusted, dateOk, subjectNamed, noOther}},
      {"self-signed, the user goes on: the issuer line says so",
       [] {
         Chain c = Direct(Leaf(kHost));
         c.leaf = vesktest::MakeCert(Leaf(kHost));
         return c;
       },
       kHost, true, Continue, 1, 18, 0, 5,
       {untrusted, dateOk, subjectNamed,
        {"error", "Self signed certificate not found on Certificate Autorities list."}}},
      // A failure nobody sorted still reads as a failure once the user accepted it.
      {"a failure without a verdict, the user goes on", [] { return Direct(Leaf(kHost, -7200, -60)); }, kHost, false,
       Continue, 1, 50, 0, 6, {trusted, dateOk, subjectOk, noOther}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_app.Presenter().ClearRecords();
    const Chain chain = row.make();
    // Attended, so the failing check opens the alert that Answer queues.
    auto data = Record(chain, row.host, false);
    Answer([&](TDialog& d) {
      if (row.reply == CloseBox) {
        d.Close();
      } else {
        EXPECT_TRUE(d.Click(row.reply == Continue ? A::kContinue : A::kCancel));
      }
    });
    EXPECT_EQ(Verify(chain, *data, row.perCertificate), row.result);
    EXPECT_EQ(data->peerStatus, row.peerStatus);
    EXPECT_EQ(m_contextError, row.contextError);
    EXPECT_EQ(data->serverCertError, row.serverCertError);
    const auto dialogs = m_app.Presenter().Dialogs();
    // Every row fails some check, so each verification opens exactly one alert.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].TemplateId, static_cast<unsigned>(A::kTemplate));
    EXPECT_EQ(dialogs[0].Caption, "Security Alert");
    EXPECT_EQ(m_alertClass, "VeskCertSecurityAlert");
    EXPECT_EQ(m_shown.lines, row.lines);
    EXPECT_EQ(m_shown.showEnabled, row.perCertificate) << "Show Certificate needs the server's certificate";
  }
}

// Revocation lists: the issuer's list on disk, or fetched from the certificate's
// distribution point on a local server when it is missing or out of date.
class RevocationChecks : public ServerChecks {
 protected:
  // A single root per fixture, so the issuer directory of the list on disk and the leaf's signer
  // agree in every row.
  RevocationChecks() : m_root(vesktest::MakeCert(vesktest::CaSpec("Local Root"))) {}

  // The leaf gets serial 0x21, the serial a revoking list names, plus a distribution point on the
  // local server. The authority list holds its own duplicate of the root.
  Chain WithDistributionPoint() {
    CertSpec profile = Leaf(kHost);
    profile.serial = {0x21};
    profile.extensions.push_back({"crlDistributionPoints", "URI:" + m_server.Url("pki/ca.crl")});
    Chain c;
    c.authorities.push_back(Issued{vesktest::CertPtr(::X509_dup(m_root.get())), vesktest::KeyPtr()});
    c.leaf = vesktest::MakeCert(profile, &m_root);
    return c;
  }
  // The issuer's list on disk lives under Crls(), in a directory named by vesktest::IssuerHashOld
  // of the root, as ca.crl.
  std::string Stored() { return Crls() + "/" + vesktest::IssuerHashOld(m_root.get()) + "/ca.crl"; }

  Issued m_root;
  vesktest::TempDir m_site;
  vesktest::LocalHttpServer m_server{m_site.Path()};
};

TEST_F(RevocationChecks, MissingOrOutdatedListsAreFetchedAtMostTwice) {
  struct Row {
    const char* name;
    long storedLast, storedNext;  // the list on disk; none when both are 0
    bool revoke;
    long servedLast, servedNext;  // the list served; none (404) when both are 0
    int fetched;                  // successful downloads
    int windows;                  // download windows opened
    int result;
    int otherError;
    int serverCertError;
  };
  // A fetch happens when the list on disk is missing or past its next update. A fetched list past
  // its next update is accepted, but one not yet valid is fetched again, giving two windows and
  // two downloads. A revoking list refuses with 23 and error 6, and a missing served list refuses
  // with 3 and error 8.
  const Row rows[] = {
      {"a current list on disk, not revoked", -60, 3600, false, 0, 0, 0, 0, 1, 0, 0},
      {"a current list on disk that revokes the certificate", -60, 3600, true, 0, 0, 0, 0, 0, 23, 6},
      {"no list, and the point has none", 0, 0, false, 0, 0, 0, 1, 0, 3, 8},
      {"no list; the fetched one is past its next update, which is no problem", 0, 0, false, -7200, -60, 1, 1, 1, 0,
       0},
      {"an expired list on disk; a current one is fetched", -7200, -60, false, -60, 3600, 1, 1, 1, 0, 0},
      {"no list; the fetched one is not valid yet, twice", 0, 0, false, 3600, 7200, 2, 2, 0, 11, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Removes both the stored and the served lists so that no row sees files written or fetched by
    // an earlier row.
    std::filesystem::remove_all(Crls());
    std::filesystem::remove_all(m_site.Path() + "/pki");
    m_parent.messages.clear();
    m_app.Presenter().ClearRecords();
    const std::vector<std::vector<unsigned char>> revoked = row.revoke ? std::vector<std::vector<unsigned char>>{{0x21}}
                                                                       : std::vector<std::vector<unsigned char>>{};
    if (row.storedLast || row.storedNext) {
      vesktest::CrlPtr crl = vesktest::MakeCrl(m_root, row.storedLast, row.storedNext, revoked);
      vesktest::WriteDerCrls(Stored(), {crl.get()});
    }
    if (row.servedLast || row.servedNext) {
      // The served list never revokes, so only a revoking list on disk can refuse the serial.
      vesktest::CrlPtr crl = vesktest::MakeCrl(m_root, row.servedLast, row.servedNext);
      vesktest::WriteDerCrls(m_site / "pki/ca.crl", {crl.get()});
    }
    // Queues answers for exactly as many download windows as the row expects. The dialog count
    // below checks that no more opened.
    vesktest::OperateDownloadWindows(m_app, row.windows);
    const Chain chain = WithDistributionPoint();
    auto data = Record(chain, kHost, true, true);
    EXPECT_EQ(Verify(chain, *data), row.result);
    EXPECT_EQ(data->otherError, row.otherError);
    EXPECT_EQ(data->serverCertError, row.serverCertError);
    EXPECT_EQ(m_parent.Fetched(), row.fetched);
    EXPECT_EQ(m_app.Presenter().Dialogs().size(), static_cast<std::size_t>(row.windows));
    // crlDownloaded is set exactly when at least one fetch succeeded.
    EXPECT_EQ(data->crlDownloaded, row.fetched > 0);
  }
}

}  // namespace
