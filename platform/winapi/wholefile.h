// SPDX-License-Identifier: Apache-2.0
// Files saved whole or not at all: the one way every library here replaces a file.
//
// The new content goes into a file no one else sees: an unnamed file (O_TMPFILE)
// in the target's folder where the file system offers one, else a named temporary
// `.NAME.XXXXXXXXXXXX.tmp` beside the target. Commit syncs it to disk, gives an
// unnamed file a temporary name (linkat through /proc/self/fd: linkat cannot replace
// an existing name) and renames that name over the target. Until the rename the
// target is untouched; afterwards it holds the whole new content, never a mix.
//
// A process killed after the temporary got a name but before the rename leaves that
// name behind. Every save of a target first removes such leftovers of the same
// target: a file with the temporary pattern whose exclusive flock it can take (a
// save in progress holds that lock on its file until it has renamed it, and the
// kernel drops the lock of a killed process).
//
// Failures are errno values; the destructor removes whatever an uncommitted save
// made. Keep SIGXFSZ ignored where a size limit may apply, or the write that hits it
// ends the process instead of failing with EFBIG.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/export.h"

class VESK_PLATFORM_EXPORT WholeFile final {
 public:
  // How the new file's permission bits are set.
  enum class Permissions {
    Exact,      // mode exactly (private keys stay 0600 whatever the umask)
    LessUmask,  // mode less the process umask, as for any newly created file
  };

  // target: the file to replace ('\' accepted for '/'); its folder must exist.
  WholeFile(std::string target, ::mode_t mode, Permissions permissions = Permissions::Exact);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Removes stale temporaries of the target, then makes the new (empty) file.
  // 0 or an errno value.
  int Open();
  // The open file's descriptor, -1 before Open succeeds and after Commit.
  int Fd() const { return m_fd; }
  // Appends size bytes; 0 or an errno value (EFBIG under a size limit, ENOSPC...).
  int Write(const void* data, std::size_t size);
  // Syncs the content and puts it in place of the target; 0 or an errno value, the
  // target unchanged on failure.
  int Commit();

  // Open, Write and Commit in one: path holds exactly bytes afterwards, or is
  // unchanged and the answer is an errno value.
  static int Save(const std::string& path, std::string_view bytes, ::mode_t mode,
                  Permissions permissions = Permissions::Exact);

  const std::string& Target() const { return m_target; }

 private:
  int OpenUnnamed();
  int OpenNamed();
  int LinkUnnamed();

  std::string m_target;
  std::string m_folder;
  std::string m_base;
  std::string m_temporary;  // the temporary's name once it has one
  ::mode_t m_mode;
  Permissions m_permissions;
  int m_fd = -1;
  bool m_committed = false;
};
