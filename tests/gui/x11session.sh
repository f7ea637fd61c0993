#!/bin/bash
# SPDX-License-Identifier: Apache-2.0
# Runs the GUI tests that need a real X server (GuiX11.*) on a private Xvfb display, driven
# by xdotool. Skips (exit 77) with the reason when either is missing or Xvfb cannot start.
# Usage: x11session.sh GUI_TESTS [SCREENSHOT_DIR]
set -u
gui_tests=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
tmp=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
# -displayfd picks a free display and writes its number once the server accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$tmp/display" ]; then
  echo "SKIP: Xvfb could not start: $(tail -n 3 "$tmp/xvfb.log")"
  exit 77
fi
export DISPLAY=":$(head -n 1 "$tmp/display")" QT_QPA_PLATFORM=xcb
[ $# -ge 2 ] && export VESK_X11_SHOTS=$2
"$gui_tests" --gtest_filter='GuiX11.*' 2>&1
status=$?
exit $status
