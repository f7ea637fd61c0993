// SPDX-License-Identifier: Apache-2.0
// The keyboard mapper: a button per key, the selected key's five assignments, and how to change them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/topensavedialog.h"
#include "quenor/export.h"
#include "quenor/keyboard/veskkeyboard.h"
#include "quenor/ui/veskdialog.h"

class VeskHelp;

// Edits the key table it is given in place (the table is not owned and must outlive
// the dialog); Cancel keeps changes already made, OK lets the owner save them.
class QUENOR_EXPORT VeskKeyDialog final : public VeskDialog {
 public:
  static constexpr int kBrazilianTemplate = 21901;
  static constexpr int kUSTemplate = 21902;
  static constexpr int kKeyTitleId = 21113;
  static constexpr int kResetId = 997;
  // The state radio buttons, normal to fifth state, and the statics beside them.
  static constexpr int kStateRadios[kKeyStates] = {21107, 21106, 21105, 21104, 21103};
  static constexpr int kStateStatics[kKeyStates] = {21118, 21117, 21116, 21114, 21115};
  // The selection kind radio buttons and their group.
  static constexpr int kCharactersRadio = 21108;
  static constexpr int kCommandsRadio = 21109;
  static constexpr int kTextRadio = 21101;
  static constexpr int kScriptRadio = 21102;
  static constexpr int kSelectionGroup = 21111;

  VeskKeyDialog(TWindow* parent, const char* description, std::vector<Key>* keys, int templateId,
                int defaultsId);
  ~VeskKeyDialog() override;

  const char* GetClassNameA() const override { return "VeskKeyDialog"; }

  void SetupWindow() override;
  void EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  void CmHelp();

  // Shows the key title and the five assignments of the key named by id (20000 + code).
  void LoadKeyText(const int id);
  // Copies text into destination (size with terminator); a longer text keeps its first
  // size - 16 and last 12 characters around "...".
  static void FormatKeyText(char* destination, const char* text, const int size);
  // The selected key's entry in state (21991-21995) may change: not normal operation,
  // not disabled.
  bool ModifyKey(const int stateId);
  // Asks for the new assignment by the selection kind and stores it.
  void ChangeKey(const int stateId);
  void SetSubKey(const int stateId, const unsigned char type, const unsigned short value);
  void SetSubKeyChar(const int stateId, const unsigned char type, const char* text);
  // Every key back to the built-in defaults, in memory only; 0 when they are missing.
  int ResetKeyboard();

  int KDLoadString(const int id, char* buffer, const int size);
  int KDError(const int id, bool question = false);

  int GetSelectedKey() const { return m_selectedKey; }
  int GetSelectionKind() const { return m_selectionKind; }

 private:
  VeskKeyEntry* StateEntry(int stateId);
  void ShowText(int controlId, const char* text);

  std::vector<Key>* m_keys;
  std::string m_description;
  int m_defaultsId;
  int m_selectedKey = 27;
  int m_selectionKind = kKeyCommand;
  TOpenSaveDialog::TData m_scriptData;
  std::unique_ptr<VeskHelp> m_help;
};
