// SPDX-License-Identifier: Apache-2.0
// The connect command's trace over VeskLogFile.
#include "tools/palisar/traffictrace.h"

#include <cstdio>

#include "quenor/base/vesklogfile.h"

// Holds the runtime's log so the header can forward-declare File and need not include
// vesklogfile.h.
struct TrafficTrace::File {
  VeskLogFile log;
};

TrafficTrace::TrafficTrace() = default;

// Closes the log only when Open succeeded, since m_file stays null otherwise; it is defined here
// because unique_ptr needs File complete.
TrafficTrace::~TrafficTrace() {
  if (m_file) m_file->log.Close();
}

bool TrafficTrace::Open(const std::string& name) {
  // Opened in a local first, so a failed open leaves m_file null and the trace closed.
  auto file = std::make_unique<File>();
  const int result = file->log.OpenTrace(name.c_str());
  if (result != VeskLogFile::kOpened) {
    std::fprintf(stderr, "palisar: the trace file %s cannot be created (%d)\n", name.c_str(), result);
    return false;
  }
  m_file = std::move(file);
  return true;
}

void TrafficTrace::Title(const std::string& title) {
  if (m_file) m_file->log.SetLogTitle(title.c_str(), VeskDate::Brazilian);
}

// Translation is switched on exactly when SetTranslation left a non-null table.
void TrafficTrace::Data(char direction, const char* data, int length, bool urgent) {
  // The trace only reads the table; its interface predates const.
  if (m_file) m_file->log.LogData(direction, data, length, urgent, m_table != nullptr, const_cast<char*>(m_table));
}
