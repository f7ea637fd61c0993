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

 private:
  struct File;
  std::unique_ptr<File> m_file;
};
