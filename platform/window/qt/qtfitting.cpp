// SPDX-License-Identifier: Apache-2.0
// Labels and buttons that never cut their text: measuring, wrapping, eliding, tooltips.
#include "platform/window/qt/qtfitting_p.h"

#include "platform/window/qt/qtconvert_p.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <vector>

namespace detail {

namespace {

// The smallest a button's caption is drawn, against its font, before it is elided.
constexpr double kSmallest = 0.65;

}  // namespace

// ---- FittingLabel ----

int FittingLabel::Flags() const { return static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0); }

QString FittingLabel::ShownText() const { return buddy() ? StripMnemonic(text()) : text(); }

bool FittingLabel::Fits() const {
  const QString shown = ShownText();
  if (shown.isEmpty()) return true;
  const QRect room = contentsRect();
  const QRect need = fontMetrics().boundingRect(room, Flags(), shown);
  return need.width() <= room.width() && need.height() <= room.height();
}

void FittingLabel::Refit() {
  const QString tip = Fits() ? QString() : ShownText();
  if (toolTip() != tip) setToolTip(tip);
  update();
}

void FittingLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Refit();
}

void FittingLabel::paintEvent(QPaintEvent* event) {
  if (Fits()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  const QRect room = contentsRect();
  const QFontMetrics metrics(font());
  QString text = ShownText();
  text.replace('\n', QChar::LineSeparator);
  QTextLayout layout(text, font());
  QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
  option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  // The lines that fit; the last one takes the rest of the text, elided.
  std::vector<QString> lines;
  const int lineHeight = metrics.lineSpacing();
  const int room_lines = std::max(1, room.height() / lineHeight);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(room.width());
    if (static_cast<int>(lines.size()) + 1 == room_lines) {
      QString rest = text.mid(line.textStart());
      rest.replace(QChar::LineSeparator, ' ');
      lines.push_back(metrics.elidedText(rest, Qt::ElideRight, room.width()));
      break;
    }
    lines.push_back(text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator));
  }
  layout.endLayout();
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  int y = room.top();
  for (const QString& line : lines) {
    painter.drawText(QRect(room.left(), y, room.width(), lineHeight), static_cast<int>(alignment() & Qt::AlignHorizontal_Mask),
                     line);
    y += lineHeight;
  }
}

// ---- FittingButton ----

QRect FittingButton::TextRect() const { return rect().adjusted(1, 1, -1, -1); }

bool FittingButton::FitsStyleMargins() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  return fontMetrics().horizontalAdvance(StripMnemonic(text())) <= contents.width();
}

bool FittingButton::Fits() const {
  // Whole at the smallest size the face is drawn with (see paintEvent).
  return fontMetrics().horizontalAdvance(StripMnemonic(text())) * kSmallest <= TextRect().width();
}

void FittingButton::Refit() {
  const QString tip = Fits() ? QString() : StripMnemonic(text());
  if (toolTip() != tip) setToolTip(tip);
  update();
}

void FittingButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  Refit();
}

void FittingButton::paintEvent(QPaintEvent* event) {
  if (FitsStyleMargins()) {
    QPushButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  const QRect room = TextRect();
  const QString shown = StripMnemonic(text());
  // A caption still too wide is drawn a little smaller, and elided only beyond that.
  QFont smaller = font();
  const int need = fontMetrics().horizontalAdvance(shown);
  if (need > room.width() && smaller.pointSizeF() > 0) {
    smaller.setPointSizeF(smaller.pointSizeF() * std::max(kSmallest, static_cast<double>(room.width()) / need));
  } else if (need > room.width() && smaller.pixelSize() > 0) {
    smaller.setPixelSize(static_cast<int>(smaller.pixelSize() * std::max(kSmallest, static_cast<double>(room.width()) / need)));
  }
  painter.setFont(smaller);
  const QFontMetrics metrics(smaller);
  // Whole when the size estimate says so: a font drawn smaller does not shrink exactly
  // in proportion, and a pixel into the margin is better than an ellipsis.
  const bool whole = Fits();
  painter.drawItemText(room, Qt::AlignCenter | (whole ? Qt::TextShowMnemonic : 0), palette(), isEnabled(),
                       whole ? text() : metrics.elidedText(shown, Qt::ElideRight, room.width()), QPalette::ButtonText);
}

}  // namespace detail
