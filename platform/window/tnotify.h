// SPDX-License-Identifier: Apache-2.0
// Notification records of list, tree and tab controls (WM_NOTIFY), with their codes.
#pragma once

#include "platform/window/geometry.h"
#include "platform/winapi/winapi.h"

using HTREEITEM = struct HTREEITEM__*;

struct TNotify {
  HWND hwndFrom = nullptr;
  UINT idFrom = 0;
  int code = 0;
};

constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int LVN_ITEMCHANGED = -101;
constexpr int LVN_COLUMNCLICK = -108;
constexpr int TVN_SELCHANGED = -402;
constexpr int TCN_SELCHANGE = -551;

// Item states of a list window.
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIF_STATE = 0x0008;

// List window notifications: the item (-1 for none), the column for column clicks
// (iSubItem), the state change for item changes, the item's data.
struct TLwNotify : TNotify {
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  TPoint ptAction;
  LPARAM lParam = 0;
};

struct TTwItem {
  HTREEITEM hItem = nullptr;
  LPARAM lParam = 0;
};

// Tree notifications: the node left and the node selected, each with its data.
struct TTwNotify : TNotify {
  UINT action = 0;
  TTwItem itemOld;
  TTwItem itemNew;
  TPoint ptDrag;
};

// How a selection change came about.
constexpr UINT TVC_UNKNOWN = 0;
constexpr UINT TVC_BYMOUSE = 1;
constexpr UINT TVC_BYKEYBOARD = 2;
