// SPDX-License-Identifier: Apache-2.0
// The process-wide tables behind string and data handles, for the conversation code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dde/ddeml.h"

namespace detail {

// The text of a string handle; nothing for null or an unknown handle.
std::optional<std::string> StringOf(HSZ hsz);
// A new handle the platform owns for the length of one callback.
HSZ NewString(const std::string& text);

struct DataContent {
  std::vector<BYTE> bytes;
  std::string item;
  UINT format = 0;
  bool appOwned = false;
};
// A copy of the handle's content; nothing for an unknown handle (the small flag
// values callbacks answer with are not handles).
std::optional<DataContent> DataOf(HDDEDATA data);
HDDEDATA NewData(std::vector<BYTE> bytes, std::string item, UINT format);
// Frees the handle unless its owner keeps it (application-owned).
void ReleaseDelivered(HDDEDATA data);

// Letter case folded as Windows-1252 folds it (ASCII and the accented capitals).
std::string FoldCase(const std::string& text);

}  // namespace detail
