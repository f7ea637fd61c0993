// SPDX-License-Identifier: Apache-2.0
// A modal dialog on a terminal: printed whole, its fields asked, its buttons offered by caption.
#include "platform/window/consoledialog_p.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "platform/winapi/codepage.h"
#include "platform/window/consoletext_p.h"
#include "platform/window/tcontrol.h"
#include "platform/window/tdialog.h"
#include "platform/window/tlistwindow.h"
#include "platform/window/ttreewindow.h"

namespace detail {

namespace {

// The width of a row number's column ("12. ").
constexpr std::size_t kRowIndent = 6;

// Lowers byte by byte through an unsigned char, since std::tolower is undefined for negative
// values other than EOF.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Strips only spaces and tabs at both ends; "  Name:\t" gives "Name:", and an all-blank or empty
// text gives an empty string.
std::string Trim(const std::string& text) {
  const std::size_t from = text.find_first_not_of(" \t");
  if (from == std::string::npos) return {};
  return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// The mark that stands for a picture before a text: the system's signs, and the
// drawings of our own that carry one of them (the security alert's bitmap 22851 is a
// padlock behind a warning sign).
std::string MarkerOf(const std::string& picture) {
  static const struct {
    const char* name;
    const char* mark;
  } kMarks[] = {
      {"warning", "(!)"}, {"error", "(x)"}, {"information", "(i)"}, {"question", "(?)"}, {"22851", "(!)"},
  };
  // The picture name is lowered before matching, so "Warning" and "WARNING" get the same mark; an
  // unknown name gives an empty mark and the text is printed without one.
  const std::string name = Lower(picture);
  for (const auto& m : kMarks) {
    if (name == m.name) return m.mark;
  }
  return {};
}

// A null or disabled control never counts as editable; a drop-down-list combo box offers no
// typing, so it is shown as a list of rows instead of being asked.
bool IsEditable(const TControl* c) {
  if (!c || !c->IsWindowEnabled()) return false;
  switch (c->GetKind()) {
    case TControlKind::Edit:
      return !c->HasStyle(ctlstyle::ReadOnly);
    case TControlKind::ComboBox:
      return !c->HasStyle(ctlstyle::DropDownList);
    default:
      return false;
  }
}

// A field whose text follows the selection of the list before it.
bool IsValueField(const TControl* c) {
  // A disabled edit also qualifies, because IsEditable is false for any disabled control.
  return c && c->GetKind() == TControlKind::Edit && !IsEditable(c);
}

// Right-aligns "n." in kRowIndent - 1 columns and adds a space: 12 gives "  12. ", six columns. A
// number of five or more digits gets no padding and widens its row.
std::string RowNumber(std::size_t n) {
  std::string number = std::to_string(n) + ".";
  return std::string(number.size() < kRowIndent - 1 ? kRowIndent - 1 - number.size() : 0, ' ') + number + " ";
}

}  // namespace

ConsoleDialog::ConsoleDialog(TDialog& dialog, std::ostream& out, int width, LineReader read)
    : m_dialog(dialog), m_out(out), m_width(width), m_read(std::move(read)) {}

// The text is wrapped to the width left after the indent and the marker plus its space: width 40
// with "(!)" leaves 36. Later lines get blanks as wide as the marker, so they line up under the
// first line's text.
void ConsoleDialog::Emit(std::string& out, const std::string& cp1252, const std::string& marker,
                         std::size_t indent) {
  const std::size_t lead = indent + (marker.empty() ? 0 : marker.size() + 1);
  const std::vector<std::string> lines =
      WrapText(Cp1252ToUtf8(cp1252), m_width - static_cast<int>(lead));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = std::string(indent, ' ');
    if (!marker.empty()) line += i == 0 ? marker + " " : std::string(marker.size() + 1, ' ');
    line += lines[i];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
}

// Page -1, a dialog without tabs, or the page already chosen needs no switch. Otherwise the dialog
// selects the tab, and the selection is read back because the dialog may refuse the change.
bool ConsoleDialog::ShowPage(int page) {
  if (page < 0 || !m_tabs || m_tabs->GetSel() == page) return true;
  return m_dialog.SelectTab(m_tabs->GetId(), page) && m_tabs->GetSel() == page;
}

// Buttons, fields and rows are rebuilt on every render, so the row numbers Pick takes and the
// fields AskFields asks always match the last printed text. Only the first visible tab control
// with pages is used.
std::string ConsoleDialog::Render() {
  m_buttons.clear();
  m_fields.clear();
  m_rows.clear();
  m_tabs = nullptr;
  for (TControl* c : m_dialog.GetControls()) {
    auto* tabs = dynamic_cast<TNoteTab*>(c);
    if (tabs && tabs->IsWindowVisible() && tabs->GetCount() > 0) {
      m_tabs = tabs;
      break;
    }
  }
  std::string out = "== " + Cp1252ToUtf8(m_dialog.GetCaption()) + " ==\n";
  if (!m_tabs) {
    RenderPage(-1, out);
    return out;
  }
  // Each page is shown as the user would see it after choosing its tab.
  const int original = m_tabs->GetSel();
  for (int p = 0; p < m_tabs->GetCount(); ++p) {
    if (!ShowPage(p)) continue;
    out += "-- " + Cp1252ToUtf8(StripMnemonic(m_tabs->GetLabel(p))) + " --\n";
    RenderPage(p, out);
  }
  // Choosing each page moves the dialog's tab, so the starting one is put back. With no starting
  // selection (-1), the last page shown stays chosen.
  if (original >= 0) ShowPage(original);
  return out;
}

// Visibility is read now, after ShowPage switched the page, so controls of other pages drop out.
void ConsoleDialog::RenderPage(int page, std::string& out) {
  std::vector<TControl*> shown;
  for (TControl* c : m_dialog.GetControls()) {
    if (c->IsWindowVisible() && c != m_tabs) shown.push_back(c);
  }
  std::string marker;
  std::string label;  // the label of the next editable field
  for (std::size_t i = 0; i < shown.size(); ++i) {
    TControl* c = shown[i];
    TControl* next = i + 1 < shown.size() ? shown[i + 1] : nullptr;
    const std::string text = StripMnemonic(c->GetCaption());
    if (c->GetKind() == TControlKind::Icon) {
      marker = MarkerOf(c->GetCaption());
      continue;
    }
    switch (c->GetKind()) {
      case TControlKind::Static:
        // A static text right before an editable field becomes that field's prompt instead of
        // being printed.
        if (IsEditable(next)) {
          label = text;
        } else if (!text.empty()) {
          Emit(out, text, marker);
        }
        break;
      case TControlKind::GroupBox:
        if (!Trim(text).empty()) Emit(out, "[" + Trim(text) + "]");
        break;
      case TControlKind::Edit:
      case TControlKind::ComboBox:
        if (IsEditable(c)) {
          // A field with no static text before it is asked as "Text".
          m_fields.push_back({c, label.empty() ? std::string("Text") : label, page});
          label.clear();
          break;
        }
        // A read-only combo box lists its entries as numbered rows that can be picked.
        if (c->GetKind() == TControlKind::ComboBox) {
          RenderList(c, nullptr, page, out);
        } else if (!c->GetCaption().empty()) {
          Emit(out, c->GetCaption(), {}, 2);
        }
        break;
      case TControlKind::CheckBox:
      case TControlKind::RadioButton: {
        const bool checked = static_cast<TCheckBox*>(c)->GetCheck() == BST_CHECKED;
        const bool radio = c->GetKind() == TControlKind::RadioButton;
        // Check boxes print "[x]" or "[ ]", radio buttons "(*)" or "( )"; only enabled ones are
        // asked later.
        Emit(out, std::string(radio ? (checked ? "(*) " : "( ) ") : (checked ? "[x] " : "[ ] ")) + text);
        if (c->IsWindowEnabled()) m_fields.push_back({c, text, page});
        break;
      }
      case TControlKind::ListBox:
      case TControlKind::ListView:
        // The field after a list shows the chosen row's value: it is shown with each row.
        if (IsValueField(next)) {
          RenderList(c, next, page, out);
          // Skips the value field, whose text already appears with each row.
          ++i;
        } else {
          RenderList(c, nullptr, page, out);
        }
        break;
      case TControlKind::TreeView:
        RenderTree(c, page, out);
        break;
      case TControlKind::Gauge: {
        auto* gauge = static_cast<TGauge*>(c);
        int low = 0;
        int high = 0;
        gauge->GetRange(low, high);
        // Range 0 to 200 and value 50 give 25%, drawn as 5 '#' and 15 '.'. An empty or inverted
        // range shows 0%.
        const int percent = high > low ? (gauge->GetValue() - low) * 100 / (high - low) : 0;
        Emit(out, "[" + std::string(static_cast<std::size_t>(percent / 5), '#') +
                      std::string(static_cast<std::size_t>(20 - percent / 5), '.') + "] " + std::to_string(percent) +
                      "%");
        break;
      }
      case TControlKind::PushButton:
        AddButton(c, page);
        break;
      default:
        if (!text.empty()) Emit(out, text);
        break;
    }
    // A picture's mark applies only to the control right after the icon.
    marker.clear();
  }
}

// Only TListBox and TListWindow are handled; any other control prints nothing. A view with more
// than one column gets a header row.
void ConsoleDialog::RenderList(TControl* list, TControl* valueField, int page, std::string& out) {
  auto* box = dynamic_cast<TListBox*>(list);
  auto* view = dynamic_cast<TListWindow*>(list);
  if (!box && !view) return;
  const int count = box ? box->GetCount() : view->GetItemCount();
  const int selected = box ? box->GetSelIndex() : view->GetSelIndex();
  if (view && view->GetColumnCount() > 1) {
    std::string header;
    for (int k = 0; k < view->GetColumnCount(); ++k) {
      header += (k ? " | " : "") + StripMnemonic(view->GetColumn(k).GetText());
    }
    Emit(out, header, {}, kRowIndent);
  }
  for (int i = 0; i < count; ++i) {
    std::string row;
    if (box) {
      row = box->GetString(i);
    } else {
      // At least column 0 is read, even when the view reports no columns.
      for (int k = 0; k < std::max(1, view->GetColumnCount()); ++k) {
        row += (k ? " | " : "") + view->GetItemText(i, k);
      }
    }
    // The row is stored before its number is made, so the printed number is its 1-based place in
    // m_rows.
    m_rows.push_back({list, i, nullptr, Cp1252ToUtf8(row), page});
    std::string value;
    // Each row is selected in turn so that the value field takes that row's text; the selection is
    // put back after the loop.
    if (valueField && m_dialog.SelectItem(list->GetId(), i)) value = valueField->GetCaption();
    const std::string number = RowNumber(m_rows.size());
    const std::string mark = i == selected ? "*" : " ";
    // One line when the value has no line break and "row: value" plus the indent and the mark
    // fits: width 40 allows 33 columns.
    const bool oneLine = value.find_first_of("\r\n") == std::string::npos &&
                         Utf8Length(Cp1252ToUtf8(row + ": " + value)) + kRowIndent + 1 <= static_cast<std::size_t>(m_width);
    if (value.empty() || !oneLine) {
      out += number + mark + Cp1252ToUtf8(row) + "\n";
      if (!value.empty()) Emit(out, value, {}, kRowIndent + 3);
    } else {
      out += number + mark + Cp1252ToUtf8(row + ": " + value) + "\n";
    }
  }
  // The choice stays as it was.
  if (valueField && selected >= 0) m_dialog.SelectItem(list->GetId(), selected);
}

// An explicit stack walks the tree depth first. Children are pushed in reverse so the first child
// is popped first, and each level adds two spaces.
void ConsoleDialog::RenderTree(TControl* control, int page, std::string& out) {
  auto* tree = dynamic_cast<TTreeWindow*>(control);
  if (!tree) return;
  const HTREEITEM selected = tree->GetSelection().GetHTreeItem();
  // Depth first, as the tree draws its nodes, each level indented further.
  std::vector<std::pair<TTreeNode, std::size_t>> pending;
  const std::vector<TTreeNode> top = tree->GetRoot().GetChildren();
  for (auto it = top.rbegin(); it != top.rend(); ++it) pending.emplace_back(*it, 0);
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    // Index -1 marks a tree row; Pick then selects it by its node handle.
    m_rows.push_back({control, -1, node.GetHTreeItem(), Cp1252ToUtf8(node.GetText()), page});
    out += RowNumber(m_rows.size()) + (node.GetHTreeItem() == selected ? "*" : " ") + std::string(depth * 2, ' ') +
           Cp1252ToUtf8(node.GetText()) + "\n";
    const std::vector<TTreeNode> children = node.GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(*it, depth + 1);
  }
}

void ConsoleDialog::AddButton(TControl* button, int page) {
  // Disabled buttons are skipped. A button already seen on an earlier page is kept once, with that
  // first page recorded.
  auto same = std::find_if(m_buttons.begin(), m_buttons.end(), [&](const Button& b) { return b.Id == button->GetId(); });
  if (!button->IsWindowEnabled()) return;
  if (same != m_buttons.end()) return;  // the same button on every page
  char mnemonic = 0;
  const std::string plain = StripMnemonic(button->GetCaption(), &mnemonic);
  // Without a marked mnemonic, the first letter or digit of the caption is the key. A caption with
  // neither gets key 0 and is reached only by typing the start of its caption.
  if (mnemonic == 0) {
    const auto at = std::find_if(plain.begin(), plain.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    if (at != plain.end()) mnemonic = *at;
  }
  const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(mnemonic)));
  m_buttons.push_back({button->GetId(), Cp1252ToUtf8(MarkMnemonic(button->GetCaption())), Lower(Cp1252ToUtf8(plain)),
                       key, button->HasStyle(ctlstyle::DefaultButton), page});
}

// A one-character answer is tried as a key first, then any answer as the start of a caption, in
// button order: "o" matches "&OK" by its key, and "can" matches "cancel".
const ConsoleDialog::Button* ConsoleDialog::FindButton(const std::string& answer) const {
  const std::string wanted = Lower(answer);
  if (wanted.size() == 1) {
    for (const Button& b : m_buttons) {
      if (b.Key == wanted[0]) return &b;
    }
  }
  for (const Button& b : m_buttons) {
    if (b.Plain.rfind(wanted, 0) == 0) return &b;
  }
  return nullptr;
}

void ConsoleDialog::Print() { m_out << Render() << std::flush; }

bool ConsoleDialog::AskFields() {
  // Runs over a copy of the fields gathered by the last render.
  for (const Field& f : std::vector<Field>(m_fields)) {
    if (m_dialog.IsModalEnded()) return false;
    // Fields whose page cannot be shown, or that are disabled or hidden at the time, are passed
    // over without a question.
    if (!ShowPage(f.Page) || !f.Control->IsWindowEnabled() || !f.Control->IsWindowVisible()) continue;
    const bool hidden = f.Control->HasStyle(ctlstyle::Password);
    std::string line;
    if (f.Control->GetKind() == TControlKind::CheckBox || f.Control->GetKind() == TControlKind::RadioButton) {
      const bool checked = static_cast<TCheckBox*>(f.Control)->GetCheck() == BST_CHECKED;
      m_out << Cp1252ToUtf8(f.Label) << " (y/n) [" << (checked ? 'y' : 'n') << "] " << std::flush;
      if (!m_read(line, false)) return false;
      line = Lower(Trim(line));
      if (line.empty()) continue;
      // A radio button can only be chosen; a check box follows the answer.
      if ((line[0] == 'y') != checked && (line[0] == 'y' || f.Control->GetKind() == TControlKind::CheckBox)) {
        m_dialog.Click(f.Control->GetId());
      }
      continue;
    }
    const std::string current = f.Control->GetCaption();
    m_out << Cp1252ToUtf8(Trim(f.Label));
    // Password fields never print their current text and are read without echo.
    if (!hidden && !current.empty()) m_out << " [" << Cp1252ToUtf8(current) << "]";
    m_out << " " << std::flush;
    if (!m_read(line, hidden)) return false;
    // An empty answer keeps what the field holds.
    if (!line.empty()) m_dialog.SetText(f.Control->GetId(), Utf8ToCp1252(line));
  }
  return true;
}

// The number is the 1-based row from the last render. The row's page is shown before its list
// index or tree node is selected.
bool ConsoleDialog::Pick(int number) {
  if (number < 1 || static_cast<std::size_t>(number) > m_rows.size()) return false;
  const Row& row = m_rows[static_cast<std::size_t>(number - 1)];
  if (!ShowPage(row.Page)) return false;
  const bool ok = row.Index >= 0 ? m_dialog.SelectItem(row.Control->GetId(), row.Index)
                                 : m_dialog.SelectTreeNode(row.Control->GetId(), row.Node);
  if (ok) m_out << "(chosen: " << row.Text << ")\n";
  return ok;
}

void ConsoleDialog::Ask() {
  std::string shown = Render();
  m_out << shown;
  if (!AskFields()) {
    // The end of input while fields are asked closes the dialog, unless it has already ended.
    if (!m_dialog.IsModalEnded()) m_dialog.Close();
    return;
  }
  while (!m_dialog.IsModalEnded()) {
    std::string prompt;
    for (const Button& b : m_buttons) prompt += (prompt.empty() ? "" : "  ") + (b.IsDefault ? "[" + b.Label + "]" : b.Label);
    if (!m_rows.empty()) prompt += "  (1-" + std::to_string(m_rows.size()) + ": choose a row)";
    // A dialog without buttons still has its close box.
    if (m_buttons.empty()) prompt += std::string(prompt.empty() ? "" : "  ") + "(Enter: close)";
    m_out << prompt << " ? " << std::flush;
    std::string line;
    if (!m_read(line, false)) {
      m_dialog.Close();
      break;
    }
    line = Trim(line);
    const Button* button = nullptr;
    // Enter presses the default button. With no default but other buttons it asks again, and with
    // no buttons at all it closes.
    if (line.empty()) {
      const auto it = std::find_if(m_buttons.begin(), m_buttons.end(), [](const Button& b) { return b.IsDefault; });
      if (it == m_buttons.end()) {
        if (m_buttons.empty()) m_dialog.Close();
        continue;
      }
      button = &*it;
    } else if (std::all_of(line.begin(), line.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      // More than six digits are refused, which keeps std::stoi within int. After a pick, button
      // stays null and only the re-render below runs.
      if (line.size() > 6 || !Pick(std::stoi(line))) m_out << "(no such row)\n";
    } else if (line == "?") {
      shown = Render();
      m_out << shown;
      continue;
    } else if (!(button = FindButton(line))) {
      m_out << "(no such button)\n";
      continue;
    }
    const int id = button ? button->Id : 0;
    // A button whose page cannot be shown, or whose click the dialog refuses, is reported as not
    // available.
    if (button && (!ShowPage(button->Page) || !m_dialog.Click(id))) m_out << "(not available now)\n";
    if (m_dialog.IsModalEnded()) break;
    // What the action changed is shown; a dialog it opened has had its turn.
    const std::string now = Render();
    // An unchanged render after a button prints only the caption line, marking the return to this
    // dialog.
    if (now != shown) {
      shown = now;
      m_out << shown;
    } else if (button) {
      m_out << "== " << Cp1252ToUtf8(m_dialog.GetCaption()) << " ==\n";
    }
    // OK left the dialog open: a field was refused, so the fields are asked again.
    if (id == IDOK && !AskFields()) {
      if (!m_dialog.IsModalEnded()) m_dialog.Close();
      break;
    }
  }
}

}  // namespace detail
