// SPDX-License-Identifier: Apache-2.0
// A DDE client: one conversation with a service and topic of another program, and its transactions.
#pragma once

#include "quenor/dde/veskdde.h"
#include "quenor/export.h"

class QUENOR_EXPORT VeskDdeClient : public VeskDde {
 public:
  // The error of the last connect or transaction (DdeGetLastError), 0 when none.
  DWORD lastError = 0;
  // The live conversation; null when none.
  HCONV conversation = nullptr;
  // Owned string handles of the partner's service and topic.
  HSZ serviceName = nullptr;
  HSZ topicName = nullptr;

  // Throws VeskDdeError when the process cannot register (see VeskDde).
  VeskDdeClient(const char* serviceText, const char* topicText);
  ~VeskDdeClient() override;

  const char* GetClassNameA() const override { return "VeskDdeClient"; }
  void NotifyDisconnect(HCONV conv) override;

  // Opens a conversation; false, with lastError set, when no server accepts it.
  // Connecting again replaces the conversation without ending the first.
  virtual bool Connect();
  // Ends the conversation, if any.
  virtual void Disconnect();

  // The transactions below throw VeskDdeError (23031) without a conversation; a
  // refused or timed-out transaction answers false (or null) with lastError set.
  // Each waits up to 70 s while the event loop keeps running.

  // An execute transaction with the command bytes.
  bool SendCommand(unsigned char* command, unsigned long size);
  // A poke of the data handle, which the platform takes over.
  bool SendData(HSZ item, HDDEDATA data);
  // The item's data; the caller reads it with GetData and frees it.
  HDDEDATA RequestData(HSZ item);
  // Starts a hot advise loop: changes arrive through ReceivedData.
  bool StartAdvise(HSZ item);
  // Ends the advise loop and answers the raw result (non-null on success); it
  // neither checks for a conversation nor records an error.
  HDDEDATA StopAdvise(HSZ item);

 private:
  HDDEDATA Transact(unsigned char* data, DWORD size, HSZ item, UINT type);
};
