// SPDX-License-Identifier: Apache-2.0
// The coloured label: painting and click.
#include "quenor/ui/veskstatic.h"

#include "platform/window/tdc.h"

// Text and background start in the same colour, so the text only shows after SetTextColor.
VeskStatic::VeskStatic(TWindow* parent, int id, const char* text, COLORREF color)
    : TControl(parent, id, TControlKind::Static), m_bkColor(color), m_textColor(color),
      m_text(text ? std::make_unique<std::string>(text) : nullptr) {}

VeskStatic::~VeskStatic() = default;

void VeskStatic::SetBkgdColor(COLORREF color) {
  m_bkColor = color;
  // Passing true erases the background before the repaint.
  Invalidate(true);
}

void VeskStatic::SetTextColor(COLORREF color) {
  m_textColor = color;
  Invalidate(true);
}

void VeskStatic::SetText(const char* text) {
  m_text = text ? std::make_unique<std::string>(text) : nullptr;
  Invalidate(true);
}

void VeskStatic::Clear() {
  m_text.reset();
  Invalidate(true);
}

void VeskStatic::Paint(TDC& dc, bool, TRect&) {
  const TRect client = GetClientRect();
  // The background is filled before the text check, so a label without text still shows its
  // colour.
  dc.FillRect(client, TBrush(m_bkColor));
  if (!m_text) return;
  if (const TFont* font = GetWindowFont()) dc.SelectObject(*font);
  dc.SetTextColor(m_textColor);
  dc.SetBkColor(m_bkColor);
  TTextMetrics tm;
  dc.GetTextMetrics(tm);
  // Example: a client area 20 high and a font 14 high give y = 3.
  const int y = (client.Height() - tm.tmHeight) / 2;
  const int estimated = static_cast<int>(m_text->size()) * tm.tmAveCharWidth;
  // Example: 10 characters at an average width of 7 estimate 70; in a client area 100 wide the
  // text starts at x = 15.
  if (estimated < client.Width()) {
    dc.TextOut((client.Width() - estimated) / 2, y, *m_text);
  } else {
    // "INV" starts two average character widths left of the centre.
    dc.TextOut(client.Width() / 2 - 2 * tm.tmAveCharWidth, y, "INV");
  }
  if (GetWindowFont()) dc.RestoreFont();
}

void VeskStatic::EvLButtonDown(UINT, const TPoint&) {
  if (!GetParentO()) return;
  // The low word carries the control id and the high word the notification code, while lParam is
  // the control's window handle.
  GetParentO()->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(GetId()), 1),
                            reinterpret_cast<LPARAM>(GetHandle()));
}

bool VeskStatic::UserClick() {
  // When the control does not accept input, nothing is sent and false is answered.
  if (!Accepting()) return false;
  EvLButtonDown(MK_LBUTTON, TPoint(0, 0));
  return true;
}
