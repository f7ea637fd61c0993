// SPDX-License-Identifier: Apache-2.0
// The process's sockets layer and what it knows of the local computer, as texts or boxes.
#pragma once

#include <memory>

#include "palisar/export.h"
#include "platform/net/thostinfomanager.h"
#include "platform/net/tsocketmanager.h"
#include "quenor/base/veskobject.h"

class TWindow;
class VeskMsgs;

// Starts the sockets layer (version 1.1) on construction. The three info
// operations show boxes only after SetMainWindow; before it they do nothing.
class PALISAR_EXPORT VeskCommCluster final : public TSocketManager, public VeskObject {
 public:
  static constexpr int kBufferSize = 128;

  // name: kept, not used, not owned. mainWindow: not owned.
  VeskCommCluster(char* name, TWindow* mainWindow);
  ~VeskCommCluster() override;

  VeskCommCluster(const VeskCommCluster&) = delete;
  VeskCommCluster& operator=(const VeskCommCluster&) = delete;

  const char* GetClassNameA() const override { return "VeskCommCluster"; }

  // The owner of the boxes; from now on failures read as texts and boxes show.
  void SetMainWindow(TWindow* mainWindow);

  // The sockets layer's description.
  const char* GetClusterInfo() const;
  // The local computer's name. On failure: "Error N - Name not available" after
  // SetMainWindow, else null. Valid until the next call.
  const char* GetComputerNameA();
  // The computer name's first IPv4 address as dotted text. On failure: "Network
  // system not ready(N)" after SetMainWindow, else null. Valid until the next call.
  const char* GetComputerAddress();

  // Boxes, after SetMainWindow only: the sockets layer's data; the computer's name
  // and address; both in one box.
  void GetCommClusterInfo();
  void GetComputerCommInfo();
  void ShowAllInfo();

  // The texts the boxes show; empty before SetMainWindow.
  std::string CommClusterInfoText();
  std::string ComputerCommInfoText();

 private:
  [[maybe_unused]] char* m_clusterName;  // kept for the owner, never read here
  TWindow* m_mainWindow;
  std::unique_ptr<VeskMsgs> m_msgs;
  std::unique_ptr<char[]> m_computerName;
  std::unique_ptr<char[]> m_computerAddress;
  THostInfoManager m_lookup;
};
