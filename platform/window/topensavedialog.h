// SPDX-License-Identifier: Apache-2.0
// The common file dialogs: what the caller asks for and what the user chose.
#pragma once

#include <string>
#include <utility>

#include "platform/export.h"
#include "platform/winapi/winapi.h"

class TWindow;

// Flags of TOpenSaveDialog::TData (the values of the platform's common dialogs).
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;

class VESK_PLATFORM_EXPORT TOpenSaveDialog {
 public:
  struct TData {
    DWORD Flags = 0;
    // Pairs of description and patterns separated by bars: "Trace files|*.trc|All|*.*".
    std::string Filter;
    // Added to a chosen name that has no extension (without the dot).
    std::string DefExt;
    // In: the proposed name; out: the chosen path.
    std::string FileName;
    std::string InitialDir;
    // 1-based index of the filter pair chosen.
    int FilterIndex = 1;
  };

  enum class TKind { Open, Save };

  TOpenSaveDialog(TWindow* parent, TData& data, TKind kind, std::string title = std::string());
  virtual ~TOpenSaveDialog();

  // Asks through the application's presenter; answers IDOK with data.FileName set
  // to the chosen path, or IDCANCEL with data untouched.
  int Execute();

  TKind GetKind() const { return m_kind; }
  const std::string& GetTitle() const { return m_title; }

 private:
  TWindow* m_parent;
  TData& m_data;
  TKind m_kind;
  std::string m_title;
};

class VESK_PLATFORM_EXPORT TFileOpenDialog final : public TOpenSaveDialog {
 public:
  TFileOpenDialog(TWindow* parent, TData& data, std::string title = std::string())
      : TOpenSaveDialog(parent, data, TKind::Open, std::move(title)) {}
};

class VESK_PLATFORM_EXPORT TFileSaveDialog final : public TOpenSaveDialog {
 public:
  TFileSaveDialog(TWindow* parent, TData& data, std::string title = std::string())
      : TOpenSaveDialog(parent, data, TKind::Save, std::move(title)) {}
};
