// SPDX-License-Identifier: Apache-2.0
// Trace files byte for byte: titles, text lines, data blocks and dumps; opening by name and by dialog.
#include "quenor/base/vesklogfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/window/twindow.h"
#include "quenor/base/veskpath_p.h"
#include "tests/support/headlessapp.h"
#include "tests/support/scratchdir.h"

namespace {

using vesktest::ReadFile;
using vesktest::ScratchDir;

// Builds count consecutive char values starting at from, so Range(0x41, 3) is "ABC" and Range(0,
// 16) holds the sixteen bytes 0x00 to 0x0f.
std::string Range(int from, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s.push_back(static_cast<char>(from + i));
  return s;
}

// Writes with a fresh trace file and answers the file's bytes.
template <typename Write>
std::string Traced(Write write) {
  ScratchDir dir;
  VeskLogFile log;
  EXPECT_EQ(log.OpenTrace((dir / "t.trc").c_str()), VeskLogFile::kOpened);
  write(log);
  // Close comes before ReadFile, so whatever the log still holds in its write buffer is in the
  // file by the time its bytes are read back.
  EXPECT_TRUE(log.Close());
  return ReadFile(dir / "t.trc");
}

TEST(VeskLogFile, DumpLines) {
  // The translation table maps every byte to '?' except 0xC1 to 'A' and 0x40 to ' ', so the
  // translated case shows which bytes went through the table.
  std::string ebcdic(256, '?');
  ebcdic[0xC1] = 'A';
  ebcdic[0x40] = ' ';
  struct Case {
    const char* name;
    std::string data;
    bool translate;
    std::string expected;
  };
  // Every expected line holds up to 16 bytes as two hex groups of 8 separated by a space, padded
  // with spaces to 33 columns, then " - ", the characters, and CR LF. Bytes below 0x20 show as
  // '.', while 0x7f and above are copied unchanged. Empty data writes nothing at all.
  const Case cases[] = {
      {"full line of controls", Range(0, 16), false,
       "0001020304050607 08090a0b0c0d0e0f - ................\r\n"},
      {"letters", Range(0x41, 16), false,
       "4142434445464748 494a4b4c4d4e4f50 - ABCDEFGHIJKLMNOP\r\n"},
      {"short line keeps the column", "ABCD", false,
       "41424344" + std::string(25, ' ') + " - ABCD\r\n"},
      {"nine bytes", Range(0x30, 9), false,
       "3031323334353637 38" + std::string(14, ' ') + " - 012345678\r\n"},
      {"high bytes stay", "\x7f\x80\xff", false, "7f80ff" + std::string(27, ' ') + " - \x7f\x80\xff\r\n"},
      {"translated", std::string("\xC1\x40\x3F\x00", 4), true, "c1403f00" + std::string(25, ' ') + " - A ..\r\n"},
      {"empty", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Traced([&](VeskLogFile& log) {
      log.DumpData(c.data.data(), static_cast<int>(c.data.size()), c.translate, ebcdic.data());
    });
    EXPECT_EQ(bytes, c.expected);
    if (!c.expected.empty()) {
      // The separator always starts at index 33: 16 hex digits, a space, and 16 more make 33, and
      // shorter lines are padded to that width. For "ABCD" that is 8 digits plus 25 spaces.
      EXPECT_EQ(c.expected.find(" - "), 33u);
    }
  }
  // A full line is 33 hex columns, 3 separator characters, 16 characters and CR LF: 33 + 3 + 16 +
  // 2 = 54 bytes.
  EXPECT_EQ(std::string("0001020304050607 08090a0b0c0d0e0f - ................\r\n").size(), 54u);
}

TEST(VeskLogFile, DataBlocksWithHeaders) {
  // Twenty bytes "A" to "T" make one full 16-byte line and a short line "QRST", so every header
  // below is followed by the same two dump lines.
  const std::string data = Range(0x41, 20);
  const std::string dump =
      "4142434445464748 494a4b4c4d4e4f50 - ABCDEFGHIJKLMNOP\r\n"
      "51525354" + std::string(25, ' ') + " - QRST\r\n";
  struct Case {
    char direction;
    bool urgent;
    std::string header;
  };
  // Each header starts with CR LF. 'R' and 'S' put two spaces before "bytes", and only 'S' shows
  // the urgent flag. Any other direction gives the "Unknow Data Direction" header with one space,
  // and there the urgent flag does not appear.
  const Case cases[] = {
      {'R', false, "\r\nData Received From Host  - 20  bytes:\r\n"},
      {'S', true, "\r\nData Sent To Host (Urgent Mode) - 20  bytes:\r\n"},
      {'?', true, "\r\nUnknow Data Direction - 20 bytes:\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    EXPECT_EQ(Traced([&](VeskLogFile& log) {
                // Translation is off, so no table is passed.
                log.LogData(c.direction, data.data(), 20, c.urgent, false, nullptr);
              }),
              c.header + dump);
  }
}

TEST(VeskLogFile, TitleAndTextLines) {
  // "port 23" is 7 characters, which is the length handed to LogOption and LogSubOption below.
  char extra[] = "port 23";
  const std::string bytes = Traced([&](VeskLogFile& log) {
    log.SetLogTitle("Session", VeskDate::USEnglish);
    // Length 5 keeps only "abc\r\n" of the text, and the log adds its own CR LF, which is why the
    // expected bytes hold "abc\r\n\r\n".
    log.LogText("abc\r\nxyz", 5);
    // Id 21504 yields "(Urgent Mode)", and the extra text follows after a space in parentheses.
    // With a null extra (next line) only the first part is written.
    log.LogText(21504, nullptr, extra);
    log.LogText(21504, nullptr, nullptr);
    // Id 19999 has no text in the catalogue, so the line reads "Resource not loaded". The expected
    // bytes end there, so the two option calls add nothing to the file.
    log.LogText(19999, nullptr, nullptr);
    log.LogOption('S', extra, 7);
    log.LogSubOption('S', extra, 7);
  });
  const std::string stamp = VeskDate().getLocalTimeStamp(VeskDate::USEnglish);
  const std::string expected = "Session\r\n" + stamp +
                               "\r\nabc\r\n\r\n(Urgent Mode) (port 23)\r\n(Urgent Mode)\r\n"
                               "Resource not loaded\r\n";
  // The clock may tick between the two readings; compare with the second cut off then.
  if (bytes != expected) {
    // On a mismatch, only the total length, the title line and everything after the stamp are
    // compared. A stamp that moved on by a second still passes, while any change in the logged
    // lines fails.
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(bytes.substr(0, 9), "Session\r\n");
    EXPECT_EQ(bytes.substr(9 + stamp.size()), expected.substr(9 + stamp.size()));
  }
}

TEST(VeskLogFile, LongTextLinesAreCut) {
  // With the 15-character prefix "(Urgent Mode) (" this is 315 characters, more than the 255 a
  // line keeps.
  std::string extra(300, 'x');
  const std::string bytes =
      Traced([&](VeskLogFile& log) { log.LogText(21504, nullptr, extra.data()); });
  // The line is cut to 255 characters before its CR LF, so the closing parenthesis is lost along
  // with 60 of the x's.
  EXPECT_EQ(bytes, ("(Urgent Mode) (" + extra).substr(0, 255) + "\r\n");
}

// A megabyte crosses the write buffer many times; every line must arrive whole
// and in order. The reference formats each line the plain way.
TEST(VeskLogFile, LargeDumpIsComplete) {
  std::string data;
  // 1 << 20 bytes is exactly 65,536 lines of 16, so the reference needs no short last line and
  // reads data[at + i] without going past the end.
  for (int i = 0; i < 1 << 20; ++i) data.push_back(static_cast<char>(i * 7 + i / 251));
  std::string expected;
  for (std::size_t at = 0; at < data.size(); at += 16) {
    char hex[4];
    std::string chars;
    for (std::size_t i = 0; i < 16; ++i) {
      const auto b = static_cast<unsigned char>(data[at + i]);
      // "%.2x" writes two lower-case hex digits. hex has room for them and the terminator.
      std::snprintf(hex, sizeof hex, "%.2x", b);
      expected += hex;
      if (i == 7) expected += ' ';
      // The reference counts only bytes below 0x20 as unprintable, matching the "high bytes stay"
      // case above.
      chars.push_back(b >= 0x20 ? static_cast<char>(b) : '.');
    }
    expected += " - " + chars + "\r\n";
  }
  const std::string bytes = Traced([&](VeskLogFile& log) {
    log.DumpData(data.data(), static_cast<int>(data.size()), false, nullptr);
  });
  // Comparing with == instead of EXPECT_EQ means a failure prints only the two sizes, not two
  // strings of a megabyte each.
  EXPECT_TRUE(bytes == expected) << "sizes " << bytes.size() << " and " << expected.size();
}

TEST(VeskLogFile, OpenResults) {
  ScratchDir dir;
  VeskLogFile log;
  // Both an empty name and a null one give kEmptyName, and the log stays closed.
  EXPECT_EQ(log.OpenTrace(""), VeskLogFile::kEmptyName);
  EXPECT_EQ(log.OpenLog(nullptr), VeskLogFile::kEmptyName);
  EXPECT_FALSE(log.IsOpen());
  // A path whose directory does not exist gives kOpenFailed, which is kept apart from kEmptyName.
  EXPECT_EQ(log.OpenTrace((dir / "missing/t.trc").c_str()), VeskLogFile::kOpenFailed);
  EXPECT_FALSE(log.IsOpen());
  // Writing while closed does nothing.
  log.LogText("lost", 4);

  dir.Write("old.trc", "earlier content");
  // The file name follows a backslash. GetFileName answers it with '/', and opening truncated the
  // earlier content to nothing.
  const std::string backslashed = dir.Path() + "\\old.trc";
  EXPECT_EQ(log.OpenLog(backslashed.c_str()), VeskLogFile::kOpened);
  EXPECT_EQ(std::string(log.GetFileName()), dir / "old.trc");
  EXPECT_EQ(ReadFile(dir / "old.trc"), "");
  // Reopening closes the first file and truncates the second.
  EXPECT_EQ(log.OpenTrace((dir / "old.trc").c_str()), VeskLogFile::kOpened);
  // Only this write reaches the file: "lost" was written while closed, and the reopening truncated
  // the file again.
  log.LogText("x", 1);
  EXPECT_TRUE(log.Close());
  // A second Close answers false because nothing is open any more.
  EXPECT_FALSE(log.Close());
  EXPECT_EQ(ReadFile(dir / "old.trc"), "x\r\n");
  EXPECT_STREQ(log.GetClassNameA(), "VeskLogFile");
}

// A trace can hold passwords typed to the host: whatever the umask, new traces
// and replaced earlier ones are the owner's alone.
TEST(VeskLogFile, TracesAreReadableByTheirOwnerOnly) {
  ScratchDir dir;
  const ::mode_t oldMask = ::umask(0);
  // The earlier file gets mode 0644 first, so the loop shows that opening it replaces that mode.
  // With umask 0, the 0600 results cannot come from the mask.
  dir.Write("earlier.trc", "old");
  ::chmod((dir / "earlier.trc").c_str(), 0644);
  for (const char* name : {"new.trc", "earlier.trc"}) {
    SCOPED_TRACE(name);
    VeskLogFile log;
    ASSERT_EQ(log.OpenTrace((dir / name).c_str()), VeskLogFile::kOpened);
    struct ::stat status {};
    ASSERT_EQ(::stat((dir / name).c_str(), &status), 0);
    // Only the permission bits are compared: the file type bits stay out of the mask 07777.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
  }
  ::umask(oldMask);
  // A device stays as it is.
  struct ::stat before {};
  ASSERT_EQ(::stat("/dev/null", &before), 0);
  VeskLogFile null;
  ASSERT_EQ(null.OpenTrace("/dev/null"), VeskLogFile::kOpened);
  struct ::stat after {};
  ASSERT_EQ(::stat("/dev/null", &after), 0);
  // The whole st_mode must be unchanged, so opening a device as a trace must not change its
  // permissions.
  EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST(VeskLogFile, TidiesNamesInTheCurrentDirectory) {
  // The process id in the name keeps test programs run side by side in one directory from opening
  // each other's file.
  const std::string name = "vesk-tidy-" + std::to_string(::getpid()) + ".trc";
  VeskLogFile log;
  ASSERT_EQ(log.OpenTrace((detail::CurrentDirectory() + "/" + name).c_str()), VeskLogFile::kOpened);
  // Given an absolute path inside the current directory, GetFileName answers just the name
  // relative to it.
  EXPECT_EQ(std::string(log.GetFileName()), name);
  // The file was created in the current directory, so unlink can remove it by its bare name.
  log.Close();
  ::unlink(name.c_str());
}

TEST(VeskLogFile, OpensThroughTheSaveDialog) {
  // The headless presenter decides each file dialog from the answers queued before it, and records
  // every dialog shown.
  vesktest::HeadlessApp app;
  ScratchDir dir;
  TWindow parent(nullptr, "host");

  VeskLogFile orphan;
  // A log without a parent window fails without showing a dialog. Only the two dialogs of the
  // parented log are recorded below.
  EXPECT_EQ(orphan.OpenTrace(), VeskLogFile::kOpenFailed);

  VeskLogFile log(&parent);
  // The first dialog is cancelled, so OpenTrace fails. The answer queued next is used by the
  // second call.
  app.Presenter().CancelFileDialog();
  EXPECT_EQ(log.OpenTrace(), VeskLogFile::kOpenFailed);
  app.Presenter().AnswerFileDialog(dir / "chosen.trc");
  EXPECT_EQ(log.OpenTrace(), VeskLogFile::kOpened);
  log.LogText("ok", 2);
  log.Close();
  EXPECT_EQ(ReadFile(dir / "chosen.trc"), "ok\r\n");

  const auto dialogs = app.Presenter().FileDialogs();
  // The cancelled dialog and the answered one. dialogs[1] is the one that opened chosen.trc.
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].Kind, TOpenSaveDialog::TKind::Save);
  EXPECT_EQ(dialogs[1].Title, "[Trace] File Name");
  EXPECT_EQ(dialogs[1].Filter, "Brisca Trace (*.trc)|*.trc|All Files   (*.*)|*.*");
  EXPECT_EQ(dialogs[1].DefExt, "TRC");
  // Every queued answer was used up by a dialog.
  EXPECT_TRUE(app.Presenter().Unanswered().empty());
}

}  // namespace
