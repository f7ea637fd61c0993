// SPDX-License-Identifier: Apache-2.0
// Text helpers of the terminal presenter.
#include "platform/window/consoletext_p.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace detail {

namespace {

// Width used when neither the terminal nor a usable COLUMNS value gives one.
constexpr int kDefaultWidth = 80;
// Lower bound for every width used here, so wrapping always leaves room for text.
constexpr int kNarrowest = 20;
constexpr std::size_t kTabStop = 8;

// True for the 10xxxxxx bytes that continue a UTF-8 character; counting only the other bytes
// counts characters.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The byte offset of the character number n (or the end).
std::size_t OffsetOf(const std::string& s, std::size_t n) {
  // Steps over one lead byte and its continuation bytes per character: in "héllo", where é is two
  // bytes, n=2 gives offset 3.
  std::size_t at = 0;
  while (at < s.size() && n > 0) {
    ++at;
    while (at < s.size() && IsContinuation(static_cast<unsigned char>(s[at]))) ++at;
    --n;
  }
  return at;
}

std::string ExpandTabs(const std::string& line) {
  std::string out;
  std::size_t column = 0;
  for (char c : line) {
    if (c == '\t') {
      // A tab advances to the next multiple of eight columns: a tab at column 3 adds five spaces,
      // and one at column 8 adds eight.
      const std::size_t n = kTabStop - column % kTabStop;
      out.append(n, ' ');
      column += n;
    } else {
      out += c;
      if (!IsContinuation(static_cast<unsigned char>(c))) ++column;
    }
  }
  return out;
}

void WrapLine(const std::string& line, std::size_t width, std::vector<std::string>& out) {
  if (Utf8Length(line) <= width) {
    out.push_back(line);
    return;
  }
  // Leading spaces count as the line's indentation; a line made only of spaces has none.
  const std::size_t lead = line.find_first_not_of(' ');
  // A continuation keeps the line's indentation while that leaves room for text.
  const std::string indent(lead != std::string::npos && lead < width / 2 ? lead : 0, ' ');
  std::string rest = line;
  bool first = true;
  while (!rest.empty()) {
    std::string piece = first ? rest : indent + rest;
    if (Utf8Length(piece) <= width) {
      out.push_back(piece);
      break;
    }
    // Cuts at the last space at or before the width-th character; with width 10, "aaa bbb ccc ddd"
    // breaks at the space at offset 7 into "aaa bbb" and "ccc ddd".
    const std::size_t limit = OffsetOf(piece, width);
    std::size_t cut = piece.rfind(' ', limit);
    // A space inside the indentation is no break point, or the piece would be cut down to nothing
    // but spaces.
    const std::size_t floor = first ? (lead == std::string::npos ? 0 : lead) : indent.size();
    if (cut == std::string::npos || cut <= floor) cut = limit;  // one word fills the line
    std::string head = piece.substr(0, cut);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    out.push_back(head);
    // Spaces at the break are dropped on both sides; the next piece gets the indentation back.
    const std::size_t next = piece.find_first_not_of(' ', cut);
    rest = next == std::string::npos ? std::string() : piece.substr(next);
    first = false;
  }
}

}  // namespace

std::size_t Utf8Length(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
  }
  return n;
}

std::vector<std::string> WrapText(const std::string& utf8, int width) {
  // Widths below 20 are raised to 20.
  const auto columns = static_cast<std::size_t>(width < kNarrowest ? kNarrowest : width);
  std::vector<std::string> lines;
  std::string line;
  // Running one past the end treats the end as a final line break, so the last line is flushed by
  // the same code.
  for (std::size_t i = 0; i <= utf8.size(); ++i) {
    const char c = i < utf8.size() ? utf8[i] : '\n';
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    // CR LF counts as one break; a lone CR or a lone LF is a break of its own.
    if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    // The text's own end adds no empty line.
    if (i < utf8.size() || !line.empty()) WrapLine(ExpandTabs(line), columns, lines);
    line.clear();
  }
  return lines;
}

std::string StripMnemonic(const std::string& caption, char* mnemonic) {
  std::string out;
  char letter = 0;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      out += caption[i];
      continue;
    }
    // A lone "&" at the very end is dropped.
    if (i + 1 >= caption.size()) break;
    if (caption[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (letter == 0) {
      letter = caption[i + 1];
    }
  }
  if (mnemonic) *mnemonic = letter;
  return out;
}

std::string MarkMnemonic(const std::string& caption) {
  std::string out;
  bool marked = false;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    // A lone "&" at the end is kept as text here.
    if (c == '&' && i + 1 < caption.size()) {
      if (caption[i + 1] == '&') {
        out += '&';
      } else if (!marked) {
        out += std::string("(") + caption[i + 1] + ")";
        marked = true;
      } else {
        out += caption[i + 1];
      }
      ++i;
      continue;
    }
    out += c;
  }
  if (!marked) {
    // The fallback marks the first non-space character only if it is a letter or digit: "OK"
    // becomes "(O)K", while "...more" stays as it is.
    const std::size_t at = out.find_first_not_of(' ');
    if (at != std::string::npos && std::isalnum(static_cast<unsigned char>(out[at]))) {
      out = out.substr(0, at) + "(" + out[at] + ")" + out.substr(at + 1);
    }
  }
  return out;
}

int TerminalWidth(int fd) {
  struct ::winsize size {};
  // A terminal reporting fewer than 20 columns still gets 20; a zero width falls through to
  // COLUMNS.
  if (::isatty(fd) && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col < kNarrowest ? kNarrowest : size.ws_col;
  }
  if (const char* columns = std::getenv("COLUMNS")) {
    // A COLUMNS value that is not a number reads as 0 and, like any value below 20, is ignored.
    const int n = std::atoi(columns);
    if (n >= kNarrowest) return n;
  }
  return kDefaultWidth;
}

}  // namespace detail
