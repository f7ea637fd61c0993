// SPDX-License-Identifier: Apache-2.0
// The line against misbehaving hosts on loopback, in blocking and notification mode:
// records cut short, closes without close_notify, silent and slow hosts, and a host
// reached over IPv6 or through a name's second address, and the user's time in the
// security alert.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "palisar/dialogs/veskcertsecurityalert.h"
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
    m_window.SetResponse(VeskCommLine::kLookupMessage, [this](WPARAM, LPARAM l) {
      m_lookups.push_back(static_cast<long>(l));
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

  // Connects as a host does: blocking, or notified (for a name the lookup's
  // message first, then connect events until one is answered as the connect's
  // end). Answers 0 once connected, else the failure, from the call or from the
  // message that carried it; -1 when nothing came.
  int Connect(VeskCommLine& line, const char* host, const std::string& port, bool notify) {
    if (notify) line.StartLineNotification();
    int result = line.LineConnect(host, port.c_str());
    if (!notify || result != 0) return result;
    if (line.GetLineState() == VeskCommLine::kResolving) {
      if (!vesktest::PumpUntil(m_app.App(), [&] { return !m_lookups.empty(); })) return -1;
      const long lParam = m_lookups.front();
      m_lookups.clear();
      result = line.DoClusterNotification(lParam);
      if (result != 0) return result;
      result = line.LineConnect(host, port.c_str());
      if (result != 0) return result;
    }
    for (int i = 0; i < 20; ++i) {
      const int event = NextEvent();
      if (event == 0) return -1;
      if (line.DoLineNotification(event) == FD_CONNECT) return m_lastError;
    }
    return -1;
  }

  // Connects (blocking or notified) to host and port and runs the handshake to
  // its end as a host would; answers the last SSL result. attended: the server
  // is verified and the user asked.
  int Handshake(VeskCommLine& line, const char* host, const std::string& port, bool notify, bool attended = false) {
    int result = Connect(line, host, port, notify);
    EXPECT_EQ(result, 0);
    if (result != 0) return result;
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kConnected);
    result = line.SSLLineConnect(117, attended, false, !attended, nullptr, nullptr);
    for (int i = 0; notify && i < 50 && (result == VeskCommLine::kSSLWantRead || result == VeskCommLine::kSSLWantWrite);
         ++i) {
      const int event = NextEvent();
      if (event == FD_READ || event == FD_WRITE) result = line.SSLLineConnect(117, attended, false, !attended, nullptr, nullptr);
    }
    return result;
  }

  // With a connect limit of one second: the connect answers WSAETIMEDOUT within
  // it (plus a second at most) and leaves the line idle, its socket closed.
  void ExpectConnectTimesOut(const char* host, const std::string& port, bool notify) {
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    line.SetLineTimeouts(1, 30);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Connect(line, host, port, notify), WSAETIMEDOUT);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 2.0);
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle);
    EXPECT_EQ(line.GetHandle(), INVALID_SOCKET);
    ForgetEvents();
  }

  void ForgetEvents() {
    m_events.clear();
    m_errors.clear();
    m_lookups.clear();
  }

  std::vector<int> m_events;
  std::vector<int> m_errors;
  std::vector<long> m_lookups;  // the long parameters of kLookupMessage
  int m_lastError = 0;  // of the event NextEvent answered
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The addresses the resolver gives for localhost, in its order, as (family, text).
std::vector<std::pair<int, std::string>> LocalhostAddresses() {
  std::vector<std::pair<int, std::string>> found;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo("localhost", nullptr, &hints, &list) != 0) return found;
  for (const addrinfo* a = list; a; a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = "";
    const void* raw = a->ai_family == AF_INET6 ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr)
                                               : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr);
    if (::inet_ntop(a->ai_family, raw, text, sizeof text)) found.emplace_back(a->ai_family, text);
  }
  ::freeaddrinfo(list);
  return found;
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

// A host that accepts the connection and never speaks, and one whose every
// flight comes late (each inside the limit, together beyond it): the handshake
// ends with its own failure within the limit (plus a second), and the line is
// idle; a slow one that answers inside the limit is served.
TEST_F(HostileHosts, HandshakesEndWithinTheirTimeLimit) {
  auto server = StartPeer({"-rev"});
  ASSERT_TRUE(server->Running());
  // TLS 1.2: the client waits for two of the server's flights.
  auto server12 = StartPeer({"-rev", "-tls1_2"});
  ASSERT_TRUE(server12->Running());
  MisbehavingPeer silent({"silent"});
  MisbehavingPeer lagging({"lag", server12->PortText(), "--delay", "0.7"});
  MisbehavingPeer slow({"slow", server->PortText(), "--delay", "1"});
  ASSERT_TRUE(silent.Running());
  ASSERT_TRUE(lagging.Running());
  ASSERT_TRUE(slow.Running());
  struct Expiring {
    const char* name;
    std::string port;
    int limit;
  };
  const Expiring hosts[] = {{"silent", silent.PortText(), 2}, {"lagging", lagging.PortText(), 1}};
  for (bool notify : {false, true}) {
    for (const Expiring& host : hosts) {
      SCOPED_TRACE(std::string(host.name) + (notify ? ", notified" : ", blocking"));
      VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
      EXPECT_EQ(line.GetConnectTimeout(), 30);
      EXPECT_EQ(line.GetHandshakeTimeout(), 30);
      line.SetLineTimeouts(30, host.limit);
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(Handshake(line, "127.0.0.1", host.port, notify), VeskCommLine::kSSLFailed);
      const double took = SecondsSince(start);
      EXPECT_GE(took, host.limit - 0.1);
      EXPECT_LT(took, host.limit + 1.0);
      EXPECT_EQ(line.GetLineState(), VeskCommLine::kIdle);
      EXPECT_EQ(line.GetHandle(), INVALID_SOCKET) << "never half-open";
      ASSERT_NE(line.GetSSLComm(), nullptr);
      EXPECT_EQ(line.GetSSLComm()->GetErrorState(), VeskSSLComm::kHandshakeTimedOut);
      bool hasError = false;
      EXPECT_EQ(line.GetSSLErrors(hasError), kTimedOutText);
      EXPECT_TRUE(hasError);
      ForgetEvents();
    }
    {
      SCOPED_TRACE(std::string("slow") + (notify ? ", notified" : ", blocking"));
      VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
      line.SetLineTimeouts(30, 3);
      EXPECT_EQ(Handshake(line, "127.0.0.1", slow.PortText(), notify), VeskCommLine::kSSLDone);
      EXPECT_EQ(line.GetLineState(), VeskCommLine::kSSLEstablished);
      EXPECT_EQ(line.LineDisconnect(), 0);
    }
    ForgetEvents();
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
      ForgetEvents();
    }
  }
}

// A listener whose queue is full drops the line's connection attempts, as a host
// behind a silent firewall would: the connect gives up within its limit with
// WSAETIMEDOUT and leaves the line idle. Reached by its address, and by the name
// localhost: notified, the limit then covers the lookup and the connect, and the
// time-out comes through the connect event after the lookup's message.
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
  std::vector<const char*> hosts{"127.0.0.1"};
  // Only where localhost leads to the full listener (an IPv6 address before it
  // is refused at once, the port being free there).
  for (const auto& [family, text] : LocalhostAddresses()) {
    if (text == "127.0.0.1") hosts.push_back("localhost");
  }
  for (const char* host : hosts) {
    for (bool notify : {false, true}) {
      SCOPED_TRACE(std::string(host) + (notify ? ", notified" : ", blocking"));
      ExpectConnectTimesOut(host, port, notify);
    }
  }
  ::close(filler);
  ::close(listener);
}

// A name whose lookup never ends (run by tests/support/silentresolver.sh, where the
// name server never answers): the connect limit covers the lookup. Blocking,
// LineConnect answers WSAETIMEDOUT; notified, the lookup's message carries it and
// DoClusterNotification answers it. Either way within the limit, the line idle.
TEST_F(HostileHosts, LookupsEndWithinTheConnectLimit) {
  if (!std::getenv("VESK_SILENT_RESOLVER")) {
    GTEST_SKIP() << "needs a name server that never answers: tests/support/silentresolver.sh runs it so";
  }
  for (bool notify : {false, true}) {
    SCOPED_TRACE(notify ? "notified" : "blocking");
    ExpectConnectTimesOut("localhost", "992", notify);
  }
}

// A name whose first address has no listener is reached through its next one,
// blocking and notified: s_server listens on the family the resolver lists
// second for localhost.
TEST_F(HostileHosts, FallsThroughToTheNextAddressOfAName) {
  const auto addresses = LocalhostAddresses();
  std::string order;
  for (const auto& [family, text] : addresses) order += " " + text;
  if (addresses.size() < 2 || addresses[0].first == addresses[1].first) {
    GTEST_SKIP() << "the resolver gives localhost no second address of the other family here (it gives:" << order
                 << "); the fall-through needs both ::1 and 127.0.0.1, e.g. in /etc/hosts";
  }
  const auto& [family, text] = addresses[1];
  auto server = family == AF_INET6 ? StartPeer({"-rev", "-accept", "[::1]:0", "-6"}) : StartPeer({"-rev"});
  ASSERT_TRUE(server->Running());
  for (bool notify : {false, true}) {
    SCOPED_TRACE(std::string("localhost (") + order + " ), " + (notify ? "notified" : "blocking"));
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    EXPECT_EQ(Handshake(line, "localhost", server->PortText(), notify), VeskCommLine::kSSLDone);
    EXPECT_EQ(line.GetPeerAddressText(), text);
    EXPECT_EQ(line.GetPeerAddress().GetFamily(), family);
    EXPECT_EQ(line.LineDisconnect(), 0);
    ForgetEvents();
  }
}

// The user takes longer over the security alert than the whole handshake may
// take: that time is not the host's, and the handshake still succeeds, blocking
// and notified (the alert's own loop turning meanwhile). Through a lagging relay
// and over TLS 1.2, so that the handshake still waits for the server's last
// flight after the alert.
TEST_F(HostileHosts, TheUsersTimeInTheAlertIsNotCounted) {
  auto server = StartPeer({"-rev", "-tls1_2"});
  ASSERT_TRUE(server->Running());
  MisbehavingPeer lagging({"lag", server->PortText(), "--delay", "0.2"});
  ASSERT_TRUE(lagging.Running());
  for (bool notify : {false, true}) {
    SCOPED_TRACE(notify ? "notified" : "blocking");
    m_app.Presenter().ClearRecords();
    m_app.Presenter().OperateDialog([this](TDialog& d) {
      // The certificate names localhost, the line's host is its address: asked.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
      while (std::chrono::steady_clock::now() < until) {
        m_app.App().PumpWaitingMessages();
        ::usleep(10000);
      }
      EXPECT_TRUE(d.Click(VeskCertSecurityAlert::kContinue));
    });
    VeskCommLine line(&m_window, &m_security, VeskDate::Brazilian);
    line.SetLineTimeouts(30, 2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Handshake(line, "127.0.0.1", lagging.PortText(), notify, true), VeskCommLine::kSSLDone);
    EXPECT_GE(SecondsSince(start), 2.5);
    EXPECT_EQ(line.GetLineState(), VeskCommLine::kSSLEstablished);
    const auto dialogs = m_app.Presenter().Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].TemplateId, static_cast<unsigned>(VeskCertSecurityAlert::kTemplate));
    EXPECT_TRUE(dialogs[0].Scripted);
    EXPECT_EQ(line.LineDisconnect(), 0);
    ForgetEvents();
  }
}

}  // namespace
