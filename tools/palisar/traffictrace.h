// SPDX-License-Identifier: Apache-2.0
// The connect command's trace of the host traffic, written with the runtime's trace file.
#pragma once

#include <memory>
#include <string>

// Closed until Open succeeds; writing while closed does nothing.
class TrafficTrace final {
 public:
  TrafficTrace();
  ~TrafficTrace();

  TrafficTrace(const TrafficTrace&) = delete;
  TrafficTrace& operator=(const TrafficTrace&) = delete;

  // Creates the file empty; false (with the reason on standard error) on failure.
  bool Open(const std::string& name);
  // A title block with the local time stamp.
  void Title(const std::string& title);
  // A data block: direction 'S' sent or 'R' received.
  void Data(char direction, const char* data, int length, bool urgent);
  // From now on the character column shows bytes from 0x40 up through table (256
  // entries, borrowed: it must outlive the trace); null shows them as they are.
  void SetTranslation(const char* table) { m_table = table; }

 private:
  struct File;
  std::unique_ptr<File> m_file;
  const char* m_table = nullptr;
};
