// SPDX-License-Identifier: Apache-2.0
// Gadgets, gadget windows and the status bar.
#include "platform/window/tgadget.h"

#include <algorithm>

#include "platform/window/tapplication.h"

// Scales margins by unit: LayoutUnits are eighths of the font height, so 4 with a 16-pixel font
// gives 8 pixels; the other units pass through unchanged.
void TMargins::GetPixels(int& left, int& right, int& top, int& bottom, int fontHeight) const {
  switch (Units) {
    case Pixels:
      left = Left, right = Right, top = Top, bottom = Bottom;
      break;
    case LayoutUnits:
      left = Left * fontHeight / 8;
      right = Right * fontHeight / 8;
      top = Top * fontHeight / 8;
      bottom = Bottom * fontHeight / 8;
      break;
    case BorderUnits:
      left = Left, right = Right, top = Top, bottom = Bottom;
      break;
  }
}

// ---- TGadget ----

TGadget::TGadget(int id, TBorderStyle style) : m_id(id), m_style(style) {}

TGadget::~TGadget() = default;

void TGadget::SetBorderStyle(TBorderStyle style) {
  m_style = style;
  Invalidate();
}

// None has no border, Plain has one pixel and each other style has two, per side.
int TGadget::GetBorderWidth() const { return m_style == None ? 0 : m_style == Plain ? 1 : 2; }

void TGadget::SetMargins(const TMargins& margins) {
  m_margins = margins;
  // Margins change the gadget's size, so a gadget in a window lays the window out again.
  if (m_window) m_window->LayoutSession();
}

void TGadget::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  Invalidate();
}

void TGadget::SetBounds(const TRect& bounds) { m_bounds = bounds; }

void TGadget::GetDesiredSize(TSize& size) {
  // The size is at least both borders in each direction; a larger size the caller passed is kept.
  const int b = 2 * GetBorderWidth();
  size = TSize(std::max(size.cx, b), std::max(size.cy, b));
}

void TGadget::SetShrinkWrap(bool width, bool height) {
  m_shrinkWidth = width;
  m_shrinkHeight = height;
}

namespace {
TEdge EdgeOf(TGadget::TBorderStyle style) {
  switch (style) {
    case TGadget::None:
      return TEdge::None;
    case TGadget::Plain:
      return TEdge::Plain;
    case TGadget::Raised:
    case TGadget::ButtonUp:
    case TGadget::WndRaised:
      return TEdge::Raised;
    case TGadget::Embossed:
    case TGadget::Grooved:
      return TEdge::Embossed;
    // Every remaining style draws a recessed edge.
    default:
      return TEdge::Recessed;
  }
}
}  // namespace

void TGadget::PaintBorder(TDC& dc) {
  if (m_style != None) dc.DrawEdge(m_bounds, EdgeOf(m_style));
}

void TGadget::Paint(TDC& dc) { PaintBorder(dc); }

void TGadget::GetInnerRect(TRect& rect) {
  const int b = GetBorderWidth();
  int l = 0, r = 0, t = 0, bottom = 0;
  // Without a window the margins scale by a 13-pixel font height; the inner rectangle is the
  // bounds less the border and margins on each side.
  m_margins.GetPixels(l, r, t, bottom, m_window ? m_window->GetFontMetrics().tmHeight : 13);
  rect = TRect(m_bounds.left + b + l, m_bounds.top + b + t, m_bounds.right - b - r,
               m_bounds.bottom - b - bottom);
}

bool TGadget::IdleAction(long) { return false; }

void TGadget::LButtonDown(UINT, const TPoint&) {}

bool TGadget::PtIn(const TPoint& point) const {
  // The point is relative to the gadget's top-left corner, not the window's.
  return point.x >= 0 && point.y >= 0 && point.x < m_bounds.Width() && point.y < m_bounds.Height();
}

void TGadget::Invalidate(bool erase) {
  // This repaints the whole gadget window, not just this gadget; nothing happens outside a window.
  if (m_window) m_window->Invalidate(erase);
}

const TFont* TGadget::WindowFont() const { return m_window ? m_window->GetWindowFont() : nullptr; }

// ---- TTextGadget ----

TTextGadget::TTextGadget(int id, TBorderStyle style, TAlign align, unsigned numChars,
                         const char* text, const TFont* font)
    : TGadget(id, style), m_text(text ? text : ""), m_align(align), m_numChars(numChars),
      m_font(font ? std::make_unique<TFont>(*font) : nullptr) {}

TTextGadget::~TTextGadget() = default;

void TTextGadget::SetText(const char* text) {
  // A null text counts as empty, and an unchanged text does nothing.
  const std::string t = text ? text : "";
  if (t == m_text) return;
  m_text = t;
  // Only a shrink-wrapped width depends on the text, so only then is the window laid out again.
  if (GetShrinkWrapWidth() && GetGadgetWindow()) GetGadgetWindow()->LayoutSession();
  Invalidate();
}

void TTextGadget::GetDesiredSize(TSize& size) {
  TGadget::GetDesiredSize(size);
  // The gadget's own font comes first, then the window's; metrics come from the presenter when
  // there is one.
  const TFont* font = m_font ? m_font.get() : WindowFont();
  TPresenter* presenter = TApplication::Current()->GetPresenter();
  const TTextMetrics tm = font ? (presenter ? presenter->GetFontMetrics(*font) : FixedTextMetrics(font))
                               : (GetGadgetWindow() ? GetGadgetWindow()->GetFontMetrics() : FixedTextMetrics(nullptr));
  const int b = 2 * GetBorderWidth();
  // 40 characters at an average width of 7 give 280 pixels, plus 4 for a two-pixel border on both
  // sides.
  int width = static_cast<int>(m_numChars) * tm.tmAveCharWidth;
  // Shrink-wrap takes the measured text width alone; wide-enough only grows the width to the text
  // plus half a character.
  if (GetShrinkWrapWidth()) {
    width = TextWidth();
  } else if (m_wideEnoughForText) {
    // A little room either side, so that the word does not touch the border.
    width = std::max(width, TextWidth() + tm.tmAveCharWidth / 2);
  }
  size = TSize(width + b, tm.tmHeight + b);
}

int TTextGadget::TextWidth() const {
  const TFont* font = m_font ? m_font.get() : WindowFont();
  // Measured on a DC of the gadget window, or on a DC with a null handle when the gadget is in no
  // window.
  TClientDC dc(GetGadgetWindow() ? GetGadgetWindow()->GetHandle() : nullptr);
  if (font) dc.SelectObject(*font);
  return dc.GetTextExtent(m_text).cx;
}

void TTextGadget::Paint(TDC& dc) {
  PaintBorder(dc);
  TRect inner;
  GetInnerRect(inner);
  const TFont* font = m_font ? m_font.get() : WindowFont();
  if (font) dc.SelectObject(*font);
  int x = inner.left;
  // Text wider than the inner rectangle starts at its left edge; with an inner width of 100 and a
  // text width of 60, Right shifts by 40 and Center by 20.
  if (!m_text.empty() && m_align != Left) {
    const int w = dc.GetTextExtent(m_text).cx;
    if (w < inner.Width()) x += m_align == Right ? inner.Width() - w : (inner.Width() - w) / 2;
  }
  // Disabled gadgets draw grey text, which is how a mode indicator shows that its lock is off.
  dc.SetTextColor(GetEnabled() ? TColor::Sys(COLOR_BTNTEXT) : TColor::Sys(COLOR_GRAYTEXT));
  dc.SetBkColor(TColor::Sys(COLOR_BTNFACE));
  // Opaque and clipped, so old text is erased and long text stops at the border.
  dc.ExtTextOut(x, inner.top, ETO_OPAQUE | ETO_CLIPPED, &inner, m_text);
  if (font) dc.RestoreFont();
}

// ---- TBitmapGadget, TSeparatorGadget, TSizeGripGadget ----

TBitmapGadget::TBitmapGadget(TResId imageResId, int id, TBorderStyle style, int numImages,
                             int startImage, bool)
    : TGadget(id, style),
      m_image(imageResId.IsString() ? imageResId.GetName() : std::to_string(imageResId.GetInt())),
      m_numImages(std::max(1, numImages)), m_current(std::clamp(startImage, 0, std::max(1, numImages) - 1)) {}

TBitmapGadget::~TBitmapGadget() = default;

int TBitmapGadget::SelectImage(int imageNum, bool) {
  const int previous = m_current;
  // An index out of range or equal to the current one changes nothing; the previous index is
  // answered either way.
  if (imageNum >= 0 && imageNum < m_numImages && imageNum != m_current) {
    m_current = imageNum;
    Invalidate();
  }
  return previous;
}

void TBitmapGadget::GetDesiredSize(TSize& size) {
  TGadget::GetDesiredSize(size);
  // Pictures of the status bar are 16 pixels square.
  size = TSize(16 + 2 * GetBorderWidth(), 16 + 2 * GetBorderWidth());
}

void TBitmapGadget::Paint(TDC& dc) {
  PaintBorder(dc);
  TRect inner;
  GetInnerRect(inner);
  dc.DrawImage(inner.left, inner.top, m_image, m_current);
}

TModeGadget::TModeGadget(int virtualKey, const char* text, TBorderStyle style)
    : TTextGadget(0, style, Center, 4, text), m_virtualKey(virtualKey) {
  SetWideEnoughForText(true);
  // The low bit of GetKeyState is the key's toggle state, so the indicator is enabled while the
  // lock is on.
  SetEnabled((GetKeyState(m_virtualKey) & 1) != 0);
}

bool TModeGadget::IdleAction(long idleCount) {
  // Polled on each idle pass; it never asks for more idle time itself.
  TTextGadget::IdleAction(idleCount);
  SetEnabled((GetKeyState(m_virtualKey) & 1) != 0);
  return false;
}

// A size of zero or less gives 6 pixels.
TSeparatorGadget::TSeparatorGadget(int size, int id) : TGadget(id, None), m_size(size > 0 ? size : 6) {}

void TSeparatorGadget::GetDesiredSize(TSize& size) { size = TSize(m_size, m_size); }

TSizeGripGadget::TSizeGripGadget(int id) : TGadget(id, None) {}

void TSizeGripGadget::GetDesiredSize(TSize& size) { size = TSize(14, 14); }

void TSizeGripGadget::Paint(TDC& dc) { dc.DrawEdge(GetBounds(), TEdge::Grip); }

// ---- TGadgetWindow ----

TGadgetWindow::TGadgetWindow(TWindow* parent, const TFont* font, TModule* module)
    : TWindow(parent, nullptr, module) {
  if (font) SetWindowFont(*font);
}

TGadgetWindow::~TGadgetWindow() = default;

void TGadgetWindow::Insert(TGadget& gadget) { InsertAt(gadget, m_gadgets.size()); }

void TGadgetWindow::InsertAt(TGadget& gadget, std::size_t index) {
  // The window takes ownership of the gadget; an index past the end appends it.
  gadget.m_window = this;
  index = std::min(index, m_gadgets.size());
  m_gadgets.emplace(m_gadgets.begin() + static_cast<std::ptrdiff_t>(index), &gadget);
  LayoutSession();
}

TGadget* TGadgetWindow::Remove(TGadget& gadget) {
  auto it = std::find_if(m_gadgets.begin(), m_gadgets.end(),
                         [&](const std::unique_ptr<TGadget>& g) { return g.get() == &gadget; });
  if (it == m_gadgets.end()) return nullptr;
  // release hands ownership back before the erase, so the gadget survives and the caller must
  // delete or reinsert it.
  it->release();
  m_gadgets.erase(it);
  gadget.m_window = nullptr;
  LayoutSession();
  return &gadget;
}

TGadget* TGadgetWindow::GadgetWithId(int id) const {
  for (const auto& g : m_gadgets) {
    if (g->GetId() == id) return g.get();
  }
  return nullptr;
}

TGadget* TGadgetWindow::GadgetFromPoint(const TPoint& point) const {
  for (const auto& g : m_gadgets) {
    // Bounds are in window coordinates; the first gadget containing the point wins.
    if (g->GetBounds().Contains(point)) return g.get();
  }
  return nullptr;
}

TTextMetrics TGadgetWindow::GetFontMetrics() const {
  const TFont* font = GetWindowFont();
  TPresenter* presenter = GetApplication()->GetPresenter();
  // Without a window font the fixed metrics are used even when a presenter exists.
  if (!font) return FixedTextMetrics(nullptr);
  return presenter ? presenter->GetFontMetrics(*font) : FixedTextMetrics(font);
}

void TGadgetWindow::LayoutSession() {
  std::vector<TSize> sizes;
  int height = 0;
  for (const auto& g : m_gadgets) {
    TSize s;
    g->GetDesiredSize(s);
    sizes.push_back(s);
    height = std::max(height, s.cy);
  }
  const TRect client = GetClientRect();
  // A window that already has a client height sets the height of every gadget; otherwise the
  // tallest desired height does.
  if (client.Height() > 0) height = client.Height();
  // The stretching gadget takes what the others leave, so that whatever comes last
  // (a status bar's size grip) sits at the right end.
  if (const std::size_t stretch = StretchingGadget(); stretch < sizes.size()) {
    int total = 0;
    for (const TSize& s : sizes) total += s.cx;
    if (client.Width() > total) sizes[stretch].cx += client.Width() - total;
  }
  int x = 0;
  for (std::size_t i = 0; i < m_gadgets.size(); ++i) {
    // Gadgets lie side by side from x 0, each as tall as the bar.
    m_gadgets[i]->SetBounds(TRect(x, 0, x + sizes[i].cx, height));
    x += sizes[i].cx;
  }
  Invalidate();
}

void TGadgetWindow::Paint(TDC& dc, bool, TRect&) {
  dc.FillRect(GetClientRect(), TBrush(TColor::Sys(COLOR_BTNFACE)));
  for (const auto& g : m_gadgets) g->Paint(dc);
}

bool TGadgetWindow::IdleAction(long idleCount) {
  bool more = TWindow::IdleAction(idleCount);
  // The gadget's call comes before the ||, so every gadget runs even after one has asked for more.
  for (const auto& g : m_gadgets) more = g->IdleAction(idleCount) || more;
  return more;
}

void TGadgetWindow::EvLButtonDown(UINT modKeys, const TPoint& point) {
  // Only gadgets that track the mouse take presses; the others are displays.
  TGadget* g = GadgetFromPoint(point);
  if (g && g->GetEnabled() && g->GetTrackMouse()) {
    // The press is passed in the gadget's own coordinates, which PtIn expects.
    g->LButtonDown(modKeys, TPoint(point.x - g->GetBounds().left, point.y - g->GetBounds().top));
  }
}

// ---- TStatusBar ----

TStatusBar::TStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned modeIndicators,
                       const TFont* font, TModule* module)
    : TGadgetWindow(parent, font, module) {
  // The message text is always the first gadget, 40 characters wide; SetText finds it there.
  TGadgetWindow::Insert(*new TTextGadget(0, style, TTextGadget::Left, 40));
  struct Indicator {
    unsigned flag;
    const char* text;
    int virtualKey;  // 0: no key it follows
  };
  static const Indicator kIndicators[] = {{ExtendSelection, "EXT", 0},        {CapsLock, "CAPS", VK_CAPITAL},
                                          {NumLock, "NUM", VK_NUMLOCK},       {ScrollLock, "SCRL", VK_SCROLL},
                                          {Overtype, "OVR", VK_INSERT},       {RecordingMacro, "REC", 0}};
  // Indicators follow the table's order, not the order of the flags; those tied to a key track it
  // as TModeGadget, and the others are plain text gadgets.
  for (const Indicator& i : kIndicators) {
    if (modeIndicators & i.flag) {
      if (i.virtualKey != 0) {
        TGadgetWindow::Insert(*new TModeGadget(i.virtualKey, i.text, style));
      } else {
        TGadgetWindow::Insert(*new TTextGadget(0, style, TTextGadget::Center, 4, i.text));
      }
      // The count lets Insert keep the host's gadgets before the indicators.
      ++m_indicators;
    }
  }
}

void TStatusBar::SetText(const char* text) {
  // Nothing happens when the first gadget is not a text gadget.
  if (auto* first = dynamic_cast<TTextGadget*>(FirstGadget())) first->SetText(text);
}

void TStatusBar::Insert(TGadget& gadget) {
  // A size grip goes at the right end; the other gadgets the host adds go before the
  // mode indicators (and before a grip already there).
  if (dynamic_cast<TSizeGripGadget*>(&gadget)) {
    InsertAt(gadget, Gadgets().size());
    m_grip = true;
    return;
  }
  // Text, three indicators and a grip make 5 gadgets, so a new one goes at 5-3-1 = 1, right after
  // the text.
  InsertAt(gadget, Gadgets().size() - m_indicators - (m_grip ? 1 : 0));
}
