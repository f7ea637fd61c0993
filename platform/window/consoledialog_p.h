// SPDX-License-Identifier: Apache-2.0
// One modal dialog shown whole and asked on a terminal.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/window/tnotify.h"

class TControl;
class TDialog;
class TNoteTab;

namespace detail {

// Shows a dialog as text: its caption, then, in template order, every visible
// static text (a picture before it marks it: "(!)" warning, "(x)" error, "(i)"
// information, "(?)" question), frame captions, read-only texts, check marks, and
// the rows of its lists and trees numbered across the dialog (a list followed by a
// read-only field shows each row with the value that field takes for it). A dialog
// with tabs is shown page by page. Then it asks the editable fields, each by the
// label before it, and offers the push buttons by their captions with their
// mnemonic letters, the default one in brackets (Enter); a number picks that row.
// A click that leaves the dialog open (one that opened another dialog, say) shows
// what changed and asks again. The end of input closes the dialog (its close box).
// Texts are Windows-1252 in the model and UTF-8 on the terminal.
class ConsoleDialog final {
 public:
  // Reads one line (without its end) into line; hidden: without echo. False at the
  // end of input.
  using LineReader = std::function<bool(std::string& line, bool hidden)>;

  ConsoleDialog(TDialog& dialog, std::ostream& out, int width, LineReader read);

  // Prints the whole dialog.
  void Print();
  // Prints the dialog and asks until it ends; answers nothing (the dialog's return
  // value tells the result).
  void Ask();

 private:
  struct Button {
    int Id;
    std::string Label;  // UTF-8, the mnemonic letter in parentheses
    std::string Plain;  // UTF-8, lower case, without marks
    char Key;           // lower case
    bool IsDefault;
    int Page;
  };
  struct Field {
    TControl* Control;
    std::string Label;  // Windows-1252
    int Page;
  };
  struct Row {
    TControl* Control;
    int Index;     // list index, or -1 for a tree node
    HTREEITEM Node;
    std::string Text;  // UTF-8
    int Page;
  };

  std::string Render();
  void RenderPage(int page, std::string& out);
  void RenderList(TControl* list, TControl* valueField, int page, std::string& out);
  void RenderTree(TControl* tree, int page, std::string& out);
  void AddButton(TControl* button, int page);
  void Emit(std::string& out, const std::string& cp1252, const std::string& marker = {}, std::size_t indent = 0);
  bool ShowPage(int page);
  bool AskFields();
  bool Pick(int number);
  const Button* FindButton(const std::string& answer) const;

  TDialog& m_dialog;
  std::ostream& m_out;
  int m_width;
  LineReader m_read;
  TNoteTab* m_tabs = nullptr;
  std::vector<Button> m_buttons;
  std::vector<Field> m_fields;
  std::vector<Row> m_rows;
};

}  // namespace detail
