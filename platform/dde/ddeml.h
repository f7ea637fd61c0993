// SPDX-License-Identifier: Apache-2.0
// The platform's DDE management calls: conversations between programs on the D-Bus session bus.
//
// A registration (instance) is one connection to the session bus. A service name
// becomes a bus name and a topic an object path, both compared without regard to
// letter case; transactions are method calls, advise data and disconnects travel
// as signals addressed to the partner, and a partner that leaves the bus ends its
// conversations with a disconnect transaction on this side.
//
// Topics on the bus: the platform asks a registration's callback which topics it
// offers with XTYP_WILDCONNECT (both string handles null). The callback answers a
// data handle holding HSZPAIRs (service, topic) ended by a pair of nulls, or null
// for none. Only the pairs whose service the registration holds (DdeNameService)
// count: those topics are listed under "/vesk/dde" and answer on their paths; a
// callback that answers null offers nothing a partner can reach. How names appear
// on the bus: platform/dde/ddebus.h.
//
// Handles: string and data handles are process-wide numbers, never pointers to
// memory, so a stale or foreign handle is refused rather than read. Conversation
// handles are never reused. Everything runs on the thread that registered; the
// callback is called from that thread's event loop, also while a transaction of
// the same thread waits for its reply.
#pragma once

#include <cstdint>

#include "platform/export.h"
#include "platform/winapi/winapi.h"

using HSZ = struct HSZ__*;
using HCONV = struct HCONV__*;
using HDDEDATA = struct HDDEDATA__*;
using ULONG_PTR = std::uintptr_t;
using LPBYTE = BYTE*;

// A service and a topic, as a server answers XTYP_WILDCONNECT.
struct HSZPAIR {
  HSZ hszSvc;
  HSZ hszTopic;
};

// The callback: transaction type, format, conversation, two string handles, a data
// handle and two data words. String and data handles it receives belong to the
// platform and are valid only until it returns.
using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                                 HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);

// Transaction types.
constexpr UINT XTYP_ERROR = 0x8002;
constexpr UINT XTYP_ADVDATA = 0x4010;
constexpr UINT XTYP_ADVREQ = 0x2022;
constexpr UINT XTYP_ADVSTART = 0x1030;
constexpr UINT XTYP_ADVSTOP = 0x8040;
constexpr UINT XTYP_EXECUTE = 0x4050;
constexpr UINT XTYP_CONNECT = 0x1062;
constexpr UINT XTYP_CONNECT_CONFIRM = 0x8072;
constexpr UINT XTYP_XACT_COMPLETE = 0x8080;
constexpr UINT XTYP_POKE = 0x4090;
constexpr UINT XTYP_REGISTER = 0x80A2;
constexpr UINT XTYP_REQUEST = 0x20B0;
constexpr UINT XTYP_DISCONNECT = 0x80C2;
constexpr UINT XTYP_UNREGISTER = 0x80D2;
constexpr UINT XTYP_WILDCONNECT = 0x20E2;

// Answers of the callback to poke, execute and advise data.
constexpr UINT DDE_FACK = 0x8000;
constexpr UINT DDE_FBUSY = 0x4000;
constexpr UINT DDE_FNOTPROCESSED = 0x0000;

// Errors (DdeGetLastError).
constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_ADVACKTIMEOUT = 0x4000;
constexpr UINT DMLERR_BUSY = 0x4001;
constexpr UINT DMLERR_DATAACKTIMEOUT = 0x4002;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_DLL_USAGE = 0x4004;
constexpr UINT DMLERR_EXECACKTIMEOUT = 0x4005;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_LOW_MEMORY = 0x4007;
constexpr UINT DMLERR_MEMORY_ERROR = 0x4008;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr UINT DMLERR_POKEACKTIMEOUT = 0x400B;
constexpr UINT DMLERR_POSTMSG_FAILED = 0x400C;
constexpr UINT DMLERR_REENTRANCY = 0x400D;
constexpr UINT DMLERR_SERVER_DIED = 0x400E;
constexpr UINT DMLERR_SYS_ERROR = 0x400F;
constexpr UINT DMLERR_UNADVACKTIMEOUT = 0x4010;
constexpr UINT DMLERR_UNFOUND_QUEUE_ID = 0x4011;

constexpr UINT CF_TEXT = 1;
constexpr int CP_WINANSI = 1004;
constexpr UINT DNS_REGISTER = 0x0001;
constexpr UINT DNS_UNREGISTER = 0x0002;
constexpr UINT HDATA_APPOWNED = 0x0001;
constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

// Registers with the bus. *idInst must be 0 (a new registration); it receives the
// instance id. Answers DMLERR_NO_ERROR, DMLERR_INVALIDPARAMETER (no callback, or a
// non-zero *idInst), or DMLERR_SYS_ERROR when there is no session bus to join.
VESK_PLATFORM_EXPORT UINT DdeInitializeA(DWORD* idInst, PFNCALLBACK callback, DWORD afCmd,
                                         DWORD ulRes);
// Ends every conversation of the instance (partners see a disconnect), gives up its
// service names and leaves the bus. FALSE for an unknown instance.
VESK_PLATFORM_EXPORT BOOL DdeUninitialize(DWORD idInst);
// DNS_REGISTER takes the service's bus name; DNS_UNREGISTER gives it up (hsz1 null:
// all of them). Null, with DMLERR_DLL_USAGE, when another program holds the name.
VESK_PLATFORM_EXPORT HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ hsz2, UINT afCmd);
// Opens a conversation with a server of the service offering the topic; null with
// DMLERR_NO_CONV_ESTABLISHED when no server accepts it. The context is not used.
VESK_PLATFORM_EXPORT HCONV DdeConnect(DWORD idInst, HSZ service, HSZ topic, const void* context);
// Ends a conversation; the partner receives XTYP_DISCONNECT, this side does not.
VESK_PLATFORM_EXPORT BOOL DdeDisconnect(HCONV conv);
// A synchronous client transaction (request, poke, execute, advise start or stop)
// that waits up to timeout ms for the reply while the event loop keeps running.
// cbData (DWORD)-1 passes a data handle in data, which the call then frees unless it
// is application-owned. Answers the received data handle for a request (the caller
// frees it), TRUE as a handle for the others, null on failure (DdeGetLastError says
// why). Asynchronous transactions (TIMEOUT_ASYNC) are not offered.
VESK_PLATFORM_EXPORT HDDEDATA DdeClientTransaction(LPBYTE data, DWORD cbData, HCONV conv, HSZ item,
                                                   UINT format, UINT type, DWORD timeout,
                                                   DWORD* result);
// Every transaction runs synchronously, so there is never one to abandon: TRUE for
// a known instance (and conversation, when one is named).
VESK_PLATFORM_EXPORT BOOL DdeAbandonTransaction(DWORD idInst, HCONV conv, DWORD transaction);
// The item of the topic changed: asks the callback (XTYP_ADVREQ) for the data of
// every advise loop on it and sends it to each partner.
VESK_PLATFORM_EXPORT BOOL DdePostAdvise(DWORD idInst, HSZ topic, HSZ item);
// The instance's last error, which is then reset to DMLERR_NO_ERROR.
VESK_PLATFORM_EXPORT UINT DdeGetLastError(DWORD idInst);

// String handles: Windows-1252 texts; the caller frees what it creates.
VESK_PLATFORM_EXPORT HSZ DdeCreateStringHandleA(DWORD idInst, const char* text, int codePage);
VESK_PLATFORM_EXPORT BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz);
// Copies at most max-1 characters and a terminator; answers the number copied
// (without the terminator), or the text's length when buffer is null; 0 for an
// unknown handle.
VESK_PLATFORM_EXPORT DWORD DdeQueryStringA(DWORD idInst, HSZ hsz, char* buffer, DWORD max,
                                           int codePage);
// 0 when both name the same text without regard to letter case, -1 or 1 otherwise
// (a null handle sorts first).
VESK_PLATFORM_EXPORT int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2);

// Data handles: a copy of cb bytes of data from offset off, for the item and
// format. HDATA_APPOWNED keeps the handle alive when it is passed on; others are
// freed by the platform once delivered.
VESK_PLATFORM_EXPORT HDDEDATA DdeCreateDataHandle(DWORD idInst, const BYTE* data, DWORD cb,
                                                  DWORD off, HSZ item, UINT format, UINT afCmd);
// Copies at most max bytes from offset off; answers the number copied, or the
// size when buffer is null; 0 for an unknown handle.
VESK_PLATFORM_EXPORT DWORD DdeGetData(HDDEDATA data, LPBYTE buffer, DWORD max, DWORD off);
// The handle's bytes in place (valid until the handle is freed) and their count.
VESK_PLATFORM_EXPORT LPBYTE DdeAccessData(HDDEDATA data, DWORD* size);
VESK_PLATFORM_EXPORT BOOL DdeUnaccessData(HDDEDATA data);
VESK_PLATFORM_EXPORT BOOL DdeFreeDataHandle(HDDEDATA data);
