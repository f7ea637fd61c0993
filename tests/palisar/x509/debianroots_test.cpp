// SPDX-License-Identifier: Apache-2.0
// Certificates no one here wrote: every root of Debian's ca-certificates parses,
// and every getter and extension wrapper answers without fault (the sanitizers watch).
#include <gtest/gtest.h>

#include <filesystem>

#include "palisar/crypto/opensslptr.h"
#include "palisar/x509/veskx509.h"
#include "palisar/x509/veskx509text.h"
#include "tests/palisar/x509/x509fixture.h"

namespace {

// The folder where Debian's ca-certificates package installs the Mozilla root set.
constexpr char kRoots[] = "/usr/share/ca-certificates/mozilla";

class DebianRoots : public vesktest::SecurityFixture, public ::testing::Test {};

TEST_F(DebianRoots, EveryRootAnswersEveryGetter) {
  ASSERT_TRUE(std::filesystem::is_directory(kRoots)) << kRoots << " is missing: install ca-certificates";
  int count = 0, authorities = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kRoots)) {
    // Only .crt files are read; anything else in the folder is ignored.
    if (entry.path().extension() != ".crt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    palisar::crypto::BioPtr bio(::BIO_new_file(entry.path().c_str(), "r"));
    ASSERT_TRUE(bio);
    palisar::crypto::X509Ptr x509(::PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(x509) << "does not parse";
    ++count;

    VeskX509Certificate cert(nullptr, x509.get(), &m_security, nullptr, false, false, false);
    std::string text = palisar::CertificateText(cert, 1);
    EXPECT_FALSE(text.empty());
    // 2 is the encoded version field of an X.509 v3 certificate.
    EXPECT_EQ(cert.getVersion(), 2);
    EXPECT_FALSE(cert.getSubjectDN().empty());
    EXPECT_FALSE(cert.getSubjectCN().empty());
    EXPECT_GT(cert.getSignatureLength(), 0);
    EXPECT_GT(cert.getPublicKey()->getRsaLength(), 0);
    // Every extension OpenSSL decodes, the wrappers also read.
    VeskX509Extensions* list = cert.getExtensions();
    for (int i = 0; i < list->getNumExtensions(); ++i) {
      VeskX509Extension* extension = list->getExtension(i);
      EXPECT_TRUE(extension->present);
      EXPECT_GT(extension->length, 0);
    }
    // A root counts as an authority only when Basic Constraints is present and marks it as a CA.
    if (VeskX509BasicConstraints* bc = cert.getBasicConstraints(); bc && bc->IsCertificateAuthority()) ++authorities;
    // The results are not checked; these calls are made so the sanitizers see each one run.
    cert.getNetscapeOther(VeskX509Oid::kNsComment);
    cert.getNetscapeOther(VeskX509Oid::kNsBaseUrl);
    cert.getHashCode(VeskX509Oid::kMD5);
  }
  // These bounds keep the test from passing on a nearly empty folder or on one holding mostly
  // non-CA certificates.
  EXPECT_GT(count, 100);
  EXPECT_GT(authorities, count / 2);
}

}  // namespace
