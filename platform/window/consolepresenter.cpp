// SPDX-License-Identifier: Apache-2.0
// Message boxes and file questions on a terminal.
#include "platform/window/consolepresenter.h"

#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "platform/winapi/codepage.h"
#include "platform/window/consoledialog_p.h"
#include "platform/window/consoletext_p.h"
#include "platform/window/consoletransfer_p.h"
#include "platform/window/tdialog.h"
#include "platform/window/ttransferwindow.h"

namespace {

// One button of a box: key is the lower-case letter typed to pick it, name its caption, and id the
// value MessageBox returns for it.
struct Choice {
  char key;
  const char* name;
  int id;
};

// The buttons of each box type with the letter that picks them.
std::vector<Choice> ChoicesFor(UINT type) {
  // Only the button bits of type choose the set; any type not listed here, plain MB_OK included,
  // gets a single OK button.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{'o', "OK", IDOK}, {'c', "Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{'a', "Abort", IDABORT}, {'r', "Retry", IDRETRY}, {'i', "Ignore", IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{'y', "Yes", IDYES}, {'n', "No", IDNO}, {'c', "Cancel", IDCANCEL}};
    case MB_YESNO:
      return {{'y', "Yes", IDYES}, {'n', "No", IDNO}};
    case MB_RETRYCANCEL:
      return {{'r', "Retry", IDRETRY}, {'c', "Cancel", IDCANCEL}};
    default:
      return {{'o', "OK", IDOK}};
  }
}

const char* IconWord(UINT type) {
  // Only the icon bits are looked at; the word heads the printed box, as in "[Warning] caption".
  switch (type & MB_ICONMASK) {
    case MB_ICONSTOP:
      return "Error";
    case MB_ICONQUESTION:
      return "Question";
    case MB_ICONEXCLAMATION:
      return "Warning";
    case MB_ICONINFORMATION:
      return "Information";
    default:
      return "Message";
  }
}

}  // namespace

// Delegates with standard input and standard error, then checks separately whether standard error
// is a terminal, which decides whether transfer progress lines are redrawn in place.
ConsolePresenter::ConsolePresenter()
    : ConsolePresenter(std::cin, std::cerr, ::isatty(0) != 0, detail::TerminalWidth(2)) {
  m_outIsTerminal = ::isatty(2) != 0;
}

ConsolePresenter::ConsolePresenter(std::istream& in, std::ostream& out, bool interactive, int width)
    : m_in(in), m_out(out), m_interactive(interactive), m_width(width) {}

ConsolePresenter::~ConsolePresenter() = default;

int ConsolePresenter::MessageBox(HWND, const std::string& text, const std::string& caption,
                                 UINT type) {
  // Caption and text arrive in Windows-1252 and are converted to UTF-8 before printing; the text
  // is wrapped to m_width columns.
  m_out << "[" << IconWord(type) << "] " << Cp1252ToUtf8(caption) << "\n";
  for (const std::string& line : detail::WrapText(Cp1252ToUtf8(text), m_width)) m_out << line << "\n";
  // A box that IsQuestion says asks nothing returns IDOK at once without reading any input.
  if (!IsQuestion(type)) {
    m_out.flush();
    return IDOK;
  }
  const std::vector<Choice> choices = ChoicesFor(type);
  // Asks until a line starts with one of the choices' letters; blank lines and unknown letters ask
  // again, while end of input or a non-interactive presenter falls through to the safe answer.
  while (m_interactive) {
    // Prints each letter in parentheses followed by the caption without its first letter, so a
    // Yes/No box prompts "(y)es (n)o ? ".
    for (const Choice& c : choices) m_out << "(" << c.key << ")" << (c.name + 1) << " ";
    m_out << "? " << std::flush;
    std::string line;
    if (!std::getline(m_in, line)) break;
    const std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) continue;
    // Only the first non-blank character counts, compared case-blind: "  Yes please" picks 'y'.
    const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(line[at])));
    for (const Choice& c : choices) {
      if (c.key == key) return c.id;
    }
  }
  // The fallback answer is named on the output only when it is one of the offered buttons.
  const int answer = SafeAnswer(type);
  for (const Choice& c : choices) {
    if (c.id == answer) m_out << "(no answer: " << c.name << ")\n";
  }
  m_out.flush();
  return answer;
}

int ConsolePresenter::FileDialog(HWND, TOpenSaveDialog::TData& data, TOpenSaveDialog::TKind kind,
                                 const std::string& title) {
  // With no title, the kind chooses the heading: "Save as" for Save, "Open" for anything else.
  m_out << Cp1252ToUtf8(title.empty() ? std::string(kind == TOpenSaveDialog::TKind::Save
                                                        ? "Save as"
                                                        : "Open")
                                      : title);
  if (!data.Filter.empty()) m_out << " [" << Cp1252ToUtf8(data.Filter) << "]";
  // A non-interactive presenter prints the heading and cancels without reading.
  if (!m_interactive) {
    m_out << "\n(no answer: Cancel)\n" << std::flush;
    return IDCANCEL;
  }
  // The current file name is offered in brackets as the default.
  m_out << "\nFile name" << (data.FileName.empty() ? "" : " [" + Cp1252ToUtf8(data.FileName) + "]")
        << ": " << std::flush;
  std::string line;
  if (!std::getline(m_in, line)) return IDCANCEL;
  // An empty reply keeps the default; if that is empty too, the dialog is cancelled, just as at
  // end of input.
  if (line.empty()) line = Cp1252ToUtf8(data.FileName);
  if (line.empty()) return IDCANCEL;
  // The reply is converted back to the code page the caller uses.
  data.FileName = Utf8ToCp1252(line);
  return IDOK;
}

bool ConsolePresenter::ReadLine(std::string& line, bool hidden) {
  // Echo is turned off only for the process's own terminal.
  const bool terminal = hidden && &m_in == &std::cin && ::isatty(0);
  struct ::termios saved {};
  // Echo is switched off only if the current settings could be read.
  if (terminal && ::tcgetattr(0, &saved) == 0) {
    struct ::termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(0, TCSANOW, &quiet);
  }
  const bool ok = static_cast<bool>(std::getline(m_in, line));
  if (terminal) {
    ::tcsetattr(0, TCSANOW, &saved);
    // The user's Enter was not echoed, so a newline is printed to end the prompt's row.
    m_out << "\n";
  }
  return ok;
}

int ConsolePresenter::RunModal(TDialog& dialog) {
  // Transfer windows get a progress line instead of the field-by-field dialog.
  if (auto* transfer = dynamic_cast<TTransferWindow*>(&dialog)) {
    // Keys are read only from the process's own terminal.
    const int keys = m_interactive && &m_in == &std::cin ? 0 : -1;
    detail::RunConsoleTransfer(dialog, *transfer, m_out, m_outIsTerminal, m_width, keys);
    return dialog.GetReturnValue();
  }
  // The view reads each answer through ReadLine, so hidden fields such as passwords are read
  // without echo.
  detail::ConsoleDialog view(dialog, m_out, m_width,
                             [this](std::string& line, bool hidden) { return ReadLine(line, hidden); });
  if (m_interactive) {
    view.Ask();
  } else {
    // With no user, the dialog is printed, noted as cancelled and asked to close the way its close
    // box would.
    view.Print();
    m_out << "(no answer: Cancel)\n" << std::flush;
    dialog.Close();
  }
  // A dialog that refuses its close box still must not hang the caller.
  if (!dialog.IsModalEnded()) dialog.Destroy(IDCANCEL);
  return dialog.GetReturnValue();
}

void ConsolePresenter::WindowChanged(TWindow& window, TWindowChange) {
  // A modeless transfer window tells of its progress by changing its controls.
  auto* dialog = dynamic_cast<TDialog*>(&window);
  // A change reported by a control is traced to its parent dialog.
  if (!dialog) dialog = dynamic_cast<TDialog*>(window.GetParentO());
  auto* transfer = dynamic_cast<TTransferWindow*>(dialog);
  // Only created, visible, modeless transfer windows are followed; a modal one is drawn by
  // RunConsoleTransfer instead.
  if (!transfer || !dialog->IsCreated() || dialog->IsModal() || !dialog->IsWindowVisible()) return;
  // One progress line per dialog, made on its first change and kept until DialogDestroyed removes
  // it.
  std::unique_ptr<detail::TransferLine>& line = m_transfers[dialog];
  if (!line) line = std::make_unique<detail::TransferLine>(m_out, m_outIsTerminal, m_width);
  if (!m_interrupt) {
    // Closed by posted messages: a window closing now would end the watch inside its own call.
    m_interrupt = std::make_unique<detail::InterruptWatch>([this] {
      for (const auto& [shown, progress] : m_transfers) {
        if (!progress->Finished()) shown->PostMessage(WM_CLOSE);
      }
    });
  }
  // Once its final drawing is done, a window's later changes are ignored.
  if (line->Finished()) return;
  const TTransferStatus status = transfer->GetTransferStatus();
  // The line throttles itself; only the ending status forces a drawing.
  line->Draw(status, status.Ended);
  // Nobody can press its close box here; it closes once the window's handler is done.
  if (status.Ended) dialog->PostMessage(WM_CLOSE);
}

void ConsolePresenter::DialogDestroyed(TDialog& dialog) {
  // Windows that were never followed are ignored; a followed one gets a final drawing of its last
  // status before its line is dropped.
  const auto it = m_transfers.find(&dialog);
  if (it == m_transfers.end()) return;
  if (auto* transfer = dynamic_cast<TTransferWindow*>(&dialog)) it->second->Draw(transfer->GetTransferStatus(), true);
  m_transfers.erase(it);
  // Dropping the watch with the last line stops its timer and ends its guard, so Ctrl-C is handled
  // as before once no other guard lives.
  if (m_transfers.empty()) m_interrupt.reset();
}
