// SPDX-License-Identifier: Apache-2.0
// A test's own HTTP server on 127.0.0.1 (tests/support/httpserver.py), stopped when the test ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace vesktest {

// Serves root (see httpserver.py for its special paths). The constructor throws
// when the server does not announce its port within ten seconds.
class LocalHttpServer {
 public:
  explicit LocalHttpServer(const std::string& root) {
    // The script sits beside this header in the source tree; the build names that
    // tree (__FILE__ may be relative when a compiler cache rewrites paths).
    const std::string script = std::string(VESK_SOURCE_DIR) + "/tests/support/httpserver.py";
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const char* argv[] = {"python3", script.c_str(), root.c_str(), nullptr};
    const int spawned = ::posix_spawnp(&m_pid, "python3", &actions, nullptr,
                                       const_cast<char* const*>(argv), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    m_input = input[1];
    const std::string line = ReadLine(output[0]);
    ::close(output[0]);
    if (spawned != 0 || line.empty()) {
      Stop();
      throw std::runtime_error("the test HTTP server did not start: " + script);
    }
    m_port = std::stoi(line);
  }
  ~LocalHttpServer() { Stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int Port() const { return m_port; }
  // "http://127.0.0.1:<port>/<path>"
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
  }

 private:
  static std::string ReadLine(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char c;
      if (::read(fd, &c, 1) != 1) break;
      if (c == '\n') return line;
      line.push_back(c);
    }
    return {};
  }

  // Closing its stdin asks the server to end; it is killed if it has not within five seconds.
  void Stop() {
    if (m_input >= 0) ::close(m_input);
    m_input = -1;
    if (m_pid <= 0) return;
    for (int i = 0; i < 50; ++i) {
      if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }

  pid_t m_pid = 0;
  int m_input = -1;
  int m_port = 0;
};

}  // namespace vesktest
