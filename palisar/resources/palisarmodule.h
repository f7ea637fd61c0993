// SPDX-License-Identifier: Apache-2.0
// Palisar's module object: its string table, from library load to unload.
#pragma once

#include "palisar/export.h"
#include "platform/window/tmodule.h"

// Never null while the library is loaded.
PALISAR_EXPORT TModule* GetPalisarModule();
