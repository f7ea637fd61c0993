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
      : m_root(MakeCert(WithSubject(CaSpec("Import Root"), "BR", "Vesk Test"))),
        m_intermediate(MakeCert(CaSpec("Import Intermediate"), &m_root)),
        m_server(MakeCert(LeafSpec("server.example"), &m_intermediate)),
        m_user(MakeCert(LeafSpec("Import User"), &m_intermediate)) {}

  static CertSpec WithSubject(CertSpec profile, const char* country, const char* organisation) {
    profile.subject = {{"C", country}, {"O", organisation}, {"CN", profile.cn}};
    return profile;
  }

  // A file in the test's directory.
  std::string File(const std::string& name) const { return m_dir / ("import/" + name); }

  HeadlessApp m_app;
  Issued m_root, m_intermediate, m_server, m_user;
};

}  // namespace vesktest
