// SPDX-License-Identifier: Apache-2.0
// Shared rules of all presenters: which boxes are questions and what their safe answer is.
#include "platform/window/tpresenter.h"

#include <cstdio>

#include "platform/winapi/codepage.h"
#include "platform/window/tdialog.h"

TPresenter::~TPresenter() = default;

// Only the button bits under MB_TYPEMASK count, so an OK box with an icon or default-button flag
// is still no question.
bool IsQuestion(UINT type) { return (type & MB_TYPEMASK) != MB_OK; }

// Any button set not named below, including unknown values, falls to IDCANCEL.
int SafeAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:  // OK/Cancel, Yes/No/Cancel, Retry/Cancel
      return IDCANCEL;
  }
}

std::string ButtonNames(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return "OK/Cancel";
    case MB_ABORTRETRYIGNORE:
      return "Abort/Retry/Ignore";
    case MB_YESNOCANCEL:
      return "Yes/No/Cancel";
    case MB_YESNO:
      return "Yes/No";
    case MB_RETRYCANCEL:
      return "Retry/Cancel";
    // MB_OK and any unknown button set both read as OK alone.
    default:
      return "OK";
  }
}

// A fixed size, independent of any real screen, so code that centres or fits windows gets the same
// numbers on every run.
TSize TPresenter::GetScreenSize() { return {1024, 768}; }

TTextMetrics TPresenter::GetFontMetrics(const TFont& font) { return FixedTextMetrics(&font); }

std::unique_ptr<TDCBackend> TPresenter::CreateDCBackend(TWindow&) {
  return detail::MakeRecordingBackend();
}

void TPresenter::DialogCreated(TDialog&) {}

void TPresenter::DialogDestroyed(TDialog&) {}

int TPresenter::RunModal(TDialog& dialog) {
  // The caption is converted from Windows-1252 to UTF-8 for standard error, and the template id is
  // printed alongside it.
  std::fprintf(stderr, "no presenter can show the dialog \"%s\" (template %u): cancelled\n",
               Cp1252ToUtf8(dialog.GetCaption()).c_str(), dialog.GetTemplateId());
  return IDCANCEL;
}

void TPresenter::EndModal(TDialog&, int) {}

void TPresenter::WindowChanged(TWindow&, TWindowChange) {}

void TPresenter::WindowDestroyed(TWindow&) {}

bool TPresenter::CanShowHelp() const { return false; }

HWND TPresenter::ShowHelp(HWND, const THelpPage&) { return nullptr; }

void TPresenter::CloseAllHelp() {}
