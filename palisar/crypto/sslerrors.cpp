// SPDX-License-Identifier: Apache-2.0
// Translation of OpenSSL 3 queue entries into the older packed layout, and their texts.
#include "palisar/crypto/sslerrors_p.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "palisar/crypto/openssl.h"

namespace palisar::crypto {
namespace {

// Keeps only the reason field, dropping OpenSSL 3's flag bits such as ERR_RFLAG_COMMON, so a
// flagged table value and a bare queued reason compare equal.
constexpr unsigned long kReasonBits = (1UL << ERR_RFLAGS_OFFSET) - 1;  // reason without flags

// Functions the older layout numbered, keyed by library and OpenSSL 3's function name.
struct FunctionName {
  int lib;
  std::string_view name3;  // OpenSSL 3 records the C function name
  int func;
  const char* text;
};

// Searched front to back by lib plus either name or number; the two ASN1 rows sharing 120 mean a
// lookup by number (PushError) always finds asn1_item_embed_d2i.
constexpr std::array<FunctionName, 9> kFunctions = {{
    {ERR_LIB_SYS, "BIO_new_file", 1, "fopen"},
    {ERR_LIB_BIO, "BIO_new_file", 109, "BIO_new_file"},
    {ERR_LIB_PEM, "get_name", 109, "PEM_read_bio"},
    {ERR_LIB_PKCS12, "PKCS12_parse", 118, "PKCS12_parse"},
    {ERR_LIB_PKCS12, "PKCS12_verify_mac", 126, "PKCS12_verify_mac"},
    {ERR_LIB_X509, "X509_load_cert_file_ex", 111, "X509_load_cert_file"},
    {ERR_LIB_ASN1, "asn1_check_tlen", 104, "ASN1_CHECK_TLEN"},
    {ERR_LIB_ASN1, "asn1_item_embed_d2i", 120, "ASN1_ITEM_EX_D2I"},
    {ERR_LIB_ASN1, "asn1_template_noexp_d2i", 120, "ASN1_ITEM_EX_D2I"},
}};

// Reasons common to every library: OpenSSL 3's (with its flag bits) and the older number.
struct CommonReason {
  unsigned long reason3;
  int reason;
};

// reason3 is stored with its flag bits: CommonReasonNumber masks it before comparing, while
// ReasonCode3 packs it whole so OpenSSL finds its text.
constexpr std::array<CommonReason, 8> kCommonReasons = {{
    {ERR_R_NESTED_ASN1_ERROR, 58},
    {ERR_R_MISSING_ASN1_EOS, 63},
    {ERR_R_MALLOC_FAILURE, 65},
    {ERR_R_SHOULD_NOT_HAVE_BEEN_CALLED, 66},
    {ERR_R_PASSED_NULL_PARAMETER, 67},
    {ERR_R_INTERNAL_ERROR, 68},
    {ERR_R_DISABLED, 69},
    {ERR_R_INIT_FAIL, 70},
}};

// OpenSSL 3 gives some older reason numbers another meaning; their texts are ours.
struct ReasonOverride {
  int lib;
  int reason;
  const char* text;
};

// Checked by ReasonText before OpenSSL's own texts, since OpenSSL 3 would answer these numbers
// with another meaning.
constexpr std::array<ReasonOverride, 1> kReasonOverrides = {{
    {ERR_LIB_PKCS12, 112, "mac verify error"},
}};

// 0 when the name is null or has no row; the comparison is by characters, since string_view ==
// const char* builds a view of the C string.
int FunctionNumber(int lib, const char* name3) {
  if (!name3) return 0;
  for (const FunctionName& f : kFunctions) {
    if (f.lib == lib && f.name3 == name3) return f.func;
  }
  return 0;
}

// reason3 arrives already masked; e.g. ERR_R_INTERNAL_ERROR masked matches its row and gives 68,
// while a masked reason of 256 or more with no row falls to kOwnReason.
int CommonReasonNumber(unsigned long reason3) {
  // Below 256 a common reason names the library the error came from.
  if (reason3 < 256) return static_cast<int>(reason3);
  for (const CommonReason& c : kCommonReasons) {
    if ((c.reason3 & kReasonBits) == reason3) return c.reason;
  }
  return kOwnReason;  // internal error
}

// The OpenSSL 3 code whose reason text belongs to an older (lib, reason).
unsigned long ReasonCode3(int lib, int reason) {
  // The older layout kept reasons below 100 for those common to every library.
  if (reason >= 100) return ERR_PACK(lib, 0, reason);
  for (const CommonReason& c : kCommonReasons) {
    if (c.reason == reason) return ERR_PACK(lib, 0, c.reason3);
  }
  return ERR_PACK(lib, 0, static_cast<unsigned long>(reason) | ERR_RFLAG_COMMON);
}

}  // namespace

// A system entry keeps its errno as the reason under kLibSystem; any other entry keeps its
// library, with common reasons renumbered and other reasons of 4096 or more collapsed to
// kOwnReason.
unsigned long TranslateCode(unsigned long code, const char* function) {
  if (ERR_SYSTEM_ERROR(code)) {
    const int err = static_cast<int>(ERR_GET_REASON(code));
    return PackError(kLibSystem, FunctionNumber(kLibSystem, function), err);
  }
  const int lib = ERR_GET_LIB(code);
  const unsigned long reason3 = static_cast<unsigned long>(ERR_GET_REASON(code)) & kReasonBits;
  const int reason = ERR_COMMON_ERROR(code) ? CommonReasonNumber(reason3)
                                            : (reason3 < 4096 ? static_cast<int>(reason3) : kOwnReason);
  return PackError(lib, FunctionNumber(lib, function), reason);
}

namespace {

// Takes out the oldest entry into entry; false when the queue is empty.
bool TakeOldest(HeldErrors::Entry& entry) {
  const char* data = nullptr;
  int flags = 0;
  // Removes the entry; the text only counts when OpenSSL flags data as a string, otherwise it is
  // left empty and hasText false.
  entry.code = ::ERR_get_error_all(&entry.file, &entry.line, &entry.function, &data, &flags);
  entry.hasText = data && (flags & ERR_TXT_STRING);
  entry.text = entry.hasText ? data : "";
  return entry.code != 0;
}

}  // namespace

std::vector<QueuedError> DrainErrors() {
  std::vector<QueuedError> errors;
  // One entry is reused: TakeOldest overwrites every field it later reads, so nothing carries over
  // between iterations.
  for (HeldErrors::Entry entry; TakeOldest(entry);) {
    QueuedError e;
    e.Code = TranslateCode(entry.code, entry.function);
    e.Function = entry.function ? entry.function : "";
    e.File = entry.file ? entry.file : "";
    e.Line = entry.line;
    e.Data = std::move(entry.text);
    errors.push_back(std::move(e));
  }
  return errors;
}

void HeldErrors::TakeAll() {
  // Appends oldest first, so PutBack can replay in the original order; the queue is empty
  // afterwards.
  for (Entry entry; TakeOldest(entry);) m_entries.push_back(std::move(entry));
}

// Const and non-destructive: the entries stay held, so one HeldErrors can be put back more than
// once.
void HeldErrors::PutBack() const {
  for (const Entry& e : m_entries) {
    ::ERR_new();
    ::ERR_set_debug(e.file, e.line, e.function);
    // The text goes through "%s" so any percent sign in it is printed, not read as a format.
    if (e.hasText) {
      ::ERR_set_error(ERR_GET_LIB(e.code), ERR_GET_REASON(e.code), "%s", e.text.c_str());
    } else {
      ::ERR_set_error(ERR_GET_LIB(e.code), ERR_GET_REASON(e.code), nullptr);
    }
  }
}

// Leaves the entry queued; 0 when the queue is empty, never a translated 0.
unsigned long PeekFirstError() {
  const char* function = nullptr;
  const unsigned long code = ::ERR_peek_error_func(&function);
  return code ? TranslateCode(code, function) : 0;
}

unsigned long PeekLastError() {
  const char* function = nullptr;
  const unsigned long code = ::ERR_peek_last_error_func(&function);
  return code ? TranslateCode(code, function) : 0;
}

// Takes the oldest entry off the queue, unlike the two peeks.
unsigned long GetFirstError() {
  const char* function = nullptr;
  const unsigned long code = ::ERR_get_error_all(nullptr, nullptr, &function, nullptr, nullptr);
  return code ? TranslateCode(code, function) : 0;
}

void ClearErrors() { ::ERR_clear_error(); }

void ClearStaleErrors() {
  if (::ERR_peek_last_error() != 0) ::ERR_clear_error();
}

// Queued under ERR_LIB_USER, the same library PushError gives kLibOwn codes.
void PushOwnError(const char* function, int line) {
  ::ERR_new();
  ::ERR_set_debug(kOwnSourceName, line, function);
  ::ERR_set_error(ERR_LIB_USER, kOwnReason, nullptr);
}

// errno is restored so a caller that checks it after queueing still sees the failing call's value.
void PushSystemError(int error, const char* call) {
  const int saved = errno;
  ::ERR_new();
  ::ERR_set_debug(kOwnSourceName, 0, call);
  ::ERR_set_error(ERR_LIB_SYS, error, "calling %s()", call);
  errno = saved;
}

void PushUnexpectedEof() {
  const int saved = errno;
  ::ERR_new();
  ::ERR_set_debug(kOwnSourceName, 0, "recv");
  ::ERR_set_error(ERR_LIB_SSL, SSL_R_UNEXPECTED_EOF_WHILE_READING, nullptr);
  errno = saved;
}

// Guarantees a nonzero code: the queue's oldest entry (left queued) if any, otherwise an own entry
// is queued first and kOwnError returned.
unsigned long PeekFailure(const char* function, int line) {
  if (unsigned long code = PeekFirstError()) return code;
  PushOwnError(function, line);
  return kOwnError;
}

// Reverse of TranslateCode: the function name comes from the number's first table row, or is null
// when no row has it.
void PushError(unsigned long code, int line) {
  const int lib = ErrorLib(code);
  const int func = ErrorFunc(code);
  const char* name3 = nullptr;
  for (const FunctionName& f : kFunctions) {
    if (f.lib == lib && f.func == func) {
      name3 = f.name3.data();  // the table's names are literals, so terminated
      break;
    }
  }
  ::ERR_new();
  ::ERR_set_debug(kOwnSourceName, line, name3);
  // Non-system reasons pass through ReasonCode3 so common ones regain their OpenSSL 3 value; e.g.
  // reason 65 becomes ERR_R_MALLOC_FAILURE with its flags, and ERR_GET_REASON strips the packed
  // library again.
  const int lib3 = lib == kLibOwn ? ERR_LIB_USER : lib;
  // A system error's reason is the errno itself; other libraries keep low reasons for common ones.
  const int reason3 = lib == kLibSystem ? ErrorReason(code)
                                        : static_cast<int>(ERR_GET_REASON(ReasonCode3(lib3, ErrorReason(code))));
  ::ERR_set_error(lib3, reason3, nullptr);
}

// Empty when OpenSSL has no name for the library.
std::string LibraryText(unsigned long code) {
  const char* text = ::ERR_lib_error_string(ERR_PACK(ErrorLib(code), 0, 0));
  return text ? text : "";
}

std::string FunctionText(unsigned long code) {
  const int lib = ErrorLib(code);
  const int func = ErrorFunc(code);
  for (const FunctionName& f : kFunctions) {
    if (f.lib == lib && f.func == func) return f.text;
  }
  return "";
}

// System reasons are errno values read by strerror, with 0 giving an empty text; overrides are
// checked before OpenSSL's table.
std::string ReasonText(unsigned long code) {
  const int lib = ErrorLib(code);
  const int reason = ErrorReason(code);
  if (lib == kLibSystem) return reason ? std::strerror(reason) : "";
  for (const ReasonOverride& o : kReasonOverrides) {
    if (o.lib == lib && o.reason == reason) return o.text;
  }
  const char* text = ::ERR_reason_error_string(ReasonCode3(lib, reason));
  return text ? text : "";
}

// Each missing part falls back to its number; e.g. a code with no listed function gives
// "error:XXXXXXXX:<lib>:func(0):<reason>", the code as eight upper-case hex digits.
std::string ErrorString(unsigned long code) {
  auto part = [](std::string text, const char* unknown, int number) {
    if (!text.empty()) return text;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s(%d)", unknown, number);
    return std::string(buffer);
  };
  char head[32];
  std::snprintf(head, sizeof head, "error:%08lX:", code);
  return head + part(LibraryText(code), "lib", ErrorLib(code)) + ":" +
         part(FunctionText(code), "func", ErrorFunc(code)) + ":" +
         part(ReasonText(code), "reason", ErrorReason(code));
}

// Codes above 50 all become 50, e.g. 79 gives 50; any other code other than X509_V_ERR_INVALID_CA
// passes through unchanged.
int MapVerifyError(int code) {
  if (code == X509_V_ERR_INVALID_CA) return 24;
  if (code > 50) return 50;
  return code;
}

}  // namespace palisar::crypto
