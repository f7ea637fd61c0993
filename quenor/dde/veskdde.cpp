// SPDX-License-Identifier: Apache-2.0
// The process-wide DDE manager and the routing of transactions to endpoints.
#include "quenor/dde/veskdde.h"

#include <cstring>

#include "platform/window/tapplication.h"

namespace {

// These are catalogue ids. The first serves both the constructor's failure and the text shown on
// XTYP_ERROR; the second is that message's caption.
constexpr unsigned kInitFailureText = 23001;
constexpr unsigned kErrorCaption = 23000;
// QueryString's buffer: 80 characters and the terminator.
constexpr DWORD kQuerySize = 81;

// The callback answers yes-or-no transactions with the handle values 1 and 0.
HDDEDATA AsHandle(std::uintptr_t value) { return reinterpret_cast<HDDEDATA>(value); }

// The answer to a wild connect: every offered topic (or only topic, when given) under
// the process's service (when serviceAsked is null or names it), as service and topic
// pairs ended by a pair of nulls; null when there is none. The platform asks this to
// show the topics on the bus.
HDDEDATA OfferedPairs(HSZ topic, HSZ serviceAsked) {
  // A null serviceAsked accepts any service. Without a registered service nothing is offered.
  if (!VeskDde::service || (serviceAsked && !VeskDde::StringsMatch(serviceAsked, VeskDde::service))) return nullptr;
  std::vector<HSZPAIR> pairs;
  for (const VeskDde::TopicEntry& entry : VeskDde::topics)
    if (!topic || VeskDde::StringsMatch(entry.topic, topic)) pairs.push_back(HSZPAIR{VeskDde::service, entry.topic});
  if (pairs.empty()) return nullptr;
  // The pair of nulls ends the list for the platform.
  pairs.push_back(HSZPAIR{nullptr, nullptr});
  // The pairs are copied into a new data handle, so the local vector may go out of scope.
  return DdeCreateDataHandle(VeskDde::instance, reinterpret_cast<const BYTE*>(pairs.data()),
                             static_cast<DWORD>(pairs.size() * sizeof(HSZPAIR)), 0, nullptr, 0, 0);
}

}  // namespace

DWORD VeskDde::instance = 0;
int VeskDde::ddeCount = 0;
HSZ VeskDde::service = nullptr;
std::vector<VeskDde::TopicEntry> VeskDde::topics;
std::vector<VeskDde::ConversationEntry> VeskDde::conversations;

VeskDde::VeskDde() {
  if (ddeCount == 0) {
    DWORD id = 0;
    // Only the first endpoint registers; every endpoint shares the one instance and this single
    // callback. On failure the throw leaves ddeCount at 0.
    if (DdeInitializeA(&id, &VeskDde::DdeCallBack, 0, 0) != DMLERR_NO_ERROR)
      throw VeskDdeError(VeskDdeError::CatalogueText(kInitFailureText));
    instance = id;
  }
  ++ddeCount;
}

VeskDde::~VeskDde() {
  // Walking backward lets erase remove entry i without skipping the entry after it.
  for (std::size_t i = conversations.size(); i-- > 0;) {
    if (conversations[i].owner != this) continue;
    // The entry is erased right away, so FindInstance stops returning this endpoint while it is
    // being destroyed.
    DdeDisconnect(conversations[i].conversation);
    conversations.erase(conversations.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // The last endpoint unregisters the service name before it ends the registration that name
  // belongs to.
  if (--ddeCount == 0) {
    if (service) {
      DdeNameService(instance, service, nullptr, DNS_UNREGISTER);
      DdeFreeStringHandle(instance, service);
      service = nullptr;
    }
    DdeUninitialize(instance);
    instance = 0;
  }
}

// These defaults refuse every transaction; derived endpoints override what they serve.
void VeskDde::NotifyDisconnect(HCONV) {}
HDDEDATA VeskDde::ReceivedData(HCONV, HSZ, HDDEDATA) { return nullptr; }
HDDEDATA VeskDde::ExecuteCommand(HDDEDATA) { return nullptr; }
HDDEDATA VeskDde::ReturnData(HCONV, HSZ) { return nullptr; }
BOOL VeskDde::StartServerAdvise(HCONV, HSZ) { return FALSE; }
BOOL VeskDde::StopServerAdvise(HCONV, HSZ) { return FALSE; }
bool VeskDde::ProvidesItem(HSZ) { return false; }

HSZ VeskDde::DdeString(const char* text) {
  return DdeCreateStringHandleA(instance, text, CP_WINANSI);
}

bool VeskDde::StringsMatch(HSZ first, HSZ second) { return DdeCmpStringHandles(first, second) == 0; }

char* VeskDde::QueryString(HSZ hsz, char* buffer) {
  buffer[0] = '\0';
  // Clearing the buffer first leaves it empty when the handle yields no text.
  DdeQueryStringA(instance, hsz, buffer, kQuerySize, CP_WINANSI);
  return buffer;
}

bool VeskDde::ProvidesTopic(HSZ serviceName, HSZ topic) {
  if (!service || !StringsMatch(serviceName, service)) return false;
  for (const TopicEntry& entry : topics)
    if (StringsMatch(entry.topic, topic)) return true;
  return false;
}

VeskDde* VeskDde::FindInstance(HCONV conversation) {
  for (const ConversationEntry& entry : conversations)
    if (entry.conversation == conversation) return entry.owner;
  return nullptr;
}

HDDEDATA VeskDde::MakeData(unsigned char* data, unsigned long size, HSZ item) {
  // Flags 0 means the handle is not application-owned; CF_TEXT marks the data as text.
  return DdeCreateDataHandle(instance, data, static_cast<DWORD>(size), 0, item, CF_TEXT, 0);
}

// A null buffer asks only for the size.
unsigned long VeskDde::GetDataLength(HDDEDATA data) { return DdeGetData(data, nullptr, 0, 0); }

unsigned long VeskDde::GetData(HDDEDATA data, unsigned char* buffer, unsigned long size) {
  return DdeGetData(data, buffer, static_cast<DWORD>(size), 0);
}

HDDEDATA VeskDde::DdeCallBack(UINT type, UINT, HCONV conversation, HSZ hsz1, HSZ hsz2,
                              HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      // For XTYP_CONNECT, hsz1 is the topic and hsz2 the service, hence the swapped argument
      // order.
      return AsHandle(service && ProvidesTopic(hsz2, hsz1) ? 1 : 0);
    case XTYP_WILDCONNECT:
      return OfferedPairs(hsz1, hsz2);
    case XTYP_CONNECT_CONFIRM:
      // The conversation goes to the first server, in creation order, whose topic matches. A
      // second server on the same topic never receives it.
      if (!service) return nullptr;
      for (const TopicEntry& entry : topics) {
        if (StringsMatch(entry.topic, hsz1)) {
          conversations.push_back(ConversationEntry{entry.owner, conversation});
          return AsHandle(1);
        }
      }
      return nullptr;
    case XTYP_ADVSTART: {
      VeskDde* owner = FindInstance(conversation);
      if (owner && owner->ProvidesItem(hsz2))
        return AsHandle(static_cast<std::uintptr_t>(owner->StartServerAdvise(conversation, hsz2)));
      return nullptr;
    }
    case XTYP_ADVSTOP:
      if (VeskDde* owner = FindInstance(conversation)) owner->StopServerAdvise(conversation, hsz2);
      return nullptr;
    case XTYP_REQUEST:
    // A request and an advise loop's update are both answered by ReturnData.
    case XTYP_ADVREQ: {
      VeskDde* owner = FindInstance(conversation);
      if (owner && owner->ProvidesItem(hsz2)) return owner->ReturnData(conversation, hsz2);
      return nullptr;
    }
    case XTYP_POKE:
    // Poke data reaches a server and advise data a client. Both find their endpoint through the
    // conversations list, which Connect and XTYP_CONNECT_CONFIRM fill.
    case XTYP_ADVDATA:
      if (VeskDde* owner = FindInstance(conversation))
        return owner->ReceivedData(conversation, hsz2, data);
      return nullptr;
    case XTYP_EXECUTE:
      if (VeskDde* owner = FindInstance(conversation)) return owner->ExecuteCommand(data);
      return nullptr;
    case XTYP_DISCONNECT: {
      // The endpoint is told before its entry is erased, and only the first matching entry is
      // removed.
      if (VeskDde* owner = FindInstance(conversation)) owner->NotifyDisconnect(conversation);
      for (auto it = conversations.begin(); it != conversations.end(); ++it) {
        if (it->conversation == conversation) {
          conversations.erase(it);
          break;
        }
      }
      return AsHandle(1);
    }
    case XTYP_ERROR: {
      // Shows the same catalogue text as a failed registration, with the caption id, through the
      // current application.
      const std::string text = VeskDdeError::CatalogueText(kInitFailureText);
      const std::string caption = VeskDdeError::CatalogueText(kErrorCaption);
      TApplication::Current()->MessageBox(nullptr, text.c_str(), caption.c_str(), MB_ICONINFORMATION);
      return nullptr;
    }
    // Unhandled transaction types answer null.
    default:
      return nullptr;
  }
}
