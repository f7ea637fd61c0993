// SPDX-License-Identifier: Apache-2.0
// Fetching revocation lists from distribution points on a local HTTP server, and the store's error boxes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/veskx509util.h"
#include "platform/window/twindow.h"
#include "tests/palisar/x509/x509fixture.h"
#include "tests/support/downloadoperator.h"
#include "tests/support/downloadpeers.h"
#include "tests/support/headlessapp.h"
#include "tests/support/localhttpserver.h"

namespace {

using vesktest::Issued;

// The window the store tells about its downloads.
class ParentWindow final : public TWindow {
 public:
  // Records each string sent with kCrlDownloadMessage; wParam must be 0, and a null lParam is
  // recorded as "<null>".
  ParentWindow() : TWindow(nullptr, "parent") {
    SetResponse(VeskX509Util::kCrlDownloadMessage, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
      EXPECT_EQ(wParam, 0u);
      messages.push_back(lParam ? reinterpret_cast<const char*>(lParam) : "<null>");
      return 0;
    });
  }
  std::vector<std::string> messages;
};

class CrlDownload : public vesktest::AppDirFixture, public ::testing::Test {
 protected:
  // Writes the CA's list into the folder the server serves and keeps its bytes for comparison.
  CrlDownload() : m_ca(vesktest::MakeCert(vesktest::CaSpec("Download CA"))), m_crl(vesktest::MakeCrl(m_ca, -60, 3600)) {
    vesktest::WriteDerCrls(m_site / "pki/ca.crl", {m_crl.get()});
    m_served = vesktest::ReadText(m_site / "pki/ca.crl");
  }

  Issued Leaf(const std::string& distributionPoints) {
    vesktest::CertSpec profile = vesktest::LeafSpec("leaf.example.org");
    if (!distributionPoints.empty()) profile.extensions.push_back({"crlDistributionPoints", distributionPoints});
    return vesktest::MakeCert(profile, &m_ca);
  }
  // The place where a downloaded list of this CA ends up: the CA's hash folder under the crls
  // folder.
  std::string Stored() { return Crls() + "/" + vesktest::IssuerHashOld(m_ca.get()) + "/ca.crl"; }

  vesktest::HeadlessApp m_app;
  ParentWindow m_parent;
  VeskX509Util m_util{&m_parent, &m_security};
  Issued m_ca;
  vesktest::CrlPtr m_crl;
  vesktest::TempDir m_site;
  std::string m_served;
  // Declared after m_site, so the folder exists by the time the server is given its path.
  vesktest::LocalHttpServer m_server{m_site.Path()};
};

TEST_F(CrlDownload, DistributionPointsThatSucceedFailOrPointNowhere) {
  vesktest::RefusingPort refusing;
  const std::string good = m_server.Url("pki/ca.crl");
  const std::string absent = m_server.Url("pki/absent.crl");
  const std::string refused = "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/pki/ca.crl";
  const std::string folder = m_server.Url("pki/");
  const std::string invalid = "\r\nCRL Distribution point is invalid";
  const std::string failed = "\r\nDownload failed  ";
  // Only the beginning of each message is compared, so the timing after "downloaded in " may vary;
  // a 500-byte list would read "... containing 500 bytes, downloaded in ".
  const std::string fetched = "CRL: ca.crl, containing " + std::to_string(m_served.size()) + " bytes, downloaded in ";
  const struct {
    const char* what;
    std::string points;  // the extension's value; empty for none
    // windows counts the download dialogs: one per point actually tried, so a point with no file
    // name or no URL opens none.
    int windows;
    bool result;
    std::vector<std::string> messages;  // each message begins with its row
  } cases[] = {
      {"the point serves the list", "URI:" + good, 1, true, {fetched}},
      {"the list is missing", "URI:" + absent, 1, false, {absent + failed, absent + invalid}},
      {"the first point refuses, the second serves", "URI:" + refused + ",URI:" + good, 2, true,
       {refused + failed, fetched}},
      {"no distribution point", "", 0, false, {invalid}},
      {"a point without a file name", "URI:" + folder, 0, false, {"URL=" + folder + invalid, folder + invalid}},
      {"a point that is no URL", "email:ca@example.org", 0, false,
       {"EMAIL=ca@example.org" + invalid, invalid}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier list stays until a complete new one replaces it.
    vesktest::WriteText(Stored(), "earlier");
    m_parent.messages.clear();
    m_app.Presenter().ClearRecords();
    vesktest::OperateDownloadWindows(m_app, c.windows);
    Issued leaf = Leaf(c.points);
    EXPECT_EQ(m_util.DownloadNewCRL(leaf.get()), c.result);
    ASSERT_EQ(m_parent.messages.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      // rfind with position 0 matches only at the start, so it acts as a starts-with test.
      EXPECT_EQ(m_parent.messages[i].rfind(c.messages[i], 0), 0u) << m_parent.messages[i];
    }
    const auto dialogs = m_app.Presenter().Dialogs();
    ASSERT_EQ(dialogs.size(), static_cast<std::size_t>(c.windows));
    // Each tried point shows one dialog, and every dialog carries the caption Brisca.
    for (const auto& d : dialogs) EXPECT_EQ(d.Caption, "Brisca");
    // The stored list is replaced only when a download succeeds; otherwise "earlier" remains.
    EXPECT_EQ(vesktest::ReadText(Stored()), c.result ? m_served : "earlier");
    if (!c.result) {
      // A failed attempt leaves nothing in the temporary folder, not even an empty file.
      EXPECT_FALSE(std::filesystem::exists(Crls() + "/temp/absent.crl"));
    }
    if (c.result) {
      // The fetched file stays in the temporary folder; the stored one loads.
      EXPECT_EQ(vesktest::ReadText(Crls() + "/temp/ca.crl"), m_served);
      palisar::crypto::X509CrlStackPtr stack(sk_X509_CRL_new_null());
      STACK_OF(X509_CRL)* raw = stack.get();
      EXPECT_EQ(m_util.LoadCRLStack("ca.crl", ::X509_get_subject_name(m_ca.get()), &raw), 0u);
      EXPECT_EQ(sk_X509_CRL_num(raw), 1);
    }
  }
  // A null certificate fails without any download.
  EXPECT_FALSE(m_util.DownloadNewCRL(nullptr));
}

TEST_F(CrlDownload, WithNobodyToOperateTheWindowRunsToItsEndUnlessTheHostCancels) {
  // No OperateDownloadWindows call here, so these windows run to their end without anyone
  // answering them.
  Issued served = Leaf("URI:" + m_server.Url("pki/ca.crl"));
  EXPECT_TRUE(m_util.DownloadNewCRL(served.get()));
  EXPECT_EQ(vesktest::ReadText(Stored()), m_served);
  Issued missing = Leaf("URI:" + m_server.Url("pki/absent.crl"));
  EXPECT_FALSE(m_util.DownloadNewCRL(missing.get()));
  EXPECT_FALSE(std::filesystem::exists(Crls() + "/temp/absent.crl"));
  // No dialog may be left waiting for an answer once each download returns.
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
  // One dialog for each of the two downloads above.
  ASSERT_EQ(m_app.Presenter().Dialogs().size(), 2u);
  // The host says stop: the window is closed as cancelled, nothing is fetched.
  m_app.Presenter().CancelTransfers();
  std::filesystem::remove(Stored());
  m_parent.messages.clear();
  // After CancelTransfers, the download fails and the stored list, removed just before, is not
  // written again; the first message carries the catalogue text "Cancelled.".
  EXPECT_FALSE(m_util.DownloadNewCRL(served.get()));
  EXPECT_FALSE(std::filesystem::exists(Stored()));
  ASSERT_FALSE(m_parent.messages.empty());
  EXPECT_NE(m_parent.messages[0].find("Cancelled."), std::string::npos) << m_parent.messages[0];
}

class StoreErrors : public vesktest::AppDirFixture, public ::testing::Test {
 protected:
  std::vector<HeadlessPresenter::BoxRecord> Boxes() { return m_app.Presenter().Boxes(); }

  vesktest::HeadlessApp m_app;
  VeskX509Util m_util{nullptr, &m_security};
};

TEST_F(StoreErrors, AFileThatCannotBeOpenedShowsFunctionAndReasonInOneBox) {
  palisar::crypto::X509CrlStackPtr stack(sk_X509_CRL_new_null());
  STACK_OF(X509_CRL)* raw = stack.get();
  // A missing file fails when it is opened, so the code belongs to the system library.
  const unsigned long code = m_util.LoadCRLStack("missing.crl", nullptr, &raw);
  ASSERT_EQ(palisar::crypto::ErrorLib(code), palisar::crypto::kLibSystem);
  // A text id of 0 adds no catalogue text, and the third id picks the caption, which shows as
  // "Certificates Admin".
  m_util.DumpErrors(code, 0, 22521);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "Certificates Admin");
  EXPECT_EQ(boxes[0].Text, std::string("(fopen)\r\n") + std::strerror(ENOENT) + "\n");
  // After DumpErrors the error queue is empty.
  EXPECT_EQ(palisar::crypto::PeekFirstError(), 0u) << "the rest of the queue went with it";
}

TEST_F(StoreErrors, ARefusedPasswordAndCodesWithoutLibraryTexts) {
  // Catalogue text 22557 followed by a line break, which boxes with that text id begin with.
  const std::string internal = "Certificate Admin: Internal error.\r\nRegister on Call Center the above code.\r\n";
  const struct {
    unsigned long code;
    int textId;
    std::string text;  // the box's text begins with it
  } cases[] = {
      {VeskX509Util::kPasswordRefused, 22557, internal + "\r\nInvalid Password\n"},
      {VeskX509Util::kNoDirectory, 0, "\r\n(0x80000000)\r\n"},
      {VeskX509Util::kEmptyCrlStack, 0, "\r\n(0x8007007A)\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Clearing the queue and the records keeps errors and boxes left by an earlier row out of this
    // row's single box.
    palisar::crypto::ClearErrors();
    m_app.Presenter().ClearRecords();
    m_util.DumpErrors(c.code, c.textId, 22521);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text.rfind(c.text, 0), 0u) << boxes[0].Text;
  }
}

// The two pushed errors plus the passed code give three boxes; each box's text begins with the
// previous one's and is capped at 255 characters before its line feed.
TEST_F(StoreErrors, EachQueuedErrorAddsABoxThatRepeatsTheEarlierOnesUpTo255Characters) {
  palisar::crypto::ClearErrors();
  palisar::crypto::PushOwnError("first", 1);
  palisar::crypto::PushOwnError("second", 2);
  m_util.DumpErrors(VeskX509Util::kEmptySlot, 22557, 22521);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  std::string previous;
  for (const auto& box : boxes) {
    // StrMessage ends the composed text with a line feed.
    const std::string text = box.Text.substr(0, box.Text.size() - 1);
    EXPECT_LE(text.size(), 255u);
    EXPECT_EQ(text.rfind(previous, 0), 0u) << "repeats the earlier boxes";
    // Every box must contain this code, so it already appears in the first box and is repeated in
    // each later one.
    EXPECT_NE(text.find("(0x80000044)"), std::string::npos);
    previous = text;
  }
  // The third box reaches the 255-character cap, so with its line feed it is 256 characters long.
  EXPECT_EQ(boxes.back().Text.size(), 256u) << "the third part passes the limit and is cut";
}

}  // namespace
