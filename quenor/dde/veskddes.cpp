// SPDX-License-Identifier: Apache-2.0
// A DDE server topic.
#include "quenor/dde/veskddes.h"

namespace {

constexpr unsigned kNotRegisteredText = 23051;

}  // namespace

VeskDdeServer::VeskDdeServer(const char* serviceText, const char* topicText) {
  DefineService(serviceText);
  topicName = DdeString(topicText);
  topics.push_back(TopicEntry{this, topicName});
}

VeskDdeServer::~VeskDdeServer() {
  for (auto it = topics.begin(); it != topics.end(); ++it) {
    if (it->owner == this) {
      topics.erase(it);
      break;
    }
  }
  DdeFreeStringHandle(instance, topicName);
}

bool VeskDdeServer::ProvidesItem(HSZ) { return false; }

void VeskDdeServer::DefineService(const char* serviceText) {
  if (service) return;
  service = DdeString(serviceText);
  if (!DdeNameService(instance, service, nullptr, DNS_REGISTER)) {
    // Forget the name that was not registered, so that no server is taken for
    // reachable under it and a later server may try again.
    DdeFreeStringHandle(instance, service);
    service = nullptr;
    throw VeskDdeError(VeskDdeError::CatalogueText(kNotRegisteredText));
  }
}

BOOL VeskDdeServer::PostAdvise(HSZ item) { return DdePostAdvise(instance, topicName, item); }

HDDEDATA VeskDdeServer::MakePermanentData(unsigned char* data, unsigned long size, HSZ item) {
  return DdeCreateDataHandle(instance, data, static_cast<DWORD>(size), 0, item, CF_TEXT,
                             HDATA_APPOWNED);
}
