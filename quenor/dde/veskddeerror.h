// SPDX-License-Identifier: Apache-2.0
// The exception of DDE failures: a message text.
#pragma once

#include <string>

#include "quenor/base/veskexception.h"
#include "quenor/export.h"

class QUENOR_EXPORT VeskDdeError : public VeskException {
 public:
  explicit VeskDdeError(const std::string& message);
  ~VeskDdeError() override;

  VeskDdeError* Clone() const override;
  [[noreturn]] void Throw() override;

  const char* GetClassNameA() const override { return "VeskDdeError"; }

  // The catalogue text of id as the DDE classes report it (at most 127 characters,
  // "Rsc Not Loaded" when the catalogue has none).
  static std::string CatalogueText(unsigned id);

 private:
  std::string m_text;
};
