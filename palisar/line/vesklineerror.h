// SPDX-License-Identifier: Apache-2.0
// A line error: a Windows-sockets number with a kept copy of its reason text.
#pragma once

#include <memory>

#include "palisar/export.h"
#include "platform/net/tsocketmanager.h"
#include "quenor/base/veskobject.h"

class PALISAR_EXPORT VeskLineError final : public TSocketError, public VeskObject {
 public:
  // The reason text of error, cut to reasonSize - 1 characters and terminated. A
  // reasonSize below 1 keeps an empty text.
  VeskLineError(int error, int reasonSize);
  ~VeskLineError() override;

  VeskLineError(const VeskLineError&) = delete;
  VeskLineError& operator=(const VeskLineError&) = delete;

  const char* GetClassNameA() const override { return "VeskLineError"; }

  // Valid while the object lives; never null.
  const char* ReportError() const { return m_reason.get(); }

 private:
  std::unique_ptr<char[]> m_reason;
};
