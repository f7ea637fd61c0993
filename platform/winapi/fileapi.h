// SPDX-License-Identifier: Apache-2.0
// The platform's file constants, the per-thread last error and its message text.
#pragma once

#include <string>

#include "platform/export.h"
#include "platform/winapi/winapi.h"

constexpr int MAX_PATH = 260;

using HANDLE = void*;
// All bits set: the value of a handle that refers to nothing.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

// Access rights.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
// Sharing: POSIX opens never exclude each other, so these are accepted for their
// callers' sake and change nothing.
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
// Attribute bits.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// The last error code of the calling thread. On this platform the codes are errno
// values: the file operations store errno here when they fail.
VESK_PLATFORM_EXPORT DWORD GetLastError();
VESK_PLATFORM_EXPORT void SetLastError(DWORD code);

// The system's message text for an error code (the strerror text), never empty.
VESK_PLATFORM_EXPORT std::string FormatSystemMessage(DWORD code);
