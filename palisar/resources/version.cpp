// SPDX-License-Identifier: Apache-2.0
// The version of the loaded library, which a program compares with the one it was built against.
#include "palisar/version.h"

const char* PalisarVersion() { return PALISAR_VERSION_STRING; }
