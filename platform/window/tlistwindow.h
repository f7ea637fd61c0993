// SPDX-License-Identifier: Apache-2.0
// The list window (report-style list view) with its columns and items.
#pragma once

#include <string>
#include <vector>

#include "platform/window/tcontrol.h"
#include "platform/window/tdc.h"
#include "platform/window/timagelist.h"
#include "platform/window/tresid.h"

// The platform's column record.
struct LVCOLUMNA {
  UINT mask = 0;
  int fmt = 0;
  int cx = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
};
constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;
constexpr UINT LVCF_SUBITEM = 0x8;

class VESK_PLATFORM_EXPORT TListWindColumn {
 public:
  enum TFormat { Left = 0, Right = 1, Center = 2 };

  // Format, width, text and sub-item all meaningful (mask 15), no text.
  TListWindColumn();
  explicit TListWindColumn(const LVCOLUMNA& column);
  TListWindColumn(const char* text, int width, TFormat how = Left, int subItem = 0);
  virtual ~TListWindColumn();

  UINT GetMask() const { return m_mask; }
  const std::string& GetText() const { return m_text; }
  void SetText(const char* text) { m_text = text ? text : ""; }
  int GetWidth() const { return m_width; }
  void SetWidth(int width) { m_width = width; }
  TFormat GetFormat() const { return m_format; }
  int GetSubItem() const { return m_subItem; }

 private:
  UINT m_mask;
  TFormat m_format;
  int m_width;
  std::string m_text;
  int m_subItem;
};

class VESK_PLATFORM_EXPORT TListWindItem {
 public:
  TListWindItem() = default;
  explicit TListWindItem(const char* text, int subItem = 0);

  const std::string& GetText() const { return m_text; }
  void SetText(const char* text) { m_text = text ? text : ""; }
  int GetIndex() const { return m_index; }
  void SetIndex(int index) { m_index = index; }
  int GetSubItem() const { return m_subItem; }
  void SetSubItem(int subItem) { m_subItem = subItem; }
  LPARAM GetItemData() const { return m_data; }
  void SetItemData(LPARAM data) { m_data = data; }
  int GetImageIndex() const { return m_image; }
  void SetImageIndex(int image) { m_image = image; }

 private:
  std::string m_text;
  int m_index = 0;
  int m_subItem = 0;
  LPARAM m_data = 0;
  int m_image = -1;
};

// Orders two items of a list window by their item data and a caller's value (by
// convention the column): below 0, 0 or above 0.
class VESK_PLATFORM_EXPORT TLwComparator {
 public:
  virtual ~TLwComparator();
  virtual int Compare(LPARAM item1, LPARAM item2, LPARAM lParam) const = 0;
};

enum TImageListType { TImageListNormal = 0, TImageListSmall = 1, TImageListState = 2 };

class VESK_PLATFORM_EXPORT TListWindow : public TControl {
 public:
  enum TNextItemCode { All = 0, Selected = 2 };

  TListWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TListWindow(TWindow* parent, int resourceId, TModule* module = nullptr);

  // Columns. InsertColumn answers the index given, or -1.
  int InsertColumn(int index, const TListWindColumn& column);
  bool DeleteColumn(int index);
  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  const TListWindColumn& GetColumn(int index) const { return m_columns.at(static_cast<std::size_t>(index)); }

  // Items. InsertItem puts item at index (-1: the end) and answers its index.
  int InsertItem(const TListWindItem& item, int index = -1);
  // Sets the text of item.GetSubItem() of the row item.GetIndex() (sub-item 0: the
  // item's text, data and image as well).
  bool SetItem(const TListWindItem& item);
  bool SetItemText(int index, int subItem, const char* text);
  std::string GetItemText(int index, int subItem = 0) const;
  bool GetItem(TListWindItem& item, int index, int subItem = 0) const;
  LPARAM GetItemData(int index) const;
  bool SetItemData(int index, LPARAM data);
  int GetItemImage(int index) const;
  bool DeleteItem(int index);
  bool DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(m_rows.size()); }

  // Selection: the first selected item after start (-1: from the top), or -1.
  int GetNextItem(int start, TNextItemCode code = Selected) const;
  int GetSelIndex() const { return GetNextItem(-1, Selected); }
  bool SetSel(int index, bool select);
  UINT GetItemState(int index, UINT mask) const;

  // Sorts the rows with the comparator, handing it lParam.
  bool SortItems(const TLwComparator& comparator, LPARAM lParam = 0);

  void SetImageList(TImageList* images, TImageListType which = TImageListSmall);
  TImageList* GetImageList(TImageListType which = TImageListSmall) const;

  bool UserSelect(int index) override;
  bool UserDoubleClick(int index) override;
  bool UserClickColumn(int column) override;

 private:
  struct Row {
    std::vector<std::string> Texts;  // [0] the item's text, then sub-items
    LPARAM Data = 0;
    int Image = -1;
    UINT State = 0;
  };
  void SendItemChanged(int index, UINT oldState, UINT newState);

  std::vector<TListWindColumn> m_columns;
  std::vector<Row> m_rows;
  TImageList* m_images[3] = {nullptr, nullptr, nullptr};
};
