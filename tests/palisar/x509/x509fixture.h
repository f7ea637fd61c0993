// SPDX-License-Identifier: Apache-2.0
// Shared set-up of the certificate-model and store tests: a security context, a
// private application directory and the test PKI.
#pragma once

#include <cstdlib>
#include <string>

#include "palisar/line/veskusesecurity.h"
#include "quenor/base/veskdiskobject.h"
#include "tests/support/testpki.h"

namespace vesktest {

class SecurityFixture {
 protected:
  VeskUseSecurity m_security{true, false};
};

// Points the application directory at a fresh temporary directory for one test.
class AppDirFixture : public SecurityFixture {
 protected:
  AppDirFixture() { VeskDiskObject::SetApplicationDirectory(m_dir.Path()); }
  ~AppDirFixture() { VeskDiskObject::SetApplicationDirectory(""); }

  std::string Category(const char* folder) const { return m_dir / (std::string(folder) + "/X509CertDB.mep"); }
  std::string Trusted() const { return Category("security/certificates/trustedCAs"); }
  std::string Intermediates() const { return Category("security/certificates/intermediateCAs"); }
  std::string Personal() const { return Category("security/certificates/personal"); }
  std::string Crls() const { return m_dir / "security/certificates/crls"; }

  TempDir m_dir;
};

}  // namespace vesktest
