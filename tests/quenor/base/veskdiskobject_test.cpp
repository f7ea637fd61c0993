// SPDX-License-Identifier: Apache-2.0
// The disk object on real temporary trees: full paths, chains, copies, walks, removal, error texts.
#include "quenor/base/veskdiskobject.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/winapi/fileapi.h"
#include "platform/window/twindow.h"
#include "quenor/base/veskpath_p.h"
#include "tests/support/headlessapp.h"
#include "tests/support/scratchdir.h"

namespace {

namespace fs = std::filesystem;
using vesktest::ReadFile;
using vesktest::ScratchDir;

// Text expected, instead of a system message, when the path or list argument is empty.
constexpr char kInternal[] = "VeskDiskObject internal error";

// Expected failure text: the system message for the errno value, a space, then the path the
// failing call names.
std::string SystemError(int code, const std::string& text) {
  return FormatSystemMessage(static_cast<DWORD>(code)) + " " + text;
}

// Members are built in declaration order: the headless app exists before the window, and the
// window before the disk object that takes its address. Errors therefore reach the caption and are
// torn down in reverse.
class DiskObjectTest : public ::testing::Test {
 protected:
  vesktest::HeadlessApp m_app;
  ScratchDir m_dir;
  TWindow m_status{nullptr, "status"};
  VeskDiskObject m_disk{&m_status};
};

// Runs with the current directory moved into the scratch tree, and moves it back.
class InDirectory {
 public:
  // The current directory is saved in the initializer, before chdir, and the destructor restores
  // it so later tests see the original. Non-fatal EXPECTs let the restore run even after a
  // failure.
  explicit InDirectory(const std::string& path) : m_saved(detail::CurrentDirectory()) {
    EXPECT_EQ(::chdir(path.c_str()), 0);
  }
  ~InDirectory() { EXPECT_EQ(::chdir(m_saved.c_str()), 0); }

 private:
  std::string m_saved;
};

// Qualifying is pure text work. Backslashes become slashes, relative input is joined to the
// current directory and ".." drops a component. "C:" is just another relative segment, and a
// leading double backslash keeps two slashes. The directory form ends with a slash, and empty
// input gives the current directory. The check after each case confirms the directory never
// changed.
TEST_F(DiskObjectTest, QualifiesByArithmeticWithoutChangingDirectory) {
  m_dir.MakeDir("App/Bin");
  const std::string root = m_dir.Path();
  const std::string bin = root + "/App/Bin";
  InDirectory in(bin);
  struct Case {
    const char* input;
    bool directory;
    std::string expected;
  };
  const Case cases[] = {
      {"x.txt", false, bin + "/x.txt"},
      {"\\Temp\\x.txt", false, "/Temp/x.txt"},
      {"..\\..\\x.txt", false, root + "/x.txt"},
      {"../Data/x.txt", false, root + "/App/Data/x.txt"},
      {"Sub\\x.txt", false, bin + "/Sub/x.txt"},
      {"/abs/x", false, "/abs/x"},
      {"C:/Data/Certs", true, bin + "/C:/Data/Certs/"},
      {"/Data\\Certs", true, "/Data/Certs/"},
      {"\\\\server\\share", true, "//server/share/"},
      {"", true, bin + "/"},
      {"sub/", true, bin + "/sub/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string path = c.input;
    if (c.directory) {
      m_disk.QualifyPath(path);
    } else {
      m_disk.QualifyFile(path);
    }
    EXPECT_EQ(path, c.expected);
    EXPECT_EQ(detail::CurrentDirectory(), bin);
  }
  // Builds "../" repeated 40 times, 120 characters with every third a slash. That climbs far above
  // the real depth, and climbing past the root stops at "/".
  std::string climb(40 * 3, '.');
  for (std::size_t i = 2; i < climb.size(); i += 3) climb[i] = '/';
  std::string high = climb + "x";
  m_disk.QualifyFile(high);
  EXPECT_EQ(high, "/x");
  EXPECT_EQ(m_disk.GetFileName("a\\b\\c.pem"), "c.pem");
  // GetFileName only cuts the last component from the text, while GetDirectoryName also qualifies
  // against the current directory.
  EXPECT_EQ(m_disk.GetDirectoryName("a\\b\\c.pem"), bin + "/a/b");
}

TEST_F(DiskObjectTest, CreatesDirectoryChains) {
  m_dir.MakeDir("one");
  // Missing intermediate levels are created and backslashes accepted. An existing directory still
  // returns 1. A success leaves the error message empty.
  EXPECT_EQ(m_disk.CreateDirectoryA(m_dir / "one\\two\\three"), 1);
  EXPECT_TRUE(fs::is_directory(m_dir / "one/two/three"));
  EXPECT_EQ(m_disk.GetErrorMessage(), "");
  EXPECT_EQ(m_disk.CreateDirectoryA(m_dir / "one/two"), 1);

  m_dir.Write("file", "x");
  // When a component is a regular file the call fails with EEXIST naming that component, not the
  // full requested path. The same text is written to the status window's caption.
  EXPECT_EQ(m_disk.CreateDirectoryA(m_dir / "file/below"), 0);
  EXPECT_EQ(m_disk.GetErrorMessage(), SystemError(EEXIST, m_dir / "file"));
  EXPECT_EQ(m_status.GetCaption(), m_disk.GetErrorMessage());

  EXPECT_EQ(m_disk.CreateDirectoryA(""), 0);
  EXPECT_EQ(m_disk.GetErrorMessage(), kInternal);
  EXPECT_EQ(m_status.GetCaption(), kInternal);
}

TEST_F(DiskObjectTest, FilesExistCreateAndRemove) {
  m_dir.Write("a.txt", "content");
  // Only regular files count: a directory answers 0. A missing file answers 0 without setting an
  // error message.
  EXPECT_EQ(m_disk.FileExists(m_dir / "a.txt"), 1);
  EXPECT_EQ(m_disk.FileExists(m_dir.Path()), 0);
  EXPECT_EQ(m_disk.FileExists(m_dir / "missing.txt"), 0);
  EXPECT_EQ(m_disk.GetErrorMessage(), "");
  EXPECT_EQ(m_disk.FileExists(""), 0);
  EXPECT_EQ(m_disk.GetErrorMessage(), kInternal);
  {
    // Another writer holding the file open does not hide it.
    const int fd = ::open((m_dir / "a.txt").c_str(), O_WRONLY);
    EXPECT_EQ(m_disk.FileExists(m_dir / "a.txt"), 1);
    ::close(fd);
  }

  // Missing parent directories are created. On an existing file the call succeeds and truncates it
  // to empty.
  EXPECT_EQ(m_disk.CreateFileA(m_dir / "new\\dir\\b.txt"), 1);
  EXPECT_TRUE(fs::is_regular_file(m_dir / "new/dir/b.txt"));
  EXPECT_EQ(m_disk.CreateFileA(m_dir / "a.txt"), 1);
  EXPECT_EQ(ReadFile(m_dir / "a.txt"), "");

  EXPECT_EQ(m_disk.RemoveFile(m_dir / "a.txt"), 1);
  EXPECT_FALSE(fs::exists(m_dir / "a.txt"));
  // A second removal fails with ENOENT naming the path.
  EXPECT_EQ(m_disk.RemoveFile(m_dir / "a.txt"), 0);
  EXPECT_EQ(m_disk.GetErrorMessage(), SystemError(ENOENT, m_dir / "a.txt"));
}

TEST_F(DiskObjectTest, CopiesFilesAndLists) {
  m_dir.Write("src/a.pem", "A");
  m_dir.Write("src/b.key", "B");
  ::chmod((m_dir / "src/b.key").c_str(), 0600);
  m_dir.MakeDir("src/sub");

  // The target is a directory, created when missing, and the file keeps its name there.
  EXPECT_EQ(m_disk.CopyFileA(m_dir / "src/a.pem", m_dir / "one"), 1);
  EXPECT_EQ(ReadFile(m_dir / "one/a.pem"), "A");
  EXPECT_EQ(m_disk.CopyFileA(m_dir / "src/none", m_dir / "one"), 0);
  EXPECT_EQ(m_disk.GetErrorMessage(), SystemError(ENOENT, m_dir / "src/none"));
  // Onto itself: refused, and the file keeps its content.
  EXPECT_EQ(m_disk.CopyFileA(m_dir / "src/a.pem", m_dir / "src"), 0);
  EXPECT_EQ(ReadFile(m_dir / "src/a.pem"), "A");

  // CopyFiles copies only the top-level regular files, skipping the subdirectory, and keeps
  // permission bits such as 0600.
  EXPECT_EQ(m_disk.CopyFiles(m_dir / "src", m_dir / "all"), 1);
  EXPECT_EQ(ReadFile(m_dir / "all/b.key"), "B");
  EXPECT_EQ(fs::status(m_dir / "all/b.key").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(m_dir / "all/sub"));

  TStringArray list{m_dir / "src/a.pem", "", m_dir / "src/gone.pem"};
  // The empty entry and the missing file do not stop a.pem from being copied. The call still
  // returns 0, and the message names the missing source and its destination joined by " -> ".
  EXPECT_EQ(m_disk.CopyFiles(list, m_dir / "listed"), 0);
  EXPECT_EQ(ReadFile(m_dir / "listed/a.pem"), "A");
  EXPECT_EQ(m_disk.GetErrorMessage(),
            SystemError(ENOENT, m_dir / "src/gone.pem" + " -> " + m_dir / "listed/gone.pem"));
  TStringArray none;
  EXPECT_EQ(m_disk.CopyFiles(none, m_dir / "listed"), 0);
  EXPECT_EQ(m_disk.GetErrorMessage(), kInternal);

  TStringArray names;
  // A last argument of 0 gives bare names and 1 gives full paths, as the filtered call below
  // shows.
  EXPECT_EQ(m_disk.EnumFilesInDirectory(m_dir / "src", names, 0), 1);
  EXPECT_EQ(names, (TStringArray{"a.pem", "b.key"}));
  TStringArray full;
  EXPECT_EQ(m_disk.EnumFilesInDirectoryWithFilter("*.pem", m_dir / "src", full, 1), 1);
  EXPECT_EQ(full, (TStringArray{m_dir / "src/a.pem"}));
  TStringArray nothing;
  // With no match the call returns 0, adds nothing and reports ENOENT against the pattern path.
  EXPECT_EQ(m_disk.EnumFilesInDirectoryWithFilter("*.crl", m_dir / "src", nothing, 1), 0);
  EXPECT_TRUE(nothing.empty());
  EXPECT_EQ(m_disk.GetErrorMessage(), SystemError(ENOENT, m_dir / "src/*.crl"));
  // An empty directory is no failure: the search still finds its own entries.
  m_dir.MakeDir("empty");
  EXPECT_EQ(m_disk.EnumFilesInDirectory(m_dir / "empty", nothing, 1), 1);
  TStringArray dirs;
  EXPECT_EQ(m_disk.EnumDirectories(m_dir / "src", dirs), 1);
  EXPECT_EQ(dirs, (TStringArray{"sub"}));
}

TEST_F(DiskObjectTest, WalksAndCopiesTreesDepthFirst) {
  m_dir.Write("tree/top.txt", "t");
  m_dir.Write("tree/a/x/deep.pem", "d");
  m_dir.Write("tree/a/x/deep.txt", "e");
  m_dir.MakeDir("tree/a/x/y");
  m_dir.Write("tree/b/b.pem", "b");
  m_dir.MakeDir("tree/c");
  const std::string tree = m_dir / "tree/";

  TStringArray dirs;
  // Every directory below the root is listed, without the root itself, as a full path with a
  // trailing slash. Each parent precedes its children.
  EXPECT_EQ(m_disk.EnumAllDirectories(m_dir / "tree", dirs), 1);
  EXPECT_EQ(dirs, (TStringArray{tree + "a/", tree + "a/x/", tree + "a/x/y/", tree + "b/",
                                tree + "c/"}));

  TStringArray files;
  EXPECT_EQ(m_disk.EnumAllFilesWithFilter("*.pem", m_dir / "tree", files), 1);
  EXPECT_EQ(files, (TStringArray{tree + "a/x/deep.pem", tree + "b/b.pem"}));
  TStringArray all;
  // The count of 3 leaves out top.txt: EnumAllFiles collects only files inside subdirectories. The
  // flat tree, with a file only at its top, gives an empty list.
  EXPECT_EQ(m_disk.EnumAllFiles(m_dir / "tree", all), 1);
  EXPECT_EQ(all.size(), 3u);

  m_dir.Write("flat/f.txt", "f");
  TStringArray flat;
  EXPECT_EQ(m_disk.EnumAllFiles(m_dir / "flat", flat), 1);
  EXPECT_TRUE(flat.empty());

  // CopyDirectories recreates the whole tree, empty directories included. CopyDirectory copies
  // just the top-level files.
  EXPECT_EQ(m_disk.CopyDirectories(m_dir / "tree", m_dir / "copy"), 1);
  EXPECT_EQ(ReadFile(m_dir / "copy/top.txt"), "t");
  EXPECT_EQ(ReadFile(m_dir / "copy/a/x/deep.pem"), "d");
  EXPECT_TRUE(fs::is_directory(m_dir / "copy/a/x/y"));
  EXPECT_TRUE(fs::is_directory(m_dir / "copy/c"));

  EXPECT_EQ(m_disk.CopyDirectory(m_dir / "tree", m_dir / "shallow"), 1);
  EXPECT_TRUE(fs::exists(m_dir / "shallow/top.txt"));
  EXPECT_FALSE(fs::exists(m_dir / "shallow/a"));

  TStringArray missing;
  EXPECT_EQ(m_disk.EnumAllDirectories(m_dir / "nowhere", missing), 0);
  // With a missing root the error names the search pattern formed by appending "*.*".
  EXPECT_EQ(m_disk.GetErrorMessage(), SystemError(ENOENT, m_dir / "nowhere/*.*"));
}

TEST_F(DiskObjectTest, EmptiesAndRemovesTrees) {
  m_dir.Write("tree/top.txt", "t");
  m_dir.Write("tree/a/x/deep.pem", "d");
  m_dir.Write("tree/b/b.pem", "b");

  // EmptyDirectory deletes files at the top level only. EmptyDirectories deletes files at every
  // depth but keeps the directories themselves.
  EXPECT_EQ(m_disk.EmptyDirectory(m_dir / "tree"), 1);
  EXPECT_FALSE(fs::exists(m_dir / "tree/top.txt"));
  EXPECT_TRUE(fs::exists(m_dir / "tree/b/b.pem"));

  EXPECT_EQ(m_disk.EmptyDirectories(m_dir / "tree"), 1);
  EXPECT_FALSE(fs::exists(m_dir / "tree/a/x/deep.pem"));
  EXPECT_TRUE(fs::is_directory(m_dir / "tree/a/x"));

  m_dir.Write("tree/a/again.txt", "g");
  EXPECT_EQ(m_disk.RemoveDirectoryA(m_dir / "tree/b"), 1);
  EXPECT_FALSE(fs::exists(m_dir / "tree/b"));
  // Not empty of directories: the error names the directory.
  EXPECT_EQ(m_disk.RemoveDirectoryA(m_dir / "tree/a"), 0);
  // The path in the message carries a trailing slash.
  EXPECT_EQ(m_disk.GetErrorMessage(), SystemError(ENOTEMPTY, m_dir / "tree/a/"));

  // The whole tree is removed. The empty path gives the internal error text.
  EXPECT_EQ(m_disk.RemoveDirectories(m_dir / "tree"), 1);
  EXPECT_FALSE(fs::exists(m_dir / "tree"));
  EXPECT_EQ(m_disk.RemoveDirectories(""), 0);
  EXPECT_EQ(m_disk.GetErrorMessage(), kInternal);
}

TEST_F(DiskObjectTest, ApplicationDirectoryOrder) {
  // The value is copied into a string first, because setenv and unsetenv may invalidate the
  // pointer getenv returned.
  const char* savedEnv = std::getenv("VESK_APP_DIR");
  const std::string saved = savedEnv ? savedEnv : "";
  ::unsetenv("VESK_APP_DIR");
  // The directory set through SetApplicationDirectory is process-wide. An empty value clears it,
  // so the lookup falls back to the next source.
  VeskDiskObject::SetApplicationDirectory("");

  std::string dir;
  // Order of sources: the set value wins, then VESK_APP_DIR, then the directory of the running
  // executable. Backslashes are converted and trailing separators stripped. 0 means success.
  ASSERT_EQ(m_disk.GetApplicationDirectory(dir), 0);
  EXPECT_EQ(dir, fs::read_symlink("/proc/self/exe").parent_path().string());

  ::setenv("VESK_APP_DIR", (m_dir.Path() + "\\env\\").c_str(), 1);
  ASSERT_EQ(m_disk.GetApplicationDirectory(dir), 0);
  EXPECT_EQ(dir, m_dir / "env");

  VeskDiskObject::SetApplicationDirectory(m_dir.Path() + "/host/");
  ASSERT_EQ(m_disk.GetApplicationDirectory(dir), 0);
  EXPECT_EQ(dir, m_dir / "host");

  // Clearing the set value and restoring the variable keeps this process-wide state from leaking
  // into other tests.
  VeskDiskObject::SetApplicationDirectory("");
  if (savedEnv) {
    ::setenv("VESK_APP_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("VESK_APP_DIR");
  }
}

}  // namespace
