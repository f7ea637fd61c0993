// SPDX-License-Identifier: Apache-2.0
// DDE endpoints on the session bus: the manager's registration and routing, clients and servers in one process and across processes, and a foreign client (gdbus).
#include "quenor/dde/veskdde.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dde/ddewire_p.h"
#include "quenor/dde/veskddec.h"
#include "quenor/dde/veskddes.h"
#include "tests/support/headlessapp.h"

namespace {

// Runs the loop until done() or 10 s have passed.
bool PumpUntil(const std::function<bool()>& done) {
  // Each processEvents call runs for at most 20 ms, so done is checked often. The final call to
  // done() reports the state as it is after the 10 s limit.
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

std::string Read(HDDEDATA data) {
  // The string is sized to the data length first, then filled by GetData, so text.size() is the
  // exact byte count.
  std::string text(VeskDde::GetDataLength(data), '\0');
  VeskDde::GetData(data, reinterpret_cast<unsigned char*>(text.data()), text.size());
  return text;
}

// DDE_FACK turned into a data handle is the acknowledgement the poke and execute callbacks return.
HDDEDATA Ack() { return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(DDE_FACK)); }

// An owned string handle.
struct Str {
  // The handle is made through VeskDde::DdeString and freed on the shared VeskDde::instance. Each
  // Str in these tests is declared after the endpoints, so it goes away while that instance still
  // exists. Copying is deleted so the handle is freed once.
  explicit Str(const std::string& text) : hsz(VeskDde::DdeString(text.c_str())) {}
  ~Str() { DdeFreeStringHandle(VeskDde::instance, hsz); }
  Str(const Str&) = delete;
  Str& operator=(const Str&) = delete;
  operator HSZ() const { return hsz; }
  HSZ hsz;
};

// Makes a temporary handle for name and lets StringsMatch compare them. The tests below show the
// match ignores letter case.
bool Named(HSZ item, const char* name) {
  Str wanted(name);
  return VeskDde::StringsMatch(item, wanted);
}

// A host's server: item "Value", commands and advise loops, with what it saw.
class TestServer final : public VeskDdeServer {
 public:
  using VeskDdeServer::VeskDdeServer;
  // Only the item "Value" is offered, in any letter case. Requests and advise starts for other
  // items come back as DMLERR_NOTPROCESSED in the tests.
  bool ProvidesItem(HSZ item) override { return Named(item, "Value"); }
  // The data is built from the current value at each call, so a PostAdvise after value changes
  // delivers the new text.
  HDDEDATA ReturnData(HCONV, HSZ item) override {
    return MakeData(reinterpret_cast<unsigned char*>(value.data()), value.size(), item);
  }
  HDDEDATA ReceivedData(HCONV, HSZ, HDDEDATA data) override {
    value = Read(data);
    return Ack();
  }
  HDDEDATA ExecuteCommand(HDDEDATA command) override {
    // The exception lets ErrorsAndRefusals check that the manager turns a failing server into
    // DMLERR_NOTPROCESSED and keeps serving.
    if (failCommands) throw VeskDdeError("command failed");
    commands.push_back(Read(command));
    return Ack();
  }
  BOOL StartServerAdvise(HCONV, HSZ) override { return TRUE; }
  BOOL StopServerAdvise(HCONV, HSZ) override {
    ++stops;
    return TRUE;
  }
  // The tests wait on this count, since a partner's disconnect arrives through the event loop.
  void NotifyDisconnect(HCONV) override { ++disconnects; }

  std::string value = "server value";
  std::vector<std::string> commands;
  int stops = 0;
  int disconnects = 0;
  bool failCommands = false;
};

// A host's client that keeps what its advise loops deliver.
class TestClient final : public VeskDdeClient {
 public:
  using VeskDdeClient::VeskDdeClient;
  HDDEDATA ReceivedData(HCONV, HSZ, HDDEDATA data) override {
    advised.push_back(Read(data));
    return Ack();
  }
  void NotifyDisconnect(HCONV conv) override {
    // The base handler runs first, so its own handling of the conversation still happens; the
    // count is this class's addition.
    VeskDdeClient::NotifyDisconnect(conv);
    ++disconnects;
  }
  std::vector<std::string> advised;
  int disconnects = 0;
};

// Counts the entries of the shared conversation table that belong to owner. Each bool match adds 0
// or 1.
int Owned(const VeskDde* owner) {
  int n = 0;
  for (const auto& e : VeskDde::conversations) n += e.owner == owner;
  return n;
}

class VeskDdeTest : public ::testing::Test {
 protected:
  // Every test needs a session bus. Without its address, the tests fail here with a hint instead
  // of later in initialization.
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        << "run the tests under dbus-run-session";
  }
  void TearDown() override {
    // After each test, all endpoints are gone: the shared count, both tables and the registered
    // service must be empty again, so nothing carries over into the next test.
    EXPECT_EQ(VeskDde::ddeCount, 0);
    EXPECT_TRUE(VeskDde::conversations.empty());
    EXPECT_TRUE(VeskDde::topics.empty());
    EXPECT_EQ(VeskDde::service, nullptr);
  }

  // Whether a registration of its own may take the service's bus name, i.e. nobody holds it.
  static bool NameIsFree(const std::string& name) {
    // Uses a DDE instance of its own with the same callback. Registering the name succeeds only if
    // nobody holds it. The handle is then freed and the instance uninitialized, so
    // FirstEndpointRegistersAndLastOneLeaves shows a later server can still take the name.
    DWORD other = 0;
    EXPECT_EQ(DdeInitializeA(&other, &VeskDde::DdeCallBack, 0, 0), DMLERR_NO_ERROR);
    HSZ hsz = DdeCreateStringHandleA(other, name.c_str(), CP_WINANSI);
    const bool free = DdeNameService(other, hsz, nullptr, DNS_REGISTER) != nullptr;
    DdeFreeStringHandle(other, hsz);
    DdeUninitialize(other);
    return free;
  }

  vesktest::HeadlessApp m_app;
  // Test programs run side by side on one bus: each offers a service of its own.
  const std::string m_service = "VeskSrv" + std::to_string(::getpid());
};

TEST_F(VeskDdeTest, FirstEndpointRegistersAndLastOneLeaves) {
  // Both destruction orders are run. The instance shared by all endpoints stays the same while
  // either lives, and the name stays taken. Both drop only with the last endpoint.
  for (const bool serverFirst : {true, false}) {
    auto server = std::make_unique<TestServer>(m_service.c_str(), "Session");
    auto client = std::make_unique<TestClient>(m_service.c_str(), "Session");
    const DWORD shared = VeskDde::instance;
    EXPECT_NE(shared, 0u);
    EXPECT_EQ(VeskDde::ddeCount, 2);
    EXPECT_FALSE(NameIsFree(m_service));
    if (serverFirst) server.reset(); else client.reset();
    EXPECT_EQ(VeskDde::instance, shared);
    EXPECT_FALSE(NameIsFree(m_service)) << "the service lives as long as any endpoint";
    if (serverFirst) client.reset(); else server.reset();
    EXPECT_EQ(VeskDde::instance, 0u);
    EXPECT_TRUE(NameIsFree(m_service));
  }
}

TEST_F(VeskDdeTest, WithoutABusTheFirstEndpointThrows) {
  // The address is saved, removed for the construction, and restored after. The failed first
  // endpoint leaves ddeCount at 0.
  const std::string saved = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").toStdString();
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  try {
    VeskDdeClient client("Any", "Topic");
    ADD_FAILURE() << "no error";
  } catch (const VeskDdeError& e) {
    EXPECT_STREQ(e.what(), "DDE Manager: initialization failure");
    EXPECT_STREQ(e.GetClassNameA(), "VeskDdeError");
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  EXPECT_EQ(VeskDde::ddeCount, 0);
}

TEST_F(VeskDdeTest, ClientAndServerInOneProcess) {
  TestServer server(m_service.c_str(), "Session");
  // Service and topic in other letter cases.
  TestClient client(("VESKSRV" + std::to_string(::getpid())).c_str(), "SESSION");
  // On failure, the DDE error code is printed in hex.
  ASSERT_TRUE(client.Connect()) << std::hex << client.lastError;
  EXPECT_EQ(client.lastError, 0u);
  // In one process, the conversation has an entry on each side, one owned by the server and one by
  // the client.
  EXPECT_EQ(Owned(&server), 1);
  EXPECT_EQ(Owned(&client), 1);

  Str item("value");
  HDDEDATA got = client.RequestData(item);
  ASSERT_TRUE(got);
  EXPECT_EQ(Read(got), "server value");
  DdeFreeDataHandle(got);

  unsigned char bytes[] = "poked";
  // The poke reaches the server's ReceivedData before SendData returns, so value has already
  // changed.
  EXPECT_TRUE(client.SendData(item, VeskDde::MakeData(bytes, 5, item)));
  EXPECT_EQ(server.value, "poked");
  unsigned char command[] = "[open]";
  // Length 6 sends "[open]" without its terminator, which is exactly what the server records.
  EXPECT_TRUE(client.SendCommand(command, 6));
  ASSERT_EQ(server.commands, std::vector<std::string>{"[open]"});

  ASSERT_TRUE(client.StartAdvise(item));
  server.value = "changed";
  Str upper("VALUE");
  // The loop was started as "value" and is posted as "VALUE", and it still matches. Delivery goes
  // through the event loop, hence the pumping.
  EXPECT_TRUE(server.PostAdvise(upper));
  ASSERT_TRUE(PumpUntil([&] { return client.advised.size() == 1; }));
  EXPECT_EQ(client.advised[0], "changed");
  EXPECT_TRUE(client.StopAdvise(item));
  // StopAdvise reaches the server's StopServerAdvise exactly once.
  EXPECT_EQ(server.stops, 1);

  // A permanent handle serves many requests and stays the application's.
  std::string text = "permanent";
  HDDEDATA kept = server.MakePermanentData(reinterpret_cast<unsigned char*>(text.data()), text.size(), item);
  EXPECT_EQ(Read(kept), "permanent");
  DdeFreeDataHandle(kept);

  // Disconnect clears the client's conversation at once. The server hears of it only through the
  // event loop.
  client.Disconnect();
  EXPECT_EQ(client.conversation, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return server.disconnects == 1; }));
  EXPECT_EQ(Owned(&server), 0);
  EXPECT_EQ(Owned(&client), 1) << "the client's entry stays until it is destroyed";
}

TEST_F(VeskDdeTest, ErrorsAndRefusals) {
  TestServer server(m_service.c_str(), "Session");
  // The second server's service is ignored: both topics live under the first one.
  TestServer second("OtherService", "Second");
  TestClient wrongService("OtherService", "Second");
  EXPECT_FALSE(wrongService.Connect());
  EXPECT_EQ(wrongService.lastError, DMLERR_NO_CONV_ESTABLISHED);
  TestClient secondTopic(m_service.c_str(), "second");
  // The lower-case topic "second" finds the second server's topic under the first service's name.
  EXPECT_TRUE(secondTopic.Connect());
  TestClient unknownTopic(m_service.c_str(), "Nothing");
  EXPECT_FALSE(unknownTopic.Connect());

  TestClient client(m_service.c_str(), "Session");
  unsigned char command[] = "x";
  Str item("Value");
  // The handle is made before the loop. SendData throws without a conversation, yet the length
  // afterwards shows the data was not kept.
  HDDEDATA handedOver = VeskDde::MakeData(command, 1, item);
  struct Case {
    const char* name;
    std::function<void()> call;
  } withoutConversation[] = {
      {"SendCommand", [&] { client.SendCommand(command, 1); }},
      {"SendData", [&] { client.SendData(item, handedOver); }},
      {"RequestData", [&] { client.RequestData(item); }},
      {"StartAdvise", [&] { client.StartAdvise(item); }},
  };
  for (const Case& c : withoutConversation) {
    try {
      c.call();
      ADD_FAILURE() << c.name << " did not throw";
    } catch (const VeskDdeError& e) {
      EXPECT_STREQ(e.what(), "No conversation is active") << c.name;
    }
  }
  EXPECT_EQ(VeskDde::GetDataLength(handedOver), 0u) << "the handed-over data is not kept";
  EXPECT_FALSE(client.StopAdvise(item));  // no conversation, no exception

  ASSERT_TRUE(client.Connect());
  Str unknown("Unknown");
  // An item the server does not provide answers null with DMLERR_NOTPROCESSED, and so does
  // starting an advise loop on it.
  EXPECT_EQ(client.RequestData(unknown), nullptr);
  EXPECT_EQ(client.lastError, DMLERR_NOTPROCESSED);
  EXPECT_FALSE(client.StartAdvise(unknown));
  EXPECT_EQ(client.lastError, DMLERR_NOTPROCESSED);
  // A failure does not linger into the next transaction's error.
  HDDEDATA got = client.RequestData(item);
  EXPECT_TRUE(got);
  EXPECT_EQ(client.lastError, 0u);
  DdeFreeDataHandle(got);
  // A server that fails with an exception answers "not processed" and goes on serving.
  server.failCommands = true;
  EXPECT_FALSE(client.SendCommand(command, 1));
  EXPECT_EQ(client.lastError, DMLERR_NOTPROCESSED);
  server.failCommands = false;
  EXPECT_TRUE(client.SendCommand(command, 1));

  // The server ends the conversations: the client hears of it and refuses to go on.
  for (auto it = VeskDde::conversations.rbegin(); it != VeskDde::conversations.rend(); ++it)
    if (it->owner == &server) DdeDisconnect(it->conversation);
  // The client learns of the ended conversations only through the event loop, which is why the
  // test waits until its conversation is null.
  ASSERT_TRUE(PumpUntil([&] { return client.conversation == nullptr; }));
  EXPECT_EQ(client.disconnects, 1);
  // After losing its conversation, the client throws as if it had never connected, and a fresh
  // Connect works.
  EXPECT_THROW(client.RequestData(item), VeskDdeError);
  EXPECT_TRUE(client.Connect()) << "connecting again works";
}

TEST_F(VeskDdeTest, ServiceHeldByAnotherProgramIsNotRegistered) {
  DWORD other = 0;
  // A separate instance registers the service name first, standing for another program on the bus.
  ASSERT_EQ(DdeInitializeA(&other, &VeskDde::DdeCallBack, 0, 0), DMLERR_NO_ERROR);
  HSZ name = DdeCreateStringHandleA(other, m_service.c_str(), CP_WINANSI);
  ASSERT_TRUE(DdeNameService(other, name, nullptr, DNS_REGISTER));
  {
    // While this client lives, the shared instance stays initialized, so the failed server and the
    // later one both work on it.
    TestClient keepsTheRegistration("A", "B");
    try {
      TestServer server(m_service.c_str(), "Session");
      ADD_FAILURE() << "no error";
    } catch (const VeskDdeError& e) {
      EXPECT_STREQ(e.what(), "DDE Manager: Service was not registered");
    }
    // The failed server leaves neither a registered service nor a topic behind.
    EXPECT_EQ(VeskDde::service, nullptr);
    EXPECT_TRUE(VeskDde::topics.empty());
    // Once the name is free, a later server registers it.
    DdeNameService(other, name, nullptr, DNS_UNREGISTER);
    TestServer later(m_service.c_str(), "Session");
    EXPECT_NE(VeskDde::service, nullptr);
  }
  // The other instance's handle and registration are released only after the inner scope, once all
  // VeskDde endpoints are gone.
  DdeFreeStringHandle(other, name);
  DdeUninitialize(other);
}

TEST_F(VeskDdeTest, CallbackRoutingAndUtilities) {
  TestServer server(m_service.c_str(), "Session");
  Str serviceName(m_service), other("Other"), topic("session"), unknown("Unknown");
  struct Row {
    HSZ service;
    HSZ topic;
    bool accepted;
  } rows[] = {{serviceName, topic, true}, {serviceName, unknown, false}, {other, topic, false}};
  for (const Row& r : rows) {
    // A connect passed straight to the callback is accepted only when both the service and the
    // topic match. The topic is given in lower case.
    EXPECT_EQ(VeskDde::DdeCallBack(XTYP_CONNECT, 0, nullptr, r.topic, r.service, nullptr, 0, 0) != nullptr,
              r.accepted);
  }
  // Transactions of conversations nobody owns are answered with nothing.
  HCONV stranger = reinterpret_cast<HCONV>(static_cast<std::uintptr_t>(0xFFFFFF));
  // The type CF_TEXT and the handles are otherwise plausible, so the null answers come from the
  // unknown conversation alone.
  for (const UINT type : {XTYP_REQUEST, XTYP_POKE, XTYP_EXECUTE, XTYP_ADVSTART})
    EXPECT_EQ(VeskDde::DdeCallBack(type, CF_TEXT, stranger, topic, topic, nullptr, 0, 0), nullptr);

  // A DDE error notice is shown to the user, and the process goes on.
  EXPECT_EQ(VeskDde::DdeCallBack(XTYP_ERROR, 0, nullptr, nullptr, nullptr, nullptr, 0, 0), nullptr);
  // The error box is recorded by the presenter, and the callback itself answered null.
  const auto boxes = m_app.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "ZANTDde - Error");
  EXPECT_EQ(boxes[0].Text, "DDE Manager: initialization failure");
  EXPECT_EQ(boxes[0].Type, MB_ICONINFORMATION);

  Str longName(std::string(100, 'n'));
  char buffer[81];
  // QueryString copies at most 80 characters, so a 100-character name comes back cut, and the
  // buffer of 81 holds the terminator.
  EXPECT_EQ(std::string(VeskDde::QueryString(longName, buffer)), std::string(80, 'n'));
  EXPECT_STREQ(server.GetClassNameA(), "VeskDdeServer");
}

TEST_F(VeskDdeTest, PartnerInAnotherProcess) {
  QProcess peer;
  // VESK_DDE_PEER names the partner program. It gets this test's service, the topic "Remote" and a
  // third argument, and prints "ready" when it serves.
  peer.start(QStringLiteral(VESK_DDE_PEER), {QString::fromStdString(m_service), QStringLiteral("Remote"),
                                             QStringLiteral("1500")});
  ASSERT_TRUE(peer.waitForStarted(10000));
  ASSERT_TRUE(PumpUntil([&] { return peer.canReadLine() || peer.state() != QProcess::Running; }));
  // The wait ends on a line or on the peer's exit. If it is not "ready", the peer's stderr goes
  // into the failure message.
  ASSERT_EQ(peer.readLine().trimmed(), "ready") << peer.readAllStandardError().toStdString();

  {
    TestClient client(m_service.c_str(), "remote");
    ASSERT_TRUE(client.Connect()) << std::hex << client.lastError;
    Str value("Value");
    ASSERT_TRUE(client.StartAdvise(value));
    unsigned char bytes[] = "from the test";
    // The peer sends the poked text back through the advise loop started above, so the client's
    // ReceivedData sees the same bytes.
    ASSERT_TRUE(client.SendData(value, VeskDde::MakeData(bytes, 13, value)));
    ASSERT_TRUE(PumpUntil([&] { return client.advised.size() == 1; }));
    EXPECT_EQ(client.advised[0], "from the test");

    // A slow answer: the loop keeps running while the transaction waits.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // The timer fires every 50 ms. More than 10 ticks while the request waits means over half a
    // second of the loop serving events.
    ticker.start(50);
    Str slow("Slow");
    HDDEDATA got = client.RequestData(slow);
    ASSERT_TRUE(got) << std::hex << client.lastError;
    EXPECT_EQ(Read(got), "from the test");
    DdeFreeDataHandle(got);
    EXPECT_GT(ticks, 10);

    // The partner's process ends: its conversations end here too.
    unsigned char quit[] = "[quit]";
    // "[quit]" ends the peer. Its conversation ends here too, and the client hears of it once.
    EXPECT_TRUE(client.SendCommand(quit, 6));
    ASSERT_TRUE(PumpUntil([&] { return client.conversation == nullptr; }));
    EXPECT_EQ(client.disconnects, 1);
    // Once the conversation is gone, commands throw.
    EXPECT_THROW(client.SendCommand(quit, 6), VeskDdeError);
  }
  // The peer ends with code 0.
  ASSERT_TRUE(peer.waitForFinished(10000));
  EXPECT_EQ(peer.exitCode(), 0);
}

// Runs gdbus with the arguments while this process's loop keeps serving; answers its output.
std::string Gdbus(const QStringList& args, int* exitCode) {
  QProcess gdbus;
  // The server that gdbus talks to lives in this process, so the loop is pumped while gdbus runs
  // instead of blocking in waitForFinished.
  gdbus.start(QStringLiteral("gdbus"), args);
  if (!gdbus.waitForStarted(10000)) return "gdbus did not start";
  PumpUntil([&] { return gdbus.state() == QProcess::NotRunning; });
  *exitCode = gdbus.state() == QProcess::NotRunning ? gdbus.exitCode() : -1;
  // Exit code -1 means gdbus was still running after 10 s. The text returned joins stdout and
  // stderr, trimmed.
  return (gdbus.readAllStandardOutput() + gdbus.readAllStandardError()).trimmed().toStdString();
}

TEST_F(VeskDdeTest, ForeignClientConnectsWithGdbus) {
  TestServer server(m_service.c_str(), "Session");
  const QString dest = detail::DdeBusName(m_service);
  const QString path = detail::DdeObjectPath("Session");
  int code = 0;
  // Calls the Connect method directly, with the topic in upper case.
  const std::string out =
      Gdbus({"call", "--session", "--dest", dest, "--object-path", path, "--method",
             "vesk.dde.Conversation.Connect", QString::fromStdString(m_service), "SESSION", "uint32 7"},
            &code);
  ASSERT_EQ(code, 0) << out;
  // rfind with position 0 checks that the reply starts with "(uint32 ", the number of the
  // conversation it opened.
  EXPECT_EQ(out.rfind("(uint32 ", 0), 0u) << out;
  // gdbus has left the bus again: its conversation ended with it.
  ASSERT_TRUE(PumpUntil([&] { return server.disconnects == 1; }));
  EXPECT_EQ(Owned(&server), 0);

  // Someone else's conversation number is refused.
  TestClient client(m_service.c_str(), "Session");
  ASSERT_TRUE(client.Connect());
  ASSERT_EQ(Owned(&server), 1);
  // This is the server's own handle for the client's conversation. gdbus is another bus
  // connection, so using this number must be refused.
  HCONV serverSide = nullptr;
  for (const auto& e : VeskDde::conversations)
    if (e.owner == &server) serverSide = e.conversation;
  const QString number = QStringLiteral("uint32 %1")
                             .arg(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(serverSide)));
  const std::string refused =
      Gdbus({"call", "--session", "--dest", dest, "--object-path", path, "--method",
             "vesk.dde.Conversation.Transaction", number, "uint32 8368", "Value", "uint32 1", "@ay []"},
            &code);
  EXPECT_NE(code, 0);
  // The refusal names vesk.dde.Error.NoConversation, and no command reached the server.
  EXPECT_NE(refused.find("vesk.dde.Error.NoConversation"), std::string::npos) << refused;
  EXPECT_TRUE(server.commands.empty());
}

}  // namespace

namespace {

// What a script does from a shell: one-shot calls and introspection with gdbus, each
// running a whole conversation through the server's own operations.
TEST_F(VeskDdeTest, ScriptsCallOneShotMethodsWithGdbus) {
  TestServer server(m_service.c_str(), "Session");
  TestServer second(m_service.c_str(), "Other Topic");
  const QString dest = detail::DdeBusName(m_service);
  // Topic paths are "/vesk/dde/t" plus the topic in lower case; the introspection below shows
  // "Other Topic" as "tother_20topic". A poke of "geprüft" under "VALUE" is read back under
  // "value". An unknown item gives NotProcessed, an unknown topic gives UnknownObject, and a topic
  // object without Properties gives UnknownInterface.
  struct Row {
    QString path;
    QStringList call;  // method and arguments
    int exitCode;
    std::string output;  // the reply, or the error name
  } rows[] = {
      {"/vesk/dde/tsession", {"vesk.dde.Topic.Request", "Value"}, 0, "('server value',)"},
      {"/vesk/dde/tsession", {"vesk.dde.Topic.Poke", "VALUE", "gepr\u00fcft"}, 0, "()"},
      {"/vesk/dde/tsession", {"vesk.dde.Topic.Request", "value"}, 0, "('gepr\u00fcft',)"},
      {"/vesk/dde/tsession", {"vesk.dde.Topic.Execute", "[open]"}, 0, "()"},
      {"/vesk/dde/tsession", {"vesk.dde.Topic.Request", "NoSuchItem"}, 1, "vesk.dde.Error.NotProcessed"},
      {"/vesk/dde/tnosuch", {"vesk.dde.Topic.Request", "Value"}, 1, "org.freedesktop.DBus.Error.UnknownObject"},
      {"/vesk/dde/tnosuch", {"org.freedesktop.DBus.Properties.GetAll", "vesk.dde.Topic"}, 1,
       "org.freedesktop.DBus.Error.UnknownObject"},
      {"/vesk/dde/tsession", {"org.freedesktop.DBus.Properties.GetAll", "vesk.dde.Topic"}, 1,
       "org.freedesktop.DBus.Error.UnknownInterface"},
  };
  for (const Row& r : rows) {
    int code = -1;
    const std::string out = Gdbus(
        QStringList{"call", "--session", "--dest", dest, "--object-path", r.path, "--method"} + r.call, &code);
    EXPECT_EQ(code, r.exitCode) << r.call.join(' ').toStdString() << ": " << out;
    // Failing calls end gdbus with code 1. The output only needs to contain the expected reply or
    // error name.
    EXPECT_NE(out.find(r.output), std::string::npos) << r.call.join(' ').toStdString() << ": " << out;
  }
  EXPECT_EQ(server.value, "gepr\xFC" "ft");  // Windows-1252 on the server's side
  EXPECT_EQ(server.commands, std::vector<std::string>{"[open]"});
  // Every one-shot call that was accepted ended its conversation on the server's side.
  EXPECT_EQ(server.disconnects, 5);
  // No conversation entry of the server's is left after the one-shot calls.
  EXPECT_EQ(Owned(&server), 0);
  EXPECT_TRUE(second.commands.empty());

  // The root lists the offered topics; a topic names its methods' and signals' arguments.
  int code = -1;
  // The root node lists one child per offered topic and offers no Conversation interface of its
  // own.
  const std::string root = Gdbus({"introspect", "--session", "--dest", dest, "--object-path", "/vesk/dde"}, &code);
  EXPECT_EQ(code, 0) << root;
  EXPECT_NE(root.find("node tsession"), std::string::npos) << root;
  EXPECT_NE(root.find("node tother_20topic"), std::string::npos) << root;
  EXPECT_EQ(root.find("vesk.dde.Conversation"), std::string::npos) << root;
  const std::string topic =
      Gdbus({"introspect", "--session", "--dest", dest, "--object-path", "/vesk/dde/tother_20topic"}, &code);
  EXPECT_EQ(code, 0) << topic;
  // The topic node carries its original name in an annotation and names every method argument.
  for (const char* wanted : {"@vesk.dde.TopicName(\"Other Topic\")", "Request(in  s item,", "out s data",
                             "Poke(in  s item,", "Execute(in  s command)", "Advise(u conversation,",
                             "Disconnect(u conversation)"})
    EXPECT_NE(topic.find(wanted), std::string::npos) << wanted << "\n" << topic;
  EXPECT_EQ(topic.find("org.freedesktop.DBus.Properties"), std::string::npos) << topic;
  // Neither Properties nor generated argument names like "arg_0" appear.
  EXPECT_EQ(topic.find("arg_0"), std::string::npos) << topic;
}

}  // namespace
