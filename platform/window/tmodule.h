// SPDX-License-Identifier: Apache-2.0
// A module: one library's (or the host's) resources, with its string table.
#pragma once

#include <string>

#include "platform/export.h"
#include "platform/winapi/winapi.h"
#include "platform/window/tstringtable.h"

// A module with a string table adds it to the process-wide catalogue for as long as
// the module lives, so that a lookup through any module finds the texts of every
// library loaded: each library's ids are its own, and callers start their lookups
// at whatever module they hold.
class VESK_PLATFORM_EXPORT TModule {
 public:
  // name may be null (library modules have none); strings may be null and must
  // outlive the module.
  TModule(const char* name, HINSTANCE instance, const TStringTable* strings = nullptr);
  virtual ~TModule();

  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;

  const std::string& GetName() const { return m_name; }
  HINSTANCE GetHandle() const { return m_instance; }

  // Copies the text of id into buffer (at most size bytes with the terminator,
  // always terminated when size > 0) and answers the length copied; 0 when no
  // table holds the id, leaving the buffer untouched.
  int LoadString(unsigned id, char* buffer, int size) const;

  // The whole text of id, or an empty string when no table holds it.
  std::string LoadString(unsigned id) const;

  // The text of id or null: this module's table first, then every registered table.
  const char* FindString(unsigned id) const;

  // The text of id in any registered table, or null.
  static const char* FindCatalogueString(unsigned id);

 private:
  std::string m_name;
  HINSTANCE m_instance;
  const TStringTable* m_strings;
};

// Looks id up in one sorted table; null when absent.
VESK_PLATFORM_EXPORT const char* FindInStringTable(const TStringTable& table, unsigned id);
