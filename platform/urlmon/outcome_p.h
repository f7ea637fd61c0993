// SPDX-License-Identifier: Apache-2.0
// The result of one download step: a result code and, on failure, the reason in words.
#pragma once

#include <string>

#include "platform/winapi/objbase.h"

namespace detail {

struct Outcome {
  HRESULT result = S_OK;
  std::string text;

  bool Ok() const { return SUCCEEDED(result); }
};

// A failed file operation: E_ACCESSDENIED for refused permission, else E_FAIL,
// with "<what> <path>: <errno text>".
Outcome FileFailure(int error, const std::string& what, const std::string& path);

}  // namespace detail
