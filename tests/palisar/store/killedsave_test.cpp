// SPDX-License-Identifier: Apache-2.0
// A process killed at random moments while saving the certificate list: the list is
// always whole (the old or the new content), and the next save leaves no temporary behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "palisar/crypto/opensslptr.h"
#include "palisar/store/veskx509util.h"
#include "platform/winapi/wholefile_p.h"
#include "tests/palisar/x509/x509fixture.h"

namespace {

using vesktest::Issued;

class KilledSave : public vesktest::AppDirFixture, public ::testing::Test {
 protected:
  // Forks a process that saves the lists in turn until killed (named: without
  // unnamed temporaries, as on a file system that has none); answers its pid once it
  // has begun saving.
  pid_t StartSaver(STACK_OF(X509)* listA, STACK_OF(X509)* listB, bool named) {
    int started[2];
    if (::pipe(started) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(started[0]);
      detail::AllowUnnamedTemporaries(!named);
      if (::write(started[1], "s", 1) != 1) ::_exit(1);
      for (unsigned long round = 0;; ++round) {
        STACK_OF(X509)* list = round % 2 ? listB : listA;
        if (m_util.SaveCertificatesStack(VeskX509Util::kOther, &list) != 0) ::_exit(1);
      }
    }
    ::close(started[1]);
    char byte = 0;
    const bool running = pid > 0 && ::read(started[0], &byte, 1) == 1;
    ::close(started[0]);
    if (pid > 0 && !running) ::waitpid(pid, nullptr, 0);
    return running ? pid : -1;
  }

  VeskX509Util m_util{nullptr, &m_security};
};

TEST_F(KilledSave, ListIsAlwaysWholeAndTheNextSaveLeavesNoTemporary) {
  Issued root = vesktest::MakeCert(vesktest::CaSpec("Kill Root"));
  std::vector<Issued> leaves;
  for (int i = 0; i < 5; ++i) leaves.push_back(vesktest::MakeCert(vesktest::LeafSpec("leaf" + std::to_string(i)), &root));
  const std::string listA = m_dir / "a.pem";
  const std::string listB = m_dir / "b.pem";
  vesktest::WritePemCerts(listA, {leaves[0].get(), leaves[1].get()});
  vesktest::WritePemCerts(listB, {root.get(), leaves[2].get(), leaves[3].get(), leaves[4].get()});
  palisar::crypto::X509StackPtr stackA(sk_X509_new_null());
  palisar::crypto::X509StackPtr stackB(sk_X509_new_null());
  // Each stack owns a reference of its own.
  for (X509* cert : {leaves[0].get(), leaves[1].get()}) sk_X509_push(stackA.get(), (::X509_up_ref(cert), cert));
  for (X509* cert : {root.get(), leaves[2].get(), leaves[3].get(), leaves[4].get()})
    sk_X509_push(stackB.get(), (::X509_up_ref(cert), cert));
  const std::string contentA = vesktest::ReadText(listA);
  const std::string contentB = vesktest::ReadText(listB);
  const std::string target = m_dir / "security/certificates/other/X509CertDB.mep";
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  std::filesystem::create_directories(folder);

  std::mt19937 random(12345);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int kills = 0;
  int leftoversSeen = 0;
  for (int round = 0; round < 300 && std::chrono::steady_clock::now() < deadline; ++round) {
    const pid_t pid = StartSaver(stackA.get(), stackB.get(), round % 2 == 1);
    ASSERT_GT(pid, 0) << "the saver did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself";
    ++kills;
    if (std::filesystem::exists(target)) {
      const std::string content = vesktest::ReadText(target);
      ASSERT_TRUE(content == contentA || content == contentB) << "torn list after kill " << kills << ":\n" << content;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename() != "X509CertDB.mep") ++leftoversSeen;
  }
  EXPECT_GE(kills, 100);

  // The next save of the list removes every leftover of the interrupted ones.
  STACK_OF(X509)* raw = stackA.get();
  ASSERT_EQ(m_util.SaveCertificatesStack(VeskX509Util::kOther, &raw), 0u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"X509CertDB.mep"});
  std::printf("%d kills, %d temporary names seen between kills\n", kills, leftoversSeen);
}

}  // namespace
