// SPDX-License-Identifier: Apache-2.0
// The root exception of both libraries: a message text, and the catalogue id it came from.
#pragma once

#include <string>

#include "platform/window/txbase.h"
#include "quenor/export.h"

class QUENOR_EXPORT VeskException : public TXOwl {
 public:
  // The message is the text itself; the id is 0.
  explicit VeskException(const std::string& message);
  // The message is the catalogue text of id, found in whichever library's table
  // holds it ("Rsc Not Loaded" when none does); the id is kept.
  explicit VeskException(unsigned id);
  ~VeskException() override;

  VeskException* Clone() const override;
  [[noreturn]] void Throw() override;

  virtual const char* GetClassNameA() const { return "VeskException"; }
};
