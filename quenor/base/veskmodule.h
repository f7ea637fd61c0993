// SPDX-License-Identifier: Apache-2.0
// Quenor's module object: its own resources, from library load to unload.
#pragma once

#include "platform/window/tmodule.h"
#include "quenor/export.h"

// Never null while the library is loaded.
QUENOR_EXPORT TModule* GetZantLibModule();

// The text a catalogue lookup gives when no table holds the id.
inline constexpr char kResourceNotLoaded[] = "Rsc Not Loaded";
