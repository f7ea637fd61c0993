// SPDX-License-Identifier: Apache-2.0
// Export macro of the security library: the shared library hides everything else.
#pragma once

#define PALISAR_EXPORT __attribute__((visibility("default")))
