// The line against misbehaving hosts on loopback: records cut short, closes without
// close_notify, in blocking and notification mode.
#include <gtest/gtest.h>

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

constexpr char kTruncatedText[] = "SSL connection truncated: the host's data ended in the middle of a record";

class HostileHosts : public vesktest::SslFixture {
 protected:
  void SetUp() override {
    m_window.SetResponse(WM_SOCKET_NOTIFY, [this](WPARAM, LPARAM l) {
      m_events.push_back(LOWORD(static_cast<WPARAM>(l)));
      return 0;
    });
  }

  // Pumps until any socket event arrives and answers it; 0 after the wait limit.
  int NextEvent() {
    if (!vesktest::PumpUntil(m_app.App(), [&] { return !m_events.empty(); })) return 0;
    const int event = m_events.front();
    m_events.erase(m_events.begin());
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

  std::vector<int> m_events;
};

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

}  // namespace
