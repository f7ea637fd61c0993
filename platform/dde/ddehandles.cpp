// SPDX-License-Identifier: Apache-2.0
// String and data handles of the DDE calls: numbered entries in process-wide tables.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/dde/ddehandles_p.h"

namespace {

// Handle numbers start well above the flag values (TRUE, DDE_FBUSY, DDE_FACK) that
// callbacks answer with in place of a data handle, so the two never meet.
constexpr std::uintptr_t kFirstHandle = 0x10000;

// One mutex guards both maps and the shared counter. String and data handles draw from the same
// counter, so a number never names both a string and a data entry.
struct Tables {
  std::mutex lock;
  std::uintptr_t next = kFirstHandle;
  std::map<std::uintptr_t, std::string> strings;
  std::map<std::uintptr_t, detail::DataContent> data;
};

// The function-local static is built on first use, and C++ makes that first construction
// thread-safe.
Tables& tables() {
  static Tables t;
  return t;
}

std::uintptr_t key(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

}  // namespace

namespace detail {

// Only single bytes are mapped. For example, 'A' (0x41) becomes 0x61, 0xC0 becomes 0xE0, 0x8A
// becomes 0x9A and 0x9F becomes 0xFF. All other bytes pass through unchanged.
std::string FoldCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') c = static_cast<char>(b + 0x20);
    // Windows-1252 capitals with accents, except the multiplication sign.
    else if (b >= 0xC0 && b <= 0xDE && b != 0xD7) c = static_cast<char>(b + 0x20);
    else if (b == 0x8A || b == 0x8C || b == 0x8E) c = static_cast<char>(b + 0x10);
    else if (b == 0x9F) c = static_cast<char>(0xFF);
  }
  return out;
}

// Answers a copy made under the lock, so the caller keeps the text even if the handle is freed
// afterwards.
std::optional<std::string> StringOf(HSZ hsz) {
  Tables& t = tables();
  std::lock_guard guard(t.lock);
  const auto it = t.strings.find(key(hsz));
  if (it == t.strings.end()) return std::nullopt;
  return it->second;
}

HSZ NewString(const std::string& text) {
  Tables& t = tables();
  std::lock_guard guard(t.lock);
  // Numbers only increase, so a freed handle's number is not handed out again.
  const std::uintptr_t id = t.next++;
  t.strings.emplace(id, text);
  return reinterpret_cast<HSZ>(id);
}

std::optional<DataContent> DataOf(HDDEDATA data) {
  Tables& t = tables();
  std::lock_guard guard(t.lock);
  const auto it = t.data.find(key(data));
  if (it == t.data.end()) return std::nullopt;
  return it->second;
}

HDDEDATA NewData(std::vector<BYTE> bytes, std::string item, UINT format) {
  Tables& t = tables();
  std::lock_guard guard(t.lock);
  const std::uintptr_t id = t.next++;
  t.data.emplace(id, DataContent{std::move(bytes), std::move(item), format, false});
  return reinterpret_cast<HDDEDATA>(id);
}

// An unknown number, such as the TRUE or DDE_FACK flag a callback answers with, is not found and
// is left alone.
void ReleaseDelivered(HDDEDATA data) {
  Tables& t = tables();
  std::lock_guard guard(t.lock);
  const auto it = t.data.find(key(data));
  if (it != t.data.end() && !it->second.appOwned) t.data.erase(it);
}

}  // namespace detail

HSZ DdeCreateStringHandleA(DWORD, const char* text, int) {
  // A null text gives a null handle, while an empty text still gets a handle of its own.
  if (!text) return nullptr;
  return detail::NewString(text);
}

BOOL DdeFreeStringHandle(DWORD, HSZ hsz) {
  Tables& t = tables();
  std::lock_guard guard(t.lock);
  // Freeing the same handle a second time answers FALSE.
  return t.strings.erase(key(hsz)) ? TRUE : FALSE;
}

DWORD DdeQueryStringA(DWORD, HSZ hsz, char* buffer, DWORD max, int) {
  const auto text = detail::StringOf(hsz);
  if (!text) return 0;
  if (!buffer) return static_cast<DWORD>(text->size());
  if (max == 0) return 0;
  // For example, the text "Topic" (5 bytes) with max 4 copies "Top" and a terminator, and the call
  // answers 3.
  const std::size_t n = std::min<std::size_t>(text->size(), max - 1);
  std::memcpy(buffer, text->data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2) {
  const auto a = detail::StringOf(hsz1);
  const auto b = detail::StringOf(hsz2);
  if (!a || !b) {
    // When both handles are null or unknown, they are ordered by their numbers, so two null
    // handles compare equal.
    if (!a && !b) return key(hsz1) == key(hsz2) ? 0 : (key(hsz1) < key(hsz2) ? -1 : 1);
    // When only one handle is known, the unknown or null one sorts first.
    return a ? 1 : -1;
  }
  const int c = detail::FoldCase(*a).compare(detail::FoldCase(*b));
  return c == 0 ? 0 : (c < 0 ? -1 : 1);
}

HDDEDATA DdeCreateDataHandle(DWORD, const BYTE* data, DWORD cb, DWORD off, HSZ item, UINT format,
                             UINT afCmd) {
  std::vector<BYTE> bytes;
  // The copy runs from data[off] up to data[cb], so cb counts the offset. For example, cb 10 and
  // off 4 copy 6 bytes. When cb is not above off, the handle holds no bytes.
  if (data && cb > off) bytes.assign(data + off, data + cb);
  // An unknown or null item handle stores an empty item name.
  HDDEDATA h = detail::NewData(std::move(bytes), detail::StringOf(item).value_or(""), format);
  // The mark keeps ReleaseDelivered from erasing the handle once it has been delivered.
  if (afCmd & HDATA_APPOWNED) {
    Tables& t = tables();
    std::lock_guard guard(t.lock);
    t.data[key(h)].appOwned = true;
  }
  return h;
}

DWORD DdeGetData(HDDEDATA data, LPBYTE buffer, DWORD max, DWORD off) {
  Tables& t = tables();
  std::lock_guard guard(t.lock);
  const auto it = t.data.find(key(data));
  if (it == t.data.end()) return 0;
  const auto& bytes = it->second.bytes;
  // A null buffer answers the full size, whatever off is.
  if (!buffer) return static_cast<DWORD>(bytes.size());
  if (off >= bytes.size()) return 0;
  // For example, 10 bytes with off 4 and max 3 copy bytes 4 to 6 and answer 3.
  const std::size_t n = std::min<std::size_t>(bytes.size() - off, max);
  std::memcpy(buffer, bytes.data() + off, n);
  return static_cast<DWORD>(n);
}

LPBYTE DdeAccessData(HDDEDATA data, DWORD* size) {
  Tables& t = tables();
  std::lock_guard guard(t.lock);
  const auto it = t.data.find(key(data));
  if (it == t.data.end()) return nullptr;
  if (size) *size = static_cast<DWORD>(it->second.bytes.size());
  // The pointer refers to the table's own storage and is good until DdeFreeDataHandle or
  // ReleaseDelivered erases the entry.
  return it->second.bytes.data();
}

BOOL DdeUnaccessData(HDDEDATA data) {
  // No access count is kept; the call only checks that the handle is known.
  return detail::DataOf(data) ? TRUE : FALSE;
}

BOOL DdeFreeDataHandle(HDDEDATA data) {
  Tables& t = tables();
  std::lock_guard guard(t.lock);
  // Erases even application-owned handles.
  return t.data.erase(key(data)) ? TRUE : FALSE;
}
