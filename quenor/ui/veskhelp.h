// SPDX-License-Identifier: Apache-2.0
// Access to the compiled help file: topics by context id in named help windows.
#pragma once

#include <memory>
#include <string>

#include "platform/help/htmlhelp.h"
#include "quenor/base/veskobject.h"
#include "quenor/export.h"

class TWindow;

class QUENOR_EXPORT VeskHelp : public VeskObject {
 public:
  // Throws VeskException (id 20402) by value when owner or helpFile is null, and a
  // heap-allocated VeskException* (id 20401; the catcher owns and deletes it) when no
  // help engine is available.
  VeskHelp(TWindow* owner, const char* helpFile);
  ~VeskHelp() override;

  const char* GetClassNameA() const override { return "VeskHelp"; }

  // Command 18 closes every help window (file and window type unused). Otherwise the
  // engine gets the file, followed by ">" and the window type when one is given, the
  // command and the data. Answers the engine's help window handle; null means the help
  // could not be shown.
  HWND ShowHelp(unsigned command, unsigned long data, const char* windowType);

 private:
  bool m_engineLoaded;
  THtmlHelpProc m_entry;
  std::string m_file;
  TWindow* m_owner;
};

// The help file and window type every dialog with a Help button uses.
inline constexpr char kVeskHelpFile[] = "help/Lexidor.chm";
inline constexpr char kVeskHelpWindow[] = "Lexidor_Popup";

// What a dialog's Help button does: makes the dialog's VeskHelp on first use (kept in
// help for the dialog's life), shows the topic of contextId, and when that fails tells
// the user with message 20403 / caption 20404. A missing engine is told with its own
// message (20401) instead.
QUENOR_EXPORT void ShowDialogHelp(TWindow& dialog, std::unique_ptr<VeskHelp>& help,
                                  unsigned long contextId);
