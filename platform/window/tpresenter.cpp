// Shared rules of all presenters: which boxes are questions and what their safe answer is.
#include "platform/window/tpresenter.h"

TPresenter::~TPresenter() = default;

bool IsQuestion(UINT type) { return (type & MB_TYPEMASK) != MB_OK; }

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
    default:
      return "OK";
  }
}
