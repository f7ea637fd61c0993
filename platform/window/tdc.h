// SPDX-License-Identifier: Apache-2.0
// The drawing context: fonts, brushes, text output, text extents and metrics.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/window/geometry.h"
#include "platform/window/tcolor.h"

class TWindow;

// A font by description: the presenter measures and draws it. Height follows the
// platform's rule: positive is the cell height in pixels, negative the character
// height, 0 the presenter's default.
class VESK_PLATFORM_EXPORT TFont {
 public:
  static constexpr int FW_NORMAL = 400;
  static constexpr int FW_BOLD = 700;

  explicit TFont(const char* face, int height = 0, int width = 0, int escapement = 0,
                 int orientation = 0, int weight = FW_NORMAL, bool italic = false);
  // A font of a dialog template: point size at 96 pixels per inch.
  static TFont FromPointSize(const char* face, int pointSize);

  const std::string& GetFaceName() const { return m_face; }
  int GetHeight() const { return m_height; }
  // The average character width asked for in pixels (0: the face's own).
  int GetWidth() const { return m_width; }
  int GetWeight() const { return m_weight; }
  bool IsItalic() const { return m_italic; }
  // The character height in pixels this font asks for (0: default).
  int GetPixelHeight() const { return m_height < 0 ? -m_height : m_height; }

 private:
  std::string m_face;
  int m_height;
  int m_width;
  int m_weight;
  bool m_italic;
};

class VESK_PLATFORM_EXPORT TBrush {
 public:
  explicit TBrush(TColor color) : m_color(color) {}
  TColor GetColor() const { return m_color; }

 private:
  TColor m_color;
};

// A named picture (from a library's image resources or a file); presenters load it.
class VESK_PLATFORM_EXPORT TIcon {
 public:
  explicit TIcon(std::string name) : m_name(std::move(name)) {}
  const std::string& GetName() const { return m_name; }

 private:
  std::string m_name;
};

struct TTextMetrics {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
};

// The fixed metrics a presenter without a display gives, so that layout decisions are
// the same on every machine: a font of character height h pixels (13 when the font
// asks for none) has tmHeight h, ascent h*4/5, every character h*6/13 pixels wide (at
// least 1), the widest 2 x that. A template font of p points is p*13/8 pixels high, so
// the usual 8-point dialog font measures 6 x 13 like the platform's.
VESK_PLATFORM_EXPORT TTextMetrics FixedTextMetrics(const TFont* font);

// Border kinds a drawing context can paint (gadget and control frames).
enum class TEdge { None, Plain, Raised, Recessed, Embossed, Grip };

// What a presenter implements to draw: one backend per device.
class VESK_PLATFORM_EXPORT TDCBackend {
 public:
  virtual ~TDCBackend();
  virtual void SelectFont(const TFont* font) = 0;  // null: the device's default font
  virtual void SetTextColor(TColor color) = 0;
  virtual void SetBkColor(TColor color) = 0;
  virtual void SetBkMode(int mode) = 0;
  virtual void FillRect(const TRect& rect, TColor color) = 0;
  virtual void DrawText(int x, int y, UINT options, const TRect* clip, const std::string& text) = 0;
  virtual void DrawEdge(const TRect& rect, TEdge edge) = 0;
  virtual void DrawImage(int x, int y, const std::string& image, int index) = 0;
  virtual TSize GetTextExtent(const std::string& text) = 0;
  virtual TTextMetrics GetTextMetrics() = 0;
};

// A drawing context. Texts are Windows-1252. The font, colours and mode last selected
// apply to later output; SelectObject answers what it replaced so callers can restore it.
class VESK_PLATFORM_EXPORT TDC {
 public:
  explicit TDC(std::unique_ptr<TDCBackend> backend);
  virtual ~TDC();
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;

  // Selects a font (copied); RestoreFont goes back to the one before the last selection.
  void SelectObject(const TFont& font);
  void RestoreFont();
  const TFont* GetFont() const { return m_font.get(); }

  TColor SetTextColor(TColor color);
  TColor SetBkColor(TColor color);
  int SetBkMode(int mode);
  TColor GetTextColor() const { return m_textColor; }
  TColor GetBkColor() const { return m_bkColor; }

  void FillRect(const TRect& rect, const TBrush& brush);
  void TextOut(int x, int y, const std::string& text);
  void ExtTextOut(int x, int y, UINT options, const TRect* rect, const std::string& text);
  void DrawEdge(const TRect& rect, TEdge edge);
  void DrawImage(int x, int y, const std::string& image, int index = 0);

  TSize GetTextExtent(const std::string& text);
  void GetTextMetrics(TTextMetrics& metrics);

  TDCBackend& Backend() { return *m_backend; }

 private:
  std::unique_ptr<TDCBackend> m_backend;
  std::unique_ptr<TFont> m_font;
  std::vector<std::unique_ptr<TFont>> m_savedFonts;
  TColor m_textColor = TColor::Black;
  TColor m_bkColor = TColor::White;
  int m_bkMode = OPAQUE;
};

// A context for drawing into a window outside painting (measuring, mostly): made by
// the application's presenter, or with fixed metrics and no output without one.
class VESK_PLATFORM_EXPORT TClientDC : public TDC {
 public:
  explicit TClientDC(HWND window);
};

// The context a window paints into; made by whoever asks the window to paint.
using TPaintDC = TDC;

// One drawing operation as a recording context keeps it.
struct TDrawRecord {
  enum class Op { Fill, Text, Edge, Image };
  Op Kind = Op::Fill;
  TRect Rect;           // Fill/Edge: the rectangle; Text: the clip rectangle (if any)
  int X = 0, Y = 0;     // Text/Image: the position
  std::string Text;     // Text: the text; Image: the image name
  UINT Options = 0;     // Text: ETO_* options
  TColor Color;         // Fill: the brush; Text: the text colour
  TColor BkColor;       // Text: the background colour
  int BkMode = OPAQUE;
  std::string FontFace; // Text: the selected font's face ("" for the default)
  TEdge Edge = TEdge::None;
  int Index = 0;        // Image: the image index
};

// A drawing context that draws nothing and records every operation, measuring with
// FixedTextMetrics. Headless presenters paint into it; tests read Records().
class VESK_PLATFORM_EXPORT TRecordingDC final : public TDC {
 public:
  TRecordingDC();
  const std::vector<TDrawRecord>& Records() const;
  // The text operations only, in order.
  std::vector<TDrawRecord> Texts() const;
};

namespace detail {
// The backend of TRecordingDC, also used by presenters without a display.
VESK_PLATFORM_EXPORT std::unique_ptr<TDCBackend> MakeRecordingBackend();
}  // namespace detail
