// SPDX-License-Identifier: Apache-2.0
// A TLS server in a child process of its own, for benchmarks that compare clients
// in one process: its work and its heap never count for the client being measured.
//
// The child is forked before the benchmark starts any thread (call Start early in
// main), serves each connection on a thread of its own, and ends with its parent
// (SIGKILL on the parent's death) or when stopped. After the handshake each
// connection reads one command byte: 'D' drains everything until the client closes,
// 'S' sends the 8-byte big-endian count that follows (then closes); a close without
// a command ends the connection. Session tickets are off, so a client reads nothing
// it did not ask for.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

namespace veskbench {

class LoopbackTlsServer {
 public:
  // chain: sent after the leaf. Answers false when the child could not start.
  bool Start(X509* leaf, EVP_PKEY* key, const std::vector<X509*>& chain) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 512) != 0) return false;
    socklen_t size = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &size);
    m_port = ntohs(a.sin_port);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0) return false;
    if (m_pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(0);
      Serve(leaf, key, chain);
      ::_exit(0);
    }
    ::close(m_listen);
    return true;
  }

  ~LoopbackTlsServer() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }

  int Port() const { return m_port; }

 private:
  void Serve(X509* leaf, EVP_PKEY* key, const std::vector<X509*>& chain) {
    SSL_CTX* ctx = ::SSL_CTX_new(::TLS_server_method());
    ::SSL_CTX_use_certificate(ctx, leaf);
    ::SSL_CTX_use_PrivateKey(ctx, key);
    for (X509* c : chain) {
      ::X509_up_ref(c);
      ::SSL_CTX_add_extra_chain_cert(ctx, c);  // the context owns this reference
    }
    ::SSL_CTX_set_num_tickets(ctx, 0);
    ::SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    for (;;) {
      const int fd = ::accept(m_listen, nullptr, nullptr);
      if (fd < 0) continue;
      std::thread([ctx, fd] { Connection(ctx, fd); }).detach();
    }
  }

  static void Connection(SSL_CTX* ctx, int fd) {
    SSL* ssl = ::SSL_new(ctx);
    ::SSL_set_fd(ssl, fd);
    char command = 0;
    if (::SSL_accept(ssl) == 1 && ::SSL_read(ssl, &command, 1) == 1) {
      std::vector<char> buffer(16 * 1024, 's');
      if (command == 'D') {
        while (::SSL_read(ssl, buffer.data(), static_cast<int>(buffer.size())) > 0) {
        }
      } else if (command == 'S') {
        unsigned char count[8];
        std::uint64_t total = 0;
        int got = 0;
        while (got < 8) {
          const int n = ::SSL_read(ssl, count + got, 8 - got);
          if (n <= 0) break;
          got += n;
        }
        for (int i = 0; i < 8; ++i) total = (total << 8) | count[i];
        for (std::uint64_t sent = 0; got == 8 && sent < total;) {
          const int n = ::SSL_write(ssl, buffer.data(),
                                    static_cast<int>(std::min<std::uint64_t>(buffer.size(), total - sent)));
          if (n <= 0) break;
          sent += static_cast<std::uint64_t>(n);
        }
      }
    }
    ::SSL_shutdown(ssl);
    ::SSL_free(ssl);
    ::close(fd);
  }

  int m_listen = -1;
  int m_port = 0;
  pid_t m_pid = -1;
};

}  // namespace veskbench
