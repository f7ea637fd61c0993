// SPDX-License-Identifier: Apache-2.0
// Shared set-up of the import dialog tests: a security context, the headless user and
// a small authority tree with the files a user would import.
#pragma once

#include <string>

#include "tests/palisar/x509/x509fixture.h"
#include "tests/support/headlessapp.h"
#include "tests/support/testpki.h"

namespace vesktest {

class ImportFixture : public AppDirFixture {
 protected:
  ImportFixture()
      : m_root(MakeCert(Serial(WithSubject(CaSpec("Import Root"), "BR", "Vesk Test"), 1))),
        m_intermediate(MakeCert(Serial(CaSpec("Import Intermediate"), 2), &m_root)),
        m_server(MakeCert(Serial(LeafSpec("server.example"), 3), &m_intermediate)),
        m_user(MakeCert(Serial(LeafSpec("Import User"), 4), &m_intermediate)) {}

  static CertSpec WithSubject(CertSpec profile, const char* country, const char* organisation) {
    profile.subject = {{"C", country}, {"O", organisation}, {"CN", profile.cn}};
    return profile;
  }
  // Serials unique per issuer, as an authority gives them.
  static CertSpec Serial(CertSpec profile, unsigned char serial) {
    profile.serial = {serial};
    return profile;
  }

  // A file in the test's directory.
  std::string File(const std::string& name) const { return m_dir / ("import/" + name); }

  HeadlessApp m_app;
  Issued m_root, m_intermediate, m_server, m_user;
};

}  // namespace vesktest
