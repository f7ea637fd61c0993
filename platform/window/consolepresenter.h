// SPDX-License-Identifier: Apache-2.0
// A presenter on a terminal: boxes are printed, questions are asked on the input stream.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>

#include "platform/window/tpresenter.h"

namespace detail {
class InterruptWatch;
class TransferLine;
}

// Texts are printed as UTF-8. When the presenter is interactive it reads the answer
// to a question (or a file name) as one line; at the end of input, or when it is not
// interactive, it gives the safe answer and says so.
//
// A modal dialog is printed whole (texts, read-only fields, numbered rows of its
// lists and trees, page by page), then its editable fields are asked, each by the
// label before it (passwords without echo on a terminal), then its push buttons are
// offered by their captions and mnemonic letters; a button that opens another
// dialog shows that one and comes back. When not interactive the dialog is printed
// and cancelled with a note. A transfer window (TTransferWindow) is shown as a
// progress line instead, and runs until it ends; Ctrl-C or "c" cancels it. A
// modeless transfer window is followed by its progress line as it changes and is
// closed once its transfer ended without closing it; while one is shown, Ctrl-C
// cancels it (closes it as its close box does) from the host's event loop. Its
// keys are not read: the terminal's input stays the host's.
class VESK_PLATFORM_EXPORT ConsolePresenter final : public TPresenter {
 public:
  // Interactive when standard input is a terminal; prints on standard error, wrapped
  // to its width.
  ConsolePresenter();
  // Texts are wrapped to width columns; progress lines are printed one a second.
  ConsolePresenter(std::istream& in, std::ostream& out, bool interactive, int width = 80);
  ~ConsolePresenter() override;

  int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                 UINT type) override;
  int FileDialog(HWND parent, TOpenSaveDialog::TData& data, TOpenSaveDialog::TKind kind,
                 const std::string& title) override;
  int RunModal(TDialog& dialog) override;
  void DialogDestroyed(TDialog& dialog) override;
  void WindowChanged(TWindow& window, TWindowChange change) override;

 private:
  bool ReadLine(std::string& line, bool hidden);

  std::istream& m_in;
  std::ostream& m_out;
  bool m_interactive;
  int m_width;
  bool m_outIsTerminal = false;
  // The progress lines of the modeless transfer windows shown now.
  std::map<TDialog*, std::unique_ptr<detail::TransferLine>> m_transfers;
  // Takes Ctrl-C while there are any.
  std::unique_ptr<detail::InterruptWatch> m_interrupt;
};
