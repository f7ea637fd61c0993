// SPDX-License-Identifier: Apache-2.0
// A DDE-style server with one topic, over the D-Bus session bus.
//
// Usage: vesk-example-ddeserver [SERVICE [TOPIC]]   (default VeskExample Greeting)
// Item "Greeting": a request answers the text; a poke replaces it (and serves its
// advise loops). Execute "[quit]" ends the server. It prints "ready" once its
// service is registered. Any other item or command is refused.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/window/tapplication.h"
#include "quenor/dde/veskddes.h"

namespace {

class GreetingServer final : public VeskDdeServer {
 public:
  GreetingServer(const char* service, const char* topic, TApplication& application)
      : VeskDdeServer(service, topic), m_application(application) {}

  bool ProvidesItem(HSZ item) override { return IsGreeting(item); }

  HDDEDATA ReturnData(HCONV, HSZ item) override {
    if (!IsGreeting(item)) return nullptr;
    return MakeData(reinterpret_cast<unsigned char*>(m_greeting.data()), m_greeting.size(), item);
  }

  HDDEDATA ReceivedData(HCONV, HSZ item, HDDEDATA data) override {
    if (!IsGreeting(item)) return nullptr;
    m_greeting.assign(GetDataLength(data), '\0');
    GetData(data, reinterpret_cast<unsigned char*>(m_greeting.data()), m_greeting.size());
    std::printf("greeting is now \"%s\"\n", m_greeting.c_str());
    std::fflush(stdout);
    PostAdvise(item);
    return Acknowledged();
  }

  HDDEDATA ExecuteCommand(HDDEDATA command) override {
    std::string text(GetDataLength(command), '\0');
    GetData(command, reinterpret_cast<unsigned char*>(text.data()), text.size());
    if (text != "[quit]") return nullptr;
    // The loop ends once this transaction's answer is on its way.
    m_application.Quit(0);
    return Acknowledged();
  }

  BOOL StartServerAdvise(HCONV, HSZ item) override { return IsGreeting(item) ? TRUE : FALSE; }

 private:
  static HDDEDATA Acknowledged() { return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(DDE_FACK)); }

  bool IsGreeting(HSZ item) {
    HSZ greeting = DdeString("Greeting");
    const bool same = StringsMatch(item, greeting);
    DdeFreeStringHandle(instance, greeting);
    return same;
  }

  TApplication& m_application;
  std::string m_greeting = "Hello from the server";
};

}  // namespace

int main(int argc, char** argv) {
  const char* service = argc > 1 ? argv[1] : "VeskExample";
  const char* topic = argc > 2 ? argv[2] : "Greeting";
  TApplication application("ddeserver");
  try {
    GreetingServer server(service, topic, application);
    std::printf("ready: service %s, topic %s\n", service, topic);
    std::fflush(stdout);
    const int code = application.Run();
    std::printf("server ends\n");
    return code;
  } catch (const VeskDdeError& e) {
    std::fprintf(stderr, "ddeserver: %s\n", e.what());
    return 1;
  }
}
