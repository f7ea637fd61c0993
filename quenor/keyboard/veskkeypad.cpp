// SPDX-License-Identifier: Apache-2.0
// The key pad's buttons and close request, and the chooser that builds a key pad.
#include "quenor/keyboard/veskkeypad.h"

#include "platform/window/tapplication.h"
#include "quenor/keyboard/veskkeycommands.h"
#include "quenor/ui/veskhelp.h"

namespace {

constexpr int kKeyPadCaption = 30050;
constexpr int kInvalidType = 30052;
constexpr unsigned long kHelpTopic = 1010;

struct ButtonCommand {
  int button;
  int command;
};

// Buttons with one command each. The PA and PF ranges are handled by arithmetic in CommandOf
// instead.
constexpr ButtonCommand kButtons[] = {
    {30007, veskkey::kClear},     {30008, veskkey::kAttention},  {30009, veskkey::kEraseEof},
    {30010, veskkey::kEraseInput}, {30011, veskkey::kCursorHome}, {30012, veskkey::kCursorEnd},
    {30013, veskkey::kInsert},    {30014, veskkey::kDelete},     {30015, veskkey::kFieldEnd},
    {30016, veskkey::kNextField}, {30017, veskkey::kPreviousField}, {30021, veskkey::kReset},
    {30046, veskkey::kEnter},
};
// 30018-30020 map to PA1-PA3 and 30022-30045 to PF1-PF24. Example: 30025 is the fourth PF button,
// so PF(4) = 20338 + 3 = 20341.
constexpr int kFirstPA = 30018, kLastPA = 30020, kFirstPF = 30022, kLastPF = 30045;

// The rectangle of the window the host runs in: the top-level window above w, or the
// whole screen when there is none.
TRect MainWindowRect(TWindow* w) {
  while (w && w->GetParentO()) w = w->GetParentO();
  if (w) return w->GetWindowRect();
  // With no window to measure, the whole screen size from the application is used.
  const TSize screen = TApplication::Current()->GetScreenSize();
  return TRect(0, 0, screen.cx, screen.cy);
}

}  // namespace

// ---- VeskKeyPad ----

VeskKeyPad::VeskKeyPad(TWindow* parent, TResId resId, TModule* module, bool center, TPoint point)
    : VeskDialog(parent, resId, module, center, point), m_target(parent), m_anchor(point) {
  const unsigned id = GetTemplateId();
  // The type comes from the template id only, so a pad built from another template reports 0.
  m_type = id == kHorizontal ? 1 : id == kVertical ? 2 : 0;
}

VeskKeyPad::~VeskKeyPad() = default;

int VeskKeyPad::CommandOf(int buttonId) {
  // The button id gives the PA or PF number directly, counted from 1.
  if (buttonId >= kFirstPA && buttonId <= kLastPA) return veskkey::PA(buttonId - kFirstPA + 1);
  if (buttonId >= kFirstPF && buttonId <= kLastPF) return veskkey::PF(buttonId - kFirstPF + 1);
  for (const ButtonCommand& b : kButtons)
    if (b.button == buttonId) return b.command;
  return 0;
}

void VeskKeyPad::EvCommand(UINT id, HWND, UINT) {
  // Every id is forwarded, including ids with no command, which arrive as 0. Nothing is sent
  // without a target.
  if (m_target) m_target->SendMessage(kKeyPadMessage, static_cast<WPARAM>(CommandOf(static_cast<int>(id))), 0);
}

void VeskKeyPad::Destroy(int retValue) {
  // Only the value sent back by the host actually destroys the window, which avoids an endless
  // loop of close requests.
  if (retValue == static_cast<int>(kKeyPadClose)) {
    VeskDialog::Destroy(retValue);
    return;
  }
  // Closing is the host's decision: it may want to ask first.
  if (m_target) m_target->SendMessage(kKeyPadMessage, kKeyPadClose, 0);
}

// ---- VeskChooseKeyPad ----

VeskChooseKeyPad::VeskChooseKeyPad(TWindow* parent, TResId resId, VeskKeyPad** slot, int type, TModule* module)
    : VeskDialog(parent, resId, module),
      m_keyPadParent(parent),
      m_slot(slot),
      m_msgs(this),
      m_type(type == 0 ? 1 : type) {}

VeskChooseKeyPad::~VeskChooseKeyPad() = default;

void VeskChooseKeyPad::SetupWindow() {
  VeskDialog::SetupWindow();
  if (auto* horizontal = dynamic_cast<TRadioButton*>(GetControl(kHorizontalRadio))) horizontal->Check();
}

void VeskChooseKeyPad::InvalidType() { m_msgs.Message(kInvalidType, kKeyPadCaption, false); }

// Any id not handled below, including an unknown notification from the group, is reported as an
// invalid type, and m_type keeps its value.
void VeskChooseKeyPad::EvCommand(UINT id, HWND, UINT notifyCode) {
  switch (id) {
    case IDOK:
      return CmOk();
    case IDCANCEL:
      return CmCancel();
    case IDHELP:
      return CmHelp();
    case kHorizontalRadio:
      m_type = 1;
      return;
    case kVerticalRadio:
      m_type = 2;
      return;
    case kFormatGroup:
      // The group's notification carries the pressed radio's id in notifyCode.
      if (notifyCode == kHorizontalRadio)
        m_type = 1;
      else if (notifyCode == kVerticalRadio)
        m_type = 2;
      else
        InvalidType();
      return;
    default:
      InvalidType();
  }
}

void VeskChooseKeyPad::CmOk() {
  // The check comes before anything is built, so an invalid type creates no key pad and the dialog
  // stays open.
  if (m_type != 1 && m_type != 2) {
    InvalidType();
    return;
  }
  const TRect main = MainWindowRect(m_keyPadParent);
  TPoint anchor = m_point;
  if (m_automatic) {
    // Example: a main rectangle of 0,0,800,600 anchors a horizontal pad at (400,600), bottom
    // middle, and a vertical pad at (800,300), right middle.
    anchor = m_type == 1 ? TPoint(main.left + (main.right - main.left) / 2, main.bottom)
                         : TPoint(main.right, main.top + (main.bottom - main.top) / 2);
  }
  auto* pad = new VeskKeyPad(m_keyPadParent, m_type == 1 ? VeskKeyPad::kHorizontal : VeskKeyPad::kVertical,
                             nullptr, m_automatic, anchor);
  // With no slot to receive it, the pad is deleted at once and never becomes a window.
  if (m_slot)
    *m_slot = pad;  // the caller owns it from here
  else
    delete pad;
  VeskDialog::CmOk();
}

void VeskChooseKeyPad::CmCancel() {
  if (m_slot) *m_slot = nullptr;
  VeskDialog::CmCancel();
}

void VeskChooseKeyPad::GetKeyPad(TPoint* point) {
  // A null point means automatic placement, so the anchor is computed from the main window in
  // CmOk.
  m_automatic = point == nullptr;
  if (point) m_point = *point;
  CmOk();
}

void VeskChooseKeyPad::CmHelp() { ShowDialogHelp(*this, m_help, kHelpTopic); }
