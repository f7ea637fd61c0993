// SPDX-License-Identifier: Apache-2.0
// The presenter that shows the window model with real Qt widgets.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/window/tpresenter.h"

class QWidget;

namespace detail {
struct QtPresenterState;
struct QtGuiApplicationState;
}

// The QApplication a host with a display makes first of all (before its TApplication),
// so that hosts need not include Qt Widgets themselves. offscreen selects Qt's offscreen
// platform (for screenshots without a display) unless QT_QPA_PLATFORM says otherwise.
// One per process; throws TXOwl when a core application exists already, or when the X
// display that Qt would open does not answer (Qt itself would end the process).
class VESK_PLATFORM_EXPORT QtGuiApplication final {
 public:
  explicit QtGuiApplication(bool offscreen = false);
  ~QtGuiApplication();
  QtGuiApplication(const QtGuiApplication&) = delete;
  QtGuiApplication& operator=(const QtGuiApplication&) = delete;

  // Handles the events waiting (lays out and paints shown widgets).
  static void ProcessEvents();

 private:
  std::unique_ptr<detail::QtGuiApplicationState> m_state;
};

// Builds widgets from every dialog template and keeps them and the model in step both
// ways: model changes update the widgets, and real input reaches the model only through
// its user action API. Runs modal dialogs in nested event loops, shows modeless ones,
// message boxes with the type's buttons and icon, file dialogs and help windows.
// Windows-1252 texts are converted for display and back.
//
// The host makes its QApplication before the presenter (and before its TApplication,
// so the application uses it); the constructor throws TXOwl without one. Fonts: a
// template's "MS Sans Serif" and any face the system lacks are drawn with the system's
// sans-serif face at the template's point size.
class VESK_PLATFORM_EXPORT QtPresenter final : public TPresenter {
 public:
  QtPresenter();
  ~QtPresenter() override;

  int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                 UINT type) override;
  int FileDialog(HWND parent, TOpenSaveDialog::TData& data, TOpenSaveDialog::TKind kind,
                 const std::string& title) override;

  TSize GetScreenSize() override;
  TTextMetrics GetFontMetrics(const TFont& font) override;
  std::unique_ptr<TDCBackend> CreateDCBackend(TWindow& window) override;
  void DialogCreated(TDialog& dialog) override;
  void DialogDestroyed(TDialog& dialog) override;
  int RunModal(TDialog& dialog) override;
  void EndModal(TDialog& dialog, int result) override;
  void WindowChanged(TWindow& window, TWindowChange change) override;
  void WindowDestroyed(TWindow& window) override;

  bool CanShowHelp() const override { return true; }
  HWND ShowHelp(HWND owner, const THelpPage& page) override;
  void CloseAllHelp() override;

  // The widget showing a window of the model (a dialog, a control, a help window), or
  // null while it has none.
  QWidget* WidgetOf(const TWindow& window) const;
  // Renders the window's widget into a PNG file as its screen shows it, or at scale
  // times its size in pixels (2: as a screen of twice the density shows it); false
  // (with the reason on standard error) when the window has no widget or the file
  // cannot be written.
  bool SaveImage(const TWindow& window, const std::string& pngPath, double scale = 0) const;
  // Paints a window that paints itself (a status bar, for instance) at its size into a
  // PNG file with this presenter's drawing; false (with the reason on standard error)
  // when it does not paint itself, has no size, or the file cannot be written.
  bool SavePaintedImage(TWindow& window, const std::string& pngPath, double scale = 1.0) const;
  // Called with each modal dialog once its widgets are up and its loop runs (tools and
  // tests use it to look at or act on a real modal dialog); null: none.
  void SetModalHook(std::function<void(TDialog&)> hook);

 private:
  std::unique_ptr<detail::QtPresenterState> m_state;
};
