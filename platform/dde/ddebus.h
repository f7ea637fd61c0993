// SPDX-License-Identifier: Apache-2.0
// How DDE conversations appear on the D-Bus session bus: the names a script or another program uses.
//
// Names. A server's service "Name" owns the bus name "vesk.dde.s" + the folded,
// escaped name; its topic "Topic" lives at the object path "/vesk/dde/t" + the
// folded, escaped topic. Folding lowers the letters (as Windows-1252 does, accented
// capitals included), so the mapping is blind to letter case as DDE names are.
// Escaping keeps a-z and 0-9 and writes every other byte of the Windows-1252 text as
// "_" and two lower-case hexadecimal digits ("Sess\xC3o A" -> "tsess_e3o_20a"), which
// is valid in both a bus-name element and a path element and keeps distinct folded
// names apart.
//
// Objects. "/vesk/dde" lists the offered topics as child nodes. Only an offered
// topic answers on its path: any other path below "/vesk/dde" answers every call
// with org.freedesktop.DBus.Error.UnknownObject. A topic's object carries the two
// interfaces below and org.freedesktop.DBus.Introspectable (whose data names the
// topic and service in the annotations vesk.dde.TopicName and vesk.dde.ServiceName).
//
// Interface vesk.dde.Topic: one whole conversation per call, for scripts. Each call
// connects, runs one transaction and disconnects on the server's side, through the
// same server callbacks as a lasting conversation (connect, confirm, the transaction,
// disconnect). Texts travel as UTF-8 and are Windows-1252 text (clipboard format
// CF_TEXT) on the server's side; an item, command or data is sent without a
// terminator, and a request's answer ends at its first NUL byte.
//   method Request(s item) -> (s data)
//   method Execute(s command)
//   method Poke(s item, s data)
//
// Interface vesk.dde.Conversation: lasting conversations between programs (the
// platform's DdeConnect and DdeClientTransaction use it).
//   method Connect(s service, s topic, u clientConversation) -> (u serverConversation)
//   method Transaction(u conversation, u type, s item, u format, ay data)
//          -> (u flags, ay data)   type: an XTYP_ value; flags: DDE_FACK processed,
//                                  DDE_FBUSY busy, 0 not processed
//   signal Advise(u conversation, s item, u format, ay data)   to the client
//   signal Disconnect(u conversation)                          to either partner
// Signals are addressed to the partner's unique bus name only.
//
// Errors (the error name, then when):
//   vesk.dde.Error.NotAccepted     the server refuses the service and topic
//   vesk.dde.Error.NoConversation  Transaction names no conversation of the caller
//   vesk.dde.Error.NotProcessed    a one-shot request found no data, or a one-shot
//                                  poke or execute was not processed
//   vesk.dde.Error.Busy            a one-shot poke or execute met a busy server
//   org.freedesktop.DBus.Error.InvalidArgs     arguments of the wrong types
//   org.freedesktop.DBus.Error.UnknownObject   no offered topic at this path
//   org.freedesktop.DBus.Error.UnknownInterface, UnknownMethod   as their names say
#pragma once

#include <string>

#include "platform/export.h"

inline constexpr char kDdeBusNamePrefix[] = "vesk.dde.s";
inline constexpr char kDdeRootPath[] = "/vesk/dde";
inline constexpr char kDdeTopicPathPrefix[] = "/vesk/dde/t";

inline constexpr char kDdeTopicInterface[] = "vesk.dde.Topic";
inline constexpr char kDdeConversationInterface[] = "vesk.dde.Conversation";

inline constexpr char kDdeErrorNotAccepted[] = "vesk.dde.Error.NotAccepted";
inline constexpr char kDdeErrorNoConversation[] = "vesk.dde.Error.NoConversation";
inline constexpr char kDdeErrorNotProcessed[] = "vesk.dde.Error.NotProcessed";
inline constexpr char kDdeErrorBusy[] = "vesk.dde.Error.Busy";

// The bus name of a service, from its Windows-1252 text.
VESK_PLATFORM_EXPORT std::string DdeBusName(const std::string& service);
// The object path of a topic, from its Windows-1252 text.
VESK_PLATFORM_EXPORT std::string DdeObjectPath(const std::string& topic);
