// SPDX-License-Identifier: Apache-2.0
// The host-name check: certificate names against host texts, by the default rule and the legacy one.
#include "palisar/line/veskhostname_p.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/testpki.h"

namespace {

// A leaf with the common name cn and the alternative names san ("DNS:a,IP:b"),
// none when san is empty.
vesktest::Issued Cert(const std::string& cn, const std::string& san) {
  // The ordinary leaf profile carries an alternative-name extension. Removing it means an empty
  // san yields a certificate with no alternative names, which exercises the common-name-only
  // cases.
  vesktest::CertSpec profile = vesktest::LeafSpec(cn);
  for (auto it = profile.extensions.begin(); it != profile.extensions.end(); ++it) {
    if (it->first == "subjectAltName") {
      // The loop stops right after the erase, since the iterator is no longer valid.
      profile.extensions.erase(it);
      break;
    }
  }
  if (!san.empty()) profile.extensions.push_back({"subjectAltName", san});
  return vesktest::MakeCert(profile);
}

// The common name issued again with a suffix hidden behind a zero byte.
vesktest::Issued HiddenSuffix() {
  // The existing common name is deleted and freed, and the new one is added with its zero byte.
  // The certificate is then signed again with its own key because its subject changed.
  vesktest::Issued c = Cert("x", "");
  // Taking sizeof kName - 1 drops only the array's final terminator, so the entry keeps the inner
  // zero byte and the suffix after it.
  static const char kName[] = "host.example\0.elsewhere.example";
  X509_NAME* name = ::X509_get_subject_name(c.get());
  ::X509_NAME_ENTRY_free(::X509_NAME_delete_entry(name, ::X509_NAME_get_index_by_NID(name, NID_commonName, -1)));
  ::X509_NAME_add_entry_by_NID(name, NID_commonName, V_ASN1_UTF8STRING, reinterpret_cast<const unsigned char*>(kName),
                               sizeof kName - 1, -1, 0);
  ::X509_sign(c.get(), c.key.get(), ::EVP_sha256());
  return c;
}

// A name that matches only after a zero byte must not pass either rule.
TEST(HostNameCheck, CertificateNamesAgainstHostTextsByBothRules) {
  struct Row {
    const char* name;
    std::string cn, san;
    const char* host;
    bool byDefault, byLegacy;
  };
  // The default rule lets a wildcard stand only for the whole left-most label: "*.example.org"
  // matches "a.example.org" but not "a.b.example.org". An address is matched only against IP
  // entries. The legacy rule looks for the host text anywhere in the common name, so "host" is
  // found in "evil-host.example" and an empty host text is found in every name.
  const Row rows[] = {
      // both rules agree
      {"DNS name and common name", "host.example", "DNS:host.example", "host.example", true, true},
      {"letter case aside", "host.example", "DNS:host.example", "HOST.Example", true, true},
      {"common name only, no alternative names", "host.example", "", "host.example", true, true},
      {"another host", "host.example", "DNS:host.example", "other.example", false, false},
      {"a zero byte hides a suffix", "", "", "host.example", false, false},
      {"wildcard beyond the left-most label", "w", "DNS:*.example.org", "a.b.example.org", false, false},
      {"partial wildcard", "w", "DNS:f*.example.org", "foo.example.org", false, false},
      {"wildcard not in the left-most label", "w", "DNS:a.*.example.org", "a.b.example.org", false, false},
      // only the default rule accepts
      {"wildcard for one left-most label", "wildcard", "DNS:*.example.org", "a.example.org", true, false},
      {"DNS name only among several", "front", "DNS:front.example,DNS:host.example", "host.example", true, false},
      {"IPv4 alternative name", "localhost", "IP:127.0.0.1", "127.0.0.1", true, false},
      {"IPv6 alternative name", "localhost", "IP:::1", "::1", true, false},
      {"IPv6 alternative name, bracketed host", "localhost", "IP:::1", "[::1]", true, false},
      // only the legacy rule accepts: what let strangers in
      {"look-alike name for a short host", "evil-host.example", "DNS:evil-host.example", "host", false, true},
      {"look-alike of localhost", "evil-localhost.attacker.example", "DNS:evil-localhost.attacker.example",
       "localhost", false, true},
      {"short alias inside the common name", "SYSMAINFRAME01", "", "mainframe", false, true},
      {"common name beside a DNS name", "host.example", "DNS:other.example", "host.example", false, true},
      {"address only in the common name", "10.0.0.1", "", "10.0.0.1", false, true},
      {"address only as a DNS name", "x", "DNS:10.0.0.1", "10.0.0.1", false, false},
      {"empty host text", "host.example", "DNS:host.example", "", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An empty cn selects the certificate whose common name hides a suffix behind a zero byte.
    const vesktest::Issued cert = row.cn.empty() ? HiddenSuffix() : Cert(row.cn, row.san);
    EXPECT_EQ(palisar::detail::CertificateNamesHost(cert.get(), row.host, false), row.byDefault);
    EXPECT_EQ(palisar::detail::CertificateNamesHost(cert.get(), row.host, true), row.byLegacy);
  }
  // A null certificate is refused by both rules.
  EXPECT_FALSE(palisar::detail::CertificateNamesHost(nullptr, "host.example", false));
  EXPECT_FALSE(palisar::detail::CertificateNamesHost(nullptr, "host.example", true));
}

TEST(HostNameCheck, TheDescriptionNamesWhatWasCompared) {
  const vesktest::Issued cert = Cert("evil-host.example", "DNS:evil-host.example,DNS:*.evil.example,IP:::1,IP:10.1.2.3");
  // The description keeps the certificate's order of names and writes IPv6 addresses as eight full
  // groups, so ::1 appears as 0:0:0:0:0:0:0:1.
  EXPECT_EQ(palisar::detail::DescribeHostNameCheck(cert.get(), "host", false),
            "Host name: host; DNS names: evil-host.example, *.evil.example; IP addresses: 0:0:0:0:0:0:0:1, 10.1.2.3; "
            "Common name: evil-host.example (RFC 6125 rule: alternative names first, the common name only without "
            "DNS names)");
  const vesktest::Issued bare = HiddenSuffix();
  // An empty host text is shown as "none", and the zero byte inside the common name appears as
  // '?', so the hidden suffix is visible.
  EXPECT_EQ(palisar::detail::DescribeHostNameCheck(bare.get(), "", true),
            "Host name: none; DNS names: none; IP addresses: none; Common name: host.example?.elsewhere.example "
            "(legacy rule: the host text anywhere in the common name)");
}

}  // namespace
