// SPDX-License-Identifier: Apache-2.0
// palisar demo, the main job: a secure line to a loopback host of its own, with a generated authority.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "palisar/line/vesksocket.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/veskx509util.h"
#include "platform/winapi/codepage.h"
#include "platform/window/twindow.h"
#include "quenor/base/veskdiskobject.h"
#include "tools/palisar/commands.h"
#include "tools/palisar/demopki.h"

// Runs a self-contained check of the library's secure line. It makes a fresh temporary application
// directory, generates an authority and stores it as trusted through VeskX509Util, and starts an
// openssl s_server child on loopback that presents a server certificate signed by that authority.
// RunDemo connects a VeskCommLine to it by host name, completes the SSL handshake, sends three
// lines and expects each one back reversed, then disconnects and waits for the child to exit.
// TempFolder and LoopbackHost clean up in their destructors, so an early return still stops the
// child and removes the folder; the host is declared later, so it goes before the folder holding
// its files. environ is passed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Bounds the child's listening line, each receive poll and the shutdown wait, so a stuck step
// fails after about ten seconds.
constexpr int kWaitMilliseconds = 10000;  // every wait of the demo ends by itself
// Used both as the server certificate's CN and DNS name and as the name the line connects to, so
// host-name checking sees a matching name; the child itself listens on 127.0.0.1.
constexpr char kHost[] = "localhost";

// Prints the reason with the demo's prefix and gives exit code 1.
int Fail(const std::string& what) {
  std::fprintf(stderr, "palisar demo: %s\n", what.c_str());
  return 1;
}

// A temporary folder, removed with its content at the end.
class TempFolder final {
 public:
  // mkdtemp replaces the six X characters in place and creates the folder with owner-only
  // permission; on failure the path stays empty, which RunDemo treats as fatal.
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "palisar-demo-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
  }
  // Removal errors are captured in ignored, so the destructor never throws.
  ~TempFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// `openssl s_server -rev` on 127.0.0.1 for one connection: answers every line
// reversed. Stopped and reaped when it goes.
class LoopbackHost final {
 public:
  // The child's standard input is /dev/null, and its standard output and error both go to one pipe
  // that this process reads to find the port. Port 0 lets the system pick a free port, and
  // -naccept 1 makes the server exit after one connection, which the final WaitForExit relies on.
  // Any failure leaves m_pid at -1 and Port() at 0.
  LoopbackHost(const std::string& cert, const std::string& key) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<std::string> arguments = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert,
                                          "-key",    key,        "-rev",    "-naccept",    "1"};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's write end is already closed, so the pipe reaches end of file once the child's
    // copies close; on a failed spawn the read end is closed as well and the object stays
    // unstarted.
    if (spawned != 0) {
      ::close(out[0]);
      return;
    }
    m_pid = pid;
    m_output = out[0];
    // Blocks up to kWaitMilliseconds for the listening line; 0 if it never comes.
    m_port = WaitForPort();
  }
  ~LoopbackHost() {
    // WaitForExit(0) checks once without waiting. A child still running gets SIGTERM and the usual
    // wait, then SIGKILL and a blocking waitpid, so it is always reaped.
    if (m_pid > 0 && !WaitForExit(0)) {
      ::kill(m_pid, SIGTERM);
      if (!WaitForExit(kWaitMilliseconds)) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
      }
    }
    if (m_output >= 0) ::close(m_output);
  }
  LoopbackHost(const LoopbackHost&) = delete;
  LoopbackHost& operator=(const LoopbackHost&) = delete;

  // 0 when it did not start.
  int Port() const { return m_port; }

  // True once it has ended by itself within the given time.
  bool WaitForExit(int milliseconds) {
    // A child already reaped, or never started, counts as ended.
    if (m_pid <= 0) return true;
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    // The body runs at least once, so a wait of 0 checks exactly once; draining each round keeps
    // the child from blocking on a full pipe while it shuts down.
    do {
      Drain();
      if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        // Clearing m_pid after reaping keeps the destructor from signalling a process id that may
        // have been reused.
        m_pid = -1;
        return true;
      }
      ::usleep(10000);
    } while (Clock::now() < end);
    return false;
  }

 private:
  // "ACCEPT 127.0.0.1:PORT" once it listens.
  int WaitForPort() {
    const std::string mark = "ACCEPT 127.0.0.1:";
    const auto end = Clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
    while (Clock::now() < end) {
      const std::size_t at = m_text.find(mark);
      if (at != std::string::npos && m_text.find('\n', at) != std::string::npos) {
        return std::atoi(m_text.c_str() + at + mark.size());
      }
      pollfd p{m_output, POLLIN, 0};
      // Waits up to 100 ms for output and then drains it; end of output, meaning the child is
      // gone, ends the wait with 0.
      if (::poll(&p, 1, 100) > 0 && !Drain()) break;
    }
    return 0;
  }
  // Reads what waits in its output, so that it never blocks on a full pipe; false at its end.
  bool Drain() {
    // read is only called after a zero-timeout poll reports data, so draining never blocks;
    // everything read is kept in m_text, which grows for as long as the child runs.
    char buffer[4096];
    for (;;) {
      pollfd p{m_output, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) return true;
      const ssize_t n = ::read(m_output, buffer, sizeof buffer);
      if (n <= 0) return false;
      m_text.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // -1 means no child to signal or reap and no pipe to close.
  int m_pid = -1;
  int m_output = -1;
  int m_port = 0;
  std::string m_text;
};

// Reads one line's worth from the SSL line: up to and with the line feed.
bool ReceiveLine(VeskCommLine& line, std::string& text) {
  // SSL may already hold decrypted bytes that the socket no longer reports as readable, so the
  // socket is polled only when SSL_pending is 0. The loop is capped at 1000 reads, and a timeout,
  // a receive error or a zero count returns false. Bytes after the line feed stay in text when one
  // read returns more.
  text.clear();
  for (int i = 0; i < 1000 && text.find('\n') == std::string::npos; ++i) {
    SSL* connection = line.GetSSLComm()->GetConnection();
    if (::SSL_pending(connection) == 0) {
      pollfd p{line.GetHandle(), POLLIN, 0};
      if (::poll(&p, 1, kWaitMilliseconds) <= 0) return false;
    }
    char buffer[256];
    int count = sizeof buffer;
    // count goes in as the buffer size and comes back as the number of bytes received.
    if (line.LineRecvData(buffer, count, false) != 0 || count == 0) return false;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text.find('\n') != std::string::npos;
}

}  // namespace

// Returns 0 only when every step passed, 1 on any failure.
int RunDemo() {
  TempFolder folder;
  if (folder.Path().empty()) return Fail("no temporary application directory");
  // Points the library's disk objects at the temporary folder, so the trusted list saved below is
  // written inside it and removed with it.
  VeskDiskObject::SetApplicationDirectory(folder.Path());
  std::printf("application directory: %s\n", folder.Path().c_str());

  VeskUseSecurity security(true, true);
  DemoPki pki;
  if (!MakeDemoPki(kHost, pki)) return 1;

  // The authority joins the trusted list through the library's own store.
  {
    VeskX509Util store(nullptr, &security);
    // The stack holding a duplicate of the root is freed here after the save, whatever its result;
    // pki keeps its own root.
    STACK_OF(X509)* trusted = sk_X509_new_null();
    sk_X509_push(trusted, ::X509_dup(pki.root.get()));
    const unsigned long saved = store.SaveCertificatesStack(VeskX509Util::kTrustedCAs, &trusted);
    sk_X509_pop_free(trusted, ::X509_free);
    if (saved != 0) return Fail("the authority could not be stored (" + std::to_string(saved) + ")");
  }
  std::printf("trusted authority stored: Palisar Demo Authority\n");

  const std::string hostFolder = folder.Path() + "/host";
  std::filesystem::create_directories(hostFolder);
  if (!WriteCertificatePem(hostFolder + "/cert.pem", pki.leaf.get()) ||
      !WriteKeyPem(hostFolder + "/key.pem", pki.leafKey.get())) {
    return Fail("the loopback host's files could not be written");
  }
  LoopbackHost host(hostFolder + "/cert.pem", hostFolder + "/key.pem");
  // Port 0 covers both a spawn that failed and a child that never printed its listening line in
  // time.
  if (host.Port() == 0) return Fail("openssl s_server did not start (is the openssl command installed?)");
  const std::string port = std::to_string(host.Port());
  std::printf("loopback host: openssl s_server on 127.0.0.1 port %s, certificate for %s\n", port.c_str(), kHost);

  TWindow window(nullptr, "palisar demo");
  VeskCommLine line(&window, &security, VeskDate::Brazilian);
  // A non-zero result is a failure code, printed as a number.
  if (const int result = line.LineConnect(kHost, port.c_str())) {
    return Fail("connect: " + std::to_string(result));
  }
  const int handshake = line.SSLLineConnect(VeskSSLComm::MethodSSLv23, true, false, true, nullptr, nullptr);
  // Any result other than kSSLDone fails; the SSL error text comes back in Windows-1252 and is
  // converted for the terminal.
  if (handshake != VeskCommLine::kSSLDone) {
    bool hasError = false;
    return Fail("SSL handshake failed (" + std::to_string(handshake) + "): " +
                Cp1252ToUtf8(line.GetSSLErrors(hasError)));
  }
  PrintSecurity(line, stdout);

  const std::vector<std::string> lines = {"hello secure host", "a second screen of data", "goodbye"};
  for (const std::string& text : lines) {
    // Each line is sent with its line feed, since s_server -rev answers line by line.
    std::string out = text + "\n";
    int count = static_cast<int>(out.size());
    if (line.LineSendData(out.data(), count, false) != 0) return Fail("send failed");
    std::string answer;
    if (!ReceiveLine(line, answer)) return Fail("no answer from the loopback host");
    std::string expected(text.rbegin(), text.rend());
    expected += "\n";
    // Drops the last character, which for a correct answer is the line feed.
    std::printf("sent \"%s\", received \"%s\"\n", text.c_str(), answer.substr(0, answer.size() - 1).c_str());
    // The comparison is exact, so extra bytes or a missing line feed fail; "goodbye" must come
    // back as "eybdoog\n".
    if (answer != expected) return Fail("the answer is not the reversed line");
  }

  if (const int result = line.LineDisconnect()) return Fail("disconnect: " + std::to_string(result));
  // With -naccept 1 the child exits when its one connection closes, so its exit shows the
  // disconnect reached it.
  if (!host.WaitForExit(kWaitMilliseconds)) return Fail("the loopback host did not end after the disconnect");
  std::printf("disconnected; the loopback host ended; all steps passed\n");
  return 0;
}
