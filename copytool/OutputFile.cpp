#include "OutputFile.h"

#include "base/OpenChecked.h"
#include "base/SafePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ombrin {

bool OutputFile::open(const std::string& path) {
  close();
  std::string name, error;
  const tovrin::UniqueFd folder(tovrin::OpenParentSafely(path, name, error));
  if (!folder.isOpen()) return false;
  // An existing file is opened as it is, checked, and only then emptied:
  // a hard link to another file, or a file of another user, is refused whole.
  constexpr int flags = O_WRONLY | O_NOFOLLOW;
  auto opened = tovrin::OpenChecked(folder.get(), name, flags, tovrin::kRegularFile);
  if (opened.ok()) {
    struct stat info {};
    if (::fstat(opened.fd.get(), &info) != 0 || info.st_nlink != 1 ||
        info.st_uid != tovrin::InvokingUser() || ::ftruncate(opened.fd.get(), 0) != 0)
      return false;
  } else if (opened.error == ENOENT) {
    opened = tovrin::OpenChecked(folder.get(), name, flags | O_CREAT | O_EXCL, tovrin::kRegularFile,
                                 0666);
    if (opened.ok()) tovrin::GiveToInvokingUser(opened.fd.get());
  }
  if (!opened.ok()) return false;
  fd_ = std::move(opened.fd);
  (void)::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_NOREUSE);
  return true;
}

bool OutputFile::writeFully(const char* data, std::int64_t length) {
  const std::int64_t start = position_;
  while (length > 0) {
    const ssize_t written = ::pwrite(fd_.get(), data, static_cast<std::size_t>(length), position_);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    length -= written;
    position_ += written;
  }
  // Start writing the chunk back and let its pages go once they are clean.
  (void)::posix_fadvise(fd_.get(), start, position_ - start, POSIX_FADV_DONTNEED);
  return true;
}

bool OutputFile::skip(std::int64_t length) {
  if (::ftruncate(fd_.get(), position_ + length) != 0) return false;
  position_ += length;
  return true;
}

void OutputFile::close() {
  fd_.reset();
  position_ = 0;
}

}  // namespace ombrin
