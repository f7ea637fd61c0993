// SPDX-License-Identifier: Apache-2.0
// The control model: a child window with an id, a kind and a style, and its user actions.
#pragma once

#include <string>

#include "platform/window/tdialogtemplate.h"
#include "platform/window/twindow.h"

// A control stands either for a control of its parent dialog's template (made with
// the template control's id: it takes its text, style and place when the dialog is
// created) or for a control placed by code (pixels). It tells its parent what the user
// did through WM_COMMAND (id, notification code, its handle) or WM_NOTIFY records.
// Notifications go out only while the control is live, that is while its dialog
// exists (between the dialog's creation and destruction) or, for a control placed by
// code, once it was created.
class VESK_PLATFORM_EXPORT TControl : public TWindow {
 public:
  // A control of the parent dialog's template.
  TControl(TWindow* parent, int resourceId, TControlKind kind, TModule* module = nullptr);
  // A control placed by code at a rectangle in the parent's client pixels.
  TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
           TControlKind kind, TModule* module = nullptr);
  ~TControl() override;

  int GetId() const { return m_id; }
  TControlKind GetKind() const { return m_kind; }
  DWORD GetStyle() const { return m_style; }
  void SetStyle(DWORD style);
  bool HasStyle(DWORD bits) const { return (m_style & bits) == bits; }
  // True when the control stands for a template control.
  bool IsFromResource() const { return m_fromResource; }
  // The template rectangle in dialog units (empty for controls placed by code).
  const TRect& GetDialogUnitRect() const { return m_duRect; }

  // Takes text, style and dialog-unit place from the template control.
  virtual void ApplyTemplate(const TControlTemplate& control);
  // Called by the dialog as it creates and destroys its controls.
  void SetLive(bool live) { m_live = live; }
  bool IsLive() const { return m_live; }

  // --- The user action API: what a person (or a script, or a renderer turning real
  // input into model calls) does to the control. Each answers false, doing nothing,
  // when the control cannot take that action now (not live, disabled, hidden, or not
  // a control of that kind), so a script finds out at once. ---
  virtual bool UserClick();
  virtual bool UserType(const std::string& text);
  virtual bool UserSetText(const std::string& text);
  virtual bool UserLeaveFocus();
  virtual bool UserSelect(int index);
  virtual bool UserDoubleClick(int index);
  virtual bool UserClickColumn(int column);
  virtual bool UserSelectNode(HTREEITEM node);

 protected:
  // Sends the parent WM_COMMAND with the id and the code (while live).
  void NotifyParent(UINT code);
  // Sends the parent WM_NOTIFY with the record (its sender fields are filled in).
  void NotifyParent(TNotify& info);
  // Whether a user action may reach the control now.
  bool Accepting() const;

 private:
  int m_id;
  TControlKind m_kind;
  DWORD m_style = ctlstyle::TabStop;
  bool m_fromResource;
  bool m_live = false;
  TRect m_duRect;
};

// The label of a dialog.
class VESK_PLATFORM_EXPORT TStatic : public TControl {
 public:
  TStatic(TWindow* parent, int resourceId, unsigned textLimit = 0, TModule* module = nullptr);
  TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
          unsigned textLimit = 0, TModule* module = nullptr);

  void SetText(const char* text) { SetCaption(text); }
  // Copies at most size - 1 characters and a terminator; answers the length copied.
  int GetText(char* buffer, int size) const;
  int GetTextLen() const { return static_cast<int>(GetCaption().size()); }
  void Clear() { SetCaption(""); }

  bool UserClick() override;

 protected:
  // For classes that stand for other kinds of static controls.
  TStatic(TWindow* parent, int resourceId, TControlKind kind, TModule* module);
  TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TControlKind kind,
          TModule* module);
};

class VESK_PLATFORM_EXPORT TButton : public TControl {
 public:
  TButton(TWindow* parent, int resourceId, TModule* module = nullptr);
  TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
          bool isDefault = false, TModule* module = nullptr);

  bool IsDefault() const { return HasStyle(ctlstyle::DefaultButton); }
  bool UserClick() override;

 protected:
  TButton(TWindow* parent, int resourceId, TControlKind kind, TModule* module);
  TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
          TControlKind kind, TModule* module);
};

class TGroupBox;

class VESK_PLATFORM_EXPORT TCheckBox : public TButton {
 public:
  TCheckBox(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);
  TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
            TGroupBox* group = nullptr, TModule* module = nullptr);

  UINT GetCheck() const { return m_check; }
  void SetCheck(UINT state);
  void Check() { SetCheck(BST_CHECKED); }
  void Uncheck() { SetCheck(BST_UNCHECKED); }
  void Toggle() { SetCheck(m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); }
  TGroupBox* GetGroup() const { return m_group; }

  bool UserClick() override;

 protected:
  TCheckBox(TWindow* parent, int resourceId, TGroupBox* group, TControlKind kind, TModule* module);
  TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
            TGroupBox* group, TControlKind kind, TModule* module);

 private:
  UINT m_check = BST_UNCHECKED;
  TGroupBox* m_group;
};

// A radio button: a click checks it and unchecks the other radio buttons of its group
// (those with the same group box, else the run of radio buttons that the one with the
// Group style starts among the parent's children).
class VESK_PLATFORM_EXPORT TRadioButton : public TCheckBox {
 public:
  TRadioButton(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);
  TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
               TGroupBox* group = nullptr, TModule* module = nullptr);

  bool UserClick() override;
};

// A frame around controls; it repeats a click on one of its radio buttons to the parent
// as a command with its own id, carrying the radio button's id as notification code.
class VESK_PLATFORM_EXPORT TGroupBox : public TControl {
 public:
  TGroupBox(TWindow* parent, int resourceId, TModule* module = nullptr);
  TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
            TModule* module = nullptr);

  virtual void SelectionChanged(int controlId);
};

// Decides whether a text may be entered into an edit control, and complains when not.
class VESK_PLATFORM_EXPORT TValidator {
 public:
  TValidator();
  virtual ~TValidator();

  // Whether the whole text is acceptable (checked when the dialog closes with OK).
  virtual bool IsValid(const char* text);
  // Whether a partly typed text may stand (checked on every change typed).
  virtual bool IsValidInput(char* text, bool suppressFill);
  // Tells the user the text was refused (a message box owned by owner).
  virtual void Error(TWindow* owner);
  // IsValid, with Error when it fails.
  bool Valid(const char* text, TWindow* owner);
};

// Accepts only texts made of the given characters.
class VESK_PLATFORM_EXPORT TFilterValidator : public TValidator {
 public:
  explicit TFilterValidator(std::string validChars);
  bool IsValid(const char* text) override;
  bool IsValidInput(char* text, bool suppressFill) override;
  void Error(TWindow* owner) override;

 private:
  std::string m_chars;
};

// Accepts whole numbers between min and max.
class VESK_PLATFORM_EXPORT TRangeValidator final : public TFilterValidator {
 public:
  TRangeValidator(long min, long max);
  bool IsValid(const char* text) override;
  void Error(TWindow* owner) override;

 private:
  long m_min;
  long m_max;
};

// A text field. Typing respects the text limit (0: 30000 characters, the platform's
// default), read-only state and the validator's IsValidInput; each accepted change
// sends EN_CHANGE, leaving it sends EN_KILLFOCUS. SetText also sends EN_CHANGE as the
// platform's edit does. The validator (owned) is asked again when the dialog closes.
class VESK_PLATFORM_EXPORT TEdit : public TStatic {
 public:
  static constexpr unsigned kDefaultLimit = 30000;

  TEdit(TWindow* parent, int resourceId, unsigned textLimit = 0, TModule* module = nullptr);
  TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
        unsigned textLimit = 0, bool multiline = false, TModule* module = nullptr);
  ~TEdit() override;

  void SetText(const char* text);
  void Clear() { SetText(""); }
  // Replaces the selection (or inserts at the caret) with text, within the limit.
  void Insert(const char* text);
  void SetSelection(int start, int end);
  void GetSelection(int& start, int& end) const;

  // The most characters the field holds; 0 restores the default.
  void LimitText(unsigned limit);
  unsigned GetTextLimit() const { return m_limit; }

  // The character shown for each typed one (0: the text is shown).
  void SetPasswordChar(char ch);
  char GetPasswordChar() const { return m_passwordChar; }

  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return HasStyle(ctlstyle::ReadOnly); }
  bool IsMultiLine() const { return HasStyle(ctlstyle::MultiLine); }

  // Takes ownership of the validator (null removes it).
  void SetValidator(TValidator* validator);
  TValidator* GetValidator() const { return m_validator; }
  // Whether the text passes the validator; with reportErr the validator complains.
  bool IsValid(bool reportErr = false);

  void ApplyTemplate(const TControlTemplate& control) override;
  bool CanClose() override;
  bool UserType(const std::string& text) override;
  bool UserSetText(const std::string& text) override;
  bool UserLeaveFocus() override;

 private:
  bool TypeOne(char ch);

  unsigned m_limit = kDefaultLimit;
  char m_passwordChar = 0;
  int m_selStart = 0;
  int m_selEnd = 0;
  TValidator* m_validator = nullptr;
};

// A list of strings with one selection and item data.
class VESK_PLATFORM_EXPORT TListBox : public TControl {
 public:
  TListBox(TWindow* parent, int resourceId, TModule* module = nullptr);
  TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);

  // Adds a string (in order when the list sorts) and answers its index.
  virtual int AddString(const char* text);
  virtual int InsertString(const char* text, int index);
  virtual int DeleteString(int index);
  virtual void ClearList();
  int GetCount() const { return static_cast<int>(m_items.size()); }
  // Copies item index into buffer (size bytes with terminator); -1 for a bad index.
  int GetString(char* buffer, int index, int size = 256) const;
  std::string GetString(int index) const;
  int GetStringLen(int index) const;
  int FindString(const char* text, int startAfter = -1) const;
  int GetSelIndex() const { return m_sel; }
  // Selects index (-1: none) without notifying, as the platform does for code.
  virtual int SetSelIndex(int index);
  LPARAM GetItemData(int index) const;
  int SetItemData(int index, LPARAM data);

  bool UserSelect(int index) override;
  bool UserDoubleClick(int index) override;

 protected:
  TListBox(TWindow* parent, int resourceId, TControlKind kind, TModule* module);

  struct Item {
    std::string Text;
    LPARAM Data = 0;
  };
  std::vector<Item> m_items;
  int m_sel = -1;
};

// A drop-down list with an edit field.
class VESK_PLATFORM_EXPORT TComboBox final : public TListBox {
 public:
  TComboBox(TWindow* parent, int resourceId, unsigned textLimit = 0, TModule* module = nullptr);

  // The edit field's text (the selected string for a drop-down list).
  const std::string& GetText() const { return GetCaption(); }
  int GetText(char* buffer, int size) const;
  void SetText(const char* text) { SetCaption(text); }
  int SetSelIndex(int index) override;
  void ClearList() override;

  bool UserSelect(int index) override;
  bool UserDoubleClick(int index) override;
  bool UserType(const std::string& text) override;
  bool UserSetText(const std::string& text) override;

 private:
  unsigned m_limit;
};

// A progress gauge: a value within a range, optionally drawn as segments.
class VESK_PLATFORM_EXPORT TGauge final : public TControl {
 public:
  TGauge(TWindow* parent, int resourceId, TModule* module = nullptr);
  TGauge(TWindow* parent, const char* title, int id, int x, int y, int w, int h,
         bool isHorizontal = true, int margin = 1, TModule* module = nullptr);

  void SetRange(int min, int max);
  void GetRange(int& min, int& max) const {
    min = m_min;
    max = m_max;
  }
  void SetStep(int step) { m_step = step; }
  int GetStep() const { return m_step; }
  // Clamps to the range.
  void SetValue(int value);
  int GetValue() const { return m_value; }
  // Advances by the step; past the maximum it starts again from the minimum, as the
  // platform's progress bar does, so a gauge stepped forever keeps moving.
  void StepIt();
  // The segmented look: gaps of spacing pixels, segments thick percent of the height.
  void SetLed(int spacing, int thickPercent);
  int GetLedSpacing() const { return m_ledSpacing; }
  int GetLedThick() const { return m_ledThick; }

 private:
  int m_min = 0;
  int m_max = 100;
  int m_value = 0;
  int m_step = 10;
  int m_ledSpacing = 0;
  int m_ledThick = 0;
};
