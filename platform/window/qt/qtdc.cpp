// SPDX-License-Identifier: Apache-2.0
// Drawing and measuring the model's output with QPainter and QFontMetrics.
#include <algorithm>

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include "platform/window/qt/qtconvert_p.h"
#include "platform/window/qt/qtpictures_p.h"

namespace detail {

QString NameFilter(const QString& description, const QString& patterns) {
  QString shown = patterns;
  shown.replace(';', ' ').replace("*.*", "*");
  QString name = description.trimmed();
  if (name.endsWith(')')) {
    const qsizetype open = name.lastIndexOf('(');
    if (open >= 0 && name.indexOf('*', open) > open) name = name.left(open).trimmed();
  }
  return name + " (" + shown.simplified() + ")";
}

QString StripMnemonic(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

QString WithoutMnemonic(const std::string& cp1252) { return StripMnemonic(ToQt(cp1252)); }

QFont ToQFont(const TFont* font) {
  // A desktop font larger than the usual 9 points enlarges the dialogs' fonts in
  // proportion: a person who asked for larger text gets it here too, and since dialog
  // units follow the font, every dialog grows with it.
  constexpr double kUsualPoints = 9.0;
  const double larger = std::max(1.0, QGuiApplication::font().pointSizeF() / kUsualPoints);
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const std::string face = font ? font->GetFaceName() : std::string();
  // The templates' face does not exist here; the system's sans-serif face stands in.
  if (!face.empty() && face != "MS Sans Serif" && face != "MS Shell Dlg") f.setFamily(ToQt(face));
  const int h = font ? font->GetHeight() : 0;
  if (h < 0) {
    // Made by TFont::FromPointSize: 13 pixels of character height per 8 points.
    f.setPointSizeF(-h * 8.0 / 13.0 * larger);
  } else if (h > 0) {
    f.setPixelSize(static_cast<int>(h * larger + 0.5));
  } else {
    f.setPointSizeF(8 * larger);
  }
  // The platform's weights (100 thin to 900 black) are Qt's scale too; 600 is semi-bold.
  if (font && font->GetWeight() > 0) f.setWeight(QFont::Weight(std::clamp(font->GetWeight(), 1, 1000)));
  if (font && font->IsItalic()) f.setItalic(true);
  if (font && font->GetWidth() > 0) {
    // A width asked for narrows or widens the face to it, as the platform's font
    // mapper does: a text laid out for that width then fits where it was meant to.
    const int natural = MetricsOf(f).tmAveCharWidth;
    if (natural > 0) f.setStretch(std::clamp(static_cast<int>(font->GetWidth() * larger * 100 / natural), 50, 200));
  }
  return f;
}

TTextMetrics MetricsOf(const QFont& font) {
  const QFontMetrics fm(font);
  TTextMetrics m;
  m.tmHeight = fm.height();
  m.tmAscent = fm.ascent();
  m.tmDescent = fm.descent();
  m.tmExternalLeading = fm.leading();
  const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  m.tmAveCharWidth = std::max(1, (letters / 26 + 1) / 2);
  m.tmMaxCharWidth = fm.maxWidth();
  return m;
}

namespace {

class QtBackend final : public TDCBackend {
 public:
  QtBackend(QPainter* painter, const QFont& font) : m_painter(painter), m_default(font), m_font(font) {
    if (m_painter) m_painter->setFont(m_font);
  }
  void SelectFont(const TFont* font) override {
    m_font = font ? ToQFont(font) : m_default;
    if (m_painter) m_painter->setFont(m_font);
  }
  void SetTextColor(TColor color) override { m_text = ToQColor(color); }
  void SetBkColor(TColor color) override { m_bk = ToQColor(color); }
  void SetBkMode(int mode) override { m_opaque = mode == OPAQUE; }
  void FillRect(const TRect& r, TColor color) override {
    if (m_painter) m_painter->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(color));
  }
  void DrawText(int x, int y, UINT options, const TRect* clip, const std::string& text) override {
    if (!m_painter) return;
    const QString t = ToQt(text);
    const QFontMetrics fm(m_font);
    m_painter->save();
    if (clip && (options & ETO_CLIPPED)) m_painter->setClipRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()));
    if (clip && (options & ETO_OPAQUE)) {
      m_painter->fillRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()), m_bk);
    } else if (m_opaque) {
      m_painter->fillRect(QRect(x, y, fm.horizontalAdvance(t), fm.height()), m_bk);
    }
    m_painter->setPen(m_text);
    m_painter->drawText(x, y + fm.ascent(), t);
    m_painter->restore();
  }
  void DrawEdge(const TRect& r, TEdge edge) override {
    if (!m_painter || edge == TEdge::None) return;
    const QRect q(r.left, r.top, r.Width() - 1, r.Height() - 1);
    const QColor light(255, 255, 255), dark(128, 128, 128);
    const bool raised = edge == TEdge::Raised || edge == TEdge::Embossed;
    m_painter->save();
    m_painter->setPen(edge == TEdge::Plain ? QColor(0, 0, 0) : (raised ? light : dark));
    m_painter->drawLine(q.topLeft(), q.topRight());
    m_painter->drawLine(q.topLeft(), q.bottomLeft());
    m_painter->setPen(edge == TEdge::Plain ? QColor(0, 0, 0) : (raised ? dark : light));
    m_painter->drawLine(q.bottomLeft(), q.bottomRight());
    m_painter->drawLine(q.topRight(), q.bottomRight());
    m_painter->restore();
  }
  void DrawImage(int x, int y, const std::string& image, int index) override {
    if (!m_painter) return;
    // Pictures are the small images of status bars and lists: 16 pixels square.
    constexpr int kPictureSide = 16;
    if (DrawPicture(*m_painter, QRectF(x, y, kPictureSide, kPictureSide), image, index)) return;
    // Without a picture of that name a framed box with the name's first letter stands
    // in, so a missing image is visible rather than silent.
    const QFontMetrics fm(m_font);
    const int s = fm.height();
    m_painter->save();
    m_painter->setPen(QColor(0, 0, 0));
    m_painter->drawRect(x, y, s, s);
    m_painter->drawText(QRect(x, y, s, s), Qt::AlignCenter,
                        image.empty() ? QString::number(index) : ToQt(image.substr(0, 1)));
    m_painter->restore();
  }
  TSize GetTextExtent(const std::string& text) override {
    const QFontMetrics fm(m_font);
    return {fm.horizontalAdvance(ToQt(text)), fm.height()};
  }
  TTextMetrics GetTextMetrics() override { return MetricsOf(m_font); }

 private:
  QPainter* m_painter;
  QFont m_default;
  QFont m_font;
  QColor m_text{0, 0, 0};
  QColor m_bk{255, 255, 255};
  bool m_opaque = true;
};

}  // namespace

std::unique_ptr<TDCBackend> MakeQtBackend(QPainter* painter, const QFont& font) {
  return std::make_unique<QtBackend>(painter, font);
}

}  // namespace detail
