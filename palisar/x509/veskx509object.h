// SPDX-License-Identifier: Apache-2.0
// The common base of the certificate model classes and of the SSL connection.
#pragma once

#include "palisar/export.h"
#include "quenor/base/veskobject.h"

class PALISAR_EXPORT VeskX509Object : public VeskObject {
 public:
  const char* GetClassNameA() const override { return "VeskX509Object"; }
};
