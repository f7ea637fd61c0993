// SPDX-License-Identifier: Apache-2.0
// Shared set-up of the SSL tests: a security context, an application directory
// holding a generated authority, a server certificate for localhost and the line.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "palisar/line/vesksocket.h"
#include "platform/window/twindow.h"
#include "tests/palisar/x509/x509fixture.h"
#include "tests/support/headlessapp.h"
#include "tests/support/tlspeer.h"

namespace vesktest {

class SslFixture : public ::testing::Test, public AppDirFixture {
 protected:
  SslFixture() {
    WritePemCerts(Trusted(), {m_root.get()});
  }

  // s_server with the localhost leaf (and the root after it) and these options.
  std::unique_ptr<TlsPeer> StartPeer(std::vector<std::string> options = {}) {
    auto peer = std::make_unique<TlsPeer>(m_leaf.get(), m_leaf.key.get(), std::vector<X509*>{m_root.get()},
                                          std::move(options));
    return peer;
  }

  // A blocking line connected (plain) to the peer; null (and a failed
  // expectation) when that did not work.
  std::unique_ptr<VeskCommLine> ConnectLine(const TlsPeer& peer, const char* host = "127.0.0.1") {
    auto line = std::make_unique<VeskCommLine>(&m_window, &m_security, VeskDate::Brazilian);
    if (line->LineConnect(host, peer.PortText().c_str()) != 0) return nullptr;
    return line;
  }

  HeadlessApp m_app;
  TWindow m_window{nullptr, "emulator"};
  Issued m_root = MakeCert(CaSpec("Vesk Test Root"));
  Issued m_leaf = MakeCert(LeafSpec("localhost"), &m_root);
};

}  // namespace vesktest
