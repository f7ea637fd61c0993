// SPDX-License-Identifier: Apache-2.0
// Bulk transfer through VeskCommLine against plain blocking sockets, over loopback, in one run.
//
// Rates are bytes per CPU second of the whole process (both ends): loopback
// transfer is bound by that work, and on a shared machine wall-clock rates of
// identical runs swing by a third with where the scheduler puts the two ends.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "palisar/line/vesksocket.h"
#include "palisar/line/veskusesecurity.h"
#include "platform/window/tapplication.h"
#include "platform/window/twindow.h"

namespace {

constexpr std::size_t kTotal = 256u * 1024 * 1024;
constexpr int kBlock = 64 * 1024;

// A listening socket on 127.0.0.1 and a free port.
struct Listener {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port = 0;
  Listener() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 1);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd); }
  int Accept() const { return ::accept(fd, nullptr, nullptr); }
};

int PlainConnect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return fd;
}

// The far end: reads everything until the close (counting it), or sends kTotal bytes.
void Drain(int fd, std::size_t* got) {
  std::vector<char> buffer(kBlock);
  *got = 0;
  for (ssize_t n; (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;) {
    *got += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void Feed(int fd) {
  std::vector<char> buffer(kBlock, 'x');
  for (std::size_t sent = 0; sent < kTotal;) {
    const ssize_t n = ::send(fd, buffer.data(), std::min<std::size_t>(buffer.size(), kTotal - sent),
                             MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

struct Host {
  TApplication app{"bench"};
  VeskUseSecurity security{false, false};
  TWindow window{nullptr, "bench"};
};

Host& TheHost() {
  static Host host;
  return host;
}

void Finish(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_PlainSend(benchmark::State& state) {
  std::vector<char> block(kBlock, 'x');
  for (auto _ : state) {
    Listener listener;
    const int fd = PlainConnect(listener.port);
    std::size_t got = 0;
    std::thread far(Drain, listener.Accept(), &got);
    for (std::size_t sent = 0; sent < kTotal; sent += kBlock) {
      ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);  // blocking: sends the whole block
    }
    ::close(fd);
    far.join();
    if (got != kTotal) state.SkipWithError("short transfer");
  }
  Finish(state, kTotal);
}

void BM_LineSend(benchmark::State& state) {
  Host& host = TheHost();
  std::vector<char> block(kBlock, 'x');
  for (auto _ : state) {
    Listener listener;
    VeskCommLine line(&host.window, &host.security, VeskDate::Brazilian);
    line.LineConnect("127.0.0.1", std::to_string(listener.port).c_str());
    std::size_t got = 0;
    std::thread far(Drain, listener.Accept(), &got);
    for (std::size_t sent = 0; sent < kTotal; sent += kBlock) {
      int count = kBlock;
      line.LineSendData(block.data(), count, false);
    }
    line.LineDisconnect();
    far.join();
    if (got != kTotal) state.SkipWithError("short transfer");
  }
  Finish(state, kTotal);
}

// As an emulator drives a notified line: send from the event handlers until the
// socket keeps data, then wait in the event loop for the FD_WRITE that says it has
// gone out.
void BM_LineSendNotified(benchmark::State& state) {
  Host& host = TheHost();
  std::vector<char> block(kBlock, 'x');
  for (auto _ : state) {
    Listener listener;
    TWindow window(nullptr, "emulator");  // a fresh one: no event of an earlier line reaches it
    VeskCommLine line(&window, &host.security, VeskDate::Brazilian);
    std::size_t sent = 0;
    auto pushMore = [&] {
      while (sent < kTotal) {
        int count = kBlock;
        line.LineSendData(block.data(), count, false);
        sent += kBlock;
        if (line.QueuedBytes() > 0) return;
      }
      if (line.QueuedBytes() == 0) host.app.Quit();
    };
    window.SetResponse(WM_SOCKET_NOTIFY, [&](WPARAM, LPARAM l) {
      if (line.DoLineNotification(LOWORD(static_cast<WPARAM>(l))) == FD_WRITE) pushMore();
      return 0;
    });
    line.StartLineNotification();
    line.LineConnect("127.0.0.1", std::to_string(listener.port).c_str());
    std::size_t got = 0;
    std::thread far(Drain, listener.Accept(), &got);
    host.app.Run();
    line.LineDisconnect();
    far.join();
    if (got != kTotal) state.SkipWithError("short transfer");
  }
  Finish(state, kTotal);
}

void BM_PlainRecv(benchmark::State& state) {
  std::vector<char> block(kBlock);
  for (auto _ : state) {
    Listener listener;
    const int fd = PlainConnect(listener.port);
    std::thread far(Feed, listener.Accept());
    std::size_t got = 0;
    for (ssize_t n; (n = ::recv(fd, block.data(), block.size(), 0)) > 0;) got += static_cast<std::size_t>(n);
    ::close(fd);
    far.join();
    if (got != kTotal) state.SkipWithError("short transfer");
  }
  Finish(state, kTotal);
}

void BM_LineRecv(benchmark::State& state) {
  Host& host = TheHost();
  std::vector<char> block(kBlock);
  for (auto _ : state) {
    Listener listener;
    VeskCommLine line(&host.window, &host.security, VeskDate::Brazilian);
    line.LineConnect("127.0.0.1", std::to_string(listener.port).c_str());
    std::thread far(Feed, listener.Accept());
    std::size_t got = 0;
    for (;;) {
      int count = kBlock;
      if (line.LineRecvData(block.data(), count, false) != 0 || count == 0) break;
      got += static_cast<std::size_t>(count);
    }
    line.LineDisconnect();
    far.join();
    if (got != kTotal) state.SkipWithError("short transfer");
  }
  Finish(state, kTotal);
}

}  // namespace

BENCHMARK(BM_PlainSend)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);
BENCHMARK(BM_LineSend)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);
BENCHMARK(BM_LineSendNotified)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);
BENCHMARK(BM_PlainRecv)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);
BENCHMARK(BM_LineRecv)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);
