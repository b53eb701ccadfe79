#include "Device.h"

#include "base/OpenChecked.h"
#include "base/SourceGone.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mennick {

bool FileDevice::open(const std::string& path, std::string& reason) {
  auto opened =
      tovrin::OpenChecked(AT_FDCWD, path, O_RDONLY, tovrin::kRegularFile | tovrin::kBlockDevice);
  if (!opened.ok()) {
    reason =
        path + ": " + (opened.wrongKind ? "not a disk, partition or image file" : opened.reason());
    return false;
  }
  fd_ = std::move(opened.fd);
  path_ = path;
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) {
    reason = path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISBLK(st.st_mode)) {
    uint64_t bytes = 0;
    if (::ioctl(fd_.get(), BLKGETSIZE64, &bytes) != 0) {
      reason = path + ": " + std::strerror(errno);
      return false;
    }
    size_ = bytes;
  } else {
    size_ = static_cast<uint64_t>(st.st_size);
  }
  ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

ssize_t FileDevice::readAt(uint64_t offset, void* buffer, size_t n) {
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < n) {
    ssize_t got = ::pread(fd_.get(), out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      // a source that has gone says so, even after some bytes: nothing after them comes
      if (tovrin::SourceIsGone(fd_.get(), path_, error)) {
        errno = ENODEV;
        return -1;
      }
      if (done > 0) return static_cast<ssize_t>(done);
      errno = error;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace mennick
