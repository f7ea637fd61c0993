// SPDX-License-Identifier: Apache-2.0
// The basic controls: labels, buttons, check boxes, radio buttons, group boxes, edits,
// list and combo boxes and the gauge, with the notifications their user actions send.
#include "platform/window/tcontrol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/window/tapplication.h"
#include "platform/window/tdialog.h"

namespace {

// Copies at most size - 1 bytes of text and always ends the buffer with a terminator, answering
// the bytes copied without it. A null buffer or a size of 0 or less copies nothing and answers 0.
// For example, "Hello" into a buffer of size 4 gives "Hel" and answers 3.
int CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace

// ---- TControl ----

TControl::TControl(TWindow* parent, int resourceId, TControlKind kind, TModule* module)
    : TWindow(parent, nullptr, module), m_id(resourceId), m_kind(kind), m_fromResource(true) {}

// Control placed by code: x, y, w and h become the rectangle's corners, so x 10 and w 50 give left
// 10 and right 60.
TControl::TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                   TControlKind kind, TModule* module)
    : TWindow(parent, title, module), m_id(id), m_kind(kind), m_fromResource(false) {
  SetWindowRectForLayout(TRect(x, y, x + w, y + h));
  // A control placed by code exists from its construction.
  m_live = true;
}

TControl::~TControl() {
  // While the parent is still a dialog (an owner deleting its control early), it must
  // stop addressing this one; once the dialog part is gone there is nothing to tell.
  if (auto* dialog = dynamic_cast<TDialog*>(GetParentO())) dialog->ForgetControl(this);
}

// Replaces the whole style word and reports a Style change; callers that add one flag OR it into
// GetStyle(), as TButton and TEdit do.
void TControl::SetStyle(DWORD style) {
  m_style = style;
  Changed(TWindowChange::Style);
}

// The template's rectangle is kept in dialog units, with its widths turned into right and bottom
// edges. Enabled and shown state follow the Disabled and Hidden bits, so a template control
// without Hidden is shown.
void TControl::ApplyTemplate(const TControlTemplate& control) {
  m_style = control.Style;
  m_duRect = TRect(control.X, control.Y, control.X + control.Cx, control.Y + control.Cy);
  SetCaption(control.Text);
  EnableWindow(!(control.Style & ctlstyle::Disabled));
  ShowWindow((control.Style & ctlstyle::Hidden) ? SW_HIDE : SW_SHOW);
}

// The gate every user action passes first: a control that is not live, is disabled or is hidden
// takes no user input.
bool TControl::Accepting() const { return m_live && IsWindowEnabled() && IsWindowVisible(); }

// The control's id goes in the low word of wParam and the code in the high word; id 101 with code
// 5 gives 0x00050101. SendMessage delivers it before this returns. Nothing is sent before the
// control is live or while it has no parent.
void TControl::NotifyParent(UINT code) {
  if (!m_live || !GetParentO()) return;
  GetParentO()->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(m_id), static_cast<WORD>(code)),
                            reinterpret_cast<LPARAM>(GetHandle()));
}

// Fills in the sender fields of the caller's header before sending. Only the header's address
// travels in lParam, so it must stay valid until SendMessage returns.
void TControl::NotifyParent(TNotify& info) {
  if (!m_live || !GetParentO()) return;
  info.hwndFrom = GetHandle();
  info.idFrom = static_cast<UINT>(m_id);
  GetParentO()->SendMessage(WM_NOTIFY, static_cast<WPARAM>(m_id), reinterpret_cast<LPARAM>(&info));
}

// The base refuses every user action by answering false; each control kind overrides the ones it
// supports.
bool TControl::UserClick() { return false; }
bool TControl::UserType(const std::string&) { return false; }
bool TControl::UserSetText(const std::string&) { return false; }
bool TControl::UserLeaveFocus() { return false; }
bool TControl::UserSelect(int) { return false; }
bool TControl::UserDoubleClick(int) { return false; }
bool TControl::UserClickColumn(int) { return false; }
bool TControl::UserSelectNode(HTREEITEM) { return false; }

// ---- TStatic ----

TStatic::TStatic(TWindow* parent, int resourceId, unsigned, TModule* module)
    : TControl(parent, resourceId, TControlKind::Static, module) {}

TStatic::TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, unsigned,
                 TModule* module)
    : TControl(parent, id, title, x, y, w, h, TControlKind::Static, module) {}

TStatic::TStatic(TWindow* parent, int resourceId, TControlKind kind, TModule* module)
    : TControl(parent, resourceId, kind, module) {}

TStatic::TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                 TControlKind kind, TModule* module)
    : TControl(parent, id, title, x, y, w, h, kind, module) {}

int TStatic::GetText(char* buffer, int size) const { return CopyText(GetCaption(), buffer, size); }

// A static control reports clicks only when it has the Notify style; otherwise the click is
// refused.
bool TStatic::UserClick() {
  if (!Accepting() || !HasStyle(ctlstyle::Notify)) return false;
  NotifyParent(STN_CLICKED);
  return true;
}

// ---- TButton ----

TButton::TButton(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, TControlKind::PushButton, module) {}

TButton::TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
                 bool isDefault, TModule* module)
    : TControl(parent, id, text, x, y, w, h, TControlKind::PushButton, module) {
  // The DefaultButton flag is added through SetStyle, so the presenter hears a Style change.
  if (isDefault) SetStyle(GetStyle() | ctlstyle::DefaultButton);
}

TButton::TButton(TWindow* parent, int resourceId, TControlKind kind, TModule* module)
    : TControl(parent, resourceId, kind, module) {}

TButton::TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
                 TControlKind kind, TModule* module)
    : TControl(parent, id, text, x, y, w, h, kind, module) {}

// A push button keeps no state; a click only sends BN_CLICKED.
bool TButton::UserClick() {
  if (!Accepting()) return false;
  NotifyParent(BN_CLICKED);
  return true;
}

// ---- TCheckBox, TRadioButton, TGroupBox ----

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TButton(parent, resourceId, TControlKind::CheckBox, module), m_group(group) {}

TCheckBox::TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                     TGroupBox* group, TModule* module)
    : TButton(parent, id, title, x, y, w, h, TControlKind::CheckBox, module), m_group(group) {}

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TGroupBox* group, TControlKind kind,
                     TModule* module)
    : TButton(parent, resourceId, kind, module), m_group(group) {}

TCheckBox::TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                     TGroupBox* group, TControlKind kind, TModule* module)
    : TButton(parent, id, title, x, y, w, h, kind, module), m_group(group) {}

// Any state above BST_INDETERMINATE counts as checked, so 7 becomes BST_CHECKED. A Check change is
// reported only when the state actually differs.
void TCheckBox::SetCheck(UINT state) {
  if (state > BST_INDETERMINATE) state = BST_CHECKED;
  if (m_check == state) return;
  m_check = state;
  Changed(TWindowChange::Check);
}

// Toggling happens before BN_CLICKED so the parent reads the new state. The group box is told
// last. With AutoCheckOff the state is left for the parent to set.
bool TCheckBox::UserClick() {
  if (!Accepting()) return false;
  if (!HasStyle(ctlstyle::AutoCheckOff)) Toggle();
  NotifyParent(BN_CLICKED);
  if (m_group) m_group->SelectionChanged(GetId());
  return true;
}

TRadioButton::TRadioButton(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TCheckBox(parent, resourceId, group, TControlKind::RadioButton, module) {}

TRadioButton::TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                           TGroupBox* group, TModule* module)
    : TCheckBox(parent, id, title, x, y, w, h, group, TControlKind::RadioButton, module) {}

namespace {

// The radio buttons that belong with radio among its parent's children.
std::vector<TRadioButton*> GroupOf(TRadioButton& radio) {
  // Radio buttons with a group box form one group: every sibling radio with the same box, wherever
  // it sits. Without a box, groups are runs in template order. For R1(Group) R2 Edit R3 R4(Group)
  // R5, clicking R3 ends the run {R1, R2} at the Edit, starts a new run at R3, and returns {R3}
  // when R4's Group style breaks it.
  std::vector<TRadioButton*> group;
  TWindow* parent = radio.GetParentO();
  if (!parent) return group;
  if (radio.GetGroup()) {
    for (TWindow* w : parent->GetChildren()) {
      auto* r = dynamic_cast<TRadioButton*>(w);
      if (r && r->GetGroup() == radio.GetGroup()) group.push_back(r);
    }
    return group;
  }
  // Runs of radio buttons in template order, each started by the Group style or by
  // any other control in between.
  std::vector<TWindow*> order;
  // A dialog's control list keeps template order, which decides where runs begin.
  if (auto* dialog = dynamic_cast<TDialog*>(parent)) {
    for (TControl* c : dialog->GetControls()) order.push_back(c);
  } else {
    order = parent->GetChildren();
  }
  std::vector<TRadioButton*> run;
  bool found = false;
  for (TWindow* w : order) {
    auto* r = dynamic_cast<TRadioButton*>(w);
    const bool breaks = !r || r->HasStyle(ctlstyle::Group);
    // A break closes the current run; it is returned only if it holds the clicked button, and
    // otherwise it is discarded.
    if (breaks && !run.empty()) {
      if (found) return run;
      run.clear();
    }
    if (r) {
      run.push_back(r);
      if (r == &radio) found = true;
    }
  }
  // When the list ends without another break, the last run is the answer.
  return run;
}

}  // namespace

// The other buttons of the group are unchecked before this one is checked, so the parent never
// sees two checked buttons. The parent is then notified and the group box told.
bool TRadioButton::UserClick() {
  if (!Accepting()) return false;
  if (!HasStyle(ctlstyle::AutoCheckOff)) {
    for (TRadioButton* other : GroupOf(*this)) {
      if (other != this) other->Uncheck();
    }
    Check();
  }
  NotifyParent(BN_CLICKED);
  if (GetGroup()) GetGroup()->SelectionChanged(GetId());
  return true;
}

TGroupBox::TGroupBox(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, TControlKind::GroupBox, module) {}

TGroupBox::TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
                     TModule* module)
    : TControl(parent, id, text, x, y, w, h, TControlKind::GroupBox, module) {}

// The group box forwards the clicked control's id as the code of its own WM_COMMAND. The parent
// therefore finds the box's id in the low word and the chosen control's id in the high word.
void TGroupBox::SelectionChanged(int controlId) { NotifyParent(static_cast<UINT>(controlId)); }

// ---- Validators ----

TValidator::TValidator() = default;
TValidator::~TValidator() = default;
bool TValidator::IsValid(const char*) { return true; }
bool TValidator::IsValidInput(char*, bool) { return true; }
void TValidator::Error(TWindow*) {}

// Checks the whole text and calls Error with the owner only on failure. The base validator accepts
// everything and reports nothing.
bool TValidator::Valid(const char* text, TWindow* owner) {
  if (IsValid(text)) return true;
  Error(owner);
  return false;
}

TFilterValidator::TFilterValidator(std::string validChars) : m_chars(std::move(validChars)) {}

// Each character must appear among the allowed ones; null or empty text passes.
bool TFilterValidator::IsValid(const char* text) {
  for (const char* p = text; p && *p; ++p) {
    if (m_chars.find(*p) == std::string::npos) return false;
  }
  return true;
}

// The call is qualified so that a derived class's whole-value check, such as TRangeValidator's
// range, is not applied while typing. For example, "-" typed toward the range -10..10 passes.
bool TFilterValidator::IsValidInput(char* text, bool) { return TFilterValidator::IsValid(text); }

namespace {
// With an owner the box goes through that window; without one it goes through the current
// application, which always exists.
void Complain(TWindow* owner, const std::string& text) {
  if (owner) {
    owner->MessageBox(text.c_str(), "Validator Error", MB_OK | MB_ICONEXCLAMATION);
  } else {
    TApplication::Current()->MessageBox(nullptr, text.c_str(), "Validator Error",
                                        MB_OK | MB_ICONEXCLAMATION);
  }
}
}  // namespace

void TFilterValidator::Error(TWindow* owner) { Complain(owner, "Invalid character in input"); }

// A minus sign is allowed only when the range reaches below zero.
TRangeValidator::TRangeValidator(long min, long max)
    : TFilterValidator(min < 0 ? "-0123456789" : "0123456789"), m_min(min), m_max(max) {}

// Null or empty text fails. After the character filter, strtol must consume the whole text: "-"
// and "5-3" pass the filter but leave characters unread, so they fail. Both bounds are inclusive.
bool TRangeValidator::IsValid(const char* text) {
  if (!text || !*text || !TFilterValidator::IsValid(text)) return false;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  return end && *end == '\0' && v >= m_min && v <= m_max;
}

void TRangeValidator::Error(TWindow* owner) {
  Complain(owner, "Value is not in the range " + std::to_string(m_min) + " to " +
                      std::to_string(m_max) + ".");
}

// ---- TEdit ----

TEdit::TEdit(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TStatic(parent, resourceId, TControlKind::Edit, module) {
  // A limit of 0 means the default limit.
  LimitText(textLimit);
}

TEdit::TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
             unsigned textLimit, bool multiline, TModule* module)
    : TStatic(parent, id, text, x, y, w, h, TControlKind::Edit, module) {
  if (multiline) SetStyle(GetStyle() | ctlstyle::MultiLine);
  LimitText(textLimit);
}

// The edit owns its validator.
TEdit::~TEdit() { delete m_validator; }

void TEdit::ApplyTemplate(const TControlTemplate& control) {
  TControl::ApplyTemplate(control);
  // A template with the Password style gets '*' only when no password character has been set yet.
  if ((control.Style & ctlstyle::Password) && m_passwordChar == 0) m_passwordChar = '*';
}

// The text is cut to the limit and the caret is placed at its end. EN_CHANGE is sent even when the
// text is unchanged.
void TEdit::SetText(const char* text) {
  std::string t = text ? text : "";
  if (t.size() > m_limit) t.resize(m_limit);
  SetCaption(t.c_str());
  m_selStart = m_selEnd = static_cast<int>(t.size());
  NotifyParent(EN_CHANGE);
}

// Replaces the selection, in whichever order its ends were stored, and cuts the insert to the
// remaining room. Caption "abcdef", selection 4..2, limit 8 and "XYZW": erasing gives "abef", room
// is 4, the result is "abXYZWef" and the caret lands at 6.
void TEdit::Insert(const char* text) {
  std::string t = GetCaption();
  const int start = std::min(m_selStart, m_selEnd);
  const int end = std::max(m_selStart, m_selEnd);
  t.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  std::string add = text ? text : "";
  const std::size_t room = m_limit > t.size() ? m_limit - t.size() : 0;
  if (add.size() > room) add.resize(room);
  t.insert(static_cast<std::size_t>(start), add);
  SetCaption(t.c_str());
  m_selStart = m_selEnd = start + static_cast<int>(add.size());
  NotifyParent(EN_CHANGE);
}

// Start is clamped to 0..n, and an end that is negative or past n becomes n. A reversed pair is
// kept as given; readers take its minimum and maximum.
void TEdit::SetSelection(int start, int end) {
  const int n = static_cast<int>(GetCaption().size());
  if (start < 0) start = 0;
  if (end < 0 || end > n) end = n;
  m_selStart = std::min(start, n);
  m_selEnd = end;
}

void TEdit::GetSelection(int& start, int& end) const {
  start = m_selStart;
  end = m_selEnd;
}

// 0 selects kDefaultLimit.
void TEdit::LimitText(unsigned limit) { m_limit = limit == 0 ? kDefaultLimit : limit; }

// The password character and the Password style are kept in step; character 0 removes the style.
void TEdit::SetPasswordChar(char ch) {
  m_passwordChar = ch;
  DWORD style = GetStyle();
  style = ch ? (style | ctlstyle::Password) : (style & ~ctlstyle::Password);
  SetStyle(style);
}

void TEdit::SetReadOnly(bool readOnly) {
  SetStyle(readOnly ? (GetStyle() | ctlstyle::ReadOnly) : (GetStyle() & ~ctlstyle::ReadOnly));
}

// Takes ownership of the validator. Setting the same pointer again does nothing; any other value,
// null included, deletes the previous one.
void TEdit::SetValidator(TValidator* validator) {
  if (validator == m_validator) return;
  delete m_validator;
  m_validator = validator;
}

// reportErr picks Valid, which shows a box owned by this edit on failure, instead of the silent
// IsValid.
bool TEdit::IsValid(bool reportErr) {
  if (!m_validator) return true;
  return reportErr ? m_validator->Valid(GetCaption().c_str(), this)
                   : m_validator->IsValid(GetCaption().c_str());
}

// Refuses to close while the text fails its validator, showing the validator's message.
bool TEdit::CanClose() { return IsValid(true); }

// The selection is removed from a copy first, so the limit applies to what remains. At the limit
// the copy is dropped: EN_MAXTEXT is sent and the text and selection stay as they were. Non-digits
// under Number are dropped silently. The validator sees the whole candidate text before anything
// is stored.
bool TEdit::TypeOne(char ch) {
  std::string t = GetCaption();
  const int start = std::min(m_selStart, m_selEnd);
  const int end = std::max(m_selStart, m_selEnd);
  t.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  if (t.size() >= m_limit) {
    NotifyParent(EN_MAXTEXT);
    return false;
  }
  if (HasStyle(ctlstyle::Number) && (ch < '0' || ch > '9')) return false;
  if (HasStyle(ctlstyle::UpperCase) && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  t.insert(t.begin() + start, ch);
  if (m_validator && !m_validator->IsValidInput(t.data(), false)) return false;
  SetCaption(t.c_str());
  m_selStart = m_selEnd = start + 1;
  NotifyParent(EN_CHANGE);
  return true;
}

bool TEdit::UserType(const std::string& text) {
  if (!Accepting() || IsReadOnly()) return false;
  bool all = true;
  // TypeOne is called before the && so every character is still tried after a refused one; the
  // answer is true only if all were accepted.
  for (char ch : text) all = TypeOne(ch) && all;
  return all;
}

// Cut to the limit and checked by the validator as input. Text equal to the current caption
// answers true without EN_CHANGE.
bool TEdit::UserSetText(const std::string& text) {
  if (!Accepting() || IsReadOnly()) return false;
  std::string t = text;
  if (t.size() > m_limit) t.resize(m_limit);
  if (m_validator && !m_validator->IsValidInput(t.data(), false)) return false;
  if (t == GetCaption()) return true;
  SetCaption(t.c_str());
  m_selStart = m_selEnd = static_cast<int>(t.size());
  NotifyParent(EN_CHANGE);
  return true;
}

// Only notifies; leaving the field does not run the validator.
bool TEdit::UserLeaveFocus() {
  if (!Accepting()) return false;
  NotifyParent(EN_KILLFOCUS);
  return true;
}

// ---- TListBox, TComboBox ----

TListBox::TListBox(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, TControlKind::ListBox, module) {}

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, TControlKind::ListBox, module) {}

TListBox::TListBox(TWindow* parent, int resourceId, TControlKind kind, TModule* module)
    : TControl(parent, resourceId, kind, module) {}

// With Sort, upper_bound puts a new string after equal ones, so duplicates keep insertion order.
// Adding "c" to "a","c","c" lands at 3. The comparison is byte-wise and case-sensitive.
int TListBox::AddString(const char* text) {
  Item item{text ? text : "", 0};
  std::size_t at = m_items.size();
  if (HasStyle(ctlstyle::Sort)) {
    at = static_cast<std::size_t>(
        std::upper_bound(m_items.begin(), m_items.end(), item,
                         [](const Item& a, const Item& b) { return a.Text < b.Text; }) -
        m_items.begin());
  }
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), item);
  // Shifts the selection so it stays on the same item; -1 (no selection) is never moved because at
  // is at least 0.
  if (m_sel >= static_cast<int>(at)) ++m_sel;
  Changed(TWindowChange::Items);
  return static_cast<int>(at);
}

// An index out of range appends at the end.
int TListBox::InsertString(const char* text, int index) {
  if (index < 0 || index > GetCount()) index = GetCount();
  m_items.insert(m_items.begin() + index, Item{text ? text : "", 0});
  if (m_sel >= index) ++m_sel;
  Changed(TWindowChange::Items);
  return index;
}

// Deleting the selected item clears the selection. Answers the remaining count, or -1 when the
// index is out of range.
int TListBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return -1;
  m_items.erase(m_items.begin() + index);
  if (m_sel == index) m_sel = -1;
  else if (m_sel > index) --m_sel;
  Changed(TWindowChange::Items);
  return GetCount();
}

void TListBox::ClearList() {
  m_items.clear();
  m_sel = -1;
  Changed(TWindowChange::Items);
}

int TListBox::GetString(char* buffer, int index, int size) const {
  if (index < 0 || index >= GetCount()) return -1;
  return CopyText(m_items[static_cast<std::size_t>(index)].Text, buffer, size);
}

std::string TListBox::GetString(int index) const {
  return (index < 0 || index >= GetCount()) ? std::string() : m_items[static_cast<std::size_t>(index)].Text;
}

int TListBox::GetStringLen(int index) const {
  return (index < 0 || index >= GetCount()) ? -1 : static_cast<int>(m_items[static_cast<std::size_t>(index)].Text.size());
}

// Finds the first item after startAfter that begins with text, case-sensitive and without
// wrapping. Passing -1 searches from the start, and an empty text matches the first item searched.
int TListBox::FindString(const char* text, int startAfter) const {
  const std::string prefix = text ? text : "";
  for (int i = startAfter + 1; i < GetCount(); ++i) {
    if (m_items[static_cast<std::size_t>(i)].Text.compare(0, prefix.size(), prefix) == 0) return i;
  }
  return -1;
}

// -1 clears the selection; an out-of-range index is refused with -1. A Selection change is
// reported only when the index differs.
int TListBox::SetSelIndex(int index) {
  if (index < -1 || index >= GetCount()) return -1;
  if (m_sel != index) {
    m_sel = index;
    Changed(TWindowChange::Selection);
  }
  return index;
}

LPARAM TListBox::GetItemData(int index) const {
  return (index < 0 || index >= GetCount()) ? -1 : m_items[static_cast<std::size_t>(index)].Data;
}

int TListBox::SetItemData(int index, LPARAM data) {
  if (index < 0 || index >= GetCount()) return -1;
  m_items[static_cast<std::size_t>(index)].Data = data;
  return 0;
}

// -1 cancels the selection with LBN_SELCANCEL. Choosing the already selected item answers true
// without a notification.
bool TListBox::UserSelect(int index) {
  if (!Accepting() || index < -1 || index >= GetCount()) return false;
  if (index == m_sel) return true;
  SetSelIndex(index);
  NotifyParent(index < 0 ? LBN_SELCANCEL : LBN_SELCHANGE);
  return true;
}

// Selects first, which may send LBN_SELCHANGE, and then sends LBN_DBLCLK.
bool TListBox::UserDoubleClick(int index) {
  if (!Accepting() || index < 0 || index >= GetCount()) return false;
  UserSelect(index);
  NotifyParent(LBN_DBLCLK);
  return true;
}

// A limit of 0 takes the edit's default.
TComboBox::TComboBox(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TListBox(parent, resourceId, TControlKind::ComboBox, module),
      m_limit(textLimit == 0 ? TEdit::kDefaultLimit : textLimit) {}

int TComboBox::GetText(char* buffer, int size) const { return CopyText(GetCaption(), buffer, size); }

// The caption follows a valid selection; clearing with -1 leaves the caption as it was.
int TComboBox::SetSelIndex(int index) {
  const int r = TListBox::SetSelIndex(index);
  if (r >= 0) SetCaption(GetString(r).c_str());
  return r;
}

void TComboBox::ClearList() {
  TListBox::ClearList();
  SetCaption("");
}

// Unlike the list box, a user cannot clear a combo box's selection.
bool TComboBox::UserSelect(int index) {
  if (!Accepting() || index < 0 || index >= GetCount()) return false;
  if (index == GetSelIndex()) return true;
  SetSelIndex(index);
  NotifyParent(CBN_SELCHANGE);
  return true;
}

bool TComboBox::UserDoubleClick(int index) {
  if (!UserSelect(index)) return false;
  NotifyParent(CBN_DBLCLK);
  return true;
}

// Drop-down lists have no edit part. Typed text is appended to the whole caption, since no caret
// is kept.
bool TComboBox::UserType(const std::string& text) {
  if (HasStyle(ctlstyle::DropDownList)) return false;
  return UserSetText(GetCaption() + text);
}

// Cut to the limit; the selected index is left unchanged when the text changes.
bool TComboBox::UserSetText(const std::string& text) {
  if (!Accepting() || HasStyle(ctlstyle::DropDownList)) return false;
  std::string t = text.substr(0, m_limit);
  if (t == GetCaption()) return true;
  SetCaption(t.c_str());
  NotifyParent(CBN_EDITCHANGE);
  return true;
}

// ---- TGauge ----

TGauge::TGauge(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, TControlKind::Gauge, module) {}

TGauge::TGauge(TWindow* parent, const char* title, int id, int x, int y, int w, int h, bool, int,
               TModule* module)
    : TControl(parent, id, title, x, y, w, h, TControlKind::Gauge, module) {}

// A maximum below the minimum collapses the range to the minimum. The value is clamped again, and
// a Value change is reported even when nothing moved.
void TGauge::SetRange(int min, int max) {
  m_min = min;
  m_max = max < min ? min : max;
  SetValue(m_value);
  Changed(TWindowChange::Value);
}

void TGauge::SetValue(int value) {
  value = std::clamp(value, m_min, m_max);
  if (value == m_value) return;
  m_value = value;
  Changed(TWindowChange::Value);
}

// Past the maximum, the value wraps over the span plus one. With 0..100, step 10 and value 95,
// next is 105 and becomes 0 + 105 % 101 = 4. An empty span or a negative step only clamps.
void TGauge::StepIt() {
  const int span = m_max - m_min;
  int next = m_value + m_step;
  if (span > 0 && next > m_max) next = m_min + (next - m_min) % (span + 1);
  SetValue(next);
}

// Both values are stored without checks and reported as a Style change.
void TGauge::SetLed(int spacing, int thickPercent) {
  m_ledSpacing = spacing;
  m_ledThick = thickPercent;
  Changed(TWindowChange::Style);
}
