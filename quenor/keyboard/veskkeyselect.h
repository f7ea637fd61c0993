// SPDX-License-Identifier: Apache-2.0
// The list pickers of the keyboard mapper: a character, an emulator command or a keyboard type.
#pragma once

#include <memory>

#include "quenor/export.h"
#include "quenor/ui/veskdialog.h"

class TListBox;
class VeskHelp;

class QUENOR_EXPORT VeskKeySelect final : public VeskDialog {
 public:
  static constexpr int kTemplate = 21951;
  static constexpr int kListId = 21953;
  // Modes: what the list offers.
  static constexpr unsigned kCharacters = 2;
  static constexpr unsigned kCommands = 4;
  static constexpr unsigned kKeyboardTypes = 992;
  // ExecuteSel's answer for a mode it does not know.
  static constexpr int kUnknownMode = 700;

  // parent owns the dialog's boxes; preselected is a keyboard type id (mode 992 only).
  VeskKeySelect(TWindow* parent, const unsigned mode, const int preselected);
  ~VeskKeySelect() override;

  const char* GetClassNameA() const override { return "VeskKeySelect"; }

  // 700 for an unknown mode (no dialog shown); otherwise runs the dialog modally and
  // answers the chosen value (character code, command id or type id), or 2 when it
  // was closed otherwise than by OK.
  int ExecuteSel();

  void SetupWindow() override;
  void CmOk() override;
  void EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  // A double click on the list (notification 2) acts as OK.
  void NotifyList(unsigned notifyCode);
  void CmHelp();

 private:
  TListBox* List() const;
  void FillFromCatalogue(int firstId);

  unsigned m_mode;
  int m_preselected;
  int m_result = 0;
  std::unique_ptr<VeskHelp> m_help;
};
