// SPDX-License-Identifier: Apache-2.0
// The project's pictures by name: finding, drawing and rendering the SVG resources.
#include "platform/window/qt/qtpictures_p.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace detail {

namespace {

QString PicturePath(const std::string& name) {
  return QStringLiteral(":/vesk/images/") + QString::fromStdString(name) + QStringLiteral(".svg");
}

// The file of cel index of name: its own drawing when the strip has one, else the name's.
QString CelPath(const std::string& name, int index) {
  const QString cel = PicturePath(name + "-" + std::to_string(index));
  return QFile::exists(cel) ? cel : PicturePath(name);
}

}  // namespace

bool HasPicture(const std::string& name) { return !name.empty() && QFile::exists(PicturePath(name)); }

bool DrawPicture(QPainter& painter, const QRectF& rect, const std::string& name, int index) {
  if (!HasPicture(name)) return false;
  QSvgRenderer renderer(CelPath(name, index));
  if (!renderer.isValid()) return false;
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  renderer.render(&painter, rect);
  return true;
}

QPixmap PicturePixmap(const std::string& name, QSize size, qreal pixelRatio) {
  if (!HasPicture(name) || size.isEmpty()) return {};
  QPixmap pixmap(size * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawPicture(painter, QRectF(QPointF(0, 0), QSizeF(size)), name);
  return pixmap;
}

QIcon PictureIcon(const std::string& name, QSize size) {
  if (!HasPicture(name)) return {};
  QIcon icon;
  for (const qreal ratio : {1.0, 2.0}) icon.addPixmap(PicturePixmap(name, size, ratio));
  return icon;
}

}  // namespace detail
