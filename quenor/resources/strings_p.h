// SPDX-License-Identifier: Apache-2.0
// Quenor's message catalogue (ids 20000-21996, 23000-23142 and 30050-30053).
#pragma once

#include "platform/window/tstringtable.h"

namespace quenor::detail {
extern const TStringTable kStringTable;
}  // namespace quenor::detail
