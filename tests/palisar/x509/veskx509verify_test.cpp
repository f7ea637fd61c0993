// SPDX-License-Identifier: Apache-2.0
// Verification verdicts of the certificate object on a table of chains, each
// compared with what the OpenSSL command line says about the very same files.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <string>

#include "palisar/x509/veskx509cert.h"
#include "tests/palisar/x509/x509fixture.h"

namespace {

using vesktest::CertSpec;
using vesktest::Issued;

// The distribution point added to leaves whose revocation list is checked.
constexpr char kDistPoint[] = "URI:http://example.org/pki/ca.crl";

// The files of one chain: stored roots and intermediates, the leaf, and optionally
// the leaf issuer's list.
struct Chain {
  std::vector<Issued> roots;
  // Written to the object's intermediate file as well as to the combined file the command line
  // reads.
  std::vector<Issued> intermediates;  // stored in the intermediate file
  // Lets a row build a chain whose intermediate exists only in memory, so no one can find the
  // leaf's issuer.
  std::vector<Issued> unstored;       // part of the chain, but nowhere on disk
  Issued leaf;
  // Set only by rows that make a list; the test writes nothing for the object when it is empty.
  vesktest::CrlPtr crl;
  const Issued* crlIssuer = nullptr;
};

// The default serial 0x10 is the one the crl_revoked row puts on the list.
CertSpec LeafWithCrl(std::vector<unsigned char> serial = {0x10}) {
  CertSpec profile = vesktest::LeafSpec("leaf.example.org");
  profile.serial = std::move(serial);
  profile.extensions.push_back({"crlDistributionPoints", kDistPoint});
  return profile;
}

Chain Direct(CertSpec leafSpec) {
  Chain c;
  c.roots.push_back(vesktest::MakeCert(vesktest::CaSpec("Root")));
  c.leaf = vesktest::MakeCert(leafSpec, &c.roots[0]);
  return c;
}

// The list is signed by the chain's single root. lastUpdate and nextUpdate are seconds from now,
// so (-60, 3600) is current and (-7200, -3600) has expired.
Chain WithCrl(long lastUpdate, long nextUpdate, std::vector<std::vector<unsigned char>> revoked = {}) {
  Chain c = Direct(LeafWithCrl());
  c.crl = vesktest::MakeCrl(c.roots[0], lastUpdate, nextUpdate, revoked);
  c.crlIssuer = &c.roots[0];
  return c;
}

Chain ThroughIntermediate(CertSpec rootSpec, CertSpec interSpec, bool storeIntermediate) {
  Chain c;
  c.roots.push_back(vesktest::MakeCert(rootSpec));
  Issued inter = vesktest::MakeCert(interSpec, &c.roots[0]);
  // The leaf is issued while inter is still in place; only afterwards is inter moved into one of
  // the two lists.
  c.leaf = vesktest::MakeCert(vesktest::LeafSpec("leaf.example.org"), &inter);
  (storeIntermediate ? c.intermediates : c.unstored).push_back(std::move(inter));
  return c;
}

struct Row {
  const char* name;
  std::function<Chain()> make;
  bool checkCrl;
  bool ignoreExpired;
  // The object's status and the command line's error number for the same chain. They differ only
  // where a row's comment says so.
  int status;   // ours
  int openssl;  // what `openssl verify` reports for the same files
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Runs `openssl verify` and answers the first error number it reports, 0 for OK.
int OpensslVerify(const std::string& caFile, const std::string& crlFile, const std::string& leaf) {
  std::string command = "openssl verify -CAfile '" + caFile + "'";
  if (!crlFile.empty()) command += " -crl_check -CRLfile '" + crlFile + "'";
  command += " '" + leaf + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  ::pclose(pipe);
  std::smatch match;
  // The first "error N at" line wins, so a chain with several faults reports its first error.
  if (std::regex_search(output, match, std::regex("error (\\d+) at"))) return std::stoi(match[1]);
  // With no error line, ": OK" means success; any other output fails the test and answers -1.
  if (output.find(": OK") != std::string::npos) return 0;
  ADD_FAILURE() << "unexpected openssl output: " << output;
  return -1;
}

class ChainTable : public vesktest::AppDirFixture, public ::testing::TestWithParam<Row> {};

TEST_P(ChainTable, StatusMatchesOpensslVerify) {
  const Row& row = GetParam();
  Chain chain = row.make();
  std::vector<X509*> roots, intermediates, all;
  for (auto& r : chain.roots) roots.push_back(r.get());
  for (auto& i : chain.intermediates) intermediates.push_back(i.get());
  all = roots;
  all.insert(all.end(), intermediates.begin(), intermediates.end());
  // The object reads roots from the trusted file and intermediates from their own file; the
  // command line gets roots and intermediates together in ca.pem.
  vesktest::WritePemCerts(Trusted(), roots);
  if (!intermediates.empty()) vesktest::WritePemCerts(Intermediates(), intermediates);
  std::string caFile = m_dir / "ca.pem", leafFile = m_dir / "leaf.pem", crlFile;
  vesktest::WritePemCerts(caFile, all);
  vesktest::WritePemCerts(leafFile, {chain.leaf.get()});
  if (chain.crl) {
    // The object looks for the list as DER under a directory named by the leaf issuer's old-style
    // name hash. The command line reads the same list from a PEM file.
    vesktest::WriteDerCrls(Crls() + "/" + vesktest::IssuerHashOld(chain.leaf.get()) + "/ca.crl", {chain.crl.get()});
    crlFile = m_dir / "crl.pem";
    vesktest::WritePemCrls(crlFile, {chain.crl.get()});
  } else if (row.checkCrl) {
    // The command line needs a list file to check against: an unrelated one.
    Issued stranger = vesktest::MakeCert(vesktest::CaSpec("Stranger"));
    crlFile = m_dir / "crl.pem";
    // This list comes from an authority outside the chain, so the object finds no list for the
    // leaf and the command line has a file to load.
    vesktest::WritePemCrls(crlFile, {vesktest::MakeCrl(stranger, -60, 3600).get()});
  }

  // No authority stack is passed, so the object sees only the files written above. That is why the
  // unstored intermediate row ends at 20.
  VeskX509Certificate cert(nullptr, chain.leaf.get(), &m_security, nullptr, true, row.checkCrl, row.ignoreExpired);
  EXPECT_EQ(cert.status, row.status);
  EXPECT_EQ(OpensslVerify(caFile, row.checkCrl ? crlFile : "", leafFile), row.openssl);
  if (row.status == 0) {
    ASSERT_NE(cert.getCertPathChain(), nullptr);
    // The path holds the leaf, each stored intermediate and one root. That is 2 for a direct chain
    // and 3 through one intermediate, since all minus roots is the intermediate count.
    EXPECT_EQ(cert.getCertPathChain()->getNumCertificates(), 1 + static_cast<int>(all.size()) -
                                                                 static_cast<int>(chain.roots.size()) + 1);
  }
}

CertSpec Expired() {
  CertSpec s = vesktest::LeafSpec("leaf.example.org");
  // Both dates lie in the past, one and two hours ago.
  s.notBefore = -7200;
  s.notAfter = -3600;
  return s;
}

CertSpec NotYetValid() {
  CertSpec s = vesktest::LeafSpec("leaf.example.org");
  // Both dates lie ahead, in one and two hours.
  s.notBefore = 3600;
  s.notAfter = 7200;
  return s;
}

CertSpec CaWithoutCertSign() {
  CertSpec s = vesktest::CaSpec("Inter");
  // Replaces the profile's second extension with a critical keyUsage that allows signing and list
  // signing but not certificate signing.
  s.extensions[1] = {"keyUsage", "critical,digitalSignature,cRLSign"};
  return s;
}

const Row kRows[] = {
    {"valid", [] { return Direct(vesktest::LeafSpec("leaf.example.org")); }, false, false, 0, 0},
    {"valid_through_intermediate",
     [] { return ThroughIntermediate(vesktest::CaSpec("Root"), vesktest::CaSpec("Inter"), true); }, false, false, 0,
     0},
    {"expired", [] { return Direct(Expired()); }, false, false, 10, 10},
    {"not_yet_valid", [] { return Direct(NotYetValid()); }, false, false, 9, 9},
    {"unknown_issuer",
     [] {
       Chain c = Direct(vesktest::LeafSpec("leaf.example.org"));
       Issued other = vesktest::MakeCert(vesktest::CaSpec("Other"));
       c.leaf = vesktest::MakeCert(vesktest::LeafSpec("leaf.example.org"), &other);
       return c;
     },
     false, false, 20, 20},
    {"issuer_only_among_unstored_intermediates",
     [] { return ThroughIntermediate(vesktest::CaSpec("Root"), vesktest::CaSpec("Inter"), false); }, false, false,
     20, 20},
    {"path_length_exceeded",
     [] { return ThroughIntermediate(vesktest::CaSpec("Root", 0), vesktest::CaSpec("Inter"), true); }, false, false,
     25, 25},
    // The command line numbers "invalid CA" 79; the library keeps the older 24.
    {"ca_without_keyCertSign",
     [] { return ThroughIntermediate(vesktest::CaSpec("Root"), CaWithoutCertSign(), true); }, false, false, 24, 79},
    {"crl_valid", [] { return WithCrl(-60, 3600); }, true, false, 0, 0},
    {"crl_revoked", [] { return WithCrl(-60, 3600, {{0x10}}); }, true, false, 23, 23},
    {"crl_missing", [] { return Direct(LeafWithCrl()); }, true, false, 3, 3},
    {"crl_expired", [] { return WithCrl(-7200, -3600); }, true, false, 12, 12},
    // Told to ignore an expired list, the object accepts what the command line refuses.
    {"crl_expired_ignored", [] { return WithCrl(-7200, -3600); }, true, true, 0, 12},
    {"crl_not_yet_valid", [] { return WithCrl(3600, 7200); }, true, true, 11, 11},
};

// Each row's name becomes its test name, so a failure shows which chain broke.
INSTANTIATE_TEST_SUITE_P(Chains, ChainTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST_F(ChainTable, NoStoredAuthoritiesLeavesTheCertificateNotVerified) {
  Issued self = vesktest::MakeCert(vesktest::CaSpec("Alone"));
  // Nothing is written to the fixture's directories, so verification finds no authority and stays
  // at 52.
  VeskX509Certificate cert(nullptr, self.get(), &m_security, nullptr, true, false, false);
  EXPECT_EQ(cert.status, 52);
}

TEST_F(ChainTable, TheLastSetUpDecidesTheProcessWideIgnoreFlag) {
  // The flag is process-wide and set by every constructor, so it is reset first in case an earlier
  // test left it true.
  VeskX509Certificate::ignoreCRLExpired = false;
  Chain chain = WithCrl(-7200, -3600);
  vesktest::WritePemCerts(Trusted(), {chain.roots[0].get()});
  vesktest::WriteDerCrls(Crls() + "/" + vesktest::IssuerHashOld(chain.leaf.get()) + "/ca.crl", {chain.crl.get()});
  VeskX509Certificate lenient(nullptr, chain.leaf.get(), &m_security, nullptr, true, true, true);
  // Constructing the object sets the shared flag, and the next construction overrides it.
  EXPECT_TRUE(VeskX509Certificate::ignoreCRLExpired);
  VeskX509Certificate strict(nullptr, chain.leaf.get(), &m_security, nullptr, true, true, false);
  EXPECT_FALSE(VeskX509Certificate::ignoreCRLExpired);
  // Each object keeps the verdict it reached during its own construction, whatever the flag says
  // afterwards.
  EXPECT_EQ(lenient.status, 0);
  EXPECT_EQ(strict.status, 12);
}

TEST_F(ChainTable, CheckTimeIsNowWhateverTheLocalZone) {
  // A list that expires in half an hour must count as current even where local
  // time runs hours behind UTC.
  const char* saved = std::getenv("TZ");
  std::string savedTz = saved ? saved : "";
  ::setenv("TZ", "UTC+10", 1);
  ::tzset();
  // The list expires 1800 seconds from now, so it is current only if the check uses UTC.
  Chain chain = WithCrl(-60, 1800);
  vesktest::WritePemCerts(Trusted(), {chain.roots[0].get()});
  vesktest::WriteDerCrls(Crls() + "/" + vesktest::IssuerHashOld(chain.leaf.get()) + "/ca.crl", {chain.crl.get()});
  VeskX509Certificate cert(nullptr, chain.leaf.get(), &m_security, nullptr, true, true, false);
  // The zone is restored before any assertion, so a failure cannot leave other tests running in
  // the changed zone.
  if (saved) ::setenv("TZ", savedTz.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
  EXPECT_EQ(cert.status, 0);
}

}  // namespace
