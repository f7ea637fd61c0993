// The palisar tool's commands beyond the catalogue.
#pragma once

#include <string>

struct ConnectOptions {
  std::string host;
  std::string port;
  bool notify = false;
  std::string traceFile;  // empty: no trace
};

// Opens a plain line to host and port as an emulator would and relays standard
// input to the host and the host's data to standard output until the host closes.
// Answers the process's exit code; errors go to standard error with their texts.
int RunConnect(const ConnectOptions& options);

// Prints what the sockets layer and the computer's name and address are.
int RunNetInfo();
