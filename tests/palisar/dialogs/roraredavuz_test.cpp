// SPDX-License-Identifier: Apache-2.0
// The certificate administration as a user drives it: lists, purposes, selection, tabs, sorting and removal.
#include "palisar/dialogs/roraredavuz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "palisar/line/vesksecurityexception.h"
#include "palisar/store/veskx509util.h"
#include "quenor/ui/veskinputdialog.h"
#include "tests/palisar/dialogs/adminfixture.h"

namespace {

using Dlg = RoraRedaVuzinDlg;
using vesktest::CertSpec;
using vesktest::Issued;

// Combines the administration fixture's stored lists, headless user and dialog readers with gtest,
// so each TEST_F below gets its own instance of them.
class Admin : public vesktest::AdminFixture, public ::testing::Test {
 protected:
  // A certificate of the intermediate with the given extended key usage ("" for none).
  Issued WithUsage(const std::string& cn, const std::string& usage, unsigned char serial) {
    // Starts from a default profile, so only the name, the serial and the optional usage are set;
    // the intermediate as issuer makes every such certificate show "Import Intermediate" in the
    // issuer column.
    CertSpec profile;
    profile.cn = cn;
    profile.serial = {serial};
    // An empty usage adds no extendedKeyUsage extension at all; the purpose test below expects
    // such a certificate to pass every filter.
    if (!usage.empty()) profile.extensions = {{"extendedKeyUsage", usage}};
    return vesktest::MakeCert(profile, &m_intermediate);
  }

  // Answers the key's password dialog.
  void AnswerPassword(const std::string& password, int button) {
    // Password and button are captured by value because the lambda runs later, when a password
    // dialog opens, after this method has returned.
    m_app.Presenter().OperateDialog([password, button](TDialog& d) {
      d.Type(VeskInputDialog::kEditId, password);
      d.Click(button);
    });
  }
};

// Shows each list as issued-to, issuer, end of validity and serial. Only the small positive
// serials appear as numbers: the zero, the 0x85 and the five-byte serial each show " - ".
TEST_F(Admin, ListsShowTheDatabase) {
  StoreOnePerList();
  CertSpec zero = vesktest::LeafSpec("zero.example");
  zero.serial = {0};
  CertSpec negative = vesktest::LeafSpec("negative.example");
  negative.serial = {0x85};
  CertSpec wide = vesktest::LeafSpec("wide.example");
  wide.serial = {1, 2, 3, 4, 5};
  const Issued a = vesktest::MakeCert(zero, &m_intermediate), b = vesktest::MakeCert(negative, &m_intermediate),
               c = vesktest::MakeCert(wide, &m_intermediate);
  // Replaces the other list written by StoreOnePerList, and the rows are expected in this file
  // order.
  vesktest::WritePemCerts(Other(), {m_server.get(), a.get(), b.get(), c.get()});
  // The same database is shown once per date format; ValidTo gets the same flag, so the expected
  // text is day/month/year for Brazilian and month/day/year otherwise.
  for (bool brazilian : {true, false}) {
    SCOPED_TRACE(brazilian);
    RunAdmin(
        [&](Dlg& d) {
          EXPECT_EQ(Rows(d, Dlg::kPersonalTab),
                    std::vector<std::string>{"Import User|Import Intermediate|" + ValidTo(m_user.get(), brazilian) + "|4"});
          EXPECT_EQ(Rows(d, Dlg::kOtherTab),
                    (std::vector<std::string>{
                        "server.example|Import Intermediate|" + ValidTo(m_server.get(), brazilian) + "|3",
                        "zero.example|Import Intermediate|" + ValidTo(a.get(), brazilian) + "| - ",
                        "negative.example|Import Intermediate|" + ValidTo(b.get(), brazilian) + "| - ",
                        "wide.example|Import Intermediate|" + ValidTo(c.get(), brazilian) + "| - "}));
          EXPECT_EQ(Names(d, Dlg::kIntermediateTab), std::vector<std::string>{"Import Intermediate"});
          EXPECT_EQ(Names(d, Dlg::kTrustedTab), std::vector<std::string>{"Import Root"});
          TListWindow& view = View(d, Dlg::kOtherTab);
          // Every column is a quarter of the list's client width, measured on the personal view,
          // so all four views are expected to share one width.
          ASSERT_EQ(view.GetColumnCount(), 4);
          const char* titles[] = {"Issued to", "Issued by", "Validity", "Serial Number"};
          for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(view.GetColumn(column).GetText(), titles[column]);
            EXPECT_EQ(view.GetColumn(column).GetWidth(), View(d, 0).GetClientRect().Width() / 4);
          }
          // Row data here equals the row's position in file order, 1 for zero.example; the
          // not-found rows below carry -1 instead.
          EXPECT_EQ(view.GetItemData(1), 1);
          EXPECT_EQ(view.GetItemImage(1), 0);
          // The authorities a viewer verifies against: the roots, then the intermediates.
          EXPECT_EQ(Subjects(d.GetAllCAs()), (std::vector<std::string>{"Import Root", "Import Intermediate"}));
          // At set-up: the first tab, "<All>", nothing selected.
          EXPECT_EQ(d.GetCurrentTab(), Dlg::kPersonalTab);
          EXPECT_EQ(d.GetPurpose(), Dlg::kAllPurposes);
          EXPECT_TRUE(ActionsDisabled(d));
          // With nothing selected the purposes label holds a single space, not an empty string.
          EXPECT_EQ(Purposes(d), " ");
        },
        brazilian ? VeskDate::Brazilian : VeskDate::USEnglish);
  }
}

// A missing personal file, a missing trusted file and an other file whose PEM body is not base64
// each give one "Certificate not found" row with data -1, and none of them raises a box.
TEST_F(Admin, MissingAndDamagedListsShowNotFound) {
  // No trusted list: the authorities are the intermediates alone.
  vesktest::WritePemCerts(Intermediates(), {m_intermediate.get()});
  vesktest::WriteText(Other(), "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n");
  RunAdmin([&](Dlg& d) {
    for (int tab : {Dlg::kPersonalTab, Dlg::kOtherTab, Dlg::kTrustedTab}) {
      EXPECT_EQ(Names(d, tab), std::vector<std::string>{"Certificate not found"}) << tab;
      EXPECT_EQ(View(d, tab).GetItemData(0), -1);
    }
    EXPECT_EQ(Subjects(d.GetAllCAs()), std::vector<std::string>{"Import Intermediate"});
    // The "not found" row cannot be chosen.
    d.SelectItem(Dlg::kPersonalList, 0);
    // The selection is refused both by the list view and by the dialog's own record of it.
    EXPECT_EQ(View(d, Dlg::kPersonalTab).GetSelIndex(), -1);
    EXPECT_EQ(d.GetSelectedIndex(Dlg::kPersonalTab), -1);
    EXPECT_TRUE(ActionsDisabled(d));
  });
  EXPECT_TRUE(BoxTexts().empty());
}

// Combo index i gives GetPurpose() i + 1. A certificate passes a filter when it has no usage
// extension or lists the filter's usage; "mixed" carries client, server and OCSP usages, so it
// passes filters 1, 2 and 4.
TEST_F(Admin, PurposeFilterAndPurposesText) {
  const Issued none = WithUsage("none", "", 10), client = WithUsage("client", "clientAuth", 11),
               server = WithUsage("server", "serverAuth", 12), mail = WithUsage("mail", "emailProtection", 13),
               code = WithUsage("code", "codeSigning", 14), stamp = WithUsage("stamp", "timeStamping", 15),
               ocsp = WithUsage("ocsp", "OCSPSigning", 16),
               mixed = WithUsage("mixed", "clientAuth,serverAuth,1.2.3.4,OCSPSigning", 17);
  vesktest::WritePemCerts(Other(), {none.get(), client.get(), server.get(), mail.get(), code.get(), stamp.get(),
                                    ocsp.get(), mixed.get()});
  // Only server certificates: filtered away, they leave the list empty of rows.
  vesktest::WritePemCerts(Personal(), {WithUsage("only server", "serverAuth", 20).get()});
  // Each entry is a combo index, the other list's names it leaves and the personal list's row
  // count, which is 1 only under "<All>" and the server filter.
  const struct {
    int comboIndex;
    std::vector<std::string> other;
    std::size_t personalRows;
  } rows[] = {
      {0, {"none", "client", "server", "mail", "code", "stamp", "ocsp", "mixed"}, 1},
      {1, {"none", "client", "mixed"}, 0},
      {2, {"none", "server", "mixed"}, 1},
      {3, {"none", "mail"}, 0},
      {4, {"none", "code", "stamp", "ocsp", "mixed"}, 0},
  };
  RunAdmin([&](Dlg& d) {
    auto* combo = dynamic_cast<TComboBox*>(d.GetControl(Dlg::kPurposeCombo));
    ASSERT_NE(combo, nullptr);
    // Five purposes: "<All>" plus the four filters checked in the table.
    ASSERT_EQ(combo->GetCount(), 5);
    // Entries pad the name with spaces and end with the usage's dotted identifier in parentheses.
    EXPECT_EQ(combo->GetString(3), "Secure Mail           (1.3.6.1.5.5.7.3.4)");
    for (const auto& row : rows) {
      SCOPED_TRACE(row.comboIndex);
      d.SelectItem(Dlg::kPurposeCombo, row.comboIndex);
      EXPECT_EQ(d.GetPurpose(), row.comboIndex + 1);
      EXPECT_EQ(Names(d, Dlg::kOtherTab), row.other);
      EXPECT_EQ(View(d, Dlg::kPersonalTab).GetItemCount(), static_cast<int>(row.personalRows));
    }
    d.SelectItem(Dlg::kPurposeCombo, 0);
    d.SelectTab(Dlg::kTabControl, Dlg::kOtherTab);
    d.SelectItem(Dlg::kOtherList, 7);
    EXPECT_EQ(d.GetSelectedIndex(Dlg::kOtherTab), 7);
    // The label's order is the dialog's own, server before client, not the extension's order;
    // known usages get a name plus trailing space, the unknown one its dotted text, each line
    // ending in CRLF.
    EXPECT_EQ(Purposes(d), "Server authentication \r\nClient authentication \r\nOCSP signature \r\n1.2.3.4\r\n");
    EXPECT_TRUE(ActionsEnabled(d));
    d.SelectItem(Dlg::kOtherList, 0);
    // A certificate without a usage extension shows "<All>".
    EXPECT_EQ(Purposes(d), "<All>");
    // Index -1 clears the selection: the label falls back to a space and the buttons are disabled.
    d.SelectItem(Dlg::kOtherList, -1);
    EXPECT_EQ(Purposes(d), " ");
    EXPECT_TRUE(ActionsDisabled(d));
    // A new purpose drops the selection.
    d.SelectItem(Dlg::kOtherList, 2);
    d.SelectItem(Dlg::kPurposeCombo, 2);
    EXPECT_EQ(d.GetSelectedIndex(Dlg::kOtherTab), -1);
    EXPECT_TRUE(ActionsDisabled(d));
  });
}

// Only the current tab's list is visible and enabled, and each tab keeps its own selection while
// hidden.
TEST_F(Admin, TabsShowOneListAndKeepEachSelection) {
  StoreOnePerList();
  RunAdmin([&](Dlg& d) {
    d.SelectItem(Dlg::kPersonalList, 0);
    EXPECT_TRUE(ActionsEnabled(d));
    // The personal tab comes last so the check below sees its earlier selection restored.
    for (int tab : {Dlg::kOtherTab, Dlg::kTrustedTab, Dlg::kIntermediateTab, Dlg::kPersonalTab}) {
      SCOPED_TRACE(tab);
      d.SelectTab(Dlg::kTabControl, tab);
      EXPECT_EQ(d.GetCurrentTab(), tab);
      for (int other = 0; other < Dlg::kTabCount; ++other) {
        EXPECT_EQ(View(d, other).IsWindowVisible(), other == tab);
        EXPECT_EQ(View(d, other).IsWindowEnabled(), other == tab);
      }
      // Back on the personal tab its selection comes back with the buttons.
      EXPECT_EQ(ActionsEnabled(d), tab == Dlg::kPersonalTab);
    }
    // Four tab labels, the third naming the intermediates.
    auto* tabs = dynamic_cast<TNoteTab*>(d.GetControl(Dlg::kTabControl));
    ASSERT_EQ(tabs->GetCount(), 4);
    EXPECT_EQ(tabs->GetLabel(2), "Intermediate CAs");
  });
}

// A column click always sorts ascending, so the second click of each pair must leave the order
// unchanged.
TEST_F(Admin, ColumnClickSortsAscendingEveryTime) {
  CertSpec early = vesktest::LeafSpec("beta");
  // The largest positive four-byte serial: numeric order puts it after 2, while a text sort of
  // "2147483647" and "2" would not.
  early.serial = {0x7f, 0xff, 0xff, 0xff};
  // Validity ends are offsets in seconds, here 3, 9 and 40 days, which gives the validity order
  // beta, Alpha, alpha.
  early.notAfter = 3 * 86400;
  CertSpec middle = vesktest::LeafSpec("Alpha");
  middle.serial = {0x85};  // -5
  middle.notAfter = 9 * 86400;
  CertSpec late = vesktest::LeafSpec("alpha");
  late.serial = {2};
  late.notAfter = 40 * 86400;
  const Issued b = vesktest::MakeCert(early, &m_intermediate), a1 = vesktest::MakeCert(middle, &m_root),
               a2 = vesktest::MakeCert(late, &m_intermediate);
  // Written out of every expected order, so the first click must move rows.
  vesktest::WritePemCerts(Other(), {a2.get(), b.get(), a1.get()});
  RunAdmin([&](Dlg& d) {
    d.SelectTab(Dlg::kTabControl, Dlg::kOtherTab);
    const struct {
      int column;
      std::vector<std::string> order;
    } rows[] = {
        {0, {"Alpha", "alpha", "beta"}},  // code point order under the C locale
        {2, {"beta", "Alpha", "alpha"}},
        {3, {"Alpha", "alpha", "beta"}},
        {1, {"alpha", "beta", "Alpha"}},  // "Import Intermediate" before "Import Root", stable
    };
    // Order matters: the issuer sort runs after the serial sort, so the two intermediate-issued
    // rows keep that sort's order, alpha before beta, while Alpha, issued by the root, goes last.
    for (const auto& row : rows) {
      SCOPED_TRACE(row.column);
      for (int click = 0; click < 2; ++click) {
        EXPECT_TRUE(d.ClickColumn(Dlg::kOtherList, row.column));
        EXPECT_EQ(Names(d, Dlg::kOtherTab), row.order);
      }
    }
    // Rows keep their certificates after sorting.
    d.SelectItem(Dlg::kOtherList, 2);
    EXPECT_EQ(d.GetSelectedIndex(Dlg::kOtherTab), 2);
  });
}

// Double click on the other list and Show on the trusted list both open the certificate viewer on
// the chosen certificate.
TEST_F(Admin, ShowAndDoubleClickOpenTheViewer) {
  StoreOnePerList();
  std::vector<std::string> shown;
  RunAdmin([&](Dlg& d) {
    // Records the viewer's caption and the start of one control's caption, then closes it so
    // control returns to the administration.
    auto viewer = [&](TDialog& v) {
      // The viewer's General page names the certificate it was opened on.
      shown.push_back(v.GetCaption() + "|" + v.GetControl(22255)->GetCaption().substr(0, 200));
      v.Close();
    };
    // Queued before the action that opens the viewer, so it is the handler the next dialog runs.
    m_app.Presenter().OperateDialog(viewer);
    d.SelectTab(Dlg::kTabControl, Dlg::kOtherTab);
    d.DoubleClick(Dlg::kOtherList, 0);
    m_app.Presenter().OperateDialog(viewer);
    d.SelectTab(Dlg::kTabControl, Dlg::kTrustedTab);
    d.SelectItem(Dlg::kTrustedList, 0);
    d.Click(Dlg::kShowButton);
  });
  const auto dialogs = m_app.Presenter().Dialogs();
  ASSERT_EQ(dialogs.size(), 3u);  // two viewers, then the administration itself
  EXPECT_EQ(dialogs[0].TemplateId, 22251u);
  EXPECT_EQ(dialogs[1].TemplateId, 22251u);
  ASSERT_EQ(shown.size(), 2u);
  // rfind at position 0 checks that the record starts with the viewer's caption.
  EXPECT_EQ(shown[0].rfind("Certificate Data|", 0), 0u);
  EXPECT_NE(shown[0].find("server.example"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("Import Root"), std::string::npos) << shown[1];
  EXPECT_TRUE(BoxTexts().empty());
}

// IDOK, IDCANCEL and an id the dialog does not handle each produce a "Rsc Not Loaded" box naming
// the id, and none of them ends the dialog.
TEST_F(Admin, UnknownCommandsAreReportedAndDoNotClose) {
  StoreOnePerList();
  RunAdmin([&](Dlg& d) {
    // MAKELONG puts the control id in the low word and the notification in the high word of
    // wParam.
    d.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
    d.SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
    d.SendMessage(WM_COMMAND, MAKELONG(4711, BN_CLICKED), 0);
    EXPECT_FALSE(d.IsModalEnded());
    // Show without a selection does nothing; a double click on nothing is an internal error.
    d.SendMessage(WM_COMMAND, MAKELONG(Dlg::kShowButton, BN_CLICKED), 0);
    // A default TNotify refers to no row, so calling the handler directly yields the internal
    // error box with code 01.
    TNotify info;
    d.EvPersonalItemDBLCLK(info);
  });
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{
                "Rsc Not Loaded|1\n", "Rsc Not Loaded|2\n", "Rsc Not Loaded|4711\n",
                "Certificates Admin|ShowCertificate - 01\nCertificate Admin: Internal error.\r\nRegister on Call "
                "Center the above code."}));
}

// The constructor throws for a null security context and for one constructed with both flags
// false.
TEST_F(Admin, RefusesAMissingSecurityContext) {
  VeskUseSecurity uninitialised(false, false);
  EXPECT_THROW(Dlg(nullptr, nullptr, VeskDate::Brazilian), VeskSecurityException);
  EXPECT_THROW(Dlg(nullptr, &uninitialised, VeskDate::Brazilian), VeskSecurityException);
}

// The answers are consumed in order: Cancel declines the first removal, then each OK confirms one
// removal.
TEST_F(Admin, RemovesAnAuthorityAfterConfirmation) {
  // A second root, so the trusted list is not empty after Import Root goes.
  const Issued second = vesktest::MakeCert(Serial(vesktest::CaSpec("Second Root"), 9));
  StoreOnePerList();
  vesktest::WritePemCerts(Trusted(), {m_root.get(), second.get()});
  m_app.Presenter().AnswerBox(IDCANCEL);
  m_app.Presenter().AnswerBox(IDOK);
  m_app.Presenter().AnswerBox(IDOK);
  RunAdmin([&](Dlg& d) {
    d.SelectTab(Dlg::kTabControl, Dlg::kTrustedTab);
    d.SelectItem(Dlg::kTrustedList, 0);
    // Declining leaves the list unchanged and is reported with "Certificate not removed", the
    // second box.
    d.Click(Dlg::kRemoveButton);  // declined
    EXPECT_EQ(Names(d, Dlg::kTrustedTab), (std::vector<std::string>{"Import Root", "Second Root"}));
    d.Click(Dlg::kRemoveButton);
    EXPECT_EQ(Names(d, Dlg::kTrustedTab), std::vector<std::string>{"Second Root"});
    EXPECT_EQ(d.GetSelectedIndex(Dlg::kTrustedTab), -1);
    EXPECT_TRUE(ActionsDisabled(d));
    // The authority list is rebuilt after removal, roots still before intermediates.
    EXPECT_EQ(Subjects(d.GetAllCAs()), (std::vector<std::string>{"Second Root", "Import Intermediate"}));
    // The last intermediate goes: the authorities are the roots alone.
    d.SelectTab(Dlg::kTabControl, Dlg::kIntermediateTab);
    d.SelectItem(Dlg::kIntermediateList, 0);
    d.Click(Dlg::kRemoveButton);
    EXPECT_EQ(Names(d, Dlg::kIntermediateTab), std::vector<std::string>{"Certificate not found"});
    EXPECT_EQ(Subjects(d.GetAllCAs()), std::vector<std::string>{"Second Root"});
  });
  const auto boxes = m_app.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].Text, "Import Root\r\n" + ValidTo(m_root.get()) +
                               "\r\n\nCertificate will be removed. Are you sure ?");
  EXPECT_EQ(boxes[0].Caption, "Certificates Admin");
  // The confirmation offers OK and Cancel; masking ignores the box's other style bits.
  EXPECT_EQ(boxes[0].Type & MB_OKCANCEL, static_cast<UINT>(MB_OKCANCEL));
  EXPECT_EQ(boxes[1].Text, "Certificate not removed");
  // The trusted file still holds PEM data, while the intermediates file reads back as empty once
  // its only certificate is removed.
  EXPECT_NE(vesktest::ReadText(Trusted()).find("BEGIN CERTIFICATE"), std::string::npos);
  EXPECT_EQ(vesktest::ReadText(Intermediates()), "");
  // Reloading through the store's own loader checks that the removal reached the file and not only
  // the view.
  VeskX509Util util(nullptr, &m_security);
  STACK_OF(X509)* trusted = sk_X509_new_null();
  EXPECT_EQ(util.LoadCertificatesStack(VeskX509Util::kTrustedCAs, &trusted, nullptr, nullptr), 0u);
  EXPECT_EQ(Subjects(trusted), std::vector<std::string>{"Second Root"});
  // The stack and every certificate pushed into it belong to the test, so both are freed together.
  sk_X509_pop_free(trusted, ::X509_free);
}

// A personal certificate is removed only after its key file, which requires the key's password;
// refusing the password keeps both.
TEST_F(Admin, RemovingAPersonalCertificateRemovesItsKeyFirst) {
  StoreOnePerList();
  VeskX509Util util(nullptr, &m_security);
  // The key path comes from the store utility so the file sits exactly where the dialog looks for
  // it.
  const std::string keyFile = util.PrivateKeyFile(m_user.get());
  vesktest::WriteKeyFile(keyFile, m_user.get(), m_user.key.get(), "secret");
  // One OK per confirmation question; the password dialogs are answered separately.
  m_app.Presenter().AnswerBox(IDOK);
  m_app.Presenter().AnswerBox(IDOK);
  RunAdmin([&](Dlg& d) {
    // Queued while the administration is up, so that they go to the password dialogs.
    AnswerPassword("", IDCANCEL);  // the password refused: the certificate stays
    AnswerPassword("secret", IDOK);
    d.SelectItem(Dlg::kPersonalList, 0);
    d.Click(Dlg::kRemoveButton);
    EXPECT_EQ(Names(d, Dlg::kPersonalTab), std::vector<std::string>{"Import User"});
    EXPECT_TRUE(std::filesystem::exists(keyFile));
    d.SelectItem(Dlg::kPersonalList, 0);
    d.Click(Dlg::kRemoveButton);
    EXPECT_EQ(Names(d, Dlg::kPersonalTab), std::vector<std::string>{"Certificate not found"});
  });
  EXPECT_FALSE(std::filesystem::exists(keyFile));
  // The question, the key store's report of the refused password and its library error,
  // "not removed"; the question again, then the key store's report of the removal.
  const std::vector<std::string> expected = {
      "Certificates Admin|Import User\r\n" + ValidTo(m_user.get()) +
          "\r\n\nCertificate will be removed. Are you sure ?",
      "Certificate Private Key|Private Key access not authorized",
      "Certificate Private Key|\r\nInvalid Password\n",
      "Certificates Admin|Certificate not removed",
      "Certificates Admin|Import User\r\n" + ValidTo(m_user.get()) +
          "\r\n\nCertificate will be removed. Are you sure ?",
  };
  const auto boxes = BoxTexts();
  // Only the first five boxes are compared; the key store's removal report may add further boxes.
  ASSERT_GE(boxes.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(boxes.begin(), boxes.begin() + 5), expected);
  // Every queued answer must have been used, so both password dialogs really opened.
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
}

// Without a key file the removal stops after the question: "private key not found", then "not
// removed", three boxes in all.
TEST_F(Admin, PersonalCertificateWithoutKeyFileStays) {
  StoreOnePerList();
  m_app.Presenter().AnswerBox(IDOK);
  RunAdmin([&](Dlg& d) {
    d.SelectItem(Dlg::kPersonalList, 0);
    d.Click(Dlg::kRemoveButton);
    EXPECT_EQ(Names(d, Dlg::kPersonalTab), std::vector<std::string>{"Import User"});
  });
  const auto boxes = BoxTexts();
  // Exactly three: the confirmation, then the two reports.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], "Certificates Admin|Certificate private key not found");
  EXPECT_EQ(boxes[2], "Certificates Admin|Certificate not removed");
}

// When the shortened list cannot be saved, both the view and the dialog's loaded certificates keep
// the one certificate.
TEST_F(Admin, FailedSaveKeepsTheCertificate) {
  StoreOnePerList();
  m_app.Presenter().AnswerBox(IDOK);
  RunAdmin([&](Dlg& d) {
    d.SelectTab(Dlg::kTabControl, Dlg::kOtherTab);
    d.SelectItem(Dlg::kOtherList, 0);
    // A folder in the file's place: the new list cannot be renamed over it.
    std::filesystem::remove(Other());
    // Replaces the list file with a directory between selection and removal, so loading already
    // happened and only the save can fail.
    std::filesystem::create_directory(Other());
    d.Click(Dlg::kRemoveButton);
    EXPECT_EQ(Names(d, Dlg::kOtherTab), std::vector<std::string>{"server.example"});
    // The dialog's in-memory list for the tab is unchanged, not just the displayed rows.
    EXPECT_EQ(Subjects(d.GetCertificates(Dlg::kOtherTab)), std::vector<std::string>{"server.example"});
  });
  const auto boxes = BoxTexts();
  ASSERT_GE(boxes.size(), 3u);
  // The failure report comes second to last, before "not removed".
  EXPECT_EQ(boxes[boxes.size() - 2], "Certificates Admin|Certificate removal operation error");
  EXPECT_EQ(boxes.back(), "Certificates Admin|Certificate not removed");
  // The failed save leaves the directory in the file's place.
  EXPECT_TRUE(std::filesystem::is_directory(Other()));
}

}  // namespace
