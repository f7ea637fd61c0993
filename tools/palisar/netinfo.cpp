// SPDX-License-Identifier: Apache-2.0
// palisar netinfo: what the sockets layer and the computer's name and address are.
#include <cstdio>
#include <string>
#include <vector>

#include "palisar/line/veskcommcluster.h"
#include "platform/net/thostinfomanager.h"
#include "platform/winapi/codepage.h"
#include "tools/palisar/commands.h"

int RunNetInfo() {
  char name[] = "palisar";
  VeskCommCluster cluster(name, nullptr);
  if (!cluster.IsAvailable()) {
    std::fprintf(stderr, "palisar: the sockets layer did not start (%d)\n", cluster.GetLastError());
    return 1;
  }
  std::printf("sockets layer:       %s\n", cluster.GetClusterInfo());
  std::printf("version:             %d.%d\n", cluster.GetVersionMajor(), cluster.GetVersionMinor());
  std::printf("maximum connections: %d\n", cluster.GetMaxSockets());
  std::printf("status:              %s\n", cluster.GetSystemStatus().c_str());
  // Without a main window the failures read as null: report them here instead.
  const char* computer = cluster.GetComputerNameA();
  std::printf("computer name:       %s\n", computer ? Cp1252ToUtf8(computer).c_str() : "(not available)");
  const char* address = cluster.GetComputerAddress();
  std::printf("computer address:    %s\n", address ? address : "(not available)");
  // Both families, as the line can reach hosts over either.
  THostInfoManager interfaces;
  std::vector<std::string> all;
  if (interfaces.GetInterfaceAddresses(all) == 0) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      std::printf("%s%s\n", i == 0 ? "interface addresses: " : "                     ", all[i].c_str());
    }
  } else {
    std::printf("interface addresses: (not available, %d)\n", interfaces.GetLastError());
  }
  return computer && address ? 0 : 1;
}
