/*
 * Opens a disk, partition or image file read-only and takes its size from BLKGETSIZE64 for a block
 * device, or from st_size for a regular file. It then builds the SectorReader through which all
 * reads pass, noting unreadable stretches in the shared UnreadableMap that knownUnreadable
 * queries.
 */
#include "Device.h"

#include "base/OpenChecked.h"
#include "base/UnreadableMap.h"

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
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) {
    reason = path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISBLK(st.st_mode)) {
    uint64_t bytes = 0;
    // A block device's st_size does not give its capacity, so the size comes from the ioctl.
    if (::ioctl(fd_.get(), BLKGETSIZE64, &bytes) != 0) {
      reason = path + ": " + std::strerror(errno);
      return false;
    }
    size_ = bytes;
  } else {
    size_ = static_cast<uint64_t>(st.st_size);
  }
  ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  reader_ = std::make_unique<tovrin::SectorReader>(fd_.get(), path, &unreadable_);
  return true;
}

tovrin::ByteStretch FileDevice::knownUnreadable(uint64_t from, uint64_t to) const {
  return unreadable_.firstIn(from, to);
}

}  // namespace mennick
