// SPDX-License-Identifier: Apache-2.0
// The list picker: its three lists, the choice and its help topics.
#include "quenor/keyboard/veskkeyselect.h"

#include <string>

#include "platform/window/tcontrol.h"
#include "quenor/keyboard/keyboardmsg_p.h"
#include "quenor/ui/veskhelp.h"

namespace {

// Catalogue id of the first command text. FillFromCatalogue reads upward from here and stores each
// id as item data, so command mode answers a catalogue id, not a list index.
constexpr int kFirstCommand = 20301;
// First keyboard type text. SetupWindow turns m_preselected into a list index by subtracting it,
// e.g. 21703 selects index 2, which holds only while items keep the order they were added in.
constexpr int kFirstType = 21701;
// Catalogue texts for the list are read this long at most (with terminator: 50).
constexpr int kItemSize = 50;

}  // namespace

VeskKeySelect::VeskKeySelect(TWindow* parent, const unsigned mode, const int preselected)
    : VeskDialog(parent, kTemplate), m_mode(mode), m_preselected(preselected) {}

VeskKeySelect::~VeskKeySelect() = default;

int VeskKeySelect::ExecuteSel() {
  // Checked before Execute, so an unknown mode shows no dialog at all.
  if (m_mode != kCharacters && m_mode != kCommands && m_mode != kKeyboardTypes) return kUnknownMode;
  if (Execute() != IDOK) return IDCANCEL;
  return m_result;
}

TListBox* VeskKeySelect::List() const { return dynamic_cast<TListBox*>(GetControl(kListId)); }

void VeskKeySelect::FillFromCatalogue(int firstId) {
  TListBox* list = List();
  // One item per consecutive id, up to the first id without a text.
  for (int id = firstId;; ++id) {
    char text[kItemSize] = "";
    // A zero answer means the id has no text, which ends the list; the buffer starts empty on each
    // pass.
    if (quenor::detail::KeyboardString(this, id, text, sizeof text) == 0) break;
    const int index = list->AddString(text);
    list->SetItemData(index, id);
  }
}

void VeskKeySelect::SetupWindow() {
  VeskDialog::SetupWindow();
  TListBox* list = List();
  if (!list) return;
  switch (m_mode) {
    case kCharacters:
      // Codes 33-127 and 160-254 give 190 items in all. Each text is two spaces then the
      // character, which CmOk reads back from position 2.
      for (int code = 33; code <= 254; ++code) {
        if (code > 127 && code < 160) continue;
        const char item[] = {' ', ' ', static_cast<char>(code), '\0'};
        list->SetItemData(list->AddString(item), code);
      }
      break;
    case kCommands:
      FillFromCatalogue(kFirstCommand);
      break;
    case kKeyboardTypes:
      FillFromCatalogue(kFirstType);
      list->SetSelIndex(m_preselected - kFirstType);
      break;
  }
}

void VeskKeySelect::CmOk() {
  TListBox* list = List();
  const int index = list ? list->GetSelIndex() : -1;
  // Nothing selected reads as an empty text: the dialog stays open.
  const std::string item = index >= 0 ? list->GetString(index) : std::string();
  // Fewer than two characters, including no selection at all, leaves the dialog open with m_result
  // unchanged.
  if (item.size() < 2) return;
  // The unsigned char cast keeps codes 160-254 positive where plain char is signed.
  m_result = m_mode == kCharacters ? static_cast<unsigned char>(item.size() > 2 ? item[2] : 0)
                                   : static_cast<int>(list->GetItemData(index));
  VeskDialog::CmOk();
}

void VeskKeySelect::NotifyList(unsigned notifyCode) {
  if (notifyCode == LBN_DBLCLK) CmOk();
}

void VeskKeySelect::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  // List notifications go to NotifyList and Help (id 9) to CmHelp; every other command reaches the
  // base class.
  if (id == kListId) return NotifyList(notifyCode);
  if (id == IDHELP) return CmHelp();
  VeskDialog::EvCommand(id, hWndCtl, notifyCode);
}

void VeskKeySelect::CmHelp() {
  const unsigned long topic = m_mode == kCharacters ? 1040 : m_mode == kCommands ? 1050 : 1030;
  ShowDialogHelp(*this, m_help, topic);
}
