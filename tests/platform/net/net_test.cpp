// SPDX-License-Identifier: Apache-2.0
// The platform's socket pieces: error translation, addresses, host lookup, the sockets layer.
#include <arpa/inet.h>
#include <cerrno>
#include <gtest/gtest.h>

#include <algorithm>
#include <netdb.h>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "platform/net/thostinfomanager.h"
#include "platform/net/tinetsocketaddress.h"
#include "platform/net/tsocketmanager.h"
#include "platform/net/tstreamsocket.h"
#include "platform/net/wsaerrors.h"
#include "platform/window/twindow.h"
#include "tests/support/headlessapp.h"
#include "tests/support/loopbackpeer.h"

namespace {

// Each row says whether error is an errno or a resolver code, which selects the translation that
// is checked.
TEST(WsaErrors, TranslatesErrnoAndResolverErrors) {
  struct Row {
    int error;
    bool resolver;
    int wsa;
  };
  // EINPROGRESS, as a non-blocking connect reports, maps to WSAEWOULDBLOCK like EWOULDBLOCK
  // itself.
  const Row rows[] = {
      {0, false, 0},
      {ECONNREFUSED, false, WSAECONNREFUSED},
      {ENETUNREACH, false, WSAENETUNREACH},
      {EHOSTUNREACH, false, WSAEHOSTUNREACH},
      {ETIMEDOUT, false, WSAETIMEDOUT},
      {EWOULDBLOCK, false, WSAEWOULDBLOCK},
      {EINPROGRESS, false, WSAEWOULDBLOCK},
      {ECONNRESET, false, WSAECONNRESET},
      {EPIPE, false, WSAESHUTDOWN},
      {EBADF, false, WSAENOTSOCK},
      {EDOM, false, WSAENETDOWN},  // not a socket error: the generic failure
      {0, true, 0},
      {EAI_NONAME, true, WSAHOST_NOT_FOUND},
      {EAI_AGAIN, true, WSATRY_AGAIN},
      {EAI_FAIL, true, WSANO_RECOVERY},
      {EAI_NODATA, true, WSANO_DATA},
      {EAI_MEMORY, true, WSAENOBUFS},
  };
  for (const Row& row : rows) {
    // Rows pass 0 as the second argument, which is used only with EAI_SYSTEM.
    const int got = row.resolver ? WsaFromResolver(row.error, 0) : WsaFromErrno(row.error);
    EXPECT_EQ(got, row.wsa) << (row.resolver ? "resolver " : "errno ") << row.error;
  }
  // EAI_SYSTEM defers to the errno in the second argument, translated as WsaFromErrno would.
  EXPECT_EQ(WsaFromResolver(EAI_SYSTEM, ECONNREFUSED), WSAECONNREFUSED);
}

TEST(WsaErrors, EveryTranslatedNumberHasItsOwnText) {
  // Errnos 1 to 199 must each translate to a number with its own reason text.
  for (int error = 1; error < 200; ++error) {
    const int wsa = WsaFromErrno(error);
    EXPECT_STRNE(WsaReasonText(wsa), "Unknown network error") << "errno " << error;
  }
  EXPECT_STREQ(TSocketError(WSAECONNREFUSED).GetReasonString(), "Connection refused");
  EXPECT_STREQ(TSocketError(WSAHOST_NOT_FOUND).GetReasonString(), "Host not found");
  // The static form also takes a number with no known text and gives the generic one.
  EXPECT_STREQ(TSocketError::GetReasonString(4242), "Unknown network error");
}

TEST(TINetSocketAddress, AcceptsOnlyStrictDottedDecimal) {
  struct Row {
    const char* text;
    bool dotted;
  };
  // Only four decimal parts of at most 255 pass: no host names, short forms, hex parts, trailing
  // space or empty text.
  const Row rows[] = {
      {"10.1.2.3", true}, {"255.255.255.255", true}, {"0.0.0.0", true},
      {"localhost", false}, {"10.1", false}, {"0x7f.0.0.1", false},
      {"256.1.1.1", false}, {"1.2.3.4 ", false}, {"", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TINetSocketAddress::IsAddressDottedDecimal(row.text), row.dotted) << row.text;
  }
  EXPECT_FALSE(TINetSocketAddress::IsAddressDottedDecimal(nullptr));

  // Ports are held in network byte order, hence htons here and ntohs when read back.
  TINetSocketAddress address(htons(23), TINetSocketAddress::kNone);
  // kNone shows as the all-ones address.
  EXPECT_EQ(address.GetNetworkAddressAsString(), "255.255.255.255");
  EXPECT_FALSE(address.SetNetworkAddress("bad"));
  // A rejected text leaves the address as it was.
  EXPECT_EQ(address.GetNetworkAddress(), TINetSocketAddress::kNone);
  EXPECT_TRUE(address.SetNetworkAddress("10.1.2.3"));
  EXPECT_EQ(address.GetNetworkAddressAsString(), "10.1.2.3");
  EXPECT_EQ(ntohs(address.GetPort()), 23);
  EXPECT_EQ(address.GetFamily(), AF_INET);
}

// Texts of either family, the port kept across a change of family.
TEST(TINetSocketAddress, TakesAndGivesAddressesOfBothFamilies) {
  struct Row {
    const char* text;
    bool accepted;
    short family;
    const char* shown;
  };
  // IPv6 texts come back in compressed form: "fe80:0:0:0:0:0:0:1" shows as "fe80::1"; rejected
  // texts keep the default IPv4 0.0.0.0.
  const Row rows[] = {
      {"10.1.2.3", true, AF_INET, "10.1.2.3"},
      {"::1", true, AF_INET6, "::1"},
      {"fe80:0:0:0:0:0:0:1", true, AF_INET6, "fe80::1"},
      {"2001:db8::a:b", true, AF_INET6, "2001:db8::a:b"},
      {"[::1]", false, AF_INET, "0.0.0.0"},
      {"localhost", false, AF_INET, "0.0.0.0"},
      {"::1::2", false, AF_INET, "0.0.0.0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The port is set first, so each row also shows that a change of family keeps it.
    TINetSocketAddress address(htons(992));
    EXPECT_EQ(address.SetAddressText(row.text), row.accepted);
    EXPECT_EQ(address.GetFamily(), row.family);
    EXPECT_EQ(address.GetNetworkAddressAsString(), row.shown);
    EXPECT_EQ(ntohs(address.GetPort()), 992);
    // The raw size follows the family: sockaddr_in6 for IPv6, sockaddr_in otherwise.
    EXPECT_EQ(address.RawSize(), row.family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
  }
  TINetSocketAddress six;
  ASSERT_TRUE(six.SetAddressText("::1"));
  EXPECT_EQ(six.GetNetworkAddress(), TINetSocketAddress::kNone) << "no IPv4 view of an IPv6 address";
  // Setting an IPv4 number turns the address back into the IPv4 family.
  six.SetNetworkAddress(htonl(INADDR_LOOPBACK));
  EXPECT_EQ(six.GetFamily(), AF_INET);
}

class HostLookup : public ::testing::Test {
 protected:
  vesktest::HeadlessApp m_app;
  TWindow m_window{nullptr, "host"};
  std::vector<LPARAM> m_posted;

  void SetUp() override {
    // Records the lParam of every message 1327 posted to the window, the message number these
    // tests give lookups.
    m_window.SetResponse(1327, [this](WPARAM, LPARAM l) {
      m_posted.push_back(l);
      return 0;
    });
  }
};

TEST_F(HostLookup, BlockingLookupOfLocalhost) {
  THostInfoManager lookup;
  char address[32];
  // Returns 0 and writes the first address as dotted text.
  ASSERT_EQ(lookup.GetHostAddress(address, sizeof address, "localhost"), 0);
  EXPECT_STREQ(address, "127.0.0.1");
  std::uint32_t first = 0;
  ASSERT_TRUE(lookup.GetFirstAddress(first));
  EXPECT_EQ(first, htonl(INADDR_LOOPBACK));
  // A null host name fails with WSAEINVAL.
  EXPECT_EQ(lookup.GetHostAddress(address, sizeof address, nullptr), SOCKET_ERROR);
  EXPECT_EQ(lookup.GetLastError(), WSAEINVAL);

  // Every address, both families, with and without a time limit.
  for (int limit : {0, 5000}) {
    std::vector<TINetSocketAddress> all;
    ASSERT_EQ(lookup.GetHostAddresses(all, "localhost", limit), 0);
    std::vector<std::string> texts;
    for (const TINetSocketAddress& a : all) texts.push_back(a.GetNetworkAddressAsString());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "127.0.0.1"), texts.end());
    // The manager keeps the same list it returned.
    EXPECT_EQ(lookup.GetAddresses().size(), all.size());
  }
}

TEST_F(HostLookup, AsynchronousLookupPostsOnceWithTheErrorInTheHighWord) {
  THostInfoManager lookup;
  // Returns 0 at once; the result comes later as message 1327 on the window.
  ASSERT_EQ(lookup.GetHostInfoAsync(&m_window, 1327, "localhost"), 0);
  ASSERT_TRUE(vesktest::PumpUntil(m_app.App(), [&] { return !m_posted.empty(); }));
  EXPECT_EQ(m_posted.front(), 0);  // error 0, low word 0
  // The request is no longer pending once its message is posted.
  EXPECT_FALSE(lookup.IsRequestPending());
  std::uint32_t first = 0;
  ASSERT_TRUE(lookup.GetFirstAddress(first));
  EXPECT_EQ(first, htonl(INADDR_LOOPBACK));

  // A null window is refused with WSAEINVAL.
  EXPECT_EQ(lookup.GetHostInfoAsync(nullptr, 1327, "localhost"), SOCKET_ERROR);
  EXPECT_EQ(lookup.GetLastError(), WSAEINVAL);
}

TEST_F(HostLookup, CancelledLookupPostsNothing) {
  {
    THostInfoManager lookup;
    ASSERT_EQ(lookup.GetHostInfoAsync(&m_window, 1327, "localhost"), 0);
    // Cancelling succeeds and leaves nothing pending, so a new request can start at once.
    EXPECT_EQ(lookup.CancelHostRequest(), 0);
    EXPECT_FALSE(lookup.IsRequestPending());
    ASSERT_EQ(lookup.GetHostInfoAsync(&m_window, 1327, "localhost"), 0);
  }  // destroyed with the second request under way
  // A localhost lookup ends well within this; the messages must not come.
  const auto end = vesktest::Clock::now() + std::chrono::milliseconds(500);
  while (vesktest::Clock::now() < end) m_app.App().PumpWaitingMessages();
  EXPECT_TRUE(m_posted.empty());
}

TEST(TSocketManager, StartsVersionOneOneWithTheDescriptorLimit) {
  // Version 1.1 is requested.
  TSocketManager manager(1, 1, true);
  EXPECT_TRUE(manager.IsAvailable());
  EXPECT_EQ(manager.GetVersionMajor(), 1);
  EXPECT_EQ(manager.GetVersionMinor(), 1);
  EXPECT_FALSE(manager.GetDescription().empty());
  EXPECT_FALSE(manager.GetSystemStatus().empty());
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  // The socket limit is the process's soft descriptor limit.
  EXPECT_EQ(static_cast<rlim_t>(manager.GetMaxSockets()), limit.rlim_cur);

  TSocketManager old(0, 9, true);
  // Version 0.9 is refused with WSAVERNOTSUPPORTED.
  EXPECT_FALSE(old.IsAvailable());
  EXPECT_EQ(old.GetLastError(), WSAVERNOTSUPPORTED);
}

TEST(TStreamSocket, FailuresWithoutAHandleSayNotASocket) {
  TStreamSocket socket(TINetSocketAddress{});
  char buffer[4];
  int count = 4;
  // With no socket created, a read fails, sets count to 0 and reports WSAENOTSOCK.
  EXPECT_EQ(socket.Read(buffer, count), SOCKET_ERROR);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(socket.GetLastError(), WSAENOTSOCK);
  count = 4;
  EXPECT_EQ(socket.Write(buffer, count), SOCKET_ERROR);
  EXPECT_EQ(socket.ShutDown(2), SOCKET_ERROR);
  EXPECT_EQ(socket.CancelBlockingCall(), SOCKET_ERROR);
  EXPECT_EQ(socket.GetLastError(), WSAENOTSOCK);
  ASSERT_EQ(socket.CreateSocket(), 0);
  // The socket now exists, but with no notification window set the request fails with WSAEINVAL.
  EXPECT_EQ(socket.StartRegularNotification(), SOCKET_ERROR);  // no window to tell
  EXPECT_EQ(socket.GetLastError(), WSAEINVAL);
}

TEST(TStreamSocket, ReadAfterFdReadRearmsTheEvent) {
  vesktest::HeadlessApp app;
  TWindow window(nullptr, "host");
  std::vector<int> events;
  window.SetResponse(WM_SOCKET_NOTIFY, [&](WPARAM, LPARAM l) {
    // The low word of lParam is the event code.
    events.push_back(LOWORD(static_cast<WPARAM>(l)));
    return 0;
  });
  vesktest::LoopbackPeer peer;
  TStreamSocket socket(TINetSocketAddress{});
  ASSERT_EQ(socket.CreateSocket(), 0);
  socket.SetNotificationWindow(&window);
  ASSERT_EQ(socket.StartRegularNotification(), 0);
  TINetSocketAddress to(htons(static_cast<std::uint16_t>(peer.Port())), htonl(INADDR_LOOPBACK));
  // The connect is non-blocking, so it reports WSAEWOULDBLOCK and finishes later.
  EXPECT_EQ(socket.Connect(to), SOCKET_ERROR);
  EXPECT_EQ(socket.GetLastError(), WSAEWOULDBLOCK);
  ASSERT_TRUE(peer.Accept());
  ASSERT_TRUE(vesktest::PumpUntil(app.App(), [&] { return events.size() >= 2; }));
  // When the peer accepts, FD_CONNECT arrives first, then FD_WRITE.
  EXPECT_EQ(events[0], FD_CONNECT);
  EXPECT_EQ(events[1], FD_WRITE);

  // One FD_READ however much arrives, until the host reads; then one more for the rest.
  events.clear();
  ASSERT_TRUE(peer.Send("abcdef"));
  // The second send waits for the first FD_READ, so both chunks arrive while that event is unread.
  ASSERT_TRUE(vesktest::PumpUntil(app.App(), [&] { return !events.empty(); }));
  ASSERT_TRUE(peer.Send("ghi"));
  const auto end = vesktest::Clock::now() + std::chrono::milliseconds(200);
  while (vesktest::Clock::now() < end) app.App().PumpWaitingMessages();
  // Nine bytes arrived, yet only one FD_READ was posted during the 200 ms.
  EXPECT_EQ(events, std::vector<int>{FD_READ});
  char buffer[4];
  int count = 4;
  // Reading 4 of the 9 bytes rearms the event, and a second FD_READ follows because 5 bytes
  // remain.
  ASSERT_EQ(socket.Read(buffer, count), 4);
  ASSERT_TRUE(vesktest::PumpUntil(app.App(), [&] { return events.size() == 2; }));
  EXPECT_EQ(events[1], FD_READ);
}

}  // namespace
