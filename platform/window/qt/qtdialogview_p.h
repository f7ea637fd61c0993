// SPDX-License-Identifier: Apache-2.0
// The widgets of one dialog: built from its model, kept in step both ways.
#pragma once

#include <QDialog>
#include <QPointer>
#include <map>
#include <vector>

#include "platform/window/tdialog.h"

namespace detail {

// A top-level QDialog whose children mirror the dialog's controls at their model
// geometry. Widget signals are turned into the model's user actions; model changes come
// in through Sync. While Sync writes into a widget its signals are blocked, so a
// change never echoes back into the model.
class DialogView final : public QDialog {
 public:
  explicit DialogView(TDialog& model);
  ~DialogView() override;

  TDialog& Model() { return m_model; }
  QWidget* WidgetOf(const TWindow* window) const;
  // Brings the widget of window (the dialog or one of its controls) in step.
  void Sync(TWindow& window, TWindowChange change);
  // Builds the widget of a control made after the dialog was.
  void Adopt(TControl& control);
  // Forgets a control going away.
  void Forget(const TWindow* window);
  bool Running() const { return m_running; }
  void SetRunning(bool running) { m_running = running; }

  // The close box and Escape go to the model, which decides.
  void reject() override;

 private:
  QWidget* Build(TControl& control);
  // Gives every control's widget an accessible name and description.
  void Describe(const std::vector<TControl*>& controls);
  void Refresh(TControl& control, QWidget* widget);

  TDialog& m_model;
  std::map<const TWindow*, QPointer<QWidget>> m_widgets;
  bool m_running = false;
};

}  // namespace detail
