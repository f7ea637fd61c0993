// SPDX-License-Identifier: Apache-2.0
// Tree window nodes and their selection; the note tab.
#include "platform/window/ttreewindow.h"

#include <algorithm>

namespace {
// Handles are slot index plus one, so null never names a node: slot 0 has handle 1 and slot 4 has
// handle 5. IndexOf undoes this, and Find rejects null before calling it.
HTREEITEM HandleOf(std::size_t index) { return reinterpret_cast<HTREEITEM>(index + 1); }
std::size_t IndexOf(HTREEITEM item) { return reinterpret_cast<std::uintptr_t>(item) - 1; }
}  // namespace

TTreeNode::TTreeNode(TTreeWindow& tree, HTREEITEM item) : m_tree(&tree), m_item(item) {}

// A handle stays set after its node is deleted, so validity is checked against the tree on each
// call.
bool TTreeNode::IsValid() const { return m_item && m_tree->Find(m_item); }

TTreeNode TTreeNode::AddChild(const char* text, LPARAM data) const {
  // A null handle is the invisible root, so adding under it makes a top-level node; only a handle
  // whose node is gone fails, with a null node.
  if (m_item && !m_tree->Find(m_item)) return TTreeNode(*m_tree, nullptr);
  return TTreeNode(*m_tree, m_tree->Add(m_item, text, data));
}

TTreeNode TTreeNode::GetParent() const {
  const auto* n = m_tree->Find(m_item);
  return TTreeNode(*m_tree, n ? n->Parent : nullptr);
}

TTreeNode TTreeNode::GetFirstChild() const {
  auto& children = m_tree->ChildrenOf(m_item);
  return TTreeNode(*m_tree, children.empty() ? nullptr : children.front());
}

TTreeNode TTreeNode::GetNextSibling() const {
  const auto* n = m_tree->Find(m_item);
  if (!n) return TTreeNode(*m_tree, nullptr);
  // The next sibling is looked up in the parent's child list, which is m_top for top-level nodes;
  // the last child has none.
  auto& siblings = m_tree->ChildrenOf(n->Parent);
  auto it = std::find(siblings.begin(), siblings.end(), m_item);
  return TTreeNode(*m_tree, (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1));
}

std::vector<TTreeNode> TTreeNode::GetChildren() const {
  std::vector<TTreeNode> nodes;
  for (HTREEITEM c : m_tree->ChildrenOf(m_item)) nodes.emplace_back(*m_tree, c);
  return nodes;
}

std::string TTreeNode::GetText() const {
  const auto* n = m_tree->Find(m_item);
  return n ? n->Text : std::string();
}

bool TTreeNode::SetText(const char* text) const {
  auto* n = m_tree->Find(m_item);
  if (!n) return false;
  n->Text = text ? text : "";
  // Changed tells the application's presenter, if there is one, that the texts changed.
  // SetItemData makes no such call.
  m_tree->Changed(TWindowChange::Items);
  return true;
}

LPARAM TTreeNode::GetItemData() const {
  const auto* n = m_tree->Find(m_item);
  return n ? n->Data : 0;
}

bool TTreeNode::SetItemData(LPARAM data) const {
  auto* n = m_tree->Find(m_item);
  if (!n) return false;
  n->Data = data;
  return true;
}

bool TTreeNode::ExpandItem(TExpandCode code) const {
  auto* n = m_tree->Find(m_item);
  if (!n) return false;
  // Expand sets the flag, Collapse clears it, and any other code, Toggle among them, flips it.
  n->Expanded = code == Expand ? true : code == Collapse ? false : !n->Expanded;
  m_tree->Changed(TWindowChange::Items);
  return true;
}

bool TTreeNode::IsExpanded() const {
  const auto* n = m_tree->Find(m_item);
  return n && n->Expanded;
}

// Goes through Select with TVC_UNKNOWN, so the parent gets TVN_SELCHANGED just as it does for a
// user's click.
bool TTreeNode::SelectItem() const { return m_tree->Select(m_item, TVC_UNKNOWN); }

bool TTreeNode::Delete() const {
  if (!m_tree->Find(m_item)) return false;
  m_tree->Remove(m_item);
  m_tree->Changed(TWindowChange::Items);
  return true;
}

TTreeWindow::TTreeWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, TControlKind::TreeView, module) {}

TTreeWindow::TTreeWindow(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, TControlKind::TreeView, module) {}

// Deleted nodes keep their slot with Alive false, so a stale handle finds nothing. Only
// DeleteAllItems frees slots, after which handles start again from 1.
TTreeWindow::Node* TTreeWindow::Find(HTREEITEM item) {
  if (!item) return nullptr;
  const std::size_t i = IndexOf(item);
  return (i < m_nodes.size() && m_nodes[i].Alive) ? &m_nodes[i] : nullptr;
}

const TTreeWindow::Node* TTreeWindow::Find(HTREEITEM item) const {
  return const_cast<TTreeWindow*>(this)->Find(item);
}

std::vector<HTREEITEM>& TTreeWindow::ChildrenOf(HTREEITEM item) {
  // The list answered for a handle whose node is gone; it is cleared on each such call, so it is
  // answered empty.
  static std::vector<HTREEITEM> none;
  if (!item) return m_top;
  Node* n = Find(item);
  if (!n) {
    none.clear();
    return none;
  }
  return n->Children;
}

HTREEITEM TTreeWindow::Add(HTREEITEM parent, const char* text, LPARAM data) {
  Node node;
  node.Parent = parent;
  node.Text = text ? text : "";
  node.Data = data;
  m_nodes.push_back(std::move(node));
  // The handle is taken after push_back so that it names the new slot: the third node added gets
  // handle 3.
  const HTREEITEM handle = HandleOf(m_nodes.size() - 1);
  ChildrenOf(parent).push_back(handle);
  Changed(TWindowChange::Items);
  return handle;
}

bool TTreeWindow::Select(HTREEITEM item, UINT action) {
  // A null item is accepted and clears the selection; a handle of a deleted node is refused.
  if (item && !Find(item)) return false;
  if (item == m_selection) return true;
  TTwNotify info;
  info.code = TVN_SELCHANGED;
  info.action = action;
  info.itemOld = {m_selection, Find(m_selection) ? Find(m_selection)->Data : 0};
  info.itemNew = {item, item ? Find(item)->Data : 0};
  // The selection and the presenter are updated before the parent is notified, so a handler
  // calling GetSelection sees the new node.
  m_selection = item;
  Changed(TWindowChange::Selection);
  NotifyParent(info);
  return true;
}

void TTreeWindow::Remove(HTREEITEM item) {
  Node* n = Find(item);
  if (!n) return;
  // A copy, because each child's Remove erases that child from this node's Children while the loop
  // runs.
  const std::vector<HTREEITEM> children = n->Children;
  for (HTREEITEM c : children) Remove(c);
  auto& siblings = ChildrenOf(n->Parent);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
  n = Find(item);
  n->Alive = false;
  // Clearing the selection here sends no TVN_SELCHANGED.
  if (m_selection == item) m_selection = nullptr;
}

bool TTreeWindow::DeleteAllItems() {
  m_nodes.clear();
  m_top.clear();
  m_selection = nullptr;
  Changed(TWindowChange::Items);
  return true;
}

int TTreeWindow::GetCount() const {
  return static_cast<int>(std::count_if(m_nodes.begin(), m_nodes.end(), [](const Node& n) { return n.Alive; }));
}

bool TTreeWindow::UserSelectNode(HTREEITEM node) {
  if (!Accepting() || !Find(node)) return false;
  return Select(node, TVC_BYMOUSE);
}

TNoteTab::TNoteTab(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, TControlKind::Tab, module) {}

TNoteTab::TNoteTab(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, TControlKind::Tab, module) {}

int TNoteTab::Add(const char* label, LPARAM clientData) {
  m_tabs.push_back({label ? label : "", clientData});
  // Only the first tab added becomes the selection; later additions leave it where it is.
  if (m_sel < 0) m_sel = 0;
  Changed(TWindowChange::Items);
  return GetCount() - 1;
}

int TNoteTab::SetSel(int index) {
  const int previous = m_sel;
  // With three tabs and tab 1 selected, SetSel(2) selects 2 and answers 1, while SetSel(3) answers
  // -1 and changes nothing.
  if (index < 0 || index >= GetCount()) return -1;
  if (index != m_sel) {
    m_sel = index;
    Changed(TWindowChange::Selection);
  }
  return previous;
}

std::string TNoteTab::GetLabel(int index) const {
  return (index < 0 || index >= GetCount()) ? std::string() : m_tabs[static_cast<std::size_t>(index)].Label;
}

LPARAM TNoteTab::GetClientData(int index) const {
  return (index < 0 || index >= GetCount()) ? 0 : m_tabs[static_cast<std::size_t>(index)].Data;
}

bool TNoteTab::DeleteAll() {
  m_tabs.clear();
  m_sel = -1;
  Changed(TWindowChange::Items);
  return true;
}

bool TNoteTab::UserSelect(int index) {
  if (!Accepting() || index < 0 || index >= GetCount()) return false;
  if (index == m_sel) return true;
  // The selection changes before TCN_SELCHANGE reaches the parent, so the handler reads the new
  // index through GetSel; choosing the current tab sends nothing.
  SetSel(index);
  TNotify info;
  info.code = TCN_SELCHANGE;
  NotifyParent(info);
  return true;
}
