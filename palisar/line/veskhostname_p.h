// SPDX-License-Identifier: Apache-2.0
// Whether a server certificate names the host the line connected to, by the
// sound rule or by the older substring rule, and what was compared, for people.
#pragma once

#include <string>
#include <vector>

#include "palisar/crypto/openssl.h"

namespace palisar::detail {

// The names a certificate offers for the host check, as printable texts (bytes
// outside printable ASCII read '?').
struct CertificateNames {
  std::vector<std::string> dns;  // subject alternative names of type DNS
  std::vector<std::string> ip;   // subject alternative names of type IP address
  std::string commonName;        // the subject's (first) common name; empty when none
};
CertificateNames ReadCertificateNames(X509* cert);

// The host text without the brackets of a bracketed address ("[::1]" -> "::1").
std::string BareHost(const char* host);
// Whether a bare host text is an IPv4 or IPv6 address rather than a DNS name.
bool IsAddressText(const std::string& host);

// Default rule (RFC 6125 as OpenSSL 3 implements it): an address text (IPv4 or
// IPv6) must equal one of the IP alternative names; a DNS name must match a DNS
// alternative name, a wildcard standing for one whole left-most label only, and
// the common name is looked at only when the certificate has no DNS name.
// Legacy rule: the host text anywhere in the common name, letter case aside; a
// common name with a zero byte inside names no host. An empty host matches
// nothing by the default rule. Null cert: false.
bool CertificateNamesHost(X509* cert, const char* host, bool legacy);

// "Host name: h; DNS names: a, b; IP addresses: none; Common name: c (rule)",
// in catalogue texts (Windows-1252), for the security alert and the tools.
std::string DescribeHostNameCheck(X509* cert, const char* host, bool legacy);

}  // namespace palisar::detail
