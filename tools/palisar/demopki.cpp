// SPDX-License-Identifier: Apache-2.0
// A root authority and a server certificate for the main job's loopback host.
#include "tools/palisar/demopki.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace crypto = palisar::crypto;

namespace {

// Builds the demo's two-level PKI with OpenSSL: MakeKey generates P-256 keys, MakeCertificate
// fills in and signs one version-3 certificate, and AddExtension adds each configured extension to
// it. MakeDemoPki makes the self-signed root first, since the leaf needs the root's certificate as
// issuer and the root's key to sign. The write helpers put the results into PEM files for the
// openssl s_server child.
crypto::EvpPkeyPtr MakeKey() { return crypto::EvpPkeyPtr(::EVP_EC_gen("P-256")); }

// The context names both issuer and subject so values such as "hash" and "keyid:always" can reach
// the keys they refer to. X509_add_ext stores its own copy, so the extension is freed here either
// way.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = ::X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) return false;
  const bool added = ::X509_add_ext(cert, extension, -1) == 1;
  ::X509_EXTENSION_free(extension);
  return added;
}

// issuer and issuerKey null: self-signed.
crypto::X509Ptr MakeCertificate(const std::string& cn, long serial, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                                const std::vector<std::pair<int, const char*>>& extensions) {
  crypto::X509Ptr cert(::X509_new());
  // Version value 2 means X.509 v3, needed for extensions. Validity then runs from an hour before
  // now to a day after, so a slightly late clock still finds it valid.
  if (!cert || ::X509_set_version(cert.get(), 2) != 1) return nullptr;
  ::ASN1_INTEGER_set(::X509_get_serialNumber(cert.get()), serial);
  ::X509_gmtime_adj(::X509_getm_notBefore(cert.get()), -3600);
  ::X509_gmtime_adj(::X509_getm_notAfter(cert.get()), 86400);
  // The subject name is filled in place; for a self-signed certificate this same name also becomes
  // the issuer.
  X509_NAME* name = ::X509_get_subject_name(cert.get());
  ::X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1,
                               -1, 0);
  ::X509_set_issuer_name(cert.get(), issuer ? ::X509_get_subject_name(issuer) : name);
  if (::X509_set_pubkey(cert.get(), key) != 1) return nullptr;
  for (const auto& [nid, value] : extensions) {
    // With no issuer the certificate stands as its own issuer in the extension context.
    if (!AddExtension(cert.get(), issuer ? issuer : cert.get(), nid, value)) return nullptr;
  }
  // Signs with the issuer's key, or the certificate's own for a self-signed one, using SHA-256;
  // any failure returns null and frees the partial certificate.
  if (::X509_sign(cert.get(), issuerKey ? issuerKey : key, ::EVP_sha256()) <= 0) return nullptr;
  return cert;
}

}  // namespace

// Stops at the first failing step; out may then keep the keys or root already made.
bool MakeDemoPki(const std::string& host, DemoPki& out) {
  out.rootKey = MakeKey();
  out.leafKey = MakeKey();
  if (!out.rootKey || !out.leafKey) {
    std::fprintf(stderr, "palisar demo: no key could be generated\n");
    return false;
  }
  // Serial 1 for the root and 2 for the leaf keeps the two apart, since both carry the root's name
  // as issuer.
  out.root = MakeCertificate("Palisar Demo Authority", 1, out.rootKey.get(), nullptr, nullptr,
                             {{NID_basic_constraints, "critical,CA:TRUE"},
                              {NID_key_usage, "critical,keyCertSign,cRLSign"},
                              {NID_subject_key_identifier, "hash"}});
  if (!out.root) {
    std::fprintf(stderr, "palisar demo: the authority could not be made\n");
    return false;
  }
  // The host localhost gives "DNS:localhost"; altName must outlive the MakeCertificate call, which
  // receives only its c_str pointer.
  const std::string altName = "DNS:" + host;
  out.leaf = MakeCertificate(host, 2, out.leafKey.get(), out.root.get(), out.rootKey.get(),
                             {{NID_basic_constraints, "CA:FALSE"},
                              {NID_key_usage, "critical,digitalSignature"},
                              {NID_ext_key_usage, "serverAuth"},
                              {NID_subject_alt_name, altName.c_str()},
                              {NID_authority_key_identifier, "keyid:always"}});
  if (!out.leaf) {
    std::fprintf(stderr, "palisar demo: the server certificate could not be made\n");
    return false;
  }
  return true;
}

bool WriteCertificatePem(const std::string& path, X509* certificate) {
  // BioPtr frees the file BIO, which closes the file.
  crypto::BioPtr bio(::BIO_new_file(path.c_str(), "w"));
  return bio && ::PEM_write_bio_X509(bio.get(), certificate) == 1;
}

bool WriteKeyPem(const std::string& path, EVP_PKEY* key) {
  // Mode 0600 applies only when the file is created; an existing file is truncated and keeps its
  // permissions.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  FILE* file = ::fdopen(fd, "w");
  if (!file) {
    ::close(fd);
    return false;
  }
  // No cipher and no password are given, so the key is written unencrypted.
  const bool written = ::PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // fclose flushes and also closes fd; a failed flush makes the result false even when the PEM
  // write succeeded.
  return std::fclose(file) == 0 && written;
}
