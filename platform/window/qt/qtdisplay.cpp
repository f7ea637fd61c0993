// SPDX-License-Identifier: Apache-2.0
// The X display check made before Qt's platform is started.
#include "platform/window/qt/qtdisplay_p.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace detail {
namespace {

// An unset variable and an empty one both come back as "", so the checks below treat them alike.
std::string Env(const char* name) {
  const char* value = ::getenv(name);
  return value ? value : "";
}

// A connect on a fresh socket, closed again; errno is kept for the caller.
bool Connects(int family, const sockaddr* address, socklen_t length) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, address, length) == 0;
  // Saved before close, which may overwrite errno; the caller reports the connect failure through
  // strerror(errno).
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

// The server's local socket, in the abstract namespace first as X clients try it.
bool LocalDisplayAnswers(const std::string& number) {
  const std::string path = "/tmp/.X11-unix/X" + number;
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-filled, so an offset of 1 leaves sun_path[0] as the NUL byte that marks
    // an abstract name.
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // The length counts only the name's bytes and no terminator; an abstract name is exactly those
    // bytes.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    if (Connects(AF_UNIX, reinterpret_cast<sockaddr*>(&address), length)) return true;
  }
  return false;
}

bool TcpDisplayAnswers(const std::string& host, const std::string& number) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Display number "1" gives port 6001; number already holds only digits here.
  const std::string port = std::to_string(6000 + std::atoi(number.c_str()));
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
    // getaddrinfo does not report through errno, so errno is set here to give the message a
    // reason.
    errno = EHOSTUNREACH;
    return false;
  }
  bool ok = false;
  // Each resolved address is tried in turn until one connects.
  for (addrinfo* a = found; a && !ok; a = a->ai_next) ok = Connects(a->ai_family, a->ai_addr, a->ai_addrlen);
  const int saved = errno;
  ::freeaddrinfo(found);
  errno = saved;
  return ok;
}

}  // namespace

bool XDisplayUnreachable(std::string* why) {
  const std::string platform = Env("QT_QPA_PLATFORM");
  const std::string display = Env("DISPLAY");
  if ((!platform.empty() && platform.rfind("xcb", 0) != 0) || display.empty() || !Env("WAYLAND_DISPLAY").empty()) {
    return false;
  }
  // The last colon splits host from number: "localhost:10.0" gives host "localhost" and number
  // "10" once the screen ".0" is cut.
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  std::string number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
  if (host.find('/') != std::string::npos) return false;
  const bool answers = host.empty() || host == "unix" ? LocalDisplayAnswers(number) : TcpDisplayAnswers(host, number);
  if (answers) return false;
  // errno still holds the reason from the last failed attempt.
  if (why) *why = "the X display \"" + display + "\" does not answer (" + std::strerror(errno) + ")";
  return true;
}

}  // namespace detail
