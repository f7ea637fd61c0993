// SPDX-License-Identifier: Apache-2.0
// Opens the certificate administration, as an emulator's menu does, with the Qt presenter.
//
// Usage: vesk-example-certadmin [--us] [--png FILE]
//   --us   dates as month/day/year
//   --png  draw offscreen, save the dialog as a PNG image once it is up, and close it
// The certificate database lies below the application directory (VESK_APP_DIR).
// Exit 0 once the dialog has closed; 1 when it could not be shown.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "palisar/dialogs/roraredavuz.h"
#include "palisar/line/veskusesecurity.h"
#include "platform/winapi/codepage.h"
#include "platform/window/qt/qtpresenter.h"
#include "platform/window/tapplication.h"

int main(int argc, char** argv) {
  bool usDates = false;
  std::string png;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--us") == 0) {
      usDates = true;
    } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      png = argv[++i];
    } else {
      std::fprintf(stderr, "usage: vesk-example-certadmin [--us] [--png FILE]\n");
      return 2;
    }
  }
  try {
    // The widget application comes first; the window layer's application then uses it.
    QtGuiApplication gui(!png.empty());
    auto* presenter = new QtPresenter;
    TApplication application("certadmin", std::unique_ptr<TPresenter>(presenter));
    VeskUseSecurity security(true, true);
    bool saved = true;
    if (!png.empty()) {
      presenter->SetModalHook([&](TDialog& dialog) {
        saved = presenter->SaveImage(dialog, png);
        dialog.Destroy(IDCANCEL);
      });
    }
    RoraRedaVuzinDlg dialog(nullptr, &security, usDates ? VeskDate::USEnglish : VeskDate::Brazilian);
    const int result = dialog.Execute();
    if (result < 0 || !saved) {
      std::fprintf(stderr, "certadmin: the administration dialog could not be %s\n", saved ? "built" : "saved");
      return 1;
    }
    if (!png.empty()) std::printf("%s\n", png.c_str());
    std::printf("the administration closed with %d\n", result);
    return 0;
  } catch (const std::exception& e) {
    // The libraries' exceptions carry catalogue texts in Windows-1252.
    std::fprintf(stderr, "certadmin: %s\n", Cp1252ToUtf8(e.what()).c_str());
    return 1;
  }
}
