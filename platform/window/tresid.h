// SPDX-License-Identifier: Apache-2.0
// A resource id: a number or a name, as the platform's resources are addressed.
#pragma once

#include <string>

class TResId {
 public:
  TResId(unsigned id = 0) : m_id(id) {}  // NOLINT: numbers convert as the platform's do
  TResId(int id) : m_id(static_cast<unsigned>(id)) {}  // NOLINT
  TResId(const char* name) : m_name(name ? name : "") {}  // NOLINT

  bool IsString() const { return !m_name.empty(); }
  unsigned GetInt() const { return m_id; }
  const std::string& GetName() const { return m_name; }
  operator unsigned() const { return m_id; }  // NOLINT

 private:
  unsigned m_id = 0;
  std::string m_name;
};
