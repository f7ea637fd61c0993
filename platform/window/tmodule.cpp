// SPDX-License-Identifier: Apache-2.0
// Modules and the process-wide catalogue of string tables.
#include "platform/window/tmodule.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Every module that has a string table, in registration order; the lock guards the vector because
// modules can be made, destroyed and searched from different threads.
struct Catalogue {
  std::mutex lock;
  std::vector<const TStringTable*> tables;
};

// Built on first use so that modules made during any library's static
// initialisation find it ready, whatever the load order.
Catalogue& TheCatalogue() {
  static Catalogue catalogue;
  return catalogue;
}

}  // namespace

const char* FindInStringTable(const TStringTable& table, unsigned id) {
  const TStringEntry* begin = table.Entries;
  const TStringEntry* end = table.Entries + table.Count;
  // A binary search, so the table must be sorted by ascending Id. With ids 5, 9 and 12, id 9 lands
  // on 9 and answers its text, id 10 lands on 12 and answers null, and id 13 lands on end.
  const TStringEntry* it = std::lower_bound(
      begin, end, id, [](const TStringEntry& e, unsigned key) { return e.Id < key; });
  return (it != end && it->Id == id) ? it->Text : nullptr;
}

TModule::TModule(const char* name, HINSTANCE instance, const TStringTable* strings)
    : m_name(name ? name : ""), m_instance(instance), m_strings(strings) {
  if (m_strings) {
    Catalogue& c = TheCatalogue();
    std::lock_guard guard(c.lock);
    c.tables.push_back(m_strings);
  }
}

TModule::~TModule() {
  if (m_strings) {
    Catalogue& c = TheCatalogue();
    std::lock_guard guard(c.lock);
    // Removes one occurrence only, so two modules sharing one table each take out just their own
    // registration.
    auto it = std::find(c.tables.begin(), c.tables.end(), m_strings);
    if (it != c.tables.end()) c.tables.erase(it);
  }
}

const char* TModule::FindCatalogueString(unsigned id) {
  Catalogue& c = TheCatalogue();
  std::lock_guard guard(c.lock);
  // Tables are searched in registration order, so when two libraries use the same id the earliest
  // registered table wins.
  for (const TStringTable* table : c.tables) {
    if (const char* text = FindInStringTable(*table, id)) return text;
  }
  return nullptr;
}

const char* TModule::FindString(unsigned id) const {
  if (m_strings) {
    if (const char* text = FindInStringTable(*m_strings, id)) return text;
  }
  return FindCatalogueString(id);
}

int TModule::LoadString(unsigned id, char* buffer, int size) const {
  const char* text = FindString(id);
  if (!text || !buffer || size <= 0) return 0;
  // With size 4 and text "Hello", n is 3: the buffer gets "Hel" and a terminator, and 3 is
  // answered.
  const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

std::string TModule::LoadString(unsigned id) const {
  const char* text = FindString(id);
  return text ? std::string(text) : std::string();
}
