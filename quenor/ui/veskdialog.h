// SPDX-License-Identifier: Apache-2.0
// The base of the libraries' own dialogs: placement at set-up and the five moves.
#pragma once

#include "platform/window/tdialog.h"
#include "quenor/base/veskobject.h"
#include "quenor/export.h"

// Placed at set-up: centred on the screen, or with its top-left corner at the given
// position. The moves keep the size captured at set-up and are meaningful only after
// it; a null point moves nothing.
class QUENOR_EXPORT VeskDialog : public TDialog, public VeskObject {
 public:
  VeskDialog(TWindow* parent, TResId resId, TModule* module = nullptr, bool center = true,
             TPoint position = TPoint(0, 0));
  ~VeskDialog() override;

  const char* GetClassNameA() const override { return "VeskDialog"; }

  void SetupWindow() override;
  void CmOk() override;
  void CmCancel() override;
  bool Create() override;
  void Destroy(int retValue = IDCANCEL) override;

  // The point becomes the top-left corner.
  void MoveTo(TPoint* point);
  // The point becomes the middle of the left edge; a y at or above the screen's top
  // becomes 0.
  void MoveLeftToCenter(TPoint* point);
  // The middle of the top edge; an x at or left of the screen's edge becomes 0.
  void MoveTopToCenter(TPoint* point);
  // The middle of the right edge; x <= 0 becomes 0, and y <= 0 puts it at (0,0).
  void MoveRightToCenter(TPoint* point);
  // The middle of the bottom edge; x <= 0 becomes 0, and y <= 0 puts it at (0,0).
  void MoveBottomToCenter(TPoint* point);

  // The window rectangle captured at set-up (empty before).
  const TRect& GetCapturedRect() const { return m_windowRect; }

 private:
  void Place(int x, int y);

  TPoint m_position;
  TRect m_windowRect;
  bool m_center;
};
