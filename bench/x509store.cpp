// SPDX-License-Identifier: Apache-2.0
// The certificate store against OpenSSL on the same files. The limit: reading a
// category file of 10,000 certificates against a PEM_read_bio_X509 loop in this
// process (goal: at most its wall time). Extra rows against the command line, as a
// user would run it: the same file (`openssl crl2pkcs7 -nocrl -certfile`), and
// verifying a leaf against a list of 100,000 revoked serials (`openssl verify
// -crl_check`); the tool's start alone is measured too (on a file of one
// certificate) and those ratios are printed also against its work past start.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/recordingreporter.h"
#include "palisar/crypto/opensslptr.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "tests/support/testpki.h"

namespace {

// VESK_BENCH_CERTIFICATES makes the category file smaller, for profiling under valgrind.
const int kCertificates = std::getenv("VESK_BENCH_CERTIFICATES") ? std::atoi(std::getenv("VESK_BENCH_CERTIFICATES")) : 10000;
constexpr int kRevoked = 100000;

// The files, made once per process in a temporary application directory.
struct Fixture {
  vesktest::TempDir dir;
  std::unique_ptr<VeskUseSecurity> security;
  vesktest::Issued ca;
  vesktest::Issued leaf;
  std::string category, caFile, crlFile, leafFile, oneFile;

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
    oneFile = dir / "one.pem";
    vesktest::WritePemCerts(oneFile, {raw.front()});
  }
};

// Made on first use and kept until main ends, before OpenSSL's own clean-up at exit.
Fixture* g_fixture = nullptr;

Fixture& Files() {
  if (!g_fixture) g_fixture = new Fixture;
  return *g_fixture;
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

// The limit: OpenSSL's own reader over the same file, every certificate kept.
void BM_LoadCategory_PemReadLoop(benchmark::State& state) {
  Fixture& f = Files();
  for (auto _ : state) {
    palisar::crypto::BioPtr bio(::BIO_new_file(f.category.c_str(), "r"));
    palisar::crypto::X509StackPtr stack(sk_X509_new_null());
    while (X509* cert = bio ? ::PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr) {
      sk_X509_push(stack.get(), cert);  // the stack owns it
    }
    ::ERR_clear_error();
    if (sk_X509_num(stack.get()) != kCertificates) {
      state.SkipWithError("the loop did not read every certificate");
      return;
    }
  }
}

std::string Crl2pkcs7(const std::string& file, const std::string& out) {
  return "openssl crl2pkcs7 -nocrl -certfile '" + file + "' -outform DER -out '" + out + "'";
}

void BM_LoadCategory_OpensslCrl2pkcs7(benchmark::State& state) {
  Fixture& f = Files();
  // Once, to be sure the tool read every certificate of the same file.
  const std::string check = f.dir / "check.p7";
  palisar::crypto::BioPtr bio;
  palisar::crypto::Pkcs7Ptr p7;
  if (std::system(Crl2pkcs7(f.category, check).c_str()) == 0) bio.reset(::BIO_new_file(check.c_str(), "rb"));
  if (bio) p7.reset(::d2i_PKCS7_bio(bio.get(), nullptr));
  if (!p7 || !PKCS7_type_is_signed(p7.get()) || sk_X509_num(p7->d.sign->cert) != kCertificates) {
    state.SkipWithError("the tool did not read every certificate");
    return;
  }
  Run(state, Crl2pkcs7(f.category, "/dev/null"));
}

// The tool's start and end alone, for the ratio past start.
void BM_OpensslCrl2pkcs7_OneCertificate(benchmark::State& state) {
  Run(state, Crl2pkcs7(Files().oneFile, "/dev/null"));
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
BENCHMARK(BM_LoadCategory_PemReadLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LoadCategory_OpensslCrl2pkcs7)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_OpensslCrl2pkcs7_OneCertificate)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_VerifyWithCrl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_VerifyWithCrl_OpensslVerify)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

namespace {

// Prints as usual and keeps each run's real time per iteration for the ratios.
// withGoal false: an extra row, for comparison only.
void PrintRatio(const char* what, double ours, double peer, double peerStart, const char* peerName = "openssl",
                bool withGoal = true) {
  if (ours <= 0 || peer <= 0) return;
  std::printf("%s: ours / %s = %.2f", what, peerName, ours / peer);
  if (withGoal) std::printf("  (goal: at most 1.00, %s)", ours <= peer ? "met" : "NOT met");
  if (peerStart > 0 && peer > peerStart) {
    std::printf("; past the tool's start (%.0f ms): %.2f", peerStart, ours / (peer - peerStart));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  veskbench::RecordingReporter reporter;
  veskbench::RunAndRecord(&argc, argv, reporter);
  const double start = reporter.Time("BM_OpensslCrl2pkcs7_OneCertificate");
  const std::string load = "load " + std::to_string(kCertificates) + " certificates";
  PrintRatio(load.c_str(), reporter.Time("BM_LoadCategory"), reporter.Time("BM_LoadCategory_PemReadLoop"), 0,
             "in-process PEM_read_bio_X509 loop");
  PrintRatio(load.c_str(), reporter.Time("BM_LoadCategory"), reporter.Time("BM_LoadCategory_OpensslCrl2pkcs7"), start,
             "openssl command", false);
  PrintRatio("verify with a 100,000-entry list", reporter.Time("BM_VerifyWithCrl"),
             reporter.Time("BM_VerifyWithCrl_OpensslVerify"), 0);
  delete g_fixture;  // removes the files
  return 0;
}
