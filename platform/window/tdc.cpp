// SPDX-License-Identifier: Apache-2.0
// Drawing contexts: state kept by the context, output through the presenter's backend.
#include "platform/window/tdc.h"

#include <algorithm>

#include "platform/window/tapplication.h"
#include "platform/window/twindow.h"

// TDC keeps the selected font, text and background colours and background mode itself, and
// forwards each change and every drawing or measuring call to the backend it owns. SelectObject
// pushes the current font on a stack that RestoreFont pops, so selections undo in reverse order.
// RecordingBackend draws nothing: it appends one TDrawRecord per operation, stamping text with the
// colours, mode and face last set, and measures with FixedTextMetrics. TClientDC asks the window's
// presenter for a backend, and falls back to a recording one when the handle maps to no window or
// the presenter gives none.
TFont::TFont(const char* face, int height, int width, int, int, int weight, bool italic)
    : m_face(face ? face : ""), m_height(height), m_width(width), m_weight(weight), m_italic(italic) {}

// Integer division truncates: 8 points gives -13, a 13-pixel character height, and 9 points gives
// -14.
TFont TFont::FromPointSize(const char* face, int pointSize) {
  return TFont(face, -(pointSize * 13 / 8));
}

TTextMetrics FixedTextMetrics(const TFont* font) {
  // Positive and negative heights both count through GetPixelHeight. At h = 13: ascent 10, descent
  // 3, average width 6, widest 12. At h = 1 the width is raised to 1.
  const int h = (font && font->GetPixelHeight() > 0) ? font->GetPixelHeight() : 13;
  TTextMetrics m;
  m.tmHeight = h;
  m.tmAscent = h * 4 / 5;
  m.tmDescent = h - m.tmAscent;
  m.tmAveCharWidth = std::max(1, h * 6 / 13);
  m.tmMaxCharWidth = 2 * m.tmAveCharWidth;
  return m;
}

TDCBackend::~TDCBackend() = default;

TDC::TDC(std::unique_ptr<TDCBackend> backend) : m_backend(std::move(backend)) {}

TDC::~TDC() = default;

void TDC::SelectObject(const TFont& font) {
  // The font replaced, null before any selection, is saved so RestoreFont can return to it.
  // Restoring null then selects the device's default font on the backend.
  m_savedFonts.push_back(std::move(m_font));
  m_font = std::make_unique<TFont>(font);
  m_backend->SelectFont(m_font.get());
}

void TDC::RestoreFont() {
  // With no selection left to undo, the current font stays as it is.
  if (m_savedFonts.empty()) return;
  m_font = std::move(m_savedFonts.back());
  m_savedFonts.pop_back();
  m_backend->SelectFont(m_font.get());
}

TColor TDC::SetTextColor(TColor color) {
  // The swap leaves the previous colour in color, which is what the caller gets back to restore it
  // later.
  std::swap(m_textColor, color);
  m_backend->SetTextColor(m_textColor);
  return color;
}

TColor TDC::SetBkColor(TColor color) {
  std::swap(m_bkColor, color);
  m_backend->SetBkColor(m_bkColor);
  return color;
}

int TDC::SetBkMode(int mode) {
  std::swap(m_bkMode, mode);
  m_backend->SetBkMode(m_bkMode);
  return mode;
}

void TDC::FillRect(const TRect& rect, const TBrush& brush) { m_backend->FillRect(rect, brush.GetColor()); }

void TDC::TextOut(int x, int y, const std::string& text) { m_backend->DrawText(x, y, 0, nullptr, text); }

void TDC::ExtTextOut(int x, int y, UINT options, const TRect* rect, const std::string& text) {
  m_backend->DrawText(x, y, options, rect, text);
}

void TDC::DrawEdge(const TRect& rect, TEdge edge) { m_backend->DrawEdge(rect, edge); }

void TDC::DrawImage(int x, int y, const std::string& image, int index) {
  m_backend->DrawImage(x, y, image, index);
}

TSize TDC::GetTextExtent(const std::string& text) { return m_backend->GetTextExtent(text); }

void TDC::GetTextMetrics(TTextMetrics& metrics) { metrics = m_backend->GetTextMetrics(); }

namespace {

class RecordingBackend final : public TDCBackend {
 public:
  void SelectFont(const TFont* font) override {
    // The backend keeps its own copy, so it does not depend on the TDC's font object staying
    // alive.
    m_font = font ? std::make_unique<TFont>(*font) : nullptr;
  }
  void SetTextColor(TColor color) override { m_text = color; }
  void SetBkColor(TColor color) override { m_bk = color; }
  void SetBkMode(int mode) override { m_mode = mode; }
  void FillRect(const TRect& rect, TColor color) override {
    TDrawRecord r;
    r.Kind = TDrawRecord::Op::Fill;
    r.Rect = rect;
    r.Color = color;
    records.push_back(r);
  }
  void DrawText(int x, int y, UINT options, const TRect* clip, const std::string& text) override {
    TDrawRecord r;
    r.Kind = TDrawRecord::Op::Text;
    // Without a clip rectangle the record holds an empty one.
    r.Rect = clip ? *clip : TRect();
    r.X = x;
    r.Y = y;
    r.Text = text;
    r.Options = options;
    r.Color = m_text;
    r.BkColor = m_bk;
    r.BkMode = m_mode;
    r.FontFace = m_font ? m_font->GetFaceName() : std::string();
    records.push_back(r);
  }
  void DrawEdge(const TRect& rect, TEdge edge) override {
    TDrawRecord r;
    r.Kind = TDrawRecord::Op::Edge;
    r.Rect = rect;
    r.Edge = edge;
    records.push_back(r);
  }
  void DrawImage(int x, int y, const std::string& image, int index) override {
    TDrawRecord r;
    r.Kind = TDrawRecord::Op::Image;
    r.Rect = TRect();
    r.X = x;
    r.Y = y;
    r.Text = image;
    r.Index = index;
    records.push_back(r);
  }
  TSize GetTextExtent(const std::string& text) override {
    const TTextMetrics m = FixedTextMetrics(m_font.get());
    // Width is the character count times the average width: five characters in the default font
    // measure 30 x 13.
    return {static_cast<int>(text.size()) * m.tmAveCharWidth, m.tmHeight};
  }
  TTextMetrics GetTextMetrics() override { return FixedTextMetrics(m_font.get()); }

  std::vector<TDrawRecord> records;

 private:
  std::unique_ptr<TFont> m_font;
  TColor m_text = TColor::Black;
  TColor m_bk = TColor::White;
  int m_mode = OPAQUE;
};

}  // namespace

namespace detail {
std::unique_ptr<TDCBackend> MakeRecordingBackend() { return std::make_unique<RecordingBackend>(); }
}  // namespace detail

TRecordingDC::TRecordingDC() : TDC(detail::MakeRecordingBackend()) {}

const std::vector<TDrawRecord>& TRecordingDC::Records() const {
  // The cast holds because TRecordingDC's constructor installs a RecordingBackend. const_cast is
  // needed because Backend() is not const.
  return static_cast<RecordingBackend&>(const_cast<TRecordingDC*>(this)->Backend()).records;
}

std::vector<TDrawRecord> TRecordingDC::Texts() const {
  std::vector<TDrawRecord> texts;
  for (const TDrawRecord& r : Records()) {
    if (r.Kind == TDrawRecord::Op::Text) texts.push_back(r);
  }
  return texts;
}

namespace {
std::unique_ptr<TDCBackend> BackendFor(HWND window) {
  TWindow* w = TWindow::FromHandle(window);
  TPresenter* presenter = (w ? w->GetApplication() : TApplication::Current())->GetPresenter();
  std::unique_ptr<TDCBackend> backend;
  // A presenter backend is only asked for when the handle maps to a TWindow. Otherwise, or if the
  // presenter answers null, output is recorded and discarded.
  if (presenter && w) backend = presenter->CreateDCBackend(*w);
  return backend ? std::move(backend) : detail::MakeRecordingBackend();
}
}  // namespace

TClientDC::TClientDC(HWND window) : TDC(BackendFor(window)) {}
