// SPDX-License-Identifier: Apache-2.0
// The help engine: shows topics of compiled help files in named help windows.
#pragma once

#include "platform/export.h"
#include "platform/winapi/winapi.h"

// Commands of the engine.
constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
constexpr UINT HH_HELP_CONTEXT = 0x000F;
constexpr UINT HH_CLOSE_ALL = 0x0012;

// The engine's entry point.
using THtmlHelpProc = HWND (*)(HWND caller, const char* file, UINT command, DWORD_PTR data);

// The engine. file is "name.chm", optionally followed by "::/topic.htm" and by
// ">window type". HH_HELP_CONTEXT shows the topic mapped to the context id data;
// HH_DISPLAY_TOPIC shows the topic named in file, else the file's default topic;
// HH_CLOSE_ALL (file and data unused) closes every help window. Answers the help
// window's handle, or null when the file, the topic or a presenter that shows help is
// missing, or for other commands (reasons go to standard error).
VESK_PLATFORM_EXPORT HWND HtmlHelpA(HWND caller, const char* file, UINT command, DWORD_PTR data);

// Loads the engine: its entry point when the current application's presenter can show
// help, else null (there is no engine without something to show its windows).
VESK_PLATFORM_EXPORT THtmlHelpProc LoadHtmlHelpEngine();
