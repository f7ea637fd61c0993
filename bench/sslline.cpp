// Bulk data through the SSL line against `openssl s_client`, both to the same s_server, in one run.
//
// The rate is bytes per CPU second of the sending client: for our line the CPU
// time of the thread that connects, shakes hands, sends and disconnects; for
// s_client the CPU time of the whole child process (start-up included, which
// the large transfer makes small). The server's work is not counted for either.
// Wall-clock rates on a shared machine swing with scheduling, CPU time does not.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "palisar/line/vesksocket.h"
#include "palisar/line/veskusesecurity.h"
#include "platform/window/tapplication.h"
#include "platform/window/twindow.h"
#include "quenor/base/veskdiskobject.h"
#include "tests/support/testpki.h"
#include "tests/support/tlspeer.h"

extern char** environ;

namespace {

constexpr std::size_t kTotal = 512u * 1024 * 1024;
constexpr int kBlock = 16 * 1024;  // what s_client reads from its input at a time

struct Host {
  TApplication app{"bench"};
  VeskUseSecurity security{true, false};
  TWindow window{nullptr, "bench"};
  vesktest::TempDir appDir;  // an empty certificate database: no verification is asked for
  vesktest::Issued root = vesktest::MakeCert(vesktest::CaSpec("Bench Root"));
  vesktest::Issued leaf = vesktest::MakeCert(vesktest::LeafSpec("localhost"), &root);
  std::unique_ptr<vesktest::TlsPeer> server;

  Host() {
    VeskDiskObject::SetApplicationDirectory(appDir.Path());
    server = std::make_unique<vesktest::TlsPeer>(leaf.get(), leaf.key.get(), std::vector<X509*>{root.get()});
    server->DiscardOutput();
  }
};

Host& TheHost() {
  static Host host;
  return host;
}

double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_SslLineSend(benchmark::State& state) {
  Host& host = TheHost();
  if (!host.server->Running()) {
    state.SkipWithError("openssl s_server did not start");
    return;
  }
  std::vector<char> block(kBlock, 'x');
  for (auto _ : state) {
    const double start = ThreadCpuSeconds();
    VeskCommLine line(&host.window, &host.security, VeskDate::Brazilian);
    bool ok = line.LineConnect("127.0.0.1", host.server->PortText().c_str()) == 0 &&
              line.SSLLineConnect(117, false, false, true, nullptr, nullptr) == VeskCommLine::kSSLDone;
    for (std::size_t sent = 0; ok && sent < kTotal; sent += kBlock) {
      int count = kBlock;
      ok = line.LineSendData(block.data(), count, false) == 0 && count == kBlock;
    }
    ok = line.LineDisconnect() == 0 && ok;
    state.SetIterationTime(ThreadCpuSeconds() - start);
    if (!ok) state.SkipWithError("the SSL line failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(kTotal) * state.iterations());
}

// s_client reads its standard input, fed here through a pipe, and sends it; at
// the end of the input it closes the connection and ends.
void BM_OpensslClientSend(benchmark::State& state) {
  Host& host = TheHost();
  if (!host.server->Running()) {
    state.SkipWithError("openssl s_server did not start");
    return;
  }
  for (auto _ : state) {
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string address = "127.0.0.1:" + host.server->PortText();
    std::vector<std::string> arguments = {"openssl", "s_client", "-connect", address, "-servername", "localhost"};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    if (spawned != 0) {
      ::close(in[1]);
      state.SkipWithError("openssl s_client did not start");
      break;
    }
    std::thread feeder([fd = in[1]] {
      std::vector<char> block(kBlock, 'x');
      for (std::size_t sent = 0; sent < kTotal;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    feeder.join();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    state.SetIterationTime(cpu);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("openssl s_client failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(kTotal) * state.iterations());
}

}  // namespace

BENCHMARK(BM_SslLineSend)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_OpensslClientSend)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
