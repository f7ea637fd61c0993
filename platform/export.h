// SPDX-License-Identifier: Apache-2.0
// Export macro of the platform library: the shared library hides everything else.
#pragma once

#define VESK_PLATFORM_EXPORT __attribute__((visibility("default")))
