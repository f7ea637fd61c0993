// SPDX-License-Identifier: Apache-2.0
// The keyboard map: what each key does in each modifier state, kept in a key file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quenor/base/veskobject.h"
#include "quenor/export.h"

class TWindow;
class VeskKeyDialog;

// What one key does in one modifier state.
struct QUENOR_EXPORT VeskKeyEntry {
  // 0 nothing, 1 normal key operation, 2 character, 4 command, 8 text, 16 script,
  // 128 disabled; anything else is an invalid entry.
  unsigned char type = 0;
  // The character (low byte), the command id, or the text's length for 8 and 16.
  unsigned short value = 0;
  // The text to type (8) or the script file (16); none for every other type.
  std::optional<std::string> text;

  bool operator==(const VeskKeyEntry& other) const = default;
};

// Entry types.
enum VeskKeyType : unsigned char {
  kKeyNothing = 0,
  kKeyNormal = 1,
  kKeyChar = 2,
  kKeyCommand = 4,
  kKeyText = 8,
  kKeyScript = 16,
  kKeyDisabled = 128,
};

// Modifier states, in the order entries are stored.
enum VeskKeyState : int { kStateNormal = 0, kStateShift, kStateControl, kStateAlt, kStateAltGr, kKeyStates };

// One key's five entries. Copies own their texts.
class QUENOR_EXPORT Key final : public VeskObject {
 public:
  Key() = default;

  const char* GetClassNameA() const override { return "VeskKey"; }

  // Same type, value and text in all five states.
  bool operator==(const Key& other) const;

  VeskKeyEntry& Entry(int state) { return m_entries[state]; }
  const VeskKeyEntry& Entry(int state) const { return m_entries[state]; }

 private:
  VeskKeyEntry m_entries[kKeyStates];
};

// The key map of one keyboard type. The key file lies in the process's current
// directory; it is created from the built-in defaults when missing (after asking).
// The mapper dialog is a child of the parent window and owned by the keyboard: destroy
// the keyboard before its parent.
class QUENOR_EXPORT VeskKeyboard final : public VeskObject {
 public:
  // Keyboard type ids, the ids of the default sets and the mapper templates.
  static constexpr int kBrazilianPC = 21701;
  static constexpr int kBrazilianIrma = 21702;
  static constexpr int kUSPC = 21703;
  static constexpr int kUSIrma = 21704;

  // parent (not owned, may be null) owns the message boxes and dialogs. With
  // interactive set, the user first picks the keyboard type (type preselected); a
  // cancelled pick gives id 2, which is no type. A known type loads (or creates) its
  // key file; when that fails the keyboard is not available and every key answers 0.
  // Interactive and available: the mapper dialog is made, not shown.
  VeskKeyboard(TWindow* parent, const int type, bool interactive);
  ~VeskKeyboard() override;

  VeskKeyboard(const VeskKeyboard&) = delete;
  VeskKeyboard& operator=(const VeskKeyboard&) = delete;

  const char* GetClassNameA() const override { return "VeskKeyboard"; }

  // What the key does with these modifiers: the first set flag in the order Shift,
  // Control, Alt, AltGr picks the state (none: normal). 0 for codes above 254.
  int GetCommand(unsigned key, bool shift, bool control, bool alt, bool altGr);
  // The same entry's text (text to type or script file), owned by the keyboard and
  // valid until the entry changes; null when it has none or for codes above 254.
  char* GetKeyText(unsigned key, bool shift, bool control, bool alt, bool altGr);
  // 0 for types 0, 1 and 128; 20000 + the low byte for 2; the value for 4; 8 and 16
  // for text and script; 702 for an invalid type.
  static int DecodeKey(int type, unsigned short value);

  int GetKeyboardId() const { return m_keyboardId; }
  // True while a key file name is held (fixed at construction).
  bool IsKeyboardAvail() const { return m_fileName.has_value(); }
  // The key file exists and is not empty.
  bool KeyboardFileExist() const;

  // Loads the key file, or creates it from the defaults when it is missing and the
  // user agrees. A file that cannot be opened or is damaged is reported (21002) and
  // leaves the table as it was; false then.
  bool LoadKeybFile();
  // Writes the key file whole: a new file replaces the old one only once completely
  // written, so a failed save (reported with 21002) keeps the earlier file.
  void SaveKeyboard();
  // Runs the mapper modally when available; OK saves the key file and answers the
  // keyboard id, anything else 0 (changes made stay in memory).
  int RemapKeyboard();

  // Catalogue text of id into buffer (size with terminator); its length, 0 when none.
  int KBLoadString(const int id, char* buffer, const int size);
  // Message box "Keyboard Setup error" with the text of id; OK/Cancel when asking.
  // Answers the button.
  int KBError(const int id, bool question = false);

  // The key table (256 keys by code), edited in place by the mapper.
  std::vector<Key>& GetKeys() { return m_keys; }
  const std::vector<Key>& GetKeys() const { return m_keys; }
  const std::string& GetDescription() const { return m_description; }
  // The key file name; null when not available.
  const char* GetFileName() const { return m_fileName ? m_fileName->c_str() : nullptr; }
  int GetDialogId() const { return m_dialogId; }
  int GetDefaultsId() const { return m_defaultsId; }
  // The mapper dialog; null unless built interactively with the file available.
  VeskKeyDialog* GetKeyDialog() const { return m_dialog.get(); }

 private:
  const VeskKeyEntry* Lookup(unsigned key, bool shift, bool control, bool alt, bool altGr) const;

  std::vector<Key> m_keys;
  int m_dialogId = 0;
  int m_defaultsId = 0;
  std::unique_ptr<VeskKeyDialog> m_dialog;
  std::optional<std::string> m_fileName;
  std::string m_description;
  TWindow* m_parent;
  int m_keyboardId;
};
