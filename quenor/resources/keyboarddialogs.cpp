// SPDX-License-Identifier: Apache-2.0
// Quenor's keyboard dialog templates: the two keyboard mappers, the list picker, the
// text question, the key pad chooser and the two key pads.
#include <string>
#include <vector>

#include "platform/window/tdialogtemplate.h"

namespace {

using K = TControlKind;
namespace cs = ctlstyle;

constexpr const char* kFace = "MS Sans Serif";
// Used by every template here except the two key pads, which use kPadStyle without a modal frame.
constexpr DWORD kDialog = dlgstyle::Caption | dlgstyle::SysMenu | dlgstyle::ModalFrame;

// ---- the keyboard mappers ----

// One key: its code (0 for a second key of the same code, which nobody addresses),
// its cap and its width in quarter key units.
struct Cap {
  // Virtual key code. Row makes the button id 20000 + code, the same id keyboards_p.h gives a key
  // record; code 0 gets id -1.
  int code;
  const char* text;
  int quarters = 4;
};

// One key unit in dialog units, so one quarter is 4 dialog units and every x and width comes out
// whole.
constexpr short kKeyW = 16;  // one key unit, dialog units
constexpr short kKeyH = 14;
constexpr short kLeft = 7;
constexpr short kTop = 7;

// Keys that only modify others, or that the emulator keeps for itself, cannot be mapped.
bool Locked(int code) {
  // Apart from 0, these are the codes keyboards.cpp sets to kOff in all five states. Their buttons
  // are created disabled and outside the tab order.
  switch (code) {
    case 0:
    case 16:
    case 17:
    case 18:
    case 20:
    case 44:
    case 144:
    case 251:
    case 252:
    case 253:
    case 254:
      return true;
    default:
      return false;
  }
}

void Row(std::vector<TControlTemplate>& out, double startUnits, int row, std::initializer_list<Cap> caps) {
  // Positions are kept in quarters so fractional starts stay exact: 15.25 units gives 61 quarters,
  // so x = 7 + 61*16/4 = 251.
  int quarters = static_cast<int>(startUnits * 4);
  // Row 0 is the function row. Rows from 1 on sit 4 dialog units lower to leave a gap under it,
  // e.g. row 2 at 7 + 28 + 4 = 39.
  const short y = static_cast<short>(kTop + row * kKeyH + (row > 0 ? 4 : 0));
  for (const Cap& cap : caps) {
    if (cap.text) {
      const short x = static_cast<short>(kLeft + quarters * kKeyW / 4);
      const short w = static_cast<short>(cap.quarters * kKeyW / 4);
      DWORD style = Locked(cap.code) ? cs::Disabled : cs::TabStop;
      out.push_back({K::PushButton, cap.code ? 20000 + cap.code : -1, cap.text, x, y, w, kKeyH, style});
    }
    // Advanced for gaps too, so a Cap with null text shifts every following key without adding a
    // button.
    quarters += cap.quarters;
  }
}

// Function row, editing and cursor keys and the number pad, the same on both keyboards.
void CommonKeys(std::vector<TControlTemplate>& k) {
  // Esc, a one-unit gap, F1-F4, a half-unit gap, F5-F8, a half-unit gap, F9-F12 and a quarter gap
  // reach 61 quarters. That lines PrtSc up with the Ins column at 15.25 units.
  Row(k, 0, 0, {{27, "Esc"}, {0, nullptr}, {112, "F1"}, {113, "F2"}, {114, "F3"}, {115, "F4"}, {0, nullptr, 2},
                {116, "F5"}, {117, "F6"}, {118, "F7"}, {119, "F8"}, {0, nullptr, 2}, {120, "F9"}, {121, "F10"},
                {122, "F11"}, {123, "F12"}, {0, nullptr, 1}, {44, "PrtSc"}, {145, "ScrLk"}, {19, "Brk"}});
  // Ins, Home and PgUp end at 73 quarters. The one-quarter gap puts Num at 74, i.e. 18.5 units,
  // the column where rows 3-5 start the number pad.
  Row(k, 15.25, 1, {{45, "Ins"}, {36, "Home"}, {33, "PgUp"}, {0, nullptr, 1}, {144, "Num"}, {111, "/"}, {106, "*"},
                    {109, "-"}});
  Row(k, 15.25, 2, {{46, "Del"}, {35, "End"}, {34, "PgDn"}, {0, nullptr, 1}, {103, "7"}, {104, "8"}, {105, "9"},
                    {107, "+"}});
  Row(k, 18.5, 3, {{100, "4"}, {101, "5"}, {102, "6"}, {108, ","}});
  // Starting at 16.25 places the up arrow under Home; the five-quarter gap brings "1" back to
  // 18.5.
  Row(k, 16.25, 4, {{38, "^"}, {0, nullptr, 5}, {97, "1"}, {98, "2"}, {99, "3"}});
  // "0" is two units wide, covering the columns of "1" and "2" so that "." falls under "3".
  Row(k, 15.25, 5, {{37, "<"}, {40, "v"}, {39, ">"}, {0, nullptr, 1}, {96, "0", 8}, {110, "."}});
}

// The assignment panel below the keys.
void Panel(std::vector<TControlTemplate>& k) {
  // The panel starts 12 units under the six key rows: 7 + 84 + 12 = 103.
  const short y = kTop + 6 * kKeyH + 12;
  k.push_back({K::Static, -1, "Definitions For:", kLeft, y, 60, 10, 0});
  k.push_back({K::Static, 21113, "", kLeft + 62, y, 160, 10, 0});
  k.push_back({K::GroupBox, 21110, "Change :", kLeft, static_cast<short>(y + 12), 250, 84, 0});
  struct StateRow {
    int radio;
    const char* text;
    int shown;
  };
  // Each state row is a radio button with a sunken static beside it. The static ids do not follow
  // the radio order (Alt has 21114, Shift+Ctrl 21115).
  const StateRow states[] = {{21107, "&Normal Key:", 21118},
                             {21106, "&Shift Key :", 21117},
                             {21105, "Ct&rl  Key :", 21116},
                             {21104, "&Alt   Key :", 21114},
                             {21103, "Shift&+Ctrl Keys:", 21115}};
  for (int i = 0; i < 5; ++i) {
    const short ry = static_cast<short>(y + 24 + i * 14);
    // Group on the first radio only makes the five states one radio group. The Selection radios
    // and the OK button each start a group of their own.
    k.push_back({K::RadioButton, states[i].radio, states[i].text, kLeft + 7, ry, 76, 12,
                 cs::TabStop | (i == 0 ? cs::Group : 0)});
    k.push_back({K::Static, states[i].shown, "", kLeft + 86, static_cast<short>(ry + 1), 158, 11, cs::Sunken});
  }
  // The Selection box starts 8 units right of the 250-wide Change box. Being 108 wide, it ends at
  // 373, the same right edge as the Help button (323 + 50).
  const short gx = kLeft + 258;
  k.push_back({K::GroupBox, 21111, "Selection :", gx, static_cast<short>(y + 12), 108, 84, 0});
  const std::pair<int, const char*> kinds[] = {
      {21108, "C&haracters"}, {21109, "Co&mmands"}, {21101, "&Text String"}, {21102, "Scri&pt File"}};
  for (int i = 0; i < 4; ++i)
    k.push_back({K::RadioButton, kinds[i].first, kinds[i].second, static_cast<short>(gx + 8),
                 static_cast<short>(y + 26 + i * 16), 90, 12, cs::TabStop | (i == 0 ? cs::Group : 0)});
  // by = 205; adding the 14-unit buttons and a 7-unit margin gives kMapperH = 226.
  const short by = static_cast<short>(y + 102);
  k.push_back({K::PushButton, 1, "OK", kLeft, by, 50, 14, cs::DefaultButton | cs::TabStop | cs::Group});
  k.push_back({K::PushButton, 2, "Cancel", kLeft + 56, by, 50, 14, cs::TabStop});
  k.push_back({K::PushButton, 997, "&Reset", kLeft + 112, by, 50, 14, cs::TabStop});
  // 9 is the Windows IDHELP value that VeskKeySelect::EvCommand tests for.
  k.push_back({K::PushButton, 9, "&Help", kLeft + 316, by, 50, 14, cs::TabStop});
}

std::vector<TControlTemplate> BrazilianKeys() {
  std::vector<TControlTemplate> k;
  CommonKeys(k);
  // Each main row adds up to 60 quarters (15 units) and ends just before the Ins column at 61
  // quarters; here that is 13 four-quarter keys plus an eight-quarter BackSp.
  Row(k, 0, 1, {{192, "'"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"},
                {56, "8"}, {57, "9"}, {48, "0"}, {189, "-"}, {187, "="}, {8, "BackSp", 8}});
  Row(k, 0, 2, {{9, "Tab", 6}, {81, "Q"}, {87, "W"}, {69, "E"}, {82, "R"}, {84, "T"}, {89, "Y"}, {85, "U"},
                {73, "I"}, {79, "O"}, {80, "P"}, {219, "\xB4"}, {221, "["}, {0, nullptr, 2}});
  Row(k, 0, 3, {{20, "Caps", 7}, {65, "A"}, {83, "S"}, {68, "D"}, {70, "F"}, {71, "G"}, {72, "H"}, {74, "J"},
                {75, "K"}, {76, "L"}, {186, "\xC7"}, {222, "~"}, {220, "]"}, {13, "Enter", 5}});
  // The right Shift has code 0, so it gets id -1 and is disabled; this board also has the extra
  // "\\" key (226) beside the left Shift.
  Row(k, 0, 4, {{16, "Shift", 5}, {226, "\\"}, {90, "Z"}, {88, "X"}, {67, "C"}, {86, "V"}, {66, "B"}, {78, "N"},
                {77, "M"}, {188, ","}, {190, "."}, {191, ";"}, {193, "/"}, {0, "Shift", 7}});
  Row(k, 0, 5, {{17, "Ctrl", 6}, {254, "Win", 5}, {18, "Alt", 5}, {32, "Space", 22}, {251, "AltGr", 5},
                {253, "Win", 5}, {252, "Menu", 5}, {0, "Ctrl", 7}});
  Panel(k);
  return k;
}

// The 101-key board has neither the backslash key beside the left Shift nor the "/"
// key beside the right one.
std::vector<TControlTemplate> USKeys() {
  std::vector<TControlTemplate> k;
  CommonKeys(k);
  Row(k, 0, 1, {{192, "`"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"},
                {56, "8"}, {57, "9"}, {48, "0"}, {189, "-"}, {187, "="}, {8, "BackSp", 8}});
  Row(k, 0, 2, {{9, "Tab", 6}, {81, "Q"}, {87, "W"}, {69, "E"}, {82, "R"}, {84, "T"}, {89, "Y"}, {85, "U"},
                {73, "I"}, {79, "O"}, {80, "P"}, {219, "["}, {221, "]"}, {220, "\\", 6}});
  Row(k, 0, 3, {{20, "Caps", 7}, {65, "A"}, {83, "S"}, {68, "D"}, {70, "F"}, {71, "G"}, {72, "H"}, {74, "J"},
                {75, "K"}, {76, "L"}, {186, ";"}, {222, "'"}, {13, "Enter", 9}});
  Row(k, 0, 4, {{16, "Shift", 9}, {90, "Z"}, {88, "X"}, {67, "C"}, {86, "V"}, {66, "B"}, {78, "N"}, {77, "M"},
                {188, ","}, {190, "."}, {191, "/"}, {0, "Shift", 11}});
  Row(k, 0, 5, {{17, "Ctrl", 6}, {254, "Win", 5}, {18, "Alt", 5}, {32, "Space", 22}, {251, "AltGr", 5},
                {253, "Win", 5}, {252, "Menu", 5}, {0, "Ctrl", 7}});
  Panel(k);
  return k;
}

// Namespace-scope objects in one file are initialised in order of definition, so these vectors are
// filled before the templates below take data() and size(). Being const, they never reallocate, so
// those pointers stay valid.
const std::vector<TControlTemplate> kBrazilianKeys = BrazilianKeys();
const std::vector<TControlTemplate> kUSKeys = USKeys();
// 23 key units (368) plus a 7-unit margin on either side. That is wide enough for the pad's last
// column, which ends at 22.5 units.
constexpr short kMapperW = 7 + 23 * 16 + 7;
// The top margin, six key rows, the 12-unit gap, the panel's 102 units down to the button row, the
// button height and the bottom margin.
constexpr short kMapperH = 7 + 6 * 14 + 12 + 102 + 14 + 7;

const TDialogTemplate kBrazilianMapper{21901, "Brazilian Keyboard", kFace, 8, kMapperW, kMapperH, kDialog,
                                       kBrazilianKeys.data(), kBrazilianKeys.size()};
const TDialogTemplate kUSMapper{21902, "U.S. English Keyboard", kFace, 8, kMapperW, kMapperH, kDialog,
                                kUSKeys.data(), kUSKeys.size()};

// ---- the list picker and the text question ----

const TControlTemplate kSelect[] = {
    {K::Static, -1, "Select from the list:", 7, 6, 160, 10, 0},
    {K::ListBox, 21953, "", 7, 18, 160, 110, cs::Border | cs::VScroll | cs::TabStop},
    {K::PushButton, 1, "OK", 174, 18, 50, 14, cs::DefaultButton | cs::TabStop | cs::Group},
    {K::PushButton, 2, "Cancel", 174, 36, 50, 14, cs::TabStop},
    {K::PushButton, 9, "&Help", 174, 54, 50, 14, cs::TabStop},
};
// 21951 and the list id 21953 are VeskKeySelect::kTemplate and kListId.
const TDialogTemplate kSelectDialog{21951, "Keyboard Key Mapping", kFace, 8, 231, 135, kDialog, kSelect,
                                    std::size(kSelect)};

const TControlTemplate kGetText[] = {
    {K::Static, -1, "Enter text to associate :", 7, 6, 200, 10, 0},
    {K::Edit, 21954, "", 7, 19, 200, 12, cs::AutoHScroll | cs::Border | cs::TabStop},
    {K::PushButton, 1, "OK", 23, 40, 50, 14, cs::DefaultButton | cs::TabStop | cs::Group},
    {K::PushButton, 2, "Cancel", 82, 40, 50, 14, cs::TabStop},
    {K::PushButton, 9, "&Help", 141, 40, 50, 14, cs::TabStop},
};
const TDialogTemplate kGetTextDialog{21952, "Keyboard Key Mapping", kFace, 8, 214, 61, kDialog, kGetText,
                                     std::size(kGetText)};

// ---- the key pad chooser and the key pads ----

const TControlTemplate kChoose[] = {
    {K::GroupBox, 30006, "Choose Key Pad Format:", 7, 6, 120, 48, 0},
    {K::RadioButton, 30004, "&Horizontal Key Pad", 14, 20, 106, 12, cs::TabStop | cs::Group},
    {K::RadioButton, 30005, "&Vertical Key Pad", 14, 36, 106, 12, cs::TabStop},
    {K::PushButton, 1, "O&K", 134, 8, 50, 14, cs::DefaultButton | cs::TabStop | cs::Group},
    {K::PushButton, 2, "&Cancel", 134, 25, 50, 14, cs::TabStop},
    {K::PushButton, 9, "&Help", 134, 42, 50, 14, cs::TabStop},
};
const TDialogTemplate kChooseDialog{30001, "Brisca - Key Pad", kFace, 8, 191, 61, kDialog, kChoose,
                                    std::size(kChoose)};

struct PadKey {
  int id;
  const char* text;
};

const char* const kPF[] = {"PF1",  "PF2",  "PF3",  "PF4",  "PF5",  "PF6",  "PF7",  "PF8",
                           "PF9",  "PF10", "PF11", "PF12", "PF13", "PF14", "PF15", "PF16",
                           "PF17", "PF18", "PF19", "PF20", "PF21", "PF22", "PF23", "PF24"};
const char* const kPA[] = {"PA1", "PA2", "PA3"};
const PadKey kFieldKeys[] = {{30007, "CLEAR"}, {30009, "Erase EOF"}, {30010, "Erase Input"}, {30011, "HOME"},
                             {30012, "END"},   {30013, "INS"},       {30014, "DEL"},         {30015, "End FIELD"},
                             {30016, "Next FIELD"}, {30017, "Prev FIELD"}};
// PA1-PA3 take 30018-30020, RESET 30021, PF1-PF24 30022-30045 and ENTER 30046, one unbroken run of
// ids.
constexpr int kReset = 30021, kEnter = 30046, kFirstPF = 30022, kFirstPA = 30018;

// Lays keys out left to right across width, each as wide as its text asks for.
void PadRow(std::vector<TControlTemplate>& out, const std::vector<PadKey>& keys, short y, short h, short width) {
  // edges[i] is the running weight before key i, each key weighing its text length plus 3.
  std::vector<int> edges{0};
  for (const PadKey& key : keys) edges.push_back(edges.back() + static_cast<int>(std::string(key.text).size()) + 3);
  const int total = edges.back();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Scaling the edges rather than each width makes neighbours meet exactly and the last key end
    // at width. In the first horizontal row RESET weighs 8, PF1-PF9 6 each, PF10-PF12 7 each and
    // ENTER 8, for a total of 91; RESET spans 0 to 8*321/91 = 28.
    const short x = static_cast<short>(edges[i] * width / total);
    const short w = static_cast<short>(edges[i + 1] * width / total - x);
    out.push_back({K::PushButton, keys[i].id, keys[i].text, x, y, w, h, 0});
  }
}

std::vector<TControlTemplate> HorizontalPad() {
  std::vector<TControlTemplate> k;
  std::vector<PadKey> first{{kReset, "RESET"}};
  for (int i = 0; i < 12; ++i) first.push_back({kFirstPF + i, kPF[i]});
  first.push_back({kEnter, "ENTER"});
  std::vector<PadKey> second;
  for (int i = 12; i < 24; ++i) second.push_back({kFirstPF + i, kPF[i]});
  for (int i = 0; i < 3; ++i) second.push_back({kFirstPA + i, kPA[i]});
  const std::vector<PadKey> third(std::begin(kFieldKeys), std::end(kFieldKeys));
  // Rows at 0, 11 and 22 with heights 11, 11 and 12 fill exactly the 34-unit height of
  // kHorizontalPad.
  PadRow(k, first, 0, 11, 321);
  PadRow(k, second, 11, 11, 321);
  PadRow(k, third, 22, 12, 321);
  return k;
}

std::vector<TControlTemplate> VerticalPad() {
  std::vector<PadKey> keys(std::begin(kFieldKeys), std::end(kFieldKeys));
  keys.push_back({kReset, "RESET"});
  for (int i = 0; i < 3; ++i) keys.push_back({kFirstPA + i, kPA[i]});
  for (int i = 0; i < 24; ++i) keys.push_back({kFirstPF + i, kPF[i]});
  keys.push_back({kEnter, "ENTER"});
  std::vector<TControlTemplate> k;
  const int n = static_cast<int>(keys.size());
  for (int i = 0; i < n; ++i) {
    // Ten field keys, RESET, three PA keys, 24 PF keys and ENTER give n = 39. Scaling the running
    // index splits 276 units without gaps, so each key is 7 or 8 units tall and the last ends at
    // 276, the height of kVerticalPad.
    const short y = static_cast<short>(i * 276 / n);
    const short h = static_cast<short>((i + 1) * 276 / n - y);
    k.push_back({K::PushButton, keys[i].id, keys[i].text, 0, y, 45, h, 0});
  }
  return k;
}

const std::vector<TControlTemplate> kHorizontalKeys = HorizontalPad();
const std::vector<TControlTemplate> kVerticalKeys = VerticalPad();
constexpr DWORD kPadStyle = dlgstyle::Caption | dlgstyle::SysMenu;
const TDialogTemplate kHorizontalPad{30002, "KeyPad", kFace, 8, 321, 34, kPadStyle, kHorizontalKeys.data(),
                                     kHorizontalKeys.size()};
const TDialogTemplate kVerticalPad{30003, "KeyPad", kFace, 8, 45, 276, kPadStyle, kVerticalKeys.data(),
                                   kVerticalKeys.size()};

// Lists every template in this file; the table is what the registration below hands over.
const TDialogTemplate* const kTemplates[] = {&kBrazilianMapper, &kUSMapper,      &kSelectDialog, &kGetTextDialog,
                                             &kChooseDialog,    &kHorizontalPad, &kVerticalPad};
const TDialogTemplateTable kTable{kTemplates, std::size(kTemplates)};

// Registered for as long as the library is loaded.
const TDialogTemplateRegistration kRegistration(&kTable);

}  // namespace
