// SPDX-License-Identifier: Apache-2.0
// General names and name entries: the prefixed texts the viewer and the revocation code read.
#include "palisar/x509/veskx509name.h"

#include <arpa/inet.h>

#include <cstring>

#include "palisar/crypto/openssl.h"

namespace {

// Longest text taken from a name's value, as the viewer's buffers allow.
constexpr int kValueLimit = 1023;

// The bytes of a string up to its first 0 byte: names are shown as plain texts.
std::string ZeroTerminated(const ASN1_STRING* s, int limit = -1) {
  // A null string, a missing data pointer or a zero length all give "". The caller still adds its
  // prefix, so the result is a bare prefix such as "DNS=".
  if (!s) return {};
  const unsigned char* data = ::ASN1_STRING_get0_data(s);
  int length = ::ASN1_STRING_length(s);
  if (!data || length <= 0) return {};
  // The default limit of -1 means no cap. Otherwise the length is cut before the search for a 0
  // byte, so a 2000-byte value with limit 1023 keeps at most its first 1023 bytes.
  if (limit >= 0 && length > limit) length = limit;
  const void* zero = std::memchr(data, 0, static_cast<size_t>(length));
  // n is the offset of the first 0 byte within the kept length. For example, the bytes "ab\0cd"
  // give "ab". With no 0 byte, n is the whole (possibly capped) length.
  size_t n = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) : static_cast<size_t>(length);
  return std::string(reinterpret_cast<const char*>(data), n);
}

std::string OctetContent(const ASN1_TYPE* value) {
  // Only an OCTET STRING value is read. A missing value or any other ASN.1 type leaves the text
  // after "OTHER=" empty.
  if (!value || value->type != V_ASN1_OCTET_STRING) return {};
  return ZeroTerminated(value->value.octet_string, kValueLimit);
}

// Dotted IPv4, RFC 5952 IPv6 (inet_ntop compresses the longest run of two or
// more zero groups, in lower case); any other length is not an address.
std::string AddressText(const ASN1_OCTET_STRING* ip) {
  if (!ip) return {};
  const unsigned char* data = ::ASN1_STRING_get0_data(ip);
  int length = ::ASN1_STRING_length(ip);
  // The buffer is sized for the longest IPv6 text and zero-filled. A failed conversion falls
  // through to the empty result instead of returning a partial text.
  char text[INET6_ADDRSTRLEN] = {};
  // Only lengths of exactly 4 and 16 are converted. A length such as 8 or 32 matches neither test
  // and gives "", so the value becomes "IP=".
  if (length == 4 && ::inet_ntop(AF_INET, data, text, sizeof text)) return text;
  if (length == 16 && ::inet_ntop(AF_INET6, data, text, sizeof text)) return text;
  return {};
}

}  // namespace

VeskX509Name::VeskX509Name(const GENERAL_NAME* name) {
  // A null name keeps the member defaults: type 0, catalogue id 0, no identifier and an empty
  // value.
  if (!name) return;
  // The OpenSSL type is stored before the switch. For a type the switch does not handle, getType
  // reports that raw number while getTypeResource reports 0.
  m_type = name->type;
  switch (name->type) {
    case GEN_OTHERNAME:
      // The cases give catalogue ids 22138 to 22146, one per case, in the order of OpenSSL's
      // general-name types.
      m_typeResource = 22138;
      // The identifier comes from the other-name's type id. A null otherName gives the empty Oid
      // (id -1, empty texts).
      m_identifier = std::make_unique<VeskX509Oid>(name->d.otherName ? name->d.otherName->type_id : nullptr);
      m_value = "OTHER=" + (name->d.otherName ? OctetContent(name->d.otherName->value) : std::string());
      break;
    case GEN_EMAIL:
      m_typeResource = 22139;
      // Email, DNS and directory names get fixed identifiers. The remaining handled types get an
      // Oid with id kNone rather than a null pointer; only the default branch leaves getIdentifier
      // null.
      m_identifier = std::make_unique<VeskX509Oid>(VeskX509Oid::kMail);
      m_value = "EMAIL=" + ZeroTerminated(name->d.rfc822Name);
      break;
    case GEN_DNS:
      m_typeResource = 22140;
      m_identifier = std::make_unique<VeskX509Oid>(VeskX509Oid::kDNSDomain);
      m_value = "DNS=" + ZeroTerminated(name->d.dNSName);
      break;
    case GEN_X400: {
      m_typeResource = 22141;
      m_identifier = std::make_unique<VeskX509Oid>(VeskX509Oid::kNone);
      const ASN1_STRING* x400 = name->d.x400Address;
      m_value = "X400=";
      // The X.400 address is read only when its string type is OCTET STRING, capped at 1023 bytes.
      // Otherwise the value stays "X400=".
      if (x400 && ::ASN1_STRING_type(x400) == V_ASN1_OCTET_STRING) m_value += ZeroTerminated(x400, kValueLimit);
      break;
    }
    case GEN_DIRNAME: {
      m_typeResource = 22142;
      m_identifier = std::make_unique<VeskX509Oid>(VeskX509Oid::kDirectory);
      // X509_NAME_oneline writes at most size-1 characters plus a terminator, so the text is cut
      // at 1023 characters. Zero-filling keeps the value "DIR=" when directoryName is null.
      char text[kValueLimit + 1] = {};
      // The one-line form is slash-separated, as in "/C=DE/CN=x". getValueEntries splits this
      // form.
      if (name->d.directoryName) ::X509_NAME_oneline(name->d.directoryName, text, sizeof text);
      m_value = std::string("DIR=") + text;
      break;
    }
    case GEN_EDIPARTY: {
      m_typeResource = 22143;
      m_identifier = std::make_unique<VeskX509Oid>(VeskX509Oid::kNone);
      // A null EDI party gives "EDI=:".
      const EDIPARTYNAME* edi = name->d.ediPartyName;
      // Without an assigner the party still follows the colon, so the form stays one.
      m_value = "EDI=" + (edi ? ZeroTerminated(edi->nameAssigner) : std::string()) + ":" +
                (edi ? ZeroTerminated(edi->partyName) : std::string());
      break;
    }
    case GEN_URI:
      m_typeResource = 22144;
      m_identifier = std::make_unique<VeskX509Oid>(VeskX509Oid::kNone);
      m_value = "URL=" + ZeroTerminated(name->d.uniformResourceIdentifier);
      break;
    case GEN_IPADD:
      m_typeResource = 22145;
      m_identifier = std::make_unique<VeskX509Oid>(VeskX509Oid::kNone);
      m_value = "IP=" + AddressText(name->d.iPAddress);
      break;
    case GEN_RID: {
      m_typeResource = 22146;
      m_identifier = std::make_unique<VeskX509Oid>(VeskX509Oid::kNone);
      // The whole name or dotted text: cutting it to the encoded length would
      // show "1.2" for 1.2.3.4.
      char text[kValueLimit + 1] = {};
      // A null registeredID leaves the zero-filled buffer, giving "RID=". Longer texts are cut at
      // 1023 characters.
      if (name->d.registeredID) ::OBJ_obj2txt(text, sizeof text, name->d.registeredID, 0);
      m_value = std::string("RID=") + text;
      break;
    }
    default:
      // The default branch sets no identifier and catalogue id 0, but m_type keeps OpenSSL's
      // value.
      m_typeResource = 0;
      m_value = "UNKNOW=?????????";
      break;
  }
}

VeskX509Name::~VeskX509Name() = default;

const char* VeskX509Name::getValueNoId() {
  // Only the first "=" counts. For example, "DNS=a=b" yields "a=b".
  size_t equals = m_value.find('=');
  // The result is kept in a member so the returned pointer outlives the call. The next call
  // overwrites it.
  m_valueNoId = equals == std::string::npos ? m_value : m_value.substr(equals + 1);
  return m_valueNoId.c_str();
}

std::string VeskX509Name::getValueEntries(const char* separator) const {
  std::string result;
  const char* sep = separator ? separator : "";
  // Everything before the first "/" is dropped, and each piece is followed by the separator,
  // including the last. Example: "DIR=/C=DE/CN=x" with ", " gives slash 4 and next 9, so
  // substr(5,4) is "C=DE". Then slash 9 and next npos give "CN=x". The result is "C=DE, CN=x, ".
  size_t slash = m_value.find('/');
  while (slash != std::string::npos) {
    size_t next = m_value.find('/', slash + 1);
    result += m_value.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
    result += sep;
    slash = next;
  }
  return result;
}

// A null list gives count -1, so every index fails the range test in getName.
VeskX509Names::VeskX509Names(const GENERAL_NAMES* names)
    : m_names(names), m_count(names ? sk_GENERAL_NAME_num(names) : -1) {}

VeskX509Names::~VeskX509Names() = default;

VeskX509Name* VeskX509Names::getName(int i) {
  // The previous element is destroyed first, so a pointer from the last call dangles even when
  // this index is out of range and null is returned.
  m_current.reset();
  if (i >= 0 && i < m_count) m_current = std::make_unique<VeskX509Name>(sk_GENERAL_NAME_value(m_names, i));
  return m_current.get();
}

VeskX509AlternativeNames::VeskX509AlternativeNames(const GENERAL_NAMES* names, VeskX509Oid::X509OID id,
                                                   bool critical)
    : VeskX509Names(names), critical(critical), m_oid(id) {}

VeskX509AlternativeNames::~VeskX509AlternativeNames() = default;

VeskX509NameEntry::VeskX509NameEntry(const X509_NAME_ENTRY* entry) : m_entry(entry) {}

VeskX509NameEntry::~VeskX509NameEntry() = default;

std::string VeskX509NameEntry::getEntryShortName() const {
  if (!m_entry) return {};
  // A temporary Oid built from the entry's object supplies the name. An object OpenSSL does not
  // know yields "UNDEF" here.
  return VeskX509Oid(::X509_NAME_ENTRY_get_object(m_entry)).getShortName();
}

std::string VeskX509NameEntry::getEntryLongName() const {
  if (!m_entry) return {};
  return VeskX509Oid(::X509_NAME_ENTRY_get_object(m_entry)).getLongName();
}

// A null entry or an empty value returns null rather than an empty text.
const unsigned char* VeskX509NameEntry::getEntryValue() {
  if (!m_entry) return nullptr;
  const ASN1_STRING* data = ::X509_NAME_ENTRY_get_data(m_entry);
  int length = data ? ::ASN1_STRING_length(data) : 0;
  if (length <= 0) return nullptr;
  const unsigned char* bytes = ::ASN1_STRING_get0_data(data);
  // The bytes are copied whole, including any 0 bytes, so a C-string reader may see fewer bytes
  // than getSize reports. Each call reassigns m_value, which invalidates the pointer from the
  // previous call.
  m_value.assign(bytes, bytes + length);
  m_value.push_back(0);
  return m_value.data();
}

// Entries that share a set number belong to the same relative distinguished name.
int VeskX509NameEntry::getSet() const { return m_entry ? ::X509_NAME_ENTRY_set(m_entry) : -1; }

int VeskX509NameEntry::getSize() const {
  if (!m_entry) return -1;
  const ASN1_STRING* data = ::X509_NAME_ENTRY_get_data(m_entry);
  // Missing data gives 0, unlike a null entry, which gives -1.
  return data ? ::ASN1_STRING_length(data) : 0;
}

VeskX509NameEntries::VeskX509NameEntries(const STACK_OF(X509_NAME_ENTRY)* entries)
    : m_entries(entries), m_count(entries ? sk_X509_NAME_ENTRY_num(entries) : -1) {}

VeskX509NameEntries::~VeskX509NameEntries() = default;

VeskX509NameEntry* VeskX509NameEntries::getX509NameEntry(int i) {
  // This follows the same reset-then-build pattern as VeskX509Names::getName: the previous entry
  // is always destroyed, and null is returned outside 0 to count-1.
  m_current.reset();
  if (i >= 0 && i < m_count) m_current = std::make_unique<VeskX509NameEntry>(sk_X509_NAME_ENTRY_value(m_entries, i));
  return m_current.get();
}
