// SPDX-License-Identifier: Apache-2.0
// VeskFile: creation dispositions, reopening, length, status in UTC and applying times.
#include "quenor/base/veskfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "tests/support/scratchdir.h"

namespace {

using vesktest::ReadFile;
using vesktest::ScratchDir;

// Windows-style dispositions are mapped onto files here. Failures report errno values through
// GetLastError. TRUNCATE_EXISTING without write access and the unknown disposition 9 fail with
// EINVAL and leave "old" intact.
TEST(VeskFile, CreationDispositions) {
  ScratchDir dir;
  struct Case {
    const char* name;
    bool exists;
    DWORD access;
    DWORD creation;
    bool opens;
    DWORD error;          // when it does not open
    const char* content;  // afterwards, when the file exists
  };
  const Case cases[] = {
      {"new on missing", false, GENERIC_WRITE, CREATE_NEW, true, 0, ""},
      {"new on existing", true, GENERIC_WRITE, CREATE_NEW, false, EEXIST, "old"},
      {"always truncates", true, GENERIC_WRITE, CREATE_ALWAYS, true, 0, ""},
      {"existing on missing", false, GENERIC_READ, OPEN_EXISTING, false, ENOENT, nullptr},
      {"existing keeps", true, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, true, 0, "old"},
      {"open always creates", false, GENERIC_READ, OPEN_ALWAYS, true, 0, ""},
      {"open always keeps", true, GENERIC_READ, OPEN_ALWAYS, true, 0, "old"},
      {"truncate existing", true, GENERIC_WRITE, TRUNCATE_EXISTING, true, 0, ""},
      {"truncate needs write", true, GENERIC_READ, TRUNCATE_EXISTING, false, EINVAL, "old"},
      {"unknown disposition", true, GENERIC_READ, 9, false, EINVAL, "old"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A counter gives each case its own file. Write takes a path relative to the scratch
    // directory, so the prefix and its separator are cut off.
    const std::string path = dir / ("f" + std::to_string(n++));
    if (c.exists) dir.Write(path.substr(dir.Path().size() + 1), "old");
    VeskFile file;
    EXPECT_EQ(file.Open(path.c_str(), c.access, FILE_SHARE_READ, c.creation, 0), c.opens);
    if (!c.opens) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    file.Close();
    // A null content marks cases where no file should be checked afterwards.
    if (c.content) {
      EXPECT_EQ(ReadFile(path), c.content);
    }
  }
}

TEST(VeskFile, ReadWriteLengthAndReopen) {
  ScratchDir dir;
  VeskFile file;
  // Close returns false when nothing is open, including right after a successful close.
  EXPECT_FALSE(file.Close());
  const std::string path = dir.Path() + "\\k.kbd";
  ASSERT_TRUE(file.Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0));
  // Opening an object that is already open fails and leaves the first handle in use, so the write
  // still reaches it.
  EXPECT_FALSE(file.Open(path.c_str(), GENERIC_READ, 0, OPEN_EXISTING, 0));
  EXPECT_TRUE(file.Write("keys", 4));
  EXPECT_EQ(file.Length(), 4u);
  // The stored name has the backslash turned into a slash.
  EXPECT_STREQ(file.GetFileName(), (dir / "k.kbd").c_str());
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.Close());

  ASSERT_TRUE(file.Open(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  char buffer[8];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "keys");
  // Read returns the count read, and 0 once the end is reached.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
  EXPECT_STREQ(file.GetClassNameA(), "VeskFile");
}

TEST(VeskFile, StatusInUtcAndApplyingTimes) {
  ScratchDir dir;
  dir.Write("s.txt", "12345");
  SYSTEMTIME now;
  GetSystemTime(&now);

  // Times come back in UTC, hence the year compared against GetSystemTime. A plain file reports
  // FILE_ATTRIBUTE_NORMAL. The search handle stays INVALID_HANDLE_VALUE.
  VeskFileStatus byName{};
  ASSERT_TRUE(VeskFile::GetStatus((dir / "s.txt").c_str(), byName, true));
  EXPECT_EQ(byName.size, 5u);
  EXPECT_EQ(byName.attributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_STREQ(byName.fullName, (dir / "s.txt").c_str());
  EXPECT_EQ(byName.modified.wYear, now.wYear);
  EXPECT_EQ(byName.searchHandle, INVALID_HANDLE_VALUE);

  VeskFile file;
  VeskFileStatus open{};
  // Status of an unopened file object fails.
  EXPECT_FALSE(file.GetStatus(open));
  ASSERT_TRUE(file.Open((dir / "s.txt").c_str(), GENERIC_READ, 0, OPEN_EXISTING, 0));
  ASSERT_TRUE(file.GetStatus(open));
  EXPECT_EQ(open.size, 5u);
  EXPECT_STREQ(open.fullName, byName.fullName);

  VeskFileStatus wanted = byName;
  // The fields run year, month, day of week, day, hour, minute, second, milliseconds. The weekday
  // is given as 0 yet comes back as 6, so it is computed from the date when read.
  wanted.modified = SYSTEMTIME{2001, 2, 0, 3, 4, 5, 6, 0};
  wanted.accessed = SYSTEMTIME{2002, 12, 0, 31, 23, 59, 58, 0};
  ASSERT_TRUE(VeskFile::SetStatus((dir / "s.txt").c_str(), wanted));
  VeskFileStatus after{};
  ASSERT_TRUE(VeskFile::GetStatus((dir / "s.txt").c_str(), after, false));
  EXPECT_EQ(after.modified.wYear, 2001);
  EXPECT_EQ(after.modified.wMonth, 2);
  EXPECT_EQ(after.modified.wDay, 3);
  EXPECT_EQ(after.modified.wHour, 4);
  EXPECT_EQ(after.modified.wSecond, 6);
  EXPECT_EQ(after.modified.wDayOfWeek, 6);  // a Saturday
  EXPECT_EQ(after.accessed.wYear, 2002);

  // Setting the read-only bit applies it; a read-only file refuses further changes.
  wanted.attributes = FILE_ATTRIBUTE_READONLY;
  ASSERT_TRUE(VeskFile::SetStatus((dir / "s.txt").c_str(), wanted));
  ASSERT_TRUE(VeskFile::GetStatus((dir / "s.txt").c_str(), after, true));
  EXPECT_EQ(after.attributes & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
  // The second SetStatus fails because the file is already read-only.
  EXPECT_FALSE(VeskFile::SetStatus((dir / "s.txt").c_str(), wanted));

  VeskFileStatus folder{};
  ASSERT_TRUE(VeskFile::GetStatus(dir.Path().c_str(), folder, true));
  EXPECT_EQ(folder.attributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(VeskFile::GetStatus((dir / "missing").c_str(), folder, true));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
  // A 300-character name component fails, and after the failing calls fullName is left empty.
  const std::string tooLong = dir.Path() + "/" + std::string(300, 'n');
  EXPECT_FALSE(VeskFile::GetStatus(tooLong.c_str(), folder, true));
  EXPECT_STREQ(folder.fullName, "");
}

}  // namespace
