// SPDX-License-Identifier: Apache-2.0
// The certificate's texts for the command-line tool and for walking every getter.
#include "palisar/x509/veskx509text.h"

#include <cstdio>

#include "palisar/x509/veskx509.h"
#include "quenor/base/veskmsgs.h"

namespace palisar {
namespace {

// The text is loaded into a 512-byte buffer that starts zeroed, so the result is whatever stands
// before its first NUL, and nothing is left over from earlier calls.
std::string Catalogue(int id) {
  char text[512] = {};
  VeskMsgs(nullptr).LoadStringA(id, text, sizeof text);
  return text;
}

// Each byte becomes two upper-case hexadecimal digits. Bytes are separated by a space, and after
// every 16th byte by a line break and a four-space indent. For example, 18 bytes give 16 pairs on
// the first line, then "\n    " and the last 2 pairs. Null bytes, or a length of zero or less,
// give an empty string. The four-character buffer holds the two digits and the terminator.
std::string Hex(const unsigned char* bytes, int length) {
  std::string text;
  char pair[4];
  for (int i = 0; bytes && i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    // Nothing goes before the first byte. At i = 16, 32 and so on, i % 16 is zero, which starts
    // the next indented line.
    if (i) text += (i % 16) ? " " : "\n    ";
    text += pair;
  }
  return text;
}

// Writes one "label: value" line; the label is looked up in the catalogue by its id.
void Line(std::string& out, int labelId, const std::string& value) {
  out += Catalogue(labelId) + ": " + value + "\n";
}

// A flag that is not set adds nothing, so only the set bits of a usage extension are listed.
void Flag(std::string& out, bool set, int labelId) {
  if (set) out += "    " + Catalogue(labelId) + "\n";
}

// A null list gives no lines. Each name is labelled by the catalogue text of its own type
// resource.
void Names(std::string& out, VeskX509Names* names, const char* indent) {
  for (int i = 0; names && i < names->getCount(); ++i) {
    VeskX509Name* name = names->getName(i);
    out += indent + Catalogue(name->getTypeResource()) + ": " + name->getValue() + "\n";
    // Both calls are made for their effect only and their results are dropped, so that every
    // getter of each name is reached.
    name->getValueNoId();
    name->getValueEntries("; ");
  }
}

// Certificate times are kept as stored, in GMT.
std::string Date(VeskDate* date, int format) {
  // A null date gives an empty string. Otherwise the number is cast to the date format enumeration
  // and " (GMT)" is appended.
  return date ? date->getDateTime(static_cast<VeskDate::DateFormat>(format)) + " (GMT)" : std::string();
}

// The hexadecimal block without its final line end.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The loop removes every trailing CR and LF, not just one, so a value ending in "\r\n" loses
  // both.
  return text;
}

// The extension's OID picks the body. Known OIDs are printed from the certificate's parsed
// wrapper, not from raw. When that wrapper is null, the extension gets its header line only. Any
// other id, including kNone, falls to the hexadecimal dump of the raw value.
void ExtensionBody(std::string& out, VeskX509Certificate& cert, VeskX509Oid::X509OID id,
                   const VeskX509Extension& raw, int format) {
  switch (id) {
    case VeskX509Oid::kBasicConstraints:
      if (auto* bc = cert.getBasicConstraints()) {
        // Catalogue text 22316 is chosen when the certificate is a certificate authority, and
        // 22317 when it is not.
        out += "    " + Catalogue(22315) + ": " + Catalogue(bc->IsCertificateAuthority() ? 22316 : 22317) + "\n";
        // The path-length number is printed only when present; otherwise catalogue text 22319
        // stands in its place.
        out += "    " + Catalogue(22318) + ": " +
               (bc->IsPathLenPresent() ? std::to_string(bc->getPathLenConstraint()) : Catalogue(22319)) + "\n";
      }
      return;
    case VeskX509Oid::kKeyUsage:
      if (auto* ku = cert.getKeyUsage()) {
        const bool bits[] = {ku->IsDigitalSignature(), ku->IsNonRepudiation(), ku->IsKeyEncipherment(),
                             ku->IsDataEncipherment(), ku->IsKeyAgreement(),   ku->IsKeyCertSign(),
                             ku->IsCRLSign(),          ku->IsEncipherOnly(),   ku->IsDecipherOnly()};
        // The labels run in the same order as the array: 22325 for the digital signature bit
        // through 22333 for decipher-only.
        for (int i = 0; i < 9; ++i) Flag(out, bits[i], 22325 + i);
      }
      return;
    case VeskX509Oid::kExtendedKeyUsage:
      if (auto* eku = cert.getExtKeyUsage()) {
        Flag(out, eku->IsServer_auth(), 22334);
        Flag(out, eku->IsClient_auth(), 22335);
        Flag(out, eku->IsCode_sign(), 22336);
        Flag(out, eku->IsEmail_protect(), 22337);
        Flag(out, eku->IsTime_stamp(), 22338);
        Flag(out, eku->IsOCSP_sign(), 22339);
        // Purposes without a flag of their own are listed one per line by their dotted OID.
        for (int i = 0; i < eku->getUnknowPurposeCount(); ++i) {
          out += "    " + Catalogue(22358) + ": " + eku->getUnknowPurpose(i)->getDottedId() + "\n";
        }
      }
      return;
    case VeskX509Oid::kNsCertType:
      if (auto* ns = cert.getNetscapeCertType()) {
        const bool bits[] = {ns->sslClient, ns->sslServer, ns->smime,          ns->objectSigning,
                             ns->sslCA,     ns->smimeCA,   ns->objectSigningCA};
        // The seven Netscape type bits take the labels 22340 to 22346, in the array's order.
        for (int i = 0; i < 7; ++i) Flag(out, bits[i], 22340 + i);
      }
      return;
    case VeskX509Oid::kNsBaseUrl:
    case VeskX509Oid::kNsRevocationUrl:
    case VeskX509Oid::kNsCaRevocationUrl:
    case VeskX509Oid::kNsRenewalUrl:
    case VeskX509Oid::kNsCaPolicyUrl:
    case VeskX509Oid::kNsSslServerName:
    case VeskX509Oid::kNsComment:
      // The Netscape URL and text extensions share one body: the stored value on a single indented
      // line, with no label.
      if (auto* other = cert.getNetscapeOther(id)) out += "    " + other->getValue() + "\n";
      return;
    case VeskX509Oid::kSubjectKeyIdentifier:
      if (auto* ski = cert.getSubjectKeyID()) {
        // The key identifier is printed in hexadecimal with the same label, 22321, that the
        // authority key identifier uses.
        out += "    " + Catalogue(22321) + ": " + Hex(ski->getKeyId(), ski->getKeyIdLength()) + "\n";
      }
      return;
    case VeskX509Oid::kAuthorityKeyIdentifier:
      if (auto* aki = cert.getAuthorityKeyID()) {
        out += "    " + Catalogue(22321) + ": " + Hex(aki->getKeyId(), aki->getKeyIdLength()) + "\n";
        Names(out, aki->getIssuer(), "    ");
        // A serial number of -1 is taken as absent and prints no line.
        if (aki->getSerialNumber() != -1) out += "    " + Catalogue(22323) + ": " + std::to_string(aki->getSerialNumber()) + "\n";
      }
      return;
    case VeskX509Oid::kSubjectAltName:
      if (auto* names = cert.getSubjectAltNames()) Names(out, names, "    ");
      return;
    case VeskX509Oid::kPrivateKeyUsagePeriod:
      if (auto* period = cert.getPKeyUsagePeriod()) {
        // Each end of the period is printed only when the wrapper has it, so either line may be
        // missing.
        if (VeskDate* from = period->getNotBefore()) out += "    " + Catalogue(22106) + ": " + Date(from, format) + "\n";
        if (VeskDate* to = period->getNotAfter()) out += "    " + Catalogue(22107) + ": " + Date(to, format) + "\n";
      }
      return;
    case VeskX509Oid::kCertificatePolicies:
      if (auto* policies = cert.getCertificatePolicies()) {
        for (int i = 0; i < policies->getCount(); ++i) {
          VeskX509CertificatePolicy* policy = policies->getPolicyInfo(i);
          // Each policy prints its OID in dotted form, and its qualifiers follow at a six-space
          // indent.
          out += "    " + Catalogue(22349) + ": " + policy->getPolicyOID()->getDottedId() + "\n";
          for (int q = 0; q < policy->getQualifiersCount(); ++q) {
            VeskX509PolicyQualifier* qualifier = policy->getQualifier(q);
            out += "      " + Catalogue(22351) + ": " + qualifier->getQualifierOID()->getLongName() + "\n";
            if (qualifier->IsCPSUri()) out += "      " + qualifier->getCPSUri() + "\n";
            if (qualifier->IsOther()) out += "      " + qualifier->getOther() + "\n";
            if (VeskX509UserNotice* notice = qualifier->getUserNotice()) {
              if (notice->HasNoticeRef()) {
                out += "      " + Catalogue(22353) + ": " + notice->getNoticeRefOrg() + "\n";
                for (int n = 0; n < notice->getNoticeRefNumCount(); ++n) {
                  out += "      " + Catalogue(22354) + ": " + std::to_string(notice->getNoticeRefNum(n)) + "\n";
                }
              }
              if (notice->HasExpText()) out += "      " + Catalogue(22355) + ": " + notice->getExpText() + "\n";
            }
          }
        }
      }
      return;
    case VeskX509Oid::kCrlDistributionPoints:
      if (auto* points = cert.getDistributionPoints()) {
        for (int i = 0; i < points->getCount(); ++i) {
          VeskX509CRLDistPoint* point = points->getDistPoint(i);
          // Distribution points are numbered from 1 in the output, so index 0 prints as point 1.
          out += "    " + Catalogue(22361) + " " + std::to_string(i + 1) + "\n";
          if (VeskX509DistPointName* name = point->getName()) {
            Names(out, name->getFullName(), "      ");
            VeskX509NameEntries* entries = name->getRelativeName();
            for (int e = 0; entries && e < entries->getCount(); ++e) {
              VeskX509NameEntry* entry = entries->getX509NameEntry(e);
              const unsigned char* value = entry->getEntryValue();
              // A relative name entry prints as short name "=" value; a null value prints as
              // nothing after the "=".
              out += "      " + entry->getEntryShortName() + "=" + (value ? reinterpret_cast<const char*>(value) : "") + "\n";
              // These two calls only reach the getters; their results are dropped.
              entry->getEntryLongName();
              entry->getSet();
            }
          }
          // Reason bits 0 to 7 are each tested and printed by number, not by a catalogue label.
          for (int r = 0; r < 8; ++r) {
            if (point->IsDistReason(r)) out += "      reason " + std::to_string(r) + "\n";
          }
          Names(out, point->getIssuer(), "      ");
        }
      }
      return;
    case VeskX509Oid::kAuthorityInfoAccess:
      if (auto* info = cert.getAuthorityInfo()) {
        for (int i = 0; i < info->getCount(); ++i) {
          // Access method and location share index i, so each entry prints as a pair of lines.
          out += "    " + Catalogue(22370) + ": " + info->getMethod(i)->getLongName() + "\n";
          out += "    " + Catalogue(22369) + ": " + info->getLocation(i)->getValue() + "\n";
        }
      }
      return;
    default:
      // Unrecognised extensions show their raw value bytes as an indented hexadecimal block.
      out += "    " + Hex(raw.getValue(), raw.getLength()) + "\n";
      return;
  }
}

}  // namespace

// When the object holds no parsed certificate, the output is the single line for catalogue text
// 22311. Otherwise every section follows in a fixed order: fields, fingerprints, extensions,
// status and path.
std::string CertificateText(VeskX509Certificate& cert, int dateFormat) {
  std::string out;
  if (!cert.getX509()) {
    out += Catalogue(22311) + "\n";
    return out;
  }
  // The stored version is zero-based, so a stored 2 prints as "V3".
  Line(out, 22101, "V" + std::to_string(cert.getVersion() + 1));
  Line(out, 22102, Trimmed(cert.getSerialNumber()));
  // The result is dropped; the call only reaches this getter.
  cert.getLongSerialNumber();
  if (VeskX509Algorithm* algorithm = cert.getSignAlgorithm()) {
    Line(out, 22103, algorithm->identifier.getLongName());
    algorithm->getParameterType();
    algorithm->getParameterValue();
  }
  Line(out, 22104, Hex(cert.getSignature(), cert.getSignatureLength()));
  Line(out, 22105, cert.getIssuerCN());
  // The distinguished name is appended as the getter returns it, with no label, right after the
  // common-name line.
  out += cert.getIssuerDN();
  Line(out, 22106, Date(cert.getNotBefore(), dateFormat));
  Line(out, 22107, Date(cert.getNotAfter(), dateFormat));
  Line(out, 22108, cert.getSubjectCN());
  out += cert.getSubjectDN();
  if (VeskX509PublicKey* key = cert.getPublicKey()) {
    VeskX509Algorithm* algorithm = key->getAlgorithm();
    // The algorithm name is empty when the key has no algorithm. The bit count always comes from
    // getRsaLength.
    Line(out, 22109, (algorithm ? algorithm->identifier.getLongName() : std::string()) + " (" +
                         std::to_string(key->getRsaLength()) + " bits)");
    if (algorithm) algorithm->getParameterLength();
    out += "    " + Hex(key->getKey(), key->getKeyLength()) + "\n";
  }
  Line(out, 22110, cert.getHashAlgorithm()->identifier.getLongName());
  // The SHA-1 fingerprint is read as 20 bytes and the MD5 one below it as 16.
  Line(out, 22111, Hex(cert.getHashCode(VeskX509Oid::kRSA_SHA1), 20));
  out += "    MD5: " + Hex(cert.getHashCode(VeskX509Oid::kMD5), 16) + "\n";

  VeskX509Extensions* extensions = cert.getExtensions();
  for (int i = 0; extensions && i < extensions->getNumExtensions(); ++i) {
    VeskX509Extension* raw = extensions->getExtension(i);
    VeskX509Oid* oid = raw->getOid();
    // Each extension's header shows its catalogue name, its dotted OID and the critical or
    // non-critical text (22371 or 22372).
    out += Catalogue(extensions->getExtensionResId(i)) + " [" + extensions->getExtensionDottedOid(i) + " - " +
           Catalogue(raw->critical ? 22371 : 22372) + "]\n";
    // An extension with no OID object is passed as kNone, so it takes the hexadecimal default.
    ExtensionBody(out, cert, oid ? oid->getId() : VeskX509Oid::kNone, *raw, dateFormat);
    extensions->getExtensionOid(i);
  }

  int statusId = cert.getCertStatusStringResId();
  // The status number is always printed; its text is added only when the resource id is positive.
  out += "Status " + std::to_string(cert.status) + ": " + (statusId > 0 ? Catalogue(statusId) : std::string()) + "\n";
  if (VeskX509Certificates* path = cert.getCertPathChain()) {
    out += Catalogue(22378) + ":\n";
    for (int i = 0; i < path->getNumCertificates(); ++i) {
      // Each certificate of the chain is indented two more spaces than the one before: index 2
      // gets 4 + 4 = 8 spaces.
      out += "    " + std::string(static_cast<size_t>(i) * 2, ' ') + path->getCertificate(i)->getSubjectCN() + "\n";
    }
  }
  return out;
}

}  // namespace palisar
