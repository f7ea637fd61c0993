// SPDX-License-Identifier: Apache-2.0
// Names, paths and argument lists of DDE conversations on the bus.
#include "platform/dde/ddewire_p.h"

#include <QByteArray>
#include <algorithm>
#include <QMetaType>

#include "platform/dde/ddehandles_p.h"
#include "platform/winapi/codepage.h"

namespace detail {

namespace {

// Lowercase hex digits keep every escaped byte inside the a-z, 0-9 and underscore characters that
// the escape writes.
constexpr char kHex[] = "0123456789abcdef";

// After FoldCase, keeps a-z and 0-9 and writes every other byte as '_' plus two hex digits. For
// example, '.' (0x2E) becomes "_2e" and byte 0xE9 becomes "_e9". An underscore itself becomes
// "_5f", so two different folded names never give the same escape.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : detail::FoldCase(text)) {
    // The unsigned byte keeps the shift and the mask in 0..15 for bytes above 0x7F, which are
    // negative where char is signed.
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
      out += c;
    } else {
      out += '_';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

// Only an unsigned 32-bit value counts as a number. A signed int or a 64-bit value fails here, and
// its decoder then refuses the whole list; WireNumber produces exactly this type.
bool IsNumber(const QVariant& v) { return v.metaType().id() == QMetaType::UInt; }
bool IsText(const QVariant& v) { return v.metaType().id() == QMetaType::QString; }
bool IsBytes(const QVariant& v) { return v.metaType().id() == QMetaType::QByteArray; }

// The bus carries texts as QString, so the text goes through UTF-8, and Utf8ToCp1252 gives the
// Windows-1252 form both ends use.
std::string TextOf(const QVariant& v) {
  const QByteArray utf8 = v.toString().toUtf8();
  return Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::vector<BYTE> BytesOf(const QVariant& v) {
  const QByteArray bytes = v.toByteArray();
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

}  // namespace

// Qt wrappers of the global functions at the end of this file, which put the prefix before the
// escaped name.
QString DdeBusName(const std::string& service) { return QString::fromStdString(::DdeBusName(service)); }

QString DdeObjectPath(const std::string& topic) { return QString::fromStdString(::DdeObjectPath(topic)); }

// Every decoder checks the exact count and the type of each argument before converting any of
// them. A list of the wrong length, or with one mistyped entry, gives nullopt, never a partly
// filled struct.
std::optional<ConnectRequest> DecodeConnect(const QList<QVariant>& args) {
  if (args.size() != 3 || !IsText(args[0]) || !IsText(args[1]) || !IsNumber(args[2]))
    return std::nullopt;
  return ConnectRequest{TextOf(args[0]), TextOf(args[1]), args[2].toUInt()};
}

std::optional<std::uint32_t> DecodeConnectReply(const QList<QVariant>& args) {
  if (args.size() != 1 || !IsNumber(args[0])) return std::nullopt;
  return args[0].toUInt();
}

std::optional<TransactionRequest> DecodeTransaction(const QList<QVariant>& args) {
  if (args.size() != 5 || !IsNumber(args[0]) || !IsNumber(args[1]) || !IsText(args[2]) ||
      !IsNumber(args[3]) || !IsBytes(args[4]))
    return std::nullopt;
  return TransactionRequest{args[0].toUInt(), args[1].toUInt(), TextOf(args[2]), args[3].toUInt(),
                            BytesOf(args[4])};
}

std::optional<TransactionReply> DecodeTransactionReply(const QList<QVariant>& args) {
  if (args.size() != 2 || !IsNumber(args[0]) || !IsBytes(args[1])) return std::nullopt;
  return TransactionReply{args[0].toUInt(), BytesOf(args[1])};
}

std::optional<AdviseNotice> DecodeAdvise(const QList<QVariant>& args) {
  if (args.size() != 4 || !IsNumber(args[0]) || !IsText(args[1]) || !IsNumber(args[2]) ||
      !IsBytes(args[3]))
    return std::nullopt;
  return AdviseNotice{args[0].toUInt(), TextOf(args[1]), args[2].toUInt(), BytesOf(args[3])};
}

std::optional<std::uint32_t> DecodeDisconnect(const QList<QVariant>& args) {
  if (args.size() != 1 || !IsNumber(args[0])) return std::nullopt;
  return args[0].toUInt();
}

std::optional<OneShotRequest> DecodeRequest(const QList<QVariant>& args) {
  if (args.size() != 1 || !IsText(args[0])) return std::nullopt;
  // A request carries only the item; its data stays empty.
  return OneShotRequest{TextOf(args[0]), {}};
}

std::optional<OneShotRequest> DecodeExecute(const QList<QVariant>& args) {
  if (args.size() != 1 || !IsText(args[0])) return std::nullopt;
  // The command's Windows-1252 bytes, with no terminating NUL added.
  const std::string command = TextOf(args[0]);
  // Execute names no item.
  return OneShotRequest{{}, std::vector<BYTE>(command.begin(), command.end())};
}

std::optional<OneShotRequest> DecodePoke(const QList<QVariant>& args) {
  if (args.size() != 2 || !IsText(args[0]) || !IsText(args[1])) return std::nullopt;
  const std::string data = TextOf(args[1]);
  return OneShotRequest{TextOf(args[0]), std::vector<BYTE>(data.begin(), data.end())};
}

QVariant WireDataText(const std::vector<BYTE>& bytes) {
  // Without any NUL the whole vector is taken; with a NUL at index 0 the text is empty.
  const auto end = std::find(bytes.begin(), bytes.end(), BYTE{0});
  return WireText(std::string(bytes.begin(), end));
}

QVariant WireText(const std::string& cp1252) {
  return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

QVariant WireBytes(const std::vector<BYTE>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

// The cast to uint makes the QVariant hold QMetaType::UInt, the one type IsNumber accepts, so an
// encoded number decodes again.
QVariant WireNumber(std::uint32_t value) { return QVariant::fromValue(static_cast<uint>(value)); }

}  // namespace detail

// Services and topics are escaped the same way; only the prefix differs between bus names and
// object paths.
std::string DdeBusName(const std::string& service) { return kDdeBusNamePrefix + detail::Escape(service); }

std::string DdeObjectPath(const std::string& topic) { return kDdeTopicPathPrefix + detail::Escape(topic); }
