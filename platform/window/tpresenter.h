// The presenter: what shows the window model to a person (or to a test script).
#pragma once

#include <string>

#include "platform/export.h"
#include "platform/winapi/winapi.h"
#include "platform/window/topensavedialog.h"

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
};

// True when the box's buttons ask the user something (anything but OK alone).
VESK_PLATFORM_EXPORT bool IsQuestion(UINT type);

// The answer that commits to nothing: OK for a box with OK alone, else Cancel,
// No or Abort as the buttons allow.
VESK_PLATFORM_EXPORT int SafeAnswer(UINT type);

// The buttons of a box type, in the order they are shown.
VESK_PLATFORM_EXPORT std::string ButtonNames(UINT type);
