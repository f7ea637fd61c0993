// SPDX-License-Identifier: Apache-2.0
// A coloured, centred, clickable label on a dialog control.
#pragma once

#include <memory>
#include <string>

#include "platform/window/tcontrol.h"
#include "quenor/base/veskobject.h"
#include "quenor/export.h"

// Stands for the control id of its parent dialog and paints it itself: its background
// colour, then its text centred in its text colour, or "INV" when the text (estimated
// as its length times the font's average character width) does not fit. A left click
// anywhere in it reaches the parent as a command with the control's id and
// notification code 1, handled like a button's click.
class QUENOR_EXPORT VeskStatic : public TControl, public VeskObject {
 public:
  // Both colours start as color; text is copied (null: no text).
  VeskStatic(TWindow* parent, int id, const char* text, COLORREF color);
  ~VeskStatic() override;

  const char* GetClassNameA() const override { return "VeskStatic"; }

  void SetBkgdColor(COLORREF color);
  void SetTextColor(COLORREF color);
  void SetText(const char* text);
  void Clear();
  COLORREF GetBkgdColor() const { return m_bkColor; }
  COLORREF GetTextColor() const { return m_textColor; }
  // The text, or null when there is none.
  const char* GetText() const { return m_text ? m_text->c_str() : nullptr; }

  bool PaintsItself() const override { return true; }
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  void EvLButtonDown(UINT modKeys, const TPoint& point) override;
  bool UserClick() override;

 private:
  COLORREF m_bkColor;
  COLORREF m_textColor;
  std::unique_ptr<std::string> m_text;
};
