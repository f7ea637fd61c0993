// SPDX-License-Identifier: Apache-2.0
// Where imported certificates go: the sorting rule and the duplicate check.
#include <gtest/gtest.h>

#include "palisar/crypto/opensslptr.h"
#include "palisar/dialogs/veskimportsort_p.h"
#include "tests/palisar/dialogs/importfixture.h"

namespace {

namespace crypto = palisar::crypto;
using palisar::detail::ImportTarget;

class ImportSort : public vesktest::ImportFixture, public ::testing::Test {};

// ChooseImportPlace decides from the certificate, whether it came from a PKCS#12, and its position
// in the file. Outside PKCS#12 the position plays no part in these rows: anything self-signed goes
// to TrustedCAs even without the authority flag, an issued authority goes to IntermediateCAs, and
// the rest goes to Other. In a PKCS#12, position 0 is Personal even for the self-signed root.
// Later positions follow the same rules, except that a certificate that is neither an authority
// nor self-signed is NotStored, with folder 0 and tab -1.
TEST_F(ImportSort, DestinationByAuthorityFlagSelfSignatureAndPosition) {
  vesktest::Issued selfSignedLeaf = vesktest::MakeCert(vesktest::LeafSpec("self.example"));
  vesktest::CertSpec notCa = vesktest::LeafSpec("not a CA");
  // A stated CA:FALSE is expected to be sorted exactly like a leaf without basicConstraints.
  notCa.extensions.push_back({"basicConstraints", "critical,CA:FALSE"});
  vesktest::Issued explicitLeaf = vesktest::MakeCert(notCa, &m_intermediate);
  const struct {
    const char* name;
    X509* cert;
    bool fromPkcs12;
    int position;
    ImportTarget target;
    int folder;
    int tab;
  } rows[] = {
      {"authority, self-signed", m_root.get(), false, 0, ImportTarget::TrustedCAs, 22093, 3},
      {"authority, issued", m_intermediate.get(), false, 1, ImportTarget::IntermediateCAs, 22092, 2},
      {"not an authority, self-signed", selfSignedLeaf.get(), false, 2, ImportTarget::TrustedCAs, 22093, 3},
      {"not an authority, issued", m_server.get(), false, 0, ImportTarget::Other, 22091, 1},
      {"CA:FALSE said outright", explicitLeaf.get(), false, 0, ImportTarget::Other, 22091, 1},
      {"PKCS#12, the key's certificate", m_user.get(), true, 0, ImportTarget::Personal, 22090, 0},
      {"PKCS#12, first even when an authority", m_root.get(), true, 0, ImportTarget::Personal, 22090, 0},
      {"PKCS#12, further authority", m_intermediate.get(), true, 1, ImportTarget::IntermediateCAs, 22092, 2},
      {"PKCS#12, further self-signed", selfSignedLeaf.get(), true, 2, ImportTarget::TrustedCAs, 22093, 3},
      {"PKCS#12, further other certificate", m_server.get(), true, 1, ImportTarget::NotStored, 0, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const palisar::detail::ImportPlace place =
        palisar::detail::ChooseImportPlace(row.cert, row.fromPkcs12, row.position);
    EXPECT_EQ(place.target, row.target);
    EXPECT_EQ(place.folderId, row.folder);
    EXPECT_EQ(place.tab, row.tab);
  }
}

// IsAlreadyStored matches on issuer name and serial alone; subject and the rest of the content
// play no part.
TEST_F(ImportSort, DuplicatesAreFoundByIssuerAndSerial) {
  crypto::X509StackPtr list(sk_X509_new_null());
  EXPECT_FALSE(palisar::detail::IsAlreadyStored(list.get(), m_root.get()));
  // X509_dup puts copies in the list, so finding m_root shows the match is not by pointer.
  sk_X509_push(list.get(), ::X509_dup(m_root.get()));
  sk_X509_push(list.get(), ::X509_dup(m_server.get()));
  // A copy is found; so is another certificate with the same issuer and serial.
  EXPECT_TRUE(palisar::detail::IsAlreadyStored(list.get(), m_root.get()));
  // Serial 3 from m_intermediate under another subject is found, so it must share issuer and
  // serial with m_server in the list.
  vesktest::Issued sameSerial = vesktest::MakeCert(Serial(vesktest::LeafSpec("other subject"), 3), &m_intermediate);
  EXPECT_TRUE(palisar::detail::IsAlreadyStored(list.get(), sameSerial.get()));
  // The same issuer with another serial, or another issuer with the same serial, is new.
  EXPECT_FALSE(palisar::detail::IsAlreadyStored(list.get(), m_user.get()));
  // Same serial 3 but issued by m_root, so the issuer differs and the certificate counts as new.
  vesktest::Issued otherIssuer = vesktest::MakeCert(Serial(vesktest::LeafSpec("server.example"), 3), &m_root);
  EXPECT_FALSE(palisar::detail::IsAlreadyStored(list.get(), otherIssuer.get()));
  // A null list holds nothing, so the answer is false rather than a failure.
  EXPECT_FALSE(palisar::detail::IsAlreadyStored(nullptr, m_root.get()));
}

}  // namespace
