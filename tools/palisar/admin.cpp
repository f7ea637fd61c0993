// palisar admin: the certificate administration dialog on the screen, as an emulator opens it.
#include <cstdio>
#include <exception>
#include <memory>

#include "palisar/dialogs/roraredavuz.h"
#include "palisar/line/veskusesecurity.h"
#include "platform/winapi/codepage.h"
#include "platform/window/qt/qtpresenter.h"
#include "platform/window/tapplication.h"
#include "tools/palisar/commands.h"

int RunAdmin(const AdminOptions& options) {
  try {
    // The widget application comes before the window layer's application, which then uses it.
    QtGuiApplication gui(options.offscreen);
    TApplication application("palisar", std::make_unique<QtPresenter>());
    VeskUseSecurity security(true, true);
    RoraRedaVuzinDlg dialog(nullptr, &security, options.usDates ? VeskDate::USEnglish : VeskDate::Brazilian);
    const int result = dialog.Execute();
    if (result < 0) {
      std::fprintf(stderr, "palisar admin: the administration dialog could not be built\n");
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    // The libraries' exceptions carry catalogue texts.
    std::fprintf(stderr, "palisar admin: %s\n", Cp1252ToUtf8(e.what()).c_str());
  }
  return 1;
}
