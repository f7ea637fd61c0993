// SPDX-License-Identifier: Apache-2.0
// The security library's exceptions, each built from one catalogue id.
#pragma once

#include "palisar/export.h"
#include "quenor/base/veskexception.h"

namespace palisar::detail {

// Gives each exception class copies and throws of its own type.
template <class Self>
class CatalogueException : public VeskException {
 public:
  using VeskException::VeskException;
  VeskException* Clone() const override { return new Self(static_cast<const Self&>(*this)); }
  [[noreturn]] void Throw() override { throw static_cast<Self&>(*this); }
};

}  // namespace palisar::detail

// Thrown by every security class built without an initialised security context:
// "Fatal Error: Security libraries not inited".
class PALISAR_EXPORT VeskSecurityException final
    : public palisar::detail::CatalogueException<VeskSecurityException> {
 public:
  static constexpr unsigned kTextId = 22216;
  VeskSecurityException() : CatalogueException(kTextId) {}
  const char* GetClassNameA() const override { return "VeskSecurityException"; }
};

// The certificate exceptions are offered to the host; the library never throws them.
class PALISAR_EXPORT VeskCertificateExpiredException final
    : public palisar::detail::CatalogueException<VeskCertificateExpiredException> {
 public:
  static constexpr unsigned kTextId = 22010;
  VeskCertificateExpiredException() : CatalogueException(kTextId) {}
  const char* GetClassNameA() const override { return "VeskCertificateExpiredException"; }
};

class PALISAR_EXPORT VeskCertificateNotYetValidException final
    : public palisar::detail::CatalogueException<VeskCertificateNotYetValidException> {
 public:
  static constexpr unsigned kTextId = 22009;
  VeskCertificateNotYetValidException() : CatalogueException(kTextId) {}
  const char* GetClassNameA() const override { return "VeskCertificateNotYetValidException"; }
};

class PALISAR_EXPORT VeskCertificateEncodingException final
    : public palisar::detail::CatalogueException<VeskCertificateEncodingException> {
 public:
  static constexpr unsigned kTextId = 22006;
  VeskCertificateEncodingException() : CatalogueException(kTextId) {}
  const char* GetClassNameA() const override { return "VeskCertificateEncodingException"; }
};
