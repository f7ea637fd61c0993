// SPDX-License-Identifier: Apache-2.0
// The keyboard map: decoding key presses, and loading, creating and saving the key file.
#include "quenor/keyboard/veskkeyboard.h"

#include <sys/stat.h>

#include <ctime>

#include "platform/winapi/wholefile.h"
#include "platform/winapi/winapi.h"
#include "quenor/keyboard/keyboardmsg_p.h"
#include "quenor/keyboard/keyfile_p.h"
#include "quenor/keyboard/veskkeydialog.h"
#include "quenor/keyboard/veskkeyselect.h"
#include "quenor/resources/keyboards_p.h"

namespace {

// One row per known keyboard type: its key file name, its mapper dialog template and the id of its
// built-in default set. The two Brazilian types share one template and the two US types share
// another.
struct KeyboardType {
  int id;
  const char* file;
  int dialog;
  int defaults;
};

// The constructor searches this table by id. An id that is not listed, such as a cancelled type
// pick, finds no row, so no file name is set and the keyboard is unavailable.
constexpr KeyboardType kTypes[] = {
    {VeskKeyboard::kBrazilianPC, "keybBRPC.kbd", 21901, 21801},
    {VeskKeyboard::kBrazilianIrma, "keybBRIR.kbd", 21901, 21802},
    {VeskKeyboard::kUSPC, "keybUSPC.kbd", 21902, 21803},
    {VeskKeyboard::kUSIrma, "keybUSIR.kbd", 21902, 21804},
};

constexpr int kFileNotFound = 21001;
constexpr int kFileNotAvailable = 21002;
constexpr int kDefaultsMissing = 21006;
constexpr int kInvalidEntry = 702;
// Lookup refuses codes above this, so only codes 0-254 reach the key table.
constexpr int kHighestKey = 254;
// The selection mode handed to VeskKeySelect when the user picks the keyboard type interactively.
constexpr int kKeySelectTypes = 992;

}  // namespace

// Uses VeskKeyEntry's defaulted comparison, so type, value and text must all match in each state.
// It returns at the first state that differs.
bool Key::operator==(const Key& other) const {
  for (int state = 0; state < kKeyStates; ++state)
    if (!(m_entries[state] == other.m_entries[state])) return false;
  return true;
}

// m_keys is sized before anything is loaded, so Lookup and the mapper always index a full table,
// even when loading fails.
VeskKeyboard::VeskKeyboard(TWindow* parent, const int type, bool interactive)
    : m_keys(quenor::detail::kKeyCount), m_parent(parent), m_keyboardId(type) {
  // The pick replaces the given type and is not checked here; the table search below decides
  // whether it names a known keyboard.
  if (interactive) m_keyboardId = VeskKeySelect(parent, kKeySelectTypes, type).ExecuteSel();
  for (const KeyboardType& known : kTypes) {
    if (known.id != m_keyboardId) continue;
    m_fileName = known.file;
    m_dialogId = known.dialog;
    m_defaultsId = known.defaults;
    // Dropping the file name is what makes IsKeyboardAvail false. The table then keeps its
    // default-built entries, whose type 0 DecodeKey turns into 0.
    if (!LoadKeybFile()) m_fileName.reset();
    break;
  }
  // The dialog gets a pointer to m_keys, so the mapper edits this keyboard's own table in place.
  if (interactive && IsKeyboardAvail())
    m_dialog = std::make_unique<VeskKeyDialog>(parent, m_description.c_str(), &m_keys, m_dialogId, m_defaultsId);
}

VeskKeyboard::~VeskKeyboard() = default;

const VeskKeyEntry* VeskKeyboard::Lookup(unsigned key, bool shift, bool control, bool alt, bool altGr) const {
  if (key > kHighestKey) return nullptr;
  // The first set flag wins. With both shift and control set, the Shift state is used.
  const int state = shift ? kStateShift : control ? kStateControl : alt ? kStateAlt : altGr ? kStateAltGr : kStateNormal;
  return &m_keys[key].Entry(state);
}

int VeskKeyboard::GetCommand(unsigned key, bool shift, bool control, bool alt, bool altGr) {
  const VeskKeyEntry* entry = Lookup(key, shift, control, alt, altGr);
  // A null entry (a code above 254) gives 0, the same answer as a key with nothing assigned.
  return entry ? DecodeKey(entry->type, entry->value) : 0;
}

char* VeskKeyboard::GetKeyText(unsigned key, bool shift, bool control, bool alt, bool altGr) {
  const VeskKeyEntry* entry = Lookup(key, shift, control, alt, altGr);
  if (!entry || !entry->text) return nullptr;
  // Points into the stored string, so a later reassignment of this entry by the mapper replaces
  // it.
  return const_cast<char*>(entry->text->c_str());
}

// Example: type 2 with value 0x0141 keeps only the low byte 0x41, giving 20000 + 65 = 20065. Text
// and script entries answer their own type, and callers then fetch the text through GetKeyText.
int VeskKeyboard::DecodeKey(int type, unsigned short value) {
  switch (type) {
    case kKeyNothing:
    case kKeyNormal:
    case kKeyDisabled:
      return 0;
    case kKeyChar:
      return 20000 + (value & 0xFF);
    case kKeyCommand:
      return value;
    case kKeyText:
    case kKeyScript:
      return type;
    default:
      return kInvalidEntry;
  }
}

bool VeskKeyboard::KeyboardFileExist() const {
  struct stat status {};
  // An existing but empty file counts as missing, so LoadKeybFile takes the defaults route for it.
  return m_fileName && ::stat(m_fileName->c_str(), &status) == 0 && status.st_size > 0;
}

bool VeskKeyboard::LoadKeybFile() {
  if (!m_fileName) return false;
  if (!KeyboardFileExist()) {
    // Only OK on the question goes on to create the file; any other button leaves the keyboard
    // without a file.
    if (KBError(kFileNotFound, true) != IDOK) return false;
    if (!quenor::detail::ApplyKeyDefaults(quenor::detail::KeyboardDefaults(m_defaultsId), m_keys, &m_description)) {
      KBError(kDefaultsMissing);
      return false;
    }
    // The new file is written at once. A failed write is reported inside SaveKeyboard, but the
    // load still counts as a success because the table is filled.
    SaveKeyboard();
    return true;
  }
  std::string image;
  // A file that cannot be read whole, or whose lengths run past its end, is as
  // unusable as one that cannot be opened.
  if (!quenor::detail::ReadWholeFile(*m_fileName, image) ||
      !quenor::detail::ParseKeyFile(image, m_description, m_keys)) {
    KBError(kFileNotAvailable);
    return false;
  }
  return true;
}

void VeskKeyboard::SaveKeyboard() {
  if (!m_fileName) return;
  // The current time, formatted by AscTime, is written into the file image together with the
  // description and the table.
  const std::string image =
      quenor::detail::FormatKeyFile(m_description, quenor::detail::AscTime(std::time(nullptr)), m_keys);
  // Whole or not at all: a failed save leaves the earlier key file as it was.
  if (WholeFile::Save(*m_fileName, image, 0644) != 0) KBError(kFileNotAvailable);
}

int VeskKeyboard::RemapKeyboard() {
  // Returns 0 both when no mapper exists and when the user cancels; cancelled edits stay in m_keys
  // unsaved.
  if (!IsKeyboardAvail() || !m_dialog) return 0;
  if (m_dialog->Execute() != IDOK) return 0;
  SaveKeyboard();
  return m_keyboardId;
}

int VeskKeyboard::KBLoadString(const int id, char* buffer, const int size) {
  return quenor::detail::KeyboardString(m_parent, id, buffer, size);
}

// Binds m_parent as the owner of the message box, the same window that KBLoadString passes.
int VeskKeyboard::KBError(const int id, bool question) { return quenor::detail::KeyboardError(m_parent, id, question); }
