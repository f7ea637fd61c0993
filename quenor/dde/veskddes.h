// SPDX-License-Identifier: Apache-2.0
// A DDE server: one topic offered under the process's single service name.
#pragma once

#include "quenor/dde/veskdde.h"
#include "quenor/export.h"

// What a server answers is decided by the manager's virtual operations, which the
// host's own derived class overrides; this class provides no items itself.
class QUENOR_EXPORT VeskDdeServer : public VeskDde {
 public:
  // Owned: the topic this server offers.
  HSZ topicName = nullptr;

  // The first server's service name becomes the process's; later servers' names
  // are ignored. Throws VeskDdeError: 23001 when the process cannot register, 23051
  // when the service name cannot be registered (another program holds it).
  VeskDdeServer(const char* serviceText, const char* topicText);
  ~VeskDdeServer() override;

  const char* GetClassNameA() const override { return "VeskDdeServer"; }
  bool ProvidesItem(HSZ item) override;

  // Registers the service name unless the process already has one; throws
  // VeskDdeError (23051) when that fails.
  void DefineService(const char* serviceText);
  // The item of this server's topic changed: its advise loops are served again.
  BOOL PostAdvise(HSZ item);
  // A data handle the application keeps (it may be returned from ReturnData many
  // times); the application frees it.
  HDDEDATA MakePermanentData(unsigned char* data, unsigned long size, HSZ item);
};
