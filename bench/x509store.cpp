// The certificate store against the OpenSSL command line on the same files:
// reading a category file of 10,000 certificates (peer: `openssl crl2pkcs7 -nocrl
// -certfile`), and verifying a leaf against a list of 100,000 revoked serials
// (peer: `openssl verify -crl_check`). Each peer runs as a process, as a user would.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "palisar/crypto/opensslptr.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "tests/support/testpki.h"

namespace {

constexpr int kCertificates = 10000;
constexpr int kRevoked = 100000;

// The files, made once per process in a temporary application directory.
struct Fixture {
  vesktest::TempDir dir;
  std::unique_ptr<VeskUseSecurity> security;
  vesktest::Issued ca;
  vesktest::Issued leaf;
  std::string category, caFile, crlFile, leafFile;

  Fixture() {
    ::setenv("VESK_APP_DIR", dir.Path().c_str(), 1);
    security = std::make_unique<VeskUseSecurity>(true, false);
    ca = vesktest::MakeCert(vesktest::CaSpec("Bench CA"));
    vesktest::CertSpec profile = vesktest::LeafSpec("leaf.example.org");
    profile.serial = {0x7F, 0xFF, 0xFF, 0xFF};
    profile.extensions.push_back({"crlDistributionPoints", "URI:http://example.org/pki/ca.crl"});
    leaf = vesktest::MakeCert(profile, &ca);

    // The category file: many leaves of one authority, like a busy personal list.
    std::vector<vesktest::Issued> certs;
    std::vector<X509*> raw;
    certs.reserve(kCertificates);
    for (int i = 0; i < kCertificates; ++i) {
      vesktest::CertSpec s = vesktest::LeafSpec("host" + std::to_string(i) + ".example.org");
      s.serial = {static_cast<unsigned char>(i >> 16), static_cast<unsigned char>(i >> 8),
                  static_cast<unsigned char>(i), 1};
      certs.push_back(vesktest::MakeCert(s, &ca));
      raw.push_back(certs.back().get());
    }
    category = dir / "security/certificates/personal/X509CertDB.mep";
    vesktest::WritePemCerts(category, raw);

    std::vector<std::vector<unsigned char>> revoked;
    revoked.reserve(kRevoked);
    for (int i = 0; i < kRevoked; ++i) {
      revoked.push_back({0x01, static_cast<unsigned char>(i >> 16), static_cast<unsigned char>(i >> 8),
                         static_cast<unsigned char>(i)});
    }
    vesktest::CrlPtr crl = vesktest::MakeCrl(ca, -60, 86400, revoked);
    vesktest::WriteDerCrls(dir / ("security/certificates/crls/" + vesktest::IssuerHashOld(leaf.get()) + "/ca.crl"),
                           {crl.get()});
    vesktest::WritePemCerts(dir / "security/certificates/trustedCAs/X509CertDB.mep", {ca.get()});
    caFile = dir / "ca.pem";
    crlFile = dir / "crl.pem";
    leafFile = dir / "leaf.pem";
    vesktest::WritePemCerts(caFile, {ca.get()});
    vesktest::WritePemCrls(crlFile, {crl.get()});
    vesktest::WritePemCerts(leafFile, {leaf.get()});
  }
};

Fixture& Files() {
  static Fixture* fixture = new Fixture;  // kept for the whole run
  return *fixture;
}

void Run(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      return;
    }
  }
}

void BM_LoadCategory(benchmark::State& state) {
  Fixture& f = Files();
  VeskX509Util util(nullptr, f.security.get());
  for (auto _ : state) {
    palisar::crypto::X509StackPtr stack(sk_X509_new_null());
    STACK_OF(X509)* raw = stack.get();
    if (util.LoadCertificatesStack(VeskX509Util::kPersonal, &raw, nullptr, nullptr) != 0 ||
        sk_X509_num(raw) != kCertificates) {
      state.SkipWithError("load failed");
      return;
    }
  }
}

void BM_LoadCategory_OpensslCrl2pkcs7(benchmark::State& state) {
  Run(state, "openssl crl2pkcs7 -nocrl -certfile '" + Files().category + "' -out /dev/null");
}

void BM_VerifyWithCrl(benchmark::State& state) {
  Fixture& f = Files();
  for (auto _ : state) {
    VeskX509Certificate cert(nullptr, f.leaf.get(), f.security.get(), nullptr, true, true, false);
    if (cert.status != 0) {
      state.SkipWithError("verification failed");
      return;
    }
  }
}

void BM_VerifyWithCrl_OpensslVerify(benchmark::State& state) {
  Fixture& f = Files();
  Run(state, "openssl verify -crl_check -CAfile '" + f.caFile + "' -CRLfile '" + f.crlFile + "' '" + f.leafFile +
                 "' >/dev/null");
}

}  // namespace

BENCHMARK(BM_LoadCategory)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LoadCategory_OpensslCrl2pkcs7)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_VerifyWithCrl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_VerifyWithCrl_OpensslVerify)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
