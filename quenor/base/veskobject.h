// SPDX-License-Identifier: Apache-2.0
// The root of the libraries' own class tree.
#pragma once

#include "quenor/export.h"

class QUENOR_EXPORT VeskObject {
 public:
  VeskObject() = default;
  // Virtual so that deleting through a VeskObject pointer is safe.
  virtual ~VeskObject() = default;

  // The class's own name, a constant text.
  virtual const char* GetClassNameA() const { return "VeskObject"; }
};
