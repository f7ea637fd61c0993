// SPDX-License-Identifier: Apache-2.0
// Gadgets and the windows that hold them: status bars with text, picture, separator and grip cells.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/tdc.h"
#include "platform/window/tresid.h"
#include "platform/window/twindow.h"

class TGadgetWindow;

// Margins of a gadget in one of three units.
class VESK_PLATFORM_EXPORT TMargins {
 public:
  enum TUnits { Pixels, LayoutUnits, BorderUnits };

  TMargins() = default;
  TMargins(TUnits units, int left, int right, int top, int bottom)
      : Units(units), Left(left), Right(right), Top(top), Bottom(bottom) {}

  // The margins in pixels: layout units are eighths of the font height, border units
  // the width of a plain border (one pixel).
  void GetPixels(int& left, int& right, int& top, int& bottom, int fontHeight) const;

  TUnits Units = LayoutUnits;
  int Left = 0;
  int Right = 0;
  int Top = 0;
  int Bottom = 0;
};

// A cell of a gadget window: a rectangle with a border that paints itself, may do idle
// work, and may take mouse presses. Owned by its gadget window once inserted.
class VESK_PLATFORM_EXPORT TGadget {
 public:
  enum TBorderStyle { None, Plain, Raised, Recessed, Embossed, Grooved, ButtonUp, ButtonDn,
                      WndRaised, WndRecessed, WellSet };

  explicit TGadget(int id = 0, TBorderStyle style = None);
  virtual ~TGadget();
  TGadget(const TGadget&) = delete;
  TGadget& operator=(const TGadget&) = delete;

  int GetId() const { return m_id; }
  TGadgetWindow* GetGadgetWindow() const { return m_window; }
  TBorderStyle GetBorderStyle() const { return m_style; }
  void SetBorderStyle(TBorderStyle style);
  // The width in pixels of the border on each side (0 for None, 1 for Plain, else 2).
  int GetBorderWidth() const;
  const TMargins& GetMargins() const { return m_margins; }
  void SetMargins(const TMargins& margins);

  bool GetEnabled() const { return m_enabled; }
  // Enabling or disabling repaints the gadget when its state changes.
  virtual void SetEnabled(bool enabled);

  // Position within the gadget window's client area.
  const TRect& GetBounds() const { return m_bounds; }
  virtual void SetBounds(const TRect& bounds);
  // The size the gadget wants; dimensions it shrink-wraps fit its content.
  virtual void GetDesiredSize(TSize& size);
  void SetShrinkWrap(bool width, bool height);
  bool GetShrinkWrapWidth() const { return m_shrinkWidth; }
  bool GetShrinkWrapHeight() const { return m_shrinkHeight; }

  // Paints border and content into dc (coordinates of the gadget window).
  virtual void Paint(TDC& dc);
  virtual void PaintBorder(TDC& dc);
  // The bounds less border and margins.
  virtual void GetInnerRect(TRect& rect);
  // Idle work; answers true when more is wanted. The default wants none.
  virtual bool IdleAction(long idleCount);
  // A left button press at point (relative to the gadget's top-left corner).
  virtual void LButtonDown(UINT modKeys, const TPoint& point);
  // Whether point (relative to the gadget) lies inside it.
  virtual bool PtIn(const TPoint& point) const;
  bool GetTrackMouse() const { return m_trackMouse; }
  void SetTrackMouse(bool track) { m_trackMouse = track; }

  // Asks the gadget window to repaint the gadget.
  void Invalidate(bool erase = true);

 protected:
  // The font the gadget draws with: its window's (null: the presenter's default).
  const TFont* WindowFont() const;

 private:
  friend class TGadgetWindow;
  int m_id;
  TBorderStyle m_style;
  TMargins m_margins;
  bool m_enabled = true;
  bool m_shrinkWidth = false;
  bool m_shrinkHeight = false;
  bool m_trackMouse = false;
  TRect m_bounds;
  TGadgetWindow* m_window = nullptr;
};

// A text cell of numChars average characters (when not shrink-wrapped to its text).
class VESK_PLATFORM_EXPORT TTextGadget : public TGadget {
 public:
  enum TAlign { Left, Center, Right };

  TTextGadget(int id = 0, TBorderStyle style = Recessed, TAlign align = Left, unsigned numChars = 10,
              const char* text = nullptr, const TFont* font = nullptr);
  ~TTextGadget() override;

  const std::string& GetText() const { return m_text; }
  void SetText(const char* text);
  TAlign GetAlign() const { return m_align; }
  unsigned GetNumChars() const { return m_numChars; }
  // The gadget's own font, or null when it uses its window's.
  const TFont* GetFont() const { return m_font.get(); }

  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;

 protected:
  // A cell whose text is a fixed word (an indicator's "CAPS", "NUM") is never narrower
  // than that word: capitals are wider than the font's average character.
  void SetWideEnoughForText(bool wide) { m_wideEnoughForText = wide; }

 private:
  // The width of the text in the gadget's font, as its window draws it.
  int TextWidth() const;

  std::string m_text;
  TAlign m_align;
  unsigned m_numChars;
  std::unique_ptr<TFont> m_font;
  bool m_wideEnoughForText = false;
};

// A picture cell showing one of numImages cels of an image resource.
class VESK_PLATFORM_EXPORT TBitmapGadget : public TGadget {
 public:
  TBitmapGadget(TResId imageResId, int id, TBorderStyle style, int numImages, int startImage,
                bool sharedCels = false);
  ~TBitmapGadget() override;

  int SelectImage(int imageNum, bool immediate = true);
  int GetImage() const { return m_current; }
  const std::string& GetImageName() const { return m_image; }

  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;

 private:
  std::string m_image;
  int m_numImages;
  int m_current;
};

// A keyboard indicator of a status bar: its text drawn on while the lock key's toggle
// is on (the window layer's keyboard state), greyed while it is off.
class VESK_PLATFORM_EXPORT TModeGadget : public TTextGadget {
 public:
  TModeGadget(int virtualKey, const char* text, TBorderStyle style = Recessed);
  int GetVirtualKey() const { return m_virtualKey; }
  bool IdleAction(long idleCount) override;

 private:
  int m_virtualKey;
};

class VESK_PLATFORM_EXPORT TSeparatorGadget : public TGadget {
 public:
  explicit TSeparatorGadget(int size = 0, int id = 0);
  void GetDesiredSize(TSize& size) override;

 private:
  int m_size;
};

// The grip at the right end of a status bar that resizes its frame.
class VESK_PLATFORM_EXPORT TSizeGripGadget : public TGadget {
 public:
  explicit TSizeGripGadget(int id = 0);
  void GetDesiredSize(TSize& size) override;
  void Paint(TDC& dc) override;
};

// A window holding gadgets side by side, left to right, each at its desired width and
// the window's height. It lays them out when they are inserted or removed and when it
// is sized, paints them, runs their idle work and hands mouse presses to the enabled
// gadgets that track the mouse.
class VESK_PLATFORM_EXPORT TGadgetWindow : public TWindow {
 public:
  explicit TGadgetWindow(TWindow* parent = nullptr, const TFont* font = nullptr, TModule* module = nullptr);
  ~TGadgetWindow() override;

  // Takes ownership of gadget and adds it at the end.
  virtual void Insert(TGadget& gadget);
  // Gives ownership back to the caller; null when it is not here.
  virtual TGadget* Remove(TGadget& gadget);
  TGadget* FirstGadget() const { return m_gadgets.empty() ? nullptr : m_gadgets.front().get(); }
  TGadget* GadgetWithId(int id) const;
  const std::vector<std::unique_ptr<TGadget>>& Gadgets() const { return m_gadgets; }
  TGadget* GadgetFromPoint(const TPoint& point) const;

  void LayoutSession();
  // Measures with the presenter's metrics for the window's font.
  TTextMetrics GetFontMetrics() const;

  bool PaintsItself() const override { return true; }
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  bool IdleAction(long idleCount) override;
  void EvLButtonDown(UINT modKeys, const TPoint& point) override;

 protected:
  // Takes ownership of gadget and puts it at index (clamped to the end).
  void InsertAt(TGadget& gadget, std::size_t index);
  // The index of the gadget that widens to fill the window; none by default.
  virtual std::size_t StretchingGadget() const { return static_cast<std::size_t>(-1); }

 private:
  std::vector<std::unique_ptr<TGadget>> m_gadgets;
};

// A gadget window along the bottom of its frame, with a text cell for messages first
// and the keyboard mode indicators asked for last, then a size grip when one is
// inserted: it always sits at the right end. The message cell takes the width the
// other gadgets leave. Caps, Num and Scroll Lock and Overtype follow their keys.
class VESK_PLATFORM_EXPORT TStatusBar : public TGadgetWindow {
 public:
  enum TModeIndicator {
    ExtendSelection = 1,
    CapsLock = 1 << 1,
    NumLock = 1 << 2,
    ScrollLock = 1 << 3,
    Overtype = 1 << 4,
    RecordingMacro = 1 << 5,
  };

  TStatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle style = TGadget::Recessed,
             unsigned modeIndicators = 0, const TFont* font = nullptr, TModule* module = nullptr);

  // The first text cell's text (the message area).
  void SetText(const char* text);
  void Insert(TGadget& gadget) override;

 protected:
  std::size_t StretchingGadget() const override { return 0; }

 private:
  std::size_t m_indicators = 0;  // mode gadgets kept last (before a size grip)
  bool m_grip = false;
};
