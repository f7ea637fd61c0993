// SPDX-License-Identifier: Apache-2.0
// The certificate database: category files, the authority list, verified paths.
#include "palisar/store/veskx509util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "tests/palisar/x509/x509fixture.h"

namespace {

using palisar::crypto::X509StackPtr;
using vesktest::Issued;

constexpr unsigned long kNoStartLine = 0x0906D06C;  // PEM, PEM_read_bio, no start line
constexpr unsigned long kFileMissing = 0x02001002;  // system, fopen, ENOENT

// m_inter is issued by m_root and m_leaf by m_inter, giving a three-level path; m_root2 is an
// unrelated root. Issuers are declared before the certificates that use them, so they are built
// first.
class CertificateStore : public vesktest::AppDirFixture, public ::testing::Test {
 protected:
  CertificateStore()
      : m_root(vesktest::MakeCert(vesktest::CaSpec("Root A"))),
        m_root2(vesktest::MakeCert(vesktest::CaSpec("Root B"))),
        m_inter(vesktest::MakeCert(vesktest::CaSpec("Intermediate A"), &m_root)),
        m_leaf(vesktest::MakeCert(vesktest::LeafSpec("leaf.example.org"), &m_inter)) {}

  std::vector<std::string> Names(STACK_OF(X509)* stack) { return vesktest::CommonNames(stack); }

  VeskX509Util m_util{nullptr, &m_security};
  Issued m_root, m_root2, m_inter, m_leaf;
};

TEST_F(CertificateStore, RefusesWithoutAnInitialisedSecurityContext) {
  // A context made with (false, false) is not initialised; both it and a null context make
  // construction throw.
  VeskUseSecurity notInited(false, false);
  EXPECT_THROW(VeskX509Util(nullptr, &notInited), VeskSecurityException);
  EXPECT_THROW(VeskX509Util(nullptr, nullptr), VeskSecurityException);
}

TEST_F(CertificateStore, SavedFilesLoadBackInOrder) {
  X509StackPtr stack(sk_X509_new_null());
  // Each certificate gets an extra reference before the push, because X509StackPtr frees its
  // members. The order is not path order, so a match after loading shows the saved order is kept.
  for (X509* c : {m_leaf.get(), m_root.get(), m_inter.get()}) {
    ::X509_up_ref(c);
    sk_X509_push(stack.get(), c);
  }
  STACK_OF(X509)* raw = stack.get();
  ASSERT_EQ(m_util.SaveCertificatesStack(VeskX509Util::kPersonal, &raw), 0u);
  std::string text = vesktest::ReadText(Personal());
  // The file starts directly with a PEM header, with no text before it.
  EXPECT_EQ(text.find("-----BEGIN CERTIFICATE-----"), 0u);

  X509StackPtr loaded(sk_X509_new_null());
  STACK_OF(X509)* out = loaded.get();
  // Two nulls: no accepted-issuer filter and no authorities.
  ASSERT_EQ(m_util.LoadCertificatesStack(VeskX509Util::kPersonal, &out, nullptr, nullptr), 0u);
  ASSERT_EQ(sk_X509_num(out), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(::X509_cmp(sk_X509_value(out, i), sk_X509_value(stack.get(), i)), 0);
}

TEST_F(CertificateStore, AStaleQueuedErrorIsNotBlamedOnALoad) {
  vesktest::WritePemCerts(Personal(), {m_leaf.get()});
  // An error already in the queue must not become the load's result.
  palisar::crypto::PushOwnError("earlier", 1);
  X509StackPtr loaded(sk_X509_new_null());
  STACK_OF(X509)* out = loaded.get();
  EXPECT_EQ(m_util.LoadCertificatesStack(VeskX509Util::kPersonal, &out, nullptr, nullptr), 0u);
  EXPECT_EQ(sk_X509_num(out), 1);
}

TEST_F(CertificateStore, ReadsEveryCertificateLabelAndSkipsTextBetweenBlocks) {
  auto pem = [](X509* c) {
    BIO* bio = ::BIO_new(::BIO_s_mem());
    ::PEM_write_bio_X509(bio, c);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(n));
    ::BIO_free(bio);
    return text;
  };
  std::string second = pem(m_root.get());
  std::string relabelled = second;
  // Each label gets "X509 " inserted before "CERT": "BEGIN CERTIFICATE" becomes "BEGIN X509
  // CERTIFICATE". The second block then uses the other label, so both labels must be read.
  for (const char* from : {"BEGIN CERTIFICATE", "END CERTIFICATE"}) {
    std::string to = std::string(from).replace(std::string(from).find("CERT"), 4, "X509 CERT");
    relabelled.replace(relabelled.find(from), std::strlen(from), to);
  }
  // Text before the first block and between blocks must be skipped.
  vesktest::WriteText(Personal(), "comment line\n" + pem(m_leaf.get()) + "Subject: between\n" + relabelled);
  X509StackPtr loaded(sk_X509_new_null());
  STACK_OF(X509)* out = loaded.get();
  EXPECT_EQ(m_util.LoadCertificatesStack(VeskX509Util::kPersonal, &out, nullptr, nullptr), 0u);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"leaf.example.org", "Root A"}));
}

TEST_F(CertificateStore, EmptyMissingAndDamagedFiles) {
  X509StackPtr loaded(sk_X509_new_null());
  STACK_OF(X509)* out = loaded.get();
  // Nothing has created the other category's file yet, so the load reports that the file is
  // missing.
  EXPECT_EQ(m_util.LoadCertificatesStack(VeskX509Util::kOther, &out, nullptr, nullptr), kFileMissing);

  // Saving an empty stack writes an empty file, which then reads as no certificate.
  X509StackPtr empty(sk_X509_new_null());
  STACK_OF(X509)* raw = empty.get();
  ASSERT_EQ(m_util.SaveCertificatesStack(VeskX509Util::kOther, &raw), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(Category("security/certificates/other").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  // An empty file reads as kNoStartLine and adds nothing to the stack.
  EXPECT_EQ(m_util.LoadCertificatesStack(VeskX509Util::kOther, &out, nullptr, nullptr), kNoStartLine);
  EXPECT_EQ(sk_X509_num(out), 0);

  // A damaged block after a good one: its error, and the good one stays read.
  vesktest::WritePemCerts(Personal(), {m_leaf.get()});
  std::string text = vesktest::ReadText(Personal());
  // A block with a valid frame but an undecodable body, appended after a good block.
  vesktest::WriteText(Personal(), text + "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
  unsigned long result = m_util.LoadCertificatesStack(VeskX509Util::kPersonal, &out, nullptr, nullptr);
  EXPECT_NE(result, 0u);
  // The error comes from the damaged block and not from the end of the file.
  EXPECT_NE(result, kNoStartLine);
  EXPECT_EQ(sk_X509_num(out), 1);
  // out is freed here together with its certificates, so loaded gives up the stack instead of
  // freeing it a second time.
  sk_X509_pop_free(out, ::X509_free);
  loaded.release();
}

TEST_F(CertificateStore, FailedSaveLeavesTheEarlierFileWhole) {
  vesktest::WritePemCerts(Personal(), {m_leaf.get(), m_root.get()});
  std::string before = vesktest::ReadText(Personal());
  // The stack holds borrowed pointers (none has an extra reference) and a null slot after a real
  // certificate.
  palisar::crypto::X509StackRefPtr holed(sk_X509_new_null());
  sk_X509_push(holed.get(), m_inter.get());
  sk_X509_push(holed.get(), nullptr);
  STACK_OF(X509)* raw = holed.get();
  // The null slot fails the save with kEmptySlot, which is both returned and pushed onto the error
  // queue.
  EXPECT_EQ(m_util.SaveCertificatesStack(VeskX509Util::kPersonal, &raw), VeskX509Util::kEmptySlot);
  EXPECT_EQ(palisar::crypto::PeekFirstError(), VeskX509Util::kEmptySlot) << "recorded in the queue";
  EXPECT_EQ(vesktest::ReadText(Personal()), before);
  // No temporary file is left behind.
  int files = 0;
  // Only the personal file may remain in the folder; any temporary file used by the save must be
  // gone.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(m_dir / "security/certificates/personal")) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(CertificateStore, AuthorityListIsRootsThenIntermediates) {
  vesktest::WritePemCerts(Trusted(), {m_root.get(), m_root2.get()});
  STACK_OF(X509)* authorities = nullptr;
  // Without an intermediate file: the roots alone, and success.
  ASSERT_EQ(m_util.LoadCACertificatesStack(&authorities), 0u);
  EXPECT_EQ(Names(authorities), (std::vector<std::string>{"Root A", "Root B"}));
  EXPECT_EQ(palisar::crypto::PeekFirstError(), 0u);

  vesktest::WritePemCerts(Intermediates(), {m_inter.get()});
  ASSERT_EQ(m_util.LoadCACertificatesStack(&authorities), 0u);  // frees the earlier list
  // Roots come first in file order, then intermediates.
  EXPECT_EQ(Names(authorities), (std::vector<std::string>{"Root A", "Root B", "Intermediate A"}));
  sk_X509_pop_free(authorities, ::X509_free);

  // An empty trusted-roots file fails the whole load and leaves the output pointer null, even
  // though an intermediates file exists.
  vesktest::WriteText(Trusted(), "");
  authorities = nullptr;
  unsigned long result = m_util.LoadCACertificatesStack(&authorities);
  EXPECT_EQ(palisar::crypto::ErrorReason(result), 108);
  EXPECT_EQ(authorities, nullptr);
}

TEST_F(CertificateStore, CertificateChainIsLeafFirst) {
  STACK_OF(X509)* path = nullptr;
  // With no authorities the result is 50 and no path is produced.
  EXPECT_EQ(m_util.GetCertificateChain(m_leaf.get(), &path, nullptr), 50);
  EXPECT_EQ(path, nullptr);

  palisar::crypto::X509StackRefPtr authorities(sk_X509_new_null());
  sk_X509_push(authorities.get(), m_root.get());
  // With only the root available, the leaf's issuer cannot be found.
  EXPECT_EQ(m_util.GetCertificateChain(m_leaf.get(), &path, authorities.get()),
            X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
  sk_X509_push(authorities.get(), m_inter.get());
  // The verified path runs from the leaf to the root.
  ASSERT_EQ(m_util.GetCertificateChain(m_leaf.get(), &path, authorities.get()), 0);
  EXPECT_EQ(Names(path), (std::vector<std::string>{"leaf.example.org", "Intermediate A", "Root A"}));
  sk_X509_pop_free(path, ::X509_free);
}

TEST_F(CertificateStore, AcceptedIssuersFollowTheVerifiedPath) {
  Issued stranger = vesktest::MakeCert(vesktest::CaSpec("Stranger CA"));
  Issued byRoot2 = vesktest::MakeCert(vesktest::LeafSpec("b.example.org"), &m_root2);
  Issued byStranger = vesktest::MakeCert(vesktest::LeafSpec("s.example.org"), &stranger);
  vesktest::WritePemCerts(Personal(), {m_leaf.get(), byRoot2.get(), byStranger.get()});

  palisar::crypto::X509StackRefPtr authorities(sk_X509_new_null());
  for (X509* c : {m_root.get(), m_inter.get(), m_root2.get()}) sk_X509_push(authorities.get(), c);
  // The comparison function lets X509_NAME lookups work on this stack. The names are borrowed from
  // the certificates, and sk_X509_NAME_free below frees only the stack.
  STACK_OF(X509_NAME)* accepted = sk_X509_NAME_new(
      [](const X509_NAME* const* a, const X509_NAME* const* b) { return ::X509_NAME_cmp(*a, *b); });
  // Root A: reached only through the leaf's path (its direct issuer is the intermediate).
  // Stranger CA: no path, but it is the certificate's own issuer.
  sk_X509_NAME_push(accepted, ::X509_get_subject_name(m_root.get()));
  sk_X509_NAME_push(accepted, ::X509_get_subject_name(stranger.get()));

  X509StackPtr loaded(sk_X509_new_null());
  STACK_OF(X509)* out = loaded.get();
  // b.example.org is dropped: Root B is among the authorities but is not accepted.
  EXPECT_EQ(m_util.LoadCertificatesStack(VeskX509Util::kPersonal, &out, accepted, authorities.get()), 0u);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"leaf.example.org", "s.example.org"}));

  // A list that accepts nothing is the no-start-line error. (A load drops what
  // the stack held without freeing it: the caller may still hold those.)
  while (sk_X509_num(out) > 0) ::X509_free(sk_X509_pop(out));
  // The leaf's own subject is accepted, yet nothing loads, so a certificate's own subject does not
  // count as an accepted issuer.
  sk_X509_NAME_zero(accepted);
  sk_X509_NAME_push(accepted, ::X509_get_subject_name(m_leaf.get()));
  EXPECT_EQ(m_util.LoadCertificatesStack(VeskX509Util::kPersonal, &out, accepted, authorities.get()), kNoStartLine);
  EXPECT_EQ(sk_X509_num(out), 0);
  sk_X509_NAME_free(accepted);
}

}  // namespace
