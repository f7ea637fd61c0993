// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the argument lists of incoming DDE calls and signals, and the names and paths made from them.
//
// The input is a small recipe for an argument list, as the bus would hand it over:
// a tag byte per argument (0 number, 1 text, 2 bytes, 3 signed number, 4 truth,
// 5 real), then its value (4 bytes for numbers, a length byte and that many bytes
// for texts and bytes). The whole input is also taken as a service and a topic.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dde/ddewire_p.h"

namespace {

QList<QVariant> ArgumentsFrom(const uint8_t* data, size_t size) {
  QList<QVariant> args;
  size_t at = 0;
  while (at < size && args.size() < 8) {
    const uint8_t tag = data[at++] % 6;
    if (tag == 0 || tag == 3 || tag == 5) {
      uint32_t v = 0;
      const size_t n = size - at < 4 ? size - at : 4;
      std::memcpy(&v, data + at, n);
      at += n;
      if (tag == 0) args.append(QVariant::fromValue(static_cast<uint>(v)));
      else if (tag == 3) args.append(QVariant::fromValue(static_cast<int>(v)));
      else args.append(QVariant::fromValue(static_cast<double>(v) / 7.0));
    } else if (tag == 4) {
      args.append(QVariant::fromValue(at < size && data[at++] != 0));
    } else {
      size_t n = at < size ? data[at++] : 0;
      if (n > size - at) n = size - at;
      const char* p = reinterpret_cast<const char*>(data + at);
      at += n;
      if (tag == 1) args.append(QString::fromUtf8(p, static_cast<qsizetype>(n)));
      else args.append(QByteArray(p, static_cast<qsizetype>(n)));
    }
  }
  return args;
}

}  // namespace

// Bus-name and path elements allow only these characters.
void CheckElement(const QString& made, qsizetype prefix) {
  for (qsizetype i = prefix; i < made.size(); ++i) {
    const char16_t u = made[i].unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
    if (!ok) __builtin_trap();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QVariant> args = ArgumentsFrom(data, size);
  (void)detail::DecodeConnect(args);
  (void)detail::DecodeConnectReply(args);
  (void)detail::DecodeTransaction(args);
  (void)detail::DecodeTransactionReply(args);
  (void)detail::DecodeAdvise(args);
  (void)detail::DecodeDisconnect(args);
  (void)detail::DecodeRequest(args);
  (void)detail::DecodeExecute(args);
  (void)detail::DecodePoke(args);
  const std::string name(reinterpret_cast<const char*>(data), size);
  (void)detail::WireDataText(std::vector<BYTE>(data, data + size));
  CheckElement(detail::DdeBusName(name), 10);
  CheckElement(detail::DdeObjectPath(name), 11);
  return 0;
}
