// SPDX-License-Identifier: Apache-2.0
// The keyboard mapper: selecting a key, showing its assignments and changing them.
#include "quenor/keyboard/veskkeydialog.h"

#include <cstdio>
#include <cstring>

#include "platform/window/tcontrol.h"
#include "quenor/keyboard/keyboardmsg_p.h"
#include "quenor/keyboard/keyfile_p.h"
#include "quenor/keyboard/veskkeygettxt.h"
#include "quenor/keyboard/veskkeyselect.h"
#include "quenor/resources/keyboards_p.h"
#include "quenor/ui/veskhelp.h"

namespace {

// A key's name has catalogue id 20000 + its code, and the key buttons use the same ids. Button
// 20027, for example, selects code 27.
constexpr int kKeyNameBase = 20000;
constexpr int kFirstKeyButton = 20001;
constexpr int kLastKeyButton = 20254;
// Names in this range get the "(Num Pad)" suffix in the title.
constexpr int kFirstNumPadName = 20096;
constexpr int kLastNumPadName = 20111;
// Base of the state ids 21991-21995, which map to states 0-4 by subtraction. It is also the
// catalogue id of the text shown for normal key operation.
constexpr int kFirstState = 21991;
constexpr int kNothingDefined = 20255;
constexpr int kDisabledKey = 21996;
constexpr int kKeyTypeError = 21003;
constexpr int kUnexpected = 21004;
constexpr int kResetQuestion = 21005;
constexpr int kDefaultsMissing = 21006;
constexpr int kCannotModify = 21007;
// Names of keys and commands are shown this long at most (with terminator: 28).
constexpr int kShortText = 28;

}  // namespace

// The description is copied, with null turned into an empty string, so the caption does not depend
// on the caller's buffer. The key table is only borrowed.
VeskKeyDialog::VeskKeyDialog(TWindow* parent, const char* description, std::vector<Key>* keys, int templateId,
                             int defaultsId)
    : VeskDialog(parent, templateId),
      m_keys(keys),
      m_description(description ? description : ""),
      m_defaultsId(defaultsId) {
  // The script must already exist. OFN_NOCHANGEDIR keeps the process's current directory, which is
  // where the key file is looked for.
  m_scriptData.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  m_scriptData.Filter = "Script Files (*.scp)|*.scp|All Files (*.*)|*.*";
  m_scriptData.DefExt = "SCP";
}

VeskKeyDialog::~VeskKeyDialog() = default;

void VeskKeyDialog::SetupWindow() {
  VeskDialog::SetupWindow();
  SetCaption(m_description.c_str());
  // Key 27 is shown first, and the commands radio is checked so that it agrees with
  // m_selectionKind from the start.
  m_selectedKey = 27;
  LoadKeyText(kKeyNameBase + m_selectedKey);
  if (auto* commands = dynamic_cast<TRadioButton*>(GetControl(kCommandsRadio))) commands->Check();
  m_selectionKind = kKeyCommand;
}

int VeskKeyDialog::KDLoadString(const int id, char* buffer, const int size) {
  return quenor::detail::KeyboardString(this, id, buffer, size);
}

int VeskKeyDialog::KDError(const int id, bool question) { return quenor::detail::KeyboardError(this, id, question); }

void VeskKeyDialog::ShowText(int controlId, const char* text) {
  if (auto* label = dynamic_cast<TStatic*>(GetControl(controlId))) label->SetText(text);
}

// Example: size 28 and a 40-character text give room 27 < 40, so head = 12. The result is the
// first 12 characters, "...", and the last 12, which is 27 characters plus the terminator. A size
// of 16 or less just cuts at the end.
void VeskKeyDialog::FormatKeyText(char* destination, const char* text, const int size) {
  if (!destination || size <= 0) return;
  const std::size_t length = text ? ::strlen(text) : 0;
  const std::size_t room = static_cast<std::size_t>(size - 1);
  // Too small to hold both ends around the dots: cut at the end instead.
  if (length <= room || size <= 16) {
    const std::size_t copied = length < room ? length : room;
    if (copied) ::memcpy(destination, text, copied);
    destination[copied] = '\0';
    return;
  }
  const std::size_t head = static_cast<std::size_t>(size - 16);
  ::memcpy(destination, text, head);
  ::memcpy(destination + head, "...", 3);
  ::memcpy(destination + head + 3, text + length - 12, 12);
  // head + 3 + 12 equals size - 1, so the shortened text fills the buffer exactly.
  destination[head + 15] = '\0';
}

void VeskKeyDialog::LoadKeyText(const int id) {
  // Stays empty when the catalogue has no text for id, and the title then reads just " Key".
  char name[kShortText] = "";
  KDLoadString(id, name, sizeof name);
  char title[kShortText + 32];
  const bool numPad = id >= kFirstNumPadName && id <= kLastNumPadName;
  ::snprintf(title, sizeof title, numPad ? "%s Key (Num Pad)" : "%s Key", name);
  ShowText(kKeyTitleId, title);

  const int code = id - kKeyNameBase;
  // An id outside the table still gets its title, but the five state statics keep what they showed
  // before.
  if (code < 0 || code >= static_cast<int>(m_keys->size())) return;
  const Key& key = (*m_keys)[static_cast<std::size_t>(code)];
  for (int state = 0; state < kKeyStates; ++state) {
    const VeskKeyEntry& entry = key.Entry(state);
    char shown[kShortText] = "";
    std::string text;
    switch (entry.type) {
      case kKeyNormal:
        KDLoadString(kFirstState, shown, sizeof shown);
        text = shown;
        break;
      case kKeyChar:
        // A character entry is shown as the single character of its value's low byte.
        text.assign(1, static_cast<char>(entry.value & 0xFF));
        break;
      case kKeyCommand:
        KDLoadString(entry.value, shown, sizeof shown);
        text = shown;
        break;
      case kKeyText:
        // Typed text is shown whole, while script file names are shortened below to fit
        // kShortText.
        text = entry.text.value_or("");
        break;
      case kKeyScript:
        FormatKeyText(shown, entry.text ? entry.text->c_str() : "", kShortText);
        text = shown;
        break;
      case kKeyNothing:
        KDLoadString(kNothingDefined, shown, sizeof shown);
        text = shown;
        break;
      case kKeyDisabled:
        KDLoadString(kDisabledKey, shown, sizeof shown);
        text = shown;
        break;
      default:
        // An unknown type shows an error text in its static instead of stopping the display of the
        // other states.
        KDLoadString(kKeyTypeError, shown, sizeof shown);
        text = shown;
        break;
    }
    ShowText(kStateStatics[state], text.c_str());
  }
}

VeskKeyEntry* VeskKeyDialog::StateEntry(int stateId) {
  // Only ids 21991-21995 map to a state. m_selectedKey comes from the key buttons, 20001-20254, so
  // it holds codes 1-254, or 27 before any button is pressed.
  const int state = stateId - kFirstState;
  if (state < 0 || state >= kKeyStates) return nullptr;
  return &(*m_keys)[static_cast<std::size_t>(m_selectedKey)].Entry(state);
}

bool VeskKeyDialog::ModifyKey(const int stateId) {
  const VeskKeyEntry* entry = StateEntry(stateId);
  // Normal-operation and disabled entries are locked, and so is an invalid state id, which yields
  // no entry.
  return entry && entry->type != kKeyNormal && entry->type != kKeyDisabled;
}

void VeskKeyDialog::SetSubKey(const int stateId, const unsigned char type, const unsigned short value) {
  VeskKeyEntry* entry = StateEntry(stateId);
  if (!entry) {
    KDError(kUnexpected);
    return;
  }
  *entry = VeskKeyEntry{type, value, {}};
}

void VeskKeyDialog::SetSubKeyChar(const int stateId, const unsigned char type, const char* text) {
  VeskKeyEntry* entry = StateEntry(stateId);
  if (!entry) {
    KDError(kUnexpected);
    return;
  }
  // The text is copied here, so the caller's buffer may go away once this returns.
  std::string copy = text ? text : "";
  // The stored length field has 16 bits; the key file keeps no more than that.
  if (copy.size() > 0xFFFF) copy.resize(0xFFFF);
  *entry = VeskKeyEntry{type, static_cast<unsigned short>(copy.size()), std::move(copy)};
}

void VeskKeyDialog::ChangeKey(const int stateId) {
  switch (m_selectionKind) {
    case kKeyChar:
    case kKeyCommand: {
      // The selection mode is the entry type (2 or 4), and the answer becomes the entry's value: a
      // character code or a command id.
      const int answer = VeskKeySelect(this, static_cast<unsigned>(m_selectionKind), 0).ExecuteSel();
      if (answer != IDCANCEL && answer != VeskKeySelect::kUnknownMode)
        SetSubKey(stateId, static_cast<unsigned char>(m_selectionKind), static_cast<unsigned short>(answer));
      break;
    }
    case kKeyText: {
      VeskKeyGetTxt question(this);
      // The answer lives in the question dialog, which is still alive here.
      if (const char* text = question.ExecuteGet()) SetSubKeyChar(stateId, kKeyText, text);
      break;
    }
    case kKeyScript: {
      // The filter is reset to the first entry, script files, before each pick.
      m_scriptData.FilterIndex = 1;
      TFileOpenDialog open(this, m_scriptData, "Get Script FileName");
      if (open.Execute() == IDOK && !m_scriptData.FileName.empty())
        SetSubKeyChar(stateId, kKeyScript, m_scriptData.FileName.c_str());
      break;
    }
  }
  // The display is refreshed on every path, including when the user cancelled and nothing changed.
  LoadKeyText(kKeyNameBase + m_selectedKey);
}

int VeskKeyDialog::ResetKeyboard() {
  // A null description leaves the caption alone. Only the table in memory is overwritten, and the
  // caller refreshes the display.
  if (!quenor::detail::ApplyKeyDefaults(quenor::detail::KeyboardDefaults(m_defaultsId), *m_keys, nullptr)) {
    KDError(kDefaultsMissing);
    return 0;
  }
  return 1;
}

void VeskKeyDialog::CmHelp() {
  unsigned long topic = 0;
  // The Brazilian default sets get topic 1020 and the US sets topic 1070; any other set opens
  // topic 0.
  if (m_defaultsId == 21801 || m_defaultsId == 21802) topic = 1020;
  if (m_defaultsId == 21803 || m_defaultsId == 21804) topic = 1070;
  ShowDialogHelp(*this, m_help, topic);
}

void VeskKeyDialog::EvCommand(UINT id, HWND, UINT notifyCode) {
  const int command = static_cast<int>(id);
  // Key buttons are handled first: they change the selected key and refresh all five states.
  if (command >= kFirstKeyButton && command <= kLastKeyButton) {
    m_selectedKey = command - kKeyNameBase;
    LoadKeyText(command);
    return;
  }
  // Gives 0 for an id that is not a kind radio, which the group case below reports as unexpected.
  auto kindOf = [](int radio) {
    switch (radio) {
      case kCharactersRadio: return static_cast<int>(kKeyChar);
      case kCommandsRadio: return static_cast<int>(kKeyCommand);
      case kTextRadio: return static_cast<int>(kKeyText);
      case kScriptRadio: return static_cast<int>(kKeyScript);
      default: return 0;
    }
  };
  switch (command) {
    case IDOK:
      CmOk();
      return;
    case IDCANCEL:
      CmCancel();
      return;
    case IDHELP:
      CmHelp();
      return;
    case kResetId:
      if (KDError(kResetQuestion, true) == IDOK) {
        ResetKeyboard();
        LoadKeyText(kKeyNameBase + m_selectedKey);
      }
      return;
    case kCharactersRadio:
    case kCommandsRadio:
    case kTextRadio:
    case kScriptRadio:
      m_selectionKind = kindOf(command);
      return;
    case kSelectionGroup:
      // The group's notification carries the pressed radio's id in notifyCode.
      if (const int kind = kindOf(static_cast<int>(notifyCode)))
        m_selectionKind = kind;
      else
        KDError(kUnexpected);
      return;
    default:
      break;
  }
  // State radio i stands for state id kFirstState + i. A locked entry is reported with 21007
  // instead of being changed.
  for (int state = 0; state < kKeyStates; ++state) {
    if (command != kStateRadios[state]) continue;
    if (ModifyKey(kFirstState + state))
      ChangeKey(kFirstState + state);
    else
      KDError(kCannotModify);
    return;
  }
  // Any id not handled above is shown with its notify code in a message box.
  char text[64];
  ::snprintf(text, sizeof text, "Selection Pressed: ID = %i NOTIFY = %i", command, static_cast<int>(notifyCode));
  MessageBox(text, "Keyboard Mapper", MB_OK | MB_ICONEXCLAMATION);
}
