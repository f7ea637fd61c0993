// SPDX-License-Identifier: Apache-2.0
// Export macro of the runtime library: the shared library hides everything else.
#pragma once

#define QUENOR_EXPORT __attribute__((visibility("default")))
