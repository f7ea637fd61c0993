// SPDX-License-Identifier: Apache-2.0
// Revocation-list files: DER and PEM lists, issuer folders, loading into a verification.
#include <gtest/gtest.h>

#include <string>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/veskx509util.h"
#include "tests/palisar/x509/x509fixture.h"

namespace {

using palisar::crypto::X509CrlStackPtr;
using vesktest::Issued;

// Builds two self-signed CAs and four revocation lists: m_crl1 revokes serial 0x05 and m_crl3
// revokes 0x07 and 0x08, the first three come from the CRL CA, and m_otherCrl comes from the other
// CA.
class RevocationFiles : public vesktest::AppDirFixture, public ::testing::Test {
 protected:
  RevocationFiles()
      : m_ca(vesktest::MakeCert(vesktest::CaSpec("CRL CA"))),
        m_other(vesktest::MakeCert(vesktest::CaSpec("Other CA"))),
        m_crl1(vesktest::MakeCrl(m_ca, -60, 3600, {{0x05}})),
        m_crl2(vesktest::MakeCrl(m_ca, -30, 7200)),
        m_crl3(vesktest::MakeCrl(m_ca, -10, 9000, {{0x07}, {0x08}})),
        m_otherCrl(vesktest::MakeCrl(m_other, -60, 3600)) {}

  // An issuer's lists live in a subfolder of the crls folder named by the old-style hash of the
  // CA's subject; the trailing slash lets a file name be appended directly.
  std::string CaFolder() { return Crls() + "/" + vesktest::IssuerHashOld(m_ca.get()) + "/"; }

  // Loads into a fresh stack and answers how many lists it holds afterwards, with the load's code
  // in *result; the stack is freed on return, so callers see only the count.
  int Load(const char* name, X509_NAME* issuer, unsigned long* result) {
    X509CrlStackPtr stack(sk_X509_CRL_new_null());
    STACK_OF(X509_CRL)* raw = stack.get();
    *result = m_util.LoadCRLStack(name, issuer, &raw);
    return sk_X509_CRL_num(raw);
  }

  VeskX509Util m_util{nullptr, &m_security};
  Issued m_ca, m_other;
  vesktest::CrlPtr m_crl1, m_crl2, m_crl3, m_otherCrl;
};

TEST_F(RevocationFiles, FileNameIsTheLastPieceOfTheText) {
  // The name is the text after the last backslash if there is one, otherwise after the last slash,
  // so "a\\b/c.crl" keeps "b/c.crl".
  const std::pair<const char*, const char*> rows[] = {
      {"URL=http://example.org/pki/ca.crl", "ca.crl"},
      {"URL=ldap://h\\dir\\x.crl", "x.crl"},
      {"a\\b/c.crl", "b/c.crl"},  // the backslash wins over a later slash
      {"plain.crl", "plain.crl"},
  };
  for (auto [source, expected] : rows) {
    std::string name;
    EXPECT_TRUE(m_util.GetCRLFileName(source, name)) << source;
    EXPECT_EQ(name, expected);
  }
  // Starting from a stale value shows that a failed call clears the name: a trailing slash leaves
  // nothing after it.
  std::string name = "stale";
  EXPECT_FALSE(m_util.GetCRLFileName("URL=http://example.org/pki/", name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(m_util.GetCRLFileName("", name));
}

TEST_F(RevocationFiles, DerAndPemFilesWithSeveralLists) {
  X509_NAME* issuer = ::X509_get_subject_name(m_ca.get());
  // One file may hold several lists, in DER or PEM, and each of them is appended.
  vesktest::WriteDerCrls(CaFolder() + "three.crl", {m_crl1.get(), m_crl2.get(), m_crl3.get()});
  vesktest::WritePemCrls(CaFolder() + "one.pem", {m_crl1.get()});
  vesktest::WritePemCrls(CaFolder() + "three.pem", {m_crl1.get(), m_crl2.get(), m_crl3.get()});
  // An empty or unparsable file fails and adds nothing, just like a missing one.
  vesktest::WriteText(CaFolder() + "empty.crl", "");
  vesktest::WriteText(CaFolder() + "junk.crl", "not a list at all\n");
  vesktest::WriteDerCrls(Crls() + "/flat.crl", {m_crl2.get()});
  struct Row {
    const char* file;
    bool inIssuerFolder;
    int lists;
    bool ok;
  };
  const Row rows[] = {
      {"three.crl", true, 3, true},    {"one.pem", true, 1, true},     {"three.pem", true, 3, true},
      {"empty.crl", true, 0, false},   {"junk.crl", true, 0, false},   {"missing.crl", true, 0, false},
      {"flat.crl", false, 1, true},  // without an issuer: the crls folder itself
  };
  for (const Row& row : rows) {
    // result starts non-zero, so a load that never writes it cannot pass as success.
    unsigned long result = 1;
    EXPECT_EQ(Load(row.file, row.inIssuerFolder ? issuer : nullptr, &result), row.lists) << row.file;
    EXPECT_EQ(result == 0, row.ok) << row.file << " " << std::hex << result;
  }
  unsigned long result = 0;
  Load("missing.crl", issuer, &result);
  // A missing file must produce this exact code, not just any non-zero value.
  EXPECT_EQ(result, 0x02001002u);
}

TEST_F(RevocationFiles, LoadAppendsToTheStack) {
  vesktest::WriteDerCrls(CaFolder() + "a.crl", {m_crl1.get()});
  X509CrlStackPtr stack(sk_X509_CRL_new_null());
  STACK_OF(X509_CRL)* raw = stack.get();
  X509_NAME* issuer = ::X509_get_subject_name(m_ca.get());
  // The stack is not cleared between loads, so the single list in a.crl is appended twice, giving
  // 2.
  ASSERT_EQ(m_util.LoadCRLStack("a.crl", issuer, &raw), 0u);
  ASSERT_EQ(m_util.LoadCRLStack("a.crl", issuer, &raw), 0u);
  EXPECT_EQ(sk_X509_CRL_num(raw), 2);
}

TEST_F(RevocationFiles, SaveGoesToTheFirstListsIssuerFolder) {
  X509CrlStackPtr empty(sk_X509_CRL_new_null());
  STACK_OF(X509_CRL)* raw = empty.get();
  // An empty stack and a null stack pointer give the same error.
  EXPECT_EQ(m_util.SaveCRLStack("x.crl", &raw), VeskX509Util::kEmptyCrlStack);
  EXPECT_EQ(m_util.SaveCRLStack("x.crl", nullptr), VeskX509Util::kEmptyCrlStack);

  palisar::crypto::X509CrlStackRefPtr mixed(sk_X509_CRL_new_null());
  sk_X509_CRL_push(mixed.get(), m_crl1.get());
  sk_X509_CRL_push(mixed.get(), m_otherCrl.get());
  raw = mixed.get();
  // The target folder comes from the first list's issuer only, so the other CA's list lands in the
  // CRL CA's folder: loading with the CRL CA finds both lists, and loading with the other CA finds
  // none.
  ASSERT_EQ(m_util.SaveCRLStack("mixed.crl", &raw), 0u);
  unsigned long result = 1;
  EXPECT_EQ(Load("mixed.crl", ::X509_get_subject_name(m_ca.get()), &result), 2);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(Load("mixed.crl", ::X509_get_subject_name(m_other.get()), &result), 0);

  // A hole in the stack: the own error, and the saved file is left as it was.
  std::string before = vesktest::ReadText(CaFolder() + "mixed.crl");
  sk_X509_CRL_push(mixed.get(), nullptr);
  EXPECT_EQ(m_util.SaveCRLStack("mixed.crl", &raw), VeskX509Util::kEmptySlot);
  EXPECT_EQ(vesktest::ReadText(CaFolder() + "mixed.crl"), before);
}

class ContextCrls : public RevocationFiles {
 protected:
  // Loads the lists for cert into a fresh context; answers the context's result.
  bool LoadFor(X509* cert, int* error, int* crlCount, unsigned long* flags) {
    // A fresh store and context on each call keep lists loaded for one certificate out of the next
    // call.
    palisar::crypto::X509StorePtr store(::X509_STORE_new());
    palisar::crypto::X509StoreCtxPtr ctx(::X509_STORE_CTX_new());
    ::X509_STORE_CTX_init(ctx.get(), store.get(), cert, nullptr);
    // On success the context gets the loaded lists and the CRL check flags; on failure it gets
    // X509_V_ERR_UNABLE_TO_GET_CRL and the check flag stays off.
    bool ok = m_util.LoadCertificateCRLs(ctx.get());
    *error = ::X509_STORE_CTX_get_error(ctx.get());
    *flags = ::X509_VERIFY_PARAM_get_flags(::X509_STORE_CTX_get0_param(ctx.get()));
    // The lists the context checks are the ones the store loaded: verify the leaf with them.
    *crlCount = 0;
    if (ok) {
      // With the CA trusted the chain can be built, so the verification result depends only on the
      // lists: 1 on success, otherwise the negated verification error.
      palisar::crypto::X509StackRefPtr trusted(sk_X509_new_null());
      sk_X509_push(trusted.get(), m_ca.get());
      ::X509_STORE_CTX_set0_trusted_stack(ctx.get(), trusted.get());
      *crlCount = ::X509_verify_cert(ctx.get()) == 1 ? 1 : -::X509_STORE_CTX_get_error(ctx.get());
    }
    return ok;
  }
};

TEST_F(ContextCrls, ListsNamedByTheDistributionPointAreLoaded) {
  vesktest::CertSpec profile = vesktest::LeafSpec("crl.example.org");
  // Serial 0x05 is revoked in m_crl1, while 0x06 below is not.
  profile.serial = {0x05};
  // The file named by the distribution point, ca.crl, is written into the CA's folder below.
  profile.extensions.push_back({"crlDistributionPoints", "URI:http://example.org/pki/ca.crl"});
  Issued revoked = vesktest::MakeCert(profile, &m_ca);
  profile.serial = {0x06};
  Issued good = vesktest::MakeCert(profile, &m_ca);
  vesktest::WriteDerCrls(CaFolder() + "ca.crl", {m_crl1.get()});

  int error = -1, result = 0;
  unsigned long flags = 0;
  ASSERT_TRUE(LoadFor(good.get(), &error, &result, &flags));
  // After a successful load, every bit of the mask 6 must be set in the context's verify flags.
  EXPECT_EQ(flags & 6, 6u);
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(LoadFor(revoked.get(), &error, &result, &flags));
  EXPECT_EQ(result, -X509_V_ERR_CERT_REVOKED) << "the context checked the loaded list";
}

// Fails in three ways: no distribution point, a named file that does not exist, and a URL that
// ends in a slash with no file name.
TEST_F(ContextCrls, NoDistributionPointOrNoFileIsErrorThree) {
  Issued plain = vesktest::MakeCert(vesktest::LeafSpec("plain.example.org"), &m_ca);
  vesktest::CertSpec profile = vesktest::LeafSpec("nofile.example.org");
  profile.extensions.push_back({"crlDistributionPoints", "URI:http://example.org/pki/absent.crl"});
  Issued noFile = vesktest::MakeCert(profile, &m_ca);
  profile.extensions.back() = {"crlDistributionPoints", "URI:http://example.org/pki/"};
  Issued noName = vesktest::MakeCert(profile, &m_ca);
  for (X509* cert : {plain.get(), noFile.get(), noName.get()}) {
    int error = 0, result = 0;
    unsigned long flags = 0;
    EXPECT_FALSE(LoadFor(cert, &error, &result, &flags));
    EXPECT_EQ(error, X509_V_ERR_UNABLE_TO_GET_CRL);
    EXPECT_EQ(flags & X509_V_FLAG_CRL_CHECK, 0u);
  }
}

TEST_F(ContextCrls, ANameWithAPathFallsBackToTheCrlsFolder) {
  vesktest::CertSpec profile = vesktest::LeafSpec("path.example.org");
  // The text after the last backslash, share/lists/ca.crl, still holds a path, and the list is
  // found only because one is placed directly in the crls folder as ca.crl.
  profile.extensions.push_back({"crlDistributionPoints", "URI:file:\\\\srv\\share/lists/ca.crl"});
  Issued cert = vesktest::MakeCert(profile, &m_ca);
  vesktest::WriteDerCrls(Crls() + "/ca.crl", {m_crl2.get()});
  int error = 0, result = 0;
  unsigned long flags = 0;
  EXPECT_TRUE(LoadFor(cert.get(), &error, &result, &flags));
  EXPECT_EQ(result, 1);
}

}  // namespace
