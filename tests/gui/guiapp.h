// SPDX-License-Identifier: Apache-2.0
// The widget application every GUI test runs in, made once per test program.
#pragma once

#include <QApplication>

namespace vesktest {

inline void EnsureWidgetApplication() {
  static int argc = 1;
  static char name[] = "gui_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

}  // namespace vesktest
