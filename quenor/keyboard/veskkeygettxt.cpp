// SPDX-License-Identifier: Apache-2.0
// The text question of the keyboard mapper.
#include "quenor/keyboard/veskkeygettxt.h"

#include "platform/window/tcontrol.h"
#include "quenor/ui/veskhelp.h"

namespace {
constexpr unsigned long kHelpTopic = 1060;
}  // namespace

VeskKeyGetTxt::VeskKeyGetTxt(TWindow* parent) : VeskDialog(parent, kTemplate) {}

VeskKeyGetTxt::~VeskKeyGetTxt() = default;

const char* VeskKeyGetTxt::ExecuteGet() {
  m_text.reset();
  // The text is cleared first, so an earlier run's answer is never returned. Cancel, or closing
  // without OK, gives null.
  if (Execute() != IDOK || !m_text) return nullptr;
  return m_text->c_str();
}

void VeskKeyGetTxt::CmOk() {
  auto* edit = dynamic_cast<TEdit*>(GetControl(kEditId));
  const std::string text = edit ? edit->GetCaption() : std::string();
  // Returning without calling the base CmOk keeps the dialog open, so OK never produces an empty
  // text.
  if (text.empty()) return;
  m_text = text;
  VeskDialog::CmOk();
}

void VeskKeyGetTxt::CmCancel() { VeskDialog::CmCancel(); }

void VeskKeyGetTxt::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  // Help is handled here; every other id goes to the base dialog.
  if (id == IDHELP) return CmHelp();
  VeskDialog::EvCommand(id, hWndCtl, notifyCode);
}

void VeskKeyGetTxt::CmHelp() { ShowDialogHelp(*this, m_help, kHelpTopic); }
