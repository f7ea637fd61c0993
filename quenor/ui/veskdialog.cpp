// SPDX-License-Identifier: Apache-2.0
// Dialog placement and moves.
#include "quenor/ui/veskdialog.h"

#include "platform/window/tapplication.h"

namespace {
// No z-order change, no owner z-order change, no activation, no redraw.
constexpr UINT kMoveFlags = SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
}  // namespace

// The parent, resource and module go to the platform dialog unchanged; position is only used when
// center is false.
VeskDialog::VeskDialog(TWindow* parent, TResId resId, TModule* module, bool center, TPoint position)
    : TDialog(parent, std::move(resId), module), m_position(position), m_center(center) {}

VeskDialog::~VeskDialog() = default;

void VeskDialog::SetupWindow() {
  TDialog::SetupWindow();
  // The size is captured only after the base set-up has made the window, and every later move
  // reuses it, so a move made before SetupWindow would place the dialog with an empty size.
  m_windowRect = GetWindowRect();
  TPoint p = m_position;
  if (m_center) {
    // Example: a 1024x768 screen and a 300x200 dialog give (362, 284); a dialog wider than the
    // screen gets a negative x.
    const TSize screen = GetApplication()->GetScreenSize();
    // Integer division truncates toward zero, as the placement wants; no clamping.
    p = TPoint((screen.cx - m_windowRect.Width()) / 2, (screen.cy - m_windowRect.Height()) / 2);
  }
  MoveTo(&p);
}

void VeskDialog::CmOk() { TDialog::CmOk(); }

void VeskDialog::CmCancel() { TDialog::CmCancel(); }

bool VeskDialog::Create() { return TDialog::Create(); }

void VeskDialog::Destroy(int retValue) { TDialog::Destroy(retValue); }

void VeskDialog::Place(int x, int y) {
  // Only the top-left corner changes, because the width and height passed are the captured ones.
  SetWindowPos(nullptr, x, y, m_windowRect.Width(), m_windowRect.Height(), kMoveFlags);
}

void VeskDialog::MoveTo(TPoint* point) {
  if (point) Place(point->x, point->y);
}

void VeskDialog::MoveLeftToCenter(TPoint* point) {
  if (!point) return;
  // Example: point (500, 300) and height 200 give y = 200, so the dialog is placed at (500, 200).
  int y = point->y - m_windowRect.Height() / 2;
  if (y <= 0) y = 0;
  Place(point->x, y);
}

void VeskDialog::MoveTopToCenter(TPoint* point) {
  if (!point) return;
  int x = point->x - m_windowRect.Width() / 2;
  if (x <= 0) x = 0;
  Place(x, point->y);
}

void VeskDialog::MoveRightToCenter(TPoint* point) {
  if (!point) return;
  int x = point->x - m_windowRect.Width();
  int y = point->y - m_windowRect.Height() / 2;
  if (x <= 0) x = 0;
  // Example: point (100, 50) and size 300x200 give x = -200 and y = -50, which ends at (0, 0).
  if (y <= 0) x = y = 0;
  Place(x, y);
}

void VeskDialog::MoveBottomToCenter(TPoint* point) {
  if (!point) return;
  int x = point->x - m_windowRect.Width() / 2;
  int y = point->y - m_windowRect.Height();
  if (x <= 0) x = 0;
  if (y <= 0) x = y = 0;
  Place(x, y);
}
