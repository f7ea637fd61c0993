// SPDX-License-Identifier: Apache-2.0
// The status bar and its gadgets: coloured text cells, keyboard mode cells, clickable pictures.
#pragma once

#include <memory>

#include "platform/window/tgadget.h"
#include "quenor/base/veskobject.h"
#include "quenor/export.h"

// Message the bitmap gadget sends its notify window when clicked (lParam: its value).
inline constexpr UINT kVeskBitmapGadgetClicked = 30501;

class QUENOR_EXPORT VeskMargins : public TMargins, public VeskObject {
 public:
  using TMargins::TMargins;
  const char* GetClassNameA() const override { return "VeskMargins"; }
  // The margins in pixels exactly as the platform computes them.
  void GetPixels(int& left, int& right, int& top, int& bottom, int fontHeight) const {
    TMargins::GetPixels(left, right, top, bottom, fontHeight);
  }
};

class QUENOR_EXPORT VeskGadget : public TGadget, public VeskObject {
 public:
  // The platform's border styles, passed on unchanged.
  enum VeskBorderStyle {
    None = TGadget::None, Plain = TGadget::Plain, Raised = TGadget::Raised,
    Recessed = TGadget::Recessed, Embossed = TGadget::Embossed, Grooved = TGadget::Grooved,
    ButtonUp = TGadget::ButtonUp, ButtonDn = TGadget::ButtonDn, WndRaised = TGadget::WndRaised,
    WndRecessed = TGadget::WndRecessed, WellSet = TGadget::WellSet,
  };

  VeskGadget(int id, VeskBorderStyle style);
  const char* GetClassNameA() const override { return "VeskGadget"; }
};

class QUENOR_EXPORT VeskSeparatorGadget : public TSeparatorGadget, public VeskObject {
 public:
  VeskSeparatorGadget(int size, int id) : TSeparatorGadget(size, id) {}
  const char* GetClassNameA() const override { return "VeskSeparatorGadget"; }
};

class QUENOR_EXPORT VeskSizeGripGadget : public TSizeGripGadget, public VeskObject {
 public:
  explicit VeskSizeGripGadget(int id) : TSizeGripGadget(id) {}
  const char* GetClassNameA() const override { return "VeskSizeGripGadget"; }
};

// A text cell with its own colours (each held in its own allocation, owned). Painted
// aligned within its inner rectangle, opaque and clipped; disabled, its text is grey.
class QUENOR_EXPORT VeskTextGadget : public TTextGadget, public VeskObject {
 public:
  enum VeskAlign { Left = 0, Center = 1, Right = 2 };

  // Null colours take the system's button face (background) and button text colours.
  VeskTextGadget(int id, VeskGadget::VeskBorderStyle style, VeskAlign align, unsigned numChars,
                 const char* text, TFont* font, COLORREF* bkgdColor, COLORREF* textColor);
  ~VeskTextGadget() override;

  const char* GetClassNameA() const override { return "VeskTextGadget"; }

  void SetTextColor(COLORREF color);
  void SetBkgdColor(COLORREF color);
  COLORREF GetTextColor() const { return *m_textColor; }
  COLORREF GetBkgdColor() const { return *m_bkColor; }

  void Paint(TDC& dc) override;

 private:
  std::unique_ptr<COLORREF> m_bkColor;
  std::unique_ptr<COLORREF> m_textColor;
};

// A 10-character cell, shrink-wrapped, that is enabled while its keyboard mode is on:
// for Caps Lock, Insert, Num Lock and Scroll Lock while the key is toggled on, for any
// other key while it is held down. Its state is read at idle time.
class QUENOR_EXPORT VeskModeGadget : public VeskTextGadget {
 public:
  VeskModeGadget(int virtualKey, const char* text, int id, VeskGadget::VeskBorderStyle style,
                 VeskAlign align, TFont* font, COLORREF* textColor);

  const char* GetClassNameA() const override { return "VeskModeGadget"; }
  int GetVirtualKey() const { return m_virtualKey; }

  // Answers false: no more idle work wanted.
  bool IdleAction(long idleCount) override;

 private:
  int m_virtualKey;
};

// A picture cell that tells its notify window (not owned) about clicks inside it with
// message 30501, first parameter 0 and the stored value as second.
class QUENOR_EXPORT VeskBitmapGadget : public TBitmapGadget, public VeskObject {
 public:
  VeskBitmapGadget(TWindow* notify, int value, TResId imageResId, int id, TGadget::TBorderStyle style,
                   int numImages, int startImage, bool sharedCels);

  const char* GetClassNameA() const override { return "VeskBitmapGadget"; }
  void LButtonDown(UINT modKeys, const TPoint& point) override;

 private:
  TWindow* m_notify;
  int m_value;
};

class QUENOR_EXPORT VeskStatusBar : public TStatusBar, public VeskObject {
 public:
  VeskStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned modeIndicators, TFont* font,
                TModule* module);
  const char* GetClassNameA() const override { return "VeskStatusBar"; }
  // Handed to the gadget window's own handling, so that gadgets tracking the mouse get it.
  void EvLButtonDown(UINT modKeys, const TPoint& point) override;
};
