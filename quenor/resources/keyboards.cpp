// SPDX-License-Identifier: Apache-2.0
// The built-in key maps of the four keyboard types: which command, normal operation or
// nothing each key gives in each modifier state.
#include "quenor/resources/keyboards_p.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "quenor/keyboard/veskkeycommands.h"

namespace quenor::detail {
namespace {

using namespace veskkey;

// One stored state: a type byte (0 nothing, 1 own function, 4 command, 128 disabled, as the
// constants below use them) and a 16-bit value, which is the command id for type 4.
struct Entry {
  std::uint8_t type;
  std::uint16_t value;
};

// kNone carries this id as its value; the other non-command entries carry 0.
constexpr std::uint16_t kNothingText = 20255;
constexpr Entry kNone{0, kNothingText};  // nothing defined
constexpr Entry kOwn{1, 0};              // the key keeps its own function
constexpr Entry kOff{128, 0};            // disabled, cannot be modified
constexpr Entry Cmd(int command) { return Entry{4, static_cast<std::uint16_t>(command)}; }

using States = std::array<Entry, 5>;  // normal, Shift, Control, Alt, AltGr
using Table = std::array<std::optional<States>, 256>;

// Chooses the function-key scheme in Build: the PC layouts use PcFunctionKeys, the IRMA ones
// IrmaFunctionKeys.
enum class Layout { BrazilianPC, BrazilianIrma, USPC, USIrma };

// Key codes by the names the catalogue gives them.
constexpr int kBackSpace = 8, kTab = 9, kEnterKey = 13, kShift = 16, kCtrl = 17, kAlt = 18, kBreak = 19,
              kCaps = 20, kEscape = 27, kSpace = 32, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36,
              kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kPrintScreenKey = 44, kIns = 45, kDel = 46,
              kPad0 = 96, kSeparator = 108, kF1 = 112, kNumLock = 144, kScrollLock = 145, kEqual = 187,
              kHyphen = 189, kAltGr = 251, kSelect = 252, kWinRight = 253, kWinLeft = 254;

// The keys that type or are edited like ordinary characters: number row, letters,
// punctuation and the number-pad operators.
constexpr int kTypingKeys[] = {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 65, 66, 67, 68, 69, 70, 71, 72, 73,
                               74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 106, 107,
                               109, 110, 111, 186, 187, 188, 189, 190, 191, 192, 193, 219, 220, 221, 222, 226};

// Keys left unset stay empty and get no record. This must run first, because the lambdas here and
// both function-key setters dereference entries that only hold a value once kTypingKeys has been
// filled.
void Common(Table& t) {
  for (int code : {kCtrl, kAlt, kAltGr, kWinLeft, kWinRight, kSelect, kNumLock, kShift, kPrintScreenKey, kCaps})
    t[code] = States{kOff, kOff, kOff, kOff, kOff};
  t[kEscape] = States{Cmd(kReset), kNone, kOwn, kOwn, kOwn};
  t[kTab] = States{Cmd(kNextField), Cmd(kPreviousField), kNone, kOwn, kNone};
  t[kSpace] = States{kOwn, kOwn, kNone, kOwn, kNone};
  t[kEnterKey] = States{Cmd(veskkey::kEnter), kNone, Cmd(kNewLine), kNone, kNone};
  t[kBackSpace] = States{Cmd(veskkey::kBackSpace), Cmd(kBackSpaceDestructive), kNone, kNone, kNone};
  t[kBreak] = States{Cmd(kClear), kOwn, kNone, kNone, kNone};
  t[kScrollLock] = States{kNone, kNone, kNone, kNone, kNone};
  t[kHome] = States{Cmd(kCursorHome), Cmd(kSelectToHome), kNone, kNone, kNone};
  t[kEnd] = States{Cmd(kFieldEnd), Cmd(kSelectToEnd), kNone, kNone, kNone};
  t[kPageUp] = States{Cmd(PF(7)), kNone, kNone, kNone, kNone};
  t[kPageDown] = States{Cmd(PF(8)), kNone, kNone, kNone, kNone};
  t[kIns] = States{Cmd(kInsert), Cmd(kPaste), Cmd(kCopy), kNone, kNone};
  t[kDel] = States{Cmd(veskkey::kDelete), Cmd(kCut), Cmd(kDeleteWord), kNone, kNone};
  t[kUp] = States{Cmd(kCursorUp), Cmd(kSelectUp), kNone, Cmd(kFastCursorUp), kNone};
  t[kDown] = States{Cmd(kCursorDown), Cmd(kSelectDown), kNone, Cmd(kFastCursorDown), kNone};
  t[kLeft] = States{Cmd(kCursorLeft), Cmd(kSelectLeft), Cmd(kPreviousWord), Cmd(kFastCursorLeft), kNone};
  t[kRight] = States{Cmd(kCursorRight), Cmd(kSelectRight), Cmd(kNextWord), Cmd(kFastCursorRight), kNone};
  for (int code = kPad0; code <= kPad0 + 9; ++code) t[code] = States{kOwn, kNone, kNone, kNone, kNone};
  t[kSeparator] = States{kOwn, kNone, kNone, kNone, kNone};
  for (int code : kTypingKeys) t[code] = States{kOwn, kOwn, kNone, kNone, kNone};
  // Letters are indexed by their upper-case character, which equals their key code ('C' is 67).
  // Index 2 is Control and 3 is Alt.
  auto control = [&t](char letter, int command) { (*t[letter])[2] = Cmd(command); };
  auto alt = [&t](char letter, int command) { (*t[letter])[3] = Cmd(command); };
  control('C', kCopy);
  alt('C', kClear);
  control('E', kEraseEof);
  control('F', kFieldMark);
  control('I', kEraseInput);
  control('N', kNewLine);
  control('R', kReset);
  alt('R', kReset);
  control('V', kPaste);
  alt('V', kSysReq);
  control('X', kCut);
}

void PcFunctionKeys(Table& t, Layout layout) {
  for (int n = 1; n <= 12; ++n) {
    // For example, F5 gives PF5 and, with Shift, PF17, but nothing with Control, Alt or AltGr.
    // F1-F3 add PA1-PA3 with Alt, and F1 keeps its own function under Control and AltGr.
    Entry alt = n <= 3 ? Cmd(PA(n)) : kNone;
    Entry other = n == 1 ? kOwn : kNone;
    t[kF1 + n - 1] = States{Cmd(PF(n)), Cmd(PF(n + 12)), other, alt, other};
  }
  (*t['D'])[2] = Cmd(kDup);
  // Ctrl+D gives Dup on both PC layouts; only the Brazilian one adds Ctrl+G.
  if (layout == Layout::BrazilianPC) (*t['G'])[2] = Cmd(kDup);
}

void IrmaFunctionKeys(Table& t, Layout layout) {
  t[kF1] = States{Cmd(kAttention), kNone, kOwn, Cmd(PA(1)), kOwn};
  t[kF1 + 1] = States{Cmd(kClear), kNone, kNone, Cmd(PA(2)), kNone};
  t[kF1 + 2] = States{kNone, kNone, kNone, Cmd(PA(3)), kNone};
  // Commands for F4-F12 in order, where a 0 leaves the key with nothing: F8 (index 4) gives
  // nothing, while F10 gives veskkey::kReset.
  const int unshifted[] = {kEraseInput, kCursorSelect, kEraseEof, kPrintScreen, 0, kNewLine, veskkey::kReset, 0, 0};
  for (int n = 4; n <= 12; ++n) {
    const int command = unshifted[n - 4];
    t[kF1 + n - 1] = States{command ? Cmd(command) : kNone, kNone, kNone, kNone, kNone};
  }
  // The number row 1-9, 0, "-", "=" with Alt gives PF1-PF12.
  const int row[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', kHyphen, kEqual};
  // Index 3 is Alt; e.g. Alt+"=" (i = 11) gives PF12.
  for (int i = 0; i < 12; ++i) (*t[row[i]])[3] = Cmd(PF(i + 1));
  (*t[kHyphen])[2] = Cmd(PF(23));
  (*t[kEqual])[2] = Cmd(PF(24));
  // Only the Brazilian IRMA layout adds Ctrl+1 to Ctrl+0 as PF13-PF22, so there Control covers
  // PF13-PF24 together with Ctrl+"-" and Ctrl+"=".
  if (layout == Layout::BrazilianIrma)
    for (int i = 0; i < 10; ++i) (*t[row[i]])[2] = Cmd(PF(i + 13));
  (*t['H'])[2] = Cmd(kFieldMark);
  (*t['J'])[2] = Cmd(PA(1));
  (*t['K'])[2] = Cmd(PA(2));
  (*t['L'])[2] = Cmd(PA(3));
  (*t['G'])[2] = Cmd(kDup);
  // Ctrl+G gives Dup on both IRMA layouts; only US IRMA adds Ctrl+D.
  if (layout == Layout::USIrma) (*t['D'])[2] = Cmd(kDup);
}

// Writes the low byte first, matching the little-endian layout of keyboards_p.h; only the low 16
// bits are kept.
void PutWord(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

std::string Build(Layout layout, const char* description) {
  Table table;
  Common(table);
  if (layout == Layout::BrazilianPC || layout == Layout::USPC)
    PcFunctionKeys(table, layout);
  else
    IrmaFunctionKeys(table, layout);

  std::string out;
  PutWord(out, kKeyDefaultsBase);
  out += description;
  // The terminator marks where the description ends and the records begin.
  out.push_back('\0');
  // Codes go in ascending order and empty slots are skipped. Each record is 2 + 5*4 = 22 bytes;
  // Escape, for example, gives key id 20027 followed by its five entries.
  for (int code = 0; code < 256; ++code) {
    if (!table[code]) continue;
    PutWord(out, static_cast<unsigned>(kKeyDefaultsBase + code));
    for (const Entry& e : *table[code]) {
      out.push_back(static_cast<char>(e.type));
      out.push_back('\0');
      PutWord(out, e.value);
    }
  }
  PutWord(out, kKeyDefaultsEnd);
  return out;
}

}  // namespace

// A function-local static is initialised on the first call, thread-safely since C++11, and lives
// until exit, so the views returned stay valid.
std::string_view KeyboardDefaults(int id) {
  // Built once, on first use, from the tables above.
  static const std::array<std::string, 4> sets{
      Build(Layout::BrazilianPC, "Brazilian Keyboard (PC Layout)"),
      Build(Layout::BrazilianIrma, "Brazilian Keyboard (IRMA Layout)"),
      Build(Layout::USPC, "US English Keyboard (PC Layout)"),
      Build(Layout::USIrma, "US English Keyboard (IRMA Layout)"),
  };
  // Ids map in order: 21801 Brazilian PC, 21802 Brazilian IRMA, 21803 US PC and 21804 US IRMA.
  if (id < 21801 || id > 21804) return {};
  return sets[static_cast<std::size_t>(id - 21801)];
}

}  // namespace quenor::detail
