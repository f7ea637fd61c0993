// SPDX-License-Identifier: Apache-2.0
// The exception of DDE failures.
#include "quenor/dde/veskddeerror.h"

#include "quenor/base/veskmsgs.h"

// The message is kept both in the base exception and in m_text.
VeskDdeError::VeskDdeError(const std::string& message) : VeskException(message), m_text(message) {}

VeskDdeError::~VeskDdeError() = default;

VeskDdeError* VeskDdeError::Clone() const { return new VeskDdeError(*this); }

void VeskDdeError::Throw() { throw *this; }

std::string VeskDdeError::CatalogueText(unsigned id) {
  char text[128];
  // The loaded text fits the 128-character buffer, at most 127 characters plus the terminator, and
  // is copied into the returned string.
  VeskMsgs(nullptr).LoadStringA(static_cast<int>(id), text, sizeof text);
  return text;
}
