// The certificate selection dialog: list texts, title, the commands and the A3 retrieval.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/dialogs/veskx509select.h"
#include "palisar/line/vesksecurityexception.h"
#include "platform/window/tcontrol.h"
#include "tests/palisar/x509/x509fixture.h"
#include "tests/support/headlessapp.h"

namespace {

namespace crypto = palisar::crypto;
using vesktest::Issued;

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
  EXPECT_EQ(m_security.CallCount(), before + 1);
  EXPECT_STREQ(dialog.GetClassNameA(), "VeskX509Select");
}

TEST_F(SelectDialog, ListsCommonNameElseOrganisationElseUnitInOfferedOrder) {
  const Issued full = MakeNamed({{"C", "BR"}, {"O", "Org A"}, {"OU", "Unit A"}, {"CN", "Maria Silva"}});
  const Issued noCn = MakeNamed({{"O", "Org B"}, {"OU", "Unit B"}});
  const Issued unitOnly = MakeNamed({{"C", "BR"}, {"OU", "Unit C"}});
  const Issued nothing = MakeNamed({{"C", "BR"}, {"L", "Recife"}});
  const Issued latin = MakeNamed({{"CN", "Jos\xC3\xA9"}});  // the raw bytes are listed as they are
  // Longer than a name's usual upper bound: written as a raw string, past the checks.
  const Issued longName = MakeNamed({{"C", "BR"}});
  crypto::X509NamePtr longSubject(::X509_NAME_new());
  const std::string longText(600, 'x');
  ASSERT_EQ(::X509_NAME_add_entry_by_NID(longSubject.get(), NID_organizationName, V_ASN1_UTF8STRING,
                                         reinterpret_cast<const unsigned char*>(longText.data()),
                                         static_cast<int>(longText.size()), -1, 0),
            1);
  ASSERT_EQ(::X509_set_subject_name(longName.get(), longSubject.get()), 1);
  auto offered = Offer({&full, &noCn, &unitOnly, &nothing, &latin, &longName});

  std::vector<std::string> texts;
  m_app.Presenter().OperateDialog([&](TDialog& d) {
    for (int i = 0; i < List(d).GetCount(); ++i) texts.push_back(List(d).GetString(i));
    EXPECT_EQ(List(d).GetSelIndex(), 0);
    EXPECT_TRUE(ShowEnabled(d));
    EXPECT_TRUE(d.GetControl(VeskX509Select::kA3Id)->IsWindowEnabled());
    d.Click(IDCANCEL);
  });
  VeskX509Select dialog(nullptr, &m_security, VeskDate::Brazilian, offered.get(), nullptr, nullptr);
  EXPECT_EQ(dialog.ExecuteSel(), -1);
  const std::vector<std::string> expected = {"Maria Silva", "Org B", "Unit C", "", "Jos\xC3\xA9",
                                             std::string(VeskX509Select::kMaxEntryLength, 'x')};
  EXPECT_EQ(texts, expected);
}

TEST_F(SelectDialog, TitleIsTheCaptionAndTheSelectText) {
  for (const char* caption : {static_cast<const char*>(nullptr), "SSL user authorization", ""}) {
    SCOPED_TRACE(caption ? caption : "(null)");
    std::string title;
    m_app.Presenter().OperateDialog([&](TDialog& d) {
      title = d.GetCaption();
      d.Click(IDCANCEL);
    });
    VeskX509Select dialog(nullptr, &m_security, VeskDate::USEnglish, nullptr, nullptr, caption);
    dialog.ExecuteSel();
    EXPECT_EQ(title, caption ? std::string(caption) + " - Select Certificate" : "Select Certificate");
  }
}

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
    EXPECT_EQ(dialog.GetOfferedList(), offered.get()) << "the caller's list is kept";
  }
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
}

TEST_F(SelectDialog, ShowFollowsTheListSelection) {
  const Issued a = MakeNamed({{"CN", "A"}});
  const Issued b = MakeNamed({{"CN", "B"}});
  auto offered = Offer({&a, &b});
  m_app.Presenter().OperateDialog([](TDialog& d) {
    d.SelectItem(VeskX509Select::kListId, -1);
    EXPECT_FALSE(ShowEnabled(d));
    d.SelectItem(VeskX509Select::kListId, 1);
    EXPECT_TRUE(ShowEnabled(d));
    d.Click(IDCANCEL);
  });
  VeskX509Select dialog(nullptr, &m_security, VeskDate::Brazilian, offered.get(), nullptr, nullptr);
  EXPECT_EQ(dialog.ExecuteSel(), -1);
}

TEST_F(SelectDialog, WithNothingOfferedOkKeepsTheDialogOpenAndShowIsOff) {
  crypto::X509StackRefPtr empty(sk_X509_new_null());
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
    EXPECT_EQ(dialog.GetChosenIndex(), -1);
  }
}

}  // namespace
