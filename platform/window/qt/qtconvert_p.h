// SPDX-License-Identifier: Apache-2.0
// Conversions between the model's texts, fonts and colours and Qt's.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string>

#include "platform/winapi/codepage.h"
#include "platform/window/tdc.h"

namespace detail {

inline QString ToQt(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
inline std::string FromQt(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

// A label text for widgets without mnemonics: "&&" is "&", a single "&" disappears.
QString WithoutMnemonic(const std::string& cp1252);
QString StripMnemonic(const QString& text);

inline QColor ToQColor(TColor c) { return QColor(c.Red(), c.Green(), c.Blue()); }

// The Qt font for a model font (null: the dialog font, 8 points).
QFont ToQFont(const TFont* font);

// A file dialog's name filter from a filter's description and its patterns:
// "Text" and "*.txt;*.log" make "Text (*.txt *.log)", "All" and "*.*" make "All (*)".
// A description that names its patterns in brackets already has them replaced by the
// real ones, so that the patterns show once and are the ones used.
QString NameFilter(const QString& description, const QString& patterns);

// Metrics as the model knows them; the average width is the platform's dialog base
// unit rule (the mean advance of the 52 Latin letters, rounded).
TTextMetrics MetricsOf(const QFont& font);

// A drawing backend over a painter (null: measures only, draws nothing).
std::unique_ptr<TDCBackend> MakeQtBackend(class QPainter* painter, const QFont& font);

}  // namespace detail
