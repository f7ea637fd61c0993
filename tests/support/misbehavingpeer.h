// SPDX-License-Identifier: Apache-2.0
// A misbehaving TLS peer on loopback (tests/support/misbehavingpeer.py): a relay
// that cuts a record or closes without close_notify, a slow one, or a silent host.
//
// The script is started with python3 and listens on a port the system chooses;
// it serves any number of connections and ends by itself after a minute. Every
// wait is bounded; the destructor ends the process by its id (SIGKILL) and reaps it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace vesktest {

class MisbehavingPeer final {
 public:
  // arguments: the script's (mode, upstream port, --family, --delay).
  explicit MisbehavingPeer(const std::vector<std::string>& arguments) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> all = {"python3", std::string(VESK_SOURCE_DIR) + "/tests/support/misbehavingpeer.py"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      m_pid = -1;
      ::close(out[0]);
      return;
    }
    // "PORT n" once it listens, within ten seconds.
    std::string text;
    for (int i = 0; i < 100 && text.find('\n') == std::string::npos; ++i) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[64];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (text.rfind("PORT ", 0) == 0) m_port = std::atoi(text.c_str() + 5);
  }
  ~MisbehavingPeer() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      int status = 0;
      ::waitpid(m_pid, &status, 0);
    }
  }
  MisbehavingPeer(const MisbehavingPeer&) = delete;
  MisbehavingPeer& operator=(const MisbehavingPeer&) = delete;

  bool Running() const { return m_port != 0; }
  std::string PortText() const { return std::to_string(m_port); }

 private:
  pid_t m_pid = -1;
  int m_port = 0;
};

}  // namespace vesktest
