// SPDX-License-Identifier: Apache-2.0
// A compiled help file (.chm) read with chmlib: objects, the context-id map and the default topic.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/export.h"

struct chmFile;

// Read-only; one open handle per object, closed with it. The context map lives in two
// internal objects of the file: "/#IVB" (a byte count, then pairs of 32-bit little-
// endian context id and offset into "/#STRINGS") and "/#STRINGS" (NUL-terminated topic
// names). Every offset and count read from the file is checked against the object's
// size, so a damaged file gives "not found", never a read past its end.
class VESK_PLATFORM_EXPORT TChmFile final {
 public:
  // Opens the file; null (with error set to a reason) when it is missing or not a .chm.
  static std::unique_ptr<TChmFile> Open(const std::string& path, std::string& error);
  ~TChmFile();
  TChmFile(const TChmFile&) = delete;
  TChmFile& operator=(const TChmFile&) = delete;

  // The whole object at path ("/index.htm"); nullopt when absent.
  std::optional<std::string> ReadObject(const std::string& path) const;
  bool HasObject(const std::string& path) const;
  // The path of the topic mapped to the context id, nullopt when none is.
  std::optional<std::string> TopicForContext(std::uint32_t contextId) const;
  // The default topic the file names, nullopt when it names none.
  std::optional<std::string> DefaultTopic() const;

 private:
  explicit TChmFile(chmFile* handle);
  // The object path a topic name of the maps stands for, if the file holds it.
  std::optional<std::string> ResolveTopic(std::string name) const;

  chmFile* m_handle;
};

// The text between <title> and </title> of an HTML page, or "".
VESK_PLATFORM_EXPORT std::string HtmlTitle(const std::string& html);
