// SPDX-License-Identifier: Apache-2.0
// Whole-file saves: content and permissions, failures that leave the old file, leftovers removed.
#include "platform/winapi/wholefile.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winapi/wholefile_p.h"
#include "tests/support/scratchdir.h"

namespace {

// Opens in binary mode so the bytes compare exactly with the saved string, with no newline
// translation.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Sorts the names so that a listing can be compared with a sorted expected vector whatever order
// the directory iterator gives; dot-names are listed too, which is how leftover temporaries become
// visible.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

::mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type bits,
  // so the result compares directly with modes such as 0600.
  return info.st_mode & 07777;
}

// Each case runs with unnamed temporaries (where this file system has them) and with named ones.
class WholeFileTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter decides whether saves may use unnamed temporaries; TearDown allows them again so
  // that later suites are not left with named ones forced.
  void SetUp() override { detail::AllowUnnamedTemporaries(GetParam()); }
  void TearDown() override { detail::AllowUnnamedTemporaries(true); }
  vesktest::ScratchDir m_dir;
};

TEST_P(WholeFileTest, ReplacesContentWithItsPermissionsAndLeavesNothingElse) {
  // Each case works in its own scratch folder, and the listing of that folder is how the tests
  // prove that no temporary is left behind.
  const std::string target = m_dir / "list.mep";
  // Saving twice with different modes shows that a replacing save applies the new mode (0644 then
  // 0600) instead of keeping the old file's.
  ASSERT_EQ(WholeFile::Save(target, "first", 0644), 0);
  ASSERT_EQ(WholeFile::Save(target, "second, longer", 0600), 0);
  EXPECT_EQ(ReadAll(target), "second, longer");
  EXPECT_EQ(ModeOf(target), 0600u);
  // With umask 027, LessUmask turns 0666 into 0666 & ~027 = 0640, checked below; the old umask is
  // put back straight after the save.
  const ::mode_t old = ::umask(027);
  EXPECT_EQ(WholeFile::Save(target, "third", 0666, WholeFile::Permissions::LessUmask), 0);
  ::umask(old);
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Names(m_dir.Path()), std::vector<std::string>{"list.mep"});
}

TEST_P(WholeFileTest, UncommittedSaveLeavesTargetAndFolderAsTheyWere) {
  const std::string target = m_dir / "key.pk";
  ASSERT_EQ(WholeFile::Save(target, "old", 0600), 0);
  {
    // The file is opened and written but goes out of scope at the end of the block without being
    // committed, so its temporary must be discarded: the target still reads "old" and no extra
    // entry appears.
    WholeFile file(target, 0600);
    ASSERT_EQ(file.Open(), 0);
    ASSERT_EQ(file.Write("new", 3), 0);
  }
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(Names(m_dir.Path()), std::vector<std::string>{"key.pk"});
}

TEST_P(WholeFileTest, FailedSaveLeavesTheOldFileUnchanged) {
  const std::string target = m_dir / "crl.db";
  ASSERT_EQ(WholeFile::Save(target, "old content", 0644), 0);

  // A size limit: the write fails with EFBIG (SIGXFSZ ignored, as a host under limits must).
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // The current file-size limit is kept so that it can be restored; the soft limit is the one
  // lowered.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // A 4-byte limit makes the 20-byte new content fail, and with SIGXFSZ ignored the write returns
  // EFBIG instead of the process being killed.
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Save reports the errno value as its result; the limit and the handler are restored before any
  // check, so a failing expectation cannot leave them in force.
  const int limited = WholeFile::Save(target, "new content, too big", 0644);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(limited, EFBIG);
  // The target still holds the old content, so the failed write only ever reached a temporary.
  EXPECT_EQ(ReadAll(target), "old content");

  // A missing folder, and a target that is a folder: refused, nothing made.
  EXPECT_EQ(WholeFile::Save(m_dir / "missing/file", "x", 0644), ENOENT);
  // The target path is a non-empty folder; only some nonzero error is required, and the listing
  // below shows that neither refusal left a temporary or created "missing".
  m_dir.MakeDir("folder/inside");
  EXPECT_NE(WholeFile::Save(m_dir / "folder", "x", 0644), 0);
  EXPECT_EQ(Names(m_dir.Path()), (std::vector<std::string>{"crl.db", "folder"}));
}

TEST_P(WholeFileTest, NextSaveRemovesAbandonedTemporariesOfItsTargetOnly) {
  const std::string target = m_dir / "X509CertDB.mep";
  // Left by killed saves of this target, and names that are not such leftovers.
  m_dir.Write(".X509CertDB.mep.0123456789ab.tmp", "torn");
  m_dir.Write(".X509CertDB.mep.zzzzzzzzzzzz.tmp", "torn");
  m_dir.Write(".other.mep.0123456789ab.tmp", "someone else's");
  m_dir.Write(".X509CertDB.mep.backup.tmp", "kept");
  m_dir.Write("X509CertDB.mep.backup", "kept");
  // A save in progress in another process holds the lock on its temporary.
  m_dir.Write(".X509CertDB.mep.inprogress00.tmp", "in progress");
  // The in-progress name also matches the pattern, so only the lock protects it; flock locks
  // belong to the open file description, which means the save's own open of this name conflicts
  // with it even within the same process.
  const int held = ::open((m_dir / ".X509CertDB.mep.inprogress00.tmp").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  ASSERT_EQ(WholeFile::Save(target, "list", 0644), 0);
  ::close(held);
  // Only the two unlocked leftovers of this target are gone; another target's temporary, names
  // outside the pattern and the locked temporary remain next to the new file.
  EXPECT_EQ(Names(m_dir.Path()), (std::vector<std::string>{".X509CertDB.mep.backup.tmp", ".X509CertDB.mep.inprogress00.tmp",
                                                           ".other.mep.0123456789ab.tmp", "X509CertDB.mep",
                                                           "X509CertDB.mep.backup"}));
}

// Runs every WholeFileTest case twice, with the parameter shown as "Unnamed" for true and "Named"
// for false.
INSTANTIATE_TEST_SUITE_P(Temporaries, WholeFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Unnamed" : "Named"; });

TEST(WholeFileNames, RecognisesOnlyItsOwnPattern) {
  struct Case {
    const char* name;
    bool temporary;
  } const cases[] = {
      {".a.mep.0123456789az.tmp", true}, {".a.mep.0123456789AZ.tmp", false}, {"a.mep.0123456789az.tmp", false},
      {".a.mep.0123456789a.tmp", false}, {".a.mep.0123456789az.tm", false},  {".b.mep.0123456789az.tmp", false},
      {".a.mep.0123456789az.tmpx", false}, {".a.mep..0123456789a.tmp", false},
  };
  // The cases reject uppercase letters, a missing leading dot, 11 characters, a shortened or
  // extended suffix, another target, and a dot inside the 12 characters; only the exact lowercase
  // form is accepted.
  for (const Case& c : cases) EXPECT_EQ(detail::IsTemporaryName(c.name, "a.mep"), c.temporary) << c.name;
}

}  // namespace
