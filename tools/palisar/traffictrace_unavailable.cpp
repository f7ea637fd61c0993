// The connect command's trace in a build whose runtime has no trace file yet: refused, clearly.
#include <cstdio>

#include "tools/palisar/traffictrace.h"

struct TrafficTrace::File {};

TrafficTrace::TrafficTrace() = default;

TrafficTrace::~TrafficTrace() = default;

bool TrafficTrace::Open(const std::string& name) {
  std::fprintf(stderr,
               "palisar: --trace %s: this build's runtime library has no trace file writer\n",
               name.c_str());
  return false;
}

void TrafficTrace::Title(const std::string&) {}

void TrafficTrace::Data(char, const char*, int, bool) {}
