// SPDX-License-Identifier: Apache-2.0
// The root exception.
#include "quenor/base/veskexception.h"

#include "quenor/base/veskmodule.h"

namespace {

// Falls back to kResourceNotLoaded when FindString answers null, so an id that no table holds
// still yields a readable message.
std::string CatalogueText(unsigned id) {
  const char* text = GetZantLibModule()->FindString(id);
  return text ? std::string(text) : std::string(kResourceNotLoaded);
}

}  // namespace

VeskException::VeskException(const std::string& message) : TXOwl(message, 0) {}

VeskException::VeskException(unsigned id) : TXOwl(CatalogueText(id), id) {}

VeskException::~VeskException() = default;

VeskException* VeskException::Clone() const { return new VeskException(*this); }

// throw *this throws a copy whose static type is VeskException, so a derived object thrown through
// this method is caught as VeskException.
void VeskException::Throw() { throw *this; }
