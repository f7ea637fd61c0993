// SPDX-License-Identifier: Apache-2.0
// Text helpers of the terminal presenter: wrapping to the terminal, mnemonics, the terminal's width.
#pragma once

#include <string>
#include <vector>

namespace detail {

// The lines of text (UTF-8) as a terminal of width columns shows them: line breaks
// (CR LF, CR or LF) kept, tabs expanded to the next multiple of eight, long lines
// broken between words (a word longer than a line is cut), each continuation
// indented as its line was. Every character counts as one column.
std::vector<std::string> WrapText(const std::string& utf8, int width);

// A caption without its mnemonic marks ("&&" stays one "&"); mnemonic receives the
// letter after the first single "&", or 0.
std::string StripMnemonic(const std::string& caption, char* mnemonic = nullptr);

// The caption with its mnemonic letter in parentheses ("Co(n)tinue"); a caption
// without one has its first letter marked.
std::string MarkMnemonic(const std::string& caption);

// The columns of the terminal behind fd, else $COLUMNS, else 80; never below 20.
int TerminalWidth(int fd);

// The number of characters of a UTF-8 text.
std::size_t Utf8Length(const std::string& utf8);

}  // namespace detail
