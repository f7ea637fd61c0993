// SPDX-License-Identifier: Apache-2.0
// Line errors and the network information boxes.
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "palisar/line/veskcommcluster.h"
#include "palisar/line/vesklineerror.h"
#include "platform/net/tinetsocketaddress.h"
#include "platform/net/wsaerrors.h"
#include "platform/window/twindow.h"
#include "tests/support/headlessapp.h"

namespace {

// Each row pairs an error number and a buffer size with the reason expected back. The size counts
// the terminating zero: "Connection refused" cut to size 8 keeps seven characters, "Connect".
// Sizes 1 and 0 both leave an empty text, and a number with no known reason, such as 12345, gives
// a generic one.
TEST(VeskLineError, KeepsTheReasonCutToItsSize) {
  struct Row {
    int error;
    int size;
    const char* reason;
  };
  const Row rows[] = {
      {WSAECONNREFUSED, 64, "Connection refused"},
      {WSAECONNREFUSED, 8, "Connect"},
      {WSAECONNREFUSED, 1, ""},
      {WSAECONNREFUSED, 0, ""},
      {WSAHOST_NOT_FOUND, 64, "Host not found"},
      {12345, 64, "Unknown network error"},
  };
  for (const Row& row : rows) {
    VeskLineError error(row.error, row.size);
    EXPECT_STREQ(error.ReportError(), row.reason) << row.error << " size " << row.size;
    EXPECT_EQ(error.GetErrorNumber(), row.error);
  }
  // The class name is reported even for error number 0.
  EXPECT_STREQ(VeskLineError(0, 4).GetClassNameA(), "VeskLineError");
}

// The headless application's presenter records message boxes instead of showing them, so tests
// read back each box's caption, parent and text.
class CommCluster : public ::testing::Test {
 protected:
  vesktest::HeadlessApp m_app;
  TWindow m_window{nullptr, "emulator"};
  char m_name[8] = "cluster";

  static std::string HostName() {
    // The buffer starts zeroed and gethostname is given one byte less than its size, so the last
    // byte stays a terminating zero even if the name is cut.
    char name[256] = "";
    ::gethostname(name, sizeof name - 1);
    return name;
  }

  // The computer's own name is looked up only where the hosts file answers it, so
  // that no test asks a name server.
  static bool HostsFileKnows(const std::string& name) {
    std::ifstream hosts("/etc/hosts");
    std::string line;
    while (std::getline(hosts, line)) {
      // Text from '#' on is dropped, the first field (the address) is skipped, and only the names
      // after it are compared, each exactly.
      std::istringstream fields(line.substr(0, line.find('#')));
      std::string field;
      fields >> field;  // the address
      while (fields >> field) {
        if (field == name) return true;
      }
    }
    return false;
  }
};

// The window is given only at construction here, and no call shows a box; the next test gets one
// after SetMainWindow.
TEST_F(CommCluster, ShowsNothingWithoutAMainWindow) {
  VeskCommCluster cluster(m_name, &m_window);
  EXPECT_STREQ(cluster.GetClassNameA(), "VeskCommCluster");
  EXPECT_TRUE(cluster.IsAvailable());
  cluster.GetCommClusterInfo();
  cluster.GetComputerCommInfo();
  cluster.ShowAllInfo();
  EXPECT_TRUE(m_app.Presenter().Boxes().empty());
  EXPECT_STREQ(cluster.GetComputerNameA(), HostName().c_str());
  EXPECT_EQ(std::string(cluster.GetClusterInfo()), cluster.GetDescription());
}

TEST_F(CommCluster, ClusterInfoBox) {
  VeskCommCluster cluster(m_name, nullptr);
  cluster.SetMainWindow(&m_window);
  cluster.GetCommClusterInfo();
  // The expected "Maximum connections" figure is the process's current soft limit on open files,
  // read the same way here.
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const auto boxes = m_app.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "Network Info");
  EXPECT_EQ(boxes[0].Parent, m_window.GetHandle());
  EXPECT_EQ(boxes[0].Text, cluster.GetDescription() + "\nVersion: 1\nUpdate: 1\nMaximum connections: " +
                               std::to_string(limit.rlim_cur) + "\n\nSystem:  \n" +
                               cluster.GetSystemStatus() + "\n");
}

TEST_F(CommCluster, ComputerInfoAndAllInfo) {
  const std::string host = HostName();
  // Skipped unless the hosts file names this machine, so the address lookup never reaches a name
  // server.
  if (!HostsFileKnows(host)) GTEST_SKIP() << "the hosts file does not name " << host;
  VeskCommCluster cluster(m_name, nullptr);
  cluster.SetMainWindow(&m_window);
  const std::string address = cluster.GetComputerAddress();
  EXPECT_TRUE(TINetSocketAddress::IsAddressDottedDecimal(address.c_str())) << address;

  cluster.GetComputerCommInfo();
  cluster.ShowAllInfo();
  const auto boxes = m_app.Presenter().Boxes();
  // GetComputerCommInfo shows one box and ShowAllInfo a second one that combines both kinds of
  // information.
  ASSERT_EQ(boxes.size(), 2u);
  const std::string computer = "Computer Name:\n" + host + "\n\nComputer IP Address:\n" + address;
  EXPECT_EQ(boxes[0].Caption, "Computer's Info");
  EXPECT_EQ(boxes[0].Text, computer + "\n");
  EXPECT_EQ(boxes[1].Caption, "Network Info");
  // Within each part the lines end in "\n", but the combined box joins the cluster text and the
  // computer part with "\r\n\r\n".
  EXPECT_EQ(boxes[1].Text, cluster.CommClusterInfoText() + "\r\n\r\n" + computer + "\n");
}

}  // namespace
