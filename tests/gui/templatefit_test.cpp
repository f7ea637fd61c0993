// SPDX-License-Identifier: Apache-2.0
// Every template's fixed texts show whole in their controls, at any scale and font size the run is given.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/window/tdc.h"
#include "platform/window/tgadget.h"
#include "platform/winapi/codepage.h"
#include "tests/gui/qtdialogtest.h"

namespace {

using K = TControlKind;

// A text as drawn: mnemonic marks gone, "&&" one "&".
QString Shown(QString text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && ++i >= text.size()) break;
    out += text[i];
  }
  return out;
}

// Run as well with QT_SCALE_FACTOR=2 (see tests/CMakeLists.txt).
class GuiFit : public vesktest::QtDialogTest {
 protected:
  GuiFit() : QtDialogTest("gui-fit") {}
  void CheckEveryTemplate();
};

void GuiFit::CheckEveryTemplate() {
  for (const TDialogTemplate* t : AllDialogTemplates()) {
    SCOPED_TRACE(t->Id);
    TDialog dialog(nullptr, t->Id);
    ASSERT_TRUE(dialog.Create());
    for (std::size_t i = 0; i < t->ControlCount; ++i) {
      const TControlTemplate& c = t->Controls[i];
      if (!c.Text || !*c.Text) continue;
      const QString text = Shown(QString::fromStdString(Cp1252ToUtf8(c.Text)));
      SCOPED_TRACE(text.toStdString());
      QWidget* w = m_presenter->WidgetOf(*dialog.GetControls()[i]);
      ASSERT_NE(w, nullptr);
      const QFontMetrics metrics(w->font());
      if (auto* label = qobject_cast<QLabel*>(w); label && c.Kind == K::Static) {
        // Measured as the label lays it out: wrapped lines against its height too.
        const QRect room = label->contentsRect();
        const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect need = metrics.boundingRect(room, flags, text);
        EXPECT_LE(need.width(), room.width());
        EXPECT_LE(need.height(), room.height());
      } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        EXPECT_LE(metrics.horizontalAdvance(text), box->width() - 2 * box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin));
      } else if (auto* push = qobject_cast<QPushButton*>(w)) {
        // A face that cannot show its caption whole says so with a tooltip.
        EXPECT_TRUE(push->toolTip().isEmpty());
      } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // The mark, the gap, then the caption.
        const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
        const int mark = w->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth);
        const int gap = w->style()->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing);
        EXPECT_LE(mark + gap + metrics.horizontalAdvance(text.trimmed()), button->width());
      }
    }
    dialog.Destroy(IDCANCEL);
  }
}

TEST_F(GuiFit, NoTemplateTextIsWiderThanItsControl) { CheckEveryTemplate(); }

TEST_F(GuiFit, WithALargerDesktopFontTheDialogsGrowAndTheirTextsStillFit) {
  const QFont usual = QApplication::font();
  auto widthOf = [&](unsigned id) {
    TDialog dialog(nullptr, id);
    EXPECT_TRUE(dialog.Create());
    const int width = m_presenter->WidgetOf(dialog)->width();
    dialog.Destroy(IDCANCEL);
    return width;
  };
  const int before = widthOf(22600);
  QFont larger = usual;
  larger.setPointSizeF(usual.pointSizeF() * 1.5);
  QApplication::setFont(larger);
  EXPECT_GT(widthOf(22600), before * 4 / 3) << "the dialog follows the desktop's font";
  CheckEveryTemplate();
  QApplication::setFont(usual);
}

TEST_F(GuiFit, TheStatusBarsLockIndicatorsHoldTheirWordsWhole) {
  // In capitals a word is wider than four average characters of the font: the cell
  // must still hold it, with the bar's own font and with a larger one.
  TFont larger("DejaVu Sans", -20);
  for (const TFont* font : {static_cast<const TFont*>(nullptr), static_cast<const TFont*>(&larger)}) {
    SCOPED_TRACE(font ? "larger font" : "the bar's font");
    TStatusBar bar(nullptr, TGadget::Recessed, TStatusBar::CapsLock | TStatusBar::NumLock | TStatusBar::ScrollLock,
                   font);
    bar.MoveWindow(0, 0, 600, 30);
    bar.LayoutSession();
    int indicators = 0;
    for (const auto& gadget : bar.Gadgets()) {
      auto* mode = dynamic_cast<TModeGadget*>(gadget.get());
      if (!mode) continue;
      ++indicators;
      TClientDC dc(bar.GetHandle());
      if (font) dc.SelectObject(*font);
      TRect inner;
      mode->GetInnerRect(inner);
      EXPECT_GE(inner.Width(), dc.GetTextExtent(mode->GetText()).cx) << mode->GetText();
    }
    EXPECT_EQ(indicators, 3);
  }
}

}  // namespace
