// SPDX-License-Identifier: Apache-2.0
// File-system helper: directory chains, copies, enumeration and removal with one error text.
#include "quenor/base/veskdiskobject.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/winapi/fileapi.h"
#include "platform/winapi/tfile.h"
#include "platform/window/twindow.h"
#include "quenor/base/veskpath_p.h"

namespace {

// The whole error text for a missing argument; unlike system errors, no path is appended to it.
constexpr char kInternalError[] = "VeskDiskObject internal error";
// The match-everything filter. Search turns it into "*" because fnmatch would read "*.*"
// literally, so names without a dot would be skipped. It is also appended to directory paths in
// error texts.
constexpr char kAllFiles[] = "*.*";

// The process-wide application directory shared by every VeskDiskObject. The mutex guards the
// string, so the static setter and the readers in other threads do not race on it.
struct AppDirectorySetting {
  std::mutex lock;
  std::string directory;
};

// A function-local static, built on first use; C++11 makes its construction thread-safe.
AppDirectorySetting& AppDirectory() {
  static AppDirectorySetting setting;
  return setting;
}

// Lets unique_ptr call closedir on every return path of Search. unique_ptr never calls the deleter
// for a null DIR, so a failed opendir never reaches closedir.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// One search result: the bare name as readdir gave it, and whether it is a directory.
struct Entry {
  std::string Name;
  bool Directory;
};

// The entries of directory matching filter, "." and ".." included (so "*.*" on an
// empty directory still matches, and a filter that matches no file fails), sorted
// by name for a stable order. "*.*" matches every name, dotless ones too. Symbolic
// links count as files, so walks never loop. Answers 0 or the errno value.
int Search(const std::string& directory, const std::string& filter, std::vector<Entry>& out) {
  const std::string pattern = filter == kAllFiles ? "*" : filter;
  // An empty directory string searches the current directory.
  DirPtr dir(::opendir(directory.empty() ? "." : directory.c_str()));
  if (!dir) return errno;
  bool matched = false;
  // readdir returns null both at the end and on an error, and only errno tells them apart, so
  // errno is zeroed before the loop.
  errno = 0;
  while (const ::dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    // Flags 0 give a leading dot no special treatment, so "*" matches "." and "..". That is why
    // every directory has at least two matches for "*".
    if (::fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
    matched = true;
    // d_type is only a hint, and some file systems leave it DT_UNKNOWN. Only then is the entry
    // stat'ed, relative to the open directory and without following a link, so a link to a
    // directory stays a file.
    bool isDir = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct ::stat st {};
      isDir = ::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
              S_ISDIR(st.st_mode);
    }
    out.push_back({name, isDir});
  }
  if (errno != 0) return errno;
  // Example: filter "*.txt" in a directory holding only "a.log" matches neither ".", "..", nor the
  // file, so the answer is ENOENT.
  if (!matched) return ENOENT;
  // Plain byte ordering of std::string: "B.txt" sorts before "a.txt", because uppercase letters
  // have lower codes.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
  return 0;
}

// Search keeps "." and "..", so directory walks must skip them here; otherwise ListAllDirectories
// would recurse into the directory itself and its parent without end.
bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// Closes the descriptor when the scope ends, on every early return. A value of -1 means there is
// nothing to close; CopyOneFile uses this to take over the final close.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Copies source over destination (created with source's permission bits, so a
// private file stays private). A file copied onto itself is refused: truncating
// the destination would destroy the source. Answers 0 or the errno value.
int CopyOneFile(const std::string& source, const std::string& destination) {
  FdCloser in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return errno;
  struct ::stat from {};
  if (::fstat(in.fd, &from) != 0) return errno;
  // Opening a directory read-only succeeds on POSIX, so it is refused here with EISDIR, before the
  // destination is touched.
  if (S_ISDIR(from.st_mode)) return EISDIR;
  struct ::stat to {};
  // The same device and inode means both names reach one file, even through links or different
  // spellings. A missing destination fails stat and passes this check.
  if (::stat(destination.c_str(), &to) == 0 && to.st_dev == from.st_dev &&
      to.st_ino == from.st_ino) {
    return EINVAL;
  }
  FdCloser out{::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                      from.st_mode & 0777)};
  if (out.fd < 0) return errno;
  // Copying in 64 KiB chunks keeps memory use the same for any file size.
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ::ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
    if (n < 0) {
      // A read interrupted by a signal is retried instead of failing the copy.
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    if (!WriteAll(out.fd, buffer.data(), static_cast<unsigned long>(n))) return errno;
  }
  // The destination is closed explicitly, because close can report a delayed write error that the
  // destructor would drop. The fd is cleared first, so the descriptor is never closed twice.
  const int fd = out.fd;
  out.fd = -1;
  return ::close(fd) == 0 ? 0 : errno;
}

// stat follows links, so a link to a directory counts as a directory here, unlike in Search. A
// missing path gives false.
bool IsDirectory(const std::string& path) {
  struct ::stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Example: "/a/b/c.txt" gives "c.txt" and "/a/b/" gives an empty string. A path without any "/"
// also gives an empty string, not the path itself.
std::string AfterLastSlash(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

// Example: "/a/b/c.txt" gives "/a/b", while "/x" gives an empty string, since the slash itself is
// dropped.
std::string BeforeLastSlash(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A directory path given by the host or the environment: slashes, full, no
// trailing separator (the root stays "/").
std::string TidyDirectory(std::string directory) {
  // Example: a qualified "/opt/app/" becomes "/opt/app". "/" stays "/", because the loop always
  // keeps one character.
  directory = detail::QualifyFilePath(directory);
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

}  // namespace

// With no status window, Echo shows nothing; error texts are still kept in m_error.
VeskDiskObject::VeskDiskObject() : m_statusWindow(nullptr) {}

VeskDiskObject::VeskDiskObject(TWindow* statusWindow) : m_statusWindow(statusWindow) {}

void VeskDiskObject::SetApplicationDirectory(const std::string& directory) {
  AppDirectorySetting& setting = AppDirectory();
  std::lock_guard guard(setting.lock);
  // Empty input stores an empty string, which GetApplicationDirectory reads as "not set".
  setting.directory = directory.empty() ? std::string() : TidyDirectory(directory);
}

int VeskDiskObject::GetApplicationDirectory(std::string& directory) {
  ClearError();
  {
    AppDirectorySetting& setting = AppDirectory();
    std::lock_guard guard(setting.lock);
    // The value is copied under the lock. The fallbacks below run without the lock, as they do not
    // touch the shared setting.
    if (!setting.directory.empty()) {
      directory = setting.directory;
      return 0;
    }
  }
  // Only a non-empty variable counts. It is tidied on every call and not cached.
  if (const char* env = std::getenv("VESK_APP_DIR"); env && *env) {
    directory = TidyDirectory(env);
    return 0;
  }
  std::vector<char> buffer(4096);
  // readlink writes no terminating NUL and cuts long results silently, so a result that fills the
  // whole 4096-byte buffer is treated as too long.
  const ::ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) {
    SetSystemErrorMessage(n < 0 ? errno : ENAMETOOLONG, std::string());
    return 1;
  }
  const std::string program(buffer.data(), static_cast<std::size_t>(n));
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return 1;
  // Example: "/usr/bin/tool" gives "/usr/bin", while "/tool" gives "/" rather than an empty
  // string.
  directory = slash == 0 ? std::string("/") : program.substr(0, slash);
  return 0;
}

int VeskDiskObject::FileExists(const std::string& file) {
  // A missing name answers 0, just like a missing file; callers tell the two apart only by the
  // error text.
  if (!Start(file.empty())) return 0;
  const std::string path = detail::QualifyFilePath(file);
  // Opening, rather than calling stat, checks that the file can be read as well as that it exists.
  // fstat on the open descriptor then rules out directories, which a read-only open accepts.
  FdCloser fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (fd.fd < 0) return 0;
  struct ::stat st {};
  return ::fstat(fd.fd, &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
}

int VeskDiskObject::CreateFileA(const std::string& file) {
  if (!Start(file.empty())) return 0;
  const std::string path = detail::QualifyFilePath(file);
  // The appended "/" makes the file's parent the last level of the chain. Example: "/tmp/a/b.txt"
  // checks or makes "/tmp", then "/tmp/a".
  if (!MakeDirectoryChain(BeforeLastSlash(path) + "/")) return 0;
  Echo(file);
  // The mode 0666 is further reduced by the process umask; O_TRUNC empties an existing file.
  FdCloser fd{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  return fd.fd >= 0 ? 1 : 0;
}

int VeskDiskObject::RemoveFile(const std::string& file) {
  if (!Start(file.empty())) return 0;
  const std::string path = detail::QualifyFilePath(file);
  // unlink removes a symbolic link itself, not its target.
  if (::unlink(path.c_str()) != 0) {
    SetSystemErrorMessage(errno, path);
    return 0;
  }
  return 1;
}

int VeskDiskObject::CopyFileA(const std::string& file, const std::string& destination) {
  if (!Start(file.empty())) return 0;
  const std::string source = detail::QualifyFilePath(file);
  const std::string target = detail::QualifyDirectoryPath(destination);
  if (!MakeDirectoryChain(target)) return 0;
  Echo(file);
  // The copy keeps the source's last component. Example: "docs/r.txt" into "out" lands at the
  // qualified "out/" path plus "r.txt".
  if (const int error = CopyOneFile(source, target + AfterLastSlash(source))) {
    SetSystemErrorMessage(error, source);
    return 0;
  }
  return 1;
}

int VeskDiskObject::CopyFiles(const std::string& source, const std::string& destination) {
  // No argument check here: empty paths go to the qualifier as they are.
  Start();
  const std::string from = detail::QualifyDirectoryPath(source);
  const std::string to = detail::QualifyDirectoryPath(destination);
  return CopyDirectoryFiles(from, to);
}

int VeskDiskObject::CopyFiles(TStringArray& files, const std::string& destination) {
  // An empty list is an internal error, but empty entries inside a non-empty list are skipped.
  if (!Start(files.empty())) return 0;
  const std::string to = detail::QualifyDirectoryPath(destination);
  if (!MakeDirectoryChain(to)) return 0;
  for (const std::string& entry : files) {
    if (entry.empty()) continue;
    Echo(entry);
    const std::string source = detail::QualifyFilePath(entry);
    const std::string target = to + AfterLastSlash(source);
    if (const int error = CopyOneFile(source, target)) {
      SetSystemErrorMessage(error, entry + " -> " + target);
      return 0;
    }
  }
  return 1;
}

int VeskDiskObject::CopyDirectory(const std::string& source, const std::string& destination) {
  Start();
  const std::string from = detail::QualifyDirectoryPath(source);
  const std::string to = detail::QualifyDirectoryPath(destination);
  // The destination is echoed before its chain is built, so the window shows it even when creation
  // fails.
  Echo(to);
  if (!MakeDirectoryChain(to)) return 0;
  return CopyDirectoryFiles(from, to);
}

int VeskDiskObject::CopyDirectories(const std::string& source, const std::string& destination) {
  Start();
  const std::string from = detail::QualifyDirectoryPath(source);
  const std::string to = detail::QualifyDirectoryPath(destination);
  // The list starts with the source itself, so its own files are copied first. Subdirectories
  // follow in walk order, each parent before its children.
  TStringArray directories{from};
  if (!ListAllDirectories(from, directories)) return 0;
  // Example: from "/s/" with listed "/s/a/b/" and destination "/d/" gives "/d/a/b/". Each
  // directory gets its chain made, so even empty directories appear.
  for (const std::string& directory : directories) {
    // Every listed directory lies below the source, so its path starts with it.
    if (!CopyDirectoryFiles(directory, to + directory.substr(from.size()))) return 0;
  }
  return 1;
}

int VeskDiskObject::CreateDirectoryA(const std::string& directory) {
  if (!Start(directory.empty())) return 0;
  const std::string path = detail::QualifyDirectoryPath(directory);
  return MakeDirectoryChain(path);
}

int VeskDiskObject::EmptyDirectory(const std::string& directory) {
  Start();
  const std::string path = detail::QualifyDirectoryPath(directory);
  return EmptyQualifiedDirectory(path);
}

int VeskDiskObject::EmptyDirectories(const std::string& directory) {
  Start();
  const std::string path = detail::QualifyDirectoryPath(directory);
  // An empty subdirectory still succeeds: "*" matches "." and "..", so Search finds something, and
  // ListFiles then skips both as directories.
  return DeepestFirst(path, &VeskDiskObject::EmptyQualifiedDirectory);
}

int VeskDiskObject::RemoveDirectoryA(const std::string& directory) {
  if (!Start(directory.empty())) return 0;
  const std::string path = detail::QualifyDirectoryPath(directory);
  return RemoveQualifiedDirectory(path);
}

int VeskDiskObject::RemoveDirectories(const std::string& directory) {
  if (!Start(directory.empty())) return 0;
  const std::string path = detail::QualifyDirectoryPath(directory);
  // Subdirectories are emptied and removed before their parents, so each rmdir finds its directory
  // empty.
  return DeepestFirst(path, &VeskDiskObject::RemoveQualifiedDirectory);
}

int VeskDiskObject::EnumFilesInDirectory(const std::string& directory, TStringArray& files,
                                         int fullPath) {
  return EnumFilesInDirectoryWithFilter(kAllFiles, directory, files, fullPath);
}

int VeskDiskObject::EnumFilesInDirectoryWithFilter(const std::string& filter,
                                                   const std::string& directory,
                                                   TStringArray& files, int fullPath) {
  Start();
  const std::string path = detail::QualifyDirectoryPath(directory);
  // Only exactly 1 asks for full paths; 2, or any other nonzero value, gives bare names.
  return ListFiles(filter, path, files, fullPath == 1);
}

int VeskDiskObject::EnumDirectories(const std::string& directory, TStringArray& directories) {
  Start();
  const std::string path = detail::QualifyDirectoryPath(directory);
  std::vector<Entry> entries;
  // The same search as ListAllDirectories, but one level deep, with bare names and no recursion.
  if (const int error = Search(path, kAllFiles, entries)) {
    SetSystemErrorMessage(error, path + kAllFiles);
    return 0;
  }
  for (const Entry& entry : entries) {
    if (!entry.Directory || IsDotEntry(entry.Name)) continue;
    directories.push_back(entry.Name);
    Echo(entry.Name);
  }
  return 1;
}

int VeskDiskObject::EnumAllDirectories(const std::string& directory, TStringArray& directories) {
  Start();
  const std::string path = detail::QualifyDirectoryPath(directory);
  return ListAllDirectories(path, directories);
}

int VeskDiskObject::EnumAllFiles(const std::string& directory, TStringArray& files) {
  return EnumAllFilesWithFilter(kAllFiles, directory, files);
}

int VeskDiskObject::EnumAllFilesWithFilter(const std::string& filter, const std::string& directory,
                                           TStringArray& files) {
  Start();
  const std::string path = detail::QualifyDirectoryPath(directory);
  TStringArray directories;
  // The list holds only subdirectories, so files lying directly in directory are never added. The
  // result reflects only the walk.
  const int result = ListAllDirectories(path, directories);
  for (const std::string& subdirectory : directories) {
    // A subdirectory without matches leaves its error text and adds nothing.
    ListFiles(filter, subdirectory, files, true);
  }
  return result;
}

std::string VeskDiskObject::GetFileName(const std::string& path) {
  const std::string full = detail::QualifyFilePath(path);
  return AfterLastSlash(full);
}

std::string VeskDiskObject::GetDirectoryName(const std::string& path) {
  // The path is qualified first, so a relative name yields an absolute parent.
  const std::string full = detail::QualifyFilePath(path);
  return BeforeLastSlash(full);
}

void VeskDiskObject::QualifyFile(std::string& path) { path = detail::QualifyFilePath(path); }

void VeskDiskObject::QualifyPath(std::string& path) { path = detail::QualifyDirectoryPath(path); }

void VeskDiskObject::SetSystemErrorMessage(int code, const std::string& text) {
  // The errno value is handed to the platform's message formatter as a DWORD code.
  m_error = FormatSystemMessage(static_cast<DWORD>(code));
  if (!text.empty()) m_error.append(" ").append(text);
  Echo(m_error);
}

void VeskDiskObject::SetInternalErrorMessage() {
  m_error = kInternalError;
  Echo(m_error);
}

bool VeskDiskObject::Start(bool argumentMissing) {
  ClearError();
  // Calls without an argument use the default false, which only clears the error text.
  if (!argumentMissing) return true;
  SetInternalErrorMessage();
  return false;
}

int VeskDiskObject::DeepestFirst(const std::string& qualifiedDirectory,
                                 int (VeskDiskObject::*operation)(const std::string&)) {
  TStringArray directories;
  if (!ListAllDirectories(qualifiedDirectory, directories)) return 0;
  // The list has every directory before its subdirectories: backwards, each
  // directory's subdirectories come first.
  for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
    if (!(this->*operation)(*it)) return 0;
  }
  // The top directory is handled last, after everything below it.
  return (this->*operation)(qualifiedDirectory);
}

void VeskDiskObject::Echo(const std::string& text) {
  if (m_statusWindow) m_statusWindow->SetCaption(text.c_str());
}

int VeskDiskObject::MakeDirectoryChain(const std::string& directory) {
  // directory is qualified. A network root ("//server") is kept whole; below it,
  // and below "/", each level is checked and made in turn.
  std::string path;
  std::size_t at = 0;
  // Example: "//srv/share/x/" keeps "//srv" as the path, and the walk starts at the "/" before
  // "share", so "//srv/share" and then "//srv/share/x" are checked.
  if (directory.compare(0, 2, "//") == 0) {
    const std::size_t end = directory.find('/', 2);
    path = directory.substr(0, end);
    at = end == std::string::npos ? directory.size() : end;
  }
  while (at < directory.size()) {
    while (at < directory.size() && directory[at] == '/') ++at;
    // Trailing slashes end the walk without making an empty level.
    if (at >= directory.size()) break;
    std::size_t end = directory.find('/', at);
    if (end == std::string::npos) end = directory.size();
    // Example: "/a//b/" builds "/a", then "/a/b"; doubled slashes are skipped.
    path.append("/").append(directory, at, end - at);
    at = end;
    Echo(path);
    // Existing levels, links to directories included, are passed over without calling mkdir.
    if (IsDirectory(path)) continue;
    // EEXIST with a directory now present means something else made it in the meantime, which is
    // fine. EEXIST with a file there is still an error.
    if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectory(path))) {
      SetSystemErrorMessage(errno, path);
      return 0;
    }
  }
  return 1;
}

int VeskDiskObject::ListFiles(const std::string& filter, const std::string& qualifiedDirectory,
                              TStringArray& files, bool fullPath) {
  std::vector<Entry> entries;
  if (const int error = Search(qualifiedDirectory, filter, entries)) {
    SetSystemErrorMessage(error, qualifiedDirectory + filter);
    return 0;
  }
  for (const Entry& entry : entries) {
    if (entry.Directory) continue;
    // The names are joined directly, so qualifiedDirectory must end in "/", as qualified
    // directories do.
    files.push_back(fullPath ? qualifiedDirectory + entry.Name : entry.Name);
    Echo(files.back());
  }
  return 1;
}

int VeskDiskObject::ListAllDirectories(const std::string& qualifiedDirectory,
                                       TStringArray& directories) {
  std::vector<Entry> entries;
  if (const int error = Search(qualifiedDirectory, kAllFiles, entries)) {
    SetSystemErrorMessage(error, qualifiedDirectory + kAllFiles);
    return 0;
  }
  for (const Entry& entry : entries) {
    if (!entry.Directory || IsDotEntry(entry.Name)) continue;
    // The trailing "/" lets the entry be searched and joined like any qualified directory.
    const std::string below = qualifiedDirectory + entry.Name + "/";
    directories.push_back(below);
    Echo(entry.Name);
    // Recursing right after the push gives pre-order, so a directory precedes its subtree. One
    // failure anywhere stops the whole walk.
    if (!ListAllDirectories(below, directories)) return 0;
  }
  return 1;
}

int VeskDiskObject::CopyDirectoryFiles(const std::string& qualifiedSource,
                                       const std::string& qualifiedDestination) {
  TStringArray names;
  // Files are listed before the destination is made, so a missing source creates nothing.
  if (!ListFiles(kAllFiles, qualifiedSource, names, false)) return 0;
  if (!MakeDirectoryChain(qualifiedDestination)) return 0;
  for (const std::string& name : names) {
    Echo(name);
    const std::string from = qualifiedSource + name;
    const std::string to = qualifiedDestination + name;
    if (const int error = CopyOneFile(from, to)) {
      SetSystemErrorMessage(error, from + " -> " + to);
      return 0;
    }
  }
  return 1;
}

int VeskDiskObject::EmptyQualifiedDirectory(const std::string& qualifiedDirectory) {
  TStringArray names;
  // Only files are unlinked; subdirectories are filtered out by ListFiles.
  if (!ListFiles(kAllFiles, qualifiedDirectory, names, false)) return 0;
  for (const std::string& name : names) {
    Echo(name);
    const std::string path = qualifiedDirectory + name;
    if (::unlink(path.c_str()) != 0) {
      SetSystemErrorMessage(errno, path);
      return 0;
    }
  }
  return 1;
}

int VeskDiskObject::RemoveQualifiedDirectory(const std::string& qualifiedDirectory) {
  // Files must go first, because rmdir removes only an empty directory; a remaining subdirectory
  // still makes it fail.
  if (!EmptyQualifiedDirectory(qualifiedDirectory)) return 0;
  Echo(qualifiedDirectory);
  if (::rmdir(qualifiedDirectory.c_str()) != 0) {
    SetSystemErrorMessage(errno, qualifiedDirectory);
    return 0;
  }
  return 1;
}
