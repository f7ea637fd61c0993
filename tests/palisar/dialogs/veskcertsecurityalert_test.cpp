// SPDX-License-Identifier: Apache-2.0
// The security alert's model: a line per verdict, Show Certificate only with a
// certificate, the status the viewer is to show, placement and caption.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "palisar/dialogs/veskcertdlg.h"
#include "palisar/dialogs/veskcertsecurityalert.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/veskusesecurity.h"
#include "platform/window/tapplication.h"
#include "platform/window/tcontrol.h"
#include "tests/support/headlessapp.h"
#include "palisar/x509/veskx509cert.h"
#include "tests/support/testpki.h"

namespace {

using A = VeskCertSecurityAlert;
using Line = std::pair<std::string, std::string>;  // picture, text

// Creates VeskCertSecurityAlert windows modelessly with Create, so their controls can be read
// without a modal loop, each time with a chosen set of verdicts. The tests check the picture and
// text of each of the four lines, when Show Certificate is enabled, the status handed to the
// certificate viewer, and the caption and placement. Verdicts holds the four flags and the code of
// the other error, in the order the constructor takes them. Lines collects each line's icon and
// text captions in trust, date, subject, other order, so all four lines compare as one vector. The
// SecurityAlert fixture supplies a security context, a headless application and a leaf certificate
// for "host.example.org", and each alert is destroyed with kCancel before the next one is made.
struct Verdicts {
  bool trust, date, name, other;
  int otherError;
};

std::vector<Line> Lines(const TDialog& d) {
  std::vector<Line> lines;
  // The order of this list fixes the order of the returned pairs; each icon caption holds the
  // picture's name ("information", "warning", "error" or empty).
  for (auto [icon, text] : {std::pair{A::kTrustIcon, A::kTrustText}, {A::kDateIcon, A::kDateText},
                            {A::kSubjectIcon, A::kSubjectText}, {A::kOtherIcon, A::kOtherText}}) {
    lines.emplace_back(d.GetControl(icon)->GetCaption(), d.GetControl(text)->GetCaption());
  }
  return lines;
}

class SecurityAlert : public ::testing::Test {
 protected:
  // Every alert receives this context, and its CallCount is read later to see how many times
  // construction used it.
  VeskUseSecurity m_security{true, false};
  vesktest::HeadlessApp m_app;
  vesktest::Issued m_cert = vesktest::MakeCert(vesktest::LeafSpec("host.example.org"));
};

TEST_F(SecurityAlert, EachLineShowsItsVerdict) {
  const struct {
    const char* name;
    Verdicts v;
    // Traced rows: when all checks pass, the fourth line stays empty; a failed trust or date check
    // shows "warning", while a failed subject or other check shows "error". A code with no text of
    // its own (1 here) shows "Rsc Not Loaded.".
    std::vector<Line> lines;
  } rows[] = {
      {"all well",
       {true, true, true, true, 0},
       {{"information", "The certificate was issued by an company that you choose to trust."},
        {"information", "The certificate date is valid."},
        {"information", "The certificate has an valid subject that corresponds to the host name that is being connected."},
        {"", ""}}},
      {"everything wrong",
       {false, false, false, false, 23},
       {{"warning",
         "The certificate was issued by an company that you choose not to trust. Verify the certificate using the "
         "'Show' button."},
        {"warning", "The certificate date is expired or is not yet valid."},
        {"error", "The certificate has an invalid subject or it does not correspond to the host name that is being connected."},
        {"error", "Certificate is revoked."}}},
      {"another problem whose code has no text", {true, true, true, false, 1},
       {{"information", "The certificate was issued by an company that you choose to trust."},
        {"information", "The certificate date is valid."},
        {"information", "The certificate has an valid subject that corresponds to the host name that is being connected."},
        {"error", "Rsc Not Loaded."}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    A alert(nullptr, &m_security, VeskDate::Brazilian, m_cert.get(), nullptr, row.v.trust, row.v.date, row.v.name,
            row.v.other, row.v.otherError);
    ASSERT_TRUE(alert.Create());
    EXPECT_EQ(Lines(alert), row.lines);
    // Enabled in every row because m_cert is always given, whatever the verdicts.
    EXPECT_TRUE(alert.GetControl(A::kShowCertificate)->IsWindowEnabled());
    alert.Destroy(A::kCancel);
  }
}

TEST_F(SecurityAlert, ShowCertificateNeedsACertificate) {
  // Without a certificate the button is disabled, and Click returns false because no command runs.
  A alert(nullptr, &m_security, VeskDate::Brazilian, nullptr, nullptr, false, true, true, true, 0);
  ASSERT_TRUE(alert.Create());
  EXPECT_FALSE(alert.GetControl(A::kShowCertificate)->IsWindowEnabled());
  EXPECT_FALSE(alert.Click(A::kShowCertificate));
  alert.Destroy(A::kCancel);
}

// Show Certificate opens the viewer on the server's certificate with the verdict the
// user weighs: a wrong subject, else the other problem, when issuer and dates are
// fine; otherwise the viewer's own verdict. The alert stays open.
TEST_F(SecurityAlert, ShowCertificateOpensTheViewerWithTheHandshakesVerdict) {
  const struct {
    Verdicts v;
    int status;  // -1: the viewer's own
  } rows[] = {
      {{true, true, false, false, 27}, 51},
      {{true, true, true, false, 23}, 23},
      {{false, true, false, false, 27}, -1},
      {{true, false, true, false, 23}, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.v.trust << row.v.date << row.v.name << row.v.other);
    // Clears the records for each row, so Dialogs() below counts only this row's viewer.
    m_app.Presenter().ClearRecords();
    A alert(nullptr, &m_security, VeskDate::Brazilian, m_cert.get(), nullptr, row.v.trust, row.v.date, row.v.name,
            row.v.other, row.v.otherError);
    ASSERT_TRUE(alert.Create());
    X509* shown = nullptr;
    // -2 marks that the viewer never ran; status is compared only when the row gives a value of 0
    // or more.
    int status = -2;
    // The viewer is modal and opened by the click, so this script is queued before the click;
    // dynamic_cast to a reference throws std::bad_cast if the dialog run is not the viewer.
    m_app.Presenter().OperateDialog([&](TDialog& d) {
      auto& viewer = dynamic_cast<VeskCertificateDlg&>(d);
      shown = viewer.GetCertificate()->getX509();
      status = viewer.GetCertificate()->status;
      d.Close();
    });
    EXPECT_TRUE(alert.Click(A::kShowCertificate));
    const auto dialogs = m_app.Presenter().Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].TemplateId, VeskCertificateDlg::kTemplate);
    // Compares pointers: the viewer must hold the very X509 object the alert was given.
    EXPECT_EQ(shown, m_cert.get());
    if (row.status >= 0) {
      EXPECT_EQ(status, row.status);
    }
    EXPECT_TRUE(alert.IsCreated()) << "the alert stays open";
    alert.Destroy(A::kCancel);
  }
}

TEST_F(SecurityAlert, NeedsASecurityContextAndTakesCaptionAndPlace) {
  EXPECT_THROW(A(nullptr, nullptr, VeskDate::Brazilian, nullptr, nullptr, true, true, true, true, 0),
               VeskSecurityException);

  // Constructing an alert with a context calls the context exactly once.
  const int calls = m_security.CallCount();
  A centred(nullptr, &m_security, VeskDate::Brazilian, nullptr, nullptr, true, true, true, true, 0);
  EXPECT_EQ(m_security.CallCount(), calls + 1);
  EXPECT_STREQ(centred.GetClassNameA(), "VeskCertSecurityAlert");
  ASSERT_TRUE(centred.Create());
  EXPECT_EQ(centred.GetCaption(), "Security Alert");
  const TSize screen = m_app.App().GetScreenSize();
  const TRect r = centred.GetWindowRect();
  // By default the window is centred with integer division: a 1024-pixel-wide screen and a
  // 400-pixel-wide window give left = (1024 - 400) / 2 = 312.
  EXPECT_EQ(r.left, (screen.cx - r.Width()) / 2);
  EXPECT_EQ(r.top, (screen.cy - r.Height()) / 2);
  centred.Destroy(A::kCancel);

  // The two trailing arguments replace the caption and place the window's top-left corner at (30,
  // 40).
  A placed(nullptr, &m_security, VeskDate::Brazilian, nullptr, nullptr, true, true, true, true, 0, "Alerta",
           TPoint(30, 40));
  ASSERT_TRUE(placed.Create());
  EXPECT_EQ(placed.GetCaption(), "Alerta");
  EXPECT_EQ(placed.GetWindowRect().left, 30);
  EXPECT_EQ(placed.GetWindowRect().top, 40);
  placed.Destroy(A::kCancel);
}

}  // namespace
