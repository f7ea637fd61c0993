// SPDX-License-Identifier: Apache-2.0
// A test's application: the headless presenter, reachable for scripting and records.
#pragma once

#include <memory>

#include "platform/window/headlesspresenter.h"
#include "platform/window/tapplication.h"

namespace vesktest {

class HeadlessApp {
 public:
  HeadlessApp()
      : m_presenter(new HeadlessPresenter),
        m_app("vesk-tests", std::unique_ptr<TPresenter>(m_presenter)) {}

  HeadlessPresenter& Presenter() { return *m_presenter; }
  TApplication& App() { return m_app; }

 private:
  HeadlessPresenter* m_presenter;  // owned by m_app
  TApplication m_app;
};

}  // namespace vesktest
