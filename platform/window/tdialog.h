// SPDX-License-Identifier: Apache-2.0
// Dialogs built from templates: modal and modeless use, data transfer, the user action API.
#pragma once

#include <string>
#include <vector>

#include "platform/window/tcontrol.h"
#include "platform/window/tdc.h"
#include "platform/window/tresid.h"
#include "platform/window/twindow.h"

// A dialog made from the template with its id (found in the process-wide template
// catalogue). Creating it (Execute or Create) makes a control object for every template
// control: a control object the code made beforehand for that id takes the template's
// text, style and place; the others are made by the dialog and deleted with it. Then
// the presenter builds what shows it, SetupWindow runs, the focus goes to the control
// the set-up focused (else the first enabled, visible tab stop), and the dialog shows.
//
// OK (command 1) transfers the controls' data out and closes only when every control
// may close (CanClose: a refusing validator complains and keeps it open); Cancel
// (command 2) and the close box close it at once. A class that handles these ids
// itself with SetCommandResponse replaces the default.
class VESK_PLATFORM_EXPORT TDialog : public TWindow {
 public:
  TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
  ~TDialog() override;

  // Runs the dialog modally through the application's presenter; answers the closing
  // id (IDOK, IDCANCEL, or what the code passed to CloseWindow/Destroy), or -1 when the
  // template does not exist (reported on standard error). A dialog whose SetupWindow
  // hides it runs unseen until it closes.
  virtual int Execute();
  // Creates and shows the dialog modeless; false when the template does not exist or
  // the dialog exists already.
  virtual bool Create();
  // Closes the dialog with the value: ends a modal run, or destroys a modeless dialog.
  virtual void Destroy(int retValue = IDCANCEL);
  // Closes with the value when every control may close, after transferring data out.
  virtual void CloseWindow(int retValue = IDCANCEL);

  void SetupWindow() override;
  virtual void CmOk();
  virtual void CmCancel();

  bool IsCreated() const { return m_created; }
  bool IsModal() const { return m_modal; }
  // The value the dialog last closed with (0 before).
  int GetReturnValue() const { return m_result; }
  unsigned GetTemplateId() const { return m_resId.GetInt(); }
  const TResId& GetResId() const { return m_resId; }
  // The template, or null when it does not exist.
  const TDialogTemplate* GetTemplate() const;
  // The dialog's font (the template's) and its base units in pixels (average character
  // width and height as the presenter measures that font).
  const TFont& GetDialogFont() const { return m_font; }
  TSize GetBaseUnits() const { return m_baseUnits; }
  // Dialog units to pixels with the base units, as the platform converts them.
  TRect MapDialogRect(const TRect& dialogUnits) const;

  // The control object with this id (the first one for ids used twice), or null.
  TControl* GetControl(int id) const;
  // Every control object in template order (those placed by code after them).
  std::vector<TControl*> GetControls() const;

  // --- The user action API: a person's actions on the dialog's controls, as scripts
  // and renderers make them. Each answers false when no live, enabled, visible control
  // of a fitting kind has that id (or the index is out of range). ---
  bool Click(int id);
  bool Type(int id, const std::string& text);
  bool SetText(int id, const std::string& text);
  bool LeaveFocus(int id);
  bool SelectItem(int id, int index);
  bool DoubleClick(int id, int index);
  bool SelectTab(int id, int index);
  bool SelectTreeNode(int id, HTREEITEM node);
  bool ClickColumn(int id, int column);
  // The close box: the same as Cancel.
  void Close();

  // A control of the dialog is being deleted (owners may delete theirs before the
  // dialog goes); the dialog stops addressing it.
  void ForgetControl(TControl* control);

  // For presenters: whether a modal run was ended by the model.
  bool IsModalEnded() const { return m_ended; }

 private:
  bool Build();
  // Focuses the first enabled, visible tab stop unless the set-up focused a control.
  void SetInitialFocus();
  void TearDown();
  void EndModal(int result);

  TResId m_resId;
  TFont m_font;
  TSize m_baseUnits;
  bool m_created = false;
  bool m_modal = false;
  bool m_ended = false;
  int m_result = 0;
  std::vector<TControl*> m_ordered;
  std::vector<TControl*> m_madeHere;  // deleted with the dialog (they are children)
};
