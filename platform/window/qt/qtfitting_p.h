// SPDX-License-Identifier: Apache-2.0
// Labels and buttons that never cut their text: wrapped, elided, and whole in a tooltip.
#pragma once

#include <QLabel>
#include <QPushButton>

namespace detail {

// A label laid out in its template rectangle. While its text fits it is QLabel's own;
// otherwise it wraps (anywhere, when a word such as a URL is wider than the label),
// ends its last visible line with an ellipsis, and shows the whole text as its tooltip.
class FittingLabel final : public QLabel {
 public:
  explicit FittingLabel(QWidget* parent) : QLabel(parent) {}
  // Whether the text shows whole in the label's rectangle.
  bool Fits() const;
  // Sets the tooltip to the whole text when it does not fit (call after setText).
  void Refit();
  // The text as shown, mnemonic marks removed.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int Flags() const;
};

// A push button whose caption, when the style's margins leave too little room for it
// (the keyboard's narrow keys), is drawn in nearly the whole face, and elided with a
// tooltip only when even that is too narrow.
class FittingButton final : public QPushButton {
 public:
  explicit FittingButton(QWidget* parent) : QPushButton(parent) {}
  // Whether the caption shows whole on the face.
  bool Fits() const;
  void Refit();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect TextRect() const;
  bool FitsStyleMargins() const;
};

}  // namespace detail
