// SPDX-License-Identifier: Apache-2.0
// Key files and default sets as bytes.
#include "quenor/keyboard/keyfile_p.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "quenor/base/veskfile.h"
#include "quenor/resources/keyboards_p.h"

namespace quenor::detail {
namespace {

// Reads little-endian fields from an image; every read checks what is left first.
class Cursor final {
 public:
  // Only a view is kept: the image must outlive the cursor, and every view that Bytes or CString
  // hands out points into it.
  explicit Cursor(std::string_view image) : m_rest(image) {}

  bool Byte(std::uint8_t& out) {
    if (m_rest.empty()) return false;
    out = static_cast<std::uint8_t>(m_rest[0]);
    m_rest.remove_prefix(1);
    return true;
  }
  bool Word(std::uint16_t& out) {
    if (m_rest.size() < 2) return false;
    // Indices are relative to the unread part, read before it is advanced: bytes 0x34 0x12 give
    // 0x1234.
    out = static_cast<std::uint16_t>(U(0) | U(1) << 8);
    m_rest.remove_prefix(2);
    return true;
  }
  bool Long(std::uint32_t& out) {
    if (m_rest.size() < 4) return false;
    // Bytes 0x78 0x56 0x34 0x12 give 0x12345678.
    out = U(0) | U(1) << 8 | U(2) << 16 | U(3) << 24;
    m_rest.remove_prefix(4);
    return true;
  }
  bool Bytes(std::size_t count, std::string_view& out) {
    if (m_rest.size() < count) return false;
    out = m_rest.substr(0, count);
    m_rest.remove_prefix(count);
    return true;
  }
  // The text up to the next NUL, which is consumed too.
  bool CString(std::string_view& out) {
    // With no NUL left, nothing is consumed and the read fails.
    const std::size_t end = m_rest.find('\0');
    if (end == std::string_view::npos) return false;
    out = m_rest.substr(0, end);
    m_rest.remove_prefix(end + 1);
    return true;
  }
  bool AtEnd() const { return m_rest.empty(); }

 private:
  // Going through uint8_t stops sign extension: a char 0xFF becomes 255, not 0xFFFFFFFF, before it
  // is shifted.
  std::uint32_t U(std::size_t i) const { return static_cast<std::uint8_t>(m_rest[i]); }

  std::string_view m_rest;
};

// Low byte first, the order Cursor::Word reads.
void PutWord(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void PutLong(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Text and script entries store a byte length where other types store their value.
bool HasText(unsigned char type) { return type == kKeyText || type == kKeyScript; }

}  // namespace

std::vector<Key> EmptyKeyTable() {
  std::vector<Key> keys(kKeyCount);
  for (Key& key : keys)
    for (int state = 0; state < kKeyStates; ++state) key.Entry(state) = VeskKeyEntry{kKeyNothing, kNothingDefinedText, {}};
  return keys;
}

bool ParseKeyFile(std::string_view image, std::string& description, std::vector<Key>& keys) {
  Cursor in(image);
  std::uint32_t length = 0;
  std::string_view text;
  // A length that runs past the image fails in Bytes, so a damaged length field can never
  // over-read.
  if (!in.Long(length) || !in.Bytes(length, text)) return false;
  std::string readDescription(text);
  std::string_view savedAt;
  // The time stamp is only stepped over.
  if (!in.Long(length) || !in.Bytes(length, savedAt)) return false;

  // Everything is parsed into a local table, and the outputs are assigned only after the last key
  // has been read.
  std::vector<Key> read(kKeyCount);
  for (Key& key : read) {
    for (int state = 0; state < kKeyStates; ++state) {
      VeskKeyEntry& entry = key.Entry(state);
      // For text entries the word read here is the length of the bytes that follow.
      if (!in.Byte(entry.type) || !in.Word(entry.value)) return false;
      if (HasText(entry.type)) {
        std::string_view entryText;
        if (!in.Bytes(entry.value, entryText)) return false;
        entry.text = std::string(entryText);
      }
    }
  }
  description = std::move(readDescription);
  keys = std::move(read);
  return true;
}

std::string FormatKeyFile(std::string_view description, std::string_view savedAt, const std::vector<Key>& keys) {
  std::string out;
  // Eight bytes for the two length fields, plus at least three bytes per entry (type and word);
  // text bytes make the string grow beyond that.
  out.reserve(8 + description.size() + savedAt.size() + kKeyCount * kKeyStates * 3);
  PutLong(out, static_cast<std::uint32_t>(description.size()));
  out += description;
  PutLong(out, static_cast<std::uint32_t>(savedAt.size()));
  out += savedAt;
  for (int code = 0; code < kKeyCount; ++code) {
    for (int state = 0; state < kKeyStates; ++state) {
      const VeskKeyEntry& entry = keys[code].Entry(state);
      out.push_back(static_cast<char>(entry.type));
      if (HasText(entry.type)) {
        // The length field is 16 bits; a longer text is kept only as far as it reaches.
        std::string_view text = entry.text ? std::string_view(*entry.text) : std::string_view();
        // substr caps the length at 65535, so the cast below cannot wrap.
        text = text.substr(0, 0xFFFF);
        PutWord(out, static_cast<std::uint16_t>(text.size()));
        out += text;
      } else {
        // Other types keep their value; any text they carry is not written.
        PutWord(out, entry.value);
      }
    }
  }
  return out;
}

// Set layout: base word, NUL-ended description, then records of a key id word and, per state,
// type, pad byte and value word, until an id equal to the end mark.
bool ApplyKeyDefaults(std::string_view set, std::vector<Key>& keys, std::string* description) {
  Cursor in(set);
  std::uint16_t base = 0;
  std::string_view text;
  if (!in.Word(base) || !in.CString(text)) return false;
  std::vector<Key> made = EmptyKeyTable();
  std::uint16_t id = 0;
  if (!in.Word(id)) return false;
  // The record is read before the id is compared, so a set whose first id is the end mark still
  // reads one record.
  do {
    Key record;
    for (int state = 0; state < kKeyStates; ++state) {
      std::uint8_t type = 0, pad = 0;
      std::uint16_t value = 0;
      if (!in.Byte(type) || !in.Byte(pad) || !in.Word(value)) return false;
      record.Entry(state) = VeskKeyEntry{type, value, {}};
    }
    // Ids are relative to the base: base 0x100 with id 0x141 fills code 0x41.
    const int code = id - base;
    // Any id outside the table rejects the whole set, and keys stay as they were.
    if (code < 0 || code >= kKeyCount) return false;
    // A later record for the same code replaces the earlier one.
    made[code] = record;
    if (!in.Word(id)) return false;  // a set always ends with its mark
  } while (id != kKeyDefaultsEnd);
  // Keys are replaced only once the end mark has been read.
  keys = std::move(made);
  if (description) *description = std::string(text);
  return true;
}

std::string AscTime(std::time_t when) {
  // The names are fixed English abbreviations, independent of the locale.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  // A time that cannot be converted gives an empty string.
  if (!::localtime_r(&when, &local)) return std::string();
  // %3d pads the day to three columns, so the 6th reads "Sep  6"; the modulo below keeps both
  // table indices in range.
  char text[64];
  ::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[local.tm_wday % 7],
             kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
             local.tm_year + 1900);
  return text;
}

bool ReadWholeFile(const std::string& path, std::string& image) {
  VeskFile file;
  if (!file.Open(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL)) return false;
  std::string read;
  char chunk[8192];
  for (;;) {
    // A negative count is a read error and zero is the end of the file.
    const long count = file.Read(chunk, sizeof chunk);
    if (count < 0) return false;
    if (count == 0) break;
    read.append(chunk, static_cast<std::size_t>(count));
  }
  // A failed close also fails the read; image is assigned only after the whole file has been read
  // and closed.
  if (!file.Close()) return false;
  image = std::move(read);
  return true;
}

}  // namespace quenor::detail
