// SPDX-License-Identifier: Apache-2.0
// palisar admin: the certificate administration dialog on the screen, as an emulator opens it.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "palisar/dialogs/roraredavuz.h"
#include "palisar/line/veskusesecurity.h"
#include "platform/winapi/codepage.h"
#include "platform/window/consolepresenter.h"
#include "platform/window/qt/qtpresenter.h"
#include "platform/window/tapplication.h"
#include "tools/palisar/cli.h"
#include "tools/palisar/commands.h"

namespace {

constexpr int kNoDisplay = 22902;

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether the widget toolkit has somewhere to draw. Without this check it stops the
// process (an abort and a core file) when it finds no platform to open.
bool HasDisplay(const AdminOptions& options) {
  return options.offscreen || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

}  // namespace

int RunAdmin(const AdminOptions& options) {
  if (!HasDisplay(options)) {
    // The catalogue is read through an application; a console one needs no display.
    TApplication application("palisar", std::make_unique<ConsolePresenter>());
    return cli::Fail("admin: " + cli::CatalogueText(kNoDisplay));
  }
  std::unique_ptr<QtGuiApplication> gui;
  try {
    // The widget application comes before the window layer's application, which then uses it.
    gui = std::make_unique<QtGuiApplication>(options.offscreen);
  } catch (const std::exception& e) {
    return cli::Fail(std::string("admin: ") + e.what() + "; run 'palisar admin --offscreen' to draw nowhere");
  }
  try {
    TApplication application("palisar", std::make_unique<QtPresenter>());
    VeskUseSecurity security(true, true);
    RoraRedaVuzinDlg dialog(nullptr, &security, options.usDates ? VeskDate::USEnglish : VeskDate::Brazilian);
    const int result = dialog.Execute();
    if (result < 0) return cli::Fail("admin: the administration dialog could not be built");
    return cli::kExitOk;
  } catch (const std::exception& e) {
    // The libraries' exceptions carry catalogue texts.
    return cli::Fail(std::string("admin: ") + Cp1252ToUtf8(e.what()));
  }
}
