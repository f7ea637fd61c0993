// SPDX-License-Identifier: Apache-2.0
// File-system helper: full paths, directory chains, copies, enumeration, removal, one error text.
#pragma once

#include <string>

#include "platform/winapi/tstringarray.h"
#include "quenor/base/veskobject.h"
#include "quenor/export.h"

class TWindow;

// Paths accept "\" and "/" and are answered with "/"; a leading "/" makes a path
// absolute, anything else is relative to the current directory, which is never
// changed. Directory paths are answered with a trailing "/".
//
// Results are 1 for success and 0 for failure (GetApplicationDirectory: 0 for
// success). Every operation except the name and qualifier helpers and the error
// accessors clears the error text first; a failure leaves a text for
// GetErrorMessage: the system's text for the error code followed by the path
// concerned, or "VeskDiskObject internal error" for a missing argument. The status
// window (not owned, may be null) shows every name worked on and every error.
// Multi-file operations stop at the first failure; what was done stays done.
class QUENOR_EXPORT VeskDiskObject : public VeskObject {
 public:
  VeskDiskObject();
  explicit VeskDiskObject(TWindow* statusWindow);

  const char* GetClassNameA() const override { return "VeskDiskObject"; }

  // The host's application directory, without a trailing separator: the one set by
  // SetApplicationDirectory, else the environment's VESK_APP_DIR, else the folder of
  // the running executable. 0 on success, 1 on failure.
  int GetApplicationDirectory(std::string& directory);
  // Process-wide; an empty directory forgets the setting.
  static void SetApplicationDirectory(const std::string& directory);

  // 1 when the file exists and can be opened for reading (directories do not count).
  // A missing file leaves no error text.
  int FileExists(const std::string& file);
  // Creates the file's directory chain, then the file empty (replacing it). A failed
  // file creation gives 0 without a text.
  int CreateFileA(const std::string& file);
  int RemoveFile(const std::string& file);
  // Copies file into destination (a directory, created when missing), overwriting.
  int CopyFileA(const std::string& file, const std::string& destination);
  // Copies the files (not the subdirectories) of source into destination.
  int CopyFiles(const std::string& source, const std::string& destination);
  // Copies every non-empty entry of files into destination.
  int CopyFiles(TStringArray& files, const std::string& destination);
  // Makes destination and copies source's files into it.
  int CopyDirectory(const std::string& source, const std::string& destination);
  // Copies the whole tree, empty subdirectories included.
  int CopyDirectories(const std::string& source, const std::string& destination);
  // Creates the directory with every missing parent; 1 when it exists afterwards.
  int CreateDirectoryA(const std::string& directory);
  // Deletes the directory's files; subdirectories are left alone.
  int EmptyDirectory(const std::string& directory);
  // Deletes the files of the whole tree, deepest last-listed first; removes no directory.
  int EmptyDirectories(const std::string& directory);
  // Empties and removes the directory (which must have no subdirectories).
  int RemoveDirectoryA(const std::string& directory);
  // Removes the whole tree.
  int RemoveDirectories(const std::string& directory);
  // Appends the names (fullPath 1: full paths) of the directory's files matching the
  // filter ("*.*" matches every name), sorted by name. A search that matches nothing
  // at all is a failure with the search pattern.
  int EnumFilesInDirectory(const std::string& directory, TStringArray& files, int fullPath);
  int EnumFilesInDirectoryWithFilter(const std::string& filter, const std::string& directory,
                                     TStringArray& files, int fullPath);
  // Appends the bare names of the directory's subdirectories.
  int EnumDirectories(const std::string& directory, TStringArray& directories);
  // Appends the full path (with trailing "/") of every directory below, depth first,
  // each before its subdirectories; the directory itself is not listed.
  int EnumAllDirectories(const std::string& directory, TStringArray& directories);
  // Appends the full paths of the matching files of every subdirectory of the tree
  // (not of the directory itself); a subdirectory without matches adds nothing.
  int EnumAllFiles(const std::string& directory, TStringArray& files);
  int EnumAllFilesWithFilter(const std::string& filter, const std::string& directory,
                             TStringArray& files);

  // The qualified path's text after (or before) its last "/"; empty without one.
  std::string GetFileName(const std::string& path);
  std::string GetDirectoryName(const std::string& path);
  // Full paths in place: of a file, and of a directory (with a trailing "/").
  void QualifyFile(std::string& path);
  void QualifyPath(std::string& path);

  std::string GetErrorMessage() { return m_error; }
  void ClearError() { m_error.clear(); }
  // The system's text for code, then a blank and text when text is not empty; shown
  // in the status window.
  void SetSystemErrorMessage(int code, const std::string& text);
  // "VeskDiskObject internal error", shown in the status window.
  void SetInternalErrorMessage();

 private:
  // Begins an operation: clears the error text; a missing argument is an internal
  // error (false).
  bool Start(bool argumentMissing = false);
  // Applies operation to every directory below, deepest last-listed first, then to
  // the directory itself; stops at the first failure.
  int DeepestFirst(const std::string& qualifiedDirectory,
                   int (VeskDiskObject::*operation)(const std::string&));
  void Echo(const std::string& text);
  // The operations without clearing the error text, for use inside others.
  int MakeDirectoryChain(const std::string& directory);
  int ListFiles(const std::string& filter, const std::string& qualifiedDirectory,
                TStringArray& files, bool fullPath);
  int ListAllDirectories(const std::string& qualifiedDirectory, TStringArray& directories);
  int CopyDirectoryFiles(const std::string& qualifiedSource,
                         const std::string& qualifiedDestination);
  int EmptyQualifiedDirectory(const std::string& qualifiedDirectory);
  int RemoveQualifiedDirectory(const std::string& qualifiedDirectory);

  std::string m_error;
  TWindow* m_statusWindow;
};
