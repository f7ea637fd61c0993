// SPDX-License-Identifier: Apache-2.0
// The DDE calls on the session bus: handles, names, and conversations between two registrations.
#include "platform/dde/ddeml.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/dde/ddehandles_p.h"
#include "platform/dde/ddewire_p.h"
#include "platform/window/tapplication.h"

namespace {

// Copies the handle's text into a zeroed 256-byte buffer, so a refused or unknown handle reads
// back as an empty string rather than garbage.
std::string Text(HSZ hsz) {
  char buffer[256] = {};
  DdeQueryStringA(0, hsz, buffer, sizeof buffer, CP_WINANSI);
  return buffer;
}

// Item names are compared as DDE compares them.
bool Is(HSZ hsz, const char* name) { return detail::FoldCase(Text(hsz)) == detail::FoldCase(name); }

// DdeAccessData reports the size through its out parameter, so the string keeps embedded NUL
// bytes; a null pointer, as for a freed handle, yields an empty string.
std::string Bytes(HDDEDATA data) {
  DWORD size = 0;
  const BYTE* p = DdeAccessData(data, &size);
  return p ? std::string(reinterpret_cast<const char*>(p), size) : std::string();
}

// "Topic\xC9" and "tOPIC\xE9" differ in case in the ASCII letters and in the accented last byte,
// yet compare equal, so string handles fold case beyond plain ASCII.
TEST(DdeHandles, StringsQueryCompareAndFree) {
  HSZ a = DdeCreateStringHandleA(0, "Topic\xC9", CP_WINANSI);
  HSZ b = DdeCreateStringHandleA(0, "tOPIC\xE9", CP_WINANSI);
  HSZ c = DdeCreateStringHandleA(0, "Other", CP_WINANSI);
  EXPECT_EQ(DdeCmpStringHandles(a, b), 0);
  EXPECT_NE(DdeCmpStringHandles(a, c), 0);
  // With no buffer the call returns the full text length without the terminator: six bytes for
  // "Topic\xC9".
  EXPECT_EQ(DdeQueryStringA(0, a, nullptr, 0, CP_WINANSI), 6u);
  char small[4];
  // A four-byte buffer takes three characters plus the terminator, so "Top" is written and 3 is
  // returned.
  EXPECT_EQ(DdeQueryStringA(0, a, small, sizeof small, CP_WINANSI), 3u);
  EXPECT_STREQ(small, "Top");
  EXPECT_TRUE(DdeFreeStringHandle(0, a));
  // A second free of the same handle fails, and a freed handle then queries as length 0.
  EXPECT_FALSE(DdeFreeStringHandle(0, a));
  EXPECT_EQ(DdeQueryStringA(0, a, small, sizeof small, CP_WINANSI), 0u);
  // A handle that never existed is refused, not read.
  EXPECT_EQ(DdeQueryStringA(0, reinterpret_cast<HSZ>(0x1234), small, sizeof small, CP_WINANSI), 0u);
  DdeFreeStringHandle(0, b);
  DdeFreeStringHandle(0, c);
}

TEST(DdeHandles, DataCopiesFromOffsetAndOnlyAppOwnedSurvivesDelivery) {
  const BYTE bytes[] = {'x', 'h', 'e', 'l', 'l', 'o'};
  // The handle is made from offset 1 of "xhello", so it holds the five bytes "hello".
  HDDEDATA data = DdeCreateDataHandle(0, bytes, sizeof bytes, 1, nullptr, CF_TEXT, 0);
  // A null buffer asks only for the size: 5.
  EXPECT_EQ(DdeGetData(data, nullptr, 0, 0), 5u);
  BYTE out[3];
  EXPECT_EQ(DdeGetData(data, out, sizeof out, 0), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "hel");
  // Offset 4 of "hello" leaves only "o", so one byte is copied although the buffer holds three.
  EXPECT_EQ(DdeGetData(data, out, sizeof out, 4), 1u);
  // A handle that is not application-owned is released once delivered, after which it reports no
  // bytes.
  detail::ReleaseDelivered(data);
  EXPECT_EQ(DdeGetData(data, nullptr, 0, 0), 0u);

  // HDATA_APPOWNED keeps this handle alive through delivery until the owner frees it; it is made
  // from offset 0, so all six bytes stay.
  HDDEDATA kept = DdeCreateDataHandle(0, bytes, sizeof bytes, 0, nullptr, CF_TEXT, HDATA_APPOWNED);
  detail::ReleaseDelivered(kept);
  EXPECT_EQ(Bytes(kept), "xhello");
  EXPECT_TRUE(DdeFreeDataHandle(kept));
  EXPECT_FALSE(DdeFreeDataHandle(kept));
}

TEST(DdeWire, NamesIgnoreCaseAndUseOnlyAllowedCharacters) {
  EXPECT_EQ(detail::DdeBusName("Lexidor"), detail::DdeBusName("LEXIDOR"));
  // Names fold to lower case before the fixed prefix "vesk.dde.s" is put in front.
  EXPECT_EQ(detail::DdeBusName("Lexidor"), QStringLiteral("vesk.dde.slexidor"));
  EXPECT_NE(detail::DdeBusName("a b"), detail::DdeBusName("a_b"));
  // Every byte of a name ends up as a character both bus names and paths allow.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // mid(10) and mid(11) skip the prefixes "vesk.dde.s" and "/vesk/dde/t", leaving only the encoded
  // name.
  const QString tails[] = {detail::DdeBusName(all).mid(10), detail::DdeObjectPath(all).mid(11)};
  for (const QString& tail : tails) {
    ASSERT_FALSE(tail.isEmpty());
    for (const QChar c : tail)
      EXPECT_TRUE(c.isDigit() || (c >= 'a' && c <= 'z') || c == '_') << static_cast<int>(c.unicode());
  }
  // Other bytes become an underscore and two hex digits: byte 0xC3 gives "_e3" and the space gives
  // "_20".
  EXPECT_EQ(detail::DdeObjectPath("Sess\xC3o A"), QStringLiteral("/vesk/dde/tsess_e3o_20a"));
}

// What one registration does with the transactions it receives, and what it saw.
struct Party {
  DWORD instance = 0;
  // Every transaction type received except wild connects, in order.
  std::vector<UINT> seen;
  // Item names asked for by requests and advise requests.
  std::vector<std::string> items;
  // Bytes of executes and of advise data received.
  std::vector<std::string> received;
  std::string offeredTopic = "Session";
  std::string value = "initial";
  // When set, returned by every request for "Value" instead of a fresh handle; it must be
  // application-owned to be handed out more than once.
  HDDEDATA permanent = nullptr;
  HCONV lastConversation = nullptr;
  // The server's own handles of confirmed conversations, in the order they were confirmed.
  std::vector<HCONV> confirmed;
  // Runs inside a request before the reply is built.
  std::function<void()> duringRequest;
  std::string service;              // the service its topic is offered under
  std::vector<HSZ> pairHandles;     // the handles its wild-connect answers name
};

// The callbacks ignore their two ULONG_PTR arguments, so these pointers route each registration's
// transactions to its Party; the fixture sets them in SetUp and clears them in TearDown.
Party* g_server = nullptr;
Party* g_client = nullptr;

// The offered topic, as a wild connect asks for it (the platform asks before every call).
HDDEDATA OfferedTopic(Party& p) {
  // Only the server has a service set, so the client answers no wild connect.
  if (p.service.empty()) return nullptr;
  // The answer is a list of service and topic pairs ended by a pair of null handles.
  const HSZ pair[4] = {DdeCreateStringHandleA(p.instance, p.service.c_str(), CP_WINANSI),
                       DdeCreateStringHandleA(p.instance, p.offeredTopic.c_str(), CP_WINANSI), nullptr, nullptr};
  // The data handle carries only the handle values, so the strings are kept here for TearDown to
  // free.
  p.pairHandles.insert(p.pairHandles.end(), pair, pair + 2);
  return DdeCreateDataHandle(p.instance, reinterpret_cast<const BYTE*>(pair), sizeof pair, 0, nullptr, 0, 0);
}

HDDEDATA Handle(Party& p, UINT type, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data) {
  // Wild connects are answered before anything is recorded, so seen holds only the other
  // transactions; a connect shows exactly two entries.
  if (type == XTYP_WILDCONNECT) return OfferedTopic(p);
  p.seen.push_back(type);
  switch (type) {
    case XTYP_CONNECT:
      // Returns 1 to accept a connect whose topic matches the offered one in any letter case, 0 to
      // refuse it.
      return reinterpret_cast<HDDEDATA>(
          static_cast<std::uintptr_t>(detail::FoldCase(Text(hsz1)) == detail::FoldCase(p.offeredTopic)));
    case XTYP_CONNECT_CONFIRM:
      p.confirmed.push_back(conv);
      return nullptr;
    case XTYP_DISCONNECT:
      p.lastConversation = conv;
      return nullptr;
    case XTYP_REQUEST:
    case XTYP_ADVREQ:
      p.items.push_back(Text(hsz2));
      if (p.duringRequest) p.duringRequest();
      // Only "Value" is served; a null reply makes the client's request fail with
      // DMLERR_NOTPROCESSED.
      if (!Is(hsz2, "Value")) return nullptr;
      if (p.permanent) return p.permanent;
      // A fresh handle named by the requested item, holding the current value.
      return DdeCreateDataHandle(p.instance, reinterpret_cast<const BYTE*>(p.value.data()),
                                 static_cast<DWORD>(p.value.size()), 0, hsz2, CF_TEXT, 0);
    case XTYP_POKE:
      // DDE_FBUSY turns into DMLERR_BUSY at the client.
      if (Is(hsz2, "Busy")) return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(DDE_FBUSY));
      // The whole poked buffer is stored, embedded NUL bytes included.
      p.value = Bytes(data);
      return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(DDE_FACK));
    case XTYP_EXECUTE:
    case XTYP_ADVDATA:
      p.received.push_back(Bytes(data));
      return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(DDE_FACK));
    case XTYP_ADVSTART:
      // Advise loops can be started only on "Value"; other items give 0, so the client sees
      // DMLERR_NOTPROCESSED.
      return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(Is(hsz2, "Value")));
    default:
      // Advise stops and the remaining types get no reply of their own.
      return nullptr;
  }
}

HDDEDATA ServerCallback(UINT type, UINT, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR,
                        ULONG_PTR) {
  return Handle(*g_server, type, conv, hsz1, hsz2, data);
}
HDDEDATA ClientCallback(UINT type, UINT, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR,
                        ULONG_PTR) {
  return Handle(*g_client, type, conv, hsz1, hsz2, data);
}

// Runs the loop until done() or 5 s have passed.
bool PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 5000) {
    // Waits at most 20 ms per pass, so done() is checked often.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // Checks once more, so a condition met in the last pass still counts; false means 5 s ran out.
  return done();
}

class DdeConversation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        << "run the tests under dbus-run-session";
    // Set before either registration exists, so no callback can find a null Party.
    g_server = &m_server;
    g_client = &m_client;
    ASSERT_EQ(DdeInitializeA(&m_server.instance, ServerCallback, 0, 0), DMLERR_NO_ERROR);
    ASSERT_EQ(DdeInitializeA(&m_client.instance, ClientCallback, 0, 0), DMLERR_NO_ERROR);
    m_service = DdeCreateStringHandleA(m_server.instance, m_name.c_str(), CP_WINANSI);
    // Lets the server answer wild connects.
    m_server.service = m_name;
    ASSERT_TRUE(DdeNameService(m_server.instance, m_service, nullptr, DNS_REGISTER));
  }
  void TearDown() override {
    // An instance of 0 means it was already uninitialized, as a test that makes the server leave
    // does.
    if (m_client.instance) DdeUninitialize(m_client.instance);
    if (m_server.instance) DdeUninitialize(m_server.instance);
    DdeFreeStringHandle(0, m_service);
    // The handles named in wild-connect answers live until here.
    for (Party* p : {&m_server, &m_client})
      for (HSZ h : p->pairHandles) DdeFreeStringHandle(0, h);
    g_server = g_client = nullptr;
  }

  HCONV Connect(const char* service, const char* topic) {
    HSZ s = DdeCreateStringHandleA(m_client.instance, service, CP_WINANSI);
    HSZ t = DdeCreateStringHandleA(m_client.instance, topic, CP_WINANSI);
    // The service and topic handles are freed as soon as DdeConnect returns.
    HCONV conv = DdeConnect(m_client.instance, s, t, nullptr);
    DdeFreeStringHandle(0, s);
    DdeFreeStringHandle(0, t);
    return conv;
  }

  HDDEDATA Transact(HCONV conv, UINT type, const char* item, const std::string& bytes = {},
                    DWORD timeout = 5000) {
    // Executes take no item, so a null item makes no handle.
    HSZ i = item ? DdeCreateStringHandleA(m_client.instance, item, CP_WINANSI) : nullptr;
    // The buffer is passed with its explicit size, so embedded NUL bytes reach the server.
    HDDEDATA r = DdeClientTransaction(
        reinterpret_cast<LPBYTE>(const_cast<char*>(bytes.data())), static_cast<DWORD>(bytes.size()),
        conv, i, CF_TEXT, type, timeout, nullptr);
    if (i) DdeFreeStringHandle(0, i);
    return r;
  }

  // The first member, so it exists before the parties' registrations and outlives them.
  TApplication m_app{"dde-tests"};
  Party m_server;
  Party m_client;
  HSZ m_service = nullptr;
  // Test programs run side by side on one bus: each offers a service of its own.
  const std::string m_name = "VeskTest" + std::to_string(::getpid());
  // The same service name in capitals, used to show connects ignore case.
  const std::string m_upper = "VESKTEST" + std::to_string(::getpid());
};

TEST_F(DdeConversation, RequestPokeExecuteInAnyLetterCase) {
  // Both the service and the topic are given in a letter case other than the one registered.
  HCONV conv = Connect(m_upper.c_str(), "session");
  ASSERT_TRUE(conv) << std::hex << DdeGetLastError(m_client.instance);
  // Exactly a connect and its confirmation: the wild connect is not recorded.
  ASSERT_EQ(m_server.seen.size(), 2u);
  EXPECT_EQ(m_server.seen[0], XTYP_CONNECT);
  EXPECT_EQ(m_server.seen[1], XTYP_CONNECT_CONFIRM);

  // The lower-case item still matches "Value".
  HDDEDATA got = Transact(conv, XTYP_REQUEST, "value");
  ASSERT_TRUE(got);
  EXPECT_EQ(Bytes(got), "initial");
  DdeFreeDataHandle(got);

  // Nine bytes with a NUL in the middle, all stored by the server.
  EXPECT_TRUE(Transact(conv, XTYP_POKE, "Value", std::string("new\0bytes", 9)));
  EXPECT_EQ(m_server.value, std::string("new\0bytes", 9));
  EXPECT_TRUE(Transact(conv, XTYP_EXECUTE, nullptr, "[run]"));
  ASSERT_EQ(m_server.received.size(), 1u);
  EXPECT_EQ(m_server.received[0], "[run]");
  EXPECT_EQ(DdeGetLastError(m_client.instance), DMLERR_NO_ERROR);
}

TEST_F(DdeConversation, RefusalsLeaveTheirErrors) {
  EXPECT_FALSE(Connect("NoSuchService", "Session"));
  EXPECT_EQ(DdeGetLastError(m_client.instance), DMLERR_NO_CONV_ESTABLISHED);
  EXPECT_FALSE(Connect(m_name.c_str(), "OtherTopic"));
  EXPECT_EQ(DdeGetLastError(m_client.instance), DMLERR_NO_CONV_ESTABLISHED);

  HCONV conv = Connect(m_name.c_str(), "Session");
  ASSERT_TRUE(conv);
  struct Case {
    UINT type;
    const char* item;
    UINT error;
  } cases[] = {
      {XTYP_REQUEST, "Unknown", DMLERR_NOTPROCESSED},
      {XTYP_POKE, "Busy", DMLERR_BUSY},
      {XTYP_ADVSTART, "Unknown", DMLERR_NOTPROCESSED},
      {XTYP_ADVSTOP, "Value", DMLERR_NOTPROCESSED},  // no loop was started
      {XTYP_CONNECT, "Value", DMLERR_INVALIDPARAMETER},
  };
  // Each refusal makes the transaction return null and leaves its own error.
  for (const Case& c : cases) {
    EXPECT_FALSE(Transact(conv, c.type, c.item)) << std::hex << c.type;
    EXPECT_EQ(DdeGetLastError(m_client.instance), c.error) << std::hex << c.type;
  }
  // The error is reported once.
  EXPECT_EQ(DdeGetLastError(m_client.instance), DMLERR_NO_ERROR);
  // A second name owner for the same service is refused: bus names are unique.
  DWORD other = 0;
  // Routed to the client's callback; it never gets a transaction here.
  ASSERT_EQ(DdeInitializeA(&other, ClientCallback, 0, 0), DMLERR_NO_ERROR);
  EXPECT_FALSE(DdeNameService(other, m_service, nullptr, DNS_REGISTER));
  EXPECT_EQ(DdeGetLastError(other), DMLERR_DLL_USAGE);
  DdeUninitialize(other);
}

TEST_F(DdeConversation, AdviseLoopSendsChangesUntilStopped) {
  HCONV conv = Connect(m_name.c_str(), "Session");
  ASSERT_TRUE(conv);
  // An item in capitals still starts the loop, because Is folds case.
  ASSERT_TRUE(Transact(conv, XTYP_ADVSTART, "VALUE"));
  HSZ topic = DdeCreateStringHandleA(m_server.instance, "SESSION", CP_WINANSI);
  HSZ item = DdeCreateStringHandleA(m_server.instance, "Value", CP_WINANSI);
  m_server.value = "first";
  // The post makes the server answer an advise request, whose data then reaches the client as
  // advise data.
  ASSERT_TRUE(DdePostAdvise(m_server.instance, topic, item));
  ASSERT_TRUE(PumpUntil([&] { return m_client.received.size() == 1; }));
  EXPECT_EQ(m_client.received[0], "first");

  // An application-owned handle may be handed out again and again.
  const std::string kept = "kept";
  m_server.permanent = DdeCreateDataHandle(m_server.instance, reinterpret_cast<const BYTE*>(kept.data()),
                                           4, 0, item, CF_TEXT, HDATA_APPOWNED);
  // Two posts with the same application-owned handle deliver it twice, growing received from 1 to
  // 3.
  ASSERT_TRUE(DdePostAdvise(m_server.instance, topic, item));
  ASSERT_TRUE(DdePostAdvise(m_server.instance, topic, item));
  ASSERT_TRUE(PumpUntil([&] { return m_client.received.size() == 3; }));
  EXPECT_EQ(m_client.received[2], "kept");
  // The handle still holds its bytes after both deliveries.
  EXPECT_EQ(Bytes(m_server.permanent), "kept");
  DdeFreeDataHandle(m_server.permanent);
  m_server.permanent = nullptr;

  ASSERT_TRUE(Transact(conv, XTYP_ADVSTOP, "value"));
  EXPECT_EQ(m_server.seen.back(), XTYP_ADVSTOP);
  const auto requests = m_server.items.size();
  ASSERT_TRUE(DdePostAdvise(m_server.instance, topic, item));
  // The server got no advise request, because the stopped loop is no longer advised.
  EXPECT_EQ(m_server.items.size(), requests);  // no loop left to ask for
  DdeFreeStringHandle(0, topic);
  DdeFreeStringHandle(0, item);
}

TEST_F(DdeConversation, DisconnectReachesOnlyThePartner) {
  HCONV first = Connect(m_name.c_str(), "Session");
  HCONV second = Connect(m_name.c_str(), "Session");
  ASSERT_TRUE(first && second);
  // Two connects to the same service and topic make two separate conversations.
  ASSERT_NE(first, second);
  ASSERT_TRUE(DdeDisconnect(first));
  // A conversation can be ended only once.
  EXPECT_FALSE(DdeDisconnect(first));
  ASSERT_TRUE(PumpUntil([&] { return m_server.seen.back() == XTYP_DISCONNECT; }));
  // The side that ends a conversation gets no disconnect callback of its own.
  EXPECT_EQ(std::count(m_client.seen.begin(), m_client.seen.end(), XTYP_DISCONNECT), 0);
  // The ended conversation is refused; the other one still works.
  EXPECT_FALSE(Transact(first, XTYP_REQUEST, "Value"));
  EXPECT_EQ(DdeGetLastError(m_client.instance), DMLERR_NO_CONV_ESTABLISHED);
  HDDEDATA got = Transact(second, XTYP_REQUEST, "Value");
  EXPECT_TRUE(got);
  DdeFreeDataHandle(got);

  // The server ends the other one: now the client hears of it.
  ASSERT_EQ(m_server.confirmed.size(), 2u);
  // confirmed[1] is the server's handle of the second conversation.
  ASSERT_TRUE(DdeDisconnect(m_server.confirmed[1]));
  ASSERT_TRUE(PumpUntil([&] { return !m_client.seen.empty() && m_client.seen.back() == XTYP_DISCONNECT; }));
  // The client is told with its own handle of that conversation.
  EXPECT_EQ(m_client.lastConversation, second);
  EXPECT_FALSE(DdeDisconnect(second));
}

TEST_F(DdeConversation, PartnerLeavingTheBusEndsItsConversations) {
  HCONV conv = Connect(m_name.c_str(), "Session");
  ASSERT_TRUE(conv);
  // Uninitializing the server takes it off the bus; its instance is zeroed so TearDown skips it.
  ASSERT_TRUE(DdeUninitialize(m_server.instance));
  m_server.instance = 0;
  ASSERT_TRUE(PumpUntil([&] { return !m_client.seen.empty() && m_client.seen.back() == XTYP_DISCONNECT; }));
  EXPECT_EQ(m_client.lastConversation, conv);
  EXPECT_FALSE(Transact(conv, XTYP_REQUEST, "Value"));
  EXPECT_EQ(DdeGetLastError(m_client.instance), DMLERR_NO_CONV_ESTABLISHED);
}

TEST_F(DdeConversation, SlowReplyTimesOutWhileTheLoopRuns) {
  HCONV conv = Connect(m_name.c_str(), "Session");
  ASSERT_TRUE(conv);
  // The server takes 1.5 s, running its own loop (as a server busy with a dialog does).
  m_server.duringRequest = [] {
    QEventLoop wait;
    QTimer::singleShot(1500, &wait, &QEventLoop::quit);
    wait.exec();
  };
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  // Fires every 50 ms, so more than five ticks show the event loop kept dispatching timers while
  // the transaction waited, rather than blocking.
  ticker.start(50);
  EXPECT_FALSE(Transact(conv, XTYP_REQUEST, "Value", {}, 300));
  EXPECT_EQ(DdeGetLastError(m_client.instance), DMLERR_DATAACKTIMEOUT);
  EXPECT_GT(ticks, 5);
}

}  // namespace
