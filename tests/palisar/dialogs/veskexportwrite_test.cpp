// SPDX-License-Identifier: Apache-2.0
// Exported certificate files: each format read back with the OpenSSL API and the openssl tool, and failed writes.
#include "palisar/dialogs/veskexportwrite_p.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "tests/palisar/dialogs/exportfixture.h"
#include "tests/support/runcommand.h"

namespace {

namespace crypto = palisar::crypto;
namespace detail = palisar::detail;
using vesktest::Names;
using vesktest::RunCommand;
using vesktest::ShellQuote;

// Returns the certificate's SHA-1 fingerprint (20 bytes, trimmed from the EVP_MAX_MD_SIZE buffer
// by the length X509_digest reports); the PKCS#12 test expects it as the localKeyID that pairs a
// key with its certificate.
std::vector<unsigned char> Digest(X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EXPECT_EQ(::X509_digest(cert, ::EVP_sha1(), md, &length), 1);
  return {md, md + length};
}

// The localKeyID of a bag; absent: nullopt-like flag.
bool LocalKeyId(const PKCS12_SAFEBAG* bag, std::vector<unsigned char>& id) {
  // Returns false and leaves id untouched when the bag has no localKeyID attribute; a present but
  // empty attribute returns true with an empty id, which is how the key-less PKCS#12 case is told
  // apart.
  const ASN1_TYPE* attr = ::PKCS12_SAFEBAG_get0_attr(bag, NID_localKeyID);
  if (!attr) return false;
  // The type is only an EXPECT, so the union member below is read as an octet string even if this
  // check fails.
  EXPECT_EQ(::ASN1_TYPE_get(attr), V_ASN1_OCTET_STRING);
  const ASN1_OCTET_STRING* value = attr->value.octet_string;
  id.assign(::ASN1_STRING_get0_data(value), ::ASN1_STRING_get0_data(value) + ::ASN1_STRING_length(value));
  return true;
}

// Only the OID of the algorithm is read, and its parameters are ignored; an OID OpenSSL doesn't
// know yields NID_undef.
int AlgorithmNid(const X509_ALGOR* algorithm) {
  const ASN1_OBJECT* object = nullptr;
  ::X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
  return ::OBJ_obj2nid(object);
}

// Every certificate in PEM text (the openssl tool's output), in order.
std::vector<std::string> PemNames(const std::string& text) {
  // A read-only memory BIO over the string, so the text must outlive the BIO, which it does within
  // this function.
  crypto::BioPtr bio(::BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  // The loop ends at the first failed read, normally the end of the text; that failure leaves an
  // error queued, which is cleared so later error checks in the test start empty.
  crypto::X509StackPtr certs(sk_X509_new_null());
  while (X509* cert = ::PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) sk_X509_push(certs.get(), cert);
  ::ERR_clear_error();
  return vesktest::Names(certs.get());
}

// Joins the export fixture, which supplies the user, intermediate and root certificates and the
// file helpers, with a gtest fixture so each TEST_F gets fresh instances of both.
class ExportWrite : public vesktest::ExportFixture, public ::testing::Test {
 protected:
  // The rest of the user's path: intermediate, then root.
  crypto::X509StackRefPtr Path() {
    // Intermediate before root matches the order the PKCS#7 and PKCS#12 rows expect Names to
    // report.
    crypto::X509StackRefPtr path(sk_X509_new_null());
    sk_X509_push(path.get(), m_intermediate.get());
    sk_X509_push(path.get(), m_root.get());
    return path;
  }
};

// Extension matching is exact and case-sensitive: "PFX" and "" fall to Unknown, and so do pem, crt
// and spc, which this writer has no format for.
TEST_F(ExportWrite, ExtensionNamesTheContent) {
  const struct {
    const char* extension;
    detail::ExportKind kind;
  } rows[] = {
      {"cer", detail::ExportKind::Base64}, {"p7b", detail::ExportKind::Pkcs7},   {"pfx", detail::ExportKind::Pkcs12},
      {"p12", detail::ExportKind::Pkcs12}, {"pem", detail::ExportKind::Unknown}, {"crt", detail::ExportKind::Unknown},
      {"spc", detail::ExportKind::Unknown}, {"PFX", detail::ExportKind::Unknown}, {"", detail::ExportKind::Unknown},
  };
  // Streaming the extension names the failing row in the message.
  for (const auto& row : rows) EXPECT_EQ(detail::ExportKindOf(row.extension), row.kind) << row.extension;
}

TEST_F(ExportWrite, Base64IsOneTrustedCertificateBlockWithItsTrustSettings) {
  // One certificate as stored, and one carrying trust settings that must survive.
  crypto::X509Ptr trusted(::X509_dup(m_user.get()));
  // Adding a trusted use to a duplicate gives it auxiliary trust data, so X509_trusted turns
  // nonzero for it while m_user stays plain.
  ASSERT_EQ(::X509_add1_trust_object(trusted.get(), ::OBJ_nid2obj(NID_client_auth)), 1);
  for (X509* cert : {m_user.get(), trusted.get()}) {
    const bool withTrust = cert == trusted.get();
    SCOPED_TRACE(withTrust ? "with trust settings" : "plain");
    // Both iterations write the same name, so the second write replaces the first file.
    const std::string path = File("user.cer");
    detail::ExportContent content;
    content.cert = cert;
    ASSERT_EQ(detail::WriteExportFile(path, detail::ExportKind::Base64, content), 0u);
    // A certificate without a key is written readable by everyone, unlike the 0600 PKCS#12 file.
    EXPECT_EQ(FileMode(path), 0644u);

    const std::string text = Contents(path);
    // rfind at position 0 is a prefix test; the trusted form is expected even for the plain
    // certificate, only the trust settings inside differ.
    EXPECT_EQ(text.rfind("-----BEGIN TRUSTED CERTIFICATE-----\n", 0), 0u) << text;
    // Searching from offset 1 skips the opening header, so any later BEGIN would mean a second
    // block.
    EXPECT_EQ(text.find("-----BEGIN", 1), std::string::npos) << "one block";
    crypto::BioPtr bio(::BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    // The _AUX reader is needed to read the trusted-certificate block along with its trust
    // settings.
    crypto::X509Ptr read(::PEM_read_bio_X509_AUX(bio.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(read);
    // X509_cmp compares the certificates themselves, not the auxiliary trust data, so both
    // iterations must equal the plain m_user.
    EXPECT_EQ(::X509_cmp(read.get(), m_user.get()), 0);
    EXPECT_EQ(::X509_trusted(read.get()) != 0, withTrust) << "trust settings only where the certificate had them";

    // The external tool must accept the same file; the subject line carries the user's common
    // name.
    const auto tool = RunCommand("openssl x509 -in " + ShellQuote(path) + " -noout -subject");
    EXPECT_EQ(tool.status, 0) << tool.output;
    EXPECT_NE(tool.output.find("Export User"), std::string::npos) << tool.output;
  }
}

TEST_F(ExportWrite, Pkcs7IsACertificatesOnlySignedDataPackage) {
  // The chain is built once and outlives the rows that borrow it; a null path means the
  // certificate alone.
  crypto::X509StackRefPtr chain = Path();
  const struct {
    const char* what;
    STACK_OF(X509)* path;
    std::vector<std::string> names;
  } rows[] = {
      {"certificate alone", nullptr, {"Export User"}},
      {"with its path", chain.get(), {"Export User", "Export Intermediate", "Export Root"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = File("user.p7b");
    detail::ExportContent content;
    content.cert = m_user.get();
    content.path = row.path;
    ASSERT_EQ(detail::WriteExportFile(path, detail::ExportKind::Pkcs7, content), 0u);
    EXPECT_EQ(FileMode(path), 0644u);

    crypto::Pkcs7Ptr p7 = ReadPkcs7(path);
    ASSERT_TRUE(p7);
    ASSERT_TRUE(PKCS7_type_is_signed(p7.get()));
    const PKCS7_SIGNED* sign = p7->d.sign;
    // A certificates-only package: SignedData version 1, no digest algorithms and no signers.
    EXPECT_EQ(::ASN1_INTEGER_get(sign->version), 1);
    EXPECT_EQ(sk_X509_ALGOR_num(sign->md_algs), 0);
    EXPECT_EQ(sk_PKCS7_SIGNER_INFO_num(sign->signer_info), 0);
    EXPECT_TRUE(PKCS7_type_is_data(sign->contents));
    // A null data pointer means the inner content type is named but its content is absent.
    EXPECT_EQ(sign->contents->d.data, nullptr) << "inner content type data, without content";
    // The CRL set must be encoded even though it holds no entries, so an absent field (null) fails
    // here.
    ASSERT_NE(sign->crl, nullptr) << "the revocation-list set is present";
    EXPECT_EQ(sk_X509_CRL_num(sign->crl), 0);
    EXPECT_EQ(Names(sign->cert), row.names);

    const auto tool = RunCommand("openssl pkcs7 -inform DER -in " + ShellQuote(path) + " -print_certs", false);
    EXPECT_EQ(tool.status, 0) << tool.output;
    EXPECT_EQ(PemNames(tool.output), row.names);
  }
}

TEST_F(ExportWrite, Pkcs12HoldsKeyAndPathAsAsked) {
  crypto::X509StackRefPtr chain = Path();
  const char* password = "export pw";
  const struct {
    const char* what;
    bool withKey;
    STACK_OF(X509)* path;
    std::vector<std::string> names;
  } rows[] = {
      {"certificate alone", false, nullptr, {"Export User"}},
      {"certificate and path", false, chain.get(), {"Export User", "Export Intermediate", "Export Root"}},
      {"key and certificate", true, nullptr, {"Export User"}},
      {"key, certificate and path", true, chain.get(), {"Export User", "Export Intermediate", "Export Root"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = File("user.pfx");
    detail::ExportContent content;
    content.cert = m_user.get();
    content.key = row.withKey ? m_user.key.get() : nullptr;
    content.path = row.path;
    content.password = password;
    ASSERT_EQ(detail::WriteExportFile(path, detail::ExportKind::Pkcs12, content), 0u);
    // The mode is checked on every row, also those without a key.
    EXPECT_EQ(FileMode(path), 0600u) << "readable by its owner only";

    crypto::Pkcs12Ptr p12 = ReadPkcs12(path);
    ASSERT_TRUE(p12);
    const std::string der = Contents(path);
    // Offset 4 assumes the outer SEQUENCE uses a two-byte long-form length (30 82 hi lo), so the
    // next three bytes are the INTEGER tag, length 1 and value 3.
    EXPECT_EQ(der.substr(4, 3), std::string("\x02\x01\x03", 3)) << "version 3";
    const ASN1_OCTET_STRING* mac = nullptr;
    const X509_ALGOR* macAlgorithm = nullptr;
    const ASN1_OCTET_STRING* salt = nullptr;
    const ASN1_INTEGER* iterations = nullptr;
    ::PKCS12_get0_mac(&mac, &macAlgorithm, &salt, &iterations, p12.get());
    ASSERT_TRUE(mac && macAlgorithm && salt && iterations);
    EXPECT_EQ(AlgorithmNid(macAlgorithm), NID_sha1);
    // The MAC must use SHA-1 with 2048 iterations.
    EXPECT_EQ(::ASN1_INTEGER_get(iterations), 2048);
    // Length -1 makes OpenSSL take the password as a NUL-terminated string; a different password
    // must fail the MAC, and the error it queues is cleared next.
    EXPECT_EQ(::PKCS12_verify_mac(p12.get(), password, -1), 1);
    EXPECT_EQ(::PKCS12_verify_mac(p12.get(), "other", -1), 0);
    ::ERR_clear_error();

    crypto::Pkcs7StackPtr safes(::PKCS12_unpack_authsafes(p12.get()));
    ASSERT_TRUE(safes);
    // With a key the file holds two safes (key, then certificates); without one, only the
    // certificate safe.
    ASSERT_EQ(sk_PKCS7_num(safes.get()), row.withKey ? 2 : 1);
    // The fingerprint expected in the key bag's and the first certificate bag's localKeyID.
    const std::vector<unsigned char> digest = Digest(m_user.get());
    if (row.withKey) {
      // First: the key, alone in a plain data content, shrouded with 3DES.
      PKCS7* first = sk_PKCS7_value(safes.get(), 0);
      ASSERT_TRUE(PKCS7_type_is_data(first));
      crypto::SafeBagStackPtr keyBags(::PKCS12_unpack_p7data(first));
      ASSERT_EQ(sk_PKCS12_SAFEBAG_num(keyBags.get()), 1);
      const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(keyBags.get(), 0);
      ASSERT_EQ(::PKCS12_SAFEBAG_get_nid(bag), NID_pkcs8ShroudedKeyBag);
      const X509_ALGOR* pbe = nullptr;
      ::X509_SIG_get0(::PKCS12_SAFEBAG_get0_pkcs8(bag), &pbe, nullptr);
      EXPECT_EQ(AlgorithmNid(pbe), NID_pbe_WithSHA1And3_Key_TripleDES_CBC);
      std::vector<unsigned char> id;
      ASSERT_TRUE(LocalKeyId(bag, id));
      EXPECT_EQ(id, digest);
    }
    // Last: the certificates, encrypted with 40-bit RC2.
    PKCS7* last = sk_PKCS7_value(safes.get(), sk_PKCS7_num(safes.get()) - 1);
    ASSERT_TRUE(PKCS7_type_is_encrypted(last));
    EXPECT_EQ(AlgorithmNid(last->d.encrypted->enc_data->algorithm), NID_pbe_WithSHA1And40BitRC2_CBC);
    // Unlike the shrouded key, the certificate safe can only be unpacked with the password.
    crypto::SafeBagStackPtr certBags(::PKCS12_unpack_p7encdata(last, password, -1));
    ASSERT_TRUE(certBags);
    crypto::X509StackPtr certs(sk_X509_new_null());
    for (int i = 0; i < sk_PKCS12_SAFEBAG_num(certBags.get()); ++i) {
      const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(certBags.get(), i);
      ASSERT_EQ(::PKCS12_SAFEBAG_get_nid(bag), NID_certBag);
      // get1 returns a new reference, which the certs stack then owns and frees.
      sk_X509_push(certs.get(), ::PKCS12_SAFEBAG_get1_cert(bag));
      std::vector<unsigned char> id;
      if (i == 0) {
        ASSERT_TRUE(LocalKeyId(bag, id)) << "the exported certificate's bag carries an id";
        // Without a key the first bag still carries the attribute, but with an empty value rather
        // than the fingerprint.
        EXPECT_EQ(id, row.withKey ? digest : std::vector<unsigned char>{}) << "empty without the key";
      } else {
        // Only the exported certificate has an id; intermediate and root bags must have none.
        EXPECT_FALSE(LocalKeyId(bag, id)) << "path certificates pair with no key";
      }
    }
    EXPECT_EQ(Names(certs.get()), row.names);

    // What a reader of such files gets.
    EVP_PKEY* rawKey = nullptr;
    X509* rawCert = nullptr;
    STACK_OF(X509)* rawOthers = nullptr;
    // The raw out-pointers are wrapped at once so they are freed on every path, including failed
    // assertions below.
    ASSERT_EQ(::PKCS12_parse(p12.get(), password, &rawKey, &rawCert, &rawOthers), 1);
    crypto::EvpPkeyPtr key(rawKey);
    crypto::X509Ptr cert(rawCert);
    crypto::X509StackPtr others(rawOthers);
    // PKCS12_parse leaves the key null when the file has no key bag.
    EXPECT_EQ(key != nullptr, row.withKey);
    if (key) {
      EXPECT_EQ(::EVP_PKEY_eq(key.get(), m_user.key.get()), 1);
    }

    // -legacy is needed because OpenSSL 3's default provider lacks RC2 and 3DES, and -nodes prints
    // the key unencrypted so it can be read back below without a password.
    const auto tool = RunCommand("openssl pkcs12 -info -legacy -nodes -passin " +
                                     ShellQuote(std::string("pass:") + password) + " -in " + ShellQuote(path),
                                 false);
    EXPECT_EQ(tool.status, 0) << tool.output;
    EXPECT_EQ(PemNames(tool.output), row.names);
    crypto::BioPtr bio(::BIO_new_mem_buf(tool.output.data(), static_cast<int>(tool.output.size())));
    // Finds a private-key block in the tool's text; when there is none the read fails and its
    // queued error is cleared.
    crypto::EvpPkeyPtr printed(::PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    ::ERR_clear_error();
    EXPECT_EQ(printed != nullptr, row.withKey);
    if (printed) {
      EXPECT_EQ(::EVP_PKEY_eq(printed.get(), m_user.key.get()), 1);
    }
    // The tool must refuse a wrong password with a nonzero exit status.
    EXPECT_NE(RunCommand("openssl pkcs12 -info -legacy -nodes -passin pass:wrong -in " + ShellQuote(path)).status, 0);
  }
}

TEST_F(ExportWrite, FailedWriteLeavesTheEarlierFileWhole) {
  const std::string path = File("earlier.pfx");
  // Earlier content that every failed write below must leave unchanged.
  vesktest::WriteText(path, "earlier content");
  detail::ExportContent content;
  content.cert = m_user.get();
  content.key = m_user.key.get();
  content.password = "pw";

  // A format no extension of the list writes: result 100, nothing touched.
  EXPECT_EQ(detail::WriteExportFile(path, detail::ExportKind::Unknown, content), detail::kUnknownExtension);
  EXPECT_EQ(Contents(path), "earlier content");

  // No name at all: a system error.
  const unsigned long unnamed = detail::WriteExportFile("", detail::ExportKind::Base64, content);
  EXPECT_EQ(crypto::ErrorLib(unnamed), crypto::kLibSystem);
  EXPECT_EQ(crypto::ErrorReason(unnamed), ENOENT);

  // The disk refuses the bytes (a file-size limit far below the file's size).
  struct ::rlimit saved {};
  // The limit is saved so it can be restored after the write.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which would end the test process; ignoring it makes the
  // write fail with an error instead.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct ::rlimit small = saved;
  // 64 bytes is far smaller than a PKCS#12 file with key and certificate.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Limit and signal are restored straight after the call, before any assertion could end the test
  // early and leave them in place.
  const unsigned long result = detail::WriteExportFile(path, detail::ExportKind::Pkcs12, content);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_NE(result, 0u);
  EXPECT_EQ(crypto::ErrorLib(result), crypto::kLibSystem) << std::hex << result;
  // The failed write must not have replaced or truncated the existing file.
  EXPECT_EQ(Contents(path), "earlier content");
  // No temporary file is left beside it.
  int files = 0;
  // File("") names the directory the fixture creates files in; counting one entry shows only
  // earlier.pfx is there.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(File(""))) ++files;
  EXPECT_EQ(files, 1);
  // Drops the errors the failed writes left queued.
  crypto::ClearErrors();
}

}  // namespace
