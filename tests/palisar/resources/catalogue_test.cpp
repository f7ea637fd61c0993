// SPDX-License-Identifier: Apache-2.0
// Checks both message catalogues: order, id ranges, sample texts byte for byte, and the ids that have no text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "palisar/resources/strings_p.h"
#include "quenor/resources/strings_p.h"

namespace {

// Each table exposes an Entries array and its Count, and each entry holds an Id and a Text
// pointer.
const TStringTable& kPalisar = palisar::detail::kStringTable;
const TStringTable& kQuenor = quenor::detail::kStringTable;

// Binary search, as the lookup by id relies on the tables being sorted.
const char* Find(const TStringTable& table, unsigned short id) {
  const TStringEntry* first = table.Entries;
  const TStringEntry* last = table.Entries + table.Count;
  // lower_bound gives the first entry whose Id is not below id; looking up 22001, which must stay
  // missing, lands on the next higher entry, and the Id check then yields nullptr.
  const TStringEntry* it = std::lower_bound(
      first, last, id, [](const TStringEntry& entry, unsigned short value) { return entry.Id < value; });
  // it == last covers an id above every entry as well as an empty table.
  return (it != last && it->Id == id) ? it->Text : nullptr;
}

// Looks in both tables, as a lookup by id does.
const char* FindAnywhere(unsigned short id) {
  const char* text = Find(kPalisar, id);
  // Palisar is searched first, so a Palisar id would shadow a Quenor text with the same id; the
  // disjointness test keeps that from happening.
  return text != nullptr ? text : Find(kQuenor, id);
}

// An inclusive range of ids, First to Last.
struct IdRange {
  unsigned short First;
  unsigned short Last;
};

// A library's display name, its table and the id ranges that all of its entries must fall within.
struct Library {
  const char* Name;
  const TStringTable* Table;
  std::vector<IdRange> Ranges;
};

// The function-local static is built on the first call and shared by every test after that.
const std::vector<Library>& Libraries() {
  static const std::vector<Library> libraries = {
      // 22900-22999 and 23200-23299: texts of the tools and of later additions.
      {"Palisar", &kPalisar, {{22000, 22867}, {22900, 22999}}},
      {"Quenor", &kQuenor, {{20000, 21996}, {23000, 23142}, {23200, 23299}, {30050, 30053}}},
  };
  return libraries;
}

TEST(MessageCatalogue, TablesAreStrictlyAscendingAndDisjoint) {
  for (const Library& library : Libraries()) {
    SCOPED_TRACE(library.Name);
    const TStringTable& table = *library.Table;
    // An empty table would pass the loops below without any check, so it is rejected first.
    ASSERT_GT(table.Count, 0u);
    for (std::size_t i = 1; i < table.Count; ++i) {
      // EXPECT_LT rather than LE makes ids unique as well as sorted, which the binary search in
      // Find needs.
      EXPECT_LT(table.Entries[i - 1].Id, table.Entries[i].Id) << "at index " << i;
    }
    for (std::size_t i = 0; i < table.Count; ++i) {
      // Find cannot tell a null Text from a missing id, so every entry must have text.
      EXPECT_NE(table.Entries[i].Text, nullptr) << "id " << table.Entries[i].Id;
    }
  }
  for (std::size_t i = 0; i < kPalisar.Count; ++i) {
    // Any id present in both tables is reported here, because FindAnywhere would only ever return
    // the Palisar text for it.
    EXPECT_EQ(Find(kQuenor, kPalisar.Entries[i].Id), nullptr) << "id " << kPalisar.Entries[i].Id << " in both";
  }
}

TEST(MessageCatalogue, EveryIdLiesInItsLibrarysRanges) {
  for (const Library& library : Libraries()) {
    SCOPED_TRACE(library.Name);
    for (std::size_t i = 0; i < library.Table->Count; ++i) {
      const unsigned short id = library.Table->Entries[i].Id;
      // Both bounds are inclusive: 22867 and 22900 lie inside Palisar's ranges, while 22868 to
      // 22899 do not.
      const bool inside = std::any_of(library.Ranges.begin(), library.Ranges.end(),
                                      [id](const IdRange& r) { return r.First <= id && id <= r.Last; });
      EXPECT_TRUE(inside) << "id " << id;
    }
  }
}

TEST(MessageCatalogue, SampleTextsReadBackExactly) {
  struct Sample {
    const TStringTable* Table;
    unsigned short Id;
    const char* Text;
  };
  // Hex escapes are single bytes and are compared unchanged, so the table must hold exactly these
  // bytes.
  const Sample samples[] = {
      // Quenor: keyboard key names, including Windows-1252 bytes and a literal backslash
      {&kQuenor, 20000, "Keyboard keys description"},
      {&kQuenor, 20008, "BackSpace"},
      {&kQuenor, 20057, "9"},
      {&kQuenor, 20090, "Z"},
      {&kQuenor, 20103, "7"},
      {&kQuenor, 20108, ", (Separator)"},
      {&kQuenor, 20123, "F12"},
      {&kQuenor, 20186, "\xC7"},
      {&kQuenor, 20219, "\xB4 (Acute Symbol)"},
      {&kQuenor, 20226, "\\ (BackSlash)"},
      {&kQuenor, 20255, "Nothing defined"},
      // Quenor: keyboard commands
      {&kQuenor, 20300, "Brisca Keyboard Commands"},
      {&kQuenor, 20304, "Cent Sign (\xA2)"},
      {&kQuenor, 20337, "PA3"},
      {&kQuenor, 20350, "PF13"},
      {&kQuenor, 20375, "Times Sign (*)"},
      // Quenor: help, keyboard errors, trace, keyboard types, mapper states
      {&kQuenor, 20403, "Help file (Lexidor.chm) not found"},
      {&kQuenor, 21001, "Keyboard file not found. \nShould it be created ?"},
      {&kQuenor, 21007, "This key cannot be modified !"},
      {&kQuenor, 21501, "\r\nData Received From Host %s - %i  bytes:"},
      {&kQuenor, 21505, "[Trace] File Name"},
      {&kQuenor, 21703, "U.S. English Keyboard (101 Keys)-PC Config"},
      {&kQuenor, 21996, "Disabled Key"},
      // Quenor: DDE, download, key pad
      {&kQuenor, 23000, "ZANTDde - Error"},
      {&kQuenor, 23051, "DDE Manager: Service was not registered"},
      {&kQuenor, 23105, "Finding server..."},
      {&kQuenor, 23129, "???"},
      {&kQuenor, 23140, " Received %lu of %lu bytes"},
      {&kQuenor, 23142, "Cancelled."},
      {&kQuenor, 30050, "Key Pad"},
      {&kQuenor, 30053, "Key Pad will be deactivated, Ok?"},
      // Palisar: verification results and statuses
      {&kPalisar, 22000, "This certificate is valid"},
      {&kPalisar, 22003, " The Certificate Revogation List (CRL) could not be found"},
      {&kPalisar, 22040, " 'Proxy' Certificates not allowed"},
      {&kPalisar, 22043, "Explicit policy extension not found"},
      {&kPalisar, 22050, "Application certificate verification error"},
      {&kPalisar, 22081, "Certificate not verified"},
      // Palisar: store folders keep their backslashes ("\t" here is not a tab)
      {&kPalisar, 22093, "\\security\\certificates\\trustedCAs"},
      {&kPalisar, 22099, "\\security\\certificates\\crls"},
      // Palisar: certificate fields, extensions, names
      {&kPalisar, 22107, "Valid to"},
      {&kPalisar, 22137, "Certificate unknow extension"},
      {&kPalisar, 22146, "RID"},
      // Palisar: SSL, viewer, line
      {&kPalisar, 22201, "SSL no error"},
      {&kPalisar, 22216, "Fatal Error: Security libraries not inited"},
      {&kPalisar, 22309, "  To"},
      {&kPalisar, 22399, "Certificado details number\r\nexceeds limit.\r\nInternal error."},
      {&kPalisar, 22405, "%s\nVersion: %d\nUpdate: %d\nMaximum connections: %d\n\nSystem:  \n%s"},
      {&kPalisar, 22407, "Computer address: "},
      // Palisar: selection, administration, import, export, alert
      {&kPalisar, 22482, "Select Certificate"},
      {&kPalisar, 22504, "Secure Mail           (1.3.6.1.5.5.7.3.4)"},
      {&kPalisar, 22557, "Certificate Admin: Internal error.\r\nRegister on Call Center the above code."},
      {&kPalisar, 22566, "Trusted CAs"},
      {&kPalisar, 22659, "Certificate is already stored.\r\nRemove it before importing again"},
      {&kPalisar, 22753, "Private Key importing internal error.\r\nPlease, inform to the Call Center the above code."},
      {&kPalisar, 22824, "PKCS#12 Personal Information (*.pfx)|*.pfx|All Files|*.*|"},
      {&kPalisar, 22865,
       "The certificate has an invalid subject or it does not correspond to the host name that is being "
       "connected."},
  };
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.Id);
    const char* text = Find(*sample.Table, sample.Id);
    // ASSERT leaves the whole test at the first missing id, so the comparison below never reads a
    // null pointer.
    ASSERT_NE(text, nullptr);
    // Wrapping both in std::string compares contents, not pointers, and the failure message prints
    // both texts.
    EXPECT_EQ(std::string(text), std::string(sample.Text));
  }
}

TEST(MessageCatalogue, IdsWithoutTextStayMissing) {
  // These ids lie inside the ranges but must have no text in either table.
  const unsigned short missing[] = {
      22001,                                      // verification code 1
      22044, 22045, 22046, 22047, 22048, 22049,   // verification codes 44 to 49
      22367, 22368,                               // viewer: no signature algorithm, no hash algorithm
      23130,                                      // download stage 26 and later
  };
  for (unsigned short id : missing) {
    EXPECT_EQ(FindAnywhere(id), nullptr) << "id " << id;
  }
}

}  // namespace
