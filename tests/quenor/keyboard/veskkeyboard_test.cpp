// SPDX-License-Identifier: Apache-2.0
// The keyboard map: built-in defaults, decoding, and the key file on disk.
#include "quenor/keyboard/veskkeyboard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "quenor/keyboard/keyfile_p.h"
#include "quenor/resources/keyboards_p.h"
#include "tests/quenor/keyboard/keyboardfixture.h"

namespace {

// Short names for the four keyboard types used in the expectation tables.
constexpr int kBRPC = VeskKeyboard::kBrazilianPC, kBRIR = VeskKeyboard::kBrazilianIrma, kUSPC = VeskKeyboard::kUSPC,
              kUSIR = VeskKeyboard::kUSIrma;

// Each test runs in its own scratch current directory, where the keyboard reads and writes its key
// file.
class KeyboardTest : public ::testing::Test {
 protected:
  // A keyboard whose missing key file the user agrees to create.
  std::unique_ptr<VeskKeyboard> Fresh(int type) {
    // Queues the answer for the question about creating the missing key file.
    app.Presenter().AnswerBox(IDOK);
    return std::make_unique<VeskKeyboard>(nullptr, type, false);
  }

  vesktest::HeadlessApp app;
  vesktest::KeyboardDir dir;
};

// One expected map entry: keyboard type, key code, modifier state, and the entry's type and value.
struct DefaultRow {
  int type;
  int code;
  int state;
  unsigned char entryType;
  unsigned short value;
};

// Rows by group: shared keys, PC function keys, IRMA function and number-row keys, and
// the assignments only one keyboard of a pair has.
const DefaultRow kDefaultRows[] = {
    {kBRPC, 17, kStateAltGr, 128, 0},          {kUSIR, 254, kStateNormal, 128, 0},
    {kBRIR, 27, kStateNormal, 4, 20366},       {kBRIR, 27, kStateShift, 0, 20255},
    {kUSPC, 27, kStateControl, 1, 0},          {kUSPC, 9, kStateShift, 4, 20363},
    {kUSPC, 13, kStateControl, 4, 20330},      {kBRPC, 8, kStateShift, 4, 20303},
    {kUSIR, 19, kStateShift, 1, 0},            {kBRPC, 145, kStateNormal, 0, 20255},
    {kBRPC, 33, kStateNormal, 4, 20344},       {kBRPC, 45, kStateControl, 4, 20306},
    {kUSIR, 46, kStateControl, 4, 20317},      {kBRPC, 37, kStateControl, 4, 20364},
    {kBRPC, 39, kStateAlt, 4, 20325},          {kBRPC, 103, kStateNormal, 1, 0},
    {kBRPC, 103, kStateShift, 0, 20255},       {kUSPC, 108, kStateNormal, 1, 0},
    {kBRPC, 65, kStateShift, 1, 0},            {kBRPC, 65, kStateControl, 0, 20255},
    {kBRIR, 67, kStateAlt, 4, 20305},          {kUSPC, 86, kStateAlt, 4, 20374},
    {kUSIR, 82, kStateAlt, 4, 20366},          {kBRPC, 226, kStateShift, 1, 0},
    {kBRPC, 107, kStateNormal, 1, 0},
    // PC layouts
    {kBRPC, 112, kStateNormal, 4, 20338},      {kUSPC, 123, kStateShift, 4, 20361},
    {kUSPC, 112, kStateControl, 1, 0},         {kUSPC, 112, kStateAltGr, 1, 0},
    {kBRPC, 114, kStateAlt, 4, 20337},         {kBRPC, 115, kStateAlt, 0, 20255},
    {kBRPC, 113, kStateControl, 0, 20255},     {kUSPC, 68, kStateControl, 4, 20319},
    {kBRPC, 71, kStateControl, 4, 20319},      {kUSPC, 71, kStateControl, 0, 20255},
    // IRMA layouts
    {kBRIR, 112, kStateNormal, 4, 20301},      {kBRIR, 112, kStateControl, 1, 0},
    {kUSIR, 112, kStateAlt, 4, 20335},         {kUSIR, 113, kStateNormal, 4, 20305},
    {kBRIR, 114, kStateNormal, 0, 20255},      {kBRIR, 114, kStateAlt, 4, 20337},
    {kUSIR, 115, kStateNormal, 4, 20322},      {kUSIR, 116, kStateNormal, 4, 20313},
    {kUSIR, 118, kStateNormal, 4, 20365},      {kBRIR, 120, kStateNormal, 4, 20330},
    {kBRIR, 121, kStateNormal, 4, 20366},      {kBRIR, 121, kStateShift, 0, 20255},
    {kUSIR, 119, kStateNormal, 0, 20255},      {kUSIR, 123, kStateNormal, 0, 20255},
    {kBRIR, 49, kStateAlt, 4, 20338},          {kUSIR, 48, kStateAlt, 4, 20347},
    {kUSIR, 189, kStateAlt, 4, 20348},         {kBRIR, 187, kStateAlt, 4, 20349},
    {kUSIR, 189, kStateControl, 4, 20360},     {kBRIR, 187, kStateControl, 4, 20361},
    {kBRIR, 49, kStateControl, 4, 20350},      {kBRIR, 48, kStateControl, 4, 20359},
    {kUSIR, 49, kStateControl, 0, 20255},      {kBRIR, 72, kStateControl, 4, 20328},
    {kUSIR, 76, kStateControl, 4, 20337},      {kUSIR, 71, kStateControl, 4, 20319},
    {kUSIR, 68, kStateControl, 4, 20319},      {kBRIR, 68, kStateControl, 0, 20255},
    // Keys no set lists
    {kBRPC, 0, kStateNormal, 0, 20255},        {kUSIR, 255, kStateAltGr, 0, 20255},
    {kUSPC, 194, kStateShift, 0, 20255},
};

// Builds one keyboard of each type, each creating its key file from defaults, then checks every
// row against the matching map.
TEST_F(KeyboardTest, DefaultsGiveEachKeyboardTypeItsMap) {
  std::map<int, std::unique_ptr<VeskKeyboard>> boards;
  for (int type : {kBRPC, kBRIR, kUSPC, kUSIR}) boards[type] = Fresh(type);
  for (const DefaultRow& row : kDefaultRows) {
    // GetKeys is indexed by key code, and Entry picks the modifier state.
    const VeskKeyEntry& entry = boards[row.type]->GetKeys()[row.code].Entry(row.state);
    EXPECT_EQ(entry.type, row.entryType) << "type " << row.type << " key " << row.code << " state " << row.state;
    EXPECT_EQ(entry.value, row.value) << "type " << row.type << " key " << row.code << " state " << row.state;
    EXPECT_FALSE(entry.text) << "key " << row.code;
  }
  EXPECT_EQ(boards[kBRPC]->GetDescription(), "Brazilian Keyboard (PC Layout)");
  EXPECT_EQ(boards[kBRIR]->GetDescription(), "Brazilian Keyboard (IRMA Layout)");
  EXPECT_EQ(boards[kUSPC]->GetDescription(), "US English Keyboard (PC Layout)");
  EXPECT_EQ(boards[kUSIR]->GetDescription(), "US English Keyboard (IRMA Layout)");
}

TEST_F(KeyboardTest, EveryDefaultSetListsTheSame104Keys) {
  // Checks the four default sets 21801 to 21804; 21805 follows them and must be empty.
  for (int id = 21801; id <= 21804; ++id) {
    const std::string_view set = quenor::detail::KeyboardDefaults(id);
    // The description begins at offset 2 and ends at the first nul after that; for example, a nul
    // at offset 33 gives a length of 31.
    const std::size_t description = set.find('\0', 2) - 2;
    // The expected size is 2 leading bytes, the description, its nul, 104 keys of 22 bytes (2288)
    // and 2 closing bytes.
    EXPECT_EQ(set.size(), 2 + description + 1 + 104 * 22 + 2) << id;
    EXPECT_EQ(set.substr(set.size() - 2), std::string_view("\x07\x52", 2)) << id;  // 20999
  }
  EXPECT_TRUE(quenor::detail::KeyboardDefaults(21805).empty());
}

TEST_F(KeyboardTest, CreatedFileHoldsAll256KeysInItsLayout) {
  auto board = Fresh(kUSPC);
  ASSERT_TRUE(board->IsKeyboardAvail());
  const std::string bytes = dir.Read("keybUSPC.kbd");
  const std::string description = "US English Keyboard (PC Layout)";
  // The layout is a 4-byte description length, the description, a 4-byte stamp length, the 24-byte
  // stamp, then 256 keys of 15 bytes: 8 + 31 + 24 + 3840 = 3903 bytes here.
  ASSERT_EQ(bytes.size(), 8 + description.size() + 24 + 256 * 15);
  // The length field is little-endian: this description's 31 characters give 1f 00 00 00.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x1f\0\0\0", 4));
  EXPECT_EQ(bytes.substr(4, description.size()), description);
  EXPECT_EQ(bytes.substr(4 + description.size(), 4), std::string("\x18\0\0\0", 4));
  // asctime's shape: "Www Mmm dd hh:mm:ss yyyy".
  const std::string stamp = bytes.substr(8 + description.size(), 24);
  // Positions 3, 13 and 19 are fixed in that shape whatever the date, so the test does not depend
  // on the clock.
  EXPECT_EQ(stamp[3], ' ');
  EXPECT_EQ(stamp[13], ':');
  EXPECT_EQ(stamp[19], ' ');
  // Key 0 is listed by no set; Escape (27) begins with Reset.
  const std::size_t keys = 8 + description.size() + 24;
  EXPECT_EQ(bytes.substr(keys, 3), std::string("\x00\x1f\x4f", 3));
  EXPECT_EQ(bytes.substr(keys + 27 * 15, 3), std::string("\x04\x8e\x4f", 3));
  // The question asked before the file was made.
  ASSERT_EQ(app.Presenter().Boxes().size(), 1u);
  EXPECT_EQ(app.Presenter().Boxes()[0].Caption, "Keyboard Setup error");
  EXPECT_EQ(app.Presenter().Boxes()[0].Text, "Keyboard file not found. \nShould it be created ?");
  EXPECT_EQ(app.Presenter().Boxes()[0].Type, 0x31u);
}

TEST_F(KeyboardTest, DecodesEachEntryType) {
  const struct {
    int type;
    unsigned short value;
    int answer;
  } rows[] = {{0, 20255, 0},  {1, 5, 0},     {128, 7, 0},     {2, 0x41, 20065}, {2, 0x1FF, 20255},
              {4, 20342, 20342}, {8, 5, 8}, {16, 9, 16},     {3, 1, 702},      {255, 0, 702}, {-1, 0, 702}};
  for (const auto& row : rows) EXPECT_EQ(VeskKeyboard::DecodeKey(row.type, row.value), row.answer) << row.type;
}

// The rows show the order shift, control, alt, altGr, where the first one set decides. 112 with
// shift and control gives shift's entry; 67 with control and alt gives control's, with alt and
// altGr alt's. Codes 256 and 0xFFFFFFFF lie past the table and give 0.
TEST_F(KeyboardTest, FirstSetModifierPicksTheState) {
  auto board = Fresh(kBRPC);
  const struct {
    unsigned key;
    bool shift, control, alt, altGr;
    int answer;
  } rows[] = {
      {112, false, false, false, false, 20338}, {112, true, false, false, false, 20350},
      {112, true, true, false, false, 20350},   {112, false, true, true, true, 0},
      {113, false, false, true, true, 20336},   {114, false, false, false, true, 0},
      {65, false, false, false, false, 0},      {67, false, true, true, false, 20306},
      {67, false, false, true, true, 20305},    {254, false, false, false, false, 0},
      {255, false, false, false, false, 0},     {256, false, false, false, false, 0},
      {0xFFFFFFFFu, true, false, false, false, 0},
  };
  for (const auto& row : rows)
    EXPECT_EQ(board->GetCommand(row.key, row.shift, row.control, row.alt, row.altGr), row.answer) << row.key;
  EXPECT_EQ(board->GetKeyText(255, false, false, false, false), nullptr);
}

TEST_F(KeyboardTest, UnknownTypeIsNotAvailableAndAnswersNothing) {
  // With type 2 the keyboard is not available, asks nothing and writes no file; GetKeyboardId
  // still reports 2.
  VeskKeyboard board(nullptr, 2, false);
  EXPECT_FALSE(board.IsKeyboardAvail());
  EXPECT_EQ(board.GetKeyboardId(), 2);
  EXPECT_EQ(board.GetCommand(112, false, false, false, false), 0);
  EXPECT_EQ(board.RemapKeyboard(), 0);
  EXPECT_TRUE(app.Presenter().Boxes().empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.Dir().Path()));
}

TEST_F(KeyboardTest, DecliningCreationLeavesNoFileAndNoKeyboard) {
  app.Presenter().AnswerBox(IDCANCEL);
  VeskKeyboard board(nullptr, kBRPC, false);
  EXPECT_FALSE(board.IsKeyboardAvail());
  EXPECT_EQ(board.GetFileName(), nullptr);
  EXPECT_EQ(board.GetCommand(112, false, false, false, false), 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Dir().Path()));
}

TEST_F(KeyboardTest, EmptyFileCountsAsMissing) {
  // An empty file triggers the creation question; after OK the defaults are written and loaded, so
  // 112 gives its default.
  dir.Dir().Write("keybBRIR.kbd", "");
  auto board = Fresh(kBRIR);
  EXPECT_TRUE(board->IsKeyboardAvail());
  EXPECT_TRUE(board->KeyboardFileExist());
  EXPECT_EQ(board->GetCommand(112, false, false, false, false), 20301);
}

// A saved map with a text and a script entry, reloaded: same table, and the same bytes
// once saved again (the time stamp aside).
TEST_F(KeyboardTest, SavedFileReadsBackEntryForEntry) {
  auto first = Fresh(kBRPC);
  // Entries of types 8 and 16 carry texts; one text has a non-ASCII byte, which must survive the
  // round trip unchanged.
  first->GetKeys()[71].Entry(kStateControl) = VeskKeyEntry{8, 5, std::string("hello")};
  first->GetKeys()[72].Entry(kStateAlt) = VeskKeyEntry{16, 9, std::string("run\xE7\x61.scp")};
  // An empty text is stored and compared as a text, not as no text.
  first->GetKeys()[73].Entry(kStateAltGr) = VeskKeyEntry{8, 0, std::string()};
  first->GetKeys()[74].Entry(kStateShift) = VeskKeyEntry{2, 0x41, {}};
  first->SaveKeyboard();
  const std::string saved = dir.Read("keybBRPC.kbd");

  VeskKeyboard second(nullptr, kBRPC, false);
  ASSERT_TRUE(second.IsKeyboardAvail());
  // Key equality includes the texts, so this checks every state of all 256 keys, texts included.
  for (int code = 0; code < 256; ++code) EXPECT_TRUE(second.GetKeys()[code] == first->GetKeys()[code]) << code;
  EXPECT_EQ(second.GetDescription(), first->GetDescription());
  EXPECT_EQ(second.GetCommand(71, false, true, false, false), 8);
  EXPECT_STREQ(second.GetKeyText(71, false, true, false, false), "hello");
  EXPECT_EQ(second.GetKeys()[71].Entry(kStateControl).value, 5);
  EXPECT_EQ(second.GetCommand(72, false, false, true, false), 16);
  EXPECT_STREQ(second.GetKeyText(72, false, false, true, false), "run\xE7\x61.scp");
  // A type-2 entry with 0x41 reads back as 20065, matching DecodeKey, and has no text.
  EXPECT_EQ(second.GetCommand(74, true, false, false, false), 20065);
  EXPECT_EQ(second.GetKeyText(74, true, false, false, false), nullptr);

  second.SaveKeyboard();
  std::string again = dir.Read("keybBRPC.kbd");
  ASSERT_EQ(again.size(), saved.size());
  const std::size_t stamp = 8 + first->GetDescription().size();
  // The only difference allowed is the 24-byte stamp at offset 8 + description length; it is
  // copied over before the comparison.
  again.replace(stamp, 24, saved.substr(stamp, 24));
  EXPECT_EQ(again, saved);
  // Saving leaves exactly one entry in the directory, with no extra file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir().Path()), {}), 1);
}

// Damaged files: every cut of a valid file, and lengths that point past the end. Each
// is reported as unreadable and leaves the keyboard unavailable; the sanitizers catch
// any read past the end of the image.
TEST_F(KeyboardTest, DamagedFileIsReportedAndNotRead) {
  std::string good;
  {
    // The scope destroys the board before the damaged versions of its file are written.
    auto board = Fresh(kUSIR);
    board->GetKeys()[255].Entry(kStateAltGr) = VeskKeyEntry{8, 3, std::string("abc")};
    board->SaveKeyboard();
    good = dir.Read("keybUSIR.kbd");
  }
  std::vector<std::pair<std::string, std::string>> cases;
  // The cuts run from the first length field through the header and key table to one byte before
  // the end.
  for (std::size_t cut : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{20}, std::size_t{40},
                          std::size_t{64}, std::size_t{500}, good.size() - 4, good.size() - 1})
    cases.emplace_back("cut at " + std::to_string(cut), good.substr(0, cut));
  std::string hugeDescription = good;
  hugeDescription.replace(0, 4, std::string("\xff\xff\xff\xff", 4));
  cases.emplace_back("description length past the end", hugeDescription);
  std::string hugeStamp = good;
  // "US English Keyboard (IRMA Layout)" is 33 characters, so 4 + 33 is where the stamp's length
  // field begins.
  hugeStamp.replace(4 + 33, 4, std::string("\x00\x00\x00\x80", 4));
  cases.emplace_back("time stamp length past the end", hugeStamp);
  std::string hugeText = good;
  // This relies on the test's text "abc" being the file's final three bytes, with its length in
  // the two bytes before them.
  hugeText.replace(good.size() - 5, 2, std::string("\xff\xff", 2));
  cases.emplace_back("text length past the end", hugeText);

  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    dir.Dir().Write("keybUSIR.kbd", bytes);
    // Records are cleared so that each case's box count is its own.
    app.Presenter().ClearRecords();
    VeskKeyboard board(nullptr, kUSIR, false);
    EXPECT_FALSE(board.IsKeyboardAvail());
    ASSERT_EQ(app.Presenter().Boxes().size(), 1u);
    EXPECT_EQ(app.Presenter().Boxes()[0].Text, "Keyboard file not available !");
    EXPECT_EQ(app.Presenter().Boxes()[0].Type, 0x30u);
    // An unreadable file is left as it was, not replaced by defaults.
    EXPECT_EQ(dir.Read("keybUSIR.kbd"), bytes);
  }
}

TEST_F(KeyboardTest, TrailingBytesAfterTheLastKeyAreIgnored) {
  { Fresh(kUSPC); }
  dir.Dir().Write("keybUSPC.kbd", dir.Read("keybUSPC.kbd") + "extra");
  VeskKeyboard board(nullptr, kUSPC, false);
  EXPECT_TRUE(board.IsKeyboardAvail());
  EXPECT_EQ(board.GetCommand(112, true, false, false, false), 20350);
}

// A save that cannot be written whole leaves the earlier file as it was. The process's
// file size limit makes the write fail even for root.
TEST_F(KeyboardTest, FailedSaveKeepsTheEarlierFile) {
  auto board = Fresh(kBRPC);
  const std::string before = dir.Read("keybBRPC.kbd");
  board->GetKeys()[65].Entry(kStateControl) = VeskKeyEntry{8, 4, std::string("text")};

  // A 100-byte size limit is far below the roughly 3900-byte file. Ignoring SIGXFSZ makes the
  // oversized write fail with an error instead of ending the process.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const sighandler_t oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  app.Presenter().ClearRecords();
  board->SaveKeyboard();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  ASSERT_EQ(app.Presenter().Boxes().size(), 1u);
  EXPECT_EQ(app.Presenter().Boxes()[0].Text, "Keyboard file not available !");
  // The earlier file is unchanged and stays the only entry, so no partial file remains.
  EXPECT_EQ(dir.Read("keybBRPC.kbd"), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir().Path()), {}), 1);
}

TEST_F(KeyboardTest, KeysCompareAndCopyWithTheirTexts) {
  Key a;
  a.Entry(kStateShift) = VeskKeyEntry{8, 2, std::string("ab")};
  // The copy holds its own texts: changing b's text below leaves a's "ab".
  Key b = a;
  EXPECT_TRUE(a == b);
  b.Entry(kStateShift).text = std::string("ac");
  EXPECT_FALSE(a == b);
  EXPECT_EQ(*a.Entry(kStateShift).text, "ab");
  Key c;
  // Any changed field makes two keys unequal, even without text.
  c.Entry(kStateAltGr).value = 1;
  EXPECT_FALSE(Key() == c);
  EXPECT_STREQ(a.GetClassNameA(), "VeskKey");
}

}  // namespace
