// SPDX-License-Identifier: Apache-2.0
// The process-wide catalogue of dialog templates.
#include "platform/window/tdialogtemplate.h"

#include <algorithm>
#include <mutex>

namespace {

struct TemplateCatalogue {
  std::mutex lock;
  std::vector<const TDialogTemplateTable*> tables;
};

// Built on first use: libraries register from their static initialisers.
TemplateCatalogue& Catalogue() {
  // A function-local static is built on its first call, so libraries registering from their own
  // static initialisers find it ready whatever the initialisation order.
  static TemplateCatalogue catalogue;
  return catalogue;
}

}  // namespace

void RegisterDialogTemplates(const TDialogTemplateTable* table) {
  // A null table is ignored, and a table already registered is not added twice.
  if (!table) return;
  TemplateCatalogue& c = Catalogue();
  std::lock_guard guard(c.lock);
  if (std::find(c.tables.begin(), c.tables.end(), table) == c.tables.end()) c.tables.push_back(table);
}

void UnregisterDialogTemplates(const TDialogTemplateTable* table) {
  TemplateCatalogue& c = Catalogue();
  std::lock_guard guard(c.lock);
  c.tables.erase(std::remove(c.tables.begin(), c.tables.end(), table), c.tables.end());
}

const TDialogTemplate* FindDialogTemplate(unsigned id) {
  TemplateCatalogue& c = Catalogue();
  std::lock_guard guard(c.lock);
  // Tables are scanned in registration order, and the first template with the id wins.
  for (const TDialogTemplateTable* table : c.tables) {
    for (std::size_t i = 0; i < table->Count; ++i) {
      if (table->Templates[i]->Id == id) return table->Templates[i];
    }
  }
  return nullptr;
}

std::vector<const TDialogTemplate*> AllDialogTemplates() {
  TemplateCatalogue& c = Catalogue();
  std::lock_guard guard(c.lock);
  std::vector<const TDialogTemplate*> all;
  for (const TDialogTemplateTable* table : c.tables) {
    // Pointers are copied under the lock, so the caller's list does not change with later
    // registrations.
    all.insert(all.end(), table->Templates, table->Templates + table->Count);
  }
  return all;
}
