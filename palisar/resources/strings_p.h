// SPDX-License-Identifier: Apache-2.0
// Palisar's message catalogue (ids 22000-22867).
#pragma once

#include "platform/window/tstringtable.h"

namespace palisar::detail {
extern const TStringTable kStringTable;
}  // namespace palisar::detail
