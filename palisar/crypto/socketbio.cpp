// SPDX-License-Identifier: Apache-2.0
// The socket BIO of the SSL connection: recv and send with MSG_NOSIGNAL, and the
// record framing of what it reads.
#include "palisar/crypto/socketbio_p.h"

#include <cerrno>
#include <cstdint>
#include <memory>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/crypto/tlsrecordframing_p.h"
#include "platform/net/rawsocketio.h"

namespace palisar::crypto {
namespace {

// What one BIO keeps: the borrowed handle and the framing of what came in.
struct SocketState {
  int handle = -1;
  palisar::detail::TlsRecordFraming framing;
  bool truncated = false;
};

SocketState* StateOf(BIO* bio) { return static_cast<SocketState*>(::BIO_get_data(bio)); }
int HandleOf(BIO* bio) { return StateOf(bio) ? StateOf(bio)->handle : -1; }

// A call that would block asks to be retried; any other failure is queued with
// its reason, so that the connection's error texts say what the system said.
void Failed(BIO* bio, const char* call, bool writing) {
  const int error = errno;
  if (RawSocketRetryable(error)) {
    if (writing) {
      BIO_set_retry_write(bio);
    } else {
      BIO_set_retry_read(bio);
    }
    return;
  }
  PushSystemError(error, call);
}

int SocketWrite(BIO* bio, const char* data, int size) {
  errno = 0;
  const long n = RawSocketSend(HandleOf(bio), data, static_cast<std::size_t>(size));
  BIO_clear_retry_flags(bio);
  if (n < 0) Failed(bio, "send", true);
  return static_cast<int>(n);
}

int SocketRead(BIO* bio, char* data, int size) {
  if (!data) return 0;
  SocketState* state = StateOf(bio);
  errno = 0;
  const long n = RawSocketReceive(HandleOf(bio), data, static_cast<std::size_t>(size));
  BIO_clear_retry_flags(bio);
  if (n < 0) Failed(bio, "recv", false);
  if (n > 0 && state) state->framing.Consume(reinterpret_cast<const unsigned char*>(data), static_cast<std::size_t>(n));
  if (n == 0 && state && !state->framing.AtBoundary()) {
    // The stream ended inside a record: whatever the record carried is lost, and
    // that is a failure, never the peer's close. Told as a read error, so the
    // library delivers nothing of the cut record.
    state->truncated = true;
    PushUnexpectedEof();
    return -1;
  }
  // The record layer tells an orderly TCP end from a pending read by this flag.
  if (n == 0) ::BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
  return static_cast<int>(n);
}

int SocketPuts(BIO* bio, const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return SocketWrite(bio, text, static_cast<int>(length));
}

long SocketCtrl(BIO* bio, int command, long number, void* pointer) {
  SocketState* state = StateOf(bio);
  switch (command) {
    case BIO_C_SET_FD:
      if (!state) return 0;
      state->handle = *static_cast<int*>(pointer);
      ::BIO_set_shutdown(bio, static_cast<int>(number));
      ::BIO_set_init(bio, 1);
      return 1;
    case BIO_C_GET_FD:
      if (!::BIO_get_init(bio)) return -1;
      if (pointer) *static_cast<int*>(pointer) = HandleOf(bio);
      return HandleOf(bio);
    case BIO_CTRL_GET_CLOSE:
      return ::BIO_get_shutdown(bio);
    case BIO_CTRL_SET_CLOSE:
      ::BIO_set_shutdown(bio, static_cast<int>(number));
      return 1;
    case BIO_CTRL_FLUSH:
    case BIO_CTRL_DUP:
      return 1;
    case BIO_CTRL_EOF:
      return ::BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0;
    default:
      return 0;
  }
}

int SocketCreate(BIO* bio) {
  ::BIO_set_init(bio, 0);
  ::BIO_set_data(bio, new (std::nothrow) SocketState);
  return StateOf(bio) ? 1 : 0;
}

// The handle belongs to the line: nothing to close here whatever the close flag says.
int SocketDestroy(BIO* bio) {
  if (!bio) return 0;
  delete StateOf(bio);
  ::BIO_set_data(bio, nullptr);
  ::BIO_set_init(bio, 0);
  return 1;
}

struct MethodFree {
  void operator()(BIO_METHOD* m) const { ::BIO_meth_free(m); }
};

// The method's type number, which tells our BIOs from others.
int g_socketType = 0;

const BIO_METHOD* SocketMethod() {
  // Built once, on first use; the library keeps no reference beyond the BIOs made from it.
  static const std::unique_ptr<BIO_METHOD, MethodFree> method = [] {
    g_socketType = BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR | ::BIO_get_new_index();
    std::unique_ptr<BIO_METHOD, MethodFree> m(::BIO_meth_new(g_socketType, "vesk socket"));
    if (!m) return m;
    if (!::BIO_meth_set_write(m.get(), SocketWrite) || !::BIO_meth_set_read(m.get(), SocketRead) ||
        !::BIO_meth_set_puts(m.get(), SocketPuts) || !::BIO_meth_set_ctrl(m.get(), SocketCtrl) ||
        !::BIO_meth_set_create(m.get(), SocketCreate) || !::BIO_meth_set_destroy(m.get(), SocketDestroy)) {
      m.reset();
    }
    return m;
  }();
  return method.get();
}

}  // namespace

BIO* NewSocketBio(int handle) {
  const BIO_METHOD* method = SocketMethod();
  if (!method) return nullptr;
  BIO* bio = ::BIO_new(method);
  if (!bio) return nullptr;
  BIO_set_fd(bio, handle, BIO_NOCLOSE);
  return bio;
}

namespace {

// The state of one of our BIOs; null for any other BIO.
const SocketState* OwnState(BIO* bio) {
  if (!bio || !SocketMethod() || ::BIO_method_type(bio) != g_socketType) return nullptr;
  return StateOf(bio);
}

}  // namespace

bool SocketBioTruncated(BIO* bio) {
  const SocketState* state = OwnState(bio);
  return state && state->truncated;
}

bool SocketBioInsideRecord(BIO* bio) {
  const SocketState* state = OwnState(bio);
  return state && !state->framing.AtBoundary();
}

}  // namespace palisar::crypto
