// SPDX-License-Identifier: Apache-2.0
// palisar connect: a plain line driven blocking or by window notifications, relaying standard I/O.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "palisar/line/vesklineerror.h"
#include "palisar/line/vesksocket.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/line/veskusesecurity.h"
#include "platform/net/tstreamsocket.h"
#include "platform/net/wsaerrors.h"
#include "platform/winapi/codepage.h"
#include "platform/window/tapplication.h"
#include "platform/window/twindow.h"
#include "tools/palisar/commands.h"
#include "tools/palisar/ebcdic.h"
#include "tools/palisar/traffictrace.h"

namespace {

constexpr int kBlockSize = 16 * 1024;
// Messages from the standard-input reader to the host window.
constexpr UINT kInputData = WM_USER + 1;  // lParam: std::string*, owned by the receiver
constexpr UINT kInputEnd = WM_USER + 2;

// The text of a line result for people.
std::string Describe(int result) {
  if (result == VeskCommLine::kWrongState) return "the line is in the wrong state (7000)";
  VeskLineError error(result, 128);
  return std::string(error.ReportError()) + " (" + std::to_string(result) + ")";
}

int Report(const char* what, int result) {
  std::fprintf(stderr, "palisar: %s: %s\n", what, Describe(result).c_str());
  return 1;
}

// What the host-name check compared, when the server's certificate was verified.
void PrintHostNameCheck(VeskCommLine& line, std::FILE* out) {
  const VerifyCertData& record = *line.GetSSLComm()->GetVerifyData();
  const std::string compared = line.GetSSLComm()->GetHostNameCheck();
  if (!record.verifyServer || compared.empty()) return;
  std::fprintf(out, "host name %s: %s\n", record.nameOk ? "matches" : "DOES NOT MATCH",
               Cp1252ToUtf8(compared).c_str());
}

// An SSL failure with the line's own texts for it: the text of its last error, else
// the library's queue.
int ReportSSL(VeskCommLine& line, const char* what, int result) {
  bool hasError = false;
  std::string text = line.GetSSLErrors(hasError);
  if (!hasError && line.GetSSLComm()) {
    const std::string queue = line.GetSSLErrorString();
    hasError = queue != "***";
    if (hasError) text = queue;
  }
  std::fprintf(stderr, "palisar: %s: SSL failure (%d)%s%s\n", what, result, hasError ? ": " : "",
               Cp1252ToUtf8(text).c_str());
  if (line.GetSSLComm()) {
    std::fprintf(stderr, "palisar: server certificate problem %u, client certificate problem %u\n",
                 line.GetServerCertificateError(), line.GetClientCertificateError());
    PrintHostNameCheck(line, stderr);
  }
  return 1;
}

// A failed line operation: SSL results with the line's SSL texts, the others with
// their sockets number and reason.
int ReportFailure(VeskCommLine& line, const char* what, int result) {
  if (result <= VeskCommLine::kSSLFailed && result >= VeskCommLine::kSSLShutdownFailed) {
    return ReportSSL(line, what, result);
  }
  return Report(what, result);
}

bool IsSSL(const VeskCommLine& line) { return line.GetLineState() == VeskCommLine::kSSLEstablished; }

int StartSSL(VeskCommLine& line, const ConnectOptions& options) {
  return line.SSLLineConnect(options.tlsMethod, options.verify, options.crl, options.unattended,
                             options.certFile.empty() ? nullptr : const_cast<char*>(options.certFile.c_str()),
                             options.certFile.empty() ? nullptr : const_cast<char*>(options.password.c_str()));
}

// Ends our sending side: a close notification on SSL (the host's answers still
// come), a TCP half-close otherwise.
void EndSending(VeskCommLine& line) {
  if (IsSSL(line)) {
    line.GetSSLComm()->Disconnect();
  } else {
    line.ShutDown(1);
  }
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Hands the host's data to standard output and the trace; false when the host closed.
// The line answers WSAEWOULDBLOCK in notification mode once nothing is left.
int Receive(VeskCommLine& line, TrafficTrace& trace, bool urgent, bool& closed) {
  char buffer[kBlockSize];
  int count = sizeof buffer;
  const int result = line.LineRecvData(buffer, count, urgent);
  // Nothing complete yet: the rest of a record is still on its way.
  if (result == VeskCommLine::kSSLWantRead && IsSSL(line)) return 0;
  if (result != 0) return result;
  if (count == 0 && !urgent) {
    closed = true;
    return 0;
  }
  trace.Data('R', buffer, count, urgent);
  WriteAll(STDOUT_FILENO, buffer, static_cast<std::size_t>(count));
  return 0;
}

int Send(VeskCommLine& line, TrafficTrace& trace, char* data, int size) {
  int count = size;
  const int result = line.LineSendData(data, count, false);
  if (result == 0) trace.Data('S', data, size, false);
  return result;
}

}  // namespace

void PrintSecurity(VeskCommLine& line, std::FILE* out) {
  std::fprintf(out, "SSL established\n%s", Cp1252ToUtf8(line.GetSecurityInfo()).c_str());
  // The names first: reading the certificate marks it "not verified" (52) when no
  // verification kept it.
  const std::string subject = Cp1252ToUtf8(line.QueryCertificate(false, 2, VeskDate::Brazilian));
  const std::string issuer = Cp1252ToUtf8(line.QueryCertificate(false, 1, VeskDate::Brazilian));
  VeskSSLComm& ssl = *line.GetSSLComm();
  std::fprintf(out, "server certificate: subject \"%s\", issuer \"%s\", status %d, problem code %u\n",
               subject.c_str(), issuer.c_str(), ssl.GetPeerCertificateStatus(), line.GetServerCertificateError());
  const VerifyCertData& record = *ssl.GetVerifyData();
  auto verdict = [](bool ok) { return ok ? "ok" : "PROBLEM"; };
  std::fprintf(out, "verdicts: issuer %s, dates %s, name %s, other %s; client certificate problem code %u\n",
               verdict(record.trustOk), verdict(record.dateOk), verdict(record.nameOk), verdict(record.otherOk),
               line.GetClientCertificateError());
  PrintHostNameCheck(line, out);
}

namespace {

int RunBlocking(VeskCommLine& line, TrafficTrace& trace, const ConnectOptions& options) {
  if (const int result = line.LineConnect(options.host.c_str(), options.port.c_str())) {
    return Report("connect", result);
  }
  std::fprintf(stderr, "palisar: connected to %s (%s) port %s\n", options.host.c_str(),
               line.GetPeerAddressText(), options.port.c_str());
  if (options.tlsMethod != 0) {
    const int result = StartSSL(line, options);
    if (result != VeskCommLine::kSSLDone) return ReportSSL(line, "SSL handshake", result);
    PrintSecurity(line, stderr);
    // The socket said readable, but what came may be no data at all (a TLS 1.3
    // session ticket): a read must then come back rather than wait for data
    // while standard input waits for us.
    ::SSL_clear_mode(line.GetSSLComm()->GetConnection(), SSL_MODE_AUTO_RETRY);
  }
  bool inputOpen = true;
  bool closed = false;
  while (!closed) {
    // Input is taken only while the socket can take it: a blocking send to a peer
    // that is itself waiting for us to read would otherwise never return.
    pollfd space = {line.GetHandle(), POLLOUT, 0};
    const bool takeInput = inputOpen && ::poll(&space, 1, 0) > 0;
    const short socketEvents = POLLIN | POLLPRI | (inputOpen && !takeInput ? POLLOUT : 0);
    pollfd watch[2] = {{line.GetHandle(), socketEvents, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(watch, takeInput ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watch[0].revents & POLLPRI) {
      if (const int result = Receive(line, trace, true, closed)) return ReportFailure(line, "receive", result);
    }
    if (watch[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (const int result = Receive(line, trace, false, closed)) return ReportFailure(line, "receive", result);
      // Records already taken off the socket are not announced by poll again.
      while (!closed && IsSSL(line) && ::SSL_pending(line.GetSSLComm()->GetConnection()) > 0) {
        if (const int result = Receive(line, trace, false, closed)) return ReportFailure(line, "receive", result);
      }
    }
    if (takeInput && (watch[1].revents & (POLLIN | POLLHUP))) {
      char buffer[kBlockSize];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        if (const int result = Send(line, trace, buffer, static_cast<int>(n))) {
          return ReportFailure(line, "send", result);
        }
      } else {
        // End of input: say so to the host and keep reading its answers.
        inputOpen = false;
        EndSending(line);
      }
    }
  }
  if (const int result = line.LineDisconnect()) return Report("disconnect", result);
  return 0;
}

// Reads standard input on its own thread and posts it to the window.
void ReadInput(HWND window) {
  for (;;) {
    char buffer[kBlockSize];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    auto* block = new std::string(buffer, static_cast<std::size_t>(n));
    if (!::PostMessage(window, kInputData, 0, reinterpret_cast<LPARAM>(block))) {
      delete block;
      return;
    }
  }
  ::PostMessage(window, kInputEnd, 0, 0);
}

int RunNotified(VeskCommLine& line, TrafficTrace& trace, TWindow& window,
                const ConnectOptions& options) {
  TApplication& app = *TApplication::Current();
  int exitCode = 0;
  bool inputEnded = false;
  // Once the outcome is known, later events (the close after a reset, say) change
  // nothing and are not reported again.
  bool finished = false;
  auto finish = [&](int code) {
    exitCode = code;
    finished = true;
    app.Quit(exitCode);
  };
  auto fail = [&](const char* what, int result) { finish(ReportFailure(line, what, result)); };

  // A handshake step may run a dialog (the security alert, a download window) whose
  // loop delivers the socket's next events; the line cannot take them in the middle
  // of the step, so they wait until it is over.
  bool inStep = false;
  std::vector<LPARAM> held;
  auto handshakeStep = [&]() {
    inStep = true;
    const int result = StartSSL(line, options);
    inStep = false;
    for (LPARAM l : held) window.PostMessage(WM_SOCKET_NOTIFY, 0, l);
    held.clear();
    return result;
  };
  // One handshake step's result: on, done, or failed.
  auto continueHandshake = [&](int result) {
    if (result == VeskCommLine::kSSLWantRead || result == VeskCommLine::kSSLWantWrite) return;
    if (result != VeskCommLine::kSSLDone) {
      finish(ReportSSL(line, "SSL handshake", result));
      return;
    }
    PrintSecurity(line, stderr);
    std::thread(ReadInput, window.GetHandle()).detach();
  };

  window.SetResponse(VeskCommLine::kLookupMessage, [&](WPARAM, LPARAM l) {
    if (const int result = line.DoClusterNotification(static_cast<long>(l))) {
      fail("look up", result);
    } else if (const int again = line.LineConnect(options.host.c_str(), options.port.c_str())) {
      fail("connect", again);
    }
    return 0;
  });
  window.SetResponse(WM_SOCKET_NOTIFY, [&](WPARAM, LPARAM l) {
    if (finished) return 0;
    if (inStep) {
      held.push_back(l);
      return 0;
    }
    const int error = HIWORD(static_cast<WPARAM>(l));
    const int raw = LOWORD(static_cast<WPARAM>(l));
    // A close while SSL is being set up or is up is a failure unless the host said
    // goodbye the SSL way first (which ends the run before its close arrives). The
    // line's SSL side says why before the close makes the line idle.
    if (raw == FD_CLOSE && error == 0) {
      if (line.GetLineState() == VeskCommLine::kSSLHandshake) {
        const int result = handshakeStep();
        finish(ReportSSL(line, "SSL handshake", result == VeskCommLine::kSSLDone ? VeskCommLine::kSSLFailed : result));
        line.DoLineNotification(raw);
        return 0;
      }
      if (IsSSL(line)) {
        bool closed = false;
        const int result = Receive(line, trace, false, closed);
        if (closed) {
          finish(exitCode);
        } else {
          finish(ReportSSL(line, "connection", result == 0 || result == WSAEWOULDBLOCK ? VeskCommLine::kSSLFailed : result));
        }
        line.DoLineNotification(raw);
        return 0;
      }
    }
    const int event = line.DoLineNotification(raw);
    bool closed = false;
    switch (event) {
      case FD_CONNECT:
        if (error != 0) {
          line.LineDisconnect();
          fail("connect", error);
          break;
        }
        std::fprintf(stderr, "palisar: connected to %s (%s) port %s\n", options.host.c_str(),
                     line.GetPeerAddressText(), options.port.c_str());
        if (options.tlsMethod != 0) {
          continueHandshake(handshakeStep());
        } else {
          std::thread(ReadInput, window.GetHandle()).detach();
        }
        break;
      case FD_READ:
      case FD_OOB: {
        if (line.GetLineState() == VeskCommLine::kSSLHandshake) {
          continueHandshake(handshakeStep());
          break;
        }
        const int result = Receive(line, trace, event == FD_OOB, closed);
        if (result != 0 && result != WSAEWOULDBLOCK) {
          fail("receive", result);
        } else if (closed && IsSSL(line)) {
          finish(exitCode);  // the host's close notification
        }
        break;
      }
      case FD_WRITE:
        if (line.GetLineState() == VeskCommLine::kSSLHandshake) {
          continueHandshake(handshakeStep());
        } else if (inputEnded && line.QueuedBytes() == 0) {
          EndSending(line);
        }
        break;
      case FD_CLOSE:
        if (error != 0) {
          fail("connection", error);
        } else {
          finish(exitCode);
        }
        break;
      case VeskCommLine::kSSLFailed:  // the host's close cut a record short (or broke it)
        fail("connection", error != 0 ? error : event);
        break;
      default:
        break;
    }
    return 0;
  });
  window.SetResponse(kInputData, [&](WPARAM, LPARAM l) {
    std::unique_ptr<std::string> block(reinterpret_cast<std::string*>(l));
    if (line.GetLineState() != VeskCommLine::kConnected && !IsSSL(line)) return 0;
    if (const int result = Send(line, trace, block->data(), static_cast<int>(block->size()))) {
      fail("send", result);
    }
    return 0;
  });
  window.SetResponse(kInputEnd, [&](WPARAM, LPARAM) {
    inputEnded = true;
    // Kept data goes first; FD_WRITE says when it has.
    if (line.QueuedBytes() == 0) EndSending(line);
    return 0;
  });

  line.StartLineNotification();
  if (const int result = line.LineConnect(options.host.c_str(), options.port.c_str())) {
    return Report("connect", result);
  }
  app.Run();
  if (line.GetLineState() != VeskCommLine::kIdle) line.LineDisconnect();
  return exitCode;
}

}  // namespace

int RunConnect(const ConnectOptions& options) {
  VeskUseSecurity security(true, true);
  TWindow window(nullptr, "palisar");
  ReportCrlDownloads(window);
  TrafficTrace trace;
  if (!options.traceFile.empty()) {
    if (!trace.Open(options.traceFile)) return 1;
    if (options.ebcdic) trace.SetTranslation(kEbcdicToWindows1252);
    trace.Title("palisar connect " + options.host + " " + options.port +
                (options.notify ? " (notification mode)" : " (blocking mode)") +
                (options.tlsMethod != 0 ? " SSL method " + std::to_string(options.tlsMethod) : ""));
  }
  VeskCommLine line(&window, &security, VeskDate::Brazilian);
  line.SetLegacyHostMatch(options.legacyHostMatch);
  line.SetLineTimeouts(options.timeout, options.timeout);
  return options.notify ? RunNotified(line, trace, window, options)
                        : RunBlocking(line, trace, options);
}
