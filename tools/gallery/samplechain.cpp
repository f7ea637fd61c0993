// SPDX-License-Identifier: Apache-2.0
// The gallery's generated chain: keys, certificates with their extensions, and a database on disk.
#include "tools/gallery/samplechain.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>

namespace {

// The context names the issuer and subject, which the "hash" and "keyid:always" values read their
// key identifiers from. A value that cannot be turned into an extension adds nothing and reports
// nothing. X509_add_ext stores a copy, so this one is freed.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  if (X509_EXTENSION* ext = ::X509V3_EXT_conf_nid(nullptr, &context, nid, value)) {
    ::X509_add_ext(cert, ext, -1);
    ::X509_EXTENSION_free(ext);
  }
}

// A certificate for key named by the pairs (field, value), signed by signer (issuer
// null: self-signed), valid from a day ago for days.
X509* Make(EVP_PKEY* key, const std::initializer_list<std::pair<const char*, const char*>>& name, long serial,
           X509* issuer, EVP_PKEY* signer, bool authority, long days) {
  // Version 2 is X.509 v3, which the extensions need. Validity starts a day before now, and 365
  // days gives notAfter 31,536,000 seconds ahead. Returns null only when allocation fails.
  X509* cert = ::X509_new();
  if (!cert) return nullptr;
  ::X509_set_version(cert, 2);
  ::ASN1_INTEGER_set(::X509_get_serialNumber(cert), serial);
  ::X509_gmtime_adj(::X509_getm_notBefore(cert), -86400);
  ::X509_gmtime_adj(::X509_getm_notAfter(cert), days * 86400);
  X509_NAME* subject = ::X509_get_subject_name(cert);
  for (const auto& [field, value] : name) {
    ::X509_NAME_add_entry_by_txt(subject, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value), -1,
                                 -1, 0);
  }
  ::X509_set_issuer_name(cert, issuer ? ::X509_get_subject_name(issuer) : subject);
  ::X509_set_pubkey(cert, key);
  // A self-signed certificate is its own issuer for the extension context.
  X509* ca = issuer ? issuer : cert;
  // An authority gets CA:TRUE with certificate and CRL signing. Anything else gets CA:FALSE,
  // signature and key-encipherment usage, and client and e-mail extended usage. The authority key
  // identifier is added only when another certificate signed this one.
  AddExtension(cert, ca, NID_basic_constraints, authority ? "critical,CA:TRUE" : "critical,CA:FALSE");
  AddExtension(cert, ca, NID_key_usage, authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,keyEncipherment");
  AddExtension(cert, ca, NID_subject_key_identifier, "hash");
  if (issuer) AddExtension(cert, ca, NID_authority_key_identifier, "keyid:always");
  if (!authority) AddExtension(cert, ca, NID_ext_key_usage, "clientAuth,emailProtection");
  ::X509_sign(cert, signer, ::EVP_sha256());
  return cert;
}

bool WritePem(const std::filesystem::path& file, std::initializer_list<X509*> certs) {
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "vesk-gallery: cannot write %s\n", file.c_str());
    return false;
  }
  bool ok = true;
  // ok is on the right of && so every certificate is still written after a failed one, while a
  // single failure keeps the result false.
  for (X509* cert : certs) ok = ::PEM_write_X509(out, cert) == 1 && ok;
  return std::fclose(out) == 0 && ok;
}

}  // namespace

SampleChain::SampleChain()
    : m_rootKey(::EVP_EC_gen("P-256")), m_intermediateKey(::EVP_EC_gen("P-256")), m_leafKey(::EVP_EC_gen("P-256")) {
  m_root = Make(m_rootKey, {{"C", "BR"}, {"O", "Gallery Trust Services"}, {"CN", "Gallery Root Authority"}}, 1, nullptr,
                m_rootKey, true, 3650);
  m_intermediate = Make(m_intermediateKey,
                        {{"C", "BR"}, {"O", "Gallery Trust Services"}, {"CN", "Gallery Issuing Authority 2"}}, 2,
                        m_root, m_rootKey, true, 1825);
  m_leaf = Make(m_leafKey,
                {{"C", "BR"}, {"O", "Gallery Bank"}, {"OU", "Branch 0042"}, {"CN", "Maria Aparecida dos Santos"}}, 3,
                m_intermediate, m_intermediateKey, false, 365);
  // A common name has at most 64 characters; this one is still far wider than a list.
  m_longNamed = Make(m_leafKey,
                     {{"O", "Gallery Bank"},
                      {"CN", "Departamento de Tecnologia da Informação - Certificado de Teste"}},
                     4, m_intermediate, m_intermediateKey, false, 365);
  m_authorities = sk_X509_new_null();
  m_personal = sk_X509_new_null();
  // The stacks hold references of their own.
  for (X509* ca : {m_intermediate, m_root}) {
    ::X509_up_ref(ca);
    // After the up-ref each certificate holds two references, one dropped by the stack's pop_free
    // and one by the destructor's own loop.
    sk_X509_push(m_authorities, ca);
  }
  for (X509* cert : {m_leaf, m_longNamed}) {
    ::X509_up_ref(cert);
    sk_X509_push(m_personal, cert);
  }
}

SampleChain::~SampleChain() {
  // The stacks are freed first, then the members drop their references, and the keys go last.
  sk_X509_pop_free(m_authorities, ::X509_free);
  sk_X509_pop_free(m_personal, ::X509_free);
  for (X509* cert : {m_root, m_intermediate, m_leaf, m_longNamed}) ::X509_free(cert);
  for (EVP_PKEY* key : {m_rootKey, m_intermediateKey, m_leafKey}) ::EVP_PKEY_free(key);
}

bool SampleChain::WriteDatabase(const std::string& directory) const {
  const std::filesystem::path base = std::filesystem::path(directory) / "security" / "certificates";
  // Writes directory/security/certificates/{personal,intermediateCAs,trustedCAs}/X509CertDB.mep.
  // The && stops at the first failure, leaving the later lists unwritten.
  return WritePem(base / "personal" / "X509CertDB.mep", {m_leaf, m_longNamed}) &&
         WritePem(base / "intermediateCAs" / "X509CertDB.mep", {m_intermediate}) &&
         WritePem(base / "trustedCAs" / "X509CertDB.mep", {m_root});
}
