// SPDX-License-Identifier: Apache-2.0
// The one table from errno and resolver errors to Windows-sockets numbers and texts.
#include "platform/net/wsaerrors.h"

#include <cerrno>
#include <netdb.h>

namespace {

// One errno value and the sockets number it becomes. WsaFromErrno takes the first row whose errno
// matches, and several rows may share one number: EBADF and ENOTSOCK both give WSAENOTSOCK.
struct ErrnoRow {
  int error;
  int wsa;
};

// Several errno values share a number where the sockets layer knows only one.
constexpr ErrnoRow kErrnoRows[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {ENOTSOCK, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEWOULDBLOCK},  // a non-blocking connect under way
    {EALREADY, WSAEALREADY},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAESHUTDOWN},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

struct TextRow {
  int wsa;
  const char* text;
};

// WsaReasonText searches these rows in order. The row for 0 gives a text for success, so a result
// of 0 from WsaFromErrno or WsaFromResolver also gets a text.
constexpr TextRow kTextRows[] = {
    {0, "No error"},
    {WSAEINTR, "Interrupted function call"},
    {WSAEBADF, "Bad file handle"},
    {WSAEACCES, "Permission denied"},
    {WSAEFAULT, "Bad address"},
    {WSAEINVAL, "Invalid argument"},
    {WSAEMFILE, "Too many open sockets"},
    {WSAEWOULDBLOCK, "Operation would block"},
    {WSAEINPROGRESS, "A blocking operation is in progress"},
    {WSAEALREADY, "Operation already in progress"},
    {WSAENOTSOCK, "Not a socket"},
    {WSAEDESTADDRREQ, "Destination address required"},
    {WSAEMSGSIZE, "Message too long"},
    {WSAEPROTOTYPE, "Protocol wrong type for socket"},
    {WSAENOPROTOOPT, "Bad protocol option"},
    {WSAEPROTONOSUPPORT, "Protocol not supported"},
    {WSAESOCKTNOSUPPORT, "Socket type not supported"},
    {WSAEOPNOTSUPP, "Operation not supported"},
    {WSAEPFNOSUPPORT, "Protocol family not supported"},
    {WSAEAFNOSUPPORT, "Address family not supported by protocol family"},
    {WSAEADDRINUSE, "Address already in use"},
    {WSAEADDRNOTAVAIL, "Cannot assign requested address"},
    {WSAENETDOWN, "Network is down"},
    {WSAENETUNREACH, "Network is unreachable"},
    {WSAENETRESET, "Network dropped connection on reset"},
    {WSAECONNABORTED, "Software caused connection abort"},
    {WSAECONNRESET, "Connection reset by peer"},
    {WSAENOBUFS, "No buffer space available"},
    {WSAEISCONN, "Socket is already connected"},
    {WSAENOTCONN, "Socket is not connected"},
    {WSAESHUTDOWN, "Cannot send after socket shutdown"},
    {WSAETOOMANYREFS, "Too many references"},
    {WSAETIMEDOUT, "Connection timed out"},
    {WSAECONNREFUSED, "Connection refused"},
    {WSAELOOP, "Cannot translate name"},
    {WSAENAMETOOLONG, "Name too long"},
    {WSAEHOSTDOWN, "Host is down"},
    {WSAEHOSTUNREACH, "No route to host"},
    {WSASYSNOTREADY, "Network subsystem is unavailable"},
    {WSAVERNOTSUPPORTED, "Sockets version out of range"},
    {WSANOTINITIALISED, "Sockets layer not started"},
    {WSAEDISCON, "Graceful shutdown in progress"},
    {WSAHOST_NOT_FOUND, "Host not found"},
    {WSATRY_AGAIN, "Nonauthoritative host not found"},
    {WSANO_RECOVERY, "This is a nonrecoverable error"},
    {WSANO_DATA, "Valid name, no data record of requested type"},
};

}  // namespace

// Scans kErrnoRows from the top. Any errno the table lacks, for example EIO, becomes WSAENETDOWN,
// so a caller always gets a sockets number.
int WsaFromErrno(int error) {
  // Keeps success as 0 instead of letting it fall through to the WSAENETDOWN default.
  if (error == 0) return 0;
  for (const ErrnoRow& row : kErrnoRows) {
    if (row.error == error) return row.wsa;
  }
  return WSAENETDOWN;
}

// Turns a getaddrinfo EAI_ code into a sockets resolver number. savedErrno is only read for
// EAI_SYSTEM, so it must hold errno as it was right after the failing resolver call.
int WsaFromResolver(int eaiError, int savedErrno) {
  switch (eaiError) {
    case 0:
      return 0;
    case EAI_NONAME:
      return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
      return WSATRY_AGAIN;
    // Both cases mean the name may exist but has no usable address record, and both become
    // WSANO_DATA.
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
      return WSANO_DATA;
    case EAI_MEMORY:
      return WSAENOBUFS;
    case EAI_FAMILY:
      return WSAEAFNOSUPPORT;
    case EAI_SOCKTYPE:
      return WSAESOCKTNOSUPPORT;
    case EAI_SYSTEM:
      // For EAI_SYSTEM the cause is in errno. A saved ECONNREFUSED gives WSAECONNREFUSED, while a
      // saved 0 carries no cause and gives WSANO_RECOVERY.
      return savedErrno != 0 ? WsaFromErrno(savedErrno) : WSANO_RECOVERY;
    default:  // EAI_FAIL, EAI_BADFLAGS, EAI_SERVICE, EAI_OVERFLOW
      return WSANO_RECOVERY;
  }
}

// Linear scan of kTextRows. The answer is a string literal with static storage, so callers may
// keep the pointer and must not free it. An unknown number, including a negative one, gets the
// generic text rather than null.
const char* WsaReasonText(int wsaError) {
  for (const TextRow& row : kTextRows) {
    if (row.wsa == wsaError) return row.text;
  }
  return "Unknown network error";
}
