// SPDX-License-Identifier: Apache-2.0
// The keyboard mapper's question for a text to type.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "quenor/export.h"
#include "quenor/ui/veskdialog.h"

class VeskHelp;

class QUENOR_EXPORT VeskKeyGetTxt final : public VeskDialog {
 public:
  static constexpr int kTemplate = 21952;
  static constexpr int kEditId = 21954;

  explicit VeskKeyGetTxt(TWindow* parent);
  ~VeskKeyGetTxt() override;

  const char* GetClassNameA() const override { return "VeskKeyGetTxt"; }

  // Runs the dialog modally. After OK, the entered text, owned by this dialog and valid
  // while it lives; otherwise null.
  const char* ExecuteGet();

  // An empty entry keeps the dialog open.
  void CmOk() override;
  void CmCancel() override;
  void EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  void CmHelp();

 private:
  std::optional<std::string> m_text;
  std::unique_ptr<VeskHelp> m_help;
};
