// A presenter on a terminal: boxes are printed, questions are asked on the input stream.
#pragma once

#include <iosfwd>

#include "platform/window/tpresenter.h"

// Texts are printed as UTF-8. When the presenter is interactive it reads the answer
// to a question (or a file name) as one line; at the end of input, or when it is not
// interactive, it gives the safe answer and says so.
//
// Modal dialogs made of labels, edits, check boxes and buttons (the input and password
// dialogs, for instance) are asked as a form: each edit by the label before it, each
// check box as yes or no, then OK or Cancel; password edits are read without echo from
// a terminal. Other dialogs, and every dialog when not interactive, are cancelled with a
// note.
class VESK_PLATFORM_EXPORT ConsolePresenter final : public TPresenter {
 public:
  // Interactive when standard input is a terminal; prints on standard error.
  ConsolePresenter();
  ConsolePresenter(std::istream& in, std::ostream& out, bool interactive);

  int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                 UINT type) override;
  int FileDialog(HWND parent, TOpenSaveDialog::TData& data, TOpenSaveDialog::TKind kind,
                 const std::string& title) override;
  int RunModal(TDialog& dialog) override;

 private:
  bool ReadLine(std::string& line, bool hidden);

  std::istream& m_in;
  std::ostream& m_out;
  bool m_interactive;
};
