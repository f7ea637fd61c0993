// SPDX-License-Identifier: Apache-2.0
// The presenter: what shows the window model to a person (or to a test script).
#pragma once

#include <memory>
#include <string>

#include "platform/export.h"
#include "platform/winapi/winapi.h"
#include "platform/window/geometry.h"
#include "platform/window/tdc.h"
#include "platform/window/topensavedialog.h"

class TDialog;
class TWindow;
enum class TWindowChange;

// One help topic found by the help engine, for a presenter to show.
struct THelpPage {
  std::string File;        // the compiled help file
  std::string WindowType;  // the help window's name ("" for the default window)
  std::string Path;        // the topic's path inside the file
  std::string Title;       // the topic's title (from its HTML), may be empty
  std::string Html;        // the topic's HTML, as stored (usually Windows-1252)
};

// Presenters are called on the application's thread. Every text handed to them is
// Windows-1252; converting for display is theirs to do. A presenter must always
// answer: one that cannot ask anybody gives the safe answer (see SafeAnswer).
class VESK_PLATFORM_EXPORT TPresenter {
 public:
  virtual ~TPresenter();

  // Shows a message box of the given MB_* type; answers the ID* of the button that
  // closed it.
  virtual int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                         UINT type) = 0;

  // Asks for a file to open or save; answers IDOK after setting data.FileName, or
  // IDCANCEL leaving data untouched.
  virtual int FileDialog(HWND parent, TOpenSaveDialog::TData& data, TOpenSaveDialog::TKind kind,
                         const std::string& title) = 0;

  // --- Dialogs. The defaults are those of a presenter that shows nothing. ---

  // The screen's size in pixels (default 1024 x 768).
  virtual TSize GetScreenSize();
  // Metrics of a font as this presenter draws it (default FixedTextMetrics).
  virtual TTextMetrics GetFontMetrics(const TFont& font);
  // A drawing backend for a window (default: a recording one that draws nothing).
  virtual std::unique_ptr<TDCBackend> CreateDCBackend(TWindow& window);

  // The dialog's model and its controls exist and are laid out; build what shows them.
  virtual void DialogCreated(TDialog& dialog);
  // The dialog is being destroyed (its controls still exist); drop what shows it.
  virtual void DialogDestroyed(TDialog& dialog);
  // Runs the dialog modally until the model ends it (TDialog::EndModal) and answers
  // the result. The default cannot ask anybody: it reports the dialog on standard
  // error and cancels it.
  virtual int RunModal(TDialog& dialog);
  // The model ended a modal dialog; the presenter leaves the loop RunModal runs.
  virtual void EndModal(TDialog& dialog, int result);
  // A window's model changed; bring its widget in step.
  virtual void WindowChanged(TWindow& window, TWindowChange change);
  // The window model is going away.
  virtual void WindowDestroyed(TWindow& window);

  // --- Help. ---

  // Whether this presenter can show help pages at all (default false: no engine).
  virtual bool CanShowHelp() const;
  // Shows a page in the help window named page.WindowType, making it when needed;
  // answers its handle, or null when it cannot.
  virtual HWND ShowHelp(HWND owner, const THelpPage& page);
  // Closes every help window.
  virtual void CloseAllHelp();
};

// True when the box's buttons ask the user something (anything but OK alone).
VESK_PLATFORM_EXPORT bool IsQuestion(UINT type);

// The answer that commits to nothing: OK for a box with OK alone, else Cancel,
// No or Abort as the buttons allow.
VESK_PLATFORM_EXPORT int SafeAnswer(UINT type);

// The buttons of a box type, in the order they are shown.
VESK_PLATFORM_EXPORT std::string ButtonNames(UINT type);
