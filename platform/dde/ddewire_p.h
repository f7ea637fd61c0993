// How DDE names and transactions look on the bus: names, paths, and the decoding of incoming arguments.
//
// Service "Name" is the bus name "vesk.dde.s" + the folded, escaped name; topic
// "Topic" the object path "/vesk/dde/t" + the folded, escaped topic. Folding makes
// the mapping blind to letter case as DDE names are; escaping keeps [a-z0-9] and
// writes every other byte as "_" and two hexadecimal digits, which is valid in
// both a bus-name element and a path element, and keeps distinct folded names apart.
//
// Interface vesk.dde.Conversation:
//   method Connect(s service, s topic, u clientConversation) -> (u serverConversation)
//   method Transaction(u serverConversation, u type, s item, u format, ay data)
//          -> (u flags, ay data)        flags: DDE_FACK processed, DDE_FBUSY busy, 0 not
//   signal Advise(u conversation, s item, u format, ay data)      to the client
//   signal Disconnect(u conversation)                             to either partner
// Texts travel as UTF-8 and are Windows-1252 on either end. The decoders accept
// exactly these argument lists and refuse anything else (nothing is thrown).
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

namespace detail {

inline constexpr char kDdeInterface[] = "vesk.dde.Conversation";
inline constexpr char kDdeRootPath[] = "/vesk/dde";
inline constexpr char kErrorNotAccepted[] = "vesk.dde.Error.NotAccepted";
inline constexpr char kErrorNoConversation[] = "vesk.dde.Error.NoConversation";
inline constexpr char kErrorInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";

QString DdeBusName(const std::string& service);
QString DdeObjectPath(const std::string& topic);

struct ConnectRequest {
  std::string service;
  std::string topic;
  std::uint32_t clientConversation = 0;
};
struct TransactionRequest {
  std::uint32_t conversation = 0;
  std::uint32_t type = 0;
  std::string item;
  std::uint32_t format = 0;
  std::vector<BYTE> data;
};
struct TransactionReply {
  std::uint32_t flags = 0;
  std::vector<BYTE> data;
};
struct AdviseNotice {
  std::uint32_t conversation = 0;
  std::string item;
  std::uint32_t format = 0;
  std::vector<BYTE> data;
};

std::optional<ConnectRequest> DecodeConnect(const QList<QVariant>& args);
std::optional<std::uint32_t> DecodeConnectReply(const QList<QVariant>& args);
std::optional<TransactionRequest> DecodeTransaction(const QList<QVariant>& args);
std::optional<TransactionReply> DecodeTransactionReply(const QList<QVariant>& args);
std::optional<AdviseNotice> DecodeAdvise(const QList<QVariant>& args);
std::optional<std::uint32_t> DecodeDisconnect(const QList<QVariant>& args);

// Encoders of the same argument lists.
QVariant WireText(const std::string& cp1252);
QVariant WireBytes(const std::vector<BYTE>& bytes);
QVariant WireNumber(std::uint32_t value);

}  // namespace detail
