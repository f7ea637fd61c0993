// SPDX-License-Identifier: Apache-2.0
// The certificate selection dialog: list texts, title, the commands and the A3 retrieval.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/dialogs/veskcertdlg.h"
#include "palisar/dialogs/veskimportcert.h"
#include "palisar/dialogs/veskx509select.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/window/tcontrol.h"
#include "tests/palisar/x509/x509fixture.h"
#include "tests/support/headlessapp.h"

namespace {

namespace crypto = palisar::crypto;
using vesktest::Issued;

// The subject given replaces the whole name from LeafSpec, so "unused" never appears in the
// certificate.
Issued MakeNamed(std::vector<std::pair<std::string, std::string>> subject) {
  vesktest::CertSpec profile = vesktest::LeafSpec("unused");
  profile.subject = std::move(subject);
  return vesktest::MakeCert(profile);
}

class SelectDialog : public vesktest::SecurityFixture, public ::testing::Test {
 protected:
  // A borrowing stack of the certificates, as the caller hands it over.
  crypto::X509StackRefPtr Offer(const std::vector<const Issued*>& certs) {
    crypto::X509StackRefPtr stack(sk_X509_new_null());
    for (const Issued* c : certs) sk_X509_push(stack.get(), c->get());
    return stack;
  }

  // The cast to a reference throws std::bad_cast if the control is not a TListBox, failing the
  // test instead of using a wrongly typed control.
  static TListBox& List(TDialog& d) { return *dynamic_cast<TListBox*>(d.GetControl(VeskX509Select::kListId)); }
  static bool ShowEnabled(TDialog& d) { return d.GetControl(VeskX509Select::kShowId)->IsWindowEnabled(); }

  vesktest::HeadlessApp m_app;
};

TEST_F(SelectDialog, RefusesToExistWithoutAnInitialisedSecurityContext) {
  VeskUseSecurity uninitialised(false, false);
  EXPECT_THROW(VeskX509Select(nullptr, nullptr, VeskDate::Brazilian, nullptr, nullptr, nullptr),
               VeskSecurityException);
  EXPECT_THROW(VeskX509Select(nullptr, &uninitialised, VeskDate::Brazilian, nullptr, nullptr, nullptr),
               VeskSecurityException);
  const int before = m_security.CallCount();
  VeskX509Select dialog(nullptr, &m_security, VeskDate::Brazilian, nullptr, nullptr, nullptr);
  // Exactly one call to the context is made while the dialog is constructed.
  EXPECT_EQ(m_security.CallCount(), before + 1);
  EXPECT_STREQ(dialog.GetClassNameA(), "VeskX509Select");
}

TEST_F(SelectDialog, ListsCommonNameElseOrganisationElseUnitInOfferedOrder) {
  // The expected texts show the choice: CN when present, else O, else OU, else an empty string. C
  // and L are never used.
  const Issued full = MakeNamed({{"C", "BR"}, {"O", "Org A"}, {"OU", "Unit A"}, {"CN", "Maria Silva"}});
  const Issued noCn = MakeNamed({{"O", "Org B"}, {"OU", "Unit B"}});
  const Issued unitOnly = MakeNamed({{"C", "BR"}, {"OU", "Unit C"}});
  const Issued nothing = MakeNamed({{"C", "BR"}, {"L", "Recife"}});
  const Issued latin = MakeNamed({{"CN", "Jos\xC3\xA9"}});  // the raw bytes are listed as they are
  // Longer than a name's usual upper bound: written as a raw string, past the checks.
  const Issued longName = MakeNamed({{"C", "BR"}});
  // A new subject with one 600-byte organisationName replaces the certificate's own. The expected
  // entry is kMaxEntryLength 'x' characters, so an over-long name is cut rather than dropped.
  crypto::X509NamePtr longSubject(::X509_NAME_new());
  const std::string longText(600, 'x');
  ASSERT_EQ(::X509_NAME_add_entry_by_NID(longSubject.get(), NID_organizationName, V_ASN1_UTF8STRING,
                                         reinterpret_cast<const unsigned char*>(longText.data()),
                                         static_cast<int>(longText.size()), -1, 0),
            1);
  ASSERT_EQ(::X509_set_subject_name(longName.get(), longSubject.get()), 1);
  auto offered = Offer({&full, &noCn, &unitOnly, &nothing, &latin, &longName});

  std::vector<std::string> texts;
  // The script is queued before the dialog is created and is played once the dialog is shown. It
  // records every list entry, checks that the first row is preselected and that Show and A3 are
  // enabled, then cancels.
  m_app.Presenter().OperateDialog([&](TDialog& d) {
    for (int i = 0; i < List(d).GetCount(); ++i) texts.push_back(List(d).GetString(i));
    EXPECT_EQ(List(d).GetSelIndex(), 0);
    EXPECT_TRUE(ShowEnabled(d));
    EXPECT_TRUE(d.GetControl(VeskX509Select::kA3Id)->IsWindowEnabled());
    d.Click(IDCANCEL);
  });
  VeskX509Select dialog(nullptr, &m_security, VeskDate::Brazilian, offered.get(), nullptr, nullptr);
  // Cancel makes ExecuteSel return -1.
  EXPECT_EQ(dialog.ExecuteSel(), -1);
  const std::vector<std::string> expected = {"Maria Silva", "Org B", "Unit C", "", "Jos\xC3\xA9",
                                             std::string(VeskX509Select::kMaxEntryLength, 'x')};
  EXPECT_EQ(texts, expected);
}

TEST_F(SelectDialog, TitleIsTheCaptionAndTheSelectText) {
  // A null caption gives just "Select Certificate". An empty caption still gets the separator,
  // giving " - Select Certificate", so only null counts as no caption.
  for (const char* caption : {static_cast<const char*>(nullptr), "SSL user authorization", ""}) {
    SCOPED_TRACE(caption ? caption : "(null)");
    std::string title;
    m_app.Presenter().OperateDialog([&](TDialog& d) {
      title = d.GetCaption();
      d.Click(IDCANCEL);
    });
    // USEnglish is used for the texts checked below.
    VeskX509Select dialog(nullptr, &m_security, VeskDate::USEnglish, nullptr, nullptr, caption);
    dialog.ExecuteSel();
    EXPECT_EQ(title, caption ? std::string(caption) + " - Select Certificate" : "Select Certificate");
  }
}

// Every row gets a fresh dialog on the same offered list. OK with nothing changed answers 0
// because the first row is preselected. Removing the selection makes OK answer -1, as Cancel and
// the close box do.
TEST_F(SelectDialog, OkAndDoubleClickAnswerTheSelectedIndexCancelAnswersMinusOne) {
  const Issued a = MakeNamed({{"CN", "A"}});
  const Issued b = MakeNamed({{"CN", "B"}});
  const Issued c = MakeNamed({{"CN", "C"}});
  auto offered = Offer({&a, &b, &c});
  struct Row {
    const char* what;
    std::function<void(TDialog&)> act;
    int result;
  };
  const Row rows[] = {
      {"OK at once takes the first", [](TDialog& d) { d.Click(IDOK); }, 0},
      {"select then OK", [](TDialog& d) { d.SelectItem(VeskX509Select::kListId, 2), d.Click(IDOK); }, 2},
      {"double click", [](TDialog& d) { d.DoubleClick(VeskX509Select::kListId, 1); }, 1},
      {"select then Cancel", [](TDialog& d) { d.SelectItem(VeskX509Select::kListId, 2), d.Click(IDCANCEL); }, -1},
      {"close box", [](TDialog& d) { d.Close(); }, -1},
      {"selection taken away, then OK", [](TDialog& d) { d.SelectItem(VeskX509Select::kListId, -1), d.Click(IDOK); }, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_app.Presenter().OperateDialog(row.act);
    VeskX509Select dialog(nullptr, &m_security, VeskDate::Brazilian, offered.get(), nullptr, nullptr);
    EXPECT_EQ(dialog.ExecuteSel(), row.result);
    EXPECT_FALSE(dialog.IsA3());
    // No A3 file was read, so the dialog still hands back the caller's list pointer.
    EXPECT_EQ(dialog.GetOfferedList(), offered.get()) << "the caller's list is kept";
  }
  // Every queued script must have been taken by a dialog.
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
}

TEST_F(SelectDialog, ShowFollowsTheListSelection) {
  const Issued a = MakeNamed({{"CN", "A"}});
  const Issued b = MakeNamed({{"CN", "B"}});
  auto offered = Offer({&a, &b});
  m_app.Presenter().OperateDialog([](TDialog& d) {
    // Show is enabled only while a row is selected: index -1 turns it off and selecting row 1
    // turns it back on.
    d.SelectItem(VeskX509Select::kListId, -1);
    EXPECT_FALSE(ShowEnabled(d));
    d.SelectItem(VeskX509Select::kListId, 1);
    EXPECT_TRUE(ShowEnabled(d));
    d.Click(IDCANCEL);
  });
  VeskX509Select dialog(nullptr, &m_security, VeskDate::Brazilian, offered.get(), nullptr, nullptr);
  EXPECT_EQ(dialog.ExecuteSel(), -1);
}

TEST_F(SelectDialog, ShowOpensTheViewerOnTheSelectedCertificateVerifiedAgainstTheAuthorities) {
  const Issued root = vesktest::MakeCert(vesktest::CaSpec("Select Root"));
  const Issued a = vesktest::MakeCert(vesktest::LeafSpec("a.example"), &root);
  const Issued b = vesktest::MakeCert(vesktest::LeafSpec("b.example"), &root);
  auto offered = Offer({&a, &b});
  auto authorities = Offer({&root});
  std::string shown;
  int status = -1;
  // Two scripts are queued in order. The first drives the selection dialog; the second is taken by
  // the viewer opened from the Show click. The viewer runs and closes within that click, so the
  // first script then finds the selection dialog still open.
  m_app.Presenter().OperateDialog([](TDialog& d) {
    d.SelectItem(VeskX509Select::kListId, 1);
    EXPECT_TRUE(d.Click(VeskX509Select::kShowId));
    EXPECT_FALSE(d.IsModalEnded()) << "back in the selection once the viewer closed";
    d.Click(IDCANCEL);
  });
  m_app.Presenter().OperateDialog([&](TDialog& d) {
    auto& viewer = dynamic_cast<VeskCertificateDlg&>(d);
    ASSERT_NE(viewer.GetCertificate(), nullptr);
    shown = viewer.GetCertificate()->getSubjectCN();
    // The status is kStatusValid because the authority list holds the root that issued b.example.
    status = viewer.GetCertificate()->status;
    EXPECT_NE(viewer.GetParentO(), nullptr);
    d.Click(IDOK);
  });
  VeskX509Select dialog(nullptr, &m_security, VeskDate::Brazilian, offered.get(), authorities.get(), nullptr);
  EXPECT_EQ(dialog.ExecuteSel(), -1);
  EXPECT_EQ(shown, "b.example");
  EXPECT_EQ(status, VeskX509Certificate::kStatusValid);
  // Two dialogs are recorded, the first being the one with the viewer's template.
  const auto dialogs = m_app.Presenter().Dialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].TemplateId, VeskCertificateDlg::kTemplate);
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
}

TEST_F(SelectDialog, WithNothingOfferedOkKeepsTheDialogOpenAndShowIsOff) {
  crypto::X509StackRefPtr empty(sk_X509_new_null());
  // An empty stack and a null pointer must behave alike: no rows, Show disabled, and OK leaving
  // the dialog open.
  for (STACK_OF(X509)* offered : {empty.get(), static_cast<STACK_OF(X509)*>(nullptr)}) {
    bool stayedOpen = false;
    m_app.Presenter().OperateDialog([&](TDialog& d) {
      EXPECT_EQ(List(d).GetCount(), 0);
      EXPECT_FALSE(ShowEnabled(d));
      EXPECT_FALSE(d.Click(VeskX509Select::kShowId)) << "a disabled button takes no click";
      d.Click(IDOK);
      stayedOpen = !d.IsModalEnded();
      d.Click(IDCANCEL);
    });
    VeskX509Select dialog(nullptr, &m_security, VeskDate::Brazilian, offered, nullptr, nullptr);
    EXPECT_EQ(dialog.ExecuteSel(), -1);
    EXPECT_TRUE(stayedOpen);
    // With nothing chosen, the chosen index stays -1.
    EXPECT_EQ(dialog.GetChosenIndex(), -1);
  }
}

// Members are built in declaration order, so m_root precedes the certificates it issues and m_dir
// exists before File is used. m_offered and m_authorities are filled through the base class's
// Offer.
class A3Retrieval : public SelectDialog {
 protected:
  std::string File(const std::string& name) const { return m_dir / name; }

  vesktest::TempDir m_dir;
  Issued m_root = vesktest::MakeCert(vesktest::CaSpec("A3 Root"));
  Issued m_inter = vesktest::MakeCert(vesktest::CaSpec("A3 Intermediate"), &m_root);
  Issued m_user = vesktest::MakeCert(vesktest::LeafSpec("a3.user.example"), &m_inter);
  Issued m_other = vesktest::MakeCert(vesktest::LeafSpec("other.example"), &m_root);
  // The caller's own lists, which an A3 retrieval must leave alone.
  crypto::X509StackRefPtr m_offered = Offer({&m_other});
  crypto::X509StackRefPtr m_authorities = Offer({&m_root});
};

TEST_F(A3Retrieval, FileAndPasswordReadTheFileWithoutShowingAnything) {
  // token.p12 holds user, inter and root, which is three certificates; alone.pfx holds the user's
  // alone.
  vesktest::WritePkcs12(File("token.p12"), m_user.key.get(), m_user.get(), {m_inter.get(), m_root.get()}, "pin");
  vesktest::WritePkcs12(File("alone.pfx"), m_user.key.get(), m_user.get(), {}, "pin");
  vesktest::WritePemCerts(File("token.pem"), {m_user.get()});
  vesktest::WritePkcs12(File("TOKEN.P12"), m_user.key.get(), m_user.get(), {}, "pin");
  struct Row {
    const char* file;
    const char* password;
    int count;
    std::vector<X509*> authorities;  // empty: the caller's list is kept
  };
  // The count is the number of certificates in the file. A wrong password, a PEM file, an
  // uppercase extension or a missing file all give 0 and leave the caller's lists in place. On
  // success the offered list becomes a new list holding only the user's certificate. When the file
  // carries a chain, the authority list becomes that chain in file order.
  const Row rows[] = {
      {"token.p12", "pin", 3, {m_inter.get(), m_root.get()}},
      {"alone.pfx", "pin", 1, {}},
      {"token.p12", "wrong", 0, {}},
      {"token.pem", "pin", 0, {}},
      {"TOKEN.P12", "pin", 0, {}},  // extensions are compared as written
      {"missing.p12", "pin", 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file + std::string(" / ") + row.password);
    VeskX509Select dialog(nullptr, &m_security, VeskDate::Brazilian, m_offered.get(), m_authorities.get(), nullptr);
    std::string file = File(row.file);
    std::string password = row.password;
    // The names are copied into strings so the call gets writable char buffers.
    ASSERT_EQ(dialog.RetrieveA3Certificate(file.data(), password.data()), row.count);
    EXPECT_EQ(dialog.GetA3Count(), row.count);
    EXPECT_EQ(dialog.IsA3(), row.count > 0);
    // The key is taken into EvpPkeyPtr so the test frees it. After a failed retrieval it is null.
    crypto::EvpPkeyPtr key(dialog.TakeA3Key());
    if (row.count == 0) {
      EXPECT_EQ(dialog.GetOfferedList(), m_offered.get());
      EXPECT_EQ(dialog.GetAuthorityList(), m_authorities.get());
      EXPECT_EQ(key, nullptr);
      continue;
    }
    ASSERT_NE(dialog.GetOfferedList(), m_offered.get());
    ASSERT_EQ(sk_X509_num(dialog.GetOfferedList()), 1);
    EXPECT_EQ(::X509_cmp(sk_X509_value(dialog.GetOfferedList(), 0), m_user.get()), 0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(::EVP_PKEY_eq(key.get(), m_user.key.get()), 1);
    if (row.authorities.empty()) {
      EXPECT_EQ(dialog.GetAuthorityList(), m_authorities.get());
    } else {
      ASSERT_EQ(sk_X509_num(dialog.GetAuthorityList()), static_cast<int>(row.authorities.size()));
      for (std::size_t i = 0; i < row.authorities.size(); ++i) {
        EXPECT_EQ(::X509_cmp(sk_X509_value(dialog.GetAuthorityList(), static_cast<int>(i)), row.authorities[i]), 0) << i;
      }
    }
  }
  EXPECT_EQ(sk_X509_num(m_offered.get()), 1) << "the caller's lists are untouched";
  EXPECT_EQ(sk_X509_num(m_authorities.get()), 1);
  // No box or dialog is recorded, so retrieval by file and password is silent.
  EXPECT_TRUE(m_app.Presenter().Boxes().empty());
  EXPECT_TRUE(m_app.Presenter().Dialogs().empty());
}

TEST_F(A3Retrieval, TheA3ButtonReadsThroughTheImportFormAndListsTheFilesCertificate) {
  vesktest::WritePkcs12(File("token.pfx"), m_user.key.get(), m_user.get(), {m_root.get()}, "pin");
  std::vector<std::string> before, after;
  // The first script clicks A3. That opens the import form, which takes the second script before
  // the click returns. Afterwards the list shows only the file's user certificate, which OK then
  // answers as index 0.
  m_app.Presenter().OperateDialog([&](TDialog& d) {
    before = {List(d).GetString(0)};
    EXPECT_TRUE(d.Click(VeskX509Select::kA3Id));
    for (int i = 0; i < List(d).GetCount(); ++i) after.push_back(List(d).GetString(i));
    EXPECT_TRUE(ShowEnabled(d));
    d.Click(IDOK);
  });
  m_app.Presenter().OperateDialog([&](TDialog& d) {
    // The form is opened with the A3 template, so only PKCS#12 extensions are read.
    EXPECT_EQ(d.GetTemplateId(), static_cast<unsigned>(VeskImportCertificates::kA3Template));
    d.Type(VeskImportCertificates::kFileNameEdit, File("token.pfx"));
    d.Type(VeskImportCertificates::kPasswordEdit, "pin");
    d.Click(VeskImportCertificates::kImportButton);
  });
  VeskX509Select dialog(nullptr, &m_security, VeskDate::Brazilian, m_offered.get(), m_authorities.get(), "Host");
  EXPECT_EQ(dialog.ExecuteSel(), 0);
  EXPECT_EQ(before, std::vector<std::string>{"other.example"});
  EXPECT_EQ(after, std::vector<std::string>{"a3.user.example"});
  EXPECT_TRUE(dialog.IsA3());
  // Two certificates: the user's and the root packed beside it in token.pfx.
  EXPECT_EQ(dialog.GetA3Count(), 2);
  crypto::EvpPkeyPtr key(dialog.TakeA3Key());
  EXPECT_NE(key, nullptr);
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
}

}  // namespace
