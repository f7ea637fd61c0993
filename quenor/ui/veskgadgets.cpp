// SPDX-License-Identifier: Apache-2.0
// Status bar gadgets: colours, mode indicators and picture clicks.
#include "quenor/ui/veskgadgets.h"

#include "platform/window/twindow.h"

// The cast keeps the value, since each VeskBorderStyle is defined as the platform style of the
// same name.
VeskGadget::VeskGadget(int id, VeskBorderStyle style) : TGadget(id, static_cast<TBorderStyle>(style)) {}

namespace {
// Any value other than Center or Right, Left included, maps to the platform's Left.
TTextGadget::TAlign ToPlatform(VeskTextGadget::VeskAlign align) {
  switch (align) {
    case VeskTextGadget::Center:
      return TTextGadget::Center;
    case VeskTextGadget::Right:
      return TTextGadget::Right;
    default:
      return TTextGadget::Left;
  }
}
}  // namespace

// Each colour is read once here; a null pointer takes the current system colour at construction,
// not at paint time.
VeskTextGadget::VeskTextGadget(int id, VeskGadget::VeskBorderStyle style, VeskAlign align,
                               unsigned numChars, const char* text, TFont* font, COLORREF* bkgdColor,
                               COLORREF* textColor)
    : TTextGadget(id, static_cast<TBorderStyle>(style), ToPlatform(align), numChars, text, font),
      m_bkColor(std::make_unique<COLORREF>(bkgdColor ? *bkgdColor : GetSysColor(COLOR_BTNFACE))),
      m_textColor(std::make_unique<COLORREF>(textColor ? *textColor : GetSysColor(COLOR_BTNTEXT))) {}

VeskTextGadget::~VeskTextGadget() = default;

void VeskTextGadget::SetTextColor(COLORREF color) { m_textColor = std::make_unique<COLORREF>(color); }

void VeskTextGadget::SetBkgdColor(COLORREF color) { m_bkColor = std::make_unique<COLORREF>(color); }

void VeskTextGadget::Paint(TDC& dc) {
  PaintBorder(dc);
  TRect inner;
  GetInnerRect(inner);
  const TFont* font = GetFont() ? GetFont() : WindowFont();
  if (font) dc.SelectObject(*font);
  int x = inner.left;
  const std::string& text = GetText();
  // With Left alignment or empty text nothing is measured, and the text starts at the inner
  // rectangle's left edge.
  if (!text.empty() && GetAlign() != TTextGadget::Left) {
    const int width = dc.GetTextExtent(text).cx;
    // Text as wide as the cell or wider stays at the left edge and is cut off by the clipping in
    // ExtTextOut.
    if (width < inner.Width()) {
      // Example: inner width 100 and text width 40 give an offset of 60 for Right and 30 for
      // Center.
      x += GetAlign() == TTextGadget::Right ? inner.Width() - width : (inner.Width() - width) / 2;
    }
  }
  dc.SetBkColor(*m_bkColor);
  // When disabled, the own text colour is ignored but the background is still the own colour.
  dc.SetTextColor(GetEnabled() ? *m_textColor : GetSysColor(COLOR_GRAYTEXT));
  dc.ExtTextOut(x, inner.top, ETO_OPAQUE | ETO_CLIPPED, &inner, text);
  // The font is only restored when one was selected above, so the two branches stay paired.
  if (font) dc.RestoreFont();
}

VeskModeGadget::VeskModeGadget(int virtualKey, const char* text, int id,
                               VeskGadget::VeskBorderStyle style, VeskAlign align, TFont* font,
                               COLORREF* textColor)
    : VeskTextGadget(id, style, align, 10, text, font, nullptr, textColor), m_virtualKey(virtualKey) {
  // The 10-character width given to the base is then fitted to the text in both directions.
  SetShrinkWrap(true, true);
}

bool VeskModeGadget::IdleAction(long idleCount) {
  VeskTextGadget::IdleAction(idleCount);
  // In GetKeyState's result the low bit tells that a key is toggled and the high bit that it is
  // held down. The cast to unsigned short makes the 0x8000 test read that high bit.
  const auto state = static_cast<unsigned short>(GetKeyState(m_virtualKey));
  bool on = false;
  switch (m_virtualKey) {
    case VK_CAPITAL:
    case VK_INSERT:
    case VK_NUMLOCK:
    case VK_SCROLL:
      on = (state & 0x0001) != 0;
      break;
    default:
      on = (state & 0x8000) != 0;
      break;
  }
  // Enabling is what switches the paint between the own text colour and grey.
  SetEnabled(on);
  return false;
}

VeskBitmapGadget::VeskBitmapGadget(TWindow* notify, int value, TResId imageResId, int id,
                                   TGadget::TBorderStyle style, int numImages, int startImage,
                                   bool sharedCels)
    : TBitmapGadget(std::move(imageResId), id, style, numImages, startImage, sharedCels),
      m_notify(notify), m_value(value) {
  // It reports clicks, so it takes the presses its window hands to tracking gadgets.
  SetTrackMouse(true);
}

void VeskBitmapGadget::LButtonDown(UINT modKeys, const TPoint& point) {
  TBitmapGadget::LButtonDown(modKeys, point);
  // The base handling runs first, and a press outside the gadget, or one with no notify window,
  // sends nothing.
  if (PtIn(point) && m_notify) m_notify->SendMessage(kVeskBitmapGadgetClicked, 0, m_value);
}

VeskStatusBar::VeskStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned modeIndicators,
                             TFont* font, TModule* module)
    : TStatusBar(parent, style, modeIndicators, font, module) {}

void VeskStatusBar::EvLButtonDown(UINT modKeys, const TPoint& point) {
  // TGadgetWindow's handler is called directly, so TStatusBar's own override, if any, is passed
  // over.
  TGadgetWindow::EvLButtonDown(modKeys, point);
}
