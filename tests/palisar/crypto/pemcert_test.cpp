// The PEM certificate reader gives what PEM_read_bio_X509_AUX gives, and its keys work anywhere.
#include "palisar/crypto/pemcert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors.h"
#include "tests/support/testpki.h"

using namespace palisar::crypto;

namespace {

std::string Pem(X509* cert, bool trusted = false) {
  BioPtr bio(::BIO_new(::BIO_s_mem()));
  if (trusted) {
    ::PEM_write_bio_X509_AUX(bio.get(), cert);
  } else {
    ::PEM_write_bio_X509(bio.get(), cert);
  }
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::vector<unsigned char> Der(X509* cert) {
  unsigned char* out = nullptr;
  int size = ::i2d_X509(cert, &out);
  std::vector<unsigned char> der(out, out + (size > 0 ? size : 0));
  ::OPENSSL_free(out);
  return der;
}

std::string PemOfDer(const std::vector<unsigned char>& der) {
  BioPtr bio(::BIO_new(::BIO_s_mem()));
  ::PEM_write_bio(bio.get(), "CERTIFICATE", "", der.data(), static_cast<long>(der.size()));
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

// What one reader made of the whole input: each certificate with its trust settings
// (or empty for a failed read), whether its key was decoded, and the final queue.
struct Outcome {
  std::vector<std::vector<unsigned char>> certs;
  std::vector<bool> keys;
  std::vector<unsigned long> errors;
};

template <typename Reader>
Outcome ReadAll(const std::string& text, Reader read) {
  Outcome outcome;
  BioPtr bio(::BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  ClearErrors();
  for (int i = 0; i < 10; ++i) {
    X509Ptr cert(read(bio.get()));
    if (!cert) break;
    unsigned char* out = nullptr;
    int size = ::i2d_X509_AUX(cert.get(), &out);
    outcome.certs.emplace_back(out, out + (size > 0 ? size : 0));
    ::OPENSSL_free(out);
    outcome.keys.push_back(::X509_get0_pubkey(cert.get()) != nullptr);
  }
  for (const QueuedError& e : DrainErrors()) outcome.errors.push_back(e.Code);
  return outcome;
}

TEST(PemCertificateReader, ReadsAndFailsAsTheOrdinaryReader) {
  vesktest::Issued ca = vesktest::MakeCert(vesktest::CaSpec("Reader CA"));
  vesktest::CertSpec rsa = vesktest::LeafSpec("rsa.example.org");
  rsa.rsaBits = 2048;
  vesktest::Issued rsaLeaf = vesktest::MakeCert(rsa, &ca);
  vesktest::Issued ecLeaf = vesktest::MakeCert(vesktest::LeafSpec("ec.example.org"), &ca);
  vesktest::CertPtr trusted(::X509_dup(ecLeaf.get()));
  ::X509_add1_trust_object(trusted.get(), ::OBJ_nid2obj(NID_server_auth));

  // The key's algorithm made unknown (id-ecPublicKey's last arc changed).
  std::vector<unsigned char> unknownKey = Der(ecLeaf.get());
  const unsigned char kEcKey[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01};
  for (std::size_t i = 0; i + sizeof kEcKey <= unknownKey.size(); ++i) {
    if (std::equal(kEcKey, kEcKey + sizeof kEcKey, unknownKey.begin() + static_cast<long>(i))) {
      unknownKey[i + sizeof kEcKey - 1] = 0x7F;
      break;
    }
  }
  std::vector<unsigned char> truncated = Der(ecLeaf.get());
  truncated.resize(truncated.size() / 2);
  std::string badBase64 = Pem(ecLeaf.get());
  badBase64[40] = '*';

  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"several, text between", "intro\n" + Pem(ecLeaf.get()) + "note\n" + Pem(rsaLeaf.get()) + Pem(ca.get())},
      {"trust settings", Pem(trusted.get(), true) + Pem(ecLeaf.get())},
      {"unknown key type", PemOfDer(unknownKey) + Pem(ca.get())},
      {"damaged DER", Pem(ca.get()) + PemOfDer(truncated) + Pem(ecLeaf.get())},
      {"damaged base64", Pem(ca.get()) + badBase64},
      {"nothing", "no certificate here\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome ordinary = ReadAll(c.text, [](BIO* bio) { return ::PEM_read_bio_X509_AUX(bio, nullptr, nullptr, nullptr); });
    Outcome ours = ReadAll(c.text, ReadPemCertificate);
    EXPECT_EQ(ours.certs, ordinary.certs);
    EXPECT_EQ(ours.keys, ordinary.keys);
    EXPECT_EQ(ours.errors, ordinary.errors);
    EXPECT_FALSE(ours.errors.empty());  // every input ends with a reason
  }
}

// The keys come from a context of their own; signatures, key matches and trust
// checks made in the default context must still accept them.
TEST(PemCertificateReader, KeysWorkWithTheDefaultContext) {
  for (int bits : {0, 2048}) {
    SCOPED_TRACE(bits);
    vesktest::CertSpec caSpec = vesktest::CaSpec("Key CA");
    caSpec.rsaBits = bits;
    vesktest::Issued ca = vesktest::MakeCert(caSpec);
    vesktest::Issued leaf = vesktest::MakeCert(vesktest::LeafSpec("key.example.org"), &ca);
    std::string text = Pem(ca.get()) + Pem(leaf.get());
    BioPtr bio(::BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    X509Ptr readCa(ReadPemCertificate(bio.get()));
    X509Ptr readLeaf(ReadPemCertificate(bio.get()));
    ASSERT_TRUE(readCa && readLeaf);
    EXPECT_EQ(::X509_verify(readLeaf.get(), ::X509_get0_pubkey(readCa.get())), 1);
    EXPECT_EQ(::X509_verify(readCa.get(), ::X509_get0_pubkey(readCa.get())), 1);
    EXPECT_EQ(::X509_check_private_key(readCa.get(), ca.key.get()), 1);
    EXPECT_EQ(::EVP_PKEY_eq(::X509_get0_pubkey(readLeaf.get()), ::X509_get0_pubkey(leaf.get())), 1);

    X509StorePtr store(::X509_STORE_new());
    ::X509_STORE_add_cert(store.get(), readCa.get());
    X509StoreCtxPtr ctx(::X509_STORE_CTX_new());
    ASSERT_EQ(::X509_STORE_CTX_init(ctx.get(), store.get(), readLeaf.get(), nullptr), 1);
    EXPECT_EQ(::X509_verify_cert(ctx.get()), 1) << ::X509_STORE_CTX_get_error(ctx.get());
    ClearErrors();
  }
}

}  // namespace
