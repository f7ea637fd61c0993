// The line against misbehaving hosts on loopback, in blocking and notification mode:
// records cut short, closes without close_notify, silent and slow hosts, and a host
// reached over IPv6.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "palisar/line/vesksslcomm.h"
#include "platform/net/tstreamsocket.h"
#include "platform/net/wsaerrors.h"
#include "tests/palisar/line/sslfixture.h"
#include "tests/support/loopbackpeer.h"
#include "tests/support/misbehavingpeer.h"

namespace {

using vesktest::MisbehavingPeer;

constexpr char kTimedOutText[] = "SSL handshake timed out: the host did not complete it in the time allowed\r\n";
constexpr char kTruncatedText[] = "SSL connection truncated: the host's data ended in the middle of a record";

class HostileHosts : public vesktest::SslFixture {
 protected:
  void SetUp() override {
    m_window.SetResponse(WM_SOCKET_NOTIFY, [this](WPARAM, LPARAM l) {
      m_events.push_back(LOWORD(static_cast<WPARAM>(l)));
      m_errors.push_back(HIWORD(static_cast<WPARAM>(l)));
      return 0;
    });
  }

  // Pumps until any socket event arrives and answers it; 0 after the wait limit.
  int NextEvent() {
    if (!vesktest::PumpUntil(m_app.App(), [&] { return !m_events.empty(); })) return 0;
    const int event = m_events.front();
    m_events.erase(m_events.begin());
    m_lastError = m_errors.front();
    m_errors.erase(m_errors.begin());
    return event;
  }

  // What one exchange through the relay came to.
  struct Outcome {
    std::string data;  // delivered to the host
    int end = 0;       // the result that ended it: 0 for the peer's close
  };

  // Connects to port (blocking or notified), starts SSL, sends a line and reads
  // until the line ends or fails.
  Outcome Exchange(const std::string& port, bool notify) {
    Outcome outcome;
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    if (notify) line.StartLineNotification();
    EXPECT_EQ(line.LineConnect("127.0.0.1", port.c_str()), 0);
    int result = 0;
    if (notify) {
      for (int i = 0; i < 20 && line.GetLineState() != VeskCommLine::kConnected; ++i) {
        if (line.DoLineNotification(NextEvent()) == 0 && m_events.empty()) break;
      }
      result = line.SSLLineConnect(117, false, false, true, nullptr, nullptr);
      for (int i = 0; i < 50 && (result == VeskCommLine::kSSLWantRead || result == VeskCommLine::kSSLWantWrite); ++i) {
        const int event = NextEvent();
        if (event == FD_READ || event == FD_WRITE) result = line.SSLLineConnect(117, false, false, true, nullptr, nullptr);
      }
    } else {
      result = line.SSLLineConnect(117, false, false, true, nullptr, nullptr);
    }
    EXPECT_EQ(result, VeskCommLine::kSSLDone);
    if (result != VeskCommLine::kSSLDone) return outcome;

    char text[] = "a line for the host\n";
    int count = sizeof text - 1;
    EXPECT_EQ(line.LineSendData(text, count, false), 0);
    for (int i = 0; i < 100; ++i) {
      if (notify) {
        const int event = NextEvent();
        if (event == 0) break;
        if (event == FD_CLOSE) {
          // A notified host hears of the close as an event and hands it back.
          outcome.end = line.DoLineNotification(FD_CLOSE);
          break;
        }
        if (event != FD_READ) continue;
      }
      char buffer[256];
      int size = sizeof buffer;
      const int got = line.LineRecvData(buffer, size, false);
      if (got == VeskCommLine::kSSLWantRead && notify) continue;
      if (got != 0 || size == 0) {
        outcome.end = got;
        break;
      }
      outcome.data.append(buffer, static_cast<std::size_t>(size));
    }
    if (outcome.end == VeskCommLine::kSSLFailed) {
      bool hasError = false;
      const std::string errors = line.GetSSLErrors(hasError);
      EXPECT_TRUE(hasError);
      EXPECT_EQ(errors.rfind(std::string(kTruncatedText) + "\r\n", 0), 0u) << errors;
      EXPECT_NE(errors.find("unexpected eof while reading"), std::string::npos) << errors;
      EXPECT_EQ(line.GetSSLComm()->GetErrorState(), VeskSSLComm::kTruncated);
    }
    return outcome;
  }

  // Connects (blocking or notified) to host and port and runs the handshake to
  // its end as a host would; answers the last SSL result.
  int Handshake(VeskCommLine& line, const char* host, const std::string& port, bool notify) {
    if (notify) line.StartLineNotification();
    int result = line.LineConnect(host, port.c_str());
    EXPECT_EQ(result, 0);
    if (result != 0) return result;
    if (notify) {
      for (int i = 0; i < 20 && line.GetLineState() != VeskCommLine::kConnected; ++i) {
        const int event = NextEvent();
        if (event == 0) break;
        line.DoLineNotification(event);
      }
    }
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kConnected);
    result = line.SSLLineConnect(117, false, false, true, nullptr, nullptr);
    for (int i = 0; notify && i < 50 && (result == VeskCommLine::kSSLWantRead || result == VeskCommLine::kSSLWantWrite);
         ++i) {
      const int event = NextEvent();
      if (event == FD_READ || event == FD_WRITE) result = line.SSLLineConnect(117, false, false, true, nullptr, nullptr);
    }
    return result;
  }

  std::vector<int> m_events;
  std::vector<int> m_errors;
  int m_lastError = 0;  // of the event NextEvent answered
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(HostileHosts, ACutRecordIsAnErrorAndAWholeOneEndsNormally) {
  // TLS 1.2, so that the relay tells the application data from the handshake by
  // the record type.
  auto server = StartPeer({"-rev", "-tls1_2"});
  ASSERT_TRUE(server->Running());
  struct Row {
    const char* mode;
    bool notify;
    const char* data;  // what the host gets
    int end;
  };
  const Row rows[] = {
      {"cut", false, "", VeskCommLine::kSSLFailed},
      {"cut", true, "", VeskCommLine::kSSLFailed},
      {"close", false, "tsoh eht rof enil a\n", 0},
      {"close", true, "tsoh eht rof enil a\n", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.mode) + (row.notify ? ", notified" : ", blocking"));
    MisbehavingPeer relay({row.mode, server->PortText()});
    ASSERT_TRUE(relay.Running());
    const Outcome outcome = Exchange(relay.PortText(), row.notify);
    EXPECT_EQ(outcome.data, row.data);
    // A close event answers 32; a read that found the close answers 0.
    EXPECT_TRUE(outcome.end == row.end || (row.end == 0 && outcome.end == FD_CLOSE)) << outcome.end;
  }
}

// A host that accepts the connection and never speaks: the handshake ends with
// its own failure within the limit (plus a second), and the line is idle; a slow
// one that answers inside the limit is served.
TEST_F(HostileHosts, HandshakesEndWithinTheirTimeLimit) {
  auto server = StartPeer({"-rev"});
  ASSERT_TRUE(server->Running());
  MisbehavingPeer silent({"silent"});
  MisbehavingPeer slow({"slow", server->PortText(), "--delay", "1"});
  ASSERT_TRUE(silent.Running());
  ASSERT_TRUE(slow.Running());
  for (bool notify : {false, true}) {
    SCOPED_TRACE(notify ? "notified" : "blocking");
    {
      VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
      EXPECT_EQ(line.GetConnectTimeout(), 30);
      EXPECT_EQ(line.GetHandshakeTimeout(), 30);
      line.SetLineTimeouts(30, 2);
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(Handshake(line, "127.0.0.1", silent.PortText(), notify), VeskCommLine::kSSLFailed);
      const double took = SecondsSince(start);
      EXPECT_GE(took, 1.9);
      EXPECT_LT(took, 3.0);
      EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle);
      EXPECT_EQ(line.GetHandle(), INVALID_SOCKET) << "never half-open";
      ASSERT_NE(line.GetSSLComm(), nullptr);
      EXPECT_EQ(line.GetSSLComm()->GetErrorState(), VeskSSLComm::kHandshakeTimedOut);
      bool hasError = false;
      EXPECT_EQ(line.GetSSLErrors(hasError), kTimedOutText);
      EXPECT_TRUE(hasError);
    }
    m_events.clear();
    m_errors.clear();
    {
      VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
      line.SetLineTimeouts(30, 3);
      EXPECT_EQ(Handshake(line, "127.0.0.1", slow.PortText(), notify), VeskCommLine::kSSLDone);
      EXPECT_EQ(line.GetLineState(), VeskCommLine::kSSLEstablished);
      EXPECT_EQ(line.LineDisconnect(), 0);
    }
    m_events.clear();
    m_errors.clear();
  }
}

// The loopback address of IPv6, bare and in brackets, in both modes, against
// s_server listening on ::1 only.
TEST_F(HostileHosts, ReachesAnIPv6Host) {
  const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 loopback{};
  loopback.sin6_family = AF_INET6;
  loopback.sin6_addr = in6addr_loopback;
  const bool hasV6 = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) == 0;
  if (probe >= 0) ::close(probe);
  if (!hasV6) GTEST_SKIP() << "this machine has no IPv6 loopback address (::1)";
  auto server = StartPeer({"-rev", "-accept", "[::1]:0", "-6"});
  ASSERT_TRUE(server->Running());
  for (const char* host : {"::1", "[::1]"}) {
    for (bool notify : {false, true}) {
      SCOPED_TRACE(std::string(host) + (notify ? ", notified" : ", blocking"));
      VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
      EXPECT_EQ(Handshake(line, host, server->PortText(), notify), VeskCommLine::kSSLDone);
      EXPECT_STREQ(line.GetPeerAddressText(), "::1");
      EXPECT_EQ(line.GetPeerAddress().GetFamily(), AF_INET6);
      char text[] = "over six\n";
      int count = sizeof text - 1;
      EXPECT_EQ(line.LineSendData(text, count, false), 0);
      std::string got;
      for (int i = 0; i < 50 && got.size() < 9; ++i) {
        if (notify && NextEvent() != FD_READ) continue;
        char buffer[64];
        int size = sizeof buffer;
        if (line.LineRecvData(buffer, size, false) == 0) got.append(buffer, static_cast<std::size_t>(size));
      }
      EXPECT_EQ(got, "xis revo\n");
      EXPECT_EQ(line.LineDisconnect(), 0);
      m_events.clear();
      m_errors.clear();
    }
  }
}

// A listener whose queue is full drops the line's connection attempts, as a host
// behind a silent firewall would: the connect gives up within its limit with
// WSAETIMEDOUT and leaves the line idle.
TEST_F(HostileHosts, ConnectsEndWithinTheirTimeLimit) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));
  for (bool notify : {false, true}) {
    SCOPED_TRACE(notify ? "notified" : "blocking");
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    line.SetLineTimeouts(1, 30);
    if (notify) line.StartLineNotification();
    const auto start = std::chrono::steady_clock::now();
    int result = line.LineConnect("127.0.0.1", port.c_str());
    if (notify) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(NextEvent(), FD_CONNECT);
      result = m_lastError;
      EXPECT_EQ(line.DoLineNotification(FD_CONNECT), FD_CONNECT);
    }
    const double took = SecondsSince(start);
    EXPECT_EQ(result, WSAETIMEDOUT);
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 2.0);
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle);
    EXPECT_EQ(line.GetHandle(), INVALID_SOCKET);
    m_events.clear();
    m_errors.clear();
  }
  ::close(filler);
  ::close(listener);
}

}  // namespace
