// SPDX-License-Identifier: Apache-2.0
// A DDE client conversation.
#include "quenor/dde/veskddec.h"

namespace {

constexpr DWORD kTimeoutMs = 70000;
constexpr unsigned kNoConversationText = 23031;
constexpr DWORD kDataHandleSize = static_cast<DWORD>(-1);

}  // namespace

VeskDdeClient::VeskDdeClient(const char* serviceText, const char* topicText)
    : serviceName(DdeString(serviceText)), topicName(DdeString(topicText)) {}

VeskDdeClient::~VeskDdeClient() {
  Disconnect();
  DdeFreeStringHandle(instance, serviceName);
  DdeFreeStringHandle(instance, topicName);
}

void VeskDdeClient::NotifyDisconnect(HCONV) { conversation = nullptr; }

bool VeskDdeClient::Connect() {
  // An error left over from an earlier call must not be taken for this one's.
  DdeGetLastError(instance);
  conversation = DdeConnect(instance, serviceName, topicName, nullptr);
  if (!conversation) {
    lastError = DdeGetLastError(instance);
    return false;
  }
  conversations.push_back(ConversationEntry{this, conversation});
  lastError = 0;
  return true;
}

void VeskDdeClient::Disconnect() {
  if (!conversation) return;
  DdeDisconnect(conversation);
  conversation = nullptr;
}

HDDEDATA VeskDdeClient::Transact(unsigned char* data, DWORD size, HSZ item, UINT type) {
  if (!conversation) throw VeskDdeError(VeskDdeError::CatalogueText(kNoConversationText));
  // As in Connect: lastError tells of this transaction alone.
  DdeGetLastError(instance);
  HDDEDATA result =
      DdeClientTransaction(data, size, conversation, item, CF_TEXT, type, kTimeoutMs, nullptr);
  lastError = DdeGetLastError(instance);
  // The partner may have ended the conversation while the transaction waited.
  if (lastError != 0 && conversation) DdeAbandonTransaction(instance, conversation, 0);
  return result;
}

bool VeskDdeClient::SendCommand(unsigned char* command, unsigned long size) {
  return Transact(command, static_cast<DWORD>(size), nullptr, XTYP_EXECUTE) != nullptr;
}

bool VeskDdeClient::SendData(HSZ item, HDDEDATA data) {
  // The handle was handed over to be sent; without a conversation it would be lost.
  if (!conversation) DdeFreeDataHandle(data);
  return Transact(reinterpret_cast<unsigned char*>(data), kDataHandleSize, item, XTYP_POKE) != nullptr;
}

HDDEDATA VeskDdeClient::RequestData(HSZ item) { return Transact(nullptr, 0, item, XTYP_REQUEST); }

bool VeskDdeClient::StartAdvise(HSZ item) {
  return Transact(nullptr, 0, item, XTYP_ADVSTART) != nullptr;
}

HDDEDATA VeskDdeClient::StopAdvise(HSZ item) {
  return DdeClientTransaction(nullptr, 0, conversation, item, CF_TEXT, XTYP_ADVSTOP, kTimeoutMs,
                              nullptr);
}
