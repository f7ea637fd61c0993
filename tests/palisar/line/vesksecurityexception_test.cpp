// SPDX-License-Identifier: Apache-2.0
// The security library's exceptions carry its catalogue texts, found from Quenor's module.
#include "palisar/line/vesksecurityexception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "palisar/x509/veskx509object.h"

// Each case pairs a factory with the catalogue id, the text why() must return and the class name;
// the object it makes is owned by a unique_ptr, so a failed expectation does not leak it.
TEST(SecurityExceptions, CarryTheirTextsIdsAndNames) {
  struct Case {
    std::function<VeskException*()> make;
    unsigned id;
    const char* text;
    const char* name;
  };
  const Case cases[] = {
      {[] { return new VeskSecurityException; }, 22216, "Fatal Error: Security libraries not inited",
       "VeskSecurityException"},
      {[] { return new VeskCertificateExpiredException; }, 22010, "Certificate has expired",
       "VeskCertificateExpiredException"},
      {[] { return new VeskCertificateNotYetValidException; }, 22009, "Certificate is not yet valid",
       "VeskCertificateNotYetValidException"},
      {[] { return new VeskCertificateEncodingException; }, 22006,
       "Unable to decode Issuer Public Key", "VeskCertificateEncodingException"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<VeskException> e(c.make());
    EXPECT_EQ(e->why(), c.text);
    EXPECT_EQ(e->GetErrorCode(), c.id);
    EXPECT_STREQ(e->GetClassNameA(), c.name);
    // Clone is called through the base pointer, so the copy's class name shows whether the derived
    // type survives cloning.
    std::unique_ptr<VeskException> copy(e->Clone());
    EXPECT_STREQ(copy->GetClassNameA(), c.name) << "a clone keeps the most derived type";
  }
}

TEST(SecurityExceptions, PlainIdLookupStartingAtQuenorFindsPalisarTexts) {
  // A base VeskException built from the bare id 22216 must resolve the same text as
  // VeskSecurityException, so the plain id lookup reaches the security library's catalogue.
  EXPECT_EQ(VeskException(22216u).why(), "Fatal Error: Security libraries not inited");
}

TEST(SecurityExceptions, ThrowKeepsTheType) {
  VeskSecurityException e;
  // Throw is called through a TXOwl reference, so the expectation holds only if what is thrown is
  // caught as VeskSecurityException and not merely as the static base type.
  EXPECT_THROW(static_cast<TXOwl&>(e).Throw(), VeskSecurityException);
}

TEST(VeskX509Object, AnswersItsClassName) {
  const VeskX509Object object;
  EXPECT_STREQ(object.GetClassNameA(), "VeskX509Object");
}
