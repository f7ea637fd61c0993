// SPDX-License-Identifier: Apache-2.0
// The on-screen key pad of 3270 function keys, and the chooser between its two forms.
#pragma once

#include <memory>

#include "quenor/base/veskmsgs.h"
#include "quenor/export.h"
#include "quenor/ui/veskdialog.h"

class VeskHelp;

// The message the key pad sends its parent: wParam the command id of the pressed
// button (0 for a button without one) or kKeyPadClose, lParam 0.
inline constexpr UINT kKeyPadMessage = 30000;
inline constexpr WPARAM kKeyPadClose = 30047;

// A modeless window of buttons; a press tells the parent which emulator command it
// stands for, and closing it only asks the parent to do so.
class QUENOR_EXPORT VeskKeyPad final : public VeskDialog {
 public:
  static constexpr int kHorizontal = 30002;
  static constexpr int kVertical = 30003;

  // parent (not owned) receives the notifications. With center set the pad is placed
  // in the middle of the screen, else with its top-left corner at point; the point is
  // kept as the anchor either way.
  VeskKeyPad(TWindow* parent, TResId resId, TModule* module, bool center, TPoint point);
  ~VeskKeyPad() override;

  const char* GetClassNameA() const override { return "VeskKeyPad"; }

  // Sends the pressed button's command to the parent.
  void EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  // With kKeyPadClose the window goes; any other value (the close box, for instance)
  // sends kKeyPadClose to the parent instead, which is expected to call
  // Destroy(kKeyPadClose) and then delete the object.
  void Destroy(int retValue = IDCANCEL) override;

  // 1 horizontal, 2 vertical, 0 for any other template.
  int GetKeyPadType() const { return m_type; }
  TPoint GetAnchor() const { return m_anchor; }

  // The emulator command of a button id; 0 when it has none.
  static int CommandOf(int buttonId);

 private:
  TWindow* m_target;
  int m_type;
  TPoint m_anchor;
};

// The modal choice between the horizontal and the vertical key pad. OK builds the
// chosen key pad (not yet created as a window) into the caller's slot; the caller owns
// it then. Cancel empties the slot.
class QUENOR_EXPORT VeskChooseKeyPad final : public VeskDialog {
 public:
  static constexpr int kTemplate = 30001;
  static constexpr int kHorizontalRadio = 30004;
  static constexpr int kVerticalRadio = 30005;
  static constexpr int kFormatGroup = 30006;

  // parent becomes the key pad's parent; slot (not owned) receives the key pad; type 0
  // counts as 1 (horizontal).
  VeskChooseKeyPad(TWindow* parent, TResId resId, VeskKeyPad** slot, int type, TModule* module = nullptr);
  ~VeskChooseKeyPad() override;

  const char* GetClassNameA() const override { return "VeskChooseKeyPad"; }

  void SetupWindow() override;
  void EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  // A type other than 1 or 2 is reported (30052) and the dialog stays open.
  void CmOk() override;
  void CmCancel() override;
  void CmHelp();
  // OK from code: with a point the key pad's top-left corner goes there, with none it
  // is placed automatically.
  void GetKeyPad(TPoint* point);

  int GetChosenType() const { return m_type; }

 private:
  void InvalidType();

  TWindow* m_keyPadParent;
  VeskKeyPad** m_slot;
  VeskMsgs m_msgs;
  int m_type;
  std::unique_ptr<VeskHelp> m_help;
  bool m_automatic = true;
  TPoint m_point;
};
