// SPDX-License-Identifier: Apache-2.0
// The communication line against real peers on 127.0.0.1, in both modes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/vesksocket.h"
#include "palisar/line/veskusesecurity.h"
#include "platform/net/wsaerrors.h"
#include "platform/window/twindow.h"
#include "tests/support/headlessapp.h"
#include "tests/support/loopbackpeer.h"

namespace {

using vesktest::LoopbackPeer;

// Suffix of every wrong-state box text; the text begins with the name of the refusing method, as
// in "LineSendData" followed by this.
constexpr const char* kStateBoxText = "\nInternal error: Socket state is invalid";

// Reaches the states only the SSL operations enter.
class LineProbe final : public VeskCommLine {
 public:
  using VeskCommLine::VeskCommLine;
  // Writes the protected state with no socket or SSL connection behind it; tests set it back to 0
  // before the probe is destroyed, because the destructor of a line left in kConnecting without a
  // socket shows the disconnect error box, as the last test shows.
  void ForceState(int state) { m_state = state; }
};

// Each test gets a headless application, a window named "emulator" whose responses record what the
// line posts to it, and the security context that the line's constructor requires.
class Line : public ::testing::Test {
 protected:
  // One recorded socket notification: the event bits from the low word of lParam and the error
  // from its high word, 0 on success.
  struct Event {
    int bits;
    int error;
  };

  vesktest::HeadlessApp m_app;
  VeskUseSecurity m_security{false, false};
  TWindow m_window{nullptr, "emulator"};
  // lParam of each lookup-completion message in arrival order; ConnectNotified hands the last one
  // back to DoClusterNotification.
  std::vector<LPARAM> m_lookups;
  std::vector<Event> m_events;

  // Both responses only record and answer 0, so each test decides when the line is told of a
  // lookup or socket event, as a host window procedure would.
  void SetUp() override {
    m_window.SetResponse(VeskCommLine::kLookupMessage, [this](WPARAM, LPARAM l) {
      m_lookups.push_back(l);
      return 0;
    });
    m_window.SetResponse(WM_SOCKET_NOTIFY, [this](WPARAM, LPARAM l) {
      m_events.push_back({LOWORD(static_cast<WPARAM>(l)), HIWORD(static_cast<WPARAM>(l))});
      return 0;
    });
  }

  // Pumps until an event with these bits arrives; answers its error, -1 on time-out.
  int WaitForEvent(int bits) {
    // seen persists across pump rounds, so each recorded event is examined once; events are never
    // removed, so callers clear m_events first whenever an older event with the same bits may
    // already be recorded.
    std::size_t seen = 0;
    int error = -1;
    vesktest::PumpUntil(m_app.App(), [&] {
      for (; seen < m_events.size(); ++seen) {
        if (m_events[seen].bits == bits) {
          error = m_events[seen].error;
          return true;
        }
      }
      return false;
    });
    // Stays -1 only when PumpUntil gives up before a matching event; real errors are 0 or
    // positive, so callers can tell a time-out apart.
    return error;
  }

  bool Has(int bits) const {
    for (const Event& e : m_events) {
      if (e.bits == bits) return true;
    }
    return false;
  }

  // Connects a notification-mode line to the peer by name: 1327, then 16.
  void ConnectNotified(VeskCommLine& line, LoopbackPeer& peer, const char* host) {
    // Notification mode must be on before LineConnect; without it LineConnect runs blocking and
    // posts nothing, as the blocking test shows.
    line.StartLineNotification();
    ASSERT_EQ(line.LineConnect(host, peer.PortText().c_str()), 0);
    // By name the first LineConnect only starts the lookup and answers 0 in kResolving; the result
    // arrives as a window message, goes to DoClusterNotification, and a second LineConnect with
    // the same arguments starts the connect itself.
    if (!TINetSocketAddress::IsAddressDottedDecimal(host)) {
      EXPECT_EQ(line.GetLineState(), VeskCommLine::kResolving);
      ASSERT_TRUE(vesktest::PumpUntil(m_app.App(), [&] { return !m_lookups.empty(); }));
      EXPECT_TRUE(m_events.empty()) << "the lookup ends before any socket event";
      ASSERT_EQ(line.DoClusterNotification(m_lookups.back()), 0);
      ASSERT_EQ(line.LineConnect(host, peer.PortText().c_str()), 0);
    } else {
      EXPECT_TRUE(m_lookups.empty());
    }
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kConnecting);
    // The peer accepts before the wait, so the connect event carries error 0.
    ASSERT_TRUE(peer.Accept());
    ASSERT_EQ(WaitForEvent(FD_CONNECT), 0);
    // The connect event reaches the line only through DoLineNotification, which echoes the event
    // bits and moves the state to kConnected.
    EXPECT_EQ(line.DoLineNotification(FD_CONNECT), FD_CONNECT);
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kConnected);
  }

  std::vector<HeadlessPresenter::BoxRecord> Boxes() { return m_app.Presenter().Boxes(); }
};

TEST_F(Line, RefusesToExistWithoutASecurityContext) {
  // A null security context makes the constructor throw; a valid one is called exactly once during
  // construction, as the call count shows.
  EXPECT_THROW(VeskCommLine(&m_window, nullptr, VeskDate::Brazilian), VeskSecurityException);
  const int before = m_security.CallCount();
  VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
  EXPECT_EQ(m_security.CallCount(), before + 1);
  EXPECT_STREQ(line.GetClassNameA(), "VeskCommLine");
  EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle);
  // A fresh line is idle, has no peer address and reports its send as done.
  EXPECT_EQ(line.GetPeerAddress().GetNetworkAddress(), TINetSocketAddress::kNone);
  EXPECT_TRUE(line.GetSendDone());
}

TEST_F(Line, BlockingConnectByAddressAndByNameExchangesData) {
  // Without notification mode both a dotted address and a name resolve and connect inside
  // LineConnect, so the line is connected on return and nothing reaches the window, as the checks
  // after the loop show.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    LoopbackPeer peer;
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    ASSERT_EQ(line.LineConnect(host, peer.PortText().c_str()), 0);
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kConnected);
    EXPECT_STREQ(line.GetPeerAddressText(), "127.0.0.1");
    // The host text is kept as given, "localhost" included, while the peer address text is the
    // resolved numeric address.
    EXPECT_STREQ(line.GetHostNameText(), host);
    ASSERT_TRUE(peer.Accept());

    char hello[] = "hello host";
    // count is in-out: for sending the bytes offered; for receiving the buffer size on entry and
    // the bytes read on return.
    int count = 10;
    ASSERT_EQ(line.LineSendData(hello, count, false), 0);
    EXPECT_EQ(peer.Receive(10), "hello host");
    ASSERT_TRUE(peer.Send("screen"));
    char buffer[64];
    count = sizeof buffer;
    ASSERT_EQ(line.LineRecvData(buffer, count, false), 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "screen");

    // A second connect on a connected line is refused with kWrongState; the disconnect then idles
    // the line and the peer reads end of stream.
    EXPECT_EQ(line.LineConnect(host, peer.PortText().c_str()), VeskCommLine::kWrongState);
    EXPECT_EQ(line.LineDisconnect(), 0);
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle);
    EXPECT_EQ(peer.Receive(1), "");  // the peer sees the close
  }
  EXPECT_TRUE(m_lookups.empty());
  EXPECT_TRUE(m_events.empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Line, NotifiedConnectByNameAndByAddress) {
  for (const char* host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    // The lists belong to the fixture, so each round starts them empty for ConnectNotified's
    // checks.
    m_lookups.clear();
    m_events.clear();
    LoopbackPeer peer;
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    ConnectNotified(line, peer, host);
    EXPECT_TRUE(line.IsNotificationMode());

    ASSERT_TRUE(peer.Send("data"));
    ASSERT_EQ(WaitForEvent(FD_READ), 0);
    EXPECT_EQ(line.DoLineNotification(FD_READ), FD_READ);
    char buffer[16];
    int count = sizeof buffer;
    ASSERT_EQ(line.LineRecvData(buffer, count, false), 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "data");
    count = sizeof buffer;
    // The socket does not block in this mode: with nothing left to read the call answers
    // WSAEWOULDBLOCK and sets count to 0.
    EXPECT_EQ(line.LineRecvData(buffer, count, false), WSAEWOULDBLOCK);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(Line, LookupErrorInTheHighWordKeepsTheLineResolving) {
  LoopbackPeer peer;
  VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
  line.StartLineNotification();
  ASSERT_EQ(line.LineConnect("localhost", peer.PortText().c_str()), 0);
  // MAKELONG puts the error in the high word, where a failed lookup message carries it; the line
  // answers that error and stays kResolving.
  EXPECT_EQ(line.DoClusterNotification(MAKELONG(0, WSAHOST_NOT_FOUND)), WSAHOST_NOT_FOUND);
  EXPECT_EQ(line.GetLineState(), VeskCommLine::kResolving);
  EXPECT_EQ(line.LineDisconnect(), 0);
  // After the disconnect the line is idle, so a late lookup message is refused with kWrongState.
  EXPECT_EQ(line.DoClusterNotification(0), VeskCommLine::kWrongState);
}

TEST_F(Line, RefusedAndUnreachableConnects) {
  // The peer is destroyed at the end of this block, so nothing listens on its port any more and a
  // connect to it is refused.
  int closedPort;
  {
    LoopbackPeer gone;
    closedPort = gone.Port();
  }
  const std::string port = std::to_string(closedPort);

  VeskCommLine blocking(&m_window, &m_security, VeskDate::Brazilian);
  // A refused blocking connect answers the socket error and leaves the line idle for another
  // attempt.
  EXPECT_EQ(blocking.LineConnect("127.0.0.1", port.c_str()), WSAECONNREFUSED);
  EXPECT_EQ(blocking.GetLineState(), VeskCommLine::kIdle);
  // Multicast is never a TCP destination: refused locally, nothing leaves the machine.
  EXPECT_EQ(blocking.LineConnect("224.0.0.1", "23"), WSAENETUNREACH);
  EXPECT_EQ(blocking.GetLineState(), VeskCommLine::kIdle);

  VeskCommLine notified(&m_window, &m_security, VeskDate::Brazilian);
  notified.StartLineNotification();
  // A non-blocking connect to loopback may be refused at once or only in the connect event, so
  // both outcomes are accepted.
  const int result = notified.LineConnect("127.0.0.1", port.c_str());
  if (result == 0) {
    // The refusal arrives with the connect event, which still makes the line
    // connected: the host reads the error from the event and disconnects.
    EXPECT_EQ(WaitForEvent(FD_CONNECT), WSAECONNREFUSED);
    EXPECT_EQ(notified.DoLineNotification(FD_CONNECT), FD_CONNECT);
    EXPECT_EQ(notified.GetLineState(), VeskCommLine::kConnected);
    EXPECT_EQ(notified.LineDisconnect(), 0);
  } else {
    EXPECT_EQ(result, WSAECONNREFUSED);
  }
  EXPECT_EQ(notified.GetLineState(), VeskCommLine::kIdle);
}

TEST_F(Line, PortTextIsReadLikeAtol) {
  LoopbackPeer peer;
  const std::string port = peer.PortText();
  struct Row {
    std::string text;
    int port;
  };
  // Each row is a port text and the port the line must store: leading blanks and a sign are
  // skipped, parsing stops at the first non-digit, text without digits gives 0, and the value is
  // cut to 16 bits, so "-1" gives 65535 and 65536 plus p gives p.
  const Row rows[] = {
      {"  +" + port + "abc", peer.Port()},
      {port + ".9", peer.Port()},
      {"abc", 0},
      {"", 0},
      {"-1", 65535},
      {std::to_string(65536 + peer.Port()), peer.Port()},
  };
  for (const Row& row : rows) {
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    const int result = line.LineConnect("127.0.0.1", row.text.c_str());
    // GetPort holds the port in network byte order, hence ntohs; GetPortText keeps the text
    // exactly as passed, whatever was parsed from it.
    EXPECT_EQ(ntohs(line.GetPeerAddress().GetPort()), row.port) << "'" << row.text << "'";
    EXPECT_STREQ(line.GetPortText(), row.text.c_str());
    // Only rows that land on the peer's port connect; that connection is accepted and closed so
    // the peer can accept again for the next row.
    if (row.port == peer.Port()) {
      EXPECT_EQ(result, 0) << row.text;
      ASSERT_TRUE(peer.Accept());
      peer.CloseConnection();
    } else {
      EXPECT_NE(result, 0) << row.text;
    }
  }
}

TEST_F(Line, OverlongHostOrPortIsRefusedNotCut) {
  VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
  const std::string host255(255, 'h');
  const std::string host256(256, 'h');
  const std::string port32(32, '1');
  // A 256-character host, a 32-character port text and a null host are each refused with WSAEINVAL
  // instead of being shortened, and nothing is stored: the line stays idle with an empty host
  // text.
  EXPECT_EQ(line.LineConnect(host256.c_str(), "23"), WSAEINVAL);
  EXPECT_EQ(line.LineConnect("127.0.0.1", port32.c_str()), WSAEINVAL);
  EXPECT_EQ(line.LineConnect(nullptr, "23"), WSAEINVAL);
  EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle);
  EXPECT_STREQ(line.GetHostNameText(), "");
  // 255 characters fit. A notified line without a window cannot start its lookup,
  // so the name is stored and nothing is looked up.
  VeskCommLine windowless(nullptr, &m_security, VeskDate::Brazilian);
  windowless.StartLineNotification();
  EXPECT_EQ(windowless.LineConnect(host255.c_str(), "23"), WSAEINVAL);
  EXPECT_EQ(std::string(windowless.GetHostNameText()), host255);
  // The stored name leaves the line in kResolving despite the error, and a disconnect from there
  // still answers 0.
  EXPECT_EQ(windowless.GetLineState(), VeskCommLine::kResolving);
  EXPECT_EQ(windowless.LineDisconnect(), 0);
}

TEST_F(Line, PeerThatStopsReadingStillGetsEveryByteInOrder) {
  LoopbackPeer peer;
  // The peer's small receive buffer, with nobody reading yet, makes the socket refuse data soon,
  // so the line must keep the rest itself.
  peer.SetSmallReceiveBuffer();
  VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
  ConnectNotified(line, peer, "127.0.0.1");

  // 8 MiB in 64 KiB blocks is 128 calls; each must report the whole block as taken even when part
  // of it waits in the line's queue.
  constexpr std::size_t kTotal = 8 * 1024 * 1024;
  constexpr int kBlock = 64 * 1024;
  std::string sent(kTotal, '\0');
  // The value moves with i/251 as well as i, so the pattern does not repeat every 256 bytes and a
  // reordered block compares unequal; byte 251, for example, is (1757 + 1) & 0xFF = 222.
  for (std::size_t i = 0; i < kTotal; ++i) sent[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  for (std::size_t at = 0; at < kTotal; at += kBlock) {
    int count = kBlock;
    ASSERT_EQ(line.LineSendData(&sent[at], count, false), 0) << "at " << at;
    EXPECT_EQ(count, kBlock);
  }
  EXPECT_GT(line.QueuedBytes(), 0u) << "the peer was not reading: some data must wait";

  std::string received;
  // The peer reads on its own thread while this thread pumps messages, since the queue drains only
  // while the line's messages are being pumped here.
  std::thread reader([&] { received = peer.Receive(kTotal); });
  // Cleared so the write-event wait below sees only events posted after the flush began.
  m_events.clear();
  const bool flushed = vesktest::PumpUntil(m_app.App(), [&] { return line.QueuedBytes() == 0; });
  // Joined before the assertion, so a failed assertion never destroys a thread that is still
  // joinable.
  reader.join();
  ASSERT_TRUE(flushed);
  EXPECT_EQ(WaitForEvent(FD_WRITE), 0) << "FD_WRITE tells that the kept data has gone";
  ASSERT_EQ(received.size(), kTotal);
  EXPECT_TRUE(received == sent) << "bytes arrived out of order or changed";
}

TEST_F(Line, BrokenConnectionWithKeptDataIsReportedNotTakenAsSent) {
  LoopbackPeer peer;
  peer.SetSmallReceiveBuffer();
  VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
  ConnectNotified(line, peer, "127.0.0.1");
  std::string block(64 * 1024, 'z');
  // Blocks are sent until the line starts queuing, at most 64 of them (4 MiB).
  for (int i = 0; i < 64 && line.QueuedBytes() == 0; ++i) {
    int count = static_cast<int>(block.size());
    ASSERT_EQ(line.LineSendData(block.data(), count, false), 0);
  }
  ASSERT_GT(line.QueuedBytes(), 0u);
  // The peer goes away with a reset, its unread data discarded.
  linger abort{1, 0};
  ::setsockopt(peer.Connection(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  // With linger on and a zero time-out, closing sends a reset instead of an orderly end, so the
  // line's side sees a failure.
  peer.CloseConnection();
  m_events.clear();
  // The close event arrives with a nonzero error, and the queued data is dropped rather than
  // counted as sent.
  const int error = WaitForEvent(FD_CLOSE);
  EXPECT_GT(error, 0) << "the close event carries the failure";
  EXPECT_EQ(line.QueuedBytes(), 0u);
  int count = 4;
  // The next send fails with a socket error code, Winsock codes starting at 10000, and the send is
  // marked not done.
  const int result = line.LineSendData(block.data(), count, false);
  EXPECT_NE(result, 0);
  EXPECT_GE(result, 10000);
  EXPECT_FALSE(line.GetSendDone());
}

TEST_F(Line, UrgentDataBothWays) {
  LoopbackPeer peer;
  VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
  ConnectNotified(line, peer, "localhost");

  char urgent[] = "U";
  int count = 1;
  // The urgent flag sends the byte out of band, so the peer finds it on its urgent channel.
  ASSERT_EQ(line.LineSendData(urgent, count, true), 0);
  EXPECT_EQ(peer.ReceiveUrgent(), 'U');

  ASSERT_TRUE(peer.Send("X", MSG_OOB));
  // Out-of-band data from the peer is announced by its own event, and LineRecvData with the urgent
  // flag reads that single byte.
  ASSERT_EQ(WaitForEvent(FD_OOB), 0);
  EXPECT_EQ(line.DoLineNotification(FD_OOB), FD_OOB);
  char buffer[4];
  count = sizeof buffer;
  ASSERT_EQ(line.LineRecvData(buffer, count, true), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(buffer[0], 'X');
}

TEST_F(Line, PeerCloseIsTheCloseEventAndMakesTheLineIdle) {
  LoopbackPeer peer;
  VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
  ConnectNotified(line, peer, "127.0.0.1");
  ASSERT_TRUE(peer.Send("bye"));
  peer.CloseConnection();
  // The data before the close is told first and read, then the close.
  ASSERT_EQ(WaitForEvent(FD_READ), 0);
  char buffer[8];
  int count = sizeof buffer;
  ASSERT_EQ(line.LineRecvData(buffer, count, false), 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "bye");
  // An orderly close carries error 0; handling the close event idles the line and releases its
  // socket handle.
  ASSERT_EQ(WaitForEvent(FD_CLOSE), 0);
  EXPECT_EQ(line.DoLineNotification(FD_CLOSE), FD_CLOSE);
  EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle);
  EXPECT_EQ(line.GetHandle(), INVALID_SOCKET);
}

TEST_F(Line, LineNotificationTable) {
  struct Row {
    int event;
    int result;
    int stateAfter;  // from state 2
  };
  // From kConnecting, the connect event (16) connects and the close event (32) idles; events 1, 2
  // and 4 are echoed without a state change; 0, 8, 64 and the combination 1 | 2 answer 0 and
  // change nothing.
  const Row rows[] = {
      {16, 16, VeskCommLine::kConnected},  {1, 1, VeskCommLine::kConnecting},
      {2, 2, VeskCommLine::kConnecting},   {4, 4, VeskCommLine::kConnecting},
      {32, 32, VeskCommLine::kIdle},       {0, 0, VeskCommLine::kConnecting},
      {8, 0, VeskCommLine::kConnecting},   {64, 0, VeskCommLine::kConnecting},
      {1 | 2, 0, VeskCommLine::kConnecting},
  };
  for (const Row& row : rows) {
    LineProbe line(&m_window, &m_security, VeskDate::Brazilian);
    line.ForceState(VeskCommLine::kConnecting);
    EXPECT_EQ(line.DoLineNotification(row.event), row.result) << "event " << row.event;
    EXPECT_EQ(line.GetLineState(), row.stateAfter) << "event " << row.event;
  }
  // The connect event connects from any state; the close event idles from any.
  for (int state : {0, 1, 3, 4, 5, 8}) {
    LineProbe line(&m_window, &m_security, VeskDate::Brazilian);
    line.ForceState(state);
    EXPECT_EQ(line.DoLineNotification(16), 16);
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kConnected) << "from " << state;
    line.ForceState(state);
    EXPECT_EQ(line.DoLineNotification(32), 32);
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle) << "from " << state;
  }
}

TEST_F(Line, DisconnectTable) {
  // Idle: 7000, nothing touched.
  {
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    EXPECT_EQ(line.LineDisconnect(), VeskCommLine::kWrongState);
  }
  // Resolving: the lookup is cancelled and never reported.
  {
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    line.StartLineNotification();
    ASSERT_EQ(line.LineConnect("localhost", "23"), 0);
    EXPECT_EQ(line.LineDisconnect(), 0);
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle);
    // Pumping for 300 ms gives a lookup that was not cancelled time to post its message; none may
    // be recorded.
    const auto end = vesktest::Clock::now() + std::chrono::milliseconds(300);
    while (vesktest::Clock::now() < end) m_app.App().PumpWaitingMessages();
    EXPECT_TRUE(m_lookups.empty());
  }
  // Connecting: the connect under way is abandoned.
  {
    LoopbackPeer peer;
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    line.StartLineNotification();
    ASSERT_EQ(line.LineConnect("127.0.0.1", peer.PortText().c_str()), 0);
    ASSERT_EQ(line.GetLineState(), VeskCommLine::kConnecting);
    // A disconnect while the connect is under way closes the socket at once, so the handle becomes
    // INVALID_SOCKET.
    EXPECT_EQ(line.LineDisconnect(), 0);
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle);
    EXPECT_EQ(line.GetHandle(), INVALID_SOCKET);
  }
  // Connected, blocking.
  {
    LoopbackPeer peer;
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    ASSERT_EQ(line.LineConnect("127.0.0.1", peer.PortText().c_str()), 0);
    EXPECT_EQ(line.LineDisconnect(), 0);
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle);
  }
  // The SSL states without an SSL connection: nothing to shut down, idle, 0.
  for (int state : {4, 5, 8}) {
    LineProbe line(&m_window, &m_security, VeskDate::Brazilian);
    line.ForceState(state);
    EXPECT_EQ(line.LineDisconnect(), 0) << state;
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle) << state;
  }
  // None of these disconnects shows a box.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Line, WrongStateAnswersWithAndWithoutTheBox) {
  char data[] = "abc";
  // Sending: a box in every state without a connection, idle included.
  for (int state : {0, 1, 4, 8}) {
    m_app.Presenter().ClearRecords();
    LineProbe line(&m_window, &m_security, VeskDate::Brazilian);
    line.ForceState(state);
    int count = 3;
    EXPECT_EQ(line.LineSendData(data, count, false), VeskCommLine::kWrongState) << state;
    // A refused send zeroes count and marks the send not done; exactly one box names the method,
    // with the line's window as its parent.
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(line.GetSendDone());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << state;
    EXPECT_EQ(boxes[0].Text, std::string("LineSendData") + kStateBoxText);
    EXPECT_EQ(boxes[0].Caption, "Connection's Info");
    EXPECT_EQ(boxes[0].Parent, m_window.GetHandle());
    // Back to idle before the probe is destroyed, so its destructor adds no disconnect box to the
    // next round's records.
    line.ForceState(0);
  }
  // Receiving: silent when idle, a box otherwise.
  for (int state : {0, 1, 4, 8}) {
    m_app.Presenter().ClearRecords();
    LineProbe line(&m_window, &m_security, VeskDate::Brazilian);
    line.ForceState(state);
    int count = 3;
    EXPECT_EQ(line.LineRecvData(data, count, false), VeskCommLine::kWrongState) << state;
    EXPECT_EQ(count, 0);
    const auto boxes = Boxes();
    // An idle line refuses a receive silently; every other listed state shows the box.
    if (state == 0) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u) << state;
      EXPECT_EQ(boxes[0].Text, std::string("LineRecvData") + kStateBoxText);
    }
    line.ForceState(0);
  }
  // Connecting again.
  m_app.Presenter().ClearRecords();
  // In each listed state a connect is refused with kWrongState, and none of the refusals shows a
  // box.
  for (int state : {2, 3, 4, 5, 8}) {
    LineProbe line(&m_window, &m_security, VeskDate::Brazilian);
    line.ForceState(state);
    EXPECT_EQ(line.LineConnect("127.0.0.1", "23"), VeskCommLine::kWrongState) << state;
    line.ForceState(0);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Line, SslOperationsWithoutAnSslConnection) {
  VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
  // Before the security libraries are initialised, starting SSL throws VeskSecurityException even
  // on an idle line; after InitLibraries the idle line refuses with kWrongState.
  EXPECT_THROW(line.SSLLineConnect(117, true, false, true, nullptr, nullptr), VeskSecurityException);
  m_security.InitLibraries();
  EXPECT_EQ(line.SSLLineConnect(117, true, false, true, nullptr, nullptr), VeskCommLine::kWrongState);
  bool hasError = true;
  // Without an SSL connection the queries answer their defaults: no errors, "***" as the error
  // string, 1 for both certificate errors, false from the viewer and the option update, and empty
  // texts.
  EXPECT_EQ(line.GetSSLErrors(hasError), "");
  EXPECT_FALSE(hasError);
  EXPECT_EQ(line.GetSSLErrorString(), "***");
  EXPECT_EQ(line.GetClientCertificateError(), 1);
  EXPECT_EQ(line.GetServerCertificateError(), 1);
  EXPECT_FALSE(line.ShowSSLCertificate(nullptr));
  EXPECT_FALSE(line.UpdateCertVerifyOptions(true, true));
  EXPECT_EQ(line.QueryCertificate(false, 2, VeskDate::Brazilian), "");
  EXPECT_EQ(line.GetSecurityInfo(), "");
}

TEST_F(Line, DestructorDisconnectsQuietlyWhenThatWorks) {
  LoopbackPeer peer;
  {
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    // The line is still connected when it leaves scope; its destructor disconnects, the peer reads
    // end of stream and no box is shown.
    ASSERT_EQ(line.LineConnect("localhost", peer.PortText().c_str()), 0);
    ASSERT_TRUE(peer.Accept());
  }
  EXPECT_EQ(peer.Receive(1), "");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Line, DestructorShowsTheDisconnectErrorWhenCancellingFails) {
  {
    // Connecting without a socket: there is no call to cancel.
    LineProbe line(&m_window, &m_security, VeskDate::Brazilian);
    line.ForceState(VeskCommLine::kConnecting);
  }
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Line Disconnect error");
  EXPECT_EQ(boxes[0].Caption, "Connection's Info");
  // The box is a plain OK box with the same caption as the wrong-state boxes.
  EXPECT_EQ(boxes[0].Type & MB_TYPEMASK, MB_OK);
}

}  // namespace
