// SPDX-License-Identifier: Apache-2.0
// A TLS server no one here wrote for handshake tests: `openssl s_server` on 127.0.0.1.
//
// The peer writes its certificate, key and chain (made with the test PKI) into a
// temporary folder of its own, starts s_server on 127.0.0.1 with a port the system
// chooses, and waits until s_server says it accepts. Every wait is bounded by
// kWaitLimit; the destructor stops the process (SIGTERM, then SIGKILL) and reaps it.
//
// s_server's modes are chosen by the options:
// - default: what the client sends appears in Output(); Send() writes s_server's
//   stdin, which it sends to the client (keep lines longer than two characters:
//   shorter ones are s_server's own commands, "Q" ends it);
// - "-rev": every line received is sent back reversed;
// - "-www": an HTTP page about the connection in answer to "GET / ".
// Useful others: "-accept" "[::1]:0" "-6" (IPv6 instead), "-tls1", "-cipher" "DEFAULT@SECLEVEL=0", "-Verify" "1" (ask for
// and require a client certificate; "-verify" asks only), "-CAfile" FILE (the
// authorities it accepts client certificates from), "-naccept" "1".
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "tests/support/testpki.h"

namespace vesktest {

class TlsPeer {
 public:
  // leaf and key: the server's certificate and private key (written to cert.pem
  // and key.pem); chain: certificates sent after the leaf (chain.pem), may be
  // empty; options: further s_server arguments. Start() is called; test Running().
  TlsPeer(X509* leaf, EVP_PKEY* key, const std::vector<X509*>& chain, std::vector<std::string> options = {});
  ~TlsPeer();
  TlsPeer(const TlsPeer&) = delete;
  TlsPeer& operator=(const TlsPeer&) = delete;

  // Started and accepting.
  bool Running() const { return m_port != 0; }
  int Port() const { return m_port; }
  std::string PortText() const { return std::to_string(m_port); }
  // A file in the peer's folder: "cert.pem", "key.pem", "chain.pem".
  std::string Path(const std::string& name) const { return m_dir / name; }

  // Writes text to s_server's stdin; false when s_server is gone.
  bool Send(const std::string& text);
  // Waits until text appears in s_server's output (stdout and stderr together);
  // false after kWaitLimit.
  bool WaitForOutput(const std::string& text);
  // Everything s_server printed so far.
  std::string Output();
  // Waits (bounded) until s_server has ended by itself, e.g. after -naccept.
  bool WaitForExit();
  // Ends s_server now; the destructor does it otherwise.
  void Stop();
  // From now on s_server's output is read and dropped (bulk data in the default
  // mode would fill memory); WaitForOutput then sees nothing new.
  void DiscardOutput() { m_discard = true; }

 private:
  bool Start(const std::vector<std::string>& arguments);
  void Collect();

  TempDir m_dir;
  int m_pid = -1;
  int m_stdin = -1;
  int m_output = -1;
  int m_port = 0;
  std::thread m_reader;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_text;
  bool m_outputClosed = false;
  std::atomic<bool> m_discard{false};
};

// A blocking TCP connection to 127.0.0.1:port (the caller closes it); -1 when refused.
int ConnectLoopback(int port);

}  // namespace vesktest
