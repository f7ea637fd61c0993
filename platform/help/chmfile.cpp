// SPDX-License-Identifier: Apache-2.0
// Reading compiled help files through chmlib.
#include "platform/help/chmfile.h"

#include <chm_lib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Assembles four bytes low byte first, so 01 02 00 00 gives 513. The caller must have checked that
// at + 3 lies inside data.
std::uint32_t ReadLe32(const std::string& data, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3])) << 24);
}

// Two bytes, low byte first; the caller must have checked that at + 1 lies inside data.
std::uint16_t ReadLe16(const std::string& data, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                    (static_cast<unsigned char>(data[at + 1]) << 8));
}

// A NUL-terminated string at offset, or nullopt when the offset is outside.
std::optional<std::string> StringAt(const std::string& strings, std::size_t offset) {
  if (offset >= strings.size()) return std::nullopt;
  // A name without a terminating NUL runs to the end of the object.
  const std::size_t end = strings.find('\0', offset);
  return strings.substr(offset, end == std::string::npos ? std::string::npos : end - offset);
}

}  // namespace

std::unique_ptr<TChmFile> TChmFile::Open(const std::string& path, std::string& error) {
  struct ::stat st {};
  // stat comes first so that a missing path or a directory is reported apart from a file chmlib
  // cannot open.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "help file not found: " + path;
    return nullptr;
  }
  chmFile* handle = ::chm_open(path.c_str());
  if (!handle) {
    error = "not a compiled help file: " + path;
    return nullptr;
  }
  // The constructor is private; the new object owns the handle, and its destructor closes it.
  return std::unique_ptr<TChmFile>(new TChmFile(handle));
}

TChmFile::TChmFile(chmFile* handle) : m_handle(handle) {}

TChmFile::~TChmFile() { ::chm_close(m_handle); }

bool TChmFile::HasObject(const std::string& path) const {
  chmUnitInfo info{};
  return ::chm_resolve_object(m_handle, path.c_str(), &info) == CHM_RESOLVE_SUCCESS;
}

std::optional<std::string> TChmFile::ReadObject(const std::string& path) const {
  chmUnitInfo info{};
  if (::chm_resolve_object(m_handle, path.c_str(), &info) != CHM_RESOLVE_SUCCESS) return std::nullopt;
  // Help objects are small; anything past 64 MiB is a damaged length.
  if (info.length > (64u << 20)) return std::nullopt;
  // A zero-length object is returned as an empty string without calling retrieve.
  std::string data(static_cast<std::size_t>(info.length), '\0');
  if (info.length == 0) return data;
  const LONGINT64 got = ::chm_retrieve_object(m_handle, &info,
                                              reinterpret_cast<unsigned char*>(data.data()), 0,
                                              static_cast<LONGINT64>(info.length));
  // A negative count is a failed read; a shorter count shrinks data to what arrived.
  if (got < 0) return std::nullopt;
  data.resize(static_cast<std::size_t>(got));
  return data;
}

std::optional<std::string> TChmFile::ResolveTopic(std::string name) const {
  // Map names may use backslashes. After the swap, a missing leading slash is added, so
  // "html\intro.htm" becomes "/html/intro.htm".
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty()) return std::nullopt;
  const std::string path = name.front() == '/' ? name : "/" + name;
  if (HasObject(path)) return path;
  // Some compilers store the topic with the folder it was compiled from in front;
  // drop leading folders until the file's own path is found.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    // If "/html/intro.htm" is absent, the loop tries "/intro.htm"; each pass drops one more
    // leading folder, and the shortest match is never preferred over a longer one.
    const std::string tail = path.substr(slash);
    if (HasObject(tail)) return tail;
  }
  return std::nullopt;
}

std::optional<std::string> TChmFile::TopicForContext(std::uint32_t contextId) const {
  const auto ivb = ReadObject("/#IVB");
  const auto strings = ReadObject("/#STRINGS");
  // With fewer than four bytes there is no count to read.
  if (!ivb || !strings || ivb->size() < 4) return std::nullopt;
  const std::size_t declared = ReadLe32(*ivb, 0);
  // The declared byte count is clamped to the object's size, so a count of 1000 in a 20-byte
  // object scans only those 20 bytes. A count of 16 gives pairs at offsets 4 and 12.
  const std::size_t end = std::min(ivb->size(), 4 + declared);
  // at + 8 <= end admits only whole pairs; a trailing partial pair is ignored.
  for (std::size_t at = 4; at + 8 <= end; at += 8) {
    if (ReadLe32(*ivb, at) != contextId) continue;
    const auto name = StringAt(*strings, ReadLe32(*ivb, at + 4));
    // The first pair with the id decides: if its offset or its topic fails, later pairs with the
    // same id are not tried.
    return name ? ResolveTopic(*name) : std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> TChmFile::DefaultTopic() const {
  const auto system = ReadObject("/#SYSTEM");
  if (!system || system->size() < 4) return std::nullopt;
  // A version, then records of code, length and data; code 2 names the default topic.
  for (std::size_t at = 4; at + 4 <= system->size();) {
    const std::uint16_t code = ReadLe16(*system, at);
    const std::uint16_t length = ReadLe16(*system, at + 2);
    // A record whose length runs past the object ends the scan.
    if (at + 4 + length > system->size()) break;
    if (code == 2) {
      std::string name = system->substr(at + 4, length);
      // The stored name may carry its NUL and padding, so it is cut at the first NUL.
      name.resize(std::strlen(name.c_str()));
      return ResolveTopic(name);
    }
    at += 4 + length;
  }
  return std::nullopt;
}

std::string HtmlTitle(const std::string& html) {
  // The lower-case copy keeps every byte in its position, so offsets found in it index the
  // original html, whose case the title keeps.
  std::string lower(html.size(), '\0');
  std::transform(html.begin(), html.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::size_t open = lower.find("<title>");
  if (open == std::string::npos) return {};
  const std::size_t close = lower.find("</title>", open);
  if (close == std::string::npos) return {};
  // 7 is the length of "<title>". The title is the untrimmed text between its end and the closing
  // tag.
  return html.substr(open + 7, close - open - 7);
}
