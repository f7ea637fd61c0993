// SPDX-License-Identifier: Apache-2.0
// Shared set-up of the export tests: a security context, the headless user, a small
// authority tree with personal certificates and their keys, and readers of the files written.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "tests/palisar/x509/x509fixture.h"
#include "tests/support/headlessapp.h"
#include "tests/support/testpki.h"

namespace vesktest {

// The subjects' common names of certs, in order.
inline std::vector<std::string> Names(const STACK_OF(X509)* certs) {
  std::vector<std::string> names;
  for (int i = 0; certs && i < sk_X509_num(certs); ++i) {
    char cn[256] = {};
    ::X509_NAME_get_text_by_NID(::X509_get_subject_name(sk_X509_value(certs, i)), NID_commonName, cn, sizeof cn);
    names.push_back(cn);
  }
  return names;
}

class ExportFixture : public AppDirFixture {
 protected:
  ExportFixture()
      : m_root(MakeCert(Serial(CaSpec("Export Root"), 1))),
        m_intermediate(MakeCert(Serial(CaSpec("Export Intermediate"), 2), &m_root)),
        m_user(MakeCert(Serial(LeafSpec("Export User"), 3), &m_intermediate)),
        m_stranger(MakeCert(Serial(LeafSpec("Export Stranger"), 4), &m_intermediate)),
        m_authorities(sk_X509_new_null()) {
    // The administration's all-authorities list: trusted roots, then intermediates.
    for (X509* cert : {m_root.get(), m_intermediate.get()}) {
      ::X509_up_ref(cert);
      sk_X509_push(m_authorities.get(), cert);
    }
  }

  static CertSpec Serial(CertSpec profile, unsigned char serial) {
    profile.serial = {serial};
    return profile;
  }

  // A file in the test's directory.
  std::string File(const std::string& name) const { return m_dir / ("export/" + name); }

  // The store's key file and export marker of cert (the key name is the
  // issuer-and-serial hash in hex).
  std::string KeyFile(X509* cert) const { return m_dir / ("security/certificates/personal/keys/" + KeyName(cert)); }
  std::string MarkerFile(X509* cert) const {
    return m_dir / ("security/certificates/personal/keys/exportable/" + KeyName(cert));
  }
  // Stores cert's key (or another key) under password, with the marker when exportable.
  void StoreKey(X509* cert, EVP_PKEY* key, const std::string& password, bool exportable) const {
    WriteKeyFile(KeyFile(cert), cert, key, password);
    if (exportable) WriteText(MarkerFile(cert), "");
  }

  static unsigned FileMode(const std::string& path) {
    struct ::stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static palisar::crypto::Pkcs7Ptr ReadPkcs7(const std::string& path) {
    const std::string der = Contents(path);
    const unsigned char* at = reinterpret_cast<const unsigned char*>(der.data());
    return palisar::crypto::Pkcs7Ptr(::d2i_PKCS7(nullptr, &at, static_cast<long>(der.size())));
  }
  static palisar::crypto::Pkcs12Ptr ReadPkcs12(const std::string& path) {
    const std::string der = Contents(path);
    const unsigned char* at = reinterpret_cast<const unsigned char*>(der.data());
    return palisar::crypto::Pkcs12Ptr(::d2i_PKCS12(nullptr, &at, static_cast<long>(der.size())));
  }
  HeadlessApp m_app;
  Issued m_root, m_intermediate, m_user, m_stranger;
  palisar::crypto::X509StackPtr m_authorities;

 private:
  static std::string KeyName(X509* cert) {
    char text[16];
    std::snprintf(text, sizeof text, "%lx.evp", ::X509_issuer_and_serial_hash(cert) & 0xFFFFFFFFUL);
    return text;
  }
};

}  // namespace vesktest
