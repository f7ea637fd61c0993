// SPDX-License-Identifier: Apache-2.0
// A thin file on a descriptor, opened with the platform's access, sharing and creation values, with status queries.
#pragma once

#include <string>

#include "platform/winapi/fileapi.h"
#include "platform/winapi/systime.h"
#include "quenor/base/veskobject.h"
#include "quenor/export.h"

// What GetStatus reports about a file. Times are UTC.
struct VeskFileStatus {
  // The file's birth time where the file system records one, else its last write.
  SYSTEMTIME created;
  SYSTEMTIME modified;
  SYSTEMTIME accessed;
  // Low 32 bits of the size.
  DWORD size;
  // FILE_ATTRIBUTE_* bits: READONLY (no write permission for the owner), DIRECTORY,
  // HIDDEN (a name starting with "."), NORMAL when none of these applies.
  DWORD attributes;
  // Looking a file up by name leaves nothing open here: always INVALID_HANDLE_VALUE.
  HANDLE searchHandle;
  // The full path of the file; empty when it cannot be formed or does not fit.
  char fullName[MAX_PATH];
};

// Closed until Open succeeds, closed again by Close; cannot be reopened while open.
// The destructor closes a file still open.
class QUENOR_EXPORT VeskFile : public VeskObject {
 public:
  VeskFile();
  ~VeskFile() override;

  VeskFile(const VeskFile&) = delete;
  VeskFile& operator=(const VeskFile&) = delete;

  const char* GetClassNameA() const override { return "VeskFile"; }

  // Opens name (either separator accepted) with GENERIC_READ/GENERIC_WRITE access,
  // FILE_SHARE_* sharing (no effect: POSIX opens never exclude each other), a
  // creation disposition (CREATE_NEW, CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS,
  // TRUNCATE_EXISTING) and attributes (FILE_ATTRIBUTE_READONLY makes a new file
  // read-only). False when already open, or when opening fails (GetLastError()).
  bool Open(const char* name, unsigned long access, unsigned long share,
            unsigned long creation, unsigned long attributes);
  // False when closed or when closing fails; closed afterwards either way.
  bool Close();
  // Low 32 bits of the size; 0 when closed.
  unsigned long Length() const;
  // Fills status from the open file; false when closed, when the platform refuses,
  // or when the full name cannot be formed (the name is then empty).
  bool GetStatus(VeskFileStatus& status) const;
  // Fills status for the named file; false when it cannot be found or its full name
  // cannot be formed. Nothing is left open, whatever closeSearch says.
  static bool GetStatus(const char* name, VeskFileStatus& status, bool closeSearch);
  // Applies the last-write and last-access times and the read-only attribute of
  // status to the named file; a read-only file is refused. The birth time cannot be
  // set on this platform and is left as it is. True when all succeeded.
  static bool SetStatus(const char* name, const VeskFileStatus& status);

  // Reads up to size bytes; answers the count read (0 at the end), -1 on failure
  // or when closed.
  long Read(void* buffer, unsigned long size);
  // Writes all size bytes; false on failure or when closed.
  bool Write(const void* data, unsigned long size);

  bool IsOpen() const { return m_fd >= 0; }
  // The name given to Open (with slashes), empty before.
  const char* GetFileName() const { return m_name.c_str(); }

 private:
  int m_fd = -1;
  std::string m_name;
  bool m_shouldClose = true;
};
