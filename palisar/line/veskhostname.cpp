// SPDX-License-Identifier: Apache-2.0
// The host-name check of a server certificate, and the description of what it compared.
#include "palisar/line/veskhostname_p.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "palisar/crypto/opensslptr.h"
#include "palisar/resources/palisarmodule.h"

namespace palisar::detail {
namespace {

// The catalogue ids of the labels that DescribeHostNameCheck loads from this library's module;
// kCommonNameSize bounds the legacy check's copy of the common name, terminator included.
constexpr unsigned kHostNameText = 22940;
constexpr unsigned kDnsNamesText = 22941;
constexpr unsigned kIpAddressesText = 22942;
constexpr unsigned kCommonNameText = 22943;
constexpr unsigned kNoneText = 22944;
constexpr unsigned kSoundRuleText = 22945;
constexpr unsigned kLegacyRuleText = 22946;
constexpr int kCommonNameSize = 256;

// Keeps one character per byte, so the text has exactly length characters: a zero byte, a control
// byte or any byte from 0x7F up reads '?', so the bytes "a\0b" give "a?b".
std::string Printable(const unsigned char* data, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = data[i];
    text.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  }
  return text;
}

// Only the two sizes an IP alternative name can hold are printed, and any other length gives "?".
// The 48 characters fit the longest IPv6 form: eight groups of four hex digits and seven colons
// make 39.
std::string AddressText(const ASN1_OCTET_STRING* address) {
  const unsigned char* b = ::ASN1_STRING_get0_data(address);
  const int length = ::ASN1_STRING_length(address);
  char text[48] = "";
  if (length == 4) {
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  } else if (length == 16) {
    // Groups without leading zeros, as OpenSSL itself prints them.
    int at = 0;
    // Each step joins two bytes into one 16-bit group, so 0x20 0x01 gives "2001" and 0x00 0x01
    // gives "1". Runs of zero groups are not shortened to "::".
    for (int i = 0; i < 16; i += 2) {
      at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), i ? ":%x" : "%x",
                          static_cast<unsigned>(b[i] << 8 | b[i + 1]));
    }
  } else {
    return "?";
  }
  return text;
}

// The common name exactly as stored, zero bytes included; false when there is none.
bool RawCommonName(X509* cert, std::string& name) {
  X509_NAME* subject = ::X509_get_subject_name(cert);
  const int at = subject ? ::X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
  if (at < 0) return false;
  const ASN1_STRING* data = ::X509_NAME_ENTRY_get_data(::X509_NAME_get_entry(subject, at));
  name.assign(reinterpret_cast<const char*>(::ASN1_STRING_get0_data(data)),
              static_cast<std::size_t>(::ASN1_STRING_length(data)));
  return true;
}

// Whether the host text occurs anywhere in the common name, letter case aside.
// Short aliases ("mainframe") were meant to match longer names ("SYSMAINFRAME01").
bool CommonNameHoldsHost(X509* cert, const char* host) {
  char name[kCommonNameSize] = "";
  X509_NAME* subject = ::X509_get_subject_name(cert);
  // The call answers how many bytes it copied and terminated, or -1 when the subject has no common
  // name.
  const int read = subject ? ::X509_NAME_get_text_by_NID(subject, NID_commonName, name, sizeof name) : -1;
  if (read < 0) return false;
  const std::size_t nameLength = std::strlen(name);
  // A zero byte inside the name would hide what follows it ("bank.example\0.evil"):
  // such a name names no host.
  if (nameLength != static_cast<std::size_t>(read)) return false;
  // An empty host is found at start 0, so by this rule it matches any common name that could be
  // read.
  const std::size_t hostLength = std::strlen(host);
  if (hostLength > nameLength) return false;
  auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  // Tries each start at which the host still fits: "frame" (5) in "SYSMAINFRAME01" (14) tries
  // starts 0 to 9 and matches at 7.
  for (std::size_t start = 0; start + hostLength <= nameLength; ++start) {
    std::size_t i = 0;
    while (i < hostLength && lower(name[start + i]) == lower(host[i])) ++i;
    if (i == hostLength) return true;
  }
  return false;
}

// Joins the items in their given order with ", "; an empty list gives the none text instead.
std::string List(const std::vector<std::string>& items, const std::string& none) {
  if (items.empty()) return none;
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace

CertificateNames ReadCertificateNames(X509* cert) {
  CertificateNames names;
  if (!cert) return names;
  // Decodes the subject alternative name extension into a list the pointer frees; without the
  // extension it is null and the loop does nothing. Names of other types are skipped.
  palisar::crypto::GeneralNamesPtr alternatives(
      static_cast<GENERAL_NAMES*>(::X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
  for (int i = 0; alternatives && i < sk_GENERAL_NAME_num(alternatives.get()); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(alternatives.get(), i);
    if (name->type == GEN_DNS) {
      names.dns.push_back(Printable(::ASN1_STRING_get0_data(name->d.dNSName), ::ASN1_STRING_length(name->d.dNSName)));
    } else if (name->type == GEN_IPADD) {
      names.ip.push_back(AddressText(name->d.iPAddress));
    }
  }
  std::string common;
  // The raw name keeps its zero bytes, so Printable shows each as '?' instead of the description
  // stopping at the first one.
  if (RawCommonName(cert, common)) {
    names.commonName = Printable(reinterpret_cast<const unsigned char*>(common.data()), static_cast<int>(common.size()));
  }
  return names;
}

bool IsAddressText(const std::string& host) {
  // a2i_IPADDRESS parses IPv4 or IPv6 text into the address bytes, or answers null for any other
  // text; the result is only tested and then freed.
  const palisar::crypto::Asn1OctetStringPtr address(::a2i_IPADDRESS(host.c_str()));
  return address != nullptr;
}

std::string BareHost(const char* host) {
  std::string bare = host ? host : "";
  // Only a text longer than two characters with both brackets loses them: "[]" and "[::1" stay as
  // they are.
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  return bare;
}

bool CertificateNamesHost(X509* cert, const char* host, bool legacy) {
  if (!cert || !host) return false;
  // The legacy rule works on the host text as given, brackets included.
  if (legacy) return CommonNameHoldsHost(cert, host);
  const std::string bare = BareHost(host);
  if (bare.empty()) return false;
  // Only a result of 1 counts as a match; 0 means no match and a negative value an error.
  if (IsAddressText(bare)) return ::X509_check_ip_asc(cert, bare.c_str(), 0) == 1;
  // Partial wildcards ("f*.example") are refused too: a wildcard is a whole label.
  return ::X509_check_host(cert, bare.c_str(), bare.size(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr) == 1;
}

std::string DescribeHostNameCheck(X509* cert, const char* host, bool legacy) {
  const TModule& module = *GetPalisarModule();
  const CertificateNames names = ReadCertificateNames(cert);
  const std::string none = module.LoadString(kNoneText);
  // A null host is described like an empty one and so shows the none text.
  const std::string hostText = Printable(reinterpret_cast<const unsigned char*>(host ? host : ""),
                                         static_cast<int>(host ? std::strlen(host) : 0));
  return module.LoadString(kHostNameText) + ": " + (hostText.empty() ? none : hostText) + "; " +
         module.LoadString(kDnsNamesText) + ": " + List(names.dns, none) + "; " +
         module.LoadString(kIpAddressesText) + ": " + List(names.ip, none) + "; " +
         module.LoadString(kCommonNameText) + ": " + (names.commonName.empty() ? none : names.commonName) + " (" +
         module.LoadString(legacy ? kLegacyRuleText : kSoundRuleText) + ")";
}

}  // namespace palisar::detail
