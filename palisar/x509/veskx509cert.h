// SPDX-License-Identifier: Apache-2.0
// One certificate for the rest of the system: verification verdict, fields and extensions.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "palisar/crypto/openssl.h"
#include "palisar/crypto/opensslptr.h"
#include "palisar/export.h"
#include "palisar/x509/veskx509ext.h"
#include "palisar/x509/veskx509object.h"
#include "palisar/x509/veskx509oid.h"
#include "palisar/x509/veskx509policy.h"
#include "quenor/base/veskdate.h"

class TWindow;
class VeskSSLComm;
class VeskUseSecurity;
class VeskX509Certificates;

// Wraps one X509 (not owned, never freed). Verifies it once when built, against
// the stored authorities and optionally the revocation lists, and keeps the
// verdict in status. Everything a getter hands out is built on first request and
// belongs to this object until it is destroyed.
class PALISAR_EXPORT VeskX509Certificate final : public VeskX509Object {
 public:
  // Status codes of the system's own beside OpenSSL's verification errors (2-50).
  static constexpr int kStatusValid = 0;
  static constexpr int kStatusNameMismatch = 51;
  static constexpr int kStatusNotVerified = 52;

  // Throws VeskSecurityException without an initialised security context.
  // caList (may be null: then the stored authorities are loaded) is borrowed.
  // verify false: status 52, no verification.
  VeskX509Certificate(TWindow* parent, X509* certificate, VeskUseSecurity* security, STACK_OF(X509)* caList,
                      bool verify, bool checkCRLs, bool ignoreExpiredCRL);
  // The server certificate of an SSL connection (borrowed; GetPeerCertificate,
  // which the connection keeps), always set up: verified when verify is true,
  // status 52 otherwise. A null connection, or one without a peer certificate,
  // gives status 52 and no certificate.
  VeskX509Certificate(TWindow* parent, VeskSSLComm* connection, VeskUseSecurity* security, STACK_OF(X509)* caList,
                      bool verify, bool checkCRLs, bool ignoreExpiredCRL);
  // A literal null certificate: as a null X509.
  VeskX509Certificate(TWindow* parent, std::nullptr_t, VeskUseSecurity* security, STACK_OF(X509)* caList,
                      bool verify, bool checkCRLs, bool ignoreExpiredCRL)
      : VeskX509Certificate(parent, static_cast<X509*>(nullptr), security, caList, verify, checkCRLs,
                            ignoreExpiredCRL) {}
  ~VeskX509Certificate() override;
  VeskX509Certificate(const VeskX509Certificate&) = delete;
  VeskX509Certificate& operator=(const VeskX509Certificate&) = delete;

  const char* GetClassNameA() const override { return "VeskX509Certificate"; }

  // Verifies (or not) and sets status; OpenSSL's error queue is empty afterwards.
  void SetupCertificate(bool verify, bool checkCRLs);
  // The verify callback used with revocation lists: accepts no error, and an
  // expired list when ignoreCRLExpired is set.
  static int CertVerifyCallBack(int ok, X509_STORE_CTX* ctx);

  X509* getX509() const { return m_cert; }
  long getVersion() const;
  // The serial's content bytes in upper-case hexadecimal, 18 bytes a line.
  std::string getSerialNumber() const;
  long getLongSerialNumber() const;
  // Owned by this object; null when the certificate has none.
  VeskX509Algorithm* getSignAlgorithm();
  // The signature value bytes and a 0 byte; getSignatureLength of them.
  const unsigned char* getSignature();
  int getSignatureLength() const;
  std::string getSubjectCN() const;
  std::string getIssuerCN() const;
  std::string getSubjectDN() const;
  std::string getIssuerDN() const;
  // The validity period's ends as stored (GMT), owned by this object; null without a certificate.
  VeskDate* getNotBefore();
  VeskDate* getNotAfter();
  // Always SHA-1 without a parameter.
  VeskX509Algorithm* getHashAlgorithm();
  // MD5 (4, 8: 16 bytes) or SHA-1 (64, 65: 20 bytes) of the certificate, then a 0
  // byte; null for any other id.
  const unsigned char* getHashCode(VeskX509Oid::X509OID id);
  VeskX509PublicKey* getPublicKey();
  int getNumExtensions() const;
  VeskX509Extensions* getExtensions() const { return m_extensions.get(); }

  VeskX509PKeyUsagePeriod* getPKeyUsagePeriod();
  VeskX509AuthKeyId* getAuthorityKeyID();
  VeskX509SubjectKeyId* getSubjectKeyID();
  VeskX509AlternativeNames* getSubjectAltNames();
  VeskX509BasicConstraints* getBasicConstraints();
  VeskX509CertificatePolicies* getCertificatePolicies();
  VeskX509CRLDistPoints* getDistributionPoints();
  VeskX509KeyUsage* getKeyUsage();
  VeskX509ExtKeyUsage* getExtKeyUsage();
  VeskX509AuthorityInfo* getAuthorityInfo();
  VeskX509NetscapeCertType* getNetscapeCertType();
  // One such wrapper is kept: asking for another id replaces it.
  VeskX509NetscapeOther* getNetscapeOther(VeskX509Oid::X509OID id);

  // Catalogue id of the status text; -1 for a status without one.
  int getCertStatusStringResId() const;
  static int StatusStringResId(int status);
  bool checkValidity() const { return true; }
  bool checkValidity(const tm*) const { return true; }
  // The verified path, leaf first; null without a verification or a path.
  VeskX509Certificates* getCertPathChain();
  // The verify context's path itself (owned by the context), or null.
  STACK_OF(X509)* getCertX509Chain() const;

  // Overwritten by the handshake checks before the certificate is shown.
  int status = kStatusNotVerified;

  // One process-wide flag: the set-up that loaded revocation lists last decides it.
  static bool ignoreCRLExpired;

 private:
  template <class W>
  struct Cached {
    // Outlives the wrapper that reads it; its deleter (the extension type's own free
    // call) stays inside the library.
    std::shared_ptr<void> decoded;
    std::unique_ptr<W> wrapper;
  };
  template <class W, class T, class Make>
  W* FromExtension(Cached<W>& slot, VeskX509Oid::X509OID id, Make make);
  std::string NameCN(const X509_NAME* name) const;

  TWindow* m_parent;
  X509* m_cert = nullptr;
  VeskUseSecurity* m_security;
  bool m_ignoreExpiredCRL;
  STACK_OF(X509)* m_caList;
  palisar::crypto::X509StackPtr m_ownedCaList;  // set when the set-up loaded the list itself
  palisar::crypto::X509StorePtr m_store;
  palisar::crypto::X509StoreCtxPtr m_ctx;
  std::unique_ptr<VeskX509Extensions> m_extensions;
  std::unique_ptr<VeskX509Certificates> m_path;
  std::unique_ptr<X509_ALGOR, palisar::crypto::FreeWith<::X509_ALGOR_free>> m_hashAlgorithmRecord;
  std::unique_ptr<VeskX509Algorithm> m_hashAlgorithm;
  std::unique_ptr<VeskX509Algorithm> m_signAlgorithm;
  std::unique_ptr<VeskX509PublicKey> m_publicKey;
  std::vector<unsigned char> m_signature;
  std::vector<unsigned char> m_sha1;
  std::vector<unsigned char> m_md5;
  std::unique_ptr<VeskDate> m_notBefore;
  std::unique_ptr<VeskDate> m_notAfter;
  Cached<VeskX509BasicConstraints> m_basicConstraints;
  Cached<VeskX509PKeyUsagePeriod> m_usagePeriod;
  Cached<VeskX509AuthKeyId> m_authKeyId;
  Cached<VeskX509SubjectKeyId> m_subjectKeyId;
  Cached<VeskX509AlternativeNames> m_altNames;
  Cached<VeskX509CertificatePolicies> m_policies;
  Cached<VeskX509CRLDistPoints> m_distPoints;
  Cached<VeskX509KeyUsage> m_keyUsage;
  Cached<VeskX509ExtKeyUsage> m_extKeyUsage;
  Cached<VeskX509AuthorityInfo> m_authorityInfo;
  Cached<VeskX509NetscapeCertType> m_nsCertType;
  std::unique_ptr<ASN1_TYPE, palisar::crypto::FreeWith<::ASN1_TYPE_free>> m_nsOtherValue;
  std::unique_ptr<VeskX509NetscapeOther> m_nsOther;
};

// An OpenSSL certificate stack as an indexed list; one current element at a time.
class PALISAR_EXPORT VeskX509Certificates final : public VeskX509Object {
 public:
  // Throws VeskSecurityException when security is null. stack (may be null) is borrowed.
  VeskX509Certificates(TWindow* parent, STACK_OF(X509)* stack, VeskUseSecurity* security);
  ~VeskX509Certificates() override;
  VeskX509Certificates(const VeskX509Certificates&) = delete;
  VeskX509Certificates& operator=(const VeskX509Certificates&) = delete;

  const char* GetClassNameA() const override { return "VeskX509Certificates"; }

  // Count; -1 without a stack.
  int getNumCertificates() const { return m_count; }
  // Element i, unverified (status 52), owned by the list until the next call;
  // null outside 0..count-1 (the previous element is discarded either way).
  VeskX509Certificate* getCertificate(int i);

 private:
  int m_count;
  STACK_OF(X509)* m_stack;
  std::unique_ptr<VeskX509Certificate> m_current;
  VeskUseSecurity* m_security;
  TWindow* m_parent;
};

// The name's entries from the last to the first, each "short name=value\r\n".
PALISAR_EXPORT std::string X509_NAME_one_entry_per_line(const X509_NAME* name);
