// SPDX-License-Identifier: Apache-2.0
// How DDE transactions travel on the bus: the decoding and encoding of argument lists.
//
// The names, paths, interfaces and errors are public: platform/dde/ddebus.h. Texts
// travel as UTF-8 and are Windows-1252 on either end. The decoders accept exactly
// the argument lists written there and refuse anything else (nothing is thrown).
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dde/ddebus.h"
#include "platform/winapi/winapi.h"

namespace detail {

inline constexpr char kErrorInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr char kErrorUnknownObject[] = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr char kErrorUnknownInterface[] = "org.freedesktop.DBus.Error.UnknownInterface";
inline constexpr char kErrorUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";

// The public names (ddebus.h) as the bus library takes them.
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

// The one-shot methods of vesk.dde.Topic: Request(s item), Execute(s command) and
// Poke(s item, s data). The command and the data become Windows-1252 bytes.
struct OneShotRequest {
  std::string item;
  std::vector<BYTE> data;
};
std::optional<OneShotRequest> DecodeRequest(const QList<QVariant>& args);
std::optional<OneShotRequest> DecodeExecute(const QList<QVariant>& args);
std::optional<OneShotRequest> DecodePoke(const QList<QVariant>& args);

// Encoders of the same argument lists.
QVariant WireText(const std::string& cp1252);
QVariant WireBytes(const std::vector<BYTE>& bytes);
QVariant WireNumber(std::uint32_t value);
// Text data (CF_TEXT) as a text: the bytes up to the first NUL, as UTF-8.
QVariant WireDataText(const std::vector<BYTE>& bytes);

}  // namespace detail
