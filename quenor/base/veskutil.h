// SPDX-License-Identifier: Apache-2.0
// Hexadecimal display texts for byte strings, and substring replacement.
#pragma once

#include <string>

#include "quenor/base/veskobject.h"
#include "quenor/export.h"

class QUENOR_EXPORT VeskUtil : public VeskObject {
 public:
  const char* GetClassNameA() const override { return "VeskUtil"; }

  // Upper-case hexadecimal, bytesPerLine bytes per line, each line ending in CR LF.
  // After every byte the first character of separator when one is given (non-null,
  // non-empty), else a blank after every second byte of a line. A result that would
  // not fit the display buffer (1023 characters) gives "Maximum HEX Buffer Size
  // Exceeded !"; null data gives "Null Pointer !"; length 0 gives "". A
  // bytesPerLine below 1 counts as 1.
  static std::string getHexPrintable(unsigned char* data, long length, int bytesPerLine,
                                     char* separator);

  // Dump lines as in the trace file, with the caller's bytes per line (at least 1;
  // the display lines of 40 bytes or fewer are the ones that fit a dialog): lower-case
  // hexadecimal, a blank after the 8th byte, short lines padded, " - ", then the
  // characters: without translation a byte from '0' (0x30) up as itself, else ".";
  // with translation (and a table) "." below 0x40, else the table's entry.
  static std::string getHexPrintableDump(char* data, int length, int bytesPerLine, bool translate,
                                         char* table);

  // Replaces every occurrence of search, left to right, going on after each
  // inserted text (so a replacement holding search is not replaced again); count
  // receives the number of replacements. An empty or null search replaces nothing.
  static std::string replaceString(const std::string text, const char* search,
                                   const char* replacement, int& count);
};
