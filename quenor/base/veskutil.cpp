// SPDX-License-Identifier: Apache-2.0
// Hexadecimal display texts and substring replacement for the dialogs.
#include "quenor/base/veskutil.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "quenor/base/veskhexdump_p.h"

namespace {

// The display buffer of a hexadecimal text, terminator included.
constexpr long kHexBufferSize = 1024;

// The characters getHexPrintable produces for length bytes, computed exactly.
long HexPrintableSize(long length, long perLine, bool separator) {
  // Example: 20 bytes at 16 per line without a separator give one full line of 42 characters and a
  // last line of 4 bytes, 8 + 2 + 2 = 12 characters, so 54 in all.
  const long fullLines = length / perLine;
  const long rest = length % perLine;
  // Each line has two digits per byte, then either one separator per byte or one blank per pair of
  // bytes, then CR LF.
  const auto lineSize = [&](long n) { return 2 * n + (separator ? n : n / 2) + 2; };
  return fullLines * lineSize(perLine) + (rest ? lineSize(rest) : 0);
}

}  // namespace

std::string VeskUtil::getHexPrintable(unsigned char* data, long length, int bytesPerLine,
                                      char* separator) {
  // A negative length counts as 0 and passes both size checks with size 0; null data is still
  // reported afterwards.
  if (length <= 0) length = 0;
  const long perLine = bytesPerLine < 1 ? 1 : bytesPerLine;
  const bool hasSeparator = separator && *separator;
  // The historical estimate rejects some inputs early and divides by zero below 3
  // bytes per line; its rejections are kept, and the exact size bounds the rest.
  const long estimateDivisor = 2 * (perLine / 3);
  // The estimateDivisor > 0 guard skips the estimate at 1 or 2 bytes per line. Example: 16 per
  // line divides by 10, and 600 bytes give 60 * 18 = 1080, above 1024, so they are rejected.
  const bool estimateRejects =
      estimateDivisor > 0 && (length / estimateDivisor) * (perLine + 2) > kHexBufferSize;
  // The exact size must leave room for the terminator, hence the limit of 1023. Both size checks
  // come before the null check, so an oversized request on null data reports the size.
  if (estimateRejects || HexPrintableSize(length, perLine, hasSeparator) > kHexBufferSize - 1) {
    return "Maximum HEX Buffer Size Exceeded !";
  }
  if (!data) return "Null Pointer !";

  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(static_cast<std::size_t>(HexPrintableSize(length, perLine, hasSeparator)));
  for (long i = 0; i < length; ++i) {
    // inLine runs from 1 to perLine, so the blank follows bytes 2, 4, 6 and so on of each line.
    const long inLine = i % perLine + 1;
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 0x0F]);
    if (hasSeparator) {
      out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*separator))));
    } else if (inLine % 2 == 0) {
      out.push_back(' ');
    }
    // The i == length - 1 case also ends a short last line, which matches the rest term of
    // HexPrintableSize.
    if (inLine == perLine || i == length - 1) out.append("\r\n");
  }
  return out;
}

std::string VeskUtil::getHexPrintableDump(char* data, int length, int bytesPerLine, bool translate,
                                          char* table) {
  // Null data or a non-positive length yields an empty text.
  if (!data || length <= 0) return std::string();
  const std::size_t perLine = bytesPerLine < 1 ? 1 : static_cast<std::size_t>(bytesPerLine);
  const detail::DumpCharRule rule{0x30, translate,
                                  reinterpret_cast<const unsigned char*>(table)};
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::vector<char> line(detail::DumpLineCapacity(perLine));
  std::string out;
  for (std::size_t at = 0, total = static_cast<std::size_t>(length); at < total; at += perLine) {
    // The last chunk holds the remainder, so 20 bytes at 16 per line give 16, then 4.
    // FormatDumpLine writes into the reused line buffer and returns how many of its characters to
    // append.
    const std::size_t n = total - at < perLine ? total - at : perLine;
    out.append(line.data(), detail::FormatDumpLine(bytes + at, n, perLine, rule, line.data()));
  }
  return out;
}

std::string VeskUtil::replaceString(const std::string text, const char* search,
                                    const char* replacement, int& count) {
  count = 0;
  // An empty needle would match at every position without advancing. In that case count stays 0
  // and the text comes back unchanged.
  if (!search || !*search) return text;
  const std::string needle(search);
  const std::string with(replacement ? replacement : "");
  std::string out;
  std::size_t from = 0;
  for (std::size_t hit; (hit = text.find(needle, from)) != std::string::npos;) {
    out.append(text, from, hit - from);
    out.append(with);
    // Searching resumes after the match, so matches never overlap: "aaa" with "aa" replaced by "X"
    // gives "Xa" and count 1.
    from = hit + needle.size();
    ++count;
  }
  // Appends whatever follows the last match, or the whole text when nothing was found.
  out.append(text, from, std::string::npos);
  return out;
}
