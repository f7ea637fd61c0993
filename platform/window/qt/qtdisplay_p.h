// SPDX-License-Identifier: Apache-2.0
// Whether the X display that Qt's xcb platform would open answers, asked before Qt is
// started: Qt ends the whole process (abort, core file) when its platform cannot open.
#pragma once

#include <string>

namespace detail {

// True when Qt will draw through X (no other platform chosen, DISPLAY set, no Wayland
// display) and the X server of DISPLAY does not accept a connection; *why then says
// which display and what the system answered. Displays of the forms ":N", "unix:N" and
// "HOST:N" (TCP port 6000 + N) are tried; any other form is left to Qt.
bool XDisplayUnreachable(std::string* why);

}  // namespace detail
