// SPDX-License-Identifier: Apache-2.0
// The extensions of a certificate and the wrappers of the simple extension types.
//
// Every wrapper borrows the OpenSSL structure it is built from: the structure
// must outlive the wrapper (the certificate object keeps both). A null structure
// gives an empty wrapper: counts -1, getters null, "" or -1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "palisar/crypto/openssl.h"
#include "palisar/export.h"
#include "palisar/x509/veskx509name.h"
#include "palisar/x509/veskx509object.h"
#include "palisar/x509/veskx509oid.h"
#include "quenor/base/veskdate.h"

// One raw extension: flags, the DER bytes of its value and its identifier, copied
// when built.
class PALISAR_EXPORT VeskX509Extension final : public VeskX509Object {
 public:
  // Null gives present false, no value, no identifier.
  explicit VeskX509Extension(const X509_EXTENSION* extension);
  ~VeskX509Extension() override;
  VeskX509Extension(const VeskX509Extension&) = delete;
  VeskX509Extension& operator=(const VeskX509Extension&) = delete;

  const char* GetClassNameA() const override { return "VeskX509Extension"; }

  bool IsPresent() const { return present; }
  bool IsCritical() const { return critical; }
  // Bytes of the DER-encoded value; 0 without an extension.
  int getLength() const { return length; }
  // The value bytes followed by a 0 byte, owned by this object; null without an extension.
  const unsigned char* getValue() const { return m_value.empty() ? nullptr : m_value.data(); }
  // Owned by this object; null without an extension.
  VeskX509Oid* getOid() const { return m_identifier.get(); }

  bool present = false;
  bool critical = false;
  int length = 0;

 private:
  std::vector<unsigned char> m_value;
  std::unique_ptr<VeskX509Oid> m_identifier;
};

// The extension list of one certificate.
class PALISAR_EXPORT VeskX509Extensions final : public VeskX509Object {
 public:
  // extensions (may be null) is borrowed: it belongs to the certificate.
  explicit VeskX509Extensions(const STACK_OF(X509_EXTENSION)* extensions);
  ~VeskX509Extensions() override;
  VeskX509Extensions(const VeskX509Extensions&) = delete;
  VeskX509Extensions& operator=(const VeskX509Extensions&) = delete;

  const char* GetClassNameA() const override { return "VeskX509Extensions"; }

  // Count; 0 without a list.
  int getNumExtensions() const;
  // Extension index, owned by the list until the next call. At or past the count:
  // an object whose present flag is false. Negative: null.
  VeskX509Extension* getExtension(int index);
  // Length of the first extension with that identifier (0 when there is none);
  // *out receives a new extension the caller deletes, or null.
  int getExtension(VeskX509Oid::X509OID id, VeskX509Extension** out);
  // The extension decoded by OpenSSL, owned by the caller (free it with the free
  // function of its type); null when absent, duplicated or undecodable.
  void* getExtension(VeskX509Oid::X509OID id);
  // Display id of the extension's identifier; 22137 for a bad index.
  int getExtensionResId(int index) const;
  bool IsExtensionPresent(VeskX509Oid::X509OID id) const;
  // By display id (22112-22136); any other id answers false.
  bool IsExtensionPresent(int resId) const;
  // "??????" for a bad index.
  std::string getExtensionDottedOid(int index) const;
  // Owned by the list until the next call; null for a bad index.
  VeskX509Oid* getExtensionOid(int index);

 private:
  const X509_EXTENSION* At(int index) const;

  const STACK_OF(X509_EXTENSION)* m_extensions;
  std::unique_ptr<VeskX509Extension> m_current;
  std::unique_ptr<VeskX509Oid> m_currentOid;
};

// Key usage bits 0 to 8.
class PALISAR_EXPORT VeskX509KeyUsage final : public VeskX509Object {
 public:
  VeskX509KeyUsage(const ASN1_BIT_STRING* bits, bool critical);
  const char* GetClassNameA() const override { return "VeskX509KeyUsage"; }

  bool IsDigitalSignature() const { return Bit(0); }
  bool IsNonRepudiation() const { return Bit(1); }
  bool IsKeyEncipherment() const { return Bit(2); }
  bool IsDataEncipherment() const { return Bit(3); }
  bool IsKeyAgreement() const { return Bit(4); }
  bool IsKeyCertSign() const { return Bit(5); }
  bool IsCRLSign() const { return Bit(6); }
  bool IsEncipherOnly() const { return Bit(7); }
  bool IsDecipherOnly() const { return Bit(8); }
  bool IsPresent() const { return m_bits != nullptr; }
  VeskX509Oid* getOid() { return &m_oid; }

  bool critical;

 private:
  bool Bit(int n) const;
  const ASN1_BIT_STRING* m_bits;
  VeskX509Oid m_oid;
};

// Extended key usage: the six known purposes as flags, every other one kept in order.
class PALISAR_EXPORT VeskX509ExtKeyUsage final : public VeskX509Object {
 public:
  VeskX509ExtKeyUsage(const STACK_OF(ASN1_OBJECT)* purposes, bool critical);
  ~VeskX509ExtKeyUsage() override;
  const char* GetClassNameA() const override { return "VeskX509ExtKeyUsage"; }

  bool IsServer_auth() const { return m_server; }
  bool IsClient_auth() const { return m_client; }
  bool IsCode_sign() const { return m_code; }
  bool IsEmail_protect() const { return m_email; }
  bool IsTime_stamp() const { return m_time; }
  bool IsOCSP_sign() const { return m_ocsp; }
  bool IsPresent() const { return m_present; }
  int getUnknowPurposeCount() const { return static_cast<int>(m_unknown.size()); }
  // The i-th other purpose, owned by this object; null outside 0..count-1.
  VeskX509Oid* getUnknowPurpose(int i) const;
  // A new identifier for id, owned by this object and replacing the one given
  // before; does not look at the extension.
  VeskX509Oid* getPurposeOID(VeskX509Oid::X509OID id);
  VeskX509Oid* getOid() { return &m_oid; }

  bool critical;

 private:
  bool m_present = false;
  bool m_server = false, m_client = false, m_code = false, m_email = false, m_time = false, m_ocsp = false;
  std::vector<std::unique_ptr<VeskX509Oid>> m_unknown;
  std::unique_ptr<VeskX509Oid> m_purpose;
  VeskX509Oid m_oid;
};

class PALISAR_EXPORT VeskX509BasicConstraints final : public VeskX509Object {
 public:
  VeskX509BasicConstraints(const BASIC_CONSTRAINTS* constraints, bool critical);
  const char* GetClassNameA() const override { return "VeskX509BasicConstraints"; }

  bool IsPresent() const { return m_constraints != nullptr; }
  bool IsCertificateAuthority() const;
  // The path length when the authority flag is set and the field present, else -1.
  long getPathLenConstraint() const;
  bool IsPathLenPresent() const { return getPathLenConstraint() != -1; }
  VeskX509Oid* getOid() { return &m_oid; }

  bool critical;

 private:
  const BASIC_CONSTRAINTS* m_constraints;
  VeskX509Oid m_oid;
};

// Authority key identifier, from the extension or from bare key bytes.
class PALISAR_EXPORT VeskX509AuthKeyId final : public VeskX509Object {
 public:
  VeskX509AuthKeyId(const AUTHORITY_KEYID* keyId, bool critical);
  // Copies length bytes; no issuer, serial -1, not critical.
  VeskX509AuthKeyId(const unsigned char* key, int length);
  ~VeskX509AuthKeyId() override;
  const char* GetClassNameA() const override { return "VeskX509AuthKeyId"; }

  // Key bytes and a 0 byte, owned by this object; null without a key identifier.
  const unsigned char* getKeyId() const { return m_key.empty() ? nullptr : m_key.data(); }
  // Without a key identifier: -1 (from the extension) or 0 (from bytes).
  int getKeyIdLength() const { return m_keyLength; }
  // The issuer names, owned by this object; null when absent.
  VeskX509Names* getIssuer();
  long getSerialNumber() const;
  VeskX509Oid* getOid() { return &m_oid; }

  bool critical;

 private:
  const AUTHORITY_KEYID* m_keyId = nullptr;
  std::vector<unsigned char> m_key;
  int m_keyLength = -1;
  std::unique_ptr<VeskX509Names> m_issuer;
  VeskX509Oid m_oid;
};

class PALISAR_EXPORT VeskX509SubjectKeyId final : public VeskX509Object {
 public:
  VeskX509SubjectKeyId(const ASN1_OCTET_STRING* keyId, bool critical);
  VeskX509SubjectKeyId(const unsigned char* key, int length);
  const char* GetClassNameA() const override { return "VeskX509SubjectKeyId"; }

  const unsigned char* getKeyId() const { return m_key.empty() ? nullptr : m_key.data(); }
  // Without bytes: -1 (from the extension) or 0 (from bytes).
  int getKeyIdLength() const { return m_keyLength; }
  VeskX509Oid* getOid() { return &m_oid; }

  bool critical;

 private:
  std::vector<unsigned char> m_key;
  int m_keyLength = -1;
  VeskX509Oid m_oid;
};

class PALISAR_EXPORT VeskX509PKeyUsagePeriod final : public VeskX509Object {
 public:
  VeskX509PKeyUsagePeriod(const PKEY_USAGE_PERIOD* period, bool critical);
  ~VeskX509PKeyUsagePeriod() override;
  const char* GetClassNameA() const override { return "VeskX509PKeyUsagePeriod"; }

  bool IsPresent() const { return m_period != nullptr; }
  // A new date from the period's time (as stored, GMT), owned by this object and
  // replacing the date either getter gave before; null without a period or time.
  VeskDate* getNotBefore();
  VeskDate* getNotAfter();
  // The period's times as stored; null when absent.
  const ASN1_GENERALIZEDTIME* NotBeforeTime() const { return m_period ? m_period->notBefore : nullptr; }
  const ASN1_GENERALIZEDTIME* NotAfterTime() const { return m_period ? m_period->notAfter : nullptr; }
  VeskX509Oid* getOid() { return &m_oid; }

  bool critical;

 private:
  const PKEY_USAGE_PERIOD* m_period;
  std::unique_ptr<VeskDate> m_date;
  VeskX509Oid m_oid;
};

// Netscape certificate type bits; bit 4 is not read.
class PALISAR_EXPORT VeskX509NetscapeCertType final : public VeskX509Object {
 public:
  VeskX509NetscapeCertType(const ASN1_BIT_STRING* bits, bool critical);
  const char* GetClassNameA() const override { return "VeskX509NetscapeCertType"; }
  VeskX509Oid* getOid() { return &m_oid; }

  bool sslClient = false;
  bool sslServer = false;
  bool smime = false;
  bool objectSigning = false;
  bool sslCA = false;
  bool smimeCA = false;
  bool objectSigningCA = false;
  bool critical;

 private:
  VeskX509Oid m_oid;
};

// One of the Netscape text extensions (72 to 78).
class PALISAR_EXPORT VeskX509NetscapeOther final : public VeskX509Object {
 public:
  VeskX509NetscapeOther(const ASN1_STRING* text, VeskX509Oid::X509OID id, bool critical);
  const char* GetClassNameA() const override { return "VeskX509NetscapeOther"; }

  std::string getValue() const { return m_value; }
  // -1 without a string.
  int getLength() const { return m_length; }
  VeskX509Oid* getOid() { return &m_oid; }

  bool critical;

 private:
  std::string m_value;
  int m_length = -1;
  VeskX509Oid m_oid;
};

// An algorithm identifier with its parameter.
class PALISAR_EXPORT VeskX509Algorithm final : public VeskX509Object {
 public:
  // algorithm (may be null) is borrowed.
  explicit VeskX509Algorithm(const X509_ALGOR* algorithm);
  const char* GetClassNameA() const override { return "VeskX509Algorithm"; }

  // ASN.1 type of the parameter; -1 without one.
  int getParameterType() const;
  // The parameter's DER content bytes (without tag and length) and a 0 byte,
  // built once and owned by this object; null without a parameter.
  const unsigned char* getParameterValue();
  // Number of content bytes of getParameterValue; -1 without a parameter.
  int getParameterLength();

  VeskX509Oid identifier;

 private:
  const X509_ALGOR* m_algorithm;
  bool m_parameterBuilt = false;
  std::vector<unsigned char> m_parameter;
};

class PALISAR_EXPORT VeskX509PublicKey final : public VeskX509Object {
 public:
  // key (may be null) is borrowed.
  explicit VeskX509PublicKey(const X509_PUBKEY* key);
  ~VeskX509PublicKey() override;
  const char* GetClassNameA() const override { return "VeskX509PublicKey"; }

  // Owned by this object; null without a key.
  VeskX509Algorithm* getAlgorithm();
  // The key bit string's bytes and a 0 byte, owned by this object; null without a key.
  const unsigned char* getKey();
  int getKeyLength() const;
  // Key size in bits, or -1 when OpenSSL could not decode the key.
  int getRsaLength() const;

 private:
  const X509_PUBKEY* m_key;
  std::unique_ptr<VeskX509Algorithm> m_algorithm;
  std::vector<unsigned char> m_bytes;
};
