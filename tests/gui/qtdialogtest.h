// SPDX-License-Identifier: Apache-2.0
// The fixture every widget test shares: a Qt presenter owned by a live application, and a control's widget by id.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "platform/window/qt/qtpresenter.h"
#include "platform/window/tapplication.h"
#include "platform/window/tdialog.h"
#include "tests/gui/guiapp.h"

namespace vesktest {

class QtDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  explicit QtDialogTest(const char* appName = "gui-tests")
      : m_presenter(new QtPresenter), m_app(appName, std::unique_ptr<TPresenter>(m_presenter)) {}

  // The widget showing control `id` of `dialog`, or null when the dialog has no such control
  // or its widget is not a W.
  template <class W = QWidget>
  W* Widget(TDialog& dialog, int id) {
    TControl* control = dialog.GetControl(id);
    return control ? qobject_cast<W*>(m_presenter->WidgetOf(*control)) : nullptr;
  }

  QtPresenter* m_presenter;  // owned by m_app
  TApplication m_app;
};

}  // namespace vesktest
