// SPDX-License-Identifier: Apache-2.0
// The process-wide DDE manager: one registration, the service name, the offered topics, the live conversations, and the routing of every transaction to its endpoint.
#pragma once

#include <vector>

#include "platform/dde/ddeml.h"
#include "quenor/base/veskobject.h"
#include "quenor/dde/veskddeerror.h"
#include "quenor/export.h"

// Base of every DDE endpoint. The first one alive registers the process with the
// platform's DDE calls, the last one to go ends that registration. All of it runs on
// the thread that made the first endpoint; the process-wide data has no locks.
class QUENOR_EXPORT VeskDde : public VeskObject {
 public:
  struct TopicEntry {
    VeskDde* owner;
    HSZ topic;
  };
  struct ConversationEntry {
    VeskDde* owner;
    HCONV conversation;
  };

  // The registration; valid while ddeCount > 0.
  static DWORD instance;
  // Live endpoints.
  static int ddeCount;
  // The service name the first server registered; null when none.
  static HSZ service;
  // One entry per server, in creation order.
  static std::vector<TopicEntry> topics;
  // One entry per conversation, in order of establishment.
  static std::vector<ConversationEntry> conversations;

  // Throws VeskDdeError (catalogue text 23001) when the first endpoint cannot
  // register; the count is then unchanged.
  VeskDde();
  // Ends this endpoint's conversations; the last endpoint also gives up the
  // service name and the registration.
  ~VeskDde() override;
  VeskDde(const VeskDde&) = delete;
  VeskDde& operator=(const VeskDde&) = delete;

  const char* GetClassNameA() const override { return "VeskDde"; }

  // The partner ended the conversation.
  virtual void NotifyDisconnect(HCONV conversation);
  // Poke or advise data for the item: DDE_FACK (as a handle) when taken, DDE_FBUSY
  // when busy, null when not processed. The data belongs to the platform.
  virtual HDDEDATA ReceivedData(HCONV conversation, HSZ item, HDDEDATA data);
  // An execute command: answers as ReceivedData.
  virtual HDDEDATA ExecuteCommand(HDDEDATA command);
  // The data of a request or advise loop on the item; null when there is none.
  // A handle not made application-owned is freed by the platform once sent.
  virtual HDDEDATA ReturnData(HCONV conversation, HSZ item);
  // Whether an advise loop on the item is accepted.
  virtual BOOL StartServerAdvise(HCONV conversation, HSZ item);
  virtual BOOL StopServerAdvise(HCONV conversation, HSZ item);
  virtual bool ProvidesItem(HSZ item);

  // A new string handle for the Windows-1252 text; the caller frees it.
  static HSZ DdeString(const char* text);
  // Whether both name the same text, ignoring letter case.
  static bool StringsMatch(HSZ first, HSZ second);
  // Copies the handle's text, at most 80 characters and a terminator, into buffer
  // (which must hold 81) and returns buffer.
  static char* QueryString(HSZ hsz, char* buffer);
  // Whether the service is ours and some server offers the topic.
  static bool ProvidesTopic(HSZ serviceName, HSZ topic);
  // The endpoint owning the conversation, or null.
  static VeskDde* FindInstance(HCONV conversation);
  // A data handle with a copy of the bytes, for the item, as text; the platform
  // frees it once it is passed on.
  static HDDEDATA MakeData(unsigned char* data, unsigned long size, HSZ item);
  static unsigned long GetDataLength(HDDEDATA data);
  // Copies at most size bytes into buffer; returns how many.
  static unsigned long GetData(HDDEDATA data, unsigned char* buffer, unsigned long size);

  // Receives every transaction of the process and routes it to its endpoint. A wild
  // connect is answered with the offered topics (service and topic pairs), which is
  // how the platform lists them on the bus and lets only them be reached.
  static HDDEDATA DdeCallBack(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                              HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2);
};
