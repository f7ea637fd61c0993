// SPDX-License-Identifier: Apache-2.0
// openssl s_server as a child process with a collected output and bounded waits.
#include "tests/support/tlspeer.h"

#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// The child gets the test process's own environment.
extern char** environ;

namespace vesktest {
namespace {

using Clock = std::chrono::steady_clock;
// The one bound on each wait here: for listening, for output and for the process to exit.
constexpr std::chrono::seconds kPeerWaitLimit{10};

// The key is written unencrypted, so s_server reads it without a passphrase; any failure aborts.
void WriteKey(const std::string& path, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file || ::PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) != 1) std::abort();
  std::fclose(file);
}

}  // namespace

TlsPeer::TlsPeer(X509* leaf, EVP_PKEY* key, const std::vector<X509*>& chain, std::vector<std::string> options) {
  WritePemCerts(Path("cert.pem"), {leaf});
  WriteKey(Path("key.pem"), key);
  std::vector<std::string> arguments = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", Path("cert.pem"),
                                        "-key", Path("key.pem")};
  if (!chain.empty()) {
    WritePemCerts(Path("chain.pem"), chain);
    arguments.push_back("-cert_chain");
    arguments.push_back(Path("chain.pem"));
  }
  arguments.insert(arguments.end(), options.begin(), options.end());
  // Start's result is not kept: a failure leaves m_port at 0, which Running() reports.
  Start(arguments);
}

TlsPeer::~TlsPeer() { Stop(); }

bool TlsPeer::Start(const std::vector<std::string>& arguments) {
  // stdin is a socket pair, so that writing to an s_server that has gone never
  // raises SIGPIPE (MSG_NOSIGNAL); output is a pipe.
  int in[2];
  int out[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return false;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, in[1], 0);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<char*> argv;
  // argv borrows the strings in arguments, which outlive the spawn call.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(in[1]);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(in[0]);
    ::close(out[0]);
    return false;
  }
  m_pid = pid;
  m_stdin = in[0];
  m_output = out[0];
  // The reader thread starts before the wait below, which relies on it to fill m_text.
  m_reader = std::thread([this] { Collect(); });

  // "ACCEPT 127.0.0.1:PORT" (or "ACCEPT [::1]:PORT") once it listens.
  std::unique_lock lock(m_mutex);
  const std::string mark = "ACCEPT ";
  auto listening = [&] {
    const std::size_t at = m_text.find(mark);
    return at != std::string::npos && m_text.find('\n', at) != std::string::npos;
  };
  // Wakes on new text or on closed output, so an s_server that dies before listening ends the wait
  // early.
  m_changed.wait_for(lock, kPeerWaitLimit, [&] { return listening() || m_outputClosed; });
  if (!listening()) return false;
  const std::size_t at = m_text.find(mark);
  // The port is the text after the last colon before the end of that line, so "ACCEPT [::1]:4433"
  // gives 4433 despite the colons in the address.
  const std::size_t colon = m_text.rfind(':', m_text.find('\n', at));
  if (colon == std::string::npos || colon < at) return false;
  m_port = std::atoi(m_text.c_str() + colon + 1);
  // atoi returns 0 for non-numeric text, which counts as failure.
  return m_port != 0;
}

void TlsPeer::Collect() {
  char buffer[4096];
  for (;;) {
    pollfd p{m_output, POLLIN, 0};
    // The process ends before its output does; Stop() bounds the whole.
    if (::poll(&p, 1, 100) < 0) break;
    if (p.revents == 0) continue;
    const ssize_t n = ::read(m_output, buffer, sizeof buffer);
    if (n <= 0) break;
    // Discarded output is still read, so the pipe keeps draining and s_server does not block on a
    // full pipe.
    if (m_discard) continue;
    std::lock_guard lock(m_mutex);
    m_text.append(buffer, static_cast<std::size_t>(n));
    m_changed.notify_all();
  }
  std::lock_guard lock(m_mutex);
  // Set under the lock, with the waiters woken, so Start stops waiting once the output has ended.
  m_outputClosed = true;
  m_changed.notify_all();
}

bool TlsPeer::Send(const std::string& text) {
  if (m_stdin < 0) return false;
  // MSG_NOSIGNAL turns a vanished reader into an error return instead of SIGPIPE; a partial send
  // also counts as failure.
  return ::send(m_stdin, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

bool TlsPeer::WaitForOutput(const std::string& text) {
  std::unique_lock lock(m_mutex);
  // Searches all output collected so far, not only the text that arrived after the call.
  return m_changed.wait_for(lock, kPeerWaitLimit, [&] { return m_text.find(text) != std::string::npos; });
}

std::string TlsPeer::Output() {
  std::lock_guard lock(m_mutex);
  return m_text;
}

bool TlsPeer::WaitForExit() {
  if (m_pid < 0) return true;
  const auto end = Clock::now() + kPeerWaitLimit;
  while (Clock::now() < end) {
    int status = 0;
    // Polls every 10 ms; reaping sets m_pid to -1, so Stop does not signal that pid again.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return true;
    }
    ::usleep(10000);
  }
  return false;
}

void TlsPeer::Stop() {
  // Closing stdin first lets s_server see the end of its input.
  if (m_stdin >= 0) {
    ::close(m_stdin);
    m_stdin = -1;
  }
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    // SIGKILL is sent only after the bounded wait for SIGTERM fails; the blocking waitpid that
    // follows reaps the process.
    if (!WaitForExit()) {
      ::kill(m_pid, SIGKILL);
      int status = 0;
      ::waitpid(m_pid, &status, 0);
      m_pid = -1;
    }
  }
  // Joined only after the process is gone, because its exit closes the pipe's write end and ends
  // Collect's read loop.
  if (m_reader.joinable()) m_reader.join();
  if (m_output >= 0) {
    ::close(m_output);
    m_output = -1;
  }
}

int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Both a socket failure and a refused connect return -1, and any descriptor that was opened is
  // closed.
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace vesktest
