// SPDX-License-Identifier: Apache-2.0
// The list window model: columns, rows with sub-items, selection and sorting.
#include "platform/window/tlistwindow.h"

#include <algorithm>

// Models a report-style list view in memory: a vector of columns and a vector of rows, each row
// holding its texts (the item's text first, then sub-items), item data, image index and state
// bits. Most mutators call Changed with TWindowChange::Items so the window can redraw; a selection
// change calls Changed with Selection and sends LVN_ITEMCHANGED to the parent. The User methods
// stand for user input: they check Accepting, change the selection and then notify the parent.
// Out-of-range indexes make getters answer empty text, 0 or -1 and setters answer false.
TListWindColumn::TListWindColumn()
    : m_mask(LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM), m_format(Left), m_width(0), m_subItem(0) {}

// Only the low two bits of fmt become the format; a null pszText gives empty text.
TListWindColumn::TListWindColumn(const LVCOLUMNA& column)
    : m_mask(column.mask), m_format(static_cast<TFormat>(column.fmt & 3)), m_width(column.cx),
      m_text(column.pszText ? column.pszText : ""), m_subItem(column.iSubItem) {}

TListWindColumn::TListWindColumn(const char* text, int width, TFormat how, int subItem)
    : m_mask(LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM), m_format(how), m_width(width),
      m_text(text ? text : ""), m_subItem(subItem) {}

TListWindColumn::~TListWindColumn() = default;

TListWindItem::TListWindItem(const char* text, int subItem) : m_text(text ? text : ""), m_subItem(subItem) {}

TLwComparator::~TLwComparator() = default;

TListWindow::TListWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, TControlKind::ListView, module) {}

TListWindow::TListWindow(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, TControlKind::ListView, module) {}

int TListWindow::InsertColumn(int index, const TListWindColumn& column) {
  if (index < 0) return -1;
  // An index past the end appends: 7 with 3 columns inserts at 3 and answers 3.
  index = std::min(index, GetColumnCount());
  m_columns.insert(m_columns.begin() + index, column);
  Changed(TWindowChange::Items);
  return index;
}

bool TListWindow::DeleteColumn(int index) {
  if (index < 0 || index >= GetColumnCount()) return false;
  m_columns.erase(m_columns.begin() + index);
  Changed(TWindowChange::Items);
  return true;
}

int TListWindow::InsertItem(const TListWindItem& item, int index) {
  // Any negative or too-large index appends. Only the item's text is stored, as Texts[0]; its
  // sub-item is ignored and the state starts at 0.
  if (index < 0 || index > GetItemCount()) index = GetItemCount();
  Row row;
  row.Texts.push_back(item.GetText());
  row.Data = item.GetItemData();
  row.Image = item.GetImageIndex();
  m_rows.insert(m_rows.begin() + index, std::move(row));
  Changed(TWindowChange::Items);
  return index;
}

bool TListWindow::SetItemText(int index, int subItem, const char* text) {
  if (index < 0 || index >= GetItemCount() || subItem < 0) return false;
  Row& row = m_rows[static_cast<std::size_t>(index)];
  // Texts grows so sub-items can be set in any order: setting sub-item 3 on a row holding only its
  // text gives four texts, with 1 and 2 empty.
  if (row.Texts.size() <= static_cast<std::size_t>(subItem)) row.Texts.resize(static_cast<std::size_t>(subItem) + 1);
  row.Texts[static_cast<std::size_t>(subItem)] = text ? text : "";
  Changed(TWindowChange::Items);
  return true;
}

bool TListWindow::SetItem(const TListWindItem& item) {
  if (!SetItemText(item.GetIndex(), item.GetSubItem(), item.GetText().c_str())) return false;
  if (item.GetSubItem() == 0) {
    // SetItemText has already checked the index, so this row lookup is in range.
    Row& row = m_rows[static_cast<std::size_t>(item.GetIndex())];
    row.Data = item.GetItemData();
    row.Image = item.GetImageIndex();
  }
  return true;
}

std::string TListWindow::GetItemText(int index, int subItem) const {
  if (index < 0 || index >= GetItemCount() || subItem < 0) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index)];
  // A sub-item never set answers empty text.
  return static_cast<std::size_t>(subItem) < row.Texts.size() ? row.Texts[static_cast<std::size_t>(subItem)] : std::string();
}

bool TListWindow::GetItem(TListWindItem& item, int index, int subItem) const {
  if (index < 0 || index >= GetItemCount()) return false;
  // The item gets index and subItem even when subItem is negative; its text is then empty.
  item.SetIndex(index);
  item.SetSubItem(subItem);
  item.SetText(GetItemText(index, subItem).c_str());
  item.SetItemData(m_rows[static_cast<std::size_t>(index)].Data);
  item.SetImageIndex(m_rows[static_cast<std::size_t>(index)].Image);
  return true;
}

LPARAM TListWindow::GetItemData(int index) const {
  return (index < 0 || index >= GetItemCount()) ? 0 : m_rows[static_cast<std::size_t>(index)].Data;
}

bool TListWindow::SetItemData(int index, LPARAM data) {
  if (index < 0 || index >= GetItemCount()) return false;
  m_rows[static_cast<std::size_t>(index)].Data = data;
  return true;
}

int TListWindow::GetItemImage(int index) const {
  return (index < 0 || index >= GetItemCount()) ? -1 : m_rows[static_cast<std::size_t>(index)].Image;
}

bool TListWindow::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  m_rows.erase(m_rows.begin() + index);
  Changed(TWindowChange::Items);
  return true;
}

bool TListWindow::DeleteAllItems() {
  m_rows.clear();
  Changed(TWindowChange::Items);
  return true;
}

int TListWindow::GetNextItem(int start, TNextItemCode code) const {
  // Starts after start, so -1 begins at row 0; All answers the next row whatever its state, any
  // other code looks for LVIS_SELECTED.
  for (int i = start + 1; i < GetItemCount(); ++i) {
    if (code == All || (m_rows[static_cast<std::size_t>(i)].State & LVIS_SELECTED)) return i;
  }
  return -1;
}

UINT TListWindow::GetItemState(int index, UINT mask) const {
  return (index < 0 || index >= GetItemCount()) ? 0 : (m_rows[static_cast<std::size_t>(index)].State & mask);
}

void TListWindow::SendItemChanged(int index, UINT oldState, UINT newState) {
  TLwNotify info;
  info.code = LVN_ITEMCHANGED;
  info.iItem = index;
  info.uOldState = oldState;
  info.uNewState = newState;
  info.uChanged = LVIF_STATE;
  // The parent gets the row's item data in lParam.
  info.lParam = GetItemData(index);
  NotifyParent(info);
}

bool TListWindow::SetSel(int index, bool select) {
  if (index < 0 || index >= GetItemCount()) return false;
  // One selection at a time, as every list window of the libraries uses it; the
  // platform reports each state change, from code as from the user.
  if (select) {
    // Selecting clears every other row with a non-zero state, each with its own notification sent
    // before the target's; deselecting leaves the other rows alone.
    for (int i = 0; i < GetItemCount(); ++i) {
      Row& other = m_rows[static_cast<std::size_t>(i)];
      if (i != index && other.State != 0) {
        const UINT old = other.State;
        other.State = 0;
        SendItemChanged(i, old, 0);
      }
    }
  }
  Row& row = m_rows[static_cast<std::size_t>(index)];
  const UINT old = row.State;
  row.State = select ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
  // No change is reported when the state is already the asked one, such as selecting the selected
  // row again.
  if (old != row.State) {
    Changed(TWindowChange::Selection);
    SendItemChanged(index, old, row.State);
  }
  return true;
}

bool TListWindow::SortItems(const TLwComparator& comparator, LPARAM lParam) {
  // stable_sort keeps rows the comparator finds equal in their order; the comparator sees only
  // item data, and each row's texts, image and state move with it.
  std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
    return comparator.Compare(a.Data, b.Data, lParam) < 0;
  });
  Changed(TWindowChange::Items);
  return true;
}

void TListWindow::SetImageList(TImageList* images, TImageListType which) {
  m_images[which] = images;
  Changed(TWindowChange::Items);
}

TImageList* TListWindow::GetImageList(TImageListType which) const { return m_images[which]; }

bool TListWindow::UserSelect(int index) {
  if (!Accepting() || index < -1 || index >= GetItemCount()) return false;
  // Index -1 clears the current selection and answers true even when nothing was selected.
  if (index < 0) {
    const int sel = GetSelIndex();
    if (sel >= 0) SetSel(sel, false);
    return true;
  }
  return SetSel(index, true);
}

bool TListWindow::UserDoubleClick(int index) {
  // Index -1 clears the selection and still sends NM_DBLCLK, with iItem -1 and data 0.
  if (!UserSelect(index)) return false;
  TLwNotify info;
  info.code = NM_DBLCLK;
  info.iItem = index;
  info.lParam = GetItemData(index);
  NotifyParent(info);
  return true;
}

bool TListWindow::UserClickColumn(int column) {
  // Only the column index is reported, in iSubItem; the rows are not reordered here.
  if (!Accepting() || column < 0 || column >= GetColumnCount()) return false;
  TLwNotify info;
  info.code = LVN_COLUMNCLICK;
  info.iSubItem = column;
  NotifyParent(info);
  return true;
}
