// SPDX-License-Identifier: Apache-2.0
// The EBCDIC translation the connect command's trace uses for its character column.
#pragma once

// EBCDIC (code page 037, the US and Canadian 3270 code page) to Windows-1252:
// 256 entries, one per byte value; control codes read ".". The trace shows the
// entry only for bytes 0x40 and above.
extern const char kEbcdicToWindows1252[256];
