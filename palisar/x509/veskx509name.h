// SPDX-License-Identifier: Apache-2.0
// General names and name entries of certificate extensions, as display texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "palisar/crypto/openssl.h"
#include "palisar/export.h"
#include "palisar/x509/veskx509object.h"
#include "palisar/x509/veskx509oid.h"


// One general name. Its value is a text with a type prefix ("DNS=", "URL=", ...).
// Reads the OpenSSL name once when built; keeps no reference to it.
class PALISAR_EXPORT VeskX509Name : public VeskX509Object {
 public:
  // Null gives type 0, no identifier and the value "".
  explicit VeskX509Name(const GENERAL_NAME* name);
  ~VeskX509Name() override;
  VeskX509Name(const VeskX509Name&) = delete;
  VeskX509Name& operator=(const VeskX509Name&) = delete;

  const char* GetClassNameA() const override { return "VeskX509Name"; }

  // The identifier of the name type (owned by the name), or null for the types without one.
  VeskX509Oid* getIdentifier() const { return m_identifier.get(); }
  // OpenSSL's general-name type, 0 to 8.
  int getType() const { return m_type; }
  // Catalogue id of the type's display name; 0 for a type outside 0-8.
  int getTypeResource() const { return m_typeResource; }
  // The text with its prefix.
  std::string getValue() const { return m_value; }
  // The part after the first "=" (the whole value when there is none); valid
  // until the next call.
  const char* getValueNoId();
  // Every piece of the value after a "/", each followed by separator; "" when the
  // value has no "/".
  std::string getValueEntries(const char* separator) const;

 private:
  std::unique_ptr<VeskX509Oid> m_identifier;
  int m_type = 0;
  int m_typeResource = 0;
  std::string m_value;
  std::string m_valueNoId;
};

// A list of general names; one current element at a time.
class PALISAR_EXPORT VeskX509Names : public VeskX509Object {
 public:
  // names (may be null) is borrowed and must outlive the list.
  explicit VeskX509Names(const GENERAL_NAMES* names);
  ~VeskX509Names() override;
  VeskX509Names(const VeskX509Names&) = delete;
  VeskX509Names& operator=(const VeskX509Names&) = delete;

  const char* GetClassNameA() const override { return "VeskX509Names"; }

  bool IsPresent() const { return m_names != nullptr; }
  // Element count; -1 without a list.
  int getCount() const { return m_count; }
  // Element i, owned by the list and valid until the next call; null outside 0..count-1.
  VeskX509Name* getName(int i);

 protected:
  const GENERAL_NAMES* m_names;
  int m_count;
  std::unique_ptr<VeskX509Name> m_current;
};

// Subject (85) or issuer (86) alternative names.
class PALISAR_EXPORT VeskX509AlternativeNames final : public VeskX509Names {
 public:
  VeskX509AlternativeNames(const GENERAL_NAMES* names, VeskX509Oid::X509OID id, bool critical);
  ~VeskX509AlternativeNames() override;

  const char* GetClassNameA() const override { return "VeskX509AlternativeNames"; }

  VeskX509Name* getAltName(int i) { return getName(i); }
  VeskX509Oid* getOid() { return &m_oid; }

  bool critical;

 private:
  VeskX509Oid m_oid;
};

// One attribute of a distinguished name.
class PALISAR_EXPORT VeskX509NameEntry final : public VeskX509Object {
 public:
  // entry (may be null) is borrowed and must outlive this object.
  explicit VeskX509NameEntry(const X509_NAME_ENTRY* entry);
  ~VeskX509NameEntry() override;

  const char* GetClassNameA() const override { return "VeskX509NameEntry"; }

  std::string getEntryShortName() const;
  std::string getEntryLongName() const;
  // Copy of the value bytes followed by a 0 byte, owned by this object; null when empty.
  const unsigned char* getEntryValue();
  // The entry's set number and value size; -1 for a null entry.
  int getSet() const;
  int getSize() const;

 private:
  const X509_NAME_ENTRY* m_entry;
  std::vector<unsigned char> m_value;
};

// The entries of a relative distinguished name.
class PALISAR_EXPORT VeskX509NameEntries final : public VeskX509Object {
 public:
  explicit VeskX509NameEntries(const STACK_OF(X509_NAME_ENTRY)* entries);
  ~VeskX509NameEntries() override;

  const char* GetClassNameA() const override { return "VeskX509NameEntries"; }

  int getCount() const { return m_count; }
  VeskX509NameEntry* getX509NameEntry(int i);

 private:
  const STACK_OF(X509_NAME_ENTRY)* m_entries;
  int m_count;
  std::unique_ptr<VeskX509NameEntry> m_current;
};
