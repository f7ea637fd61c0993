// SPDX-License-Identifier: Apache-2.0
// The common file dialogs hand their question to the application's presenter.
#include "platform/window/topensavedialog.h"

#include "platform/window/tapplication.h"
#include "platform/window/tpresenter.h"
#include "platform/window/twindow.h"

TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, TKind kind, std::string title)
    : m_parent(parent), m_data(data), m_kind(kind), m_title(std::move(title)) {}

TOpenSaveDialog::~TOpenSaveDialog() = default;

int TOpenSaveDialog::Execute() {
  TApplication* app = m_parent ? m_parent->GetApplication() : TApplication::Current();
  TPresenter* presenter = app->GetPresenter();
  // Nobody to ask: choosing nothing is the only honest answer.
  if (!presenter) return IDCANCEL;
  TData answer = m_data;
  const int result =
      presenter->FileDialog(m_parent ? m_parent->GetHandle() : nullptr, answer, m_kind, m_title);
  if (result == IDOK && !answer.FileName.empty()) {
    m_data = answer;
    return IDOK;
  }
  return IDCANCEL;
}
