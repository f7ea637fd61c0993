// SPDX-License-Identifier: Apache-2.0
// The tree window with its nodes, and the note tab.
#pragma once

#include <string>
#include <vector>

#include "platform/window/tcontrol.h"

class TTreeWindow;

// A handle on one node of a tree window (a value: copying it copies the handle).
// A node whose handle is null stands for nothing; operations on it fail quietly.
class VESK_PLATFORM_EXPORT TTreeNode {
 public:
  enum TExpandCode { Collapse = 1, Expand = 2, Toggle = 3 };

  TTreeNode(TTreeWindow& tree, HTREEITEM item);

  HTREEITEM GetHTreeItem() const { return m_item; }
  operator HTREEITEM() const { return m_item; }  // NOLINT
  TTreeWindow& GetTreeView() const { return *m_tree; }
  bool IsValid() const;

  // Adds a last child with the text and data; answers it.
  TTreeNode AddChild(const char* text, LPARAM data = 0) const;
  TTreeNode GetParent() const;
  TTreeNode GetFirstChild() const;
  TTreeNode GetNextSibling() const;
  std::vector<TTreeNode> GetChildren() const;

  std::string GetText() const;
  bool SetText(const char* text) const;
  LPARAM GetItemData() const;
  bool SetItemData(LPARAM data) const;
  bool ExpandItem(TExpandCode code = Expand) const;
  bool IsExpanded() const;
  // Makes this node the selection (notifying the parent, as the platform's tree does).
  bool SelectItem() const;
  bool Delete() const;

 private:
  TTreeWindow* m_tree;
  HTREEITEM m_item;
};

class VESK_PLATFORM_EXPORT TTreeWindow : public TControl {
 public:
  TTreeWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TTreeWindow(TWindow* parent, int resourceId, TModule* module = nullptr);

  // The invisible root: its children are the top-level nodes.
  TTreeNode GetRoot() { return TTreeNode(*this, nullptr); }
  TTreeNode GetSelection() { return TTreeNode(*this, m_selection); }
  bool DeleteAllItems();
  int GetCount() const;

  bool UserSelectNode(HTREEITEM node) override;

 private:
  friend class TTreeNode;
  struct Node {
    HTREEITEM Parent = nullptr;
    std::vector<HTREEITEM> Children;
    std::string Text;
    LPARAM Data = 0;
    bool Expanded = false;
    bool Alive = true;
  };
  Node* Find(HTREEITEM item);
  const Node* Find(HTREEITEM item) const;
  std::vector<HTREEITEM>& ChildrenOf(HTREEITEM item);
  HTREEITEM Add(HTREEITEM parent, const char* text, LPARAM data);
  bool Select(HTREEITEM item, UINT action);
  void Remove(HTREEITEM item);

  std::vector<Node> m_nodes;  // node n has the handle n + 1
  std::vector<HTREEITEM> m_top;
  HTREEITEM m_selection = nullptr;
};

// Tabs with labels; one is selected. A user's choice sends TCN_SELCHANGE.
class VESK_PLATFORM_EXPORT TNoteTab : public TControl {
 public:
  TNoteTab(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TNoteTab(TWindow* parent, int resourceId, TModule* module = nullptr);

  // Adds a tab; answers its index. The first tab added becomes the selection.
  int Add(const char* label, LPARAM clientData = 0);
  int GetCount() const { return static_cast<int>(m_tabs.size()); }
  int GetSel() const { return m_sel; }
  // Selects a tab without notifying; answers the previous selection.
  int SetSel(int index);
  std::string GetLabel(int index) const;
  LPARAM GetClientData(int index) const;
  bool DeleteAll();

  bool UserSelect(int index) override;

 private:
  struct Tab {
    std::string Label;
    LPARAM Data;
  };
  std::vector<Tab> m_tabs;
  int m_sel = -1;
};
