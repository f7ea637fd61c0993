// SPDX-License-Identifier: Apache-2.0
// A DDE-style client: one conversation with the example server.
//
// Usage: vesk-example-ddeclient [SERVICE [TOPIC]] [--poke TEXT] [--quit]
// Requests "Greeting", pokes TEXT into it and requests it again when --poke is
// given, and with --quit executes "[quit]" so that the server ends.
// Exit 0 when every transaction was answered; 1 otherwise.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/window/tapplication.h"
#include "quenor/dde/veskddec.h"

namespace {

// The item's text, or nothing when the server refused.
bool Request(VeskDdeClient& client, HSZ item, std::string& text) {
  HDDEDATA data = client.RequestData(item);
  if (!data) return false;
  text.assign(VeskDde::GetDataLength(data), '\0');
  VeskDde::GetData(data, reinterpret_cast<unsigned char*>(text.data()), text.size());
  DdeFreeDataHandle(data);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* names[2] = {"VeskExample", "Greeting"};
  int named = 0;
  const char* poke = nullptr;
  bool quit = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--poke") == 0 && i + 1 < argc) {
      poke = argv[++i];
    } else if (std::strcmp(argv[i], "--quit") == 0) {
      quit = true;
    } else if (named < 2) {
      names[named++] = argv[i];
    } else {
      std::fprintf(stderr, "usage: vesk-example-ddeclient [SERVICE [TOPIC]] [--poke TEXT] [--quit]\n");
      return 2;
    }
  }

  TApplication application("ddeclient");
  try {
    VeskDdeClient client(names[0], names[1]);
    if (!client.Connect()) {
      std::fprintf(stderr, "ddeclient: no server offers %s|%s (error %lu)\n", names[0], names[1],
                   static_cast<unsigned long>(client.lastError));
      return 1;
    }
    HSZ item = VeskDde::DdeString("Greeting");
    std::string text;
    bool ok = Request(client, item, text);
    if (ok) std::printf("Greeting: %s\n", text.c_str());
    if (ok && poke) {
      HDDEDATA data = VeskDde::MakeData(reinterpret_cast<unsigned char*>(const_cast<char*>(poke)),
                                        std::strlen(poke), item);
      ok = client.SendData(item, data) && Request(client, item, text);
      if (ok) std::printf("Greeting after the poke: %s\n", text.c_str());
    }
    DdeFreeStringHandle(VeskDde::instance, item);
    if (ok && quit) {
      unsigned char command[] = "[quit]";
      ok = client.SendCommand(command, sizeof command - 1);
      if (ok) std::printf("the server was asked to end\n");
    }
    client.Disconnect();
    if (!ok) {
      std::fprintf(stderr, "ddeclient: a transaction was refused (error %lu)\n",
                   static_cast<unsigned long>(client.lastError));
      return 1;
    }
    return 0;
  } catch (const VeskDdeError& e) {
    std::fprintf(stderr, "ddeclient: %s\n", e.what());
    return 1;
  }
}
