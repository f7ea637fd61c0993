// SPDX-License-Identifier: Apache-2.0
// Trace file: opening by name or through the save dialog, and the title, text and data blocks.
#include "quenor/base/vesklogfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/window/tmodule.h"
#include "quenor/base/veskhexdump_p.h"
#include "quenor/base/veskmodule.h"
#include "quenor/base/veskpath_p.h"

namespace {

constexpr unsigned kReceivedHeader = 21501;
constexpr unsigned kSentHeader = 21502;
constexpr unsigned kUnknownHeader = 21503;
constexpr unsigned kUrgentText = 21504;
constexpr unsigned kDialogTitle = 21505;
constexpr std::size_t kMaxTextLine = 255;
constexpr std::size_t kDumpPerLine = 16;
// The explorer-style dialog flag of the platform's common dialogs.
constexpr DWORD kExplorerDialog = 0x80000;
constexpr ::mode_t kTraceMode = 0600;

// An earlier trace of our own that is replaced keeps its mode through the
// truncation; the new content is as private as a new file's. Devices and other
// people's files (a trace to /dev/null, or a file shared on purpose) stay as
// their owner set them.
void KeepPrivate(int fd) {
  struct ::stat status {};
  // Anything that is not a regular file owned by the effective user is left untouched; the result
  // of fchmod is not checked, so a failure leaves the old mode.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) return;
  if ((status.st_mode & 07777) != kTraceMode) ::fchmod(fd, kTraceMode);
}

// Fills the header texts' "%s" and "%i" in order; nothing else in them is special.
std::string FormatHeader(const std::string& format, const std::string& text, int count) {
  std::string out;
  bool textUsed = false;
  // Only the first %s takes text; a later %s is copied literally, while every %i or %d takes
  // count. For example, "%s: %i (%i)" with text "X" and count 3 gives "X: 3 (3)".
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A trailing % with nothing after it is copied as it is.
    if (format[i] == '%' && i + 1 < format.size()) {
      const char kind = format[i + 1];
      if (kind == 's' && !textUsed) {
        out += text;
        textUsed = true;
        ++i;
        continue;
      }
      if (kind == 'i' || kind == 'd') {
        out += std::to_string(count);
        ++i;
        continue;
      }
    }
    out.push_back(format[i]);
  }
  return out;
}

}  // namespace

// Without a parent no dialog data exists, so OpenTrace() without a name answers kOpenFailed.
VeskLogFile::VeskLogFile() : TFile(false), m_parent(nullptr), m_buffer(kBufferSize) {}

VeskLogFile::VeskLogFile(TWindow* parent)
    : TFile(false),
      m_parent(parent),
      m_dialogData(std::make_unique<TOpenSaveDialog::TData>()),
      m_buffer(kBufferSize) {
  // OFN_NOCHANGEDIR keeps the process's current directory, which the full-path arithmetic and
  // TidyFileName work from.
  m_dialogData->Flags = kExplorerDialog | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                        OFN_OVERWRITEPROMPT;
  // Filter entries alternate a description and a pattern, separated by '|'.
  m_dialogData->Filter = "Brisca Trace (*.trc)|*.trc|All Files   (*.*)|*.*";
  m_dialogData->DefExt = "TRC";
}

VeskLogFile::~VeskLogFile() {
  if (m_open) Close();
}

int VeskLogFile::OpenLog(const char* name) { return OpenTrace(name); }

int VeskLogFile::OpenTrace(const char* name) {
  if (!name || !*name) return kEmptyName;
  // Close flushes the previous trace before the new one starts.
  if (IsOpen()) Close();
  m_fileName = name;
  detail::ToSlashes(m_fileName);
  TidyFileName();
  // A trace holds what the user typed to the host, passwords included: only its
  // owner may read it.
  if (!TFile::Open(m_fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, kTraceMode)) {
    m_open = false;
    return kOpenFailed;
  }
  // The mode given to open reaches only a newly created file, hence this step for an existing one
  // that was truncated.
  KeepPrivate(GetHandle());
  m_open = true;
  // The buffer restarts empty along with the new file.
  m_used = 0;
  return kOpened;
}

int VeskLogFile::OpenTrace() {
  if (!m_parent || !m_dialogData) return kOpenFailed;
  // The first filter is selected on every call, whatever the user chose the time before.
  m_dialogData->FilterIndex = 1;
  TFileSaveDialog dialog(m_parent, *m_dialogData, GetZantLibModule()->LoadString(kDialogTitle));
  if (dialog.Execute() != IDOK) return kOpenFailed;
  // A confirmed dialog with no name answers kEmptyName instead of opening.
  if (m_dialogData->FileName.empty()) return kEmptyName;
  return OpenTrace(m_dialogData->FileName.c_str());
}

void VeskLogFile::SetLogTitle(const char* title, VeskDate::DateFormat format) {
  if (!m_open) return;
  if (title) Put(title, std::strlen(title));
  Put("\r\n", 2);
  const std::string stamp = VeskDate().getLocalTimeStamp(format);
  Put(stamp.data(), stamp.size());
  Put("\r\n", 2);
  Flush();
}

void VeskLogFile::LogText(int id, HINSTANCE module, char* extra) {
  if (!m_open) return;
  const char* text = TModule::FindCatalogueString(static_cast<unsigned>(id));
  // The text is copied so that extra can be appended; the cut to kMaxTextLine comes after, so
  // extra may be lost, and the line with CR LF is at most 257 bytes.
  std::string line = text ? text : "Resource not loaded";
  if (extra) line.append(" (").append(extra).append(")");
  if (line.size() > kMaxTextLine) line.resize(kMaxTextLine);
  line.append("\r\n");
  Put(line.data(), line.size());
  Flush();
}

void VeskLogFile::LogText(const char* text, int length) {
  if (!m_open) return;
  if (text && length > 0) Put(text, static_cast<std::size_t>(length));
  Put("\r\n", 2);
  Flush();
}

void VeskLogFile::LogData(char direction, const char* data, int length, bool urgent,
                          bool translate, char* table) {
  if (!m_open) return;
  const TModule* module = GetZantLibModule();
  std::string header;
  if (direction == 'R' || direction == 'S') {
    // The urgent text fills the header's first %s; for an unknown direction that %s gets an empty
    // text and urgent is ignored.
    const std::string urgentText = urgent ? module->LoadString(kUrgentText) : std::string();
    // The header's count is length as given, even when data is null and nothing is dumped.
    header = FormatHeader(module->LoadString(direction == 'R' ? kReceivedHeader : kSentHeader),
                          urgentText, length);
  } else {
    header = FormatHeader(module->LoadString(kUnknownHeader), std::string(), length);
  }
  header.append("\r\n");
  Put(header.data(), header.size());
  DumpData(data, length, translate, table);
  Flush();
}

void VeskLogFile::DumpData(const char* data, int length, bool translate, char* table) {
  if (!m_open || !data || length <= 0) return;
  // Without translation, bytes from 0x20 up show as themselves; translation is used only when a
  // table is also given.
  const detail::DumpCharRule rule{0x20, translate, reinterpret_cast<const unsigned char*>(table)};
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  constexpr std::size_t kLine = detail::DumpLineCapacity(kDumpPerLine);
  const std::size_t total = static_cast<std::size_t>(length);
  for (std::size_t at = 0; at < total; at += kDumpPerLine) {
    // Room for a longest line is made before formatting, because FormatDumpLine writes straight
    // into the buffer; DumpLineCapacity(16) is 72 bytes.
    if (m_buffer.size() - m_used < kLine) Flush();
    // The last line takes what is left: 40 bytes make lines of 16, 16 and 8 bytes.
    const std::size_t n = std::min(kDumpPerLine, total - at);
    m_used += detail::FormatDumpLine(bytes + at, n, kDumpPerLine, rule, m_buffer.data() + m_used);
  }
  Flush();
}

void VeskLogFile::LogOption(char, char*, int) {}

void VeskLogFile::LogSubOption(char, char*, int) {}

void VeskLogFile::TidyFileName() {
  const std::size_t slash = m_fileName.rfind('/');
  if (slash == std::string::npos) return;
  const std::string folder = m_fileName.substr(0, slash);
  const std::string current = detail::CurrentDirectory();
  // The root directory's files keep their slash: "/x" without it names another file.
  if (!current.empty() && current != "/" && folder == current) {
    m_fileName.erase(0, slash + 1);
  }
}

bool VeskLogFile::Close() {
  // Flushing first gets the buffered bytes out before the descriptor goes.
  Flush();
  m_open = false;
  return TFile::Close();
}

void VeskLogFile::Put(const char* data, std::size_t size) {
  while (size > 0) {
    // A full buffer is written out before more is copied, so one call can span several buffers.
    if (m_used == m_buffer.size()) Flush();
    const std::size_t n = std::min(size, m_buffer.size() - m_used);
    std::memcpy(m_buffer.data() + m_used, data, n);
    m_used += n;
    data += n;
    size -= n;
  }
}

void VeskLogFile::Flush() {
  // The write result is ignored and m_used resets either way, so the bytes of a failed write are
  // dropped.
  if (m_used > 0) TFile::Write(m_buffer.data(), m_used);
  m_used = 0;
}
