// SPDX-License-Identifier: Apache-2.0
// A certificate chain made for the gallery: an authority, an intermediate and a person.
#pragma once

#include <openssl/x509.h>

#include <string>

// Three certificates made with OpenSSL at start: root (self-signed authority),
// intermediate (signed by root) and leaf (a personal certificate signed by the
// intermediate, with a long common name), and a second personal certificate whose
// name is longer than any list is wide. All owned here, freed with the chain.
class SampleChain {
 public:
  SampleChain();
  ~SampleChain();
  SampleChain(const SampleChain&) = delete;
  SampleChain& operator=(const SampleChain&) = delete;

  X509* Root() const { return m_root; }
  X509* Intermediate() const { return m_intermediate; }
  X509* Leaf() const { return m_leaf; }
  X509* LongNamed() const { return m_longNamed; }
  // The authorities (intermediate, root); owned here.
  STACK_OF(X509)* Authorities() const { return m_authorities; }
  // The personal certificates (leaf, long-named); owned here.
  STACK_OF(X509)* Personal() const { return m_personal; }

  // Writes the chain as a certificate database below directory (the personal,
  // intermediate and trusted lists); false with the reason on standard error.
  bool WriteDatabase(const std::string& directory) const;

 private:
  EVP_PKEY* m_rootKey = nullptr;
  EVP_PKEY* m_intermediateKey = nullptr;
  EVP_PKEY* m_leafKey = nullptr;
  X509* m_root = nullptr;
  X509* m_intermediate = nullptr;
  X509* m_leaf = nullptr;
  X509* m_longNamed = nullptr;
  STACK_OF(X509)* m_authorities = nullptr;
  STACK_OF(X509)* m_personal = nullptr;
};
