// SPDX-License-Identifier: Apache-2.0
// The certificate viewer's texts: the Details entries and values, and the General page's name wrapping.
#pragma once

#include <string>
#include <vector>

#include "quenor/base/veskdate.h"

class TListBox;
class TWindow;
class VeskX509Certificate;
class VeskX509Extensions;

namespace palisar::detail {

// The catalogue's text of id (its fallback text when there is none).
std::string CatalogueText(int id);

// Upper-case hexadecimal, perLine bytes a line, as VeskUtil::getHexPrintable writes
// it, however long the block.
std::string HexLines(const unsigned char* bytes, long length, int perLine);

// The Details list's entries: the catalogue id of each and, for extensions, the
// extension's index (-1 for the fixed fields). The capacity is fixed when made.
class DetailEntries final {
 public:
  static constexpr int kFixedCount = 11;

  explicit DetailEntries(int capacity);

  int Capacity() const { return static_cast<int>(m_ids.size()); }
  int Count() const { return m_count; }
  // False, adding nothing, when the table is full.
  bool Add(int resId, int extensionIndex);
  // -1 outside 0..Count()-1.
  int ResId(int entry) const;
  int ExtensionIndex(int entry) const;

 private:
  std::vector<int> m_ids;
  std::vector<int> m_indexes;
  int m_count = 0;
};

// The list text of the extension at index: its display name; the unknown one with
// its dotted identifier in parentheses, and "??????" with it when the name has no text.
std::string ExtensionEntryText(VeskX509Extensions& extensions, int index);

// Fills list and entries with the eleven fixed fields (those whose name has a text)
// and one entry per extension in the certificate's order. When entries is full, tells
// the user (22399, owned by owner) and stops.
void FillDetailList(TListBox& list, VeskX509Certificate& cert, DetailEntries& entries, TWindow* owner);

// What the value edit shows for one entry; fixedPitch asks for the Courier font
// (signature, public key and unknown extensions, which are hexadecimal blocks).
struct DetailValue {
  std::string text;
  bool fixedPitch = false;
};
DetailValue DetailValueText(VeskX509Certificate& cert, int resId, int extensionIndex, VeskDate::DateFormat format);

// Breaks a name too wide for the General box once, at a blank: available and
// nameWidth in pixels, averageWidth the average character width of the font it is
// written in. A name without a blank is broken where the blank would have been
// looked for. The rest of the name goes on the next line after indent.
std::string WrapName(const std::string& name, int available, int nameWidth, int averageWidth,
                     const std::string& indent);

}  // namespace palisar::detail
