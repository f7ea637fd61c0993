// SPDX-License-Identifier: Apache-2.0
// The PEM certificate readers give what PEM_read_bio_X509_AUX gives, and their keys work anywhere.
#include "palisar/crypto/pemcert_p.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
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
// whether the input was at its end after the last read.
struct Outcome {
  std::vector<std::vector<unsigned char>> certs;
  std::vector<bool> keys;
  std::vector<unsigned long> errors;
  bool atEnd = false;
};

void Add(Outcome& outcome, X509* cert) {
  unsigned char* out = nullptr;
  int size = ::i2d_X509_AUX(cert, &out);
  outcome.certs.emplace_back(out, out + (size > 0 ? size : 0));
  ::OPENSSL_free(out);
  outcome.keys.push_back(::X509_get0_pubkey(cert) != nullptr);
}

// The outcome of certs and the queue as the reads left it; the certificates are
// looked at afterwards, since asking for a key that was not decoded queues reasons.
Outcome Collect(const std::vector<X509Ptr>& certs, bool atEnd) {
  Outcome outcome;
  outcome.atEnd = atEnd;
  for (const QueuedError& e : DrainErrors()) outcome.errors.push_back(e.Code);
  for (const X509Ptr& cert : certs) Add(outcome, cert.get());
  ClearErrors();
  return outcome;
}

// One certificate a call until the reader fails.
template <typename Reader>
Outcome ReadEach(const std::string& text, Reader read) {
  BioPtr bio(::BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  ClearErrors();
  std::vector<X509Ptr> certs;
  for (int i = 0; i < 1000; ++i) {
    X509Ptr cert(read(bio.get()));
    if (!cert) break;
    certs.push_back(std::move(cert));
  }
  return Collect(certs, BIO_eof(bio.get()) != 0);
}

Outcome ReadList(const std::string& text) {
  BioPtr bio(::BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  ClearErrors();
  bool atEnd = false;
  std::vector<X509Ptr> certs = ReadPemCertificates(bio.get(), &atEnd);
  return Collect(certs, atEnd);
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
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
      // Long enough to be decoded by several threads.
      {"long list", Repeat(Pem(ecLeaf.get()) + Pem(rsaLeaf.get()), 40) + "trailer\n"},
      {"long list, damaged inside", Repeat(Pem(ecLeaf.get()), 50) + PemOfDer(truncated) + Repeat(Pem(ca.get()), 30)},
      {"long list, odd blocks inside",
       Repeat(Pem(ecLeaf.get()), 40) + PemOfDer(unknownKey) + Pem(trusted.get(), true) + Repeat(Pem(ca.get()), 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome ordinary = ReadEach(c.text, [](BIO* bio) { return ::PEM_read_bio_X509_AUX(bio, nullptr, nullptr, nullptr); });
    EXPECT_FALSE(ordinary.errors.empty());  // every input ends with a reason
    int variant = 0;
    for (const Outcome& ours : {ReadEach(c.text, ReadPemCertificate), ReadList(c.text)}) {
      SCOPED_TRACE(variant++ == 0 ? "one at a time" : "whole list");
      EXPECT_EQ(ours.certs, ordinary.certs);
      EXPECT_EQ(ours.keys, ordinary.keys);
      EXPECT_EQ(ours.errors, ordinary.errors);
      EXPECT_EQ(ours.atEnd, ordinary.atEnd);
    }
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
