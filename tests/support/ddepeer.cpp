// SPDX-License-Identifier: Apache-2.0
// A DDE server in a process of its own: the partner of the tests' conversations across processes.
//
// Usage: dde_peer SERVICE TOPIC [SLOW_MS]
// Items: "Value" (request; a poke replaces it and serves its advise loops) and
// "Slow" (request, answered after SLOW_MS while the event loop keeps running).
// Executing "[quit]" ends the program once the reply is out. It prints "ready" when
// its service is registered, and ends by itself after 60 s.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window/tapplication.h"
#include "quenor/dde/veskddes.h"

namespace {

class PeerServer final : public VeskDdeServer {
 public:
  PeerServer(const char* service, const char* topic, int slowMs)
      : VeskDdeServer(service, topic), m_slowMs(slowMs) {}

  bool ProvidesItem(HSZ item) override { return Named(item, "Value") || Named(item, "Slow"); }

  HDDEDATA ReturnData(HCONV, HSZ item) override {
    if (Named(item, "Slow")) {
      QEventLoop wait;
      QTimer::singleShot(m_slowMs, &wait, &QEventLoop::quit);
      wait.exec();
    }
    return MakeData(reinterpret_cast<unsigned char*>(m_value.data()), m_value.size(), item);
  }

  HDDEDATA ReceivedData(HCONV, HSZ item, HDDEDATA data) override {
    if (!Named(item, "Value")) return nullptr;
    m_value.assign(GetDataLength(data), '\0');
    GetData(data, reinterpret_cast<unsigned char*>(m_value.data()), m_value.size());
    PostAdvise(item);
    return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(DDE_FACK));
  }

  HDDEDATA ExecuteCommand(HDDEDATA command) override {
    std::string text(GetDataLength(command), '\0');
    GetData(command, reinterpret_cast<unsigned char*>(text.data()), text.size());
    if (text == "[quit]") QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(DDE_FACK));
  }

  BOOL StartServerAdvise(HCONV, HSZ) override { return TRUE; }

 private:
  bool Named(HSZ item, const char* name) {
    HSZ wanted = DdeString(name);
    const bool same = StringsMatch(item, wanted);
    DdeFreeStringHandle(instance, wanted);
    return same;
  }

  int m_slowMs;
  std::string m_value = "peer value";
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dde_peer SERVICE TOPIC [SLOW_MS]\n");
    return 2;
  }
  TApplication app("dde-peer");
  try {
    PeerServer server(argv[1], argv[2], argc > 3 ? std::atoi(argv[3]) : 1000);
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(60000, [] { QCoreApplication::exit(3); });
    return app.Run();
  } catch (const VeskDdeError& e) {
    std::fprintf(stderr, "dde_peer: %s\n", e.what());
    return 1;
  }
}
