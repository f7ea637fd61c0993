// Shared set-up of the certificate-model tests: a security context and the test PKI.
#pragma once

#include "palisar/line/veskusesecurity.h"
#include "tests/support/testpki.h"

namespace vesktest {

class SecurityFixture {
 protected:
  VeskUseSecurity m_security{true, false};
};

}  // namespace vesktest
