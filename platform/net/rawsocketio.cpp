// SPDX-License-Identifier: Apache-2.0
// Raw socket transfers over POSIX send and recv.
#include "platform/net/rawsocketio.h"

#include <cerrno>
#include <sys/socket.h>

long RawSocketSend(int handle, const char* data, std::size_t size) {
  // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
  return static_cast<long>(::send(handle, data, size, MSG_NOSIGNAL));
}

long RawSocketReceive(int handle, char* data, std::size_t size) {
  return static_cast<long>(::recv(handle, data, size, 0));
}

bool RawSocketRetryable(int error) {
  // EINPROGRESS covers a non-blocking connect still under way; EAGAIN and EWOULDBLOCK may be the
  // same value.
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == EINPROGRESS;
}
