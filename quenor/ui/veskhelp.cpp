// SPDX-License-Identifier: Apache-2.0
// Help access through the platform's help engine.
#include "quenor/ui/veskhelp.h"

#include "platform/window/twindow.h"
#include "quenor/base/veskexception.h"
#include "quenor/base/veskmsgs.h"

VeskHelp::VeskHelp(TWindow* owner, const char* helpFile) {
  // Both arguments are checked before any member is set.
  if (!owner || !helpFile) throw VeskException(20402u);
  m_file = helpFile;
  m_owner = owner;
  // The engine's entry point, or null when no engine can be loaded.
  m_entry = LoadHtmlHelpEngine();
  m_engineLoaded = m_entry != nullptr;
  // Thrown as a pointer, as the callers of this class catch it.
  if (!m_entry) throw new VeskException(20401u);
}

VeskHelp::~VeskHelp() = default;

HWND VeskHelp::ShowHelp(unsigned command, unsigned long data, const char* windowType) {
  // Closing everything passes no window and no file.
  if (command == HH_CLOSE_ALL) return m_entry(nullptr, nullptr, HH_CLOSE_ALL, 0);
  std::string target = m_file;
  // Example: "help/Lexidor.chm" with "Lexidor_Popup" gives "help/Lexidor.chm>Lexidor_Popup".
  if (windowType) target += std::string(">") + windowType;
  return m_entry(m_owner->GetHandle(), target.c_str(), command, data);
}

void ShowDialogHelp(TWindow& dialog, std::unique_ptr<VeskHelp>& help, unsigned long contextId) {
  // Once made, the VeskHelp is reused by every later click.
  if (!help) {
    try {
      help = std::make_unique<VeskHelp>(&dialog, kVeskHelpFile);
    } catch (VeskException* e) {
      // The caught pointer is taken into a unique_ptr, so it is deleted when the handler returns.
      const std::unique_ptr<VeskException> owned(e);
      VeskMsgs(&dialog).Message(20401, 20404, false);
      return;
    }
  }
  if (!help->ShowHelp(HH_HELP_CONTEXT, contextId, kVeskHelpWindow)) {
    VeskMsgs(&dialog).Message(20403, 20404, false);
  }
}
