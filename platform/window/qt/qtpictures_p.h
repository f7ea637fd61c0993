// SPDX-License-Identifier: Apache-2.0
// The project's pictures by name: SVG drawings compiled in as Qt resources, crisp at any scale.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <string>

class QPainter;

namespace detail {

// Whether a picture of that name exists (":/vesk/images/NAME.svg").
bool HasPicture(const std::string& name);
// Draws picture name into rect (cel index of a strip: "NAME-INDEX" when it exists,
// else NAME); false, drawing nothing, when there is no such picture.
bool DrawPicture(QPainter& painter, const QRectF& rect, const std::string& name, int index = 0);
// The picture at size (logical pixels) for a screen of that pixel ratio; null when none.
QPixmap PicturePixmap(const std::string& name, QSize size, qreal pixelRatio);
// The picture as an icon of size, drawn for 1x and 2x screens; null when none.
QIcon PictureIcon(const std::string& name, QSize size);

}  // namespace detail
