// SPDX-License-Identifier: Apache-2.0
// The keyboard mapper, its list picker and the key pads on real widgets (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <vector>

#include "quenor/keyboard/keyfile_p.h"
#include "quenor/keyboard/veskkeydialog.h"
#include "quenor/keyboard/veskkeypad.h"
#include "quenor/keyboard/veskkeyselect.h"
#include "quenor/resources/keyboards_p.h"
#include "tests/gui/qtdialogtest.h"

namespace {

// Creates the keyboard mapper, the character picker and the key pads on offscreen widgets, then
// checks their layout and their answers to real clicks. The fixture's two helpers check layout for
// any dialog. OverlappingButtons compares every push button with every later one, and ExpectInside
// tests each control's geometry against the dialog window's rectangle. The mapper is filled from
// the defaults for 21801 before it is created. The picker lists characters by code, and the pads
// report clicks to a host window through kKeyPadMessage.
class KeyboardGuiTest : public vesktest::QtDialogTest {
 protected:
  // Buttons of the dialog that overlap another button, as "id/id" pairs.
  std::vector<std::string> OverlappingButtons(TDialog& dialog) {
    // Only PushButton controls take part; their widgets' object names are the control ids, so a
    // pair reads like 302/303.
    std::vector<QWidget*> buttons;
    for (TControl* c : dialog.GetControls())
      if (c->GetKind() == TControlKind::PushButton) buttons.push_back(m_presenter->WidgetOf(*c));
    std::vector<std::string> overlaps;
    // Each unordered pair is tested once, with j starting past i, so n buttons make n(n-1)/2
    // comparisons; an empty result means no overlap at all.
    for (std::size_t i = 0; i < buttons.size(); ++i)
      for (std::size_t j = i + 1; j < buttons.size(); ++j)
        if (buttons[i]->geometry().intersects(buttons[j]->geometry()))
          overlaps.push_back((buttons[i]->objectName() + "/" + buttons[j]->objectName()).toStdString());
    return overlaps;
  }

  // Every control lies inside the dialog's client area.
  void ExpectInside(TDialog& dialog) {
    // rect() starts at 0,0 in the window's own coordinates, the same ones its child widgets'
    // geometry uses, so the two compare directly.
    const QRect client = m_presenter->WidgetOf(dialog)->rect();
    for (TControl* c : dialog.GetControls()) {
      QWidget* w = m_presenter->WidgetOf(*c);
      EXPECT_TRUE(client.contains(w->geometry())) << w->objectName().toStdString();
    }
  }
};

TEST_F(KeyboardGuiTest, MapperKeysAreLaidOutAndAnswerRealClicks) {
  for (int templateId : {VeskKeyDialog::kBrazilianTemplate, VeskKeyDialog::kUSTemplate}) {
    SCOPED_TRACE(templateId);
    std::vector<Key> keys;
    // keys must end up with at least 256 entries, since the loop below indexes codes 0 to 255.
    ASSERT_TRUE(quenor::detail::ApplyKeyDefaults(quenor::detail::KeyboardDefaults(21801), keys, nullptr));
    VeskKeyDialog mapper(nullptr, "Brazilian Keyboard (PC Layout)", &keys, templateId, 21801);
    ASSERT_TRUE(mapper.Create());
    EXPECT_EQ(m_presenter->WidgetOf(mapper)->windowTitle(), "Brazilian Keyboard (PC Layout)");
    EXPECT_EQ(OverlappingButtons(mapper), std::vector<std::string>{});
    ExpectInside(mapper);

    // Every key a default set lists has its button; the modifier keys' buttons are off.
    for (int code = 0; code < 256; ++code) {
      const Key& key = keys[code];
      bool listed = false;
      for (int s = 0; s < kKeyStates; ++s)
        listed = listed || !(key.Entry(s) == VeskKeyEntry{0, quenor::detail::kNothingDefinedText, {}});
      // The U.S. board lacks the two keys the Brazilian one adds beside its Shift keys.
      const bool absent = templateId == VeskKeyDialog::kUSTemplate && (code == 193 || code == 226);
      if (!listed || absent) continue;
      // Button ids are 20000 plus the key code, so the click on 20071 below selects key 71.
      auto* button = qobject_cast<QPushButton*>(Widget(mapper, 20000 + code));
      ASSERT_NE(button, nullptr) << code;
      // A button is enabled exactly when the key's normal-state entry is not kKeyDisabled.
      EXPECT_EQ(button->isEnabled(), key.Entry(kStateNormal).type != kKeyDisabled) << code;
    }

    QTest::mouseClick(Widget(mapper, 20071), Qt::LeftButton);
    EXPECT_EQ(mapper.GetSelectedKey(), 71);
    EXPECT_EQ(qobject_cast<QLabel*>(Widget(mapper, 21113))->text(), "G Key");
    EXPECT_EQ(qobject_cast<QLabel*>(Widget(mapper, 21116))->text(), "Dup");
    mapper.Destroy(IDCANCEL);
  }
}

TEST_F(KeyboardGuiTest, CharacterPickerShowsTheCodePageCharacters) {
  VeskKeySelect picker(nullptr, VeskKeySelect::kCharacters, 0);
  ASSERT_TRUE(picker.Create());
  auto* list = qobject_cast<QListWidget*>(Widget(picker, VeskKeySelect::kListId));
  ASSERT_NE(list, nullptr);
  // The index arithmetic below puts code 160 at item 95, so 199 sits at 95 + 39 = 134 and 254 at
  // 189, the last of the 190.
  ASSERT_EQ(list->count(), 190);
  EXPECT_EQ(list->item(0)->text(), "  !");
  EXPECT_EQ(list->item(189)->text(), QString::fromUtf8("  \xC3\xBE"));  // 254, thorn
  EXPECT_EQ(list->item(95 + 199 - 160)->text(), QString::fromUtf8("  \xC3\x87"));  // 199, C cedilla
  picker.Destroy(IDCANCEL);
}

TEST_F(KeyboardGuiTest, KeyPadsFitTheirButtonsAndSendCommands) {
  TWindow host(nullptr, "emulator");
  std::vector<int> received;
  // The host answers kKeyPadMessage by recording its WPARAM, so a command sent by a pad shows up
  // in received.
  host.SetResponse(kKeyPadMessage, [&](WPARAM w, LPARAM) -> LRESULT {
    received.push_back(static_cast<int>(w));
    return 0;
  });
  for (int templateId : {VeskKeyPad::kHorizontal, VeskKeyPad::kVertical}) {
    SCOPED_TRACE(templateId);
    // Each pad gets host as its parent, and the commands its buttons send arrive through the
    // response set above.
    VeskKeyPad pad(&host, templateId, nullptr, true, TPoint(0, 0));
    ASSERT_TRUE(pad.Create());
    EXPECT_EQ(OverlappingButtons(pad), std::vector<std::string>{});
    ExpectInside(pad);
    // Cleared for each pad, so a single click must yield exactly one command.
    received.clear();
    QTest::mouseClick(Widget(pad, 30034), Qt::LeftButton);
    EXPECT_EQ(received, std::vector<int>{20350});
    // grab() renders the pad offscreen; the image must not be null.
    const QImage shot = m_presenter->WidgetOf(pad)->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    pad.Destroy(static_cast<int>(kKeyPadClose));
  }
}

}  // namespace
