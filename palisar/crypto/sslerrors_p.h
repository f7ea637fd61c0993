// SPDX-License-Identifier: Apache-2.0
// The security library's one door to OpenSSL's error queue.
//
// Callers of the libraries expect error codes in the older packed layout:
// library in the top 8 bits, function in the next 12, reason in the low 12.
// OpenSSL 3 packs differently (a system-error bit, 8 library bits at 23, 23
// reason bits with flag bits, no function codes), so every queue entry is
// translated here when it is read, and the texts of a translated code are
// looked up here too. Nothing else in the libraries calls ERR_* directly.
//
// Never hand a translated code to an OpenSSL ERR_* function: library 128 in the
// older layout has bit 31 set, which OpenSSL 3 reads as a system error.
#pragma once

#include <string>
#include <vector>

namespace palisar::crypto {

constexpr unsigned long PackError(int lib, int func, int reason) {
  return (static_cast<unsigned long>(lib & 0xFF) << 24) |
         (static_cast<unsigned long>(func & 0xFFF) << 12) | static_cast<unsigned long>(reason & 0xFFF);
}
constexpr int ErrorLib(unsigned long code) { return static_cast<int>((code >> 24) & 0xFF); }
constexpr int ErrorFunc(unsigned long code) { return static_cast<int>((code >> 12) & 0xFFF); }
constexpr int ErrorReason(unsigned long code) { return static_cast<int>(code & 0xFFF); }

// The library number of system (errno) errors and of the system's own errors.
constexpr int kLibSystem = 2;
constexpr int kLibOwn = 128;
constexpr int kOwnReason = 68;
// The system's own store codes in the packed layout.
constexpr unsigned long kOwnError = PackError(kLibOwn, 0, kOwnReason);  // 0x80000044
constexpr unsigned long kMacVerifyError = 0x2307E070;  // PKCS12, PKCS12_verify_mac, mac verify error
constexpr unsigned long kBadX509FileType = 0x0B06F064;  // X509, X509_load_cert_file, bad x509 filetype
constexpr unsigned long kNoStartLineError = 0x0906D06C;  // PEM, PEM_read_bio, no start line
constexpr int kNoStartLineReason = 108;

// Whether code says a PKCS#12 file's integrity check failed, that is, its password was wrong.
constexpr bool IsPasswordRefused(unsigned long code) {
  constexpr int kLibPkcs12 = 35;
  constexpr int kMacVerifyReason = 112;
  constexpr int kMacVerifyFailureReason = 113;
  return ErrorLib(code) == kLibPkcs12 &&
         (ErrorReason(code) == kMacVerifyReason || ErrorReason(code) == kMacVerifyFailureReason);
}
// The source name recorded with the system's own queue entries.
constexpr char kOwnSourceName[] = "RORAREDAVUZ";

// One queue entry, translated.
struct QueuedError {
  unsigned long Code = 0;  // packed, older layout
  std::string Function;    // OpenSSL's own function name, empty when unknown
  std::string File;
  int Line = 0;
  std::string Data;  // the entry's extra text, e.g. "calling fopen(path, r)"
};

// Translates one OpenSSL 3 code, recorded in function (may be null), to the older layout.
unsigned long TranslateCode(unsigned long code, const char* function);

// Empties the queue; answers its entries oldest first.
std::vector<QueuedError> DrainErrors();
// The oldest and the newest entry's code without removing anything; 0 when empty.
unsigned long PeekFirstError();
unsigned long PeekLastError();
// Removes and answers the oldest entry's code; 0 when empty.
unsigned long GetFirstError();
// Forgets everything queued, so that an operation's failure is never blamed on
// something earlier.
void ClearErrors();
// The same for the hot path: looks first, and empties only a queue that holds something.
void ClearStaleErrors();

// Queue entries taken out to be put back later, in their order and as they were
// (code, place, function, text), for an operation that must rebuild the queue a
// different order of work would have left. Marks are not kept.
class HeldErrors final {
 public:
  // Takes out the whole queue, after what is held already.
  void TakeAll();
  // Queues copies of what is held, oldest first.
  void PutBack() const;

  struct Entry {
    unsigned long code = 0;       // OpenSSL 3's own
    const char* file = nullptr;   // OpenSSL records literals
    int line = 0;
    const char* function = nullptr;
    std::string text;
    bool hasText = false;
  };

 private:
  std::vector<Entry> m_entries;
};

// Queues the system's own error (library 128, reason 68) naming the function and line.
void PushOwnError(const char* function, int line);
// Queues a system error (errno value error) raised by call, e.g. "send"; reads
// back as library 2 with error as its reason. errno is left as it was.
void PushSystemError(int error, const char* call);
// Queues the TLS library's own "unexpected eof while reading": the peer's TCP
// stream ended inside a TLS record.
void PushUnexpectedEof();
// The code to answer for a failed call: the oldest queued entry's, or, when OpenSSL
// queued nothing for the refusal, the system's own error queued now (naming the
// function and line), so that a failure never reads as success.
unsigned long PeekFailure(const char* function, int line);
// Queues an error given in the older layout (e.g. kMacVerifyError) so that reading
// it back answers the same code: its function must be one the translation knows,
// else it reads back with function 0. line is recorded with the system's source name.
void PushError(unsigned long code, int line);

// Texts of a translated code; empty when the library has none.
std::string LibraryText(unsigned long code);
std::string FunctionText(unsigned long code);
std::string ReasonText(unsigned long code);
// "error:0906D06C:PEM routines:PEM_read_bio:no start line"; unknown parts read
// "lib(N)", "func(N)", "reason(N)".
std::string ErrorString(unsigned long code);

// Brings a verification result read from OpenSSL 3 into the older range, so it
// never collides with the system's own statuses 51 and 52: 79 (invalid CA) is
// 24; 1 and 44-49 stay; any other code above 50 is 50.
int MapVerifyError(int code);

}  // namespace palisar::crypto
