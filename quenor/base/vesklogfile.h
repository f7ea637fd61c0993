// SPDX-License-Identifier: Apache-2.0
// The trace file of a terminal connection: titles, text lines and hex dumps of host traffic.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/winapi/tfile.h"
#include "platform/winapi/winapi.h"
#include "platform/window/topensavedialog.h"
#include "quenor/base/veskdate.h"
#include "quenor/base/veskobject.h"
#include "quenor/export.h"

class TWindow;

// Contract:
// - Every byte goes to the file as given: no line-end translation, no header. Each
//   successful open creates the file empty (or truncates it).
// - Writes are collected in a buffer of kBufferSize bytes and reach the file when
//   the buffer fills and at the end of every public write operation, so a large
//   dump costs one system call per buffer, and the file is complete after each
//   call returns.
// - Writing while closed does nothing; write errors are not reported.
// - The parent window (not owned, may be null) owns the save dialog of OpenTrace().
class QUENOR_EXPORT VeskLogFile : public TFile, public VeskObject {
 public:
  // Open results.
  static constexpr int kOpened = -13;
  static constexpr int kOpenFailed = -12;
  static constexpr int kEmptyName = -10;

  VeskLogFile();
  explicit VeskLogFile(TWindow* parent);
  ~VeskLogFile() override;

  const char* GetClassNameA() const override { return "VeskLogFile"; }

  // Stores and tidies name (either separator accepted) and creates the file empty,
  // readable and writable by its owner only (mode 0600, also for an earlier trace
  // of the owner's that it replaces): -13 opened, -12 failed (closed afterwards),
  // -10 empty or null name. A file already open is closed first. The two are the
  // same operation.
  int OpenLog(const char* name);
  int OpenTrace(const char* name);
  // Asks the parent's save dialog for the name: -12 without a parent or when
  // cancelled, else as OpenTrace(name).
  int OpenTrace();

  // The title, CR LF, the current local time stamp in format, CR LF.
  void SetLogTitle(const char* title, VeskDate::DateFormat format);
  // The catalogue text id ("Resource not loaded" when no table holds it), with
  // " (extra)" when extra is not null, cut to 255 characters, then CR LF. Every
  // module's lookup reaches the whole catalogue, so module only names the caller.
  void LogText(int id, HINSTANCE module, char* extra);
  // Exactly length bytes of text, then CR LF.
  void LogText(const char* text, int length);
  // A header line by direction ('R' received, 'S' sent, other unknown) with the
  // byte count, then the dump lines of data.
  void LogData(char direction, const char* data, int length, bool urgent, bool translate,
               char* table);
  // 16 bytes per line: hex, " - " at column 33, characters (with translation "."
  // below 0x40 and the table's entry above), CR LF. Length 0 writes nothing.
  void DumpData(const char* data, int length, bool translate, char* table);
  // Accepted and not written.
  void LogOption(char direction, char* data, int length);
  void LogSubOption(char direction, char* data, int length);

  // Cuts the stored name to its file name when its folder is the current directory.
  void TidyFileName();
  const char* GetFileName() const { return m_fileName.c_str(); }
  // Flushes, closes and clears the open flag; true when closing succeeded.
  bool Close();

  static constexpr std::size_t kBufferSize = 64 * 1024;

 private:
  void Put(const char* data, std::size_t size);
  void Flush();

  TWindow* m_parent;
  std::unique_ptr<TOpenSaveDialog::TData> m_dialogData;
  std::string m_fileName;
  bool m_open = false;
  std::vector<char> m_buffer;
  std::size_t m_used = 0;
};
