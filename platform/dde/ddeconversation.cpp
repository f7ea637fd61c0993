// SPDX-License-Identifier: Apache-2.0
// DDE registrations and conversations on the D-Bus session bus.
//
// Each registration owns a bus connection of its own, an object that answers every
// call below /vesk/dde (the listing of the offered topics, the topics' lasting and
// one-shot conversations, refusals for everything else), a receiver of the signals
// addressed to it and a watch on every partner's unique name. Conversations are kept in one
// process-wide table keyed by never-reused numbers; each side knows the partner's
// unique bus name and the partner's number for the same conversation, and accepts
// calls and signals about a conversation only from that partner.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>

#include "platform/dde/ddehandles_p.h"
#include "platform/dde/ddeml.h"
#include "platform/dde/ddewire_p.h"
#include "platform/window/tapplication.h"

namespace {

constexpr const char* kDdeInterface = kDdeConversationInterface;

// One advise loop a client started: its item and clipboard format. The format is passed back on
// advise requests and on the stop.
struct AdviseLoop {
  std::string item;
  UINT format = 0;
};

// One side's record of a conversation. instance is the owning registration. client is true on the
// side that called DdeConnect and false on the side whose callback accepted.
struct Conversation {
  DWORD instance = 0;
  bool client = false;
  QString peer;              // the partner's unique bus name
  // Every Transaction call and every signal about this conversation carries this number, not our
  // own.
  std::uint32_t peerId = 0;  // the partner's number for this conversation
  std::string service;
  std::string topic;
  // Only the server side fills this. Items are compared with case folded, and each item appears at
  // most once.
  std::vector<AdviseLoop> loops;  // server side: the partner's advise loops
};

struct Instance;

// Receives the signals addressed to a registration (QtDBus delivers signals only
// to slots of QObjects).
class SignalSink final : public QObject {
  Q_OBJECT
 public:
  explicit SignalSink(DWORD instance) : m_instance(instance) {}

 public Q_SLOTS:
  void onAdvise(const QDBusMessage& message);
  void onDisconnect(const QDBusMessage& message);

 private:
  DWORD m_instance;
};

// Answers every call on /vesk/dde and the object paths below it: QtDBus hands all
// of them here first, so that only offered topics exist and introspection says so.
class Endpoint final : public QDBusVirtualObject {
 public:
  explicit Endpoint(DWORD instance) : m_instance(instance) {}
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
  QString introspect(const QString& path) const override;

 private:
  DWORD m_instance;
};

// One registration made by DdeInitializeA, owned by g_instances. Destroying it releases its bus
// connection, endpoint, sink and watcher.
struct Instance {
  DWORD id = 0;
  PFNCALLBACK callback = nullptr;
  QString connectionName;
  std::unique_ptr<QDBusConnection> bus;
  // Set by failing calls and read and cleared by DdeGetLastError.
  UINT lastError = DMLERR_NO_ERROR;
  // The service names this registration holds on the bus, in their Windows-1252 text, in
  // registration order.
  std::vector<std::string> services;
  std::unique_ptr<Endpoint> endpoint;
  std::unique_ptr<SignalSink> sink;
  std::unique_ptr<QDBusServiceWatcher> watcher;
};

// Both counters start at 1 and only count up. Conversation number 0 is therefore free to mean
// "none", as for the caller of a one-shot call.
DWORD g_nextInstance = 1;
std::uint32_t g_nextConversation = 1;
std::map<DWORD, std::unique_ptr<Instance>> g_instances;
std::map<std::uint32_t, Conversation> g_conversations;
// Which registration each conversation belonged to, also after it ended, so that a
// transaction on an ended conversation leaves its error where the caller looks.
std::map<std::uint32_t, DWORD> g_conversationOwner;

Instance* FindInstance(DWORD id) {
  const auto it = g_instances.find(id);
  return it == g_instances.end() ? nullptr : it->second.get();
}

// Handles that do not fit in 32 bits map to 0, which no conversation has, so lookups on them fail.
std::uint32_t IdOf(HCONV conv) {
  const auto v = reinterpret_cast<std::uintptr_t>(conv);
  return v > UINT32_MAX ? 0 : static_cast<std::uint32_t>(v);
}

// A conversation handle is its number cast to a pointer; it points to nothing.
HCONV HandleOf(std::uint32_t id) {
  return reinterpret_cast<HCONV>(static_cast<std::uintptr_t>(id));
}

Conversation* FindConversation(std::uint32_t id) {
  const auto it = g_conversations.find(id);
  return it == g_conversations.end() ? nullptr : &it->second;
}

// An unknown registration drops the error silently.
void SetError(DWORD instance, UINT error) {
  if (Instance* inst = FindInstance(instance)) inst->lastError = error;
}

// Calls the registration's callback with string handles made for this call only.
HDDEDATA Deliver(DWORD instance, UINT type, UINT format, std::uint32_t conv,
                 const std::string* text1, const std::string* text2, HDDEDATA data,
                 ULONG_PTR data1 = 0, ULONG_PTR data2 = 0) {
  // No registration, or no callback, means nothing is delivered and the answer is null.
  Instance* inst = FindInstance(instance);
  if (!inst || !inst->callback) return nullptr;
  // The callback is copied out first because it may uninitialize this registration, which would
  // free inst.
  const PFNCALLBACK callback = inst->callback;
  HSZ hsz1 = text1 ? detail::NewString(*text1) : nullptr;
  HSZ hsz2 = text2 ? detail::NewString(*text2) : nullptr;
  HDDEDATA result = nullptr;
  // An exception must not unwind through the bus library's dispatch, which is not
  // built for it: the transaction counts as not processed, and the reason is told.
  try {
    result = callback(type, format, HandleOf(conv), hsz1, hsz2, data, data1, data2);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "DDE callback failed on transaction 0x%X: %s\n", type, e.what());
  } catch (...) {
    std::fprintf(stderr, "DDE callback failed on transaction 0x%X\n", type);
  }
  // The string handles are freed as soon as the callback returns, so a callback that keeps them
  // holds dead handles.
  if (hsz1) DdeFreeStringHandle(instance, hsz1);
  if (hsz2) DdeFreeStringHandle(instance, hsz2);
  return result;
}

// The conversation has ended from the partner's side: forget it, then tell the callback.
void EndedByPartner(std::uint32_t id) {
  // The instance is copied before the erase, which frees conv. The erase comes before the
  // callback, so the callback already finds the conversation gone.
  Conversation* conv = FindConversation(id);
  if (!conv) return;
  const DWORD instance = conv->instance;
  g_conversations.erase(id);
  Deliver(instance, XTYP_DISCONNECT, 0, id, nullptr, nullptr, nullptr);
}

// Ends every conversation this registration has with the partner whose unique name left the bus.
void PartnerLeft(DWORD instance, const QString& peer) {
  std::vector<std::uint32_t> gone;
  // The ids are collected first: ending each one erases from the table and runs the callback,
  // which could change the table while it was being walked.
  for (const auto& [id, conv] : g_conversations)
    if (conv.instance == instance && conv.peer == peer) gone.push_back(id);
  for (const std::uint32_t id : gone) EndedByPartner(id);
}

// Watches the partner's unique name; when it has already left (it may leave before
// the watch is in place), its conversations end on the next turn of the loop.
void WatchPartner(Instance& inst, const QString& peer) {
  // A partner with several conversations is watched only once.
  if (!inst.watcher->watchedServices().contains(peer)) inst.watcher->addWatchedService(peer);
  if (!inst.bus->interface()->isServiceRegistered(peer).value()) {
    const DWORD id = inst.id;
    // The sink is the context object, so if the registration is uninitialized before the loop
    // turns, Qt drops the queued call.
    QTimer::singleShot(0, inst.sink.get(), [id, peer] { PartnerLeft(id, peer); });
  }
}

void SendDisconnect(const Instance& inst, const Conversation& conv) {
  // The signal goes only to the partner's unique name, on the topic's path. It carries the
  // partner's own number for the conversation.
  QDBusMessage signal = QDBusMessage::createTargetedSignal(
      conv.peer, detail::DdeObjectPath(conv.topic), kDdeInterface, QStringLiteral("Disconnect"));
  signal << detail::WireNumber(conv.peerId);
  inst.bus->send(signal);
}

// The sender of a message; a call this connection made to itself may carry none.
QString SenderOf(const Instance& inst, const QDBusMessage& message) {
  // An empty sender is taken to be this connection's own unique name, so self-calls still match
  // their recorded partner.
  return message.service().isEmpty() ? inst.bus->baseService() : message.service();
}

bool FoldEqual(const std::string& a, const std::string& b) {
  // Case-blind comparison through the same folding the bus names use.
  return detail::FoldCase(a) == detail::FoldCase(b);
}

QDBusMessage Refuse(const QDBusMessage& message, const char* name, const char* text) {
  return message.createErrorReply(QString::fromLatin1(name), QString::fromLatin1(text));
}

// Accepts a lasting conversation. The request must decode, its topic must map to the called path,
// its service must be one this registration holds, and the callback's connect must return
// non-null. Only then is a conversation recorded, the partner watched, the confirmation delivered
// and the new number replied.
QDBusMessage AnswerConnect(Instance& inst, const QDBusMessage& message) {
  const auto request = detail::DecodeConnect(message.arguments());
  if (!request) return Refuse(message, detail::kErrorInvalidArgs, "Connect takes (s, s, u)");
  // A Connect naming topic "A" but sent to the path of topic "B" is refused here, before the
  // callback is asked.
  if (detail::DdeObjectPath(request->topic) != message.path())
    return Refuse(message, detail::kErrorInvalidArgs, "the topic is not this object's topic");
  const bool offered = std::any_of(inst.services.begin(), inst.services.end(),
                                   [&](const std::string& s) { return FoldEqual(s, request->service); });
  const DWORD instance = inst.id;
  if (!offered ||
      !Deliver(instance, XTYP_CONNECT, 0, 0, &request->topic, &request->service, nullptr))
    return Refuse(message, kDdeErrorNotAccepted, "no server accepts this service and topic");
  // The connect callback may have uninitialized this registration, so inst is not trusted after
  // it.
  Instance* again = FindInstance(instance);
  if (!again) return Refuse(message, kDdeErrorNotAccepted, "the server has left");
  const std::uint32_t id = g_nextConversation++;
  const QString peer = SenderOf(*again, message);
  g_conversations[id] = Conversation{instance, false, peer, request->clientConversation,
                                     request->service, request->topic, {}};
  g_conversationOwner[id] = instance;
  WatchPartner(*again, peer);
  // The confirmation comes after the record exists, so the callback can already use the handle it
  // is given.
  Deliver(instance, XTYP_CONNECT_CONFIRM, 0, id, &request->topic, &request->service, nullptr);
  return message.createReply(QVariantList{detail::WireNumber(id)});
}

// The flags a poke, execute or advise-data answer means.
std::uint32_t AckFlags(HDDEDATA answer) {
  // The acknowledge bit is tested first, so an answer carrying both bits counts as processed, not
  // busy.
  const auto v = reinterpret_cast<std::uintptr_t>(answer);
  if (v & DDE_FACK) return DDE_FACK;
  if (v & DDE_FBUSY) return DDE_FBUSY;
  return 0;
}

QDBusMessage TransactionReply(const QDBusMessage& message, std::uint32_t flags,
                              const std::vector<BYTE>& data = {}) {
  // Builds the (u flags, ay data) reply; without data, the byte array is empty.
  return message.createReply(QVariantList{detail::WireNumber(flags), detail::WireBytes(data)});
}

// What a request, poke or execute got from the server's callback.
struct Outcome {
  std::uint32_t flags = 0;  // DDE_FACK, DDE_FBUSY or 0
  std::vector<BYTE> data;   // a request's data
};

// Runs a request, poke or execute of conversation id through the callback.
Outcome RunTransaction(DWORD instance, std::uint32_t id, const std::string& topic, UINT type,
                       const std::string& item, UINT format, std::vector<BYTE> bytes) {
  // A request answer of null, or one whose data cannot be read, gives flags 0 and no bytes. A
  // readable answer is released once its bytes are taken.
  if (type == XTYP_REQUEST) {
    HDDEDATA answer = Deliver(instance, XTYP_REQUEST, format, id, &topic, &item, nullptr);
    auto content = detail::DataOf(answer);
    if (!content) return {};
    detail::ReleaseDelivered(answer);
    return Outcome{DDE_FACK, std::move(content->bytes)};
  }
  const bool poke = type == XTYP_POKE;
  // Poke data carries the item; execute data carries an empty item. The handle is freed right
  // after the callback, so the callback must copy anything it keeps.
  HDDEDATA data = detail::NewData(std::move(bytes), poke ? item : std::string(), format);
  HDDEDATA answer = Deliver(instance, type, format, id, &topic, poke ? &item : nullptr, data);
  DdeFreeDataHandle(data);
  return Outcome{AckFlags(answer), {}};
}

QDBusMessage AnswerTransaction(Instance& inst, const QDBusMessage& message) {
  auto request = detail::DecodeTransaction(message.arguments());
  if (!request)
    return Refuse(message, detail::kErrorInvalidArgs, "Transaction takes (u, u, s, u, ay)");
  Conversation* conv = FindConversation(request->conversation);
  // Only the partner of a conversation may use it.
  if (!conv || conv->instance != inst.id || conv->client || conv->peer != SenderOf(inst, message))
    return Refuse(message, kDdeErrorNoConversation, "no such conversation with this client");
  const DWORD instance = inst.id;
  const std::uint32_t id = request->conversation;
  // The topic is copied because a callback may end the conversation and invalidate conv. The item
  // refers to the request, which outlives the call.
  const std::string topic = conv->topic;
  const std::string& item = request->item;
  switch (request->type) {
    case XTYP_REQUEST:
    case XTYP_POKE:
    case XTYP_EXECUTE: {
      const Outcome outcome =
          RunTransaction(instance, id, topic, request->type, item, request->format, std::move(request->data));
      return TransactionReply(message, outcome.flags, outcome.data);
    }
    case XTYP_ADVSTART: {
      HDDEDATA answer = Deliver(instance, XTYP_ADVSTART, request->format, id, &topic, &item, nullptr);
      // The callback may have ended the conversation, so it is looked up again before a loop is
      // added.
      conv = FindConversation(id);
      if (!answer || !conv) return TransactionReply(message, 0);
      const bool known = std::any_of(conv->loops.begin(), conv->loops.end(),
                                     [&](const AdviseLoop& l) { return FoldEqual(l.item, item); });
      // An item already looped, compared case-blind, is still acknowledged but keeps its first
      // format.
      if (!known) conv->loops.push_back(AdviseLoop{item, request->format});
      return TransactionReply(message, DDE_FACK);
    }
    case XTYP_ADVSTOP: {
      const auto it = std::find_if(conv->loops.begin(), conv->loops.end(),
                                   [&](const AdviseLoop& l) { return FoldEqual(l.item, item); });
      // Stopping an item with no loop answers flags 0 without calling the callback.
      if (it == conv->loops.end()) return TransactionReply(message, 0);
      const UINT format = it->format;
      // The loop's own format is kept before the erase and passed to the callback. The loop is
      // already gone when the callback runs.
      conv->loops.erase(it);
      Deliver(instance, XTYP_ADVSTOP, format, id, &topic, &item, nullptr);
      return TransactionReply(message, DDE_FACK);
    }
    default:
      return Refuse(message, detail::kErrorInvalidArgs, "unknown transaction type");
  }
}

// A topic a registration offers on the bus.
struct OfferedTopic {
  std::string service;
  std::string topic;
  QString path;
};

// The topics the registration's callback names when asked for all of them (a wild
// connect), under the services the registration holds; one per object path.
std::vector<OfferedTopic> OfferedTopics(DWORD instance) {
  // The callback is asked afresh on every call. Its data is read as HSZPAIR entries up to an
  // all-null pair or the end of the data. Pairs naming a service this registration does not hold
  // are skipped. When two topics fold to the same path, the first is kept.
  std::vector<OfferedTopic> offered;
  Instance* inst = FindInstance(instance);
  // A registration holding no service offers nothing, and its callback is not asked.
  if (!inst || inst->services.empty()) return offered;
  HDDEDATA answer = Deliver(instance, XTYP_WILDCONNECT, 0, 0, nullptr, nullptr, nullptr);
  const auto content = detail::DataOf(answer);
  if (!content) return offered;
  detail::ReleaseDelivered(answer);
  inst = FindInstance(instance);
  if (!inst) return offered;
  // The pairs are read by copy from the bytes: the data need not be aligned.
  for (std::size_t at = 0; at + sizeof(HSZPAIR) <= content->bytes.size(); at += sizeof(HSZPAIR)) {
    HSZPAIR pair{};
    std::memcpy(&pair, content->bytes.data() + at, sizeof pair);
    if (!pair.hszSvc && !pair.hszTopic) break;
    const auto service = detail::StringOf(pair.hszSvc);
    const auto topic = detail::StringOf(pair.hszTopic);
    // A pair whose strings cannot be read is skipped, not taken as the end.
    if (!service || !topic) continue;
    const bool held = std::any_of(inst->services.begin(), inst->services.end(),
                                  [&](const std::string& s) { return FoldEqual(s, *service); });
    const QString path = detail::DdeObjectPath(*topic);
    const bool listed = std::any_of(offered.begin(), offered.end(),
                                    [&](const OfferedTopic& o) { return o.path == path; });
    if (held && !listed) offered.push_back(OfferedTopic{*service, *topic, path});
  }
  return offered;
}

// A whole conversation for one call of vesk.dde.Topic: connect, the transaction,
// and the end, each through the server's callback as a lasting conversation has them.
QDBusMessage AnswerOneShot(Instance& inst, const QDBusMessage& message, const OfferedTopic& offered) {
  const QString member = message.member();
  // Any member other than Request or Execute is treated as Poke; only those three members are
  // routed here.
  UINT type = 0;
  std::optional<detail::OneShotRequest> request;
  if (member == QLatin1String("Request")) {
    type = XTYP_REQUEST;
    request = detail::DecodeRequest(message.arguments());
  } else if (member == QLatin1String("Execute")) {
    type = XTYP_EXECUTE;
    request = detail::DecodeExecute(message.arguments());
  } else {
    type = XTYP_POKE;
    request = detail::DecodePoke(message.arguments());
  }
  if (!request) {
    return Refuse(message, detail::kErrorInvalidArgs,
                  type == XTYP_POKE ? "Poke takes (s item, s data)"
                  : type == XTYP_REQUEST ? "Request takes (s item)"
                                         : "Execute takes (s command)");
  }
  const DWORD instance = inst.id;
  // No service check is needed here: the offered topic already names a service this registration
  // holds.
  if (!Deliver(instance, XTYP_CONNECT, 0, 0, &offered.topic, &offered.service, nullptr))
    return Refuse(message, kDdeErrorNotAccepted, "the server refuses this service and topic");
  Instance* again = FindInstance(instance);
  if (!again) return Refuse(message, kDdeErrorNotAccepted, "the server has left");
  // The caller holds no conversation number: 0 stands for none.
  const std::uint32_t id = g_nextConversation++;
  g_conversations[id] =
      Conversation{instance, false, SenderOf(*again, message), 0, offered.service, offered.topic, {}};
  g_conversationOwner[id] = instance;
  Deliver(instance, XTYP_CONNECT_CONFIRM, 0, id, &offered.topic, &offered.service, nullptr);
  // One-shot transactions always use CF_TEXT, since their strings arrive as text.
  const Outcome outcome =
      RunTransaction(instance, id, offered.topic, type, request->item, CF_TEXT, std::move(request->data));
  // The caller does not stay: the conversation ends as when a partner leaves.
  EndedByPartner(id);
  // Processed: a request replies with its data as text, and a poke or execute replies with
  // nothing. Busy and not-processed become the errors below.
  if (outcome.flags & DDE_FACK) {
    if (type == XTYP_REQUEST) return message.createReply(QVariantList{detail::WireDataText(outcome.data)});
    return message.createReply();
  }
  if (outcome.flags & DDE_FBUSY) return Refuse(message, kDdeErrorBusy, "the server is busy");
  return Refuse(message, kDdeErrorNotProcessed,
                type == XTYP_REQUEST ? "the server has no data for this item" : "the server did not process it");
}

// Introspection data: the standard interfaces every object here has.
constexpr char kStandardInterfacesXml[] =
    "<interface name=\"org.freedesktop.DBus.Introspectable\">"
    "<method name=\"Introspect\"><arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method>"
    "</interface>"
    "<interface name=\"org.freedesktop.DBus.Peer\">"
    "<method name=\"Ping\"/>"
    "<method name=\"GetMachineId\"><arg name=\"machine_uuid\" type=\"s\" direction=\"out\"/></method>"
    "</interface>";

constexpr char kTopicMethodsXml[] =
    "<method name=\"Request\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"data\" type=\"s\" direction=\"out\"/></method>"
    "<method name=\"Execute\"><arg name=\"command\" type=\"s\" direction=\"in\"/></method>"
    "<method name=\"Poke\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"data\" type=\"s\" direction=\"in\"/></method>"
    "</interface>";

constexpr char kConversationInterfaceXml[] =
    "<interface name=\"vesk.dde.Conversation\">"
    "<method name=\"Connect\"><arg name=\"service\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"topic\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"clientConversation\" type=\"u\" direction=\"in\"/>"
    "<arg name=\"serverConversation\" type=\"u\" direction=\"out\"/></method>"
    "<method name=\"Transaction\"><arg name=\"conversation\" type=\"u\" direction=\"in\"/>"
    "<arg name=\"type\" type=\"u\" direction=\"in\"/><arg name=\"item\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"format\" type=\"u\" direction=\"in\"/><arg name=\"data\" type=\"ay\" direction=\"in\"/>"
    "<arg name=\"flags\" type=\"u\" direction=\"out\"/><arg name=\"data\" type=\"ay\" direction=\"out\"/>"
    "</method>"
    "<signal name=\"Advise\"><arg name=\"conversation\" type=\"u\"/><arg name=\"item\" type=\"s\"/>"
    "<arg name=\"format\" type=\"u\"/><arg name=\"data\" type=\"ay\"/></signal>"
    "<signal name=\"Disconnect\"><arg name=\"conversation\" type=\"u\"/></signal>"
    "</interface>";

// Wraps a body in the standard introspection doctype and a root node element.
QString Document(const QString& body) {
  return QStringLiteral(
             "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
             "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>") +
         body + QStringLiteral("</node>\n");
}

// The Windows-1252 text is converted to UTF-8 and escaped for use inside the attribute.
QString Annotation(const char* name, const std::string& cp1252) {
  return QStringLiteral("<annotation name=\"%1\" value=\"%2\"/>")
      .arg(QLatin1String(name), detail::WireText(cp1252).toString().toHtmlEscaped());
}

// A topic's interfaces; the topic interface names the topic and service it serves.
QString TopicXml(const OfferedTopic* offered) {
  QString xml = QStringLiteral("<interface name=\"vesk.dde.Topic\">");
  if (offered) {
    xml += Annotation("vesk.dde.TopicName", offered->topic);
    xml += Annotation("vesk.dde.ServiceName", offered->service);
  }
  // The method list closes the topic interface opened above, so the conversation interface follows
  // as a sibling.
  return xml + QLatin1String(kTopicMethodsXml) + QLatin1String(kConversationInterfaceXml);
}

// The root lists the offered topics as its children, by their path elements.
QString RootXml(const std::vector<OfferedTopic>& offered) {
  QString xml = QLatin1String(kStandardInterfacesXml);
  // The prefix is "/vesk/dde" plus its slash, 10 characters, so a path "/vesk/dde/tfoo" is listed
  // as the child "tfoo".
  const qsizetype prefix = QLatin1String(kDdeRootPath).size() + 1;
  for (const OfferedTopic& o : offered) xml += QStringLiteral("<node name=\"%1\"/>").arg(o.path.mid(prefix));
  return Document(xml);
}

bool Is(const QDBusMessage& message, const char* interface, std::initializer_list<const char*> members) {
  // A call may leave the interface out; the member alone then decides.
  if (!message.interface().isEmpty() && message.interface() != QLatin1String(interface)) return false;
  return std::any_of(members.begin(), members.end(),
                     [&](const char* m) { return message.member() == QLatin1String(m); });
}

QDBusMessage Unknown(const QDBusMessage& message) {
  // Calls on one of our interfaces, or with none named, get UnknownMethod; any other interface
  // gets UnknownInterface.
  const bool ours = message.interface() == QLatin1String(kDdeTopicInterface) ||
                    message.interface() == QLatin1String(kDdeInterface) ||
                    message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable");
  if (ours || message.interface().isEmpty())
    return Refuse(message, detail::kErrorUnknownMethod, "no such method on this object");
  return Refuse(message, detail::kErrorUnknownInterface, "no such interface on this object");
}

constexpr char kIntrospectable[] = "org.freedesktop.DBus.Introspectable";

// Every call below the root starts by asking the callback which topics are offered. The root
// answers only introspection. A path that is not offered refuses every call with UnknownObject,
// whatever the interface. An offered topic routes introspection, Connect, Transaction and the
// one-shot methods.
QDBusMessage Answer(Instance& inst, const QDBusMessage& message) {
  const DWORD instance = inst.id;
  const std::vector<OfferedTopic> offered = OfferedTopics(instance);
  // The wild-connect callback may have uninitialized this registration.
  Instance* again = FindInstance(instance);
  if (!again) return Refuse(message, detail::kErrorUnknownObject, "the server has left");
  if (message.path() == QLatin1String(kDdeRootPath)) {
    if (Is(message, kIntrospectable, {"Introspect"})) return message.createReply(RootXml(offered));
    return Unknown(message);
  }
  const auto topic = std::find_if(offered.begin(), offered.end(),
                                  [&](const OfferedTopic& o) { return o.path == message.path(); });
  if (topic == offered.end())
    return Refuse(message, detail::kErrorUnknownObject, "no topic is offered at this path");
  if (Is(message, kIntrospectable, {"Introspect"}))
    return message.createReply(Document(TopicXml(&*topic) + QLatin1String(kStandardInterfacesXml)));
  if (Is(message, kDdeInterface, {"Connect"})) return AnswerConnect(*again, message);
  if (Is(message, kDdeInterface, {"Transaction"})) return AnswerTransaction(*again, message);
  if (Is(message, kDdeTopicInterface, {"Request", "Execute", "Poke"})) return AnswerOneShot(*again, message, *topic);
  return Unknown(message);
}

bool Endpoint::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  Instance* inst = FindInstance(m_instance);
  // Anything other than a method call, such as a signal, returns false, so QtDBus handles it
  // elsewhere. Every method call here gets a reply.
  if (!inst || message.type() != QDBusMessage::MethodCallMessage) return false;
  // send needs a non-const connection, so a copy of the handle is made.
  QDBusConnection(connection).send(Answer(*inst, message));
  return true;
}

// Not asked: handleMessage answers introspection itself, with the children it knows.
QString Endpoint::introspect(const QString&) const { return TopicXml(nullptr); }

void SignalSink::onAdvise(const QDBusMessage& message) {
  // Signals that do not decode are ignored.
  const auto notice = detail::DecodeAdvise(message.arguments());
  if (!notice) return;
  Conversation* conv = FindConversation(notice->conversation);
  Instance* inst = FindInstance(m_instance);
  // Advise data is accepted only on the client side of a conversation of this registration, and
  // only from its recorded partner.
  if (!inst || !conv || conv->instance != m_instance || !conv->client ||
      conv->peer != SenderOf(*inst, message))
    return;
  const std::string topic = conv->topic;
  // The data handle lives only for the callback; it is freed right after.
  HDDEDATA data = detail::NewData(notice->data, notice->item, notice->format);
  Deliver(m_instance, XTYP_ADVDATA, notice->format, notice->conversation, &topic, &notice->item, data);
  DdeFreeDataHandle(data);
}

void SignalSink::onDisconnect(const QDBusMessage& message) {
  const auto id = detail::DecodeDisconnect(message.arguments());
  if (!id) return;
  Conversation* conv = FindConversation(*id);
  Instance* inst = FindInstance(m_instance);
  // Either side may receive this; the sender must be the recorded partner.
  if (!inst || !conv || conv->instance != m_instance || conv->peer != SenderOf(*inst, message)) return;
  EndedByPartner(*id);
}

// The error a failed transaction of this type leaves.
UINT TimeoutError(UINT type) {
  // Maps the transaction type to its time-out error; ADVSTOP and any other type get the unadvise
  // time-out.
  switch (type) {
    case XTYP_REQUEST: return DMLERR_DATAACKTIMEOUT;
    case XTYP_POKE: return DMLERR_POKEACKTIMEOUT;
    case XTYP_EXECUTE: return DMLERR_EXECACKTIMEOUT;
    case XTYP_ADVSTART: return DMLERR_ADVACKTIMEOUT;
    default: return DMLERR_UNADVACKTIMEOUT;
  }
}

// The bus's time-out errors become the type's time-out error. Refusals and missing names or
// objects mean no conversation. Bad arguments mean an invalid parameter, and anything else is a
// system error.
UINT ErrorOfReply(const QDBusMessage& reply, UINT type) {
  const QString name = reply.errorName();
  if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
      name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
    return TimeoutError(type);
  if (name == QLatin1String(kDdeErrorNoConversation) ||
      name == QLatin1String(kDdeErrorNotAccepted) ||
      name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
      name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
      name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject"))
    return DMLERR_NO_CONV_ESTABLISHED;
  if (name == QLatin1String(detail::kErrorInvalidArgs)) return DMLERR_INVALIDPARAMETER;
  return DMLERR_SYS_ERROR;
}

// Sends the call and runs the event loop until its reply arrives or timeoutMs pass;
// a missing reply reads as the bus's own NoReply error.
QDBusMessage CallAndWait(QDBusConnection& bus, const QDBusMessage& call, DWORD timeoutMs) {
  // The time-out is clamped to 1 through INT_MAX - 1000, so the guard's extra 1000 ms cannot
  // overflow an int. For example, 5000 ms gives the bus 5000 and the guard 6000; 0 becomes 1 ms.
  const int timeout = static_cast<int>(std::clamp<DWORD>(timeoutMs, 1, INT_MAX - 1000));
  QDBusPendingCall pending = bus.asyncCall(call, timeout);
  if (!pending.isFinished()) {
    QDBusPendingCallWatcher watcher(pending);
    // While this loop runs, other bus calls and timers are dispatched, so callbacks in this
    // process may end conversations or registrations. Callers look both up again afterwards.
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // The bus ends the call at the time-out; this only guards against a lost end.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(timeout + 1000);
    if (!pending.isFinished()) loop.exec();
  }
  // Only the guard's firing leaves the call unfinished; that case is reported as NoReply.
  if (!pending.isFinished())
    return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                 QStringLiteral("no reply within the time-out"));
  return pending.reply();
}

}  // namespace

UINT DdeInitializeA(DWORD* idInst, PFNCALLBACK callback, DWORD, DWORD) {
  // *idInst must be 0 on entry, and a callback is required; the two flag arguments are ignored.
  if (!idInst || *idInst != 0 || !callback) return DMLERR_INVALIDPARAMETER;
  // QtDBus delivers through the core application's event loop.
  if (!QCoreApplication::instance()) TApplication::Current();
  // Without a session bus address, registration fails with a system error.
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (address.isEmpty()) return DMLERR_SYS_ERROR;
  auto inst = std::make_unique<Instance>();
  inst->id = g_nextInstance++;
  inst->callback = callback;
  // The name is made unique per process and registration, for example "vesk-dde-1234-1".
  inst->connectionName =
      QStringLiteral("vesk-dde-%1-%2").arg(QCoreApplication::applicationPid()).arg(inst->id);
  inst->bus = std::make_unique<QDBusConnection>(
      QDBusConnection::connectToBus(address, inst->connectionName));
  if (!inst->bus->isConnected()) {
    // The failed connection's name is also removed from Qt's registry of connections.
    QDBusConnection::disconnectFromBus(inst->connectionName);
    return DMLERR_SYS_ERROR;
  }
  inst->endpoint = std::make_unique<Endpoint>(inst->id);
  inst->sink = std::make_unique<SignalSink>(inst->id);
  // The watcher starts with no names; WatchPartner adds each partner as a conversation begins.
  inst->watcher = std::make_unique<QDBusServiceWatcher>(
      QString(), *inst->bus, QDBusServiceWatcher::WatchForUnregistration);
  const DWORD id = inst->id;
  QObject::connect(inst->watcher.get(), &QDBusServiceWatcher::serviceUnregistered, inst->sink.get(),
                   [id](const QString& peer) { PartnerLeft(id, peer); });
  // The SubPath object answers the root and every path below it. Both signals are received from
  // any sender and path on the conversation interface, and the sink's slots check the sender.
  // Evaluation stops at the first failure.
  const bool ready =
      inst->bus->registerVirtualObject(QString::fromLatin1(kDdeRootPath), inst->endpoint.get(),
                                       QDBusConnection::SubPath) &&
      inst->bus->connect(QString(), QString(), kDdeInterface, QStringLiteral("Advise"),
                         inst->sink.get(), SLOT(onAdvise(QDBusMessage))) &&
      inst->bus->connect(QString(), QString(), kDdeInterface, QStringLiteral("Disconnect"),
                         inst->sink.get(), SLOT(onDisconnect(QDBusMessage)));
  if (!ready) {
    inst->bus->unregisterObject(QString::fromLatin1(kDdeRootPath), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(inst->connectionName);
    return DMLERR_SYS_ERROR;
  }
  *idInst = id;
  g_instances[id] = std::move(inst);
  return DMLERR_NO_ERROR;
}

// Every conversation of this registration, on either side, is ended by a Disconnect signal to its
// partner; its own callback is not told. Owner entries are dropped too, so later transactions on
// its handles leave no error anywhere. Services and the object tree are released before the
// connection is closed.
BOOL DdeUninitialize(DWORD idInst) {
  Instance* inst = FindInstance(idInst);
  if (!inst) return FALSE;
  for (auto it = g_conversations.begin(); it != g_conversations.end();) {
    if (it->second.instance == idInst) {
      SendDisconnect(*inst, it->second);
      it = g_conversations.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = g_conversationOwner.begin(); it != g_conversationOwner.end();)
    it = it->second == idInst ? g_conversationOwner.erase(it) : std::next(it);
  for (const std::string& service : inst->services)
    inst->bus->unregisterService(detail::DdeBusName(service));
  inst->bus->unregisterObject(QString::fromLatin1(kDdeRootPath), QDBusConnection::UnregisterTree);
  const QString name = inst->connectionName;
  // The registration is moved out of the table first, so lookups during the teardown below already
  // fail.
  std::unique_ptr<Instance> owned = std::move(g_instances[idInst]);
  g_instances.erase(idInst);
  owned->watcher.reset();
  owned->bus.reset();
  QDBusConnection::disconnectFromBus(name);
  return TRUE;
}

HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ, UINT afCmd) {
  Instance* inst = FindInstance(idInst);
  if (!inst) return nullptr;
  const auto service = detail::StringOf(hsz1);
  if (afCmd & DNS_REGISTER) {
    if (!service) {
      inst->lastError = DMLERR_INVALIDPARAMETER;
      return nullptr;
    }
    // The name is taken at once or not at all: no queueing, and no replacement of an existing
    // owner.
    const auto answer = inst->bus->interface()->registerService(
        detail::DdeBusName(*service), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!answer.isValid() || answer.value() != QDBusConnectionInterface::ServiceRegistered) {
      inst->lastError = DMLERR_DLL_USAGE;
      return nullptr;
    }
    // Only a name the bus confirmed is recorded.
    inst->services.push_back(*service);
    return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(TRUE));
  }
  if (afCmd & DNS_UNREGISTER) {
    for (auto it = inst->services.begin(); it != inst->services.end();) {
      // An unreadable or null service releases every service this registration holds; otherwise
      // every entry equal with case folded is released.
      if (!service || FoldEqual(*it, *service)) {
        inst->bus->interface()->unregisterService(detail::DdeBusName(*it));
        it = inst->services.erase(it);
      } else {
        ++it;
      }
    }
    return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(TRUE));
  }
  // A command with neither the register nor the unregister flag is refused.
  inst->lastError = DMLERR_INVALIDPARAMETER;
  return nullptr;
}

namespace {
// A conversation is established within this time or not at all.
constexpr DWORD kConnectTimeoutMs = 10000;
}  // namespace

// The client's own number is chosen before the call and sent in it. The call goes to the service's
// bus name on the topic's path and waits up to 10 s. Any failure, a refusal included, leaves
// no-conversation as the error, and the number is used up either way.
HCONV DdeConnect(DWORD idInst, HSZ service, HSZ topic, const void*) {
  Instance* inst = FindInstance(idInst);
  if (!inst) return nullptr;
  const auto serviceText = detail::StringOf(service);
  const auto topicText = detail::StringOf(topic);
  if (!serviceText || !topicText) {
    inst->lastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  const std::uint32_t id = g_nextConversation++;
  QDBusMessage call = QDBusMessage::createMethodCall(
      detail::DdeBusName(*serviceText), detail::DdeObjectPath(*topicText), kDdeInterface,
      QStringLiteral("Connect"));
  call << detail::WireText(*serviceText) << detail::WireText(*topicText) << detail::WireNumber(id);
  const QDBusMessage reply = CallAndWait(*inst->bus, call, kConnectTimeoutMs);
  // The wait ran the event loop, so this registration may have ended meanwhile.
  inst = FindInstance(idInst);
  if (!inst) return nullptr;
  const auto serverId = reply.type() == QDBusMessage::ReplyMessage
                            ? detail::DecodeConnectReply(reply.arguments())
                            : std::nullopt;
  if (!serverId) {
    inst->lastError = DMLERR_NO_CONV_ESTABLISHED;
    return nullptr;
  }
  // The reply's sender is the server's unique name, so later calls and signals go to that
  // connection directly and are checked against it.
  const QString peer = SenderOf(*inst, reply);
  g_conversations[id] = Conversation{idInst, true, peer, *serverId, *serviceText, *topicText, {}};
  g_conversationOwner[id] = idInst;
  WatchPartner(*inst, peer);
  return HandleOf(id);
}

// The partner is signalled and the record erased; this side's callback gets no disconnect. The
// owner entry stays, so later use of the handle leaves its error with the owner.
BOOL DdeDisconnect(HCONV conv) {
  const std::uint32_t id = IdOf(conv);
  Conversation* c = FindConversation(id);
  if (!c) return FALSE;
  if (Instance* inst = FindInstance(c->instance)) SendDisconnect(*inst, *c);
  g_conversations.erase(id);
  return TRUE;
}

HDDEDATA DdeClientTransaction(LPBYTE data, DWORD cbData, HCONV conv, HSZ item, UINT format,
                              UINT type, DWORD timeout, DWORD* result) {
  const std::uint32_t id = IdOf(conv);
  if (result) *result = 0;
  // A handle passed in is the platform's from here on, whatever happens.
  std::optional<detail::DataContent> passed;
  // A cbData of -1 means data is a data handle. Its content is copied and the handle released
  // before any check, so even the failing paths below take it over.
  if (cbData == static_cast<DWORD>(-1) && data) {
    passed = detail::DataOf(reinterpret_cast<HDDEDATA>(data));
    detail::ReleaseDelivered(reinterpret_cast<HDDEDATA>(data));
  }
  Conversation* c = FindConversation(id);
  if (!c) {
    // For an ended conversation, the error goes to the registration it belonged to; a number never
    // handed out leaves no error.
    const auto owner = g_conversationOwner.find(id);
    if (owner != g_conversationOwner.end()) SetError(owner->second, DMLERR_NO_CONV_ESTABLISHED);
    return nullptr;
  }
  const DWORD instance = c->instance;
  Instance* inst = FindInstance(instance);
  // ADVSTART is matched with its four low flag bits masked off. Asynchronous calls and server-side
  // conversations are refused as invalid parameters.
  const bool known = type == XTYP_REQUEST || type == XTYP_POKE || type == XTYP_EXECUTE ||
                     (type & ~0xFu) == XTYP_ADVSTART || type == XTYP_ADVSTOP;
  if (!inst || !c->client || !known || timeout == TIMEOUT_ASYNC) {
    SetError(instance, DMLERR_INVALIDPARAMETER);
    return nullptr;
  }
  std::vector<BYTE> bytes;
  if (passed) {
    bytes = passed->bytes;
  } else if (data && cbData != static_cast<DWORD>(-1)) {
    bytes.assign(data, data + cbData);
  }
  // An unreadable item handle is sent as an empty item.
  const std::string itemText = detail::StringOf(item).value_or("");
  // Advise-loop flags (no data, acknowledge) do not change what the partner does here.
  const UINT plainType = (type & ~0xFu) == XTYP_ADVSTART ? XTYP_ADVSTART : type;
  QDBusMessage call = QDBusMessage::createMethodCall(
      c->peer, detail::DdeObjectPath(c->topic), kDdeInterface, QStringLiteral("Transaction"));
  // The arguments follow Transaction's (u, u, s, u, ay) signature and carry the partner's number
  // for the conversation.
  call << detail::WireNumber(c->peerId) << detail::WireNumber(plainType) << detail::WireText(itemText)
       << detail::WireNumber(format) << detail::WireBytes(bytes);
  const QDBusMessage reply = CallAndWait(*inst->bus, call, timeout);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    SetError(instance, ErrorOfReply(reply, plainType));
    return nullptr;
  }
  const auto answer = detail::DecodeTransactionReply(reply.arguments());
  if (!answer) {
    SetError(instance, DMLERR_SYS_ERROR);
    return nullptr;
  }
  // The partner's flags reach *result even when the transaction was not processed.
  if (result) *result = answer->flags;
  if (answer->flags & DDE_FACK) {
    // A request returns a new data handle holding the answer bytes with the item and format; other
    // processed types return TRUE.
    if (plainType == XTYP_REQUEST) return detail::NewData(answer->data, itemText, format);
    return reinterpret_cast<HDDEDATA>(static_cast<std::uintptr_t>(TRUE));
  }
  // Busy and not-processed each leave their own error.
  SetError(instance, (answer->flags & DDE_FBUSY) ? DMLERR_BUSY : DMLERR_NOTPROCESSED);
  return nullptr;
}

// Every transaction here completes before its call returns, so there is nothing to abandon; only
// the registration and, when given, the conversation are checked.
BOOL DdeAbandonTransaction(DWORD idInst, HCONV conv, DWORD) {
  if (!FindInstance(idInst)) return FALSE;
  if (conv && !FindConversation(IdOf(conv))) return FALSE;
  return TRUE;
}

BOOL DdePostAdvise(DWORD idInst, HSZ topic, HSZ item) {
  if (!FindInstance(idInst)) return FALSE;
  const auto topicText = detail::StringOf(topic);
  const auto itemText = detail::StringOf(item);
  if (!topicText || !itemText) {
    SetError(idInst, DMLERR_INVALIDPARAMETER);
    return FALSE;
  }
  struct Due {
    std::uint32_t id;
    UINT format;
  };
  // Due loops are gathered first, because the callbacks below run with the table open to change.
  std::vector<Due> due;
  for (const auto& [id, conv] : g_conversations) {
    // Only server-side conversations of this registration whose topic and item match, with case
    // folded, are due.
    if (conv.instance != idInst || conv.client || !FoldEqual(conv.topic, *topicText)) continue;
    for (const AdviseLoop& loop : conv.loops)
      if (FoldEqual(loop.item, *itemText)) due.push_back(Due{id, loop.format});
  }
  // The callback may end conversations or loops: each is looked up again.
  for (const Due& d : due) {
    // data1 carries the number of loops collected, and it is the same on every call of this round.
    HDDEDATA answer = Deliver(idInst, XTYP_ADVREQ, d.format, d.id, &*topicText, &*itemText, nullptr,
                              due.size());
    const auto content = detail::DataOf(answer);
    // A null or unreadable answer sends nothing for that loop.
    if (!content) continue;
    detail::ReleaseDelivered(answer);
    const Conversation* conv = FindConversation(d.id);
    Instance* inst = FindInstance(idInst);
    if (!conv || !inst) continue;
    // The data goes only to the client's unique name, under the client's number for the
    // conversation.
    QDBusMessage signal = QDBusMessage::createTargetedSignal(
        conv->peer, detail::DdeObjectPath(conv->topic), kDdeInterface, QStringLiteral("Advise"));
    signal << detail::WireNumber(conv->peerId) << detail::WireText(*itemText)
           << detail::WireNumber(d.format) << detail::WireBytes(content->bytes);
    inst->bus->send(signal);
  }
  return TRUE;
}

UINT DdeGetLastError(DWORD idInst) {
  // Reading the error clears it. An unknown registration reports that DDE is not initialized.
  Instance* inst = FindInstance(idInst);
  if (!inst) return DMLERR_DLL_NOT_INITIALIZED;
  const UINT error = inst->lastError;
  inst->lastError = DMLERR_NO_ERROR;
  return error;
}

#include "ddeconversation.moc"
