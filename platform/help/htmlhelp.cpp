// SPDX-License-Identifier: Apache-2.0
// The help engine over chmlib and the application's presenter.
#include "platform/help/htmlhelp.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/help/chmfile.h"
#include "platform/window/tapplication.h"
#include "platform/window/twindow.h"

namespace {

// The presenter comes from the application of the caller's window; a handle with no window falls
// back to the current application.
TPresenter* PresenterFor(HWND caller) {
  TWindow* w = TWindow::FromHandle(caller);
  return (w ? w->GetApplication() : TApplication::Current())->GetPresenter();
}

HWND Fail(const std::string& why) {
  std::fprintf(stderr, "help: %s\n", why.c_str());
  return nullptr;
}

}  // namespace

HWND HtmlHelpA(HWND caller, const char* file, UINT command, DWORD_PTR data) {
  TPresenter* presenter = PresenterFor(caller);
  // Handled before any presenter or file check, so it returns null even when no presenter exists.
  if (command == HH_CLOSE_ALL) {
    if (presenter) presenter->CloseAllHelp();
    return nullptr;
  }
  if (command != HH_HELP_CONTEXT && command != HH_DISPLAY_TOPIC) return nullptr;
  if (!presenter || !presenter->CanShowHelp()) return Fail("no presenter can show help");
  if (!file || !*file) return Fail("no help file named");

  THelpPage page;
  std::string target = file;
  // The window type is split off first, then the topic. "docs\app.chm::/intro.htm>main" gives
  // window type "main", topic "/intro.htm" and file "docs/app.chm".
  if (const std::size_t gt = target.find('>'); gt != std::string::npos) {
    page.WindowType = target.substr(gt + 1);
    target.resize(gt);
  }
  std::string topic;
  if (const std::size_t sep = target.find("::"); sep != std::string::npos) {
    topic = target.substr(sep + 2);
    target.resize(sep);
  }
  for (char& c : target) {
    if (c == '\\') c = '/';
  }
  page.File = target;

  std::string error;
  auto chm = TChmFile::Open(target, error);
  if (!chm) return Fail(error);
  std::optional<std::string> path;
  if (command == HH_HELP_CONTEXT) {
    // The context id is data cut to 32 bits.
    path = chm->TopicForContext(static_cast<std::uint32_t>(data));
    if (!path) return Fail("no topic for context id " + std::to_string(data) + " in " + target);
  } else {
    // A named topic only gets a leading slash. Unlike context and default topics, it is not
    // retried under shorter paths, so a missing one fails at ReadObject below.
    path = topic.empty() ? chm->DefaultTopic()
                         : std::optional<std::string>(topic.front() == '/' ? topic : "/" + topic);
    if (!path) return Fail("no default topic in " + target);
  }
  const auto html = chm->ReadObject(*path);
  if (!html) return Fail("topic " + *path + " not in " + target);
  page.Path = *path;
  page.Html = *html;
  page.Title = HtmlTitle(*html);
  // The handle returned is whatever the presenter answers.
  return presenter->ShowHelp(caller, page);
}

THtmlHelpProc LoadHtmlHelpEngine() {
  TPresenter* presenter = TApplication::Current()->GetPresenter();
  // Checks only the current application; HtmlHelpA checks the caller's presenter again on each
  // call.
  return (presenter && presenter->CanShowHelp()) ? &HtmlHelpA : nullptr;
}
