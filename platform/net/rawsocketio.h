// SPDX-License-Identifier: Apache-2.0
// Raw transfers on a connected socket handle, for a layer that frames its own data (TLS).
#pragma once

#include <cstddef>

#include "platform/export.h"

// One send of up to size bytes; never raises SIGPIPE (a reset peer gives EPIPE).
// Answers the bytes sent, or -1 with errno set. Blocking or not follows the handle.
VESK_PLATFORM_EXPORT long RawSocketSend(int handle, const char* data, std::size_t size);
// One receive of up to size bytes: the bytes read, 0 at the peer's orderly close,
// or -1 with errno set.
VESK_PLATFORM_EXPORT long RawSocketReceive(int handle, char* data, std::size_t size);
// Whether errno value error means "try again later" rather than a failure.
VESK_PLATFORM_EXPORT bool RawSocketRetryable(int error);
