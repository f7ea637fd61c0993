// SPDX-License-Identifier: Apache-2.0
// Text comparison as the platform's string functions do it.
#pragma once

#include "platform/export.h"

// Compares two Windows-1252 texts by the user's locale (LC_COLLATE), case-sensitively:
// below 0, 0 or above 0. A null text counts as empty. Under the "C" locale this is the
// order of the characters' code points.
VESK_PLATFORM_EXPORT int lstrcmpA(const char* first, const char* second);
