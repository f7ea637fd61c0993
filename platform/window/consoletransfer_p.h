// A transfer window on a terminal: a progress line until it ends, cancelled by Ctrl-C or "c".
#pragma once

#include <iosfwd>

class TDialog;
class TTransferWindow;

namespace detail {

// Runs the event loop until the transfer window closes, printing its progress on
// out: redrawn in place (on a terminal) or one line a second (otherwise), nothing
// for a hidden window. Ctrl-C, or "c" read from keyFd (a terminal, -1 for none),
// closes the window as the user's cancel; a transfer that ended without closing
// its window has its outcome printed and the window closed.
void RunConsoleTransfer(TDialog& dialog, TTransferWindow& transfer, std::ostream& out, bool redraw, int width,
                        int keyFd);

}  // namespace detail
