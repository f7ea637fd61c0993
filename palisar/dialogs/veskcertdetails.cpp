// SPDX-License-Identifier: Apache-2.0
// The certificate viewer's Details page: the entry table, the list texts and the value of every entry.
#include <algorithm>
#include <cstdio>
#include <string>

#include "palisar/dialogs/veskcertdlg_p.h"
#include "palisar/x509/veskx509.h"
#include "platform/window/tcontrol.h"
#include "quenor/base/veskmsgs.h"
#include "quenor/base/veskutil.h"

namespace palisar::detail {
namespace {

// Builds the certificate viewer's Details page. FillDetailList adds each entry's text to the list
// box and records the entry's catalogue id and extension index in a DetailEntries table.
// DetailValueText later turns a selected entry's id and index back into the text shown beside the
// list. The fixed fields come first, one per catalogue id that has a text, then one entry per
// extension in the certificate's own order. Extension values are assembled by ExtensionValue from
// one helper per kind, each giving CRLF-separated lines. A value that is missing gives a catalogue
// text saying so rather than failing.
constexpr char kUnknownText[] = "??????";
// Bytes per hex line, passed as perLine to HexLines; a 256-byte signature at 18 per line gives 15
// lines, the last holding 4 bytes.
constexpr int kBytesPerLine = 18;     // signature and public key
constexpr int kIdBytesPerLine = 26;   // key identifiers and the hash code
constexpr int kDumpBytesPerLine = 12; // unknown extensions
// How many bytes of the kHashCode hash are shown; at 26 per line its 20 bytes fit on one line.
constexpr int kShaLength = 20;
// Indents: eight blanks start each policy qualifier line, and ten blanks follow each authority
// information line so the next one starts indented.
constexpr char kEight[] = "        ";
constexpr char kTen[] = "          ";

// Catalogue ids of the fields and texts of this page.
enum : int {
  // The fixed fields must stay consecutive from kVersion to kHashCode, because FillDetailList
  // walks that whole range in this order. kFirstKeyUsage, kFirstPurpose and kFirstNsType are bases
  // to which the helpers add a bit's position. kNsFirstText to kNsLastText is the range
  // ExtensionValue hands to the Netscape text lookup.
  kVersion = 22101,
  kSerialNumber = 22102,
  kSignatureAlgorithm = 22103,
  kSignature = 22104,
  kIssuer = 22105,
  kValidFrom = 22106,
  kValidTo = 22107,
  kSubject = 22108,
  kPublicKey = 22109,
  kHashAlgorithm = 22110,
  kHashCode = 22111,
  kAuthorityKeyId = 22112,
  kKeyUsage = 22113,
  kSubjectKeyId = 22114,
  kKeyUsagePeriod = 22115,
  kPolicies = 22116,
  kAltSubject = 22118,
  kAltIssuer = 22119,
  kBasicConstraints = 22121,
  kExtendedKeyUsage = 22124,
  kDistributionPoint = 22125,
  kNsCertType = 22128,
  kNsFirstText = 22129,
  kNsLastText = 22135,
  kAuthorityInfo = 22136,
  kUnknownExtension = 22137,
  // Shown once, under the kCertificateData title, when the entry table is full.
  kCapacityExceeded = 22399,
  kCertificateData = 22250,
  kFrom = 22308,
  kTo = 22309,
  kSubjectType = 22315,
  kAuthority = 22316,
  kFinalEntity = 22317,
  kPathLength = 22318,
  kNone = 22319,
  kKeyIdentifier = 22321,
  kIssuerNames = 22322,
  kAuthoritySerial = 22323,
  kKeyUsageTitle = 22324,
  kFirstKeyUsage = 22325,
  kFirstPurpose = 22334,
  kFirstNsType = 22340,
  kPoliciesTitle = 22347,
  kPolicy = 22348,
  kPolicyOid = 22349,
  kQualifier = 22350,
  kQualifierType = 22351,
  kNotice = 22352,
  kNoticeIssuer = 22353,
  kNoticeNumber = 22354,
  kNoticeText = 22355,
  kUnknowQualifier = 22356,
  kEmptyNotice = 22357,
  kUnknownPurpose = 22358,
  kCrlTitle = 22359,
  kDistPointText = 22361,
  kDistPointName = 22362,
  kFullName = 22363,
  kSignatureNotFound = 22366,
  kNoSignatureAlgorithm = 22367,
  kNoHashAlgorithm = 22368,
  kAccessInformation = 22369,
  kAccessMethod = 22370,
  kCritical = 22371,
  kNonCritical = 22372,
  kExtensionNotFound = 22373,
};

// Gives an empty string for an id the catalogue lacks; use TextIfPresent where absence must be
// told apart.
std::string Text(int id) { return CatalogueText(id); }

// The text of id, or false when the catalogue has none.
bool TextIfPresent(int id, std::string& out) {
  char text[512] = {};
  // A zero or negative length counts as no text, so an id in the fixed range without a catalogue
  // entry is skipped rather than listed empty.
  if (VeskMsgs(nullptr).LoadStringA(id, text, sizeof text) <= 0) return false;
  out = text;
  return true;
}

std::string Hex(const unsigned char* bytes, long length, int perLine) { return HexLines(bytes, length, perLine); }

// A 32-byte buffer is ample for a formatted long; snprintf cuts anything longer instead of
// overrunning.
std::string Number(const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Takes formats with one or two %i; with one, b is passed but not printed.
std::string Numbered(const char* format, int a, int b = 0) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// A null date gives an empty string, so the caller's " (GMT)" suffix still appears.
std::string DateTime(VeskDate* date, VeskDate::DateFormat format) {
  return date ? date->getDateTime(format) : std::string();
}

// The title, the identifier and whether the extension must be understood.
std::string Header(const std::string& title, VeskX509Extensions& extensions, int index) {
  // A missing raw extension counts as non-critical. The heading is the title line, then the
  // bracketed dotted id and criticality text, then a blank line before the body.
  VeskX509Extension* raw = extensions.getExtension(index);
  const bool critical = raw && raw->critical;
  return title + ":\r\n[" + extensions.getExtensionDottedOid(index) + " - " + Text(critical ? kCritical : kNonCritical) +
         "]\r\n\r\n";
}

std::string KeyUsageText(VeskX509KeyUsage& usage) {
  // Position i selects the text kFirstKeyUsage + i, so the nine catalogue texts must follow this
  // order of bits. Each set bit gives " - text,\r\n", so the last line keeps its comma too.
  const bool bits[] = {usage.IsDigitalSignature(), usage.IsNonRepudiation(), usage.IsKeyEncipherment(),
                       usage.IsDataEncipherment(), usage.IsKeyAgreement(),   usage.IsKeyCertSign(),
                       usage.IsCRLSign(),          usage.IsEncipherOnly(),   usage.IsDecipherOnly()};
  std::string out;
  for (int i = 0; i < 9; ++i) {
    if (bits[i]) out += " - " + Text(kFirstKeyUsage + i) + ",\r\n";
  }
  return out;
}

std::string NetscapeTypeText(const VeskX509NetscapeCertType& type) {
  // Seven flags, each set one mapped to kFirstNsType + i on its own line.
  const bool bits[] = {type.sslClient, type.sslServer, type.smime,          type.objectSigning,
                       type.sslCA,     type.smimeCA,   type.objectSigningCA};
  std::string out;
  for (int i = 0; i < 7; ++i) {
    if (bits[i]) out += Text(kFirstNsType + i) + "\r\n";
  }
  return out;
}

std::string ExtKeyUsageText(VeskX509ExtKeyUsage& usage) {
  // Six known purposes, each set one mapped to kFirstPurpose + i and followed by its dotted id.
  // Purposes the helper does not recognise are appended afterwards with their long name on a
  // separate line.
  const std::pair<bool, VeskX509Oid::X509OID> known[] = {
      {usage.IsServer_auth(), VeskX509Oid::kServerAuth},     {usage.IsClient_auth(), VeskX509Oid::kClientAuth},
      {usage.IsCode_sign(), VeskX509Oid::kCodeSigning},      {usage.IsEmail_protect(), VeskX509Oid::kEmailProtection},
      {usage.IsTime_stamp(), VeskX509Oid::kTimeStamping},    {usage.IsOCSP_sign(), VeskX509Oid::kOCSPSigning},
  };
  std::string out;
  for (int i = 0; i < 6; ++i) {
    if (known[i].first) {
      out += Text(kFirstPurpose + i) + " (" + usage.getPurposeOID(known[i].second)->getDottedId() + ")\r\n";
    }
  }
  for (int i = 0; i < usage.getUnknowPurposeCount(); ++i) {
    VeskX509Oid* purpose = usage.getUnknowPurpose(i);
    out += Text(kUnknownPurpose) + " (" + purpose->getDottedId() + "):\r\n" + purpose->getLongName() + "\r\n";
  }
  return out;
}

std::string BasicConstraintsText(const VeskX509BasicConstraints& constraints) {
  // With no path length present, the catalogue's "none" text stands in for the number.
  return Text(kSubjectType) + ": " + Text(constraints.IsCertificateAuthority() ? kAuthority : kFinalEntity) +
         "\r\n" + Text(kPathLength) + ": " +
         (constraints.IsPathLenPresent() ? std::to_string(constraints.getPathLenConstraint()) : Text(kNone)) + "\r\n";
}

std::string UsagePeriodText(VeskX509PKeyUsagePeriod& period, VeskDate::DateFormat format) {
  // Each getter replaces the date the other gave: read one before asking for the next.
  std::string out = Text(kFrom) + ":  " + DateTime(period.getNotBefore(), format) + " (GMT)\r\n";
  return out + Text(kTo) + ":  " + DateTime(period.getNotAfter(), format) + " (GMT)\r\n";
}

// A notice's text is broken after its commas, full stops and ampersands, each new
// line indented.
std::string NoticeLines(const std::string& text) {
  // Commas are replaced first, then ". ", then "&"; count only receives the replacement tallies.
  // For example "A,B" becomes "A," then CRLF, eight blanks and "B".
  int count = 0;
  std::string out = VeskUtil::replaceString(text, ",", ",\r\n        ", count);
  out = VeskUtil::replaceString(out, ". ", ". \r\n        ", count);
  return VeskUtil::replaceString(out, "&", " & \r\n        ", count);
}

std::string QualifierText(VeskX509PolicyQualifier& qualifier) {
  // Order of cases: a CPS URI is shown as URL=, then a user notice, else the unknown-qualifier
  // text. A notice with neither a reference nor explicit text gets the empty-notice text.
  if (qualifier.IsCPSUri()) return kEight + std::string("URL=") + qualifier.getCPSUri() + "\r\n";
  VeskX509UserNotice* notice = qualifier.IsUserNotice() ? qualifier.getUserNotice() : nullptr;
  if (!notice) return kEight + Text(kUnknowQualifier) + "\r\n";
  if (!notice->HasNoticeRef() && !notice->HasExpText()) return kEight + Text(kEmptyNotice) + "\r\n";
  std::string out = kEight + Text(kNotice) + ":\r\n";
  if (notice->HasNoticeRef()) {
    out += kEight + Text(kNoticeIssuer) + ": " + notice->getNoticeRefOrg() + "\r\n";
    std::string numbers;
    for (int n = 0; n < notice->getNoticeRefNumCount(); ++n) {
      // Reference numbers are joined with ", ", for example "1, 2".
      numbers += (n ? ", " : "") + std::to_string(notice->getNoticeRefNum(n));
    }
    out += kEight + Text(kNoticeNumber) + ": " + numbers + "\r\n";
  }
  if (notice->HasExpText()) out += kEight + Text(kNoticeText) + ": \r\n" + kEight + NoticeLines(notice->getExpText()) + "\r\n";
  return out;
}

std::string PoliciesText(VeskX509CertificatePolicies& policies) {
  std::string out;
  // Numbering is 1-based. The second policy's third qualifier is headed "    [2.3]-". A null
  // policy or qualifier OID gives an empty value, not a skipped line.
  for (int i = 0; i < policies.getCount(); ++i) {
    VeskX509CertificatePolicy* policy = policies.getPolicyInfo(i);
    VeskX509Oid* oid = policy->getPolicyOID();
    out += Numbered("[%i]-", i + 1) + Text(kPolicy) + " = " + Text(kPolicyOid) + ": " +
           (oid ? oid->getDottedId() : std::string()) + "\r\n";
    for (int q = 0; q < policy->getQualifiersCount(); ++q) {
      VeskX509PolicyQualifier* qualifier = policy->getQualifier(q);
      VeskX509Oid* type = qualifier->getQualifierOID();
      out += Numbered("    [%i.%i]-", i + 1, q + 1) + Text(kQualifier) + " = " + Text(kQualifierType) + ": " +
             (type ? type->getLongName() : std::string()) + "\r\n" + QualifierText(*qualifier);
    }
  }
  return out;
}

// One general name: its kind, the kind's identifier when it has one, and the bare value.
std::string AltNameText(VeskX509Name& name) {
  // getTypeResource yields the catalogue id naming the kind. The identifier's long name is added
  // only when it is present and not empty.
  std::string kind = Text(name.getTypeResource());
  if (VeskX509Oid* id = name.getIdentifier(); id && !id->getLongName().empty()) kind += " (" + id->getLongName() + ")";
  return kind + ":\r\n   " + name.getValueNoId() + "\r\n";
}

std::string AltNamesText(const std::string& title, VeskX509AlternativeNames& names, VeskX509Extensions& extensions,
                         int index) {
  // Unlike Header, the title and bracket share one line and no blank line follows, so the names
  // start directly underneath.
  VeskX509Extension* raw = extensions.getExtension(index);
  const bool critical = raw && raw->critical;
  std::string out = title + " [" + extensions.getExtensionDottedOid(index) + " - " +
                    Text(critical ? kCritical : kNonCritical) + "]\r\n";
  for (int i = 0; i < names.getCount(); ++i) out += AltNameText(*names.getAltName(i));
  return out;
}

std::string AuthorityKeyIdText(VeskX509AuthKeyId& keyId) {
  std::string out;
  // The key id is shown only when it is non-null and its length is positive.
  if (keyId.getKeyId() && keyId.getKeyIdLength() > 0) {
    out += Text(kKeyIdentifier) + ":\r\n" + Hex(keyId.getKeyId(), keyId.getKeyIdLength(), kIdBytesPerLine) + "\r\n";
  }
  if (VeskX509Names* issuer = keyId.getIssuer()) {
    out += Text(kIssuerNames) + ":\r\n";
    for (int i = 0; i < issuer->getCount(); ++i) {
      VeskX509Name* name = issuer->getName(i);
      // A directory name is shown entry by entry; any other kind as its value.
      std::string entries = name->getValueEntries("\r\n        ");
      // When a name has no entries, its plain value is shown instead, with its own line break.
      if (entries.empty()) entries = name->getValue() + "\r\n";
      out += Text(name->getTypeResource()) + ":\r\n" + kEight + entries;
    }
  }
  // A negative serial number is left out; otherwise the serial is added after a blank line.
  if (keyId.getSerialNumber() >= 0) out += "\r\n" + Text(kAuthoritySerial) + ": " + Number("%li", keyId.getSerialNumber());
  return out;
}

std::string DistPointsText(VeskX509CRLDistPoints& points) {
  std::string out;
  // A point with no name, or with no full names, contributes only its numbered heading line.
  for (int i = 0; i < points.getCount(); ++i) {
    VeskX509CRLDistPoint* point = points.getDistPoint(i);
    out += Numbered("[%i]-", i + 1) + Text(kDistPointText) + " - " + Text(kDistPointName) + ":\r\n";
    VeskX509DistPointName* name = point->getName();
    VeskX509Names* full = name ? name->getFullName() : nullptr;
    for (int j = 0; full && j < full->getCount(); ++j) {
      out += Numbered("   [%i.%i]-", i + 1, j + 1) + Text(kFullName) + ": " + full->getName(j)->getValue() + "\r\n";
    }
  }
  return out;
}

std::string AuthorityInfoText(VeskX509AuthorityInfo& info) {
  std::string out;
  // A null method or location leaves that field empty. Each item ends in CRLF plus ten blanks, so
  // the text also ends in those blanks.
  for (int i = 0; i < info.getCount(); ++i) {
    VeskX509Oid* method = info.getMethod(i);
    VeskX509Name* location = info.getLocation(i);
    out += Numbered("[%i] - ", i + 1) + Text(kAccessInformation) + ": " + Text(kAccessMethod) + " = " +
           (method ? method->getLongName() : std::string()) + ", " + Text(kFullName) + " = " +
           (location ? location->getValue() : std::string()) + "\r\n" + kTen;
  }
  return out;
}

// The value of an extension entry; extensionIndex is the extension's place in the certificate.
DetailValue ExtensionValue(VeskX509Certificate& cert, int resId, int extensionIndex, VeskDate::DateFormat format) {
  // Without an extensions object the value is an empty DetailValue. The authority key id and the
  // subject key id are the only kinds shown without the extension heading. A missing authority key
  // id also gives empty text, not the not-found text.
  VeskX509Extensions* extensions = cert.getExtensions();
  if (!extensions) return {};
  const std::string notFound = Text(kExtensionNotFound);
  // Wraps a body in the heading of the extension at extensionIndex, taken from the certificate's
  // extension list.
  auto headed = [&](int titleId, const std::string& body) {
    return DetailValue{Header(Text(titleId), *extensions, extensionIndex) + body};
  };
  switch (resId) {
    case kAuthorityKeyId: {
      VeskX509AuthKeyId* keyId = cert.getAuthorityKeyID();
      return {keyId ? AuthorityKeyIdText(*keyId) : std::string()};
    }
    case kKeyUsage: {
      VeskX509KeyUsage* usage = cert.getKeyUsage();
      return usage ? headed(kKeyUsageTitle, KeyUsageText(*usage)) : DetailValue{notFound};
    }
    case kSubjectKeyId: {
      VeskX509SubjectKeyId* keyId = cert.getSubjectKeyID();
      // A subject key id whose bytes are null counts as not found, even when the object exists.
      if (!keyId || !keyId->getKeyId()) return {notFound};
      return {Hex(keyId->getKeyId(), keyId->getKeyIdLength(), kIdBytesPerLine)};
    }
    case kKeyUsagePeriod: {
      VeskX509PKeyUsagePeriod* period = cert.getPKeyUsagePeriod();
      return period ? headed(resId, UsagePeriodText(*period, format)) : DetailValue{notFound};
    }
    case kPolicies: {
      VeskX509CertificatePolicies* policies = cert.getCertificatePolicies();
      return policies ? headed(kPoliciesTitle, PoliciesText(*policies)) : DetailValue{notFound};
    }
    case kAltSubject:
    case kAltIssuer: {
      // Both show the subject's alternative names, as the host has always seen them.
      VeskX509AlternativeNames* names = cert.getSubjectAltNames();
      return {names ? AltNamesText(Text(resId), *names, *extensions, extensionIndex) : std::string()};
    }
    case kBasicConstraints: {
      VeskX509BasicConstraints* constraints = cert.getBasicConstraints();
      return constraints ? headed(resId, BasicConstraintsText(*constraints)) : DetailValue{notFound};
    }
    case kExtendedKeyUsage: {
      VeskX509ExtKeyUsage* usage = cert.getExtKeyUsage();
      return usage ? headed(resId, ExtKeyUsageText(*usage)) : DetailValue{notFound};
    }
    case kDistributionPoint: {
      VeskX509CRLDistPoints* points = cert.getDistributionPoints();
      return points ? headed(kCrlTitle, DistPointsText(*points)) : DetailValue{notFound};
    }
    case kNsCertType: {
      VeskX509NetscapeCertType* type = cert.getNetscapeCertType();
      return type ? headed(resId, NetscapeTypeText(*type)) : DetailValue{notFound};
    }
    case kAuthorityInfo: {
      VeskX509AuthorityInfo* info = cert.getAuthorityInfo();
      return info ? headed(resId, AuthorityInfoText(*info)) : DetailValue{notFound};
    }
    case kUnknownExtension: {
      VeskX509Extension* raw = extensions->getExtension(extensionIndex);
      if (!raw || !raw->IsPresent()) return {notFound};
      // An unrecognised extension is shown as a printable hex dump of its raw value, 12 bytes a
      // line. It is the only extension value asking for the fixed-pitch font.
      std::string dump = VeskUtil::getHexPrintableDump(
          const_cast<char*>(reinterpret_cast<const char*>(raw->getValue())), raw->getLength(), kDumpBytesPerLine, false,
          nullptr);
      return {headed(resId, dump).text, true};
    }
    default:
      break;
  }
  // ExtensionForResId maps a Netscape text entry back to its extension, whose value is shown under
  // the heading.
  if (resId >= kNsFirstText && resId <= kNsLastText) {
    VeskX509NetscapeOther* other = cert.getNetscapeOther(VeskX509Oid::ExtensionForResId(resId));
    return other ? headed(resId, other->getValue()) : DetailValue{notFound};
  }
  // Any other id gets the question-mark placeholder.
  return {kUnknownText};
}

}  // namespace

std::string CatalogueText(int id) {
  // The buffer starts zeroed, so a failed load returns an empty string.
  char text[512] = {};
  VeskMsgs(nullptr).LoadStringA(id, text, sizeof text);
  return text;
}

// Line by line: the hexadecimal helper refuses a whole block longer than its display
// buffer, which a 4096-bit key or signature is, while every line is well within it.
// Its lines do not depend on each other, so the text is the same as in one call.
std::string HexLines(const unsigned char* bytes, long length, int perLine) {
  // Null bytes, a non-positive length or perLine are passed through unchanged, leaving them to the
  // helper's own handling.
  if (!bytes || length <= 0 || perLine < 1) {
    return VeskUtil::getHexPrintable(const_cast<unsigned char*>(bytes), length, perLine, nullptr);
  }
  std::string text;
  // Each call gets perLine as its line width and at most perLine bytes, so it produces exactly one
  // line. For example, 70 bytes at 26 a line are three calls with 26, 26 and 18 bytes.
  for (long at = 0; at < length; at += perLine) {
    const long count = std::min<long>(perLine, length - at);
    text += VeskUtil::getHexPrintable(const_cast<unsigned char*>(bytes + at), count, perLine, nullptr);
  }
  return text;
}

DetailEntries::DetailEntries(int capacity)
    : m_ids(static_cast<std::size_t>(capacity > 0 ? capacity : 0)), m_indexes(m_ids.size()) {}

bool DetailEntries::Add(int resId, int extensionIndex) {
  // Once full, Add refuses and leaves the table unchanged; the caller must stop adding list lines
  // too.
  if (m_count >= Capacity()) return false;
  m_ids[static_cast<std::size_t>(m_count)] = resId;
  m_indexes[static_cast<std::size_t>(m_count)] = extensionIndex;
  ++m_count;
  return true;
}

int DetailEntries::ResId(int entry) const {
  // An entry outside 0..Count-1 gives -1, as ExtensionIndex does, instead of reading the vector.
  return (entry < 0 || entry >= m_count) ? -1 : m_ids[static_cast<std::size_t>(entry)];
}

int DetailEntries::ExtensionIndex(int entry) const {
  return (entry < 0 || entry >= m_count) ? -1 : m_indexes[static_cast<std::size_t>(entry)];
}

std::string ExtensionEntryText(VeskX509Extensions& extensions, int index) {
  // A kind without catalogue text shows the placeholder plus the dotted id. An unknown-extension
  // kind shows its text plus the dotted id. Every other kind shows its text alone.
  const int resId = extensions.getExtensionResId(index);
  const std::string dotted = " (" + extensions.getExtensionDottedOid(index) + ")";
  std::string text;
  if (!TextIfPresent(resId, text)) return kUnknownText + dotted;
  return resId == kUnknownExtension ? text + dotted : text;
}

void FillDetailList(TListBox& list, VeskX509Certificate& cert, DetailEntries& entries, TWindow* owner) {
  auto add = [&](int resId, int extensionIndex, const std::string& text) {
    // The table is filled before the list line is added, and both loops return on the first
    // refusal. List row i and table entry i therefore always describe the same entry, and the
    // capacity message appears only once.
    if (!entries.Add(resId, extensionIndex)) {
      VeskMsgs(owner).Message(kCapacityExceeded, kCertificateData, false);
      return false;
    }
    list.AddString(text.c_str());
    return true;
  };
  // Covers the consecutive ids from kVersion to kHashCode; fixed entries store -1 as their
  // extension index.
  for (int id = kVersion; id <= kHashCode; ++id) {
    std::string text;
    if (TextIfPresent(id, text) && !add(id, -1, text)) return;
  }
  VeskX509Extensions* extensions = cert.getExtensions();
  // Each extension entry stores its position i, which ExtensionValue later uses to read its
  // heading and raw value.
  for (int i = 0; extensions && i < extensions->getNumExtensions(); ++i) {
    if (!add(extensions->getExtensionResId(i), i, ExtensionEntryText(*extensions, i))) return;
  }
}

DetailValue DetailValueText(VeskX509Certificate& cert, int resId, int extensionIndex, VeskDate::DateFormat format) {
  switch (resId) {
    case kVersion:
      // The version is stored counted from zero; a stored 2 is shown as "V3".
      return {Number("V%li", cert.getVersion() + 1)};
    case kSerialNumber: {
      // getLongSerialNumber gives -1 for a serial longer than four bytes: then the
      // serial's own hexadecimal text.
      const long serial = cert.getLongSerialNumber();
      // The "% li" format puts a blank before a non-negative number, so 255 is shown as " 255".
      return {serial != -1 ? Number("% li", serial) : cert.getSerialNumber()};
    }
    case kSignatureAlgorithm: {
      VeskX509Algorithm* algorithm = cert.getSignAlgorithm();
      return {algorithm ? algorithm->identifier.getLongName() : Text(kNoSignatureAlgorithm)};
    }
    case kSignature: {
      const unsigned char* signature = cert.getSignature();
      // The fixed-pitch font is requested even when the not-found text is shown instead of bytes.
      return {signature ? Hex(signature, cert.getSignatureLength(), kBytesPerLine) : Text(kSignatureNotFound), true};
    }
    case kIssuer:
      return {cert.getIssuerDN()};
    case kSubject:
      return {cert.getSubjectDN()};
    case kValidFrom:
      // A null date leaves just " (GMT)".
      return {(cert.getNotBefore() ? cert.getNotBefore()->getDateTimeString(format) : std::string()) + " (GMT)"};
    case kValidTo:
      return {(cert.getNotAfter() ? cert.getNotAfter()->getDateTimeString(format) : std::string()) + " (GMT)"};
    case kPublicKey: {
      VeskX509PublicKey* key = cert.getPublicKey();
      // A certificate without a public key gives empty text, still in the fixed-pitch font.
      if (!key) return {std::string(), true};
      VeskX509Algorithm* algorithm = key->getAlgorithm();
      std::string text = algorithm ? algorithm->identifier.getLongName() : std::string();
      // A length of -1 means no RSA length is known, so the bit count is left out of the heading.
      const int bits = key->getRsaLength();
      text += bits != -1 ? " (" + std::to_string(bits) + " bits):\r\n\r\n" : std::string(":\r\n\r\n");
      return {text + Hex(key->getKey(), key->getKeyLength(), kBytesPerLine), true};
    }
    case kHashAlgorithm: {
      VeskX509Algorithm* algorithm = cert.getHashAlgorithm();
      return {algorithm ? algorithm->identifier.getLongName() : Text(kNoHashAlgorithm)};
    }
    case kHashCode: {
      // A null hash is reported with the same not-found text as a missing signature.
      const unsigned char* hash = cert.getHashCode(VeskX509Oid::kRSA_SHA1);
      return {hash ? Hex(hash, kShaLength, kIdBytesPerLine) : Text(kSignatureNotFound)};
    }
    default:
      // Every id beyond the fixed fields is an extension entry, so it goes to ExtensionValue
      // together with its extension index.
      return ExtensionValue(cert, resId, extensionIndex, format);
  }
}

}  // namespace palisar::detail
