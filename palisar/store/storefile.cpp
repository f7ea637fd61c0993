// SPDX-License-Identifier: Apache-2.0
// Store files written whole or not at all.
#include "palisar/store/storefile_p.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/shareddatabase_p.h"

namespace palisar::detail {
namespace {

// A system error as OpenSSL reports a failed fopen, so callers show it alike.
constexpr int kFopenFunction = 1;

unsigned long SystemError(int error) {
  return palisar::crypto::PackError(palisar::crypto::kLibSystem, kFopenFunction, error);
}

}  // namespace

std::string NativePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

ReplacingFile::ReplacingFile(std::string target, unsigned mode)
    : m_file(NativePath(std::move(target)), static_cast<::mode_t>(mode)) {}

ReplacingFile::~ReplacingFile() = default;

unsigned long ReplacingFile::Open() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::path(m_file.Target()).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) return SystemError(error.value());
  if (const int failed = m_file.Open()) return SystemError(failed);
  m_bio.reset(::BIO_new(::BIO_s_mem()));
  if (!m_bio) return SystemError(ENOMEM);
  return 0;
}

unsigned long ReplacingFile::Commit() {
  if (!m_bio) return SystemError(EBADF);
  char* data = nullptr;
  const long size = BIO_get_mem_data(m_bio.get(), &data);
  if (size < 0) return SystemError(EIO);
  if (const int failed = m_file.Write(data, static_cast<std::size_t>(size))) return SystemError(failed);
  const int failed = m_file.Commit();
  // Shared readers of the database (shareddatabase_p.h) read again what a save may
  // have changed, even within one tick of the file clock.
  BumpStoreGeneration();
  if (failed) return SystemError(failed);
  m_bio.reset();
  return 0;
}

unsigned long SaveWhole(const std::string& path, int count, const std::function<int(BIO*, int)>& write) {
  palisar::crypto::ClearErrors();
  ReplacingFile file(path);
  if (unsigned long error = file.Open()) return error;
  for (int i = 0; i < count; ++i) {
    int written = write(file.Bio(), i);
    if (written < 0) {
      palisar::crypto::PushOwnError(__func__, __LINE__);
      return palisar::crypto::kOwnError;
    }
    if (written == 0) return palisar::crypto::PeekFirstError();
  }
  return file.Commit();
}

}  // namespace palisar::detail
