// Store files written whole or not at all.
#include "palisar/store/storefile_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "palisar/crypto/sslerrors.h"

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

ReplacingFile::ReplacingFile(std::string target, unsigned mode) : m_target(std::move(target)), m_mode(mode) {}

ReplacingFile::~ReplacingFile() {
  m_bio.reset();
  if (!m_committed && !m_temp.empty()) ::unlink(m_temp.c_str());
}

unsigned long ReplacingFile::Open() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::path(m_target).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) return SystemError(error.value());
  std::string pattern = m_target + ".XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return SystemError(errno);
  m_temp = pattern;
  // mkstemp makes the file 0600; the store's lists stay readable as before, keys do not.
  if (m_mode != 0600 && ::fchmod(fd, static_cast<mode_t>(m_mode)) != 0) {
    int saved = errno;
    ::close(fd);
    return SystemError(saved);
  }
  FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    int saved = errno;
    ::close(fd);
    return SystemError(saved);
  }
  m_bio.reset(::BIO_new_fp(file, BIO_CLOSE));
  if (!m_bio) {
    ::fclose(file);
    return SystemError(ENOMEM);
  }
  return 0;
}

unsigned long ReplacingFile::Commit() {
  if (!m_bio) return SystemError(EBADF);
  if (BIO_flush(m_bio.get()) != 1) return SystemError(EIO);
  FILE* file = nullptr;
  BIO_get_fp(m_bio.get(), &file);
  if (!file || ::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) return SystemError(errno ? errno : EIO);
  m_bio.reset();  // closes the file
  if (::rename(m_temp.c_str(), m_target.c_str()) != 0) return SystemError(errno);
  m_committed = true;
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
