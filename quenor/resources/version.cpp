// SPDX-License-Identifier: Apache-2.0
// The version of the loaded library, which a program compares with the one it was built against.
#include "quenor/version.h"

const char* QuenorVersion() { return QUENOR_VERSION_STRING; }
